#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <mutex>

class QLabel;
class QListWidget;
class QMdiArea;
class QPlainTextEdit;
class QPushButton;
class QThread;

namespace chronodex::core {
class TMasterData;
}

namespace chronodex::import {

class ImportDataFile;

// The window "Importer des données": punch data files chosen in a file dialog are listed, one
// of them is shown with its first and last punch and its number of lines, and "Importer" reads
// it into Import.DB on a worker thread with its own connection, the counts growing as it goes.
// A file imported moves to the second list with its two counts; a file whose import stopped
// part-way stays in the first list and the window says where and why.
class TFormImportDataFile : public QWidget {
    Q_OBJECT
public:
    explicit TFormImportDataFile(core::TMasterData& md, QWidget* parent = nullptr);
    ~TFormImportDataFile() override;

    // Adds files to the list of files to import (kept sorted, each once).
    void addFiles(const QStringList& paths);
    // ListBox1Click: shows the file of that row of the first list.
    void showFile(int row);
    // Button1Click: imports the file shown. False when no file is shown or an import runs.
    bool importShown();
    bool isImporting() const { return m_thread != nullptr; }

    QListWidget* ListBox1() const { return m_toImport; }
    QListWidget* ListBox2() const { return m_imported; }
    QPlainTextEdit* textView() const { return m_text; }
    QLabel* firstLabel() const { return m_first; }
    QLabel* lastLabel() const { return m_last; }
    QLabel* Label1() const { return m_result1; }
    QLabel* Label2() const { return m_result2; }
    QLabel* problemLabel() const { return m_problem; }
    QPushButton* Button1() const { return m_importButton; }
    QPushButton* Button2() const { return m_cancelButton; }

    // The file dialog: the data files chosen, starting in `folders.first()` with every folder
    // of `folders` at hand; none when cancelled. Tests put their own answer here.
    using FileChooser = std::function<QStringList(QWidget* parent, const QStringList& folders)>;
    static void setFileChooser(FileChooser chooser);
    // The folders "Archive" that exist: the data folder's first, then the current directory's
    // (where the polling session puts its files); the current directory when neither exists.
    static QStringList archiveFolders(const QString& dataFolder);
    // Runs the file dialog and, unless it was cancelled, opens the window in the frame.
    static TFormImportDataFile* open(core::TMasterData& md, QMdiArea* frame);

signals:
    // An import has ended (`ok` false when it stopped part-way).
    void importEnded(bool ok);

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    void importFinished(bool ok, int imported, int refused, const QString& error);
    void stopImport();

    core::TMasterData& m_md;
    QListWidget* m_toImport;
    QListWidget* m_imported;
    QPlainTextEdit* m_text;
    QLabel* m_first;
    QLabel* m_last;
    QLabel* m_result1;
    QLabel* m_result2;
    QLabel* m_problem;
    QPushButton* m_importButton;
    QPushButton* m_cancelButton;
    QString m_shownFile;
    QThread* m_thread = nullptr;
    // The importer lives on the worker thread; the window reaches it only under the mutex.
    std::mutex m_runningMutex;
    ImportDataFile* m_running = nullptr;
    bool m_stopAsked = false;
    bool m_closeWhenDone = false;
};

}  // namespace chronodex::import
