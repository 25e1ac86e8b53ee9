/*
 * Draws a clock-face icon in code and does the one-time start-up of a windowed program. The icon
 * gathers one separately painted pixmap per size, and the start-up sets it on the application
 * together with the name, the keyboard conventions and the French texts. Only the French texts
 * decide the result returned. The QApplication must exist first, since painting on a QPixmap needs
 * it.
 */
#include "windowedapplication.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

#include "frenchtranslations.h"
#include "keyboardconventions.h"
#include "uicolors.h"

namespace chronodex::ui {

namespace {

QPixmap clockFace(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale with the shapes: at size 16 the unit is 0.5, so the 3.0 rim is 1.5 pixels
    // wide.
    const qreal unit = size / 32.0;
    p.translate(size / 2.0, size / 2.0);
    p.scale(unit, unit);  // from here on the face is drawn on a 32 by 32 grid around its centre

    p.setPen(QPen(mainBlue().darker(130), 3.0));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), 14.0, 14.0);

    p.setPen(QPen(mainBlue(), 2.0, Qt::SolidLine, Qt::RoundCap));
    for (int hour = 0; hour < 12; hour += 3) {
        // Angles run clockwise from twelve, and y is negated because it grows downwards: hour 3
        // gives 90 degrees, a tick from (10, 0) to (12, 0).
        const qreal a = qDegreesToRadians(hour * 30.0);
        p.drawLine(QPointF(10.0 * qSin(a), -10.0 * qCos(a)), QPointF(12.0 * qSin(a), -12.0 * qCos(a)));
    }

    // Ten past ten: the hands apart in a V, as a clock face is usually shown.
    p.setPen(QPen(QColor(40, 40, 40), 2.4, Qt::SolidLine, Qt::RoundCap));
    // The extra 5 degrees are ten minutes' share of the 30 between two hours.
    const qreal hourAngle = qDegreesToRadians(10 * 30.0 + 5.0);
    p.drawLine(QPointF(0, 0), QPointF(6.5 * qSin(hourAngle), -6.5 * qCos(hourAngle)));
    const qreal minuteAngle = qDegreesToRadians(10 * 6.0);
    p.drawLine(QPointF(0, 0), QPointF(10.0 * qSin(minuteAngle), -10.0 * qCos(minuteAngle)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QPointF(0, 0), 1.6, 1.6);
    return pixmap;
}

}  // namespace

QIcon applicationIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(clockFace(size));
    return icon;
}

bool setUpWindowedApplication(QApplication& app, const QString& name) {
    QCoreApplication::setApplicationName(name);
    QApplication::setWindowIcon(applicationIcon());
    installKeyboardConventions(app);
    return installFrenchTranslations(app);
}

}  // namespace chronodex::ui
