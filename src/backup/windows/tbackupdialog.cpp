/*
 * Builds the backup and restore window and drives one archive engine from it. A click handler
 * checks its preconditions, copies the control values into the engine, then hands the long call to
 * runOnWorker, which runs it on a second thread and brings the result back to the window's thread.
 * The engine's callbacks never touch the controls directly: they post to the window's thread, and
 * the disk question also waits there for its answer. A non-null m_worker means a run is in
 * progress, and the handlers, the close step and the destructor all decide by it. Every path
 * through a restore that has closed the shared tables must pass through endRestore, which opens
 * them again.
 */
#include "tbackupdialog.h"

#include "db/database.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

#include "archivedetails.h"
#include "backup/skippedentriestext.h"
#include "ui/prompts.h"
#include "ui/uicolors.h"

namespace chronodex::backup {

namespace {

// Goes to setMaxSize when CbVolumes is checked, with 0 passed otherwise. The tooltip of CbVolumes
// states the same 1 400 000 bytes in words, so the two have to change together.
constexpr qint32 kVolumeSize = 1400000;

// The hourglass over the arrow while a run lasts.
void busyCursor(bool on) {
    // Qt keeps override cursors on a stack, so each call with true needs exactly one with false. A
    // missed one leaves the busy cursor over the whole application.
    if (on)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace

// Creates the controls, lays them out, connects them, and calls FormCreate last, because that step
// writes to the controls and relies on the connections.
TBackupDialog::TBackupDialog(const QString& dataFolder, Options options, QWidget* parent)
    : QDialog(parent),
      m_dataFolder(dataFolder),
      m_options(std::move(options)),
      m_engine(std::make_unique<TBackupFile>()) {
    // An empty std::function throws when called, and both the archive title and the details call
    // this one, so a caller that gives none gets the system's short format.
    if (!m_options.shortDate)
        m_options.shortDate = [](const QDate& d) {
            return QLocale::system().toString(d, QLocale::ShortFormat);
        };
    if (m_options.startFolder.isEmpty())
        m_options.startFolder = QDir::currentPath();
    setWindowTitle(QStringLiteral("Système de sauvegarde QTA"));
    ui::paintBackground(this, ui::lightBlue());

    Label2 = new QLabel(this);
    Tabs = new QTabWidget(this);

    // Backup tab.
    auto* backupTab = new QWidget;
    BackupBitBtn = new QPushButton(QStringLiteral("Commencer"), backupTab);
    CancelBitBtn = new QPushButton(QStringLiteral("Quitter"), backupTab);
    CbVolumes = new QCheckBox(QStringLiteral("Volumes de 1,4 Mo"), backupTab);
    CbVolumes->setToolTip(
        QStringLiteral("Partage la sauvegarde en volumes de 1 400 000 octets "
                       "(Chronodex.bck, Chronodex.002, ...)."));
    auto* backupButtons = new QHBoxLayout;
    backupButtons->addWidget(BackupBitBtn);
    backupButtons->addWidget(CancelBitBtn);
    backupButtons->addStretch();
    auto* backupLayout = new QVBoxLayout(backupTab);
    backupLayout->addWidget(CbVolumes);
    backupLayout->addLayout(backupButtons);
    backupLayout->addStretch();
    Tabs->addTab(backupTab, QStringLiteral("Sauvegarder"));

    // Restore tab.
    auto* restoreTab = new QWidget;
    DriveComboBox1 = new QComboBox(restoreTab);
    // Filled before currentTextChanged is connected, so adding the first drive does not move the
    // folder tree.
    for (const QFileInfo& drive : QDir::drives())
        DriveComboBox1->addItem(QDir::toNativeSeparators(drive.absoluteFilePath()));
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // The model reads no folders until a root path is set. The empty path covers the whole file
    // system, so showFolder can find an index on any drive.
    m_folders->setRootPath(QString());
    DirectoryListBox1 = new QTreeView(restoreTab);
    DirectoryListBox1->setModel(m_folders);
    // Column 0 holds the folder name. The file system model's further columns, such as size and
    // date, are hidden.
    for (int c = 1; c < m_folders->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->header()->hide();
    FileListBox1 = new QListWidget(restoreTab);
    ArchiveTitleEdit = new QLineEdit(restoreTab);
    ArchiveTitleEdit->setReadOnly(true);
    ArchiveContentEdit = new QLineEdit(restoreTab);
    ArchiveContentEdit->setReadOnly(true);
    MeFiles = new QPlainTextEdit(restoreTab);
    MeFiles->setReadOnly(true);
    MeFiles->setLineWrapMode(QPlainTextEdit::NoWrap);
    MeFiles->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MeFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* modes = new QGroupBox(QStringLiteral("Mode de restauration"), restoreTab);
    rgRestoreMode = new QButtonGroup(this);
    auto* modeGrid = new QGridLayout(modes);
    const QStringList modeNames = {QStringLiteral("Tous"), QStringLiteral("Ne pas écraser"),
                                   QStringLiteral("Récent"), QStringLiteral("Existant"),
                                   QStringLiteral("Existant et récent")};
    // The button id is the position in modeNames, and RestoreBitBtnClick casts that id straight to
    // TRestoreMode. Reordering the names without the enum would restore under another rule than
    // the one shown. The grid has two columns: i = 3 lands in row 1, column 1, and i = 4 in row 2,
    // column 0.
    for (int i = 0; i < modeNames.size(); ++i) {
        auto* b = new QRadioButton(modeNames[i], modes);
        rgRestoreMode->addButton(b, i);
        modeGrid->addWidget(b, i / 2, i % 2);
    }
    rgRestoreMode->button(0)->setChecked(true);

    auto* paths = new QGroupBox(QStringLiteral("Chemin de restauration"), restoreTab);
    rbOrigpath = new QRadioButton(QStringLiteral("Restaurer au chemin original"), paths);
    rbOtherPath = new QRadioButton(QStringLiteral("Autre chemin"), paths);
    rbOrigpath->setChecked(true);
    EdPath = new QLineEdit(paths);
    RestorePathButton = new QPushButton(QStringLiteral("..."), paths);
    RestorePathButton->setToolTip(QStringLiteral("Choisir le dossier"));
    CbFullPath = new QCheckBox(QStringLiteral("Restaurer le chemin au complet"), paths);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(EdPath, 1);
    pathRow->addWidget(RestorePathButton);
    auto* pathLayout = new QVBoxLayout(paths);
    pathLayout->addWidget(rbOrigpath);
    pathLayout->addWidget(rbOtherPath);
    pathLayout->addLayout(pathRow);
    pathLayout->addWidget(CbFullPath);

    RestoreBitBtn = new QPushButton(QStringLiteral("Commencer"), restoreTab);
    CancelRestoreBitBtn = new QPushButton(QStringLiteral("Quitter"), restoreTab);
    auto* restoreButtons = new QHBoxLayout;
    restoreButtons->addWidget(RestoreBitBtn);
    restoreButtons->addWidget(CancelRestoreBitBtn);
    restoreButtons->addStretch();

    auto* browse = new QVBoxLayout;
    browse->addWidget(DriveComboBox1);
    browse->addWidget(DirectoryListBox1, 2);
    browse->addWidget(FileListBox1, 1);
    auto* details = new QFormLayout;
    details->addRow(QStringLiteral("Titre de l''archive"), ArchiveTitleEdit);
    details->addRow(QStringLiteral("Contenu"), ArchiveContentEdit);
    auto* right = new QVBoxLayout;
    right->addLayout(details);
    right->addWidget(MeFiles, 1);
    right->addWidget(modes);
    right->addWidget(paths);
    right->addLayout(restoreButtons);
    auto* restoreLayout = new QHBoxLayout(restoreTab);
    restoreLayout->addLayout(browse, 1);
    restoreLayout->addLayout(right, 2);
    Tabs->addTab(restoreTab, QStringLiteral("Restaurer"));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    Label1 = new QLabel(this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ProgressBar1, 1);
    bottom->addWidget(Label1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(Tabs, 1);
    layout->addLayout(bottom);

    connect(BackupBitBtn, &QPushButton::clicked, this, &TBackupDialog::BackupBitBtnClick);
    connect(CancelBitBtn, &QPushButton::clicked, this, &TBackupDialog::CancelBitBtnClick);
    connect(CancelRestoreBitBtn, &QPushButton::clicked, this, &TBackupDialog::CancelBitBtnClick);
    connect(RestoreBitBtn, &QPushButton::clicked, this, &TBackupDialog::RestoreBitBtnClick);
    connect(RestorePathButton, &QPushButton::clicked, this, &TBackupDialog::RestorePathButtonClick);
    connect(FileListBox1, &QListWidget::itemSelectionChanged, this, &TBackupDialog::FileListBox1Click);
    // The two radio buttons share a parent and exclude each other, so choosing either one toggles
    // rbOrigpath. One connection therefore covers both directions.
    connect(rbOrigpath, &QRadioButton::toggled, this, &TBackupDialog::RefreshControls);
    connect(DriveComboBox1, &QComboBox::currentTextChanged, this,
            [this](const QString& drive) { showFolder(drive); });
    // The selection model exists since setModel above. A later setModel on the tree would replace
    // it and drop this connection, and showFolder needs it to fill the file list.
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                if (index.isValid())
                    showFolder(m_folders->filePath(index));
            });
    // Has to follow the connections: its showFolder call normally fills the archive list through
    // the currentChanged handler.
    FormCreate();
}

// The worker uses the engine and this object, so it must have ended before either goes away. The
// completion step that runOnWorker posted can no longer arrive once the window is destroyed, which
// is why the thread is deleted here.
TBackupDialog::~TBackupDialog() {
    if (m_worker) {
        m_stopWanted = true;
        m_worker->wait();
        delete m_worker;
    }
}

void TBackupDialog::FormCreate() {
    // The engine's settings before any run.
    m_engine->setBackupMode(bmIncremental);
    // These are starting values. BackupBitBtnClick sets the mode, compression, size limit and
    // file-ID option again before each backup, and RestoreBitBtnClick the restore mode and the
    // full-path option. The archive flag is set nowhere else in this class.
    m_engine->setCompressionLevel(clFastest);
    m_engine->setRestoreMode(rmAll);
    m_engine->setMaxSize(0);
    m_engine->setSetArchiveFlag(true);
    m_engine->setRestoreFullPath(false);
    m_engine->setSaveFileID(false);
    // During a run this is called on the worker thread. Setting cont to false is how a wanted stop
    // reaches the engine, so a cancel takes effect at the next progress report and not at once.
    // The file name is captured by value because the posted call runs after this callback has
    // returned.
    m_engine->setOnProgress([this](TBackupFile*, const QString& filename, TPercentage percent, bool& cont) {
        if (m_stopWanted)
            cont = false;
        QMetaObject::invokeMethod(
            this, [this, filename, percent] { Backupfile1Progress(filename, percent); },
            Qt::QueuedConnection);
    });
    // The worker waits here until the user has answered, so the reference to the local answer
    // stays valid. A blocking call to the thread it is made from would deadlock, so the engine
    // must not ask for a disk from the window's thread. Once a stop is wanted, the answer is no,
    // without a question.
    m_engine->setOnNeedDisk([this](TBackupFile*, quint16 disk, bool& cont) {
        bool answer = false;
        if (!m_stopWanted)
            QMetaObject::invokeMethod(
                this, [this, disk, &answer] { answer = Backupfile1NeedDisk(disk); },
                Qt::BlockingQueuedConnection);
        cont = answer;
    });
    // The detail is read now, while the engine still reports this error, and joined as "text :
    // detail". The message is posted even when the engine runs on the window's thread. In a run,
    // messages are queued ahead of the completion step, so m_errors is complete when that step
    // shows it.
    m_engine->setOnError([this](TBackupFile* sender, int, const QString& text) {
        const QString detail = sender->ErrorDetail();
        const QString message = detail.isEmpty() ? text : text + QStringLiteral(" : ") + detail;
        QMetaObject::invokeMethod(
            this, [this, message] { m_errors << message; }, Qt::QueuedConnection);
    });

    if (m_dataFolder.isEmpty()) {
        // Without the alias there is no data folder: archiving "*.*" would take whatever folder
        // the program started in.
        Label2->setText(
            QStringLiteral("L'alias QTA n'existe pas : la sauvegarde est impossible. "
                           "Créez l'alias dans Chronodex (Configuration, Alias)."));
        Label2->setStyleSheet(QStringLiteral("color: darkred; font-weight: bold;"));
    } else {
        // A server store is shown as it was given, since it is not a folder path. A folder such as
        // C:/Data appears on Windows as C:\Data\*.*.
        Label2->setText(
            db::Database::isServerStore(m_dataFolder)
                ? m_dataFolder
                : QDir::toNativeSeparators(QDir(m_dataFolder).absolutePath() + QStringLiteral("/*.*")));
    }
    EdPath->setText(QDir::toNativeSeparators(m_options.startFolder));
    showFolder(m_options.startFolder);
    RefreshControls();
}

// The frame's subwindow takes ownership of the dialog, and WA_DeleteOnClose destroys both when it
// closes. The flags are reset to Qt::Widget because a dialog is otherwise a top-level window and
// not a child to embed.
void TBackupDialog::open(const QString& dataFolder, Options options, QMdiArea* frame) {
    auto* window = new TBackupDialog(dataFolder, std::move(options));
    window->setWindowFlags(Qt::Widget);
    QMdiSubWindow* sub = frame->addSubWindow(window, Qt::SubWindow | Qt::FramelessWindowHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    sub->showMaximized();
    window->BackupBitBtn->setFocus();
}

// Works in two passes when the folder is not the current one: the first call moves the tree and
// returns, and the handler calls again with the same folder, whose index now matches, so the list
// is filled once. A folder that is already current goes straight to the list and refreshes it. One
// the model does not know leaves the tree alone.
void TBackupDialog::showFolder(const QString& folder) {
    const QModelIndex index = m_folders->index(folder);
    if (index.isValid() && DirectoryListBox1->currentIndex() != index) {
        DirectoryListBox1->setCurrentIndex(index);  // comes back here through currentChanged
        DirectoryListBox1->scrollTo(index);
        return;
    }
    FileListBox1->clear();
    // Further volumes of a split archive, such as Chronodex.002, do not match the filter. Only the
    // .bck file can be selected.
    const QStringList archives = QDir(folder).entryList({QStringLiteral("*.bck")}, QDir::Files, QDir::Name);
    for (const QString& name : archives) {
        auto* item = new QListWidgetItem(name, FileListBox1);
        // The label holds the bare name, so the full path travels with the item. selectedArchive
        // reads it from here.
        item->setData(Qt::UserRole, QDir(folder).filePath(name));
    }
    ArchiveTitleEdit->clear();
    ArchiveContentEdit->clear();
    MeFiles->clear();
    RefreshControls();
}

// Takes the bare file name as listed by showFolder, not a path. Making the item current also
// selects it, which triggers FileListBox1Click and loads the details. True means the name was
// found, not that the archive could be read.
bool TBackupDialog::selectArchive(const QString& fileName) {
    const QList<QListWidgetItem*> found = FileListBox1->findItems(fileName, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    FileListBox1->setCurrentItem(found.first());
    return true;
}

QString TBackupDialog::selectedArchive() const {
    const QListWidgetItem* item = FileListBox1->currentItem();
    // An item can stay current after it has been deselected, so both are checked. The empty string
    // stands for no selection.
    return item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
}

// Derives the enabled states afresh from the worker, the selected archive and the path choice, so
// it can be called after any change. Both start buttons are off while a run lasts.
void TBackupDialog::RefreshControls() {
    const bool idle = !m_worker;
    const bool other = rbOtherPath->isChecked();
    RestoreBitBtn->setEnabled(idle && !selectedArchive().isEmpty());
    EdPath->setEnabled(other);
    RestorePathButton->setEnabled(other && idle);
    CbFullPath->setEnabled(other);
    BackupBitBtn->setEnabled(idle && !m_dataFolder.isEmpty());
}

void TBackupDialog::BackupBitBtnClick() {
    if (m_worker || m_dataFolder.isEmpty())
        return;
    const QString proposed = QDir(m_options.startFolder).filePath(QStringLiteral("Chronodex.bck"));
    const QString archive = m_chooseSaveName ? m_chooseSaveName(proposed)
                                             : QFileDialog::getSaveFileName(
                                                   this, QStringLiteral("Créer sauvegarde"), proposed,
                                                   QStringLiteral("Fichiers de sauvegarde *.bck (*.bck)"));
    if (archive.isEmpty())
        return;
    // The engine outlives the run and keeps its settings, so the size is written in both cases.
    // Without the 0, a backup made after one in volumes would be split too.
    m_engine->setMaxSize(CbVolumes->isChecked() ? kVolumeSize : 0);
    m_engine->setBackupTitle(backupTitle(QDateTime::currentDateTime(), m_options.shortDate));
    m_engine->setBackupMode(bmAll);
    m_engine->setCompressionLevel(clMax);
    m_engine->setSaveFileID(true);

    busyCursor(true);
    BackupBitBtn->setEnabled(false);
    CancelBitBtn->setText(QStringLiteral("Annuler"));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // A store on a server is archived as one snapshot of its tables; a data folder as its files.
    const bool server = db::Database::isServerStore(m_dataFolder);
    m_engine->setServerStore(server ? m_dataFolder : QString());
    const QStringList masks =
        server ? QStringList() : QStringList{QDir(m_dataFolder).absolutePath() + QStringLiteral("/*.*")};
    // This handler returns while the backup is still running, so masks and archive are captured by
    // value. When the second function runs, m_worker is already null: the buttons come back and
    // the busy cursor goes before any message box opens.
    runOnWorker([this, masks, archive] { return m_engine->Backup(masks, archive); },
                [this](bool ok) {
                    Label1->clear();
                    ProgressBar1->hide();
                    CancelBitBtn->setText(QStringLiteral("Quitter"));
                    RefreshControls();
                    busyCursor(false);
                    for (const QString& e : std::as_const(m_errors))
                        ui::showError(this, e);
                    showLeftoversNotRemoved();
                    if (ok)
                        ui::prompts().information(this, windowTitle(),
                                                  QStringLiteral("La sauvegarde est un succès"));
                    else
                        ui::prompts().error(this, windowTitle(), QStringLiteral("Erreur de sauvegarde"));
                    emit runFinished(ok);
                });
}

// Reads the header on the window's own thread. It is skipped during a run because the worker is
// using the same engine. The counts passed to archiveDetails are those left by ReadArchiveInfo, so
// that call has to come first.
void TBackupDialog::FileListBox1Click() {
    MeFiles->clear();
    const QString archive = selectedArchive();
    if (!archive.isEmpty() && !m_worker) {
        QStringList lines;
        QString title;
        m_errors.clear();
        m_engine->ReadArchiveInfo(archive, &lines, title);
        ArchiveTitleEdit->setText(title);
        const ArchiveDetails d =
            archiveDetails(title, m_engine->FileCount(), m_engine->TotalSize(), lines, m_options.shortDate);
        ArchiveContentEdit->setText(d.content);
        for (const QString& line : d.memo)
            MeFiles->appendPlainText(line);
        // The header could not be read: the engine says why.
        QCoreApplication::sendPostedEvents(this);
        // The error callback only posts its messages, even on this thread. The call above delivers
        // them now; without it this loop would find m_errors empty.
        for (const QString& e : std::as_const(m_errors))
            ui::showError(this, e);
        m_errors.clear();
    }
    RefreshControls();
}

// Files that killed runs left and that this run could not remove are named, whatever the outcome.
void TBackupDialog::showLeftoversNotRemoved() {
    if (const QStringList kept = m_engine->LeftoversNotRemoved(); !kept.isEmpty())
        ui::showError(this, kept.join(QLatin1Char('\n')));
}

// Climbs the parents to the frame. This window's own subwindow is in the list, so a size of 1
// means it is alone and 2 or more that others are open. Outside a frame the answer is false.
bool TBackupDialog::otherWindowsOpen() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiArea*>(w))
            return frame->subWindowList().size() > 1;
    return false;
}

void TBackupDialog::RestoreBitBtnClick() {
    const QString archive = selectedArchive();
    if (m_worker || archive.isEmpty())
        return;
    // Tables are shared only when the caller supplied them. Other windows of the frame may be
    // using them, so they must be closed before closeTables is called.
    if (m_options.tables && otherWindowsOpen()) {
        ui::prompts().information(this, windowTitle(),
                                  QStringLiteral("Fermez les autres fenêtres avant la restauration."));
        return;
    }
    busyCursor(true);
    // From here on the busy cursor is set and the tables are about to be closed, so each way out
    // has to go through endRestore, as the empty-path exit below does.
    m_engine->setRestoreMode(TRestoreMode(rgRestoreMode->checkedId()));
    if (m_options.tables)
        m_options.tables->closeTables();
    // An empty folder tells the engine to use the stored paths. That is why a blank entry under
    // "Autre chemin" is refused: it would pass for the original location.
    QString folder;
    if (rbOtherPath->isChecked()) {
        folder = EdPath->text().trimmed();
        if (folder.isEmpty()) {
            ui::prompts().information(this, windowTitle(),
                                      QStringLiteral("Entrer le chemin pour la sauvegarde"));
            endRestore(false, false);
            return;
        }
    }
    // The box keeps its check mark when the original path is chosen, but is disabled then. Testing
    // both keeps that leftover mark from having an effect.
    m_engine->setRestoreFullPath(CbFullPath->isEnabled() && CbFullPath->isChecked());
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    RestorePathButton->setEnabled(false);
    RestoreBitBtn->setEnabled(false);
    CancelRestoreBitBtn->setText(QStringLiteral("Annuler"));
    runOnWorker([this, archive, folder] { return m_engine->Restore(archive, folder); },
                [this](bool ok) { endRestore(true, ok); });
}

// Undoes what RestoreBitBtnClick set up. With ran false nothing was restored, so no result is
// shown and runFinished is not emitted, but the tables, buttons and cursor are still put back. The
// tables are reopened before the signal, so its receivers come after that attempt. A failure to
// reopen is shown but does not change ok.
void TBackupDialog::endRestore(bool ran, bool ok) {
    if (ran) {
        Label1->clear();
        for (const QString& e : std::as_const(m_errors))
            ui::showError(this, e);
        // A restore that left entries out did not do all it was asked.
        if (const QString left = skippedEntriesText(m_engine->SkippedEntries()); !left.isEmpty()) {
            ui::showError(this, left);
            ok = false;
        }
        showLeftoversNotRemoved();
        if (ok) {
            ui::prompts().information(this, windowTitle(), QStringLiteral("La restauration est un succès"));
        } else {
            // The engine reports 100 % at the end of every run, also of one that failed: the
            // bar must not say that everything was restored.
            ProgressBar1->reset();
            ui::prompts().error(this, windowTitle(), QStringLiteral("Erreur de restauration"));
        }
    }
    CancelRestoreBitBtn->setText(QStringLiteral("Quitter"));
    if (m_options.tables)
        if (const QString error = m_options.tables->reopenTables(); !error.isEmpty())
            ui::showError(this, error);
    RefreshControls();
    ProgressBar1->hide();
    busyCursor(false);
    if (ran)
        emit runFinished(ok);
}

// Runs work on a new thread and then done, with its result, on the window's thread. The caller
// must have checked that m_worker is null, since the pointer is overwritten. The stop flag and
// errors are reset before the thread starts, so nothing carries over from the previous run.
void TBackupDialog::runOnWorker(std::function<bool()> work, std::function<void(bool)> done) {
    m_stopWanted = false;
    m_errors.clear();
    m_worker = QThread::create([this, work = std::move(work), done = std::move(done)] {
        const bool ok = work();
        QMetaObject::invokeMethod(
            this,
            [this, ok, done] {
                // The thread posts this step just before it ends and may still be finishing, and
                // deleting a running QThread aborts the program, hence the wait. The pointer is
                // cleared before done, so that RefreshControls sees an idle window and it can be
                // closed.
                m_worker->wait();
                delete m_worker;
                m_worker = nullptr;
                done(ok);
            },
            Qt::QueuedConnection);
    });
    // The completion step is queued, so it cannot run before this function has returned to the
    // event loop, even if the work ends at once.
    m_worker->start();
    RefreshControls();
}

// Asks to stop while a run lasts, and closes the window otherwise. A yes only sets the flag; the
// window stays open until the run has ended and a further close is requested. If the run ends
// while the question is open, the flag has no effect, because the next run clears it.
void TBackupDialog::CancelBitBtnClick() {
    if (m_worker) {
        if (ui::prompts().question(this, windowTitle(),
                                   QStringLiteral("Voulez-vous arrêter la sauvegarde ?")))
            m_stopWanted = true;
        return;
    }
    // In the frame the subwindow must be closed, or it would remain empty around a hidden dialog.
    // The base class's reject is named explicitly because this class's own override leads back
    // here.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        QDialog::reject();
}

void TBackupDialog::RestorePathButtonClick() {
    // The browser opens at the typed path if that is an existing folder, otherwise at the start
    // folder. Cancelling gives an empty string and leaves the entry unchanged.
    const QString start = QFileInfo(EdPath->text()).isDir() ? EdPath->text() : m_options.startFolder;
    const QString chosen =
        m_chooseFolder ? m_chooseFolder(start) : QFileDialog::getExistingDirectory(this, QString(), start);
    if (!chosen.isEmpty())
        EdPath->setText(QDir::toNativeSeparators(chosen));
    RefreshControls();
}

void TBackupDialog::Backupfile1Progress(const QString& filename, int percent) {
    // Reports are queued and may find the bar hidden; they are then dropped, so that no file name
    // is written beside it.
    if (!ProgressBar1->isVisible())
        return;
    ProgressBar1->setValue(percent);
    // At 42 percent the label shows the bare name of the current file. At 100 it announces the
    // writing to disk instead.
    if (percent >= 100) {
        Label1->setMinimumWidth(300);
        Label1->setText(QStringLiteral("Ecriture sur disque ..."));
    } else {
        Label1->setText(QFileInfo(filename).fileName());
    }
}

// Runs on the window's thread while the worker is blocked in the callback. A no becomes cont =
// false for the engine.
bool TBackupDialog::Backupfile1NeedDisk(int disk) {
    return ui::prompts().question(
        this, windowTitle(),
        QStringLiteral("SVP, insérez la disquette %1 et appuyer sur OK pour continuer").arg(disk));
}

void TBackupDialog::closeEvent(QCloseEvent* event) {
    // A close during a run is refused and turned into the stop question, since the worker still
    // needs this window and its engine.
    if (m_worker) {
        event->ignore();
        CancelBitBtnClick();
        return;
    }
    // Accepted as it stands: the dialog's own close step would call reject(), which inside the
    // main program's frame closes the frame's child, which closes this window again; that nested
    // close was refused and the window stayed open.
    event->accept();
}

void TBackupDialog::reject() {
    // Escape and the window's close button act as "Quitter"/"Annuler".
    CancelBitBtnClick();
}

}  // namespace chronodex::backup
