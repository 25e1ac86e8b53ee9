/*
 * Gives an application a visible focus mark and an Enter key that presses buttons.
 * installKeyboardConventions wraps the current style in a FocusMarkStyle, which lets the base
 * style draw a control and then lays a frame on top, and puts a ButtonEnterPress filter on the
 * application. That filter gives way to KeyNavigation, whose attached controls use Enter to move
 * on.
 */
#include "keyboardconventions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QToolButton>

#include "keynavigation.h"

namespace chronodex::ui {

namespace {

void drawMark(const QStyleOption* option, QPainter* painter) {
    if (!(option->state & QStyle::State_HasFocus))
        return;
    painter->save();
    QPen pen(option->palette.color(QPalette::WindowText), FocusMarkStyle::kMarkWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The pen is centred on the outline, so a width of 2 needs an inset of 1: a 100 by 30 control
    // gets a 98 by 28 rectangle and the frame is not clipped.
    const int inset = FocusMarkStyle::kMarkWidth / 2;
    painter->drawRect(option->rect.adjusted(inset, inset, -inset, -inset));
    painter->restore();
}

}  // namespace

void FocusMarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    // The styles' own dotted or tinted marks would stand beside this one.
    if (element == PE_FrameFocusRect && widget &&
        (qobject_cast<const QAbstractButton*>(widget) || widget->inherits("QComboBox")))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusMarkStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton || element == CE_CheckBox || element == CE_RadioButton)
        drawMark(option, painter);
}

void FocusMarkStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ComboBox || control == CC_ToolButton)
        drawMark(option, painter);
}

bool ButtonEnterPress::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter carries KeypadModifier, so that one is ignored; Ctrl+Enter still passes
    // through.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || button != QApplication::focusWidget() ||
        !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)))
        return false;
    // Application filters run before a widget's own, so without this test the click would come
    // before KeyNavigation could move the focus.
    if (KeyNavigation::isAttached(button) || !button->isEnabled())
        return false;
    button->click();
    return true;
}

void installKeyboardConventions(QApplication& app) {
    // The base style is created anew from its name, because setStyle deletes the application style
    // it replaces. A repeated call finds the wrapper and adds no second one.
    if (!qobject_cast<FocusMarkStyle*>(QApplication::style()))
        QApplication::setStyle(new FocusMarkStyle(QApplication::style()->name()));
    static ButtonEnterPress* press = nullptr;
    if (!press) {
        press = new ButtonEnterPress(&app);
        app.installEventFilter(press);
    }
}

}  // namespace chronodex::ui
