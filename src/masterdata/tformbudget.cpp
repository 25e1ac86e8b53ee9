/*
 * Edits the rows of the budget table through boxes bound to its fields, with calendar buttons as a
 * second way to enter the two dates. The constructor opens the table, builds the boxes on it and
 * fills the two lookup lists from other tables. A calendar click goes through pickDate(), which
 * chooses the opening day, runs the shared picker and hands an accepted date to storePickedDate()
 * to be written and posted at once. When the store is reopened, the lists are read again.
 */
#include "tformbudget.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QToolButton>

#include "core/masterdata.h"
#include "core/windows/tbrdateform.h"
#include "db/table.h"
#include "ui/dbedit.h"
#include "ui/dblookupcombo.h"
#include "ui/prompts.h"

namespace chronodex::masterdata {

namespace {

const char* fieldName(TFormBudget::DateField which) {
    return which == TFormBudget::DateField::Start ? "Date_deb" : "Date_fin";
}

}  // namespace

TFormBudget::TFormBudget(core::TMasterData& md, core::TBrDateForm* picker, QWidget* parent)
    : ui::TDataWindow(md, parent),
      m_md(md),
      m_picker(picker),
      m_table(std::make_unique<db::Table>(md.database(), QStringLiteral("Budget.db"))) {
    setWindowTitle(QStringLiteral("Budget"));
    // A failure to open or to reach the first row is kept in e and shown at the end, once the
    // window is fully built.
    db::DbError e = m_table->open();
    if (!e)
        e = m_table->first();
    db::Table* t = m_table.get();
    using Kind = ui::TDBEdit::Kind;
    m_branch = new ui::TDBLookupCombo(t, QStringLiteral("Num_succ"), fieldArea());
    m_branch->setFixedWidth(50);
    m_department = new ui::TDBLookupCombo(t, QStringLiteral("Num_dept"), fieldArea());
    m_department->setFixedWidth(150);
    m_department->setListWidth(150);
    m_start = new ui::TDBEdit(t, QStringLiteral("Date_deb"), Kind::Date, fieldArea());
    m_end = new ui::TDBEdit(t, QStringLiteral("Date_fin"), Kind::Date, fieldArea());
    auto* hours = new ui::TDBEdit(t, QStringLiteral("Num_hrs"), Kind::Number, fieldArea());
    // Wide enough for ten digits and dashes in the window's font, plus 16 pixels to spare; the
    // hours box takes the same width to line up.
    const int dateWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 16;
    for (ui::TDBEdit* d : {m_start, m_end}) {
        d->setDateFormat(&md.dateFormat());
        d->setFixedWidth(dateWidth);
    }
    hours->setFixedWidth(dateWidth);
    auto calendarButton = [this] {
        auto* b = new QToolButton(fieldArea());
        b->setText(QStringLiteral("…"));
        b->setToolTip(QStringLiteral("Calendar"));
        return b;
    };
    m_startButton = calendarButton();
    m_endButton = calendarButton();
    connect(m_startButton, &QToolButton::clicked, this, [this] { pickDate(DateField::Start); });
    connect(m_endButton, &QToolButton::clicked, this, [this] { pickDate(DateField::End); });

    auto* dates = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(m_start), static_cast<QWidget*>(m_startButton),
                       static_cast<QWidget*>(m_end), static_cast<QWidget*>(m_endButton)})
        dates->addWidget(w);
    dates->addStretch(1);
    auto* form = new QFormLayout(fieldArea());
    form->addRow(QStringLiteral("Numéro de la succursale"), m_branch);
    form->addRow(QStringLiteral("Numéro du département"), m_department);
    form->addRow(QStringLiteral("Intervalle de dates"), dates);
    form->addRow(QStringLiteral("Nombre d'heures"), hours);
    bindKeys(m_branch, ui::KeyNavigation::EnterOnly);
    bindKeys(m_department, ui::KeyNavigation::EnterOnly);
    bindKeys(m_start);
    bindKeys(m_end);
    bindKeys(hours);
    // Each call places its second widget right after its first, so the chain must be built from
    // front to back. It takes in the calendar buttons, between the date boxes and before the
    // hours.
    setTabOrder(m_branch, m_department);
    setTabOrder(m_department, m_start);
    setTabOrder(m_start, m_startButton);
    setTabOrder(m_startButton, m_end);
    setTabOrder(m_end, m_endButton);
    setTabOrder(m_endButton, hours);
    readLists();
    setMainTable(t);
    setStatusLabel(QStringLiteral("Budget"));
    setFocusProxy(m_branch);
    m_branch->setFocus();
    if (e)
        ui::showError(this, e.message);
}

// Defined here, where db/table.h is included, because unique_ptr needs the complete db::Table to
// delete it.
TFormBudget::~TFormBudget() = default;

void TFormBudget::readLists() {
    db::DbError e;
    // Both reads report into e. If the branch list fails, the department list is not read and
    // keeps its entries, and one message is shown.
    m_branch->setEntries(ui::readLookupList(m_md.database(), QStringLiteral("Model.DB"),
                                            QStringLiteral("Num_succ"), {QStringLiteral("Num_succ")}, {},
                                            QStringLiteral("Num_succ"), &e));
    if (!e)
        m_department->setEntries(
            ui::readLookupList(m_md.database(), QStringLiteral("Departement.db"), QStringLiteral("Num_dep"),
                               {QStringLiteral("Num_dep"), QStringLiteral("Nom_dep")}, {}, {}, &e));
    if (e)
        ui::showError(this, e.message);
}

// Chooses the day the calendar opens on. The start button gives the stored start, or today without
// one. The end button gives a week after the start, even when the stored end is another day: a
// start on the 3rd and an end on the 20th open on the 10th. If either date is not set, the end
// button gives today.
QDate TFormBudget::calendarStart(DateField which, const QDate& start, const QDate& end, const QDate& today) {
    if (which == DateField::Start)
        return start.isValid() ? start : today;
    // An end date set but no start date to count from: today.
    return end.isValid() && start.isValid() ? start.addDays(7) : today;
}

QDate TFormBudget::calendarStart(DateField which) const {
    if (!m_table->isOpen())
        return QDate::currentDate();
    const db::Value start = m_table->value(QStringLiteral("Date_deb"));
    const db::Value end = m_table->value(QStringLiteral("Date_fin"));
    // A blank field becomes an invalid QDate, which the other overload takes as not set.
    return calendarStart(which, start.isBlank() ? QDate() : start.toDate(),
                         end.isBlank() ? QDate() : end.toDate(), QDate::currentDate());
}

bool TFormBudget::storePickedDate(DateField which, const QDate& date) {
    // Both boxes commit before the table is edited, so the picked date is the last value given to
    // its field before the post.
    m_start->commit();
    m_end->commit();
    db::DbError e = m_table->edit();
    // Each step runs only if the one before it succeeded, so e keeps the first error and nothing
    // is posted after a failed edit or assignment.
    if (!e)
        e = m_table->setValue(QString::fromLatin1(fieldName(which)), db::Value(date));
    if (!e)
        e = m_table->post();
    // Refreshed before the error test, so the status follows the table after a failure too.
    refreshStatus();
    if (e) {
        ui::showError(this, e.message);
        return false;
    }
    return true;
}

void TFormBudget::pickDate(DateField which) {
    // Without a picker the calendar buttons do nothing. The picker comes from the caller and is
    // not deleted here.
    if (!m_picker)
        return;
    m_picker->setDate(calendarStart(which));
    // The result is not needed: storePickedDate() has already shown any error, and a cancelled
    // dialog leaves the row untouched.
    if (m_picker->exec() == QDialog::Accepted)
        storePickedDate(which, m_picker->date());
}

db::DbError TFormBudget::reopenStore() {
    // The base class goes first, and if it fails the lists keep their old entries.
    if (db::DbError e = ui::TDataWindow::reopenStore())
        return e;
    readLists();
    return {};
}

void TFormBudget::open(core::TMasterData& md, core::TBrDateForm* picker, QMdiArea* frame) {
    auto* window = new TFormBudget(md, picker);
    ui::TDataWindow::openInFrame(frame, window, true);
    window->m_branch->setFocus();
}

}  // namespace chronodex::masterdata
