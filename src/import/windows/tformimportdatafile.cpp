/*
 * Lets the user choose punch data files, shows the one picked in the list and imports it on a
 * worker thread with a database connection of its own. The worker sends its counts and outcome to
 * the window as queued calls, so the widgets are touched on the window's thread. A non-null
 * m_thread means that an import is running: it bars a second import, a change of the shown file
 * and closing. m_running and m_stopAsked carry a stop request to the worker under m_runningMutex.
 * importFinished clears this state and carries out a close asked for meanwhile.
 */
#include "tformimportdatafile.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "db/database.h"
#include "db/inputfile.h"
#include "import/importdatafile.h"
#include "tables/batchjournal.h"
#include "tables/journal.h"
#include "ui/prompts.h"

namespace chronodex::import {

namespace {

// `folders` must hold at least one entry, since the dialog starts in the first; archiveFolders
// sees to that. A cancelled dialog gives an empty list.
QStringList dialogFiles(QWidget* parent, const QStringList& folders) {
    QFileDialog dialog(parent, QStringLiteral("Choisissez les fichiers de données à importer"),
                       folders.first(), QStringLiteral("Données archivées (*.dat)"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(QStringLiteral("dat"));
    // The list in detail view, large enough to compare the archive files' dates and sizes.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    QList<QUrl> places;
    for (const QString& folder : folders)
        places.append(QUrl::fromLocalFile(folder));
    dialog.setSidebarUrls(places);
    dialog.resize(dialog.sizeHint() + QSize(100, 200));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

// Closes the child window of the frame that holds the window, not only the window inside it,
// which would leave an empty frame behind; shown on its own (a test) the window closes itself.
void closeWithFrame(QWidget* window) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

// One chooser for the whole process, made at the first call; a replacement holds for every window
// opened afterwards.
TFormImportDataFile::FileChooser& fileChooser() {
    static TFormImportDataFile::FileChooser chooser = dialogFiles;
    return chooser;
}

}  // namespace

// An empty chooser brings the file dialog back, so open has something to call.
void TFormImportDataFile::setFileChooser(FileChooser chooser) {
    fileChooser() = chooser ? std::move(chooser) : FileChooser(dialogFiles);
}

// The Archive folders that exist, the data folder's first. With both bases at "/data" the cleaned
// path "/data/Archive" is listed once. The list is never empty: without an Archive folder it holds
// the current directory.
QStringList TFormImportDataFile::archiveFolders(const QString& dataFolder) {
    QStringList folders;
    for (const QString& base : {dataFolder, QDir::currentPath()}) {
        const QString folder = QDir::cleanPath(QDir(base).filePath(QStringLiteral("Archive")));
        // An empty base would stand for the current directory and list its Archive folder a second
        // time, under a relative path.
        if (!base.isEmpty() && QDir(folder).exists() && !folders.contains(folder))
            folders.append(folder);
    }
    if (folders.isEmpty())
        folders.append(QDir::currentPath());
    return folders;
}

TFormImportDataFile::TFormImportDataFile(core::TMasterData& md, QWidget* parent)
    : QWidget(parent),
      m_md(md),
      m_toImport(new QListWidget(this)),
      m_imported(new QListWidget(this)),
      m_text(new QPlainTextEdit(this)),
      m_first(new QLabel(this)),
      m_last(new QLabel(this)),
      m_result1(new QLabel(this)),
      m_result2(new QLabel(this)),
      m_problem(new QLabel(this)),
      m_importButton(new QPushButton(QStringLiteral("Importer"), this)),
      m_cancelButton(new QPushButton(QStringLiteral("Annuler"), this)) {
    setWindowTitle(QStringLiteral("Importer des données"));
    // Sorting moves rows as files are added, so a file is known by its path, kept in m_shownFile,
    // and not by its row number.
    m_toImport->setSortingEnabled(true);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: red"));
    m_problem->hide();
    // Nothing to show or import before a file is chosen in the list.
    m_text->hide();
    m_importButton->hide();
    m_cancelButton->hide();

    auto* lists = new QVBoxLayout;
    lists->addWidget(new QLabel(QStringLiteral("Fichiers à importer"), this));
    lists->addWidget(m_toImport);
    lists->addWidget(new QLabel(QStringLiteral("Fichiers déjà importer"), this));
    lists->addWidget(m_imported);

    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("Première date et heure :"), this), 0, 0);
    dates->addWidget(m_first, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("Dernière date et heure :"), this), 1, 0);
    dates->addWidget(m_last, 1, 1);
    dates->addWidget(m_result1, 2, 0, 1, 2);
    dates->addWidget(m_result2, 3, 0, 1, 2);
    dates->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_importButton);
    buttons->addWidget(m_cancelButton);

    auto* right = new QVBoxLayout;
    right->addWidget(m_text, 1);
    right->addLayout(dates);
    right->addWidget(m_problem);
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(right, 2);

    connect(m_toImport, &QListWidget::currentRowChanged, this, &TFormImportDataFile::showFile);
    connect(m_importButton, &QPushButton::clicked, this, &TFormImportDataFile::importShown);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { closeWithFrame(this); });
}

// The worker uses the mutex and m_running of this object, so it must have ended before the members
// go. Calls it queued that are still undelivered are dropped by Qt along with the window.
TFormImportDataFile::~TFormImportDataFile() {
    if (m_thread) {
        stopImport();
        m_thread->wait();
        delete m_thread;
    }
}

void TFormImportDataFile::addFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        // The absolute path is what makes a file unique in the list, and it stays right if the
        // current directory changes later.
        const QString full = QFileInfo(path).absoluteFilePath();
        if (m_toImport->findItems(full, Qt::MatchExactly).isEmpty())
            m_toImport->addItem(full);
    }
}

void TFormImportDataFile::showFile(int row) {
    // Row -1 arrives when no row is current. During an import m_shownFile must stay the file being
    // imported, because importFinished names and removes it by that path.
    if (row < 0 || row >= m_toImport->count() || m_thread)
        return;
    m_shownFile = m_toImport->item(row)->text();
    m_problem->hide();
    m_text->show();
    m_importButton->show();
    m_cancelButton->show();
    QFile file;
    if (const db::DbError e = db::openInputFile(m_shownFile, &file)) {
        m_text->clear();
        m_problem->setText(e.message);
        m_problem->show();
        return;
    }
    // Latin-1 gives every byte a character, so no byte of the file fails to decode.
    m_text->setPlainText(QString::fromLatin1(file.readAll()));
    QString error;
    const DataFilePreview preview = ImportDataFile::preview(m_shownFile, &error);
    m_first->setText(preview.first);
    m_last->setText(preview.last);
    m_result1->clear();
    // Until an import reports its counts, this label holds the file's number of lines.
    m_result2->setText(QString::number(preview.lines));
    if (!error.isEmpty()) {
        m_problem->setText(error);
        m_problem->show();
    }
}

// True means that the import has started, not that it succeeded; the outcome comes with
// importEnded.
bool TFormImportDataFile::importShown() {
    if (m_thread || m_shownFile.isEmpty())
        return false;
    // What the worker needs is copied here, on the window's thread, so that it does not reach into
    // m_md while it runs.
    const QString path = m_shownFile;
    const QString folder = m_md.database().folder();
    const QChar separator = m_md.dateFormat().separator();
    const QString reject = QDir::current().filePath(QStringLiteral("Reject.dat"));
    m_importButton->setEnabled(false);
    m_toImport->setEnabled(false);
    m_problem->hide();
    QPointer<TFormImportDataFile> self(this);
    m_thread = QThread::create([this, self, path, folder, separator, reject] {
        auto report = [self](auto fn) { QMetaObject::invokeMethod(self.data(), fn, Qt::QueuedConnection); };
        db::Database db;
        // Without a database there is nothing to record: the run ends with both counts at 0 and no
        // journal entry.
        if (db::DbError e = db.open(folder)) {
            report([self, e] { self->importFinished(false, 0, 0, e.message); });
            return;
        }
        ImportDataFile importer(db);
        importer.setDateSeparator(separator);
        importer.setRejectFilePath(reject);
        {
            // A stop may be asked before the importer exists. Under the one mutex, either
            // stopImport finds m_running set or this block finds m_stopAsked set, so no request is
            // lost.
            std::lock_guard lock(m_runningMutex);
            m_running = &importer;
            if (m_stopAsked)
                importer.requestStop();
        }
        // The counts grow on the window as the batches are committed.
        QObject::connect(
            &importer, &ImportDataFile::countersChanged, &importer,
            [&importer, self] {
                // The texts are made on the worker's thread, where the direct connection runs
                // this, and travel as copies: the window does not read counters that the import is
                // changing.
                const QString imported = importer.importedText(), refused = importer.refusedText();
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, imported, refused] {
                        self->m_result1->setText(imported);
                        self->m_result2->setText(refused);
                    },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        const bool ok = importer.ImportData(path);
        {
            // stopImport must not find the importer once it is destroyed at the end of this
            // function; taking the lock also waits for a stop request in progress.
            std::lock_guard lock(m_runningMutex);
            m_running = nullptr;
        }
        const int imported = importer.imported(), refused = importer.refused();
        QString error = importer.lastError();
        // The import has committed its batches: its entry comes after them, in its own transaction.
        tables::Journal journal(db);
        // A stopped import is recorded too, with its error and the counts it reached.
        const tables::BatchPart part{path, importer.linesRead(), imported, refused, error};
        bool done = ok;
        if (db::DbError e = tables::recordImport(db, journal, {part})) {
            done = false;
            error = QStringLiteral(
                        "Les poinçons sont importés, mais le journal n'a pu enregistrer l'importation : %1")
                        .arg(e.message);
        }
        report([self, ok = done, imported, refused, error] {
            self->importFinished(ok, imported, refused, error);
        });
    });
    m_thread->start();
    return true;
}

// Runs on the window's thread, from the call the worker queues as its last step, so the wait is
// short. It is still needed: a QThread must not be deleted while it runs.
void TFormImportDataFile::importFinished(bool ok, int imported, int refused, const QString& error) {
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // Needs no lock now that the worker has ended. Left set, it would stop the next import before
    // its first line.
    m_stopAsked = false;
    m_importButton->setEnabled(true);
    m_toImport->setEnabled(true);
    m_result1->setText(QStringLiteral("%1 poinçons importés").arg(imported));
    m_result2->setText(QStringLiteral("%1 poinçons rejetés").arg(refused));
    if (ok) {
        // The entry is written before the row goes: removing the current row makes another one
        // current, and showing that file would put its name and line count in the labels.
        m_imported->addItem(m_shownFile + QStringLiteral(" (") + m_result1->text() + QStringLiteral(")") +
                            QStringLiteral(" (") + m_result2->text() + QStringLiteral(")"));
        {
            const QSignalBlocker quiet(m_toImport);
            const QList<QListWidgetItem*> items = m_toImport->findItems(m_shownFile, Qt::MatchExactly);
            // takeItem hands the item over to the caller, hence the delete; the row is looked up
            // for each item because a removal shifts those below it.
            for (QListWidgetItem* item : items)
                delete m_toImport->takeItem(m_toImport->row(item));
            // No row is current: choosing any of them, the last one left too, shows its file.
            m_toImport->setCurrentRow(-1);
        }
        // With no file shown, importShown refuses to start until another one is chosen.
        m_shownFile.clear();
        m_text->hide();
        m_importButton->hide();
        m_toImport->setFocus();
    } else {
        // The rows of the lines before stay; the file stays listed so that it can be imported
        // again once mended (its rows already stored are then refused as duplicates).
        const QString text = QStringLiteral(
                                 "L'importation s'est arrêtée avant la fin ; les poinçons "
                                 "importés avant l'arrêt restent.\n") +
                             error;
        m_problem->setText(text);
        m_problem->show();
        // A window that only waits to close puts the text in its label and opens no message.
        if (!m_closeWhenDone)
            ui::showError(this, text);
    }
    // Listeners hear of the end before the window may close; m_thread is null by now, so
    // closeEvent accepts.
    emit importEnded(ok);
    if (m_closeWhenDone)
        closeWithFrame(this);
}

// The MDI frame asks this window before it closes, so ignoring the event keeps both open. The
// import stops before its next line and importFinished then closes them; a repeated attempt merely
// asks again.
void TFormImportDataFile::closeEvent(QCloseEvent* event) {
    if (m_thread) {
        m_closeWhenDone = true;
        stopImport();
        event->ignore();
        return;
    }
    event->accept();
}

// Returns without waiting for the worker. The flag serves an importer still to be made, the call
// one already running.
void TFormImportDataFile::stopImport() {
    std::lock_guard lock(m_runningMutex);
    m_stopAsked = true;
    if (m_running)
        m_running->requestStop();
}

// Null when no file was chosen, and then no window is made. Otherwise the frame owns the window
// and deletes it on closing, so the pointer is good only until then.
TFormImportDataFile* TFormImportDataFile::open(core::TMasterData& md, QMdiArea* frame) {
    const QStringList files = fileChooser()(frame, archiveFolders(md.DataFolder));
    if (files.isEmpty())
        return nullptr;
    auto* window = new TFormImportDataFile(md);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->addFiles(files);
    QMdiSubWindow* sub = frame->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    window->m_toImport->setFocus();
    return window;
}

}  // namespace chronodex::import
