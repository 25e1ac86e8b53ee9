// The backup program: the backup window alone, for saving and restoring the data folder without
// starting the main program.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QScreen>

#include "backup/windows/tbackupdialog.h"
#include "db/aliasstore.h"
#include "db/installationsettings.h"
#include "ui/programstart.h"
#include "ui/windowedapplication.h"

using namespace chronodex::backup;

namespace {

void describeBackupOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("The backup window of the Chronodex suite alone: backs up the data folder of the "
                       "alias QTA into one archive and restores archives, without the main program. It "
                       "takes no arguments and needs a display; 'chronodex-cli backup' does the same "
                       "work without windows."));
}

}  // namespace

// The application, the settings and the dialog all live on the stack here, so they last until the
// dialog is closed.
int main(int argc, char** argv) {
    using namespace chronodex;
    QCoreApplication::setApplicationVersion(QStringLiteral(CHRONODEX_VERSION));
    // Asked before QApplication is constructed, because that constructor needs a display and
    // --help must also work without one.
    if (ui::asksForUsageOrVersion(argc, argv))
        return ui::answerUsageOrVersion(argc, argv, QStringLiteral("Backup"), &describeBackupOptions);
    if (!ui::displayAvailable(argc, argv))
        return ui::refuseWithoutDisplay("backup");
    QApplication app(argc, argv);
    ui::setUpWindowedApplication(app, QStringLiteral("Backup"));
    {
        QCommandLineParser parser;
        parser.addHelpOption();
        parser.addVersionOption();
        describeBackupOptions(parser);
        // Ends the process itself on an unknown option, so what follows runs only when the options
        // were accepted.
        parser.process(app);
    }

    db::AliasStore aliases(db::installationSettingsPath());
    QString dataFolder;
    // load() returns an error that tests true on failure, hence the negation. With unreadable
    // settings or no QTA alias the folder stays empty and the dialog opens all the same.
    if (!aliases.load() && aliases.exists(QStringLiteral("QTA")))
        dataFolder = aliases.path(QStringLiteral("QTA"));

    backup::TBackupDialog::Options options;
    // The program's folder, as the main program proposes; the home folder where it cannot be written.
    const QString programFolder = QCoreApplication::applicationDirPath();
    options.startFolder = QFileInfo(programFolder).isWritable() ? programFolder : QDir::homePath();
    backup::TBackupDialog dialog(dataFolder, options);
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    dialog.resize(900, 640);
    dialog.setFixedSize(dialog.size());
    dialog.show();
    // Brings the two midpoints together: on a free area of 1920 x 1040 at the origin they are
    // (959, 519) and (449, 319), so the dialog goes to (510, 200).
    if (QScreen* screen = dialog.screen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    // Runs its own event loop until the dialog is closed, so app.exec() is not needed.
    dialog.exec();
    return 0;
}
