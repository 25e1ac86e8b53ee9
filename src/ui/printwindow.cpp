/*
 * Grabs a widget as a pixmap and draws it on the printer's page once the print dialog is accepted.
 */
#include "printwindow.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include "printerchoice/printerchoice.h"

namespace chronodex::ui {

void paintWindowImage(QWidget* window, QPaintDevice* page) {
    const QPixmap image = window->grab();
    QPainter painter(page);
    // A 400 by 300 image on a 1000 by 600 page becomes 800 by 600.
    const QSize fitted = image.size().scaled(page->width(), page->height(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(QPoint(0, 0), fitted), image);
}

void printWindowImage(QWidget* window) {
    QPrinter printer;
    core::applyConfiguredPrinter(printer);
    QPrintDialog dialog(&printer, window);
    if (dialog.exec() == QDialog::Accepted)
        paintWindowImage(window, &printer);
}

}  // namespace chronodex::ui
