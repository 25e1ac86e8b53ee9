#pragma once

#include <QCheckBox>

#include "fieldlink.h"

namespace chronodex::ui {

// A check box bound to a Logical field.
class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    TDBCheckBox(db::Table* table, const QString& field, const QString& caption, QWidget* parent = nullptr);

private:
    FieldLink* m_link;
};

}  // namespace chronodex::ui
