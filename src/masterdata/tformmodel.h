#pragma once

#include <memory>

#include "ui/tdatawindow.h"

class QMdiArea;

namespace chronodex::masterdata {

// The model window: one record of Model.DB at a time, every field in its own control on one
// page, grouped by what the day calculation uses it for. The rounding codes are offered as
// lists, and a code typed outside them is stored as typed.
class TFormModel : public ui::TDataWindow {
    Q_OBJECT
public:
    explicit TFormModel(core::TMasterData& md, QWidget* parent = nullptr);
    ~TFormModel() override;

    db::Table& TblModel() { return *m_table; }
    // The control bound to a field, by the field's name.
    QWidget* control(const QString& field) const { return m_controls.value(field); }
    QStringList boundFields() const { return m_controls.keys(); }

    static void open(core::TMasterData& md, QMdiArea* frame);

private:
    std::unique_ptr<db::Table> m_table;
    QMap<QString, QWidget*> m_controls;
};

}  // namespace chronodex::masterdata
