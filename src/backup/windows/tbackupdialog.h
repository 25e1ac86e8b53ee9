#pragma once

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

#include "backup/tbackupfile.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMdiArea;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QThread;
class QTreeView;
class QFileSystemModel;

namespace chronodex::backup {

// The main program's shared tables: closed for a restore, opened again afterwards, also after a
// failure. The backup program has none.
class SharedTables {
public:
    virtual ~SharedTables() = default;
    virtual void closeTables() = 0;
    // The reason when they cannot be opened again; empty when they are open.
    virtual QString reopenTables() = 0;
};

// The backup and restore window: the "Sauvegarder" tab archives the data folder ("*.*", no
// subfolders) into one archive, the "Restaurer" tab shows an archive's details and restores it
// under one of five overwrite rules, to the stored paths or into another folder. The work runs
// on a worker thread, so the window repaints and its buttons answer during a long run.
class TBackupDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        // Writes dates in the titles and the details: the installation's or the workstation's format.
        std::function<QString(const QDate&)> shortDate;
        SharedTables* tables = nullptr;  // null in the backup program
        QString startFolder;             // the folder list's and the save dialog's start
    };
    // `dataFolder` empty: the alias QTA does not exist, and the backup is disabled.
    TBackupDialog(const QString& dataFolder, Options options, QWidget* parent = nullptr);
    ~TBackupDialog() override;

    // Tests and scripts answer the file and folder dialogs instead of a user.
    void setSaveNameChooser(std::function<QString(const QString& proposed)> chooser) {
        m_chooseSaveName = std::move(chooser);
    }
    void setFolderChooser(std::function<QString(const QString& start)> chooser) {
        m_chooseFolder = std::move(chooser);
    }

    TBackupFile& engine() { return *m_engine; }
    bool isRunning() const { return m_worker != nullptr; }
    // Selects the folder whose archives the file list shows, then an archive of it.
    void showFolder(const QString& folder);
    bool selectArchive(const QString& fileName);

    // Controls, named as the window names them.
    QLabel* Label2;
    QTabWidget* Tabs;
    QPushButton* BackupBitBtn;
    QPushButton* CancelBitBtn;
    QCheckBox* CbVolumes;
    QComboBox* DriveComboBox1;
    QTreeView* DirectoryListBox1;
    QListWidget* FileListBox1;
    QLineEdit* ArchiveTitleEdit;
    QLineEdit* ArchiveContentEdit;
    QPlainTextEdit* MeFiles;
    QButtonGroup* rgRestoreMode;
    QRadioButton* rbOrigpath;
    QRadioButton* rbOtherPath;
    QLineEdit* EdPath;
    QPushButton* RestorePathButton;
    QCheckBox* CbFullPath;
    QPushButton* RestoreBitBtn;
    QPushButton* CancelRestoreBitBtn;
    QProgressBar* ProgressBar1;
    QLabel* Label1;

    // Opens the window in the main program's frame, maximized.
    static void open(const QString& dataFolder, Options options, QMdiArea* frame);

signals:
    // A backup or a restore has ended and its message was shown.
    void runFinished(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FormCreate();
    void RefreshControls();
    void BackupBitBtnClick();
    void RestoreBitBtnClick();
    void FileListBox1Click();
    void CancelBitBtnClick();
    void RestorePathButtonClick();
    void Backupfile1Progress(const QString& filename, int percent);
    bool Backupfile1NeedDisk(int disk);

    void runOnWorker(std::function<bool()> work, std::function<void(bool)> done);
    void endRestore(bool ran, bool ok);
    QString selectedArchive() const;
    bool otherWindowsOpen() const;
    void showLeftoversNotRemoved();

    QString m_dataFolder;
    Options m_options;
    std::unique_ptr<TBackupFile> m_engine;
    QFileSystemModel* m_folders;
    QThread* m_worker = nullptr;
    std::atomic_bool m_stopWanted = false;
    QStringList m_errors;  // the engine's errors of the run, shown when it ends
    std::function<QString(const QString&)> m_chooseSaveName;
    std::function<QString(const QString&)> m_chooseFolder;
};

}  // namespace chronodex::backup
