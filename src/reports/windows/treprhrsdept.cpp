/*
 * Asks for the branch, dates, departments and period type of the hours by department report, then
 * runs it. The fields are bound to the system table's record, which is kept in edit state while
 * the window is open; branch and calendar choices are posted at once and the record is reopened.
 * OK commits the typed fields, posts the record, checks a request read back from it, fills the
 * report's data, copies the choice into the shared selection and opens a preview. Closing without
 * OK cancels edits not yet posted.
 */
#include "treprhrsdept.h"

#include "hostwindow.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "core/windows/tbrdateform.h"
#include "db/table.h"
#include "reportrun.h"
#include "reports/reportcatalog.h"
#include "ui/dbcheckbox.h"
#include "ui/dbedit.h"
#include "ui/dblookupcombo.h"
#include "ui/keynavigation.h"
#include "ui/prompts.h"
#include "ui/uicolors.h"

namespace chronodex::reports {

namespace {

// The branches that have a model, each once, in number order.
QList<ui::LookupEntry> branchEntries(db::Database& db) {
    QList<ui::LookupEntry> entries;
    for (const ui::LookupEntry& e : ui::readLookupList(
             db, QStringLiteral("Model.DB"), QStringLiteral("Num_succ"), {QStringLiteral("Num_succ")}))
        if (entries.isEmpty() || !(entries.last().key == e.key))
            entries.append(e);
    return entries;
}

}  // namespace

// The picker may be null, which leaves the calendar buttons without effect. It is not owned and
// must outlive the window, like the data module and the frame.
TReptHrsDept::TReptHrsDept(core::TMasterData& md, QMdiArea* frame, core::TBrDateForm* picker, QWidget* parent)
    : QWidget(parent), m_md(md), m_frame(frame), m_picker(picker), m_keys(new ui::KeyNavigation(this)) {
    setWindowTitle(QStringLiteral("Écran de saisie"));
    ui::paintBackground(this, ui::lightBlue());
    db::Table* system = &md.TblSystem();
    // Editing starts only from browse state and on an existing record; a record already being
    // edited is left as it is. A failure is shown, but the window is still built.
    if (system->isOpen() && system->state() == db::Table::State::Browse && system->hasRecord()) {
        if (db::DbError e = system->edit())
            ui::showError(this, e.message);
    }

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Intervalle de dates"), this), row, 0);
    for (int i = 0; i < 2; ++i) {
        m_dates[i] = new ui::TDBEdit(system, i == 0 ? QStringLiteral("Date1") : QStringLiteral("Date2"),
                                     ui::TDBEdit::Kind::Date, this);
        m_dates[i]->setDateFormat(&md.dateFormat());
        m_calendars[i] = new QToolButton(this);
        m_calendars[i]->setText(QStringLiteral("..."));
        m_calendars[i]->setToolTip(QStringLiteral("Calendrier"));
        // The button takes no focus, so clicking it leaves the cursor in the date field and Tab
        // passes it by.
        m_calendars[i]->setFocusPolicy(Qt::NoFocus);
        auto* line = new QHBoxLayout;
        line->addWidget(m_dates[i]);
        line->addWidget(m_calendars[i]);
        grid->addLayout(line, row, 1 + i);
        // The index is captured by value, as the loop variable is gone by the time the button is
        // clicked.
        connect(m_calendars[i], &QToolButton::clicked, this, [this, i] { CalendarClick(i); });
        m_keys->attach(m_dates[i], ui::KeyNavigation::EnterAndArrows);
    }
    ++row;
    grid->addWidget(new QLabel(QStringLiteral("Succursale"), this), row, 0);
    m_branch = new ui::TDBLookupCombo(system, QStringLiteral("Num_succ"), this);
    m_branch->setEntries(branchEntries(md.database()));
    grid->addWidget(m_branch, row, 1);
    connect(m_branch, &ui::TDBLookupCombo::chosen, this, &TReptHrsDept::BranchChosen);
    m_keys->attach(m_branch, ui::KeyNavigation::EnterOnly);
    ++row;
    grid->addWidget(new QLabel(QStringLiteral("Intervalle de départements"), this), row, 0);
    // Both ends of the range use this one list, which is why the methods below read the entries of
    // the first combo only.
    const QList<ui::LookupEntry> departments =
        ui::readLookupList(md.database(), QStringLiteral("Departement.db"), QStringLiteral("Num_dep"),
                           {QStringLiteral("Num_dep"), QStringLiteral("Nom_dep")});
    for (int i = 0; i < 2; ++i) {
        m_departments[i] = new ui::TDBLookupCombo(
            system, i == 0 ? QStringLiteral("Num_dep1") : QStringLiteral("Num_dep2"), this);
        m_departments[i]->setEntries(departments);
        grid->addWidget(m_departments[i], row, 1 + i);
        m_keys->attach(m_departments[i], ui::KeyNavigation::EnterOnly);
    }
    // Must come after both combos have their entries, since it asks them whether they show
    // anything.
    showRangeAsDepartments();
    ++row;
    grid->addWidget(new QLabel(QStringLiteral("Nombre de périodes"), this), row, 0);
    m_periods = new ui::TDBEdit(system, QStringLiteral("Sys_counter"), ui::TDBEdit::Kind::Integer, this);
    grid->addWidget(m_periods, row, 1);
    m_keys->attach(m_periods, ui::KeyNavigation::EnterAndArrows);
    ++row;
    m_preview = new ui::TDBCheckBox(system, QStringLiteral("Ok"),
                                    QStringLiteral("Visualiser avant d'imprimer"), this);
    grid->addWidget(m_preview, row, 1, 1, 2);
    m_keys->attach(m_preview, ui::KeyNavigation::EnterOnly);

    auto* kinds = new QGroupBox(QStringLiteral("Type de calcul "), this);
    auto* kindLayout = new QVBoxLayout(kinds);
    const QString captions[] = {QStringLiteral("&Hebdomadaire"), QStringLiteral("&Bi-hebdomadaire"),
                                QStringLiteral("&Mensuel")};
    // The position of a button is cast to DepartmentPeriodKind in periodKind, so the captions and
    // the enum must keep the same order.
    for (int i = 0; i < 3; ++i) {
        m_kinds[i] = new QRadioButton(captions[i], kinds);
        kindLayout->addWidget(m_kinds[i]);
    }
    m_kinds[0]->setChecked(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
    ok->setObjectName(QStringLiteral("ok"));
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok, &QPushButton::clicked, this, &TReptHrsDept::OkClick);
    connect(cancel, &QPushButton::clicked, this, &TReptHrsDept::CancelClick);
    // The window is a child of the main window's frame, not a dialog: Escape answers "Annuler"
    // as it would in one.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With this context the key acts only while the focus is inside this window, so Escape in
    // another window of the frame does not close it.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, cancel, &QPushButton::click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(kinds);
    layout->addLayout(buttons);
}

// Only edits made since the last post can be dropped. A branch or calendar choice has already gone
// through postAndEdit and stays in the table.
TReptHrsDept::~TReptHrsDept() {
    // Closing without OK drops what was not posted.
    if (!m_done && m_md.TblSystem().isOpen() && m_md.TblSystem().state() != db::Table::State::Browse)
        m_md.TblSystem().cancel();
}

DepartmentPeriodKind TReptHrsDept::periodKind() const {
    for (int i = 0; i < 3; ++i)
        if (m_kinds[i]->isChecked())
            return DepartmentPeriodKind(i);
    return DepartmentPeriodKind::Weekly;
}

// Reads the table's record, not the input fields, so text still being typed is not seen until it
// is committed; OkClick does that first. Only the period type comes from the window, since the
// radio buttons are not bound to a field. The end date is not part of the request.
HoursByDepartmentRequest TReptHrsDept::request() const {
    const db::Table& s = m_md.TblSystem();
    HoursByDepartmentRequest r;
    r.branch = int(s.value(QStringLiteral("Num_succ")).toInt());
    r.firstDate = s.value(QStringLiteral("Date1")).toDate();
    r.firstDepartment = int(s.value(QStringLiteral("Num_dep1")).toInt());
    r.lastDepartment = int(s.value(QStringLiteral("Num_dep2")).toInt());
    r.periods = int(s.value(QStringLiteral("Sys_counter")).toInt());
    r.kind = periodKind();
    return r;
}

// Choosing a branch widens the range to the whole department list. With departments 10, 20 and 35
// the bounds become 10 and 35, whatever they were before. An empty list leaves the bounds alone,
// but the record is still posted; a bound that cannot be set ends the method before the post.
void TReptHrsDept::BranchChosen() {
    db::Table& s = m_md.TblSystem();
    const QList<ui::LookupEntry>& departments = m_departments[0]->entries();
    if (!departments.isEmpty()) {
        if (db::DbError e = s.setValue(QStringLiteral("Num_dep1"), departments.first().key)) {
            ui::showError(this, e.message);
            return;
        }
        if (db::DbError e = s.setValue(QStringLiteral("Num_dep2"), departments.last().key)) {
            ui::showError(this, e.message);
            return;
        }
    }
    postAndEdit();
}

// Replaces stored bounds that are no department's number by the nearest ones inside the range, so
// the combos have something to show. With departments 10, 20 and 35, a stored range of 1 to 99
// becomes 10 to 35. The new bounds are set but not posted here, so closing without OK can still
// drop them.
void TReptHrsDept::showRangeAsDepartments() {
    db::Table& s = m_md.TblSystem();
    const QList<ui::LookupEntry>& departments = m_departments[0]->entries();
    // Values can be set only while the record is being edited, and the constructor's attempt to
    // start that may have failed or been skipped.
    if (s.state() != db::Table::State::Edit || departments.isEmpty())
        return;
    const db::Value low = s.value(QStringLiteral("Num_dep1"));
    const db::Value high = s.value(QStringLiteral("Num_dep2"));
    // An open bound is left blank and not turned into a department.
    if (low.isBlank() || high.isBlank())
        return;
    // Entries come in number order: the first at or above the lower bound and the last at or
    // below the upper one are the range's ends.
    const ui::LookupEntry* first = nullptr;
    const ui::LookupEntry* last = nullptr;
    for (const ui::LookupEntry& e : departments) {
        const std::int64_t number = e.key.toInt();
        // Both bounds are inclusive. When the lower one exceeds the upper one no entry matches,
        // and the range stays as stored.
        if (number >= low.toInt() && number <= high.toInt()) {
            if (!first)
                first = &e;
            last = &e;
        }
    }
    if (!first)
        return;  // a range of no department is shown as it stands
    // Each end is judged alone, so a bound that names a real department is kept: with 20 to 99,
    // only the upper bound changes, to 35.
    if (m_departments[0]->showsNothing())
        if (db::DbError e = s.setValue(QStringLiteral("Num_dep1"), first->key))
            ui::showError(this, e.message);
    if (m_departments[1]->showsNothing())
        if (db::DbError e = s.setValue(QStringLiteral("Num_dep2"), last->key))
            ui::showError(this, e.message);
}

void TReptHrsDept::postAndEdit() {
    // Posted at once, then edited again: the window keeps the record in edit mode, so that a
    // change of state never reloads a field the user is typing in.
    db::Table& s = m_md.TblSystem();
    db::DbError e = s.post();
    // Editing is resumed only after a successful post, so a failed one is not hidden by a second
    // error.
    if (!e)
        e = s.edit();
    if (e)
        ui::showError(this, e.message);
}

void TReptHrsDept::CalendarClick(int i) {
    if (!m_picker)
        return;
    db::Table& s = m_md.TblSystem();
    const QString field = i == 0 ? QStringLiteral("Date1") : QStringLiteral("Date2");
    const QDate stored = s.value(field).toDate();
    // The picker opens on the stored date, or on today's when the field holds no valid date.
    m_picker->setDate(stored.isValid() ? stored : QDate::currentDate());
    if (m_picker->exec() != QDialog::Accepted)
        return;
    // An OK that was turned down after its post leaves the record in browse state, so editing may
    // have to start again before the date is set.
    if (s.state() == db::Table::State::Browse)
        if (db::DbError e = s.edit()) {
            ui::showError(this, e.message);
            return;
        }
    if (db::DbError e = s.setValue(field, db::Value(m_picker->date()))) {
        ui::showError(this, e.message);
        return;
    }
    // Only a date that was accepted and set gets here; cancelling the picker changes nothing.
    postAndEdit();
}

void TReptHrsDept::OkClick() {
    // The typed fields are committed first, because the request is read from the record. If one
    // refuses, OK stops and the window stays open.
    for (ui::TDBEdit* edit : {m_dates[0], m_dates[1], m_periods})
        if (!edit->commit())
            return;
    db::Table& s = m_md.TblSystem();
    // A record already in browse state has nothing to post, as when OK is pressed again after a
    // problem was shown.
    if (s.state() != db::Table::State::Browse)
        if (db::DbError e = s.post()) {
            ui::showError(this, e.message);
            return;
        }
    const HoursByDepartmentRequest r = request();
    // An empty text means the request can be run. The check comes after the post, so the entries
    // stay stored even when it turns them down.
    if (const QString problem = hoursByDepartmentProblem(r); !problem.isEmpty()) {
        ui::showError(this, problem);
        return;
    }
    // The data must be filled before the report is run; on failure the shared selection is still
    // untouched and the window stays open.
    if (db::DbError e = fillHoursByDepartment(m_md.database(), r)) {
        ui::showError(this, e.message);
        return;
    }
    // A reference to the shared selection, so these assignments change it for the whole program.
    // They come before fromMasterData, which builds the report's selection from the data module.
    db::PeriodChoice& c = m_md.selection;
    c.branch = r.branch;
    c.firstDate = r.firstDate;
    // Taken from the record because the request carries no end date.
    c.lastDate = s.value(QStringLiteral("Date2")).toDate();
    c.firstDepartment = r.firstDepartment;
    c.lastDepartment = r.lastDepartment;
    ReportRequest request;
    request.kind = ReportKind::HoursByDepartment;
    request.selection = ReportSelection::fromMasterData(m_md);
    // Preview is passed as true, so the report opens on the screen and no print dialog is shown.
    m_reportPreview = runReport(m_md, m_frame, buildReport(request), true,
                                QStringLiteral("Rapport heures par département"));
    // Set before closing, as the destructor reads it to decide whether edits are to be cancelled.
    m_done = true;
    closeWindow();
}

// Cancels nothing itself; the destructor drops the pending edits when the window goes.
void TReptHrsDept::CancelClick() {
    closeWindow();
}

void TReptHrsDept::closeWindow() {
    closeHostWindow(this);
}

TReptHrsDept* TReptHrsDept::open(core::TMasterData& md, QMdiArea* frame, core::TBrDateForm* picker) {
    auto* window = new TReptHrsDept(md, frame, picker);
    QMdiSubWindow* sub = frame->addSubWindow(window);
    // Closing deletes the window, which is what runs its destructor and releases the record. The
    // returned pointer is good only until then.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    sub->show();
    // The cursor starts in the first date field, once the window is shown.
    window->m_dates[0]->setFocus();
    return window;
}

}  // namespace chronodex::reports
