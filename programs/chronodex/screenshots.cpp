#include "screenshots.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <cstdio>

#include "core/windows/tdlgenterdate.h"
#include "core/windows/tformmain.h"

namespace {

void save(const QPixmap& image, const QString& file) {
    if (!image.save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

// The main window with its first menu open over it (a menu is a window of its own).
QPixmap mainWindowImage(chronodex::core::TFormMain& main) {
    QPixmap image = main.grab();
    QAction* first = main.menuBar()->actions().value(0);
    if (QMenu* menu = first ? first->menu() : nullptr) {
        const QPoint at = main.menuBar()->actionGeometry(first).bottomLeft();
        menu->popup(main.menuBar()->mapToGlobal(at));
        QApplication::processEvents();
        QPainter painter(&image);
        painter.drawPixmap(main.menuBar()->mapTo(&main, at), menu->grab());
        menu->hide();
    }
    return image;
}

}  // namespace

void scheduleScreenshots(chronodex::core::TFormMain& main, const QString& mainFile, const QString& periodFile,
                         const QString& menuItem) {
    using namespace chronodex;
    // Without a window manager "maximized" does not size the window: give it a screen's size.
    main.resize(1100, 700);
    QTimer::singleShot(300, &main, [&main, mainFile, periodFile, menuItem] {
        if (QAction* item = main.menuItem(menuItem); item && item->isEnabled()) {
            item->trigger();
            // A child window shown beside the frame rather than over all of it.
            if (QMdiSubWindow* child = main.frame()->activeSubWindow()) {
                child->showNormal();
                child->setGeometry(240, 40, 760, 330);
            }
        }
        QTimer::singleShot(300, &main, [&main, mainFile, periodFile] {
            if (!mainFile.isEmpty())
                save(mainWindowImage(main), mainFile);
            if (!periodFile.isEmpty()) {
                core::TDlgEnterDate dialog(main.masterData(), core::PeriodParts::all(), main.datePicker(),
                                           &main);
                if (db::DbError e = dialog.prepare()) {
                    // No picture of a dialog that could not open; the program says why.
                    qCritical("%s", qPrintable(e.message));
                    QApplication::exit(1);
                    return;
                }
                // As a user would first do: choose the branch, which selects its employees.
                emit dialog.branchBox()->activated(dialog.branchBox()->currentIndex());
                dialog.show();
                dialog.adjustSize();
                QApplication::processEvents();
                save(dialog.grab(), periodFile);
                dialog.finish(false);
            }
            QApplication::quit();
        });
    });
}
