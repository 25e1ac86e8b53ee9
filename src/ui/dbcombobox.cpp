/*
 * An editable list bound to a field: a reload shows the stored text, and picking an item or
 * finishing a typed edit writes through FieldLink.
 */
#include "dbcombobox.h"

#include <QLineEdit>

namespace chronodex::ui {

TDBComboBox::TDBComboBox(db::Table* table, const QString& field, const QStringList& items, QWidget* parent)
    : QComboBox(parent), m_link(new FieldLink(table, field, this)) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    addItems(items);
    m_link->setReload([this] {
        const QSignalBlocker block(this);
        setCurrentIndex(-1);
        setEditText(m_link->value().toText());
    });
    connect(this, &QComboBox::activated, this,
            [this](int i) { m_link->write(db::Value(itemText(i)), this); });
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // setEditText clears the modified flag, so leaving an untouched box does not put the table
        // in edit.
        if (lineEdit()->isModified() && currentText() != m_link->value().toText())
            m_link->write(db::Value(currentText()), this);
    });
}

}  // namespace chronodex::ui
