/*
 * Runs the takeover of a folder's Paradox tables in a background work and shows its progress,
 * outcome and remarks in a dialog. runWork starts a FolderMigration whose callbacks post to the
 * window, where tableStarted adds a row, recordsRead and tableDone fill the last one, and finish
 * sums up. The worker touches no widget; the two sides share the stop flag, which the worker
 * passes on to the migration from its callbacks. offerMigration and migrateAgain open the dialog
 * modally and hand back its failure summary.
 */
#include "tdlgmigration.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/backgroundwork.h"
#include "db/database.h"
#include "ui/prompts.h"
#include "ui/screenplacement.h"
#include "ui/uicolors.h"

namespace chronodex::migration {

namespace {

// The order must match the header labels set in the constructor. TableColumn stays first, as
// tableStarted fills the others from ReadColumn on, and ColumnCount stays last, as it sizes the
// table.
enum Column { TableColumn, ReadColumn, StoredColumn, RefusedColumn, StateColumn, ColumnCount };

}  // namespace

QString TDlgMigration::reportFileIn(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QStringLiteral("Migration.csv"));
}

// Builds the window without starting any work. m_button begins as the stop button and becomes the
// close button in finish().
TDlgMigration::TDlgMigration(const QString& paradoxFolder, const QString& dataFolder, QWidget* parent)
    : QDialog(parent),
      m_paradoxFolder(paradoxFolder),
      m_dataFolder(dataFolder),
      m_current(new QLabel(this)),
      m_progress(new QProgressBar(this)),
      m_tables(new QTableWidget(0, ColumnCount, this)),
      m_summary(new QLabel(this)),
      m_button(new QPushButton(QStringLiteral("Arrêter"), this)),
      m_again(new QPushButton(QStringLiteral("Recommencer"), this)) {
    setWindowTitle(QStringLiteral("Reprise des données"));
    ui::paintBackground(this, ui::lightBlue());
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(
        QStringLiteral("Reprise des tables Paradox de\n%1").arg(QDir::toNativeSeparators(paradoxFolder)),
        this);
    layout->addWidget(heading);
    layout->addWidget(m_current);
    layout->addWidget(m_progress);
    m_tables->setHorizontalHeaderLabels({QStringLiteral("Table"), QStringLiteral("Lus"),
                                         QStringLiteral("Repris"), QStringLiteral("Refusés"),
                                         QStringLiteral("État")});
    m_tables->verticalHeader()->hide();
    // The cells show progress and are not for typing in.
    m_tables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tables->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tables->horizontalHeader()->setStretchLastSection(true);
    m_tables->setMinimumSize(640, 300);
    layout->addWidget(m_tables);
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_again);
    buttons->addWidget(m_button);
    layout->addLayout(buttons);
    // Stays hidden until finish() finds a table that failed.
    m_again->hide();
    m_again->setToolTip(QStringLiteral("Reprendre à nouveau les tables du même dossier, une fois réparées"));
    connect(m_button, &QPushButton::clicked, this, &TDlgMigration::stopOrClose);
    connect(m_again, &QPushButton::clicked, this, &TDlgMigration::runAgain);
}

// The worker's callbacks hold `this`, so the work has to end before the members go. The stop is
// seen at the next table or record callback, and the wait can last until then.
TDlgMigration::~TDlgMigration() {
    *m_stop = true;
    if (m_work)
        m_work->wait();
}

// Also false before the first run, when there is no work yet.
bool TDlgMigration::isRunning() const {
    return m_work && m_work->isRunning();
}

bool TDlgMigration::start() {
    // The store is made here, empty, so that the worker opens it like any other.
    if (db::DbError e = FolderMigration::createStore(m_dataFolder)) {
        // The caller learns of the failure by the return value and need not show the error again.
        ui::showError(this, e.message);
        return false;
    }
    // Nothing to replace in a store that has just been made.
    runWork(false);
    return true;
}

void TDlgMigration::runAgain() {
    // A second run would destroy the work object of the one still under way.
    if (isRunning())
        return;
    // Rows are only ever appended during a run, so those of the last run must go first.
    m_tables->setRowCount(0);
    m_summary->clear();
    m_again->hide();
    m_button->setText(QStringLiteral("Arrêter"));
    // The store is the one this window made: what the first run put in it is replaced.
    runWork(true);
}

void TDlgMigration::runWork(bool replace) {
    // Everything a run leaves behind is cleared before the worker starts, the stop flag included:
    // left set, it would stop the new run at its first callback.
    m_finished = false;
    m_succeeded = false;
    m_failures.clear();
    m_report = {};
    m_error.clear();
    *m_stop = false;
    m_current->setText(QStringLiteral("Préparation..."));
    m_work = std::make_unique<core::BackgroundWork>();
    // Connected before start(), so that even a very short work cannot end unheard.
    connect(m_work.get(), &core::BackgroundWork::finished, this, &TDlgMigration::finish);
    // Copied so that the worker has its own string and does not read the window's member.
    const QString source = m_paradoxFolder;
    // The pointer to the flag is copied, so window and worker look at the same flag.
    m_work->start(m_dataFolder, [this, source, replace, stop = m_stop](db::Database& db) {
        FolderMigration migration(db);
        migration.setReplace(replace);
        // The window asks through the flag; the migration looks at its own between records.
        const auto passOnStop = [&migration, stop] {
            if (*stop)
                migration.requestStop();
        };
        // Called on the worker's side: invokeMethod hands the update to the window's thread, the
        // one place where widgets may be touched. Table and position are captured by value because
        // the call returns before the update runs.
        migration.onTableStarted = [this, passOnStop](const QString& table, int position, int) {
            passOnStop();
            QMetaObject::invokeMethod(this, [this, table, position] { tableStarted(table, position); });
        };
        migration.onRecordsRead = [this, passOnStop](qint64 read, qint64 announced) {
            passOnStop();
            QMetaObject::invokeMethod(this, [this, read, announced] { recordsRead(read, announced); });
        };
        // The outcome is copied for the same reason. A stop is not passed on here; the next
        // table's start does it.
        migration.onTableDone = [this](const TableOutcome& outcome) {
            QMetaObject::invokeMethod(this, [this, outcome] { tableDone(outcome); });
        };
        const bool ok = migration.run(source);
        // Posted before the work's end, so it arrives before finish().
        QMetaObject::invokeMethod(this, [this, ok, report = migration.report(), error = migration.error()] {
            // Set on the window's thread, so finish() and failureSummary() read these members
            // without a lock.
            m_succeeded = ok;
            m_report = report;
            m_error = error;
        });
    });
}

// The tables that failed take precedence and m_error is then left out; it is given only when no
// table failed and the run still did not succeed. Empty means there is nothing to tell.
QString TDlgMigration::failureSummary() const {
    if (m_failures.isEmpty())
        return m_succeeded || m_error.isEmpty() ? QString() : m_error;
    return QStringLiteral("Tables non reprises :\n%1").arg(m_failures.join('\n'));
}

// Tables are taken one after another, so the row added here stays the last one, and recordsRead
// and tableDone find it by that.
void TDlgMigration::tableStarted(const QString& table, int position) {
    Q_UNUSED(position);
    const int row = m_tables->rowCount();
    m_tables->insertRow(row);
    m_tables->setItem(row, TableColumn, new QTableWidgetItem(table));
    // A cell without an item gives a null pointer from item(), and the later updates use it
    // unchecked; hence an empty item in each column.
    for (int c = ReadColumn; c < ColumnCount; ++c)
        m_tables->setItem(row, c, new QTableWidgetItem());
    m_tables->item(row, StateColumn)->setText(QStringLiteral("en cours"));
    m_tables->resizeColumnToContents(TableColumn);
    m_tables->scrollToBottom();
    m_current->setText(QStringLiteral("Lecture de %1").arg(table));
    // An empty range shows the bar as busy until the first count arrives.
    m_progress->setRange(0, 0);
}

void TDlgMigration::recordsRead(qint64 read, qint64 announced) {
    const int row = m_tables->rowCount() - 1;
    if (row < 0)
        return;
    m_tables->item(row, ReadColumn)->setText(QString::number(read));
    // Percent, as a progress bar counts in int.
    m_progress->setRange(0, 100);
    // Multiplied before dividing, in 64 bits: 1500 of 6000 gives 25, where dividing first would
    // give 0. A table announced as empty shows 100 and avoids a division by zero.
    m_progress->setValue(announced > 0 ? int(read * 100 / announced) : 100);
}

void TDlgMigration::tableDone(const TableOutcome& outcome) {
    const int row = m_tables->rowCount() - 1;
    if (row < 0)
        return;
    // The final count replaces the last progress figure, which may lag behind or never have come
    // for a small table.
    m_tables->item(row, ReadColumn)->setText(QString::number(outcome.read));
    m_tables->item(row, StoredColumn)->setText(QString::number(outcome.stored));
    m_tables->item(row, RefusedColumn)->setText(QString::number(outcome.refused));
    const QString state =
        outcome.failed ? QStringLiteral("non reprise : %1").arg(outcome.error) : QStringLiteral("reprise");
    m_tables->item(row, StateColumn)->setText(state);
    m_tables->item(row, StateColumn)->setToolTip(state);  // a long reason does not fit the cell
    // Kept for failureSummary(), which outlives the rows' display and reaches the caller.
    if (outcome.failed)
        m_failures.append(QStringLiteral("%1 : %2").arg(outcome.fileName, outcome.error));
    if (outcome.failed)
        for (int c = 0; c < ColumnCount; ++c)
            m_tables->item(row, c)->setForeground(ui::alarmRed());
    // A table that ends without a progress call would otherwise leave the bar in its busy state.
    m_progress->setRange(0, 100);
    m_progress->setValue(100);
}

// Runs on the window's thread once the work has ended, after the posted result has been stored. It
// turns the stop button into the close button and composes the summary.
void TDlgMigration::finish(const QString& openError) {
    m_finished = true;
    m_button->setText(QStringLiteral("Fermer"));
    m_button->setDefault(true);
    m_button->setFocus();
    m_current->setText(QStringLiteral("Terminé"));
    // With the database not opened no table was tried, so there are no failures or remarks to add.
    if (!openError.isEmpty()) {
        m_summary->setText(openError);
        return;
    }
    QString text;
    if (!m_error.isEmpty())
        text = m_error + '\n';
    // What failed is said here, before the clerk goes on, with the way to try again.
    if (!m_failures.isEmpty()) {
        text += failureSummary() + '\n';
        m_again->show();
    }
    // The report file is written only when there are remarks. If the writing fails, the reason
    // joins the summary and the tables already taken stay as they are.
    if (m_report.size() > 0) {
        m_reportFile = reportFileIn(m_dataFolder);
        QString why;
        if (m_report.write(m_reportFile, &why))
            text += QStringLiteral("%1 remarque(s) dans le rapport de migration :\n%2")
                        .arg(m_report.size())
                        .arg(QDir::toNativeSeparators(m_reportFile));
        else
            text += QStringLiteral("Le rapport de migration ne peut être écrit. %1").arg(why);
    } else if (m_succeeded) {
        // Said only when the run succeeded and left no remark; a run that did not succeed shows
        // its error instead.
        text += QStringLiteral("Toutes les tables ont été reprises sans remarque.");
    }
    m_summary->setText(text);
}

// One button with two roles: it closes the window once the work is over, and until then it asks
// for a stop and leaves the window open.
void TDlgMigration::stopOrClose() {
    if (m_finished || !isRunning()) {
        accept();
        return;
    }
    *m_stop = true;
    // The worker notices the flag only at its next callback, so the button stays disabled until
    // the work has ended and finish() has made it the close button.
    m_button->setEnabled(false);
    m_current->setText(QStringLiteral("Arrêt demandé..."));
    connect(m_work.get(), &core::BackgroundWork::finished, m_button, [this] { m_button->setEnabled(true); });
}

// The window stays open while the work runs; closing it this way does not ask for a stop, unlike
// Escape.
void TDlgMigration::closeEvent(QCloseEvent* event) {
    if (isRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TDlgMigration::reject() {
    // Escape while the work runs asks it to stop, as the button does.
    if (isRunning()) {
        stopOrClose();
        return;
    }
    QDialog::reject();
}

// True means the folder holds a store afterwards, not that each table was taken; `failures`, which
// may be null, tells about those. An empty folder name, an existing store or a folder without
// Paradox tables ends it before any question.
bool offerMigration(const QString& folder, QWidget* parent, QString* failures) {
    if (folder.isEmpty() || db::Database::holdsStore(folder) || !FolderMigration::holdsParadoxTables(folder))
        return false;
    const QString question =
        QStringLiteral(
            "Le dossier %1 contient les tables Paradox d'une installation précédente, mais pas "
            "encore de base de données Chronodex.\n\nVoulez-vous reprendre ces tables dans une "
            "nouvelle base de données dans ce dossier ? Les tables Paradox restent telles "
            "qu'elles sont.")
            .arg(QDir::toNativeSeparators(folder));
    if (!ui::prompts().question(parent, QStringLiteral("Chronodex"), question))
        return false;
    // The new store goes into the folder the Paradox tables are in.
    TDlgMigration dialog(folder, folder, parent);
    if (!dialog.start())
        return false;
    ui::centreOnScreenUnlessOwnerShown(&dialog);
    dialog.exec();
    if (failures)
        *failures = dialog.failureSummary();
    // Looked up again on the disk rather than derived from the run's result.
    return db::Database::holdsStore(folder);
}

// For a folder that already has a store; without one it returns false and shows nothing. True says
// that the window was shown, whatever the run gave. Unlike in offerMigration, `failures` must not
// be null.
bool migrateAgain(const QString& folder, QWidget* parent, QString* failures) {
    if (!db::Database::holdsStore(folder))
        return false;
    TDlgMigration dialog(folder, folder, parent);
    dialog.startAgain();
    ui::centreOnScreenUnlessOwnerShown(&dialog);
    dialog.exec();
    *failures = dialog.failureSummary();
    return true;
}

}  // namespace chronodex::migration
