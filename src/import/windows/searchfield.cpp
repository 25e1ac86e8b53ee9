/*
 * Keeps a line edit's hint and its search text apart, as both live in text(). Typing sets
 * m_changed; focusOutEvent() then decides from that flag and the text whether the field takes
 * part, and puts the hint back if not.
 */
#include "searchfield.h"

#include <QFocusEvent>

namespace chronodex::import {

SearchField::SearchField(const QString& hint, QWidget* parent) : QLineEdit(hint, parent), m_hint(hint) {
    setToolTip(hint);
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_changed = true;
        emit searchChanged();
    });
}

std::optional<QString> SearchField::value() const {
    // A text just typed counts only after the focus has left the field; until then a field that
    // took no part still gives nullopt.
    return m_takesPart ? std::optional<QString>(text()) : std::nullopt;
}

void SearchField::empty() {
    if (text().isEmpty())
        return;
    clear();
    m_changed = false;
    // clear() does not emit textEdited, so the change is announced here.
    emit searchChanged();
}

void SearchField::mousePressEvent(QMouseEvent* event) {
    empty();
    QLineEdit::mousePressEvent(event);
}

void SearchField::mouseDoubleClickEvent(QMouseEvent* event) {
    empty();
    QLineEdit::mouseDoubleClickEvent(event);
}

void SearchField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Entered from the keyboard: typing replaces the hint, as a click would empty it.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        selectAll();
}

void SearchField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Passing through a field without changing it keeps it as it was.
    const bool takesPart = !text().isEmpty() && (m_changed || m_takesPart);
    if (!takesPart) {
        const QSignalBlocker quiet(this);
        setText(m_hint);
    }
    m_changed = false;
    if (takesPart != m_takesPart) {
        m_takesPart = takesPart;
        emit searchChanged();
    }
}

}  // namespace chronodex::import
