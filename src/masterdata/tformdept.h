#pragma once

#include <memory>

#include "ui/tdatawindow.h"

namespace chronodex::core {
class TMasterData;
}
namespace chronodex::db {
class Table;
}
namespace chronodex::ui {
class TDBCheckBox;
class TDBEdit;
}  // namespace chronodex::ui

namespace chronodex::masterdata {

// The department window: one department of Departement.db at a time. The table's key is the
// only rule; a duplicate number gets the engine's key-violation error.
class TFormDept : public ui::TDataWindow {
    Q_OBJECT
public:
    explicit TFormDept(core::TMasterData& md, QWidget* parent = nullptr);
    ~TFormDept() override;

    db::Table& TblDept() { return *m_table; }
    ui::TDBEdit* numberField() const { return m_number; }
    ui::TDBEdit* nameField() const { return m_name; }
    ui::TDBCheckBox* excludeBox() const { return m_exclude; }

    // Opens the window in the main window's frame, maximized.
    static void open(core::TMasterData& md, class QMdiArea* frame);

private:
    std::unique_ptr<db::Table> m_table;
    ui::TDBEdit* m_number;
    ui::TDBEdit* m_name;
    ui::TDBCheckBox* m_exclude;
};

}  // namespace chronodex::masterdata
