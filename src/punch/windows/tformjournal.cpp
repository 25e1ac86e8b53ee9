/*
 * Shows the journal of changes in a grid, through filters that start from the period selection.
 * open creates the window in the frame and runs the first read at once; after that, the button or
 * Enter in a text field runs BtnShowClick again. Each run builds a fresh filter from the widgets,
 * reads the entries and rebuilds the grid from nothing, so no entries are kept between runs. The
 * label under the grid carries either the number of entries or the reason why nothing was read.
 */
#include "tformjournal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/masterdata.h"

namespace chronodex::punch {

namespace {

// The order is a contract with BtnShowClick, which fills cells by position: the first nine titles
// match its shared cells, the last four the field, the value before, the value after and the
// reason.
const QStringList kColumns = {
    QStringLiteral("Quand"),     QStringLiteral("Usager"),     QStringLiteral("Poste"),
    QStringLiteral("Opération"), QStringLiteral("Succursale"), QStringLiteral("Date"),
    QStringLiteral("Employé"),   QStringLiteral("Période"),    QStringLiteral("Nombre"),
    QStringLiteral("Champ"),     QStringLiteral("Avant"),      QStringLiteral("Après"),
    QStringLiteral("Motif")};

// A negative number shows as a blank cell, while 0 is a real value and is shown.
QString number(int n) {
    return n < 0 ? QString() : QString::number(n);
}

}  // namespace

// The editors are created before the layouts that arrange them, and nothing is read here: the grid
// stays empty until BtnShowClick runs.
TFormJournal::TFormJournal(core::TMasterData& md, QWidget* parent) : QWidget(parent), m_md(md) {
    setWindowTitle(QStringLiteral("Journal des modifications"));
    // The installation's order and separator, in the editor's letters (MM months, four-digit years).
    QString format = m_md.dateFormat().shortDateFormat();
    // Lowercase mm means minutes in a Qt format, hence the change of case: "dd-mm-yy" becomes
    // "dd-MM-yyyy".
    format.replace(QLatin1String("mm"), QLatin1String("MM"))
        .replace(QLatin1String("yy"), QLatin1String("yyyy"));
    // An editor cannot show "no date", so a selection without a valid date starts from today.
    const auto dateEdit = [this, &format](const QDate& date) {
        auto* edit = new QDateEdit(this);
        edit->setDisplayFormat(format);
        edit->setCalendarPopup(true);
        edit->setDate(date.isValid() ? date : QDate::currentDate());
        return edit;
    };
    m_from = dateEdit(m_md.selection.firstDate);
    m_to = dateEdit(m_md.selection.lastDate);
    m_employee = new QLineEdit(this);
    m_employee->setPlaceholderText(QStringLiteral("tous"));
    m_user = new QLineEdit(this);
    m_user->setPlaceholderText(QStringLiteral("tous"));
    m_operation = new QComboBox(this);
    // Each item carries its filter value as data beside its label, because "Toutes" is a caption
    // and not an operation. BtnShowClick reads the data, so the caption can change freely.
    m_operation->addItem(QStringLiteral("Toutes"), QString());
    for (const QString& op : {tables::JournalOperation::Edit, tables::JournalOperation::Conversion,
                              tables::JournalOperation::Authorisation, tables::JournalOperation::Deletion,
                              tables::JournalOperation::Closing, tables::JournalOperation::Reopening,
                              tables::JournalOperation::Export, tables::JournalOperation::Import,
                              tables::JournalOperation::Restore, tables::JournalOperation::Migration,
                              tables::JournalOperation::Purge})
        m_operation->addItem(op, op);
    m_show = new QPushButton(QStringLiteral("A&fficher"), this);
    m_show->setDefault(true);
    m_grid = new QTableWidget(0, int(kColumns.size()), this);
    m_grid->setHorizontalHeaderLabels(kColumns);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_count = new QLabel(this);

    auto* filters = new QFormLayout;
    auto* dates = new QHBoxLayout;
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("au"), this));
    dates->addWidget(m_to);
    dates->addStretch(1);
    // A row of several fields gets no buddy from the form: the label names its first field.
    auto* datesLabel = new QLabel(QStringLiteral("&Dates du :"), this);
    datesLabel->setBuddy(m_from);
    filters->addRow(datesLabel, dates);
    filters->addRow(QStringLiteral("&Employé :"), m_employee);
    filters->addRow(QStringLiteral("&Usager :"), m_user);
    filters->addRow(QStringLiteral("Opératio&n :"), m_operation);
    auto* top = new QHBoxLayout;
    top->addLayout(filters);
    top->addWidget(m_show, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_count);
    setFocusProxy(m_from);
    resize(900, 500);
    // Three triggers share one slot, so the filters are checked and read the same way whichever is
    // used.
    connect(m_show, &QPushButton::clicked, this, &TFormJournal::BtnShowClick);
    connect(m_employee, &QLineEdit::returnPressed, this, &TFormJournal::BtnShowClick);
    connect(m_user, &QLineEdit::returnPressed, this, &TFormJournal::BtnShowClick);
}

TFormJournal* TFormJournal::open(core::TMasterData& md, QMdiArea* frame) {
    auto* window = new TFormJournal(md);
    QMdiSubWindow* sub = frame->addSubWindow(window);
    // Closing destroys the sub-window and, with it, the journal widget it owns; a pointer returned
    // by open is not valid after that.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    // The sub-window takes the size the window asked for, the whole grid at once when there is room.
    sub->resize(window->size().grownBy(sub->contentsMargins()).boundedTo(frame->viewport()->size()));
    sub->show();
    frame->setActiveSubWindow(sub);
    window->setFocus();
    window->BtnShowClick();
    return window;
}

// Checks the filters first and reads afterwards. An early return leaves the rows of the previous
// read in the grid, with the message below them.
void TFormJournal::BtnShowClick() {
    tables::JournalFilter filter;
    filter.dateFrom = m_from->date();
    filter.dateTo = m_to->date();
    const QString employee = m_employee->text().trimmed();
    if (!employee.isEmpty()) {
        bool ok = false;
        const int n = employee.toInt(&ok);
        // Text such as "12a" fails the conversion, and "-5" converts but is refused as well. An
        // empty field skips this block and leaves the filter's employee at its default.
        if (!ok || n < 0) {
            m_count->setText(
                QStringLiteral("Le numéro d'employé « %1 » n'est pas un nombre entier.").arg(employee));
            m_employee->setFocus();
            return;
        }
        filter.employee = n;
    }
    filter.user = m_user->text().trimmed();
    filter.operation = m_operation->currentData().toString();
    QList<tables::JournalEntry> entries;
    if (db::DbError e = tables::Journal::read(m_md.database(), filter, &entries)) {
        m_count->setText(e.message);
        return;
    }
    const db::DateFormat& df = m_md.dateFormat();
    // The old rows go only now, once the read has succeeded.
    m_grid->setRowCount(0);
    for (const tables::JournalEntry& e : std::as_const(entries)) {
        const QString period =
            e.from.isValid() ? QStringLiteral("%1 au %2").arg(df.formatDate(e.from), df.formatDate(e.to))
                             : QString();
        const QStringList head = {df.formatDateTime(e.at),
                                  e.author.user,
                                  e.author.host,
                                  e.operation,
                                  QString::number(e.branch),
                                  e.date.isValid() ? df.formatDate(e.date) : QString(),
                                  number(e.employee),
                                  period,
                                  number(e.count)};
        // An entry that lists no changed field, such as a batch, is given one blank change so that
        // it still gets a row. An entry with three changed fields gives three rows with the same
        // first nine cells.
        const QList<tables::FieldChange> lines =
            e.changes.isEmpty() ? QList<tables::FieldChange>{{}} : e.changes;
        for (const tables::FieldChange& c : lines) {
            const int row = m_grid->rowCount();
            m_grid->insertRow(row);
            QStringList cells = head;
            // The reason belongs to the entry, so it is repeated on each of its rows.
            cells << c.field << c.before << c.after << e.reason;
            for (int col = 0; col < cells.size(); ++col)
                m_grid->setItem(row, col, new QTableWidgetItem(cells[col]));
        }
    }
    m_grid->resizeColumnsToContents();
    // Counts entries and not rows: one entry with three changed fields fills three rows and reads
    // "1 modification".
    m_count->setText(entries.size() == 1 ? QStringLiteral("1 modification")
                                         : QStringLiteral("%1 modifications").arg(entries.size()));
}

}  // namespace chronodex::punch
