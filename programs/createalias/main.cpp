// createalias DATAFOLDER EXPORTFOLDER: makes the aliases QTA and QTA Export when missing.
// An installer runs it, often where there is no display: with its two folders it needs none, and
// a failure is then told on standard error.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>

#include "core/aliascreation.h"
#include "db/installationsettings.h"
#include "ui/programstart.h"
#include "ui/windowedapplication.h"

namespace {

// Kept as plain UTF-8 bytes because it goes both to fprintf and, converted, to a message box.
const char* const kNotFound = "BDE non trouvé";

// Passed as a function pointer to the usage and version answer, so the description is built only
// for that case.
void describeCreateAliasOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Makes the aliases QTA (the data folder) and QTA Export (the payroll export folder) "
                       "of the Chronodex installation settings when they are missing; an existing alias "
                       "is never changed. With its two folders it needs no display."));
    parser.addPositionalArgument(QStringLiteral("DATAFOLDER"), QStringLiteral("the folder of the alias QTA"));
    parser.addPositionalArgument(QStringLiteral("EXPORTFOLDER"),
                                 QStringLiteral("the folder of the alias QTA Export"));
}

// Returns the result of createMissingAliases() unchanged; both the silent and the windowed path go
// through here.
bool createAliases(const QString& dataFolder, const QString& exportFolder) {
    chronodex::db::AliasStore aliases(chronodex::db::installationSettingsPath());
    return chronodex::core::createMissingAliases(aliases, dataFolder, exportFolder);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace chronodex;
    // A static setter that works before an application object exists, so the version is already
    // known to the answer below.
    QCoreApplication::setApplicationVersion(QStringLiteral(CHRONODEX_VERSION));
    // Comes before the display tests, so usage and version are answered on a machine without a
    // screen.
    if (ui::asksForUsageOrVersion(argc, argv))
        return ui::answerUsageOrVersion(argc, argv, QStringLiteral("createalias"),
                                        &describeCreateAliasOptions);
    // A count of 3 is the program name and the two folders. QCoreApplication does not load a
    // display plugin, which QApplication needs in order to start.
    if (argc == 3 && !ui::displayAvailable(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("createalias"));
        const QStringList params = app.arguments().mid(1);
        if (createAliases(params[0], params[1]))
            return 0;
        std::fprintf(stderr, "createalias: %s\n", kNotFound);
        return 1;
    }
    // Reached with some other number of arguments: these would lead to the window, which cannot be
    // shown here.
    if (!ui::displayAvailable(argc, argv))
        return ui::refuseWithoutDisplay("createalias");
    QApplication app(argc, argv);
    ui::setUpWindowedApplication(app, QStringLiteral("createalias"));
    QApplication::setApplicationDisplayName(QStringLiteral("Create Alias QTA"));
    const QStringList params = app.arguments().mid(1);
    // Counted from the application's list and not from argc, because QApplication removes the
    // options it handles itself, such as -platform.
    if (params.size() != 2) {
        // Nothing is made; the empty window stays until the user closes it.
        QWidget form;
        form.setObjectName(QStringLiteral("FormAlias"));
        form.setWindowTitle(QStringLiteral("FormAlias"));
        form.show();
        return app.exec();
    }
    if (!createAliases(params[0], params[1])) {
        // The box blocks until the user closes it, and the program then ends with the same status
        // 1 as the run without a display.
        QMessageBox::information(nullptr, QApplication::applicationDisplayName(),
                                 QString::fromUtf8(kNotFound));
        return 1;
    }
    return 0;
}
