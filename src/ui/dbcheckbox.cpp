/*
 * Shows a field as a tick and writes each click back through FieldLink.
 */
#include "dbcheckbox.h"

namespace chronodex::ui {

TDBCheckBox::TDBCheckBox(db::Table* table, const QString& field, const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), m_link(new FieldLink(table, field, this)) {
    m_link->setReload([this] {
        const QSignalBlocker block(this);
        setChecked(m_link->value().toBool());
    });
    // Unlike toggled, clicked is not emitted by setChecked, so a reload never writes.
    connect(this, &QCheckBox::clicked, this, [this](bool on) { m_link->write(db::Value(on), this); });
}

}  // namespace chronodex::ui
