#pragma once

#include <QWidget>

#include "reports/hoursbydepartment.h"

class QMdiArea;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace chronodex::core {
class TBrDateForm;
class TMasterData;
}  // namespace chronodex::core
namespace chronodex::ui {
class KeyNavigation;
class TDBCheckBox;
class TDBEdit;
class TDBLookupCombo;
}  // namespace chronodex::ui

namespace chronodex::reports {

class ReportPreview;

// "Écran de saisie" of the hours by department report: the dates, the branch, the department
// range, the number of periods and the preview box are edited in the system record; "Type de
// calcul" chooses weeks, fortnights or calendar months. OK posts the record, refills
// TmpHrs_dept.db and previews the report (always on the screen); "Annuler" closes the window
// and drops what was not posted.
class TReptHrsDept : public QWidget {
    Q_OBJECT
public:
    TReptHrsDept(core::TMasterData& md, QMdiArea* frame, core::TBrDateForm* picker,
                 QWidget* parent = nullptr);
    ~TReptHrsDept() override;

    ui::TDBEdit* firstDate() const { return m_dates[0]; }
    ui::TDBEdit* lastDate() const { return m_dates[1]; }
    QToolButton* calendarButton(int i) const { return m_calendars[i]; }
    ui::TDBLookupCombo* branchList() const { return m_branch; }
    ui::TDBLookupCombo* firstDepartment() const { return m_departments[0]; }
    ui::TDBLookupCombo* lastDepartment() const { return m_departments[1]; }
    ui::TDBEdit* periodCount() const { return m_periods; }
    ui::TDBCheckBox* previewBox() const { return m_preview; }
    QRadioButton* kindButton(DepartmentPeriodKind kind) const { return m_kinds[int(kind)]; }
    ReportPreview* preview() const { return m_reportPreview; }

    DepartmentPeriodKind periodKind() const;
    // The request the record's values make.
    HoursByDepartmentRequest request() const;

    void BranchChosen();
    void CalendarClick(int i);
    void OkClick();
    void CancelClick();

    static TReptHrsDept* open(core::TMasterData& md, QMdiArea* frame, core::TBrDateForm* picker);

private:
    void closeWindow();
    void postAndEdit();
    // A stored department bound that names no department (0 to 9999 for "every department") is
    // shown as the department it stands for: the range covers the same departments, and the box
    // shows a name instead of nothing. Like every change here, it is stored only with OK.
    void showRangeAsDepartments();

    core::TMasterData& m_md;
    QMdiArea* m_frame;
    core::TBrDateForm* m_picker;
    ui::KeyNavigation* m_keys;
    ui::TDBEdit* m_dates[2];
    QToolButton* m_calendars[2];
    ui::TDBLookupCombo* m_branch;
    ui::TDBLookupCombo* m_departments[2];
    ui::TDBEdit* m_periods;
    ui::TDBCheckBox* m_preview;
    QRadioButton* m_kinds[3];
    ReportPreview* m_reportPreview = nullptr;
    bool m_done = false;
};

}  // namespace chronodex::reports
