/*
 * Declares the main program's command-line options and runs the program from their parsing to the
 * end of the message loop. The same option objects serve for registering with the parser and for
 * looking up the values later. The data module, the main window and the date picker live on the
 * stack of the start-up function, so they last as long as the loop and go in reverse order of
 * creation.
 */
#include "chronodexrun.h"

#include <QApplication>
#include <QCommandLineParser>

#include "core/masterdata.h"
#include "core/windows/tbrdateform.h"
#include "core/windows/tformmain.h"
#include "db/installationsettings.h"
#include "screenshots.h"
#include "windowregistry.h"

namespace {

const QCommandLineOption& screenshotOption() {
    static const QCommandLineOption option(
        QStringLiteral("screenshot"), QStringLiteral("Save an image of the main window to FILE and end."),
        QStringLiteral("FILE"));
    return option;
}

const QCommandLineOption& periodScreenshotOption() {
    static const QCommandLineOption option(
        QStringLiteral("screenshot-period"),
        QStringLiteral("Save an image of the period dialog to FILE and end."), QStringLiteral("FILE"));
    return option;
}

const QCommandLineOption& menuOption() {
    static const QCommandLineOption option(
        QStringLiteral("menu"), QStringLiteral("Run a menu item (e.g. MTblDept) before the screenshot."),
        QStringLiteral("ITEM"));
    return option;
}

}  // namespace

void describeChronodexOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("The main program of the Chronodex time-and-attendance suite: the main window with "
                       "its menus, on the data folder of the alias QTA of the installation settings. It "
                       "needs a display."));
    parser.addOptions({screenshotOption(), periodScreenshotOption(), menuOption()});
}

int runChronodex(QApplication& app) {
    using namespace chronodex;
    QCommandLineParser options;
    options.addHelpOption();
    options.addVersionOption();
    describeChronodexOptions(options);
    options.process(app);
    const QCommandLineOption& shot = screenshotOption();
    const QCommandLineOption& periodShot = periodScreenshotOption();
    const QCommandLineOption& openWindow = menuOption();

    db::AliasStore aliases(db::installationSettingsPath());
    // An unreadable settings file is named in the alias window, which would otherwise open empty.
    const bool settingsRead = !aliases.load();
    core::TMasterData md(aliases);
    core::TFormMain main(md);
    if (!settingsRead)
        main.setUnreadableSettingsFile(aliases.settingsFile());
    registerChronodexWindows(main);
    // A false result ends the program with status 0, before showMaximized() and the message loop.
    if (!main.FormCreate())
        return 0;
    // Declared after main so that it is destroyed first and takes itself out of main's children;
    // the other way round, main would delete an object on the stack.
    core::TBrDateForm picker(&main);
    main.setDatePicker(&picker);
    main.showMaximized();

    // An option that was not given has an empty value, which skips its picture. --menu alone
    // changes nothing, as its value is read only here.
    if (options.isSet(shot) || options.isSet(periodShot))
        scheduleScreenshots(main, options.value(shot), options.value(periodShot), options.value(openWindow));
    return app.exec();
}
