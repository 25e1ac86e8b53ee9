#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "db/value.h"

namespace chronodex::db {
class Table;
}

namespace chronodex::ui {

// The tie between one control and one field of a table cursor: the control is reloaded when
// the cursor moves or the field changes, and a user's change puts the cursor into edit mode and
// writes the field. Used by every bound control.
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(db::Table* table, const QString& field, QObject* parent);

    db::Table* table() const { return m_table; }
    const QString& field() const { return m_field; }
    db::Value value() const;
    // Puts the cursor into edit mode (an empty table starts a new record) and writes the field;
    // false and the engine's message shown when that fails.
    bool write(const db::Value& v, QWidget* messageParent);

    // Called with the field's value whenever the control should show it again.
    void setReload(std::function<void()> reload) {
        m_reload = std::move(reload);
        reload_();
    }

private:
    void reload_();

    db::Table* m_table;
    QString m_field;
    int m_index = -1;
    bool m_writing = false;
    std::function<void()> m_reload;
};

}  // namespace chronodex::ui
