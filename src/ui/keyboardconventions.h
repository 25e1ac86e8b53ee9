#pragma once

#include <QObject>
#include <QProxyStyle>

class QApplication;

namespace chronodex::ui {

// Draws a clear focus mark (a two-pixel frame in the text colour) around the focused button,
// tool button, check box, radio button and drop-down list, on every platform style: the styles'
// own marks are faint or appear only after a Tab, and a clerk working by keyboard must see where
// the focus is.
class FocusMarkStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    // The width of the mark, in pixels.
    static constexpr int kMarkWidth = 2;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

// Enter or Return on a focused push or tool button presses it, in every window (the toolkit
// does it only in dialogs). A button on which the data windows' key rule is installed (Enter
// moves on) keeps that rule.
class ButtonEnterPress : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Puts both rules on the whole application.
void installKeyboardConventions(QApplication& app);

}  // namespace chronodex::ui
