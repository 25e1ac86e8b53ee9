#pragma once

#include <QComboBox>

#include "fieldlink.h"

namespace chronodex::ui {

// A drop-down of fixed items bound to a text field. The box is editable: a value typed that
// is not in the list is stored as typed; the list only offers the usual values.
class TDBComboBox : public QComboBox {
    Q_OBJECT
public:
    TDBComboBox(db::Table* table, const QString& field, const QStringList& items, QWidget* parent = nullptr);

private:
    FieldLink* m_link;
};

}  // namespace chronodex::ui
