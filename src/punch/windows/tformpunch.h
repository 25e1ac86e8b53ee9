#pragma once

#include <QLineEdit>
#include <array>
#include <memory>

#include "punch/puncheditor.h"
#include "punch/punchexplanation.h"
#include "ui/tdatawindow.h"

class QComboBox;
class QLabel;
class QMdiArea;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace chronodex::core {
class TBrDateForm;
class TMasterData;
}  // namespace chronodex::core
namespace chronodex::ui {
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBLookupCombo;
}  // namespace chronodex::ui

namespace chronodex::punch {

// A search box: its placeholder (the date format, "Succ", "Num Emp") is its text until a user
// types; clicking empties it, and leaving it without a typed value brings the placeholder back.
class PunchSearchBox : public QLineEdit {
    Q_OBJECT
public:
    PunchSearchBox(const QString& placeholder, QWidget* parent = nullptr);
    // The criterion's text, empty when unset.
    QString criterion() const { return m_criterion; }
    void showPlaceholder();

signals:
    void typed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_placeholder;
    QString m_criterion;
};

// The punch editing window: browse, search and correct punch days and see at once what the day
// calculation makes of them, with the reason behind every computed value. The work is
// PunchEditor's; this window shows it.
class TFormPunch : public ui::TDataWindow {
    Q_OBJECT
public:
    TFormPunch(core::TMasterData& md, core::TBrDateForm* picker, QWidget* parent = nullptr);
    ~TFormPunch() override;

    PunchEditor& editor() { return *m_editor; }
    db::Table& TblPunch() { return m_editor->TblPunch(); }
    ui::TDBEdit* timeField(int slot) const { return m_times[slot]; }  // 0 Deb_jour ... 11 Fin_jour
    ui::TDBEdit* dateField() const { return m_date; }
    ui::TDBLookupCombo* employeeBox() const { return m_numEmp; }
    QLabel* roundedStartLabel() const { return m_roundedStart; }
    QLabel* roundedEndLabel() const { return m_roundedEnd; }
    QLabel* workedHoursLabel() const { return m_workedHours; }
    QLabel* premiumHoursLabel() const { return m_premiumHours; }
    QLabel* entryLatenessLabel() const { return m_entryLateness; }
    QLabel* breakLatenessLabel(int k) const { return m_breakLateness[k]; }
    QLabel* adjustedReturnLabel(int k) const { return m_adjusted[k]; }
    QLabel* weekdayLabel() const { return m_weekday; }
    PunchSearchBox* searchBox(int i) const { return m_search[i]; }
    QPushButton* searchButton() const { return m_searchButton; }
    QPushButton* historyButton() const { return m_historyButton; }
    ui::TDBNavPlus* secondNavigator() const { return m_nav2; }
    QPlainTextEdit* whyPanel() const { return m_whyText; }
    QComboBox* whyChoice() const { return m_whyChoice; }

    // Shows the reason behind one computed value in the "Pourquoi ?" panel.
    void explain(PunchWhy what, int absence = 0);
    // F2: the value computed from the field being typed in (the hours from any other field).
    void explainFocusedField();
    void BtnSearchClick();
    // "Historique": the day's changes from the journal, with their values before and after, in
    // the "Pourquoi ?" panel.
    void BtnHistoryClick();

    static void open(core::TMasterData& md, QMdiArea* frame, core::TBrDateForm* picker);

protected:
    void DBNavigator1Click(ui::TDBNavPlus::NavButton which) override;
    void closeEvent(QCloseEvent* event) override;
    void releaseStore() override;
    db::DbError reopenStore() override;

private:
    void buildWindow();
    QWidget* buildSearchBar();
    QWidget* buildTimes();
    QWidget* buildDay();
    QWidget* buildRules();
    QWidget* buildWhyPanel();
    QToolButton* whyButton(PunchWhy what, int absence);
    db::DbError navigate(ui::TDBNavPlus::NavButton which);
    void showView();
    void refillLists();
    void calendarClick();
    bool english() const;

    core::TMasterData& m_md;
    core::TBrDateForm* m_picker;
    std::unique_ptr<PunchEditor> m_editor;
    ui::TDBNavPlus* m_nav2 = nullptr;

    std::array<ui::TDBEdit*, 12> m_times{};
    ui::TDBEdit* m_date = nullptr;
    QToolButton* m_calendar = nullptr;
    QLabel* m_weekday = nullptr;
    ui::TDBLookupCombo* m_numSucc = nullptr;
    ui::TDBLookupCombo* m_succRsp = nullptr;
    ui::TDBLookupCombo* m_modele = nullptr;
    ui::TDBLookupCombo* m_numDep = nullptr;
    ui::TDBLookupCombo* m_numEmp = nullptr;
    QLabel* m_numCar = nullptr;
    QLabel* m_names = nullptr;
    QLabel* m_depName = nullptr;

    QLabel* m_roundedStart = nullptr;
    QLabel* m_roundedEnd = nullptr;
    std::array<QLabel*, 5> m_departures{};
    std::array<QLabel*, 5> m_adjusted{};
    QLabel* m_entryLateness = nullptr;
    std::array<QLabel*, 5> m_breakLateness{};
    QLabel* m_workedHours = nullptr;
    QLabel* m_premiumHours = nullptr;

    std::array<PunchSearchBox*, 3> m_search{};
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_historyButton = nullptr;

    QComboBox* m_whyChoice = nullptr;
    QPlainTextEdit* m_whyText = nullptr;
    PunchWhy m_whyWhat = PunchWhy::WorkedHours;
    int m_whyAbsence = 0;
    bool m_whyShown = false;

    qint32 m_listsBranch = -1;
    bool m_listsForNewDay = false;
};

}  // namespace chronodex::punch
