#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace chronodex::core {

class TMasterData;

// The alias window: points the aliases QTA (data folder) and QTA Export (payroll export folder)
// at folders. Changing an existing alias lets the run go on; making a new one ends the program
// after a message, and the user starts it again.
class TFormAlias : public QDialog {
    Q_OBJECT
public:
    explicit TFormAlias(TMasterData& md, QWidget* parent = nullptr);

    void setBackground(const QColor& colour);
    // A line above the rows that says why the window is shown.
    void setNotice(const QString& notice);
    QString notice() const;

    QString QtaFolder;
    QString ExportFolder;
    // "QTA" or "Export" while a row's folder is being chosen.
    QString mode() const { return m_mode; }

    // The folder a row's "..." would start the chooser in.
    QString chooserStart(int row) const;
    // A folder chosen for a row (as the chooser's OK does): shown, and "Accepter" enabled. Row 0
    // takes only a folder that holds the tables.
    bool folderChosen(int row, const QString& folder);
    // A PostgreSQL database chosen for the data (as "Serveur..." does): its address is shown in
    // the first row and "Accepter" points QTA at it.
    void serverChosen(const QString& address);
    void BtnOk1Click();
    void BtnOk2Click();

    QPushButton* acceptButton(int row) const { return m_accept[row]; }
    // "Reprendre à nouveau", shown while the notice lists tables a migration could not carry
    // over: runs that migration again over the same folder.
    QPushButton* migrateAgainButton() const { return m_migrateAgain; }
    void migrateAgain();
    QString shownFolder(int row) const;
    bool programMustEnd() const { return m_end; }

signals:
    void dataFolderChanged();

private:
    void GetQTAAlias();
    void GetServerAlias();
    void GetExportAlias();
    void applyRow(int row, const QString& alias, const QString& driver);

    TMasterData& m_md;
    QString m_mode;
    void showMigrationFailures(const QString& failures);

    QLabel* m_notice;
    QPushButton* m_migrateAgain;
    QLabel* m_folders[2];
    QPushButton* m_accept[2];
    bool m_end = false;
};

}  // namespace chronodex::core
