#pragma once

#include <QLineEdit>

#include "fieldlink.h"

namespace chronodex::db {
class DateFormat;
}

namespace chronodex::ui {

// An edit field bound to a field. Dates and times are shown and read through the installation's
// date format; a time field takes the mask "00:00". Text that cannot be read as the field's type
// is refused with a message that names the field, and the field keeps its value.
class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Kind { Text, Integer, Number, Date, Time };

    TDBEdit(db::Table* table, const QString& field, Kind kind, QWidget* parent = nullptr);
    // Dates are written and read in this format (kept by the caller for the window's life).
    void setDateFormat(const db::DateFormat* format);
    Kind kind() const { return m_kind; }

    // Writes the typed text into the field now (also done when editing finishes).
    bool commit();

private:
    void showValue();
    QString format(const db::Value& v) const;

    FieldLink* m_link;
    Kind m_kind;
    const db::DateFormat* m_dateFormat = nullptr;
};

}  // namespace chronodex::ui
