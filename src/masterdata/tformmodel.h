#pragma once

#include <memory>

#include "ui/tdatawindow.h"

class QDialog;
class QMdiArea;
class QPushButton;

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

    // "Simuler…": the rules as edited, compared with the stored ones on a period; the model is
    // then saved, left in editing or its changes dropped, as chosen in the comparison.
    void simulate();
    // The comparison window while it is open, for the tests.
    QDialog* simulation() const { return m_simulation; }
    QPushButton* simulateButton() const { return m_simulate; }

private:
    core::TMasterData& m_data;
    QPushButton* m_simulate = nullptr;
    QDialog* m_simulation = nullptr;
    std::unique_ptr<db::Table> m_table;
    QMap<QString, QWidget*> m_controls;
};

}  // namespace chronodex::masterdata
