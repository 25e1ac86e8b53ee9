#pragma once

#include <memory>

#include "db/condition.h"
#include "ui/dbgrid.h"
#include "ui/tdatawindow.h"

class QCheckBox;
class QMdiArea;
class QPushButton;

namespace chronodex::db {
class Table;
}
namespace chronodex::import {

class SearchField;

// The import review window "FormImport": the raw punches of Import.DB in the order of
// ixImportPunchTime on the framework's grid, bound to the window's cursor, every field editable
// and the column Field14 headed "Result". The grid reads only the rows it shows, and a far row
// is reached by its position, so a year's table opens and scrolls at once. The search by
// branch, date, card and time and by the conversion's error mark filters the cursor; a search
// text that is no value of its field is refused with a message and the rows listed stay.
class TFormImport : public ui::TDataWindow {
    Q_OBJECT
public:
    explicit TFormImport(core::TMasterData& md, QWidget* parent = nullptr);
    ~TFormImport() override;

    db::Table& TblImport() { return *m_table; }
    ui::TableGridModel* gridModel() const;
    ui::TDBGrid* grid() const { return m_grid; }
    SearchField* branchField() const { return m_branch; }
    SearchField* dateField() const { return m_date; }
    SearchField* cardField() const { return m_card; }
    SearchField* timeField() const { return m_time; }
    QCheckBox* errorsBox() const { return m_errors; }
    QPushButton* searchButton() const { return m_search; }

    // The columns: every field of Import.DB in table order, Field14 headed "Result".
    static QList<ui::GridColumn> columns();

    // "Recherche": false when a text was refused (the rows listed stay).
    bool search();

    static void open(core::TMasterData& md, QMdiArea* frame);

private:
    core::TMasterData& m_md;
    std::unique_ptr<db::Table> m_table;
    ui::TDBGrid* m_grid = nullptr;
    SearchField* m_branch;
    SearchField* m_date;
    SearchField* m_card;
    SearchField* m_time;
    QCheckBox* m_errors;
    QPushButton* m_search;
    db::Condition m_condition;  // of the last search that listed rows
};

}  // namespace chronodex::import
