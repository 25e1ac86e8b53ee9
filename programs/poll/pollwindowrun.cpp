/*
 * Loads the alias settings, opens the tables behind QTA and, if both succeed, shows the polling
 * window and hands control to the Qt event loop. The first failure fills a shared problem text,
 * which skips the steps that follow and ends in a message box and DataProblem.
 */
#include <QApplication>
#include <QMessageBox>
#include <QTextStream>

#include "clock/windows/tformwinpoll.h"
#include "core/masterdata.h"
#include "db/aliasstore.h"
#include "db/installationsettings.h"
#include "pollprogramrun.h"

int runPollWindow() {
    QTextStream err(stderr);
    const QString settingsFile = chronodex::db::installationSettingsPath();
    chronodex::db::AliasStore aliases(settingsFile);
    QString problem;
    if (auto e = aliases.load())
        problem = QStringLiteral("Le fichier de réglages %1 est illisible : %2").arg(settingsFile, e.message);
    // Declared outside the block below and before the window: locals are destroyed in reverse
    // order, so the table object outlives the window built on it.
    std::unique_ptr<chronodex::core::TMasterData> md;
    if (problem.isEmpty()) {
        md = std::make_unique<chronodex::core::TMasterData>(aliases);
        if (!md->AliasQTAExist())
            problem = QStringLiteral(
                          "L'alias QTA n'existe pas dans %1 : créez-le avec Chronodex ou avec "
                          "l'outil de création d'alias.")
                          .arg(settingsFile);
        else if (!md->tablesOpen())
            problem = QStringLiteral("Le dossier de données %1 de l'alias QTA ne peut être ouvert : %2")
                          .arg(md->DataFolder, md->lastError().message);
    }
    if (!problem.isEmpty()) {
        err << "poll: " << problem << '\n';
        QMessageBox::critical(nullptr, QStringLiteral("Erreur"), problem);
        return PollExit::DataProblem;
    }
    chronodex::clock::TFormWinPoll::setTimeScale(pollTimeScale(err));
    chronodex::clock::TFormWinPoll window(chronodex::clock::TFormWinPoll::Mode::PollProgram, *md);
    window.setWindowTitle(QStringLiteral("Poll"));
    window.resize(1200, 760);
    window.showMaximized();
    window.setFocus();
    // Blocks until the event loop ends; the window is a local, so it lives exactly that long.
    return QApplication::exec();
}
