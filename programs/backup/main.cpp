// The backup program: the backup window alone, for saving and restoring the data folder without
// starting the main program.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>

#include "backup/windows/tbackupdialog.h"
#include "db/aliasstore.h"
#include "db/installationsettings.h"
#include "ui/windowedapplication.h"

using namespace chronodex::backup;

int main(int argc, char** argv) {
    using namespace chronodex;
    QApplication app(argc, argv);
    ui::setUpWindowedApplication(app, QStringLiteral("Backup"));

    db::AliasStore aliases(db::installationSettingsPath());
    QString dataFolder;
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
    if (QScreen* screen = dialog.screen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    dialog.exec();
    return 0;
}
