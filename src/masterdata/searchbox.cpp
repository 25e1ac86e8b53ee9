#include "searchbox.h"

#include "ui/uicolors.h"

namespace chronodex::masterdata {

SearchBox::SearchBox(const QString& placeholder, QWidget* parent)
    : QLineEdit(placeholder, parent), m_placeholder(placeholder) {
    ui::paintFieldBackground(this, ui::searchYellow());
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_typed = true;
        emit searchChanged();
    });
}

std::optional<QString> SearchBox::term() const {
    if (!m_counts)
        return std::nullopt;
    return text();
}

void SearchBox::emptyByClick() {
    const bool hadText = m_counts && !text().isEmpty();
    clear();
    // Emptying a box that took part in the search changes the search: a clerk resets a
    // criterion with a click and leaving the box, then searches again.
    if (hadText) {
        m_counts = false;
        m_typed = false;
        emit searchChanged();
    }
}

void SearchBox::mousePressEvent(QMouseEvent* event) {
    emptyByClick();
    QLineEdit::mousePressEvent(event);
}

void SearchBox::mouseDoubleClickEvent(QMouseEvent* event) {
    emptyByClick();
    QLineEdit::mouseDoubleClickEvent(event);
}

void SearchBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The user's own text stays and counts (also when the box is passed again later); anything
    // else gives the placeholder back and leaves the criterion out.
    if (m_typed && !text().isEmpty()) {
        m_counts = true;
        emit searchChanged();
        return;
    }
    const bool counted = m_counts;
    m_counts = false;
    m_typed = false;
    setText(m_placeholder);
    if (counted)
        emit searchChanged();  // the criterion left the search
}

}  // namespace chronodex::masterdata
