#pragma once

#include <QDate>
#include <memory>

#include "ui/tdatawindow.h"

class QMdiArea;
class QToolButton;

namespace chronodex::core {
class TBrDateForm;
}
namespace chronodex::ui {
class TDBEdit;
class TDBLookupCombo;
}  // namespace chronodex::ui

namespace chronodex::masterdata {

// The budget window: one record of Budget.db at a time, a branch and a department from lists,
// a range of dates each with a calendar button, and the budgeted hours.
class TFormBudget : public ui::TDataWindow {
    Q_OBJECT
public:
    enum class DateField { Start, End };

    // `picker` is the program's date picker (may be null: the buttons then do nothing).
    TFormBudget(core::TMasterData& md, core::TBrDateForm* picker, QWidget* parent = nullptr);
    ~TFormBudget() override;

    db::Table& TblBudget() { return *m_table; }
    ui::TDBLookupCombo* branchBox() const { return m_branch; }
    ui::TDBLookupCombo* departmentBox() const { return m_department; }
    ui::TDBEdit* dateField(DateField which) const { return which == DateField::Start ? m_start : m_end; }
    QToolButton* calendarButton(DateField which) const {
        return which == DateField::Start ? m_startButton : m_endButton;
    }

    // The date a calendar button opens on: the start date's on the start date (today when it is
    // empty); on the end date one week after the start date once an end date is set, else today.
    static QDate calendarStart(DateField which, const QDate& start, const QDate& end, const QDate& today);
    QDate calendarStart(DateField which) const;
    // Stores a date picked in a calendar: edit, write, post. False (with the engine's message
    // shown) when the record could not be posted; it then stays in edit.
    bool storePickedDate(DateField which, const QDate& date);

    static void open(core::TMasterData& md, core::TBrDateForm* picker, QMdiArea* frame);

protected:
    db::DbError reopenStore() override;

private:
    void readLists();
    void pickDate(DateField which);

    core::TMasterData& m_md;
    core::TBrDateForm* m_picker;
    std::unique_ptr<db::Table> m_table;
    ui::TDBLookupCombo* m_branch;
    ui::TDBLookupCombo* m_department;
    ui::TDBEdit* m_start;
    ui::TDBEdit* m_end;
    QToolButton* m_startButton;
    QToolButton* m_endButton;
};

}  // namespace chronodex::masterdata
