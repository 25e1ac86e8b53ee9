#pragma once

#include <QDialog>
#include <atomic>
#include <memory>

#include "migration/foldermigration.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace chronodex::core {
class BackgroundWork;
}

namespace chronodex::migration {

// Carries an older installation's Paradox tables into a new store in the same folder, on a
// worker thread with its own connection: one line per table (read, stored, refused, how it
// went), the progress of the table being read, "Arrêter", and at the end the report, saved
// beside the store.
class TDlgMigration : public QDialog {
    Q_OBJECT
public:
    TDlgMigration(const QString& paradoxFolder, const QString& dataFolder, QWidget* parent = nullptr);
    ~TDlgMigration() override;

    // Makes the store and starts the work; false (and the reason shown) when the store cannot
    // be made.
    bool start();
    // Runs the migration again into the store an earlier run made in the data folder,
    // replacing what it put there.
    void startAgain() { runWork(true); }
    bool isRunning() const;
    // Whether every table was read whole.
    bool succeeded() const { return m_succeeded; }
    QString reportFile() const { return m_reportFile; }
    QTableWidget* tableList() const { return m_tables; }
    QPushButton* stopOrCloseButton() const { return m_button; }
    // "Recommencer", shown when a run ended with tables that failed: runs the migration again
    // over the same folder, into the store this window made.
    QPushButton* againButton() const { return m_again; }
    // The tables that failed, each with its reason, for the window that offered the migration.
    QString failureSummary() const;
    QLabel* summary() const { return m_summary; }

    // The file the report is written to, in the data folder.
    static QString reportFileIn(const QString& dataFolder);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void tableStarted(const QString& table, int position);
    void recordsRead(qint64 read, qint64 announced);
    void tableDone(const TableOutcome& outcome);
    void finish(const QString& openError);
    void stopOrClose();
    void runWork(bool replace);
    void runAgain();

    QString m_paradoxFolder;
    QString m_dataFolder;
    QLabel* m_current;
    QProgressBar* m_progress;
    QTableWidget* m_tables;
    QLabel* m_summary;
    QPushButton* m_button;
    QPushButton* m_again;
    QStringList m_failures;
    std::unique_ptr<core::BackgroundWork> m_work;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    bool m_succeeded = false;
    bool m_finished = false;
    QString m_reportFile;
    QString m_error;
    MigrationReport m_report;
};

// When `folder` holds an older installation's Paradox tables and no store, asks the clerk
// whether to carry them into a new store there and does it; true when the folder now holds a
// store. Nothing is asked for any other folder (false). `failures`, when given, receives the
// tables that could not be carried over and why (empty when every table was).
bool offerMigration(const QString& folder, QWidget* parent, QString* failures = nullptr);
// Runs the migration of `folder` again into the store an earlier one made there, once its
// tables are mended; `failures` as above. False when the folder holds no store.
bool migrateAgain(const QString& folder, QWidget* parent, QString* failures);

}  // namespace chronodex::migration
