/*
 * Reads the command line, builds the alias store, data module and main window on the stack in that
 * order, and runs the event loop until the program ends. Each object is given the one before it,
 * so the order of declaration also fixes the reverse order of destruction. The windows are
 * registered before FormCreate(), and the date picker follows only when that succeeds.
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

int runChronodex(QApplication& app) {
    using namespace chronodex;
    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption shot(QStringLiteral("screenshot"),
                                  QStringLiteral("Save an image of the main window to FILE and end."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption periodShot(QStringLiteral("screenshot-period"),
                                        QStringLiteral("Save an image of the period dialog to FILE and end."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption openWindow(
        QStringLiteral("menu"), QStringLiteral("Run a menu item (e.g. MTblDept) before the screenshot."),
        QStringLiteral("ITEM"));
    options.addOptions({shot, periodShot, openWindow});
    // process() ends the program itself for --help or an unknown option.
    options.process(app);

    db::AliasStore aliases(db::installationSettingsPath());
    // An unreadable settings file is named in the alias window, which would otherwise open empty.
    const bool settingsRead = !aliases.load();
    core::TMasterData md(aliases);
    core::TFormMain main(md);
    if (!settingsRead)
        main.setUnreadableSettingsFile(aliases.settingsFile());
    registerChronodexWindows(main);
    if (!main.FormCreate())
        return 0;
    core::TBrDateForm picker(&main);
    main.setDatePicker(&picker);
    main.showMaximized();

    // --menu alone schedules nothing; one of the two file options must be set.
    if (options.isSet(shot) || options.isSet(periodShot))
        scheduleScreenshots(main, options.value(shot), options.value(periodShot), options.value(openWindow));
    return app.exec();
}
