#pragma once

#include <QLineEdit>
#include <optional>

namespace chronodex::import {

// A search field of the import review window: it shows its hint ("#Succ") until it is clicked
// (entered from the keyboard, the hint is selected so that typing replaces it). Left changed and
// not empty, it takes part in the search; left empty it shows its hint again and takes no part;
// passed through unchanged it stays as it was. Any change of its text is announced.
class SearchField : public QLineEdit {
    Q_OBJECT
public:
    SearchField(const QString& hint, QWidget* parent = nullptr);

    const QString& hint() const { return m_hint; }
    bool takesPart() const { return m_takesPart; }
    // The text to search for; empty when the field takes no part.
    std::optional<QString> value() const;

signals:
    void searchChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void empty();

    QString m_hint;
    bool m_takesPart = false;
    bool m_changed = false;
};

}  // namespace chronodex::import
