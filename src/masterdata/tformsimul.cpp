/*
 * Compares stored and edited model rules over a period and shows the differences per employee and
 * per changed day. simulate() clears the display and starts the calculation in the background,
 * which leaves its result in m_running. When the work finishes, showLines() moves that result to
 * m_simulation and fills the tree, and showDay() looks up the explanations of the selected day in
 * it. The dialog stores nothing itself: choose() records the decision and closes, and the caller
 * acts on it.
 */
#include "tformsimul.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/prompts.h"

namespace chronodex::masterdata {

namespace {

// The row of a changed day keeps where it is in the preview's lines.
constexpr int kLineRole = Qt::UserRole + 1;
// Index of the day within its line's changedDays. Both roles are set on the first column only, and
// only on day rows.
constexpr int kDayRole = Qt::UserRole + 2;

// Two decimals with the French decimal comma: 7.5 becomes "7,50".
QString hours(double h) {
    return QLocale(QLocale::French).toString(h, 'f', 2);
}

// The plus sign starts at 0.005, the smallest value that rounds to 0,01; 0.004 therefore shows
// "0,00" and not "+0,00". Negative values bring their own minus.
QString hoursDifference(double h) {
    return (h >= 0.005 ? QStringLiteral("+") : QString()) + hours(h);
}

QString minutesDifference(int m) {
    return (m > 0 ? QStringLiteral("+") : QString()) + QString::number(m);
}

// Makes one row of eleven cells, b being the figures before and a those after; the order must
// match the header labels set in the constructor. Hours of 7.5 before and 7.25 after give "7,50",
// "7,25" and "-0,25". The day count is taken from b alone.
QList<QStandardItem*> figureItems(const QString& caption, const punch::SimulationFigures& b,
                                  const punch::SimulationFigures& a) {
    QList<QStandardItem*> items;
    for (const QString& text :
         {caption, QString::number(b.days), hours(b.workedHours), hours(a.workedHours),
          hoursDifference(a.workedHours - b.workedHours), hours(b.premiumHours), hours(a.premiumHours),
          hoursDifference(a.premiumHours - b.premiumHours), QString::number(b.latenessMinutes),
          QString::number(a.latenessMinutes), minutesDifference(a.latenessMinutes - b.latenessMinutes)}) {
        auto* item = new QStandardItem(text);
        // Standard items are editable by default, which would let a calculated figure be typed
        // over.
        item->setEditable(false);
        items << item;
    }
    return items;
}

}  // namespace

TFormSimul::TFormSimul(db::Database& db, const QList<db::Value>& editedModel, const QDate& from,
                       const QDate& to, QWidget* parent)
    : QDialog(parent), m_folder(db.folder()), m_edited(editedModel) {
    setWindowTitle(QStringLiteral("Simulation des règles modifiées"));

    m_from = new QDateEdit(from, this);
    m_to = new QDateEdit(to, this);
    for (QDateEdit* e : {m_from, m_to}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    auto* run = new QPushButton(QStringLiteral("&Comparer"), this);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Du"), this));
    period->addWidget(m_from);
    period->addWidget(new QLabel(QStringLiteral("au"), this));
    period->addWidget(m_to);
    period->addWidget(run);
    period->addStretch(1);

    m_lines = new QStandardItemModel(this);
    m_lines->setHorizontalHeaderLabels(
        {QStringLiteral("Employé / jour"), QStringLiteral("Jours"), QStringLiteral("Heures avant"),
         QStringLiteral("Heures après"), QStringLiteral("Écart"), QStringLiteral("Prime avant"),
         QStringLiteral("Prime après"), QStringLiteral("Écart"), QStringLiteral("Retard avant (min)"),
         QStringLiteral("Retard après (min)"), QStringLiteral("Écart")});
    m_view = new QTreeView(this);
    m_view->setModel(m_lines);
    m_view->setUniformRowHeights(true);
    m_view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_totals = new QLabel(this);

    m_whyBefore = new QPlainTextEdit(this);
    m_whyAfter = new QPlainTextEdit(this);
    auto* why = new QHBoxLayout;
    for (auto [edit, caption] : {std::pair{m_whyBefore, "Pourquoi ? — règles enregistrées"},
                                 std::pair{m_whyAfter, "Pourquoi ? — règles modifiées"}}) {
        edit->setReadOnly(true);
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(QString::fromUtf8(caption), this));
        column->addWidget(edit);
        why->addLayout(column);
    }

    // Plain buttons: a button box makes its accept button the default, which Enter on the list
    // would press.
    auto* save = new QPushButton(QStringLiteral("&Enregistrer le modèle"), this);
    auto* drop = new QPushButton(QStringLiteral("&Abandonner les modifications"), this);
    auto* back = new QPushButton(QStringLiteral("&Retour à la modification"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {save, drop, back})
        buttons->addWidget(b);
    // Enter belongs to the list (a day's explanations), never to a button of the dialog.
    for (QPushButton* b : {save, back, drop, run}) {
        // Push buttons inside a QDialog are auto-default from the start, so clearing the default
        // flag alone would still let Enter press one.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(save, &QPushButton::clicked, this, [this] { choose(Choice::Save); });
    connect(back, &QPushButton::clicked, this, [this] { choose(Choice::BackToEditing); });
    connect(drop, &QPushButton::clicked, this, [this] { choose(Choice::Drop); });
    connect(run, &QPushButton::clicked, this, [this] {
        // A click during a running comparison is ignored. The check is here and not in simulate(),
        // so other callers must make sure that none is running.
        if (!isComparing())
            simulate();
    });
    connect(&m_work, &core::BackgroundWork::finished, this, &TFormSimul::showLines);
    // Enter on a day, as a click on it, shows its two explanations.
    connect(m_view, &QAbstractItemView::activated, this, &TFormSimul::showDay);
    // Covers moves by arrow key and by setCurrentIndex(), which do not activate a row. It must
    // come after setModel(), which gives the view a new selection model.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showDay(current); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addWidget(m_view, 2);
    layout->addWidget(m_totals);
    layout->addLayout(why, 1);
    layout->addLayout(buttons);
    resize(1100, 700);
    m_view->setFocus();
}

// The background task captures this and writes m_running, so the members must live until it ends.
// Closing the dialog during a comparison waits here for it.
TFormSimul::~TFormSimul() {
    m_work.wait();
}

void TFormSimul::simulate() {
    // The rows go before the result they index into, so no day row is left pointing into a
    // simulation that has been reset.
    m_lines->removeRows(0, m_lines->rowCount());
    m_whyBefore->clear();
    m_whyAfter->clear();
    m_simulation.reset();
    m_totals->setText(QStringLiteral("Comparaison en cours…"));
    // The dates are read here and captured by value, because widgets may only be used from the GUI
    // thread.
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    m_work.start(m_folder, [this, from, to](db::Database& db) {
        auto simulation = std::make_unique<punch::Simulation>(db);
        simulation->setEditedModel(m_edited);
        simulation->setPeriod(from, to);
        simulation->run();
        // Handed over only after run() has returned, so showLines() finds either a completed run
        // or a null pointer. A run that failed is also handed over, and its lastError() is
        // examined there.
        m_running = std::move(simulation);
    });
}

void TFormSimul::showLines(const QString& openError) {
    // The move leaves m_running null, so a later comparison that produces nothing cannot show this
    // result again.
    m_simulation = std::move(m_running);
    // The order of the tests matters: an opening error comes first, then a missing result, and
    // lastError() is called only once the pointer is known to be set.
    const QString error = !openError.isEmpty() ? openError
                          : !m_simulation      ? QStringLiteral("La comparaison n'a pas eu lieu.")
                                               : m_simulation->lastError();
    if (!error.isEmpty()) {
        m_simulation.reset();
        m_totals->setText(error);
        ui::showError(this, error);
        emit compared(false);
        return;
    }
    const QList<punch::SimulationLine>& lines = m_simulation->lines();
    for (int l = 0; l < lines.size(); ++l) {
        const punch::SimulationLine& line = lines[l];
        // trimmed() removes the space left by an empty name: employee 12 without a name shows as
        // "12".
        const QString who = QStringLiteral("%1 %2").arg(line.employee).arg(line.name).trimmed();
        QList<QStandardItem*> row = figureItems(who, line.before, line.after);
        for (int d = 0; d < line.changedDays.size(); ++d) {
            const punch::SimulationDay& day = line.changedDays[d];
            QList<QStandardItem*> dayRow =
                figureItems(QLocale(QLocale::French).toString(day.date, QStringLiteral("ddd dd-MM-yyyy")),
                            day.before, day.after);
            // Positions are stored, not copies, so they hold only for the simulation now in
            // m_simulation.
            dayRow.first()->setData(l, kLineRole);
            dayRow.first()->setData(d, kDayRole);
            // Children hang on the first item because a tree view shows only the children of
            // column 0.
            row.first()->appendRow(dayRow);
        }
        m_lines->appendRow(row);
    }
    const punch::SimulationFigures before = m_simulation->totalBefore();
    const punch::SimulationFigures after = m_simulation->totalAfter();
    // Each arg() call fills the lowest remaining markers, so the calls must follow the numbering:
    // %1, %2, then %3 to %8 in the single call with six strings, then %9 and %10.
    m_totals->setText(
        QStringLiteral("Total : %1 jours, %2 changent — heures %3 → %4 (%5), prime %6 → %7 (%8), "
                       "retard %9 → %10 min")
            .arg(before.days)
            .arg(m_simulation->changedDays())
            .arg(hours(before.workedHours), hours(after.workedHours),
                 hoursDifference(after.workedHours - before.workedHours), hours(before.premiumHours),
                 hours(after.premiumHours), hoursDifference(after.premiumHours - before.premiumHours))
            .arg(before.latenessMinutes)
            .arg(after.latenessMinutes));
    m_view->expandAll();
    if (m_lines->rowCount() > 0)
        m_view->setCurrentIndex(m_lines->index(0, 0));
    emit compared(true);
}

void TFormSimul::showDay(const QModelIndex& index) {
    // The click may be in any column, but the indices are kept in column 0. Employee rows and an
    // invalid index yield no line number, and the explanations are then cleared.
    const QModelIndex first = index.siblingAtColumn(0);
    const QVariant line = first.data(kLineRole);
    if (!line.isValid() || !m_simulation) {
        m_whyBefore->clear();
        m_whyAfter->clear();
        return;
    }
    const punch::SimulationDay& day =
        m_simulation->lines().at(line.toInt()).changedDays.at(first.data(kDayRole).toInt());
    const auto [before, after] = m_simulation->explain(day);
    m_whyBefore->setPlainText(before);
    m_whyAfter->setPlainText(after);
}

void TFormSimul::choose(Choice choice) {
    // Set before accept() or reject(), since either one ends the caller's exec(), after which
    // choice() is read.
    m_choice = choice;
    if (choice == Choice::BackToEditing)
        reject();
    else
        accept();
}

}  // namespace chronodex::masterdata
