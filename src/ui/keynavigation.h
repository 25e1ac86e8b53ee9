#pragma once

#include <QObject>

class QWidget;

namespace chronodex::ui {

// The data windows' keys in their edit fields: Enter moves to the next control, the Up arrow to
// the previous one and the Down arrow to the next; none of these keys reaches the field.
class KeyNavigation : public QObject {
    Q_OBJECT
public:
    enum Keys { EnterOnly, EnterAndArrows };
    explicit KeyNavigation(QObject* parent = nullptr) : QObject(parent) {}

    // Installs the rule on one control.
    void attach(QWidget* control, Keys keys = EnterAndArrows);
    // Whether a control follows the rule (its Enter moves on instead of acting).
    static bool isAttached(const QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace chronodex::ui
