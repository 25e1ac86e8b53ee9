#include "screenshots.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "core/windows/tdlgenterdate.h"
#include "core/windows/tformmain.h"

namespace {

// What the screen shows over a window, its frame and any menu open over it included: taken
// under a window manager, the picture is what a user sees.
void saveScreenOf(QWidget* window, const QString& file) {
    const QRect area = window->frameGeometry();
    const QPixmap image = window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (!image.save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

// Lets the window system draw what was just shown before the picture is taken.
void afterDrawing(QObject* context, std::function<void()> then) {
    QTimer::singleShot(400, context, std::move(then));
}

// Runs `then` once the window system shows `window`, then lets it draw: a first start can take
// seconds to put a window on screen (a fresh emulator prefix, a loaded machine), and a picture
// taken before shows nothing. After a minute it goes on all the same, so the program ends.
void whenShown(QWidget* window, std::function<void()> then) {
    auto* poll = new QTimer(window);
    const QDeadlineTimer deadline(60'000);
    QObject::connect(poll, &QTimer::timeout, window, [window, poll, deadline, then = std::move(then)] {
        const QWindow* handle = window->windowHandle();
        if (!(handle && handle->isExposed()) && !deadline.hasExpired())
            return;
        poll->deleteLater();
        poll->stop();
        afterDrawing(window, then);
    });
    poll->start(50);
}

void shootPeriodDialog(chronodex::core::TFormMain& main, const QString& periodFile) {
    using namespace chronodex;
    auto* dialog =
        new core::TDlgEnterDate(main.masterData(), core::PeriodParts::all(), main.datePicker(), &main);
    if (db::DbError e = dialog->prepare()) {
        // No picture of a dialog that could not open; the program says why.
        qCritical("%s", qPrintable(e.message));
        delete dialog;
        QApplication::exit(1);
        return;
    }
    // As a user would first do: choose the branch, which selects its employees.
    emit dialog->branchBox()->activated(dialog->branchBox()->currentIndex());
    dialog->show();
    afterDrawing(&main, [dialog, periodFile] {
        saveScreenOf(dialog, periodFile);
        dialog->finish(false);
        delete dialog;
        QApplication::quit();
    });
}

}  // namespace

void scheduleScreenshots(chronodex::core::TFormMain& main, const QString& mainFile, const QString& periodFile,
                         const QString& menuItem) {
    whenShown(&main, [&main, mainFile, periodFile, menuItem] {
        if (QAction* item = main.menuItem(menuItem); item && item->isEnabled()) {
            item->trigger();
            // A child window shown over part of the frame, so that the frame shows too.
            if (QMdiSubWindow* child = main.frame()->activeSubWindow()) {
                child->showNormal();
                child->setGeometry(260, 40, 720, 320);
            }
        }
        // The first menu opened as a user opens it (Alt and its letter), so that the window
        // manager places it where it belongs.
        QMenu* menu = nullptr;
        if (QAction* first = main.menuBar()->actions().value(0); first && !mainFile.isEmpty()) {
            menu = first->menu();
            main.menuBar()->setActiveAction(first);
        }
        afterDrawing(&main, [&main, menu, mainFile, periodFile] {
            if (!mainFile.isEmpty())
                saveScreenOf(&main, mainFile);
            if (menu)
                menu->hide();
            if (periodFile.isEmpty())
                QApplication::quit();
            else
                shootPeriodDialog(main, periodFile);
        });
    });
}
