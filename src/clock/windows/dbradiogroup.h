#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace chronodex::db {
class Table;
}
namespace chronodex::ui {
class FieldLink;
}

namespace chronodex::clock {

// A group of radio buttons bound to a text field: choosing an item stores its text, and the
// item equal to the field's text shows as chosen (none when no item equals it).
class DbRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    DbRadioGroup(db::Table* table, const QString& field, const QString& caption, const QStringList& items,
                 int columns, QWidget* parent = nullptr);

    QStringList items() const { return m_items; }
    // The chosen item's text; empty when none is chosen.
    QString chosen() const;
    // Chooses an item as a click would (writes the field).
    void choose(int index);
    QRadioButton* button(int index) const;

signals:
    // The user chose an item; the field is already written.
    void changed();

private:
    void showValue();

    ui::FieldLink* m_link;
    QStringList m_items;
    QButtonGroup* m_buttons;
};

}  // namespace chronodex::clock
