/*
 * Carries a field's value both ways between a table cursor and a control. Table signals run the
 * control's reload callback, while write puts the table in edit, then sets the field; posting is
 * left to others.
 */
#include "fieldlink.h"

#include "db/table.h"
#include "prompts.h"

namespace chronodex::ui {

FieldLink::FieldLink(db::Table* table, const QString& field, QObject* parent)
    : QObject(parent), m_table(table), m_field(field) {
    if (!m_table)
        return;
    m_index = m_table->fieldIndex(field);
    connect(m_table, &db::Table::scrolled, this, &FieldLink::reload_);
    connect(m_table, &db::Table::stateChanged, this, &FieldLink::reload_);
    connect(m_table, &db::Table::fieldChanged, this, [this](int f) {
        if (f == m_index)
            reload_();
    });
}

db::Value FieldLink::value() const {
    if (!m_table || !m_table->isOpen())
        return {};
    return m_table->value(m_field);
}

bool FieldLink::write(const db::Value& v, QWidget* messageParent) {
    if (!m_table || !m_table->isOpen())
        return false;
    m_writing = true;
    db::DbError e = m_table->edit();
    if (!e)
        e = m_table->setValue(m_field, v);
    // Cleared before the error branch: otherwise reload_ would do nothing there and the control
    // would keep showing the refused value.
    m_writing = false;
    if (e) {
        showError(messageParent, e.message);
        reload_();
        return false;
    }
    return true;
}

void FieldLink::reload_() {
    // While the control itself writes, it already shows what it wrote.
    if (m_reload && !m_writing)
        m_reload();
}

}  // namespace chronodex::ui
