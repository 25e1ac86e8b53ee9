#pragma once

#include <QDialog>
#include <QList>

#include "core/periodselection.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

namespace chronodex::core {

class TBrDateForm;

// The period dialog: branch, model, dates, employee and department ranges and the preview box,
// each part shown as its command asks. The work is PeriodSelection's; this is its window.
class TDlgEnterDate : public QDialog {
    Q_OBJECT
public:
    TDlgEnterDate(TMasterData& md, const PeriodParts& parts, TBrDateForm* picker, QWidget* parent = nullptr);
    ~TDlgEnterDate() override;

    // Opens the selection, shows the dialog modally, closes the selection; true on OK.
    bool run();
    // The same steps for tests: open and fill the controls without showing the dialog ...
    db::DbError prepare();
    // ... and the closing steps for the result given.
    bool finish(bool ok);

    PeriodSelection& selection() { return m_sel; }
    QComboBox* branchBox() const { return m_branch; }
    QComboBox* modelBox() const { return m_model; }
    QLineEdit* dateField(int i) const { return m_dates[i]; }
    QComboBox* employeeBox(int i) const { return m_emps[i]; }
    QComboBox* departmentBox(int i) const { return m_deps[i]; }
    QCheckBox* previewBox() const { return m_preview; }
    QPushButton* okButton() const { return m_ok; }
    // The caption of a part's row (for tests: it hides with its part).
    QWidget* partCaption(int part) const;
    // The first shown box whose value is missing (where Enter leads while OK is off); none when
    // OK is on.
    QWidget* firstMissingControl() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void fillControls();
    void branchChosen(int index);
    void write(const QString& field, const db::Value& value);
    // Reads a typed date; false (after saying so) when it is no date.
    bool dateEdited(int i);
    // Ctrl+Enter: OK from any control, or the first box still missing a value.
    void acceptFromAnywhere();
    void calendarClicked(int i);
    void BtnOkClick();

    TMasterData& m_md;
    PeriodParts m_parts;
    TBrDateForm* m_picker;
    PeriodSelection m_sel;
    QFormLayout* m_form = nullptr;
    QWidget* m_rows[6] = {};
    QComboBox* m_branch = nullptr;
    QComboBox* m_model = nullptr;
    QLineEdit* m_dates[2] = {};
    QComboBox* m_emps[2] = {};
    QComboBox* m_deps[2] = {};
    QCheckBox* m_preview = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QList<QWidget*> m_enterControls;  // the controls whose Enter moves on
    bool m_filling = false;
};

}  // namespace chronodex::core
