/*
 * Points the two aliases at the places the user chooses, one row of controls for each: row 0 is
 * the data and row 1 the payroll export. Choosing fills the row's label and enables its accept
 * button, and nothing is applied yet. The accept button goes to applyRow, which reads the label
 * back, changes the alias and closes the window unless that failed. A data folder without tables
 * goes through the migration offer first, and what could not be carried over is listed in the
 * notice.
 */
#include "tformalias.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>

#include "core/aliasediting.h"
#include "core/masterdata.h"
#include "db/database.h"
#include "migration/windows/tdlgmigration.h"
#include "tdlgchoosealias.h"
#include "ui/prompts.h"
#include "ui/uicolors.h"

namespace chronodex::core {

TFormAlias::TFormAlias(TMasterData& md, QWidget* parent)
    : QDialog(parent),
      m_md(md),
      m_notice(new QLabel(this)),
      m_migrateAgain(new QPushButton(QStringLiteral("Reprendre à nouveau"), this)) {
    setWindowTitle(QStringLiteral("Vérifier alias"));
    ui::paintBackground(this, ui::lightBlue());
    auto* grid = new QGridLayout(this);
    m_notice->setWordWrap(true);
    m_notice->hide();
    grid->addWidget(m_notice, 0, 0, 1, 3);
    m_migrateAgain->hide();
    grid->addWidget(m_migrateAgain, 0, 3, Qt::AlignTop);
    connect(m_migrateAgain, &QPushButton::clicked, this, &TFormAlias::migrateAgain);
    const QString headings[2] = {QStringLiteral("Sous-répertoire des données de Chronodex"),
                                 QStringLiteral("Sous-répertoire des données à exporter au système de paie")};
    for (int row = 0; row < 2; ++row) {
        grid->addWidget(new QLabel(headings[row], this), 1 + 2 * row, 0, 1, 3);
        m_folders[row] = new QLabel(this);
        m_folders[row]->setFrameShape(QFrame::Panel);
        m_folders[row]->setFrameShadow(QFrame::Sunken);
        m_folders[row]->setMinimumWidth(360);
        auto* choose = new QPushButton(QStringLiteral("..."), this);
        m_accept[row] = new QPushButton(QStringLiteral("Accepter"), this);
        // Stays off until something is chosen in this window, even when the label already shows
        // the present alias.
        m_accept[row]->setEnabled(false);
        grid->addWidget(m_folders[row], 2 + 2 * row, 0);
        grid->addWidget(choose, 2 + 2 * row, 1);
        grid->addWidget(m_accept[row], 2 + 2 * row, 2);
        if (row == 0) {
            // The data may also live in a PostgreSQL database shared by every workstation.
            auto* server = new QPushButton(QStringLiteral("&Serveur..."), this);
            server->setToolTip(QStringLiteral("Données sur un serveur PostgreSQL"));
            grid->addWidget(server, 2, 3);
            connect(server, &QPushButton::clicked, this, &TFormAlias::GetServerAlias);
        }
        connect(choose, &QPushButton::clicked, this,
                row == 0 ? &TFormAlias::GetQTAAlias : &TFormAlias::GetExportAlias);
        connect(m_accept[row], &QPushButton::clicked, this,
                row == 0 ? &TFormAlias::BtnOk1Click : &TFormAlias::BtnOk2Click);
    }
    if (md.AliasQTAExist()) {
        QtaFolder = md.DataFolder;
        m_folders[0]->setText(QtaFolder);
    }
    if (md.AliasQTAExportExist()) {
        ExportFolder = md.aliases().path(QStringLiteral("QTA Export"));
        m_folders[1]->setText(ExportFolder);
    }
    setFixedSize(sizeHint());
}

void TFormAlias::setBackground(const QColor& colour) {
    ui::paintBackground(this, colour);
}

void TFormAlias::setNotice(const QString& notice) {
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
    // The window has a fixed size, so it must be measured again whenever the notice appears, goes
    // or changes length.
    setFixedSize(sizeHint());
}

QString TFormAlias::notice() const {
    // isVisibleTo() also answers true before the dialog itself is on screen, where isVisible()
    // would say false.
    return m_notice->isVisibleTo(this) ? m_notice->text() : QString();
}

QString TFormAlias::shownFolder(int row) const {
    return m_folders[row]->text();
}

// For row 0 its own label decides; for row 1 either label does. With a data folder shown and no
// export folder, row 1 still starts in the program's folder; with both labels empty, both rows
// start in DataFolder.
QString TFormAlias::chooserStart(int row) const {
    // A row that already shows a folder starts the chooser in the program's own folder; the
    // shared data folder itself is left as it is.
    const bool shows = !m_folders[0]->text().isEmpty() || (row == 1 && !m_folders[1]->text().isEmpty());
    return shows ? QCoreApplication::applicationDirPath() : m_md.DataFolder;
}

bool TFormAlias::folderChosen(int row, const QString& folder) {
    if (row == 0) {
        // When no migration takes place the method returns false before touching the row, so the
        // former folder and button state stay. Row 1 takes a folder without this check.
        if (!aliasediting::folderHoldsTables(folder)) {
            QString failures;
            if (!migration::offerMigration(folder, this, &failures))
                return false;
            showMigrationFailures(failures);
        }
        QtaFolder = folder;
    } else {
        ExportFolder = folder;
    }
    m_folders[row]->setText(folder);
    m_accept[row]->setEnabled(true);
    return true;
}

// The notice spoke of the folder before: it now says what the migration could not carry over,
// with the way to run it again, or nothing when it carried everything.
void TFormAlias::showMigrationFailures(const QString& failures) {
    m_migrateAgain->setVisible(!failures.isEmpty());
    setNotice(failures.isEmpty()
                  ? QString()
                  : QStringLiteral("%1\nRéparez ces tables puis cliquez sur \"Reprendre à nouveau\".")
                        .arg(failures));
}

// Works on QtaFolder, which folderChosen sets once the migration has run. When the call returns
// false the notice and the button stay as they were.
void TFormAlias::migrateAgain() {
    QString failures;
    if (migration::migrateAgain(QtaFolder, this, &failures))
        showMigrationFailures(failures);
}

void TFormAlias::GetQTAAlias() {
    m_mode = QStringLiteral("QTA");
    TDlgChooseAlias chooser(m_mode, chooserStart(0), this);
    if (chooser.exec() == QDialog::Accepted)
        folderChosen(0, chooser.folder());
}

// An address skips the table check and the migration offer that a folder goes through.
void TFormAlias::serverChosen(const QString& address) {
    QtaFolder = address;
    m_folders[0]->setText(address);
    m_accept[0]->setEnabled(true);
}

void TFormAlias::GetServerAlias() {
    bool ok = false;
    // An address already shown is offered for editing; over a folder or an empty row the box
    // starts with the bare scheme.
    const QString start = db::Database::isServerStore(m_folders[0]->text()) ? m_folders[0]->text()
                                                                            : QStringLiteral("postgresql://");
    const QString address =
        QInputDialog::getText(this, QStringLiteral("Serveur PostgreSQL"),
                              QStringLiteral("Adresse de la base de données, sans mot de passe :\n"
                                             "postgresql://utilisateur@serveur:port/base"),
                              QLineEdit::Normal, start, &ok);
    if (ok && !address.trimmed().isEmpty())
        serverChosen(address.trimmed());
}

void TFormAlias::GetExportAlias() {
    m_mode = QStringLiteral("Export");
    TDlgChooseAlias chooser(m_mode, chooserStart(1), this);
    if (chooser.exec() == QDialog::Accepted)
        folderChosen(1, chooser.folder());
}

// Takes what the label shows, so the label is the value that counts. A failure keeps the window
// open for another choice; both other outcomes close it as accepted, and a created alias also sets
// m_end, which callers read through programMustEnd().
void TFormAlias::applyRow(int row, const QString& alias, const QString& driver) {
    const QString folder = m_folders[row]->text();
    if (folder.isEmpty())
        return;
    db::DbError error;
    // An address is recognised on row 0 alone, and the driver name plays no part there; row 1 is
    // treated as a folder whatever it holds.
    const aliasediting::Outcome outcome =
        row == 0 && db::Database::isServerStore(folder)
            ? aliasediting::applyServer(m_md.aliases(), alias, folder, &error)
            : aliasediting::applyFolder(m_md.aliases(), alias, folder, driver, &error);
    switch (outcome) {
        case aliasediting::Outcome::Failed:
            ui::showError(this, error.message);
            return;
        case aliasediting::Outcome::Created:
            ui::prompts().information(this, QStringLiteral("Chronodex"), aliasediting::restartMessage());
            m_end = true;
            break;
        case aliasediting::Outcome::Changed:
            if (row == 0) {
                // DataFolder must be set before the signal: the main window's handler runs during
                // the emit and opens the tables from the new place.
                m_md.DataFolder = folder;
                emit dataFolderChanged();
            }
            break;
    }
    accept();
}

void TFormAlias::BtnOk1Click() {
    applyRow(0, QStringLiteral("QTA"), QStringLiteral("PARADOX"));
}

void TFormAlias::BtnOk2Click() {
    applyRow(1, QStringLiteral("QTA Export"), QStringLiteral("DBASE"));
}

}  // namespace chronodex::core
