#include "screenshots.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QTimer>
#include <cstdio>

#include "core/windows/tdlgenterdate.h"
#include "core/windows/tformmain.h"

void scheduleScreenshots(chronodex::core::TFormMain& main, const QString& mainFile, const QString& periodFile,
                         const QString& menuItem) {
    using namespace chronodex;
    // Without a window manager "maximized" does not size the window: give it a screen's size.
    main.resize(1100, 700);
    QTimer::singleShot(300, &main, [&main, mainFile, periodFile, menuItem] {
        if (QAction* item = main.menuItem(menuItem); item && item->isEnabled())
            item->trigger();
        QTimer::singleShot(300, &main, [&main, mainFile, periodFile] {
            if (!mainFile.isEmpty() && !main.grab().save(mainFile))
                std::fprintf(stderr, "cannot write %s\n", qPrintable(mainFile));
            if (!periodFile.isEmpty()) {
                core::TDlgEnterDate dialog(main.masterData(), core::PeriodParts::all(), main.datePicker(), &main);
                dialog.prepare();
                // As a user would first do: choose the branch, which selects its employees.
                emit dialog.branchBox()->activated(dialog.branchBox()->currentIndex());
                dialog.show();
                dialog.adjustSize();
                QApplication::processEvents();
                if (!dialog.grab().save(periodFile))
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(periodFile));
                dialog.finish(false);
            }
            QApplication::quit();
        });
    });
}
