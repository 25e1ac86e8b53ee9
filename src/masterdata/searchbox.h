#pragma once

#include <QLineEdit>
#include <optional>

namespace chronodex::masterdata {

// A box of a search bar that shows its placeholder as its text. A click empties it; leaving it
// after typing makes it count, leaving it without a change of its own puts the placeholder back.
class SearchBox : public QLineEdit {
    Q_OBJECT
public:
    SearchBox(const QString& placeholder, QWidget* parent = nullptr);

    // Whether the box takes part in the search.
    bool counts() const { return m_counts; }
    // The typed text when the box counts.
    std::optional<QString> term() const;
    const QString& placeholder() const { return m_placeholder; }

signals:
    // The user changed the text, left the box with a text of their own, or emptied a box that
    // took part in the search.
    void searchChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void emptyByClick();

    QString m_placeholder;
    bool m_counts = false;
    bool m_typed = false;  // the text is the user's own
};

}  // namespace chronodex::masterdata
