#pragma once

#include <memory>

#include "ui/tdatawindow.h"

class QCheckBox;
class QMdiArea;
class QPushButton;
class QTableView;

namespace chronodex::db {
class Table;
}

namespace chronodex::import {

class ImportPageModel;
class SearchField;

// The import review window "FormImport": the raw punches of Import.DB in the order of
// ixImportPunchTime, the column Field14 headed "Result", searched by branch, date, card and
// time and by the conversion's error mark. The grid reads only the rows it shows. The navigator
// works on the current row (delete, move); a search text that is no value of its field is
// refused with a message and the rows listed stay.
class TFormImport : public ui::TDataWindow {
    Q_OBJECT
public:
    explicit TFormImport(core::TMasterData& md, QWidget* parent = nullptr);
    ~TFormImport() override;

    db::Table& TblImport() { return *m_table; }
    ImportPageModel* gridModel() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    SearchField* branchField() const { return m_branch; }
    SearchField* dateField() const { return m_date; }
    SearchField* cardField() const { return m_card; }
    SearchField* timeField() const { return m_time; }
    QCheckBox* errorsBox() const { return m_errors; }
    QPushButton* searchButton() const { return m_search; }

    // "Recherche": false when a text was refused (the rows listed stay).
    bool search();

    static void open(core::TMasterData& md, QMdiArea* frame);

protected:
    void DBNavigator1Click(ui::TDBNavPlus::NavButton which) override;

private:
    void showCurrentRow();
    void gridRowChosen(int row);

    core::TMasterData& m_md;
    std::unique_ptr<db::Table> m_table;
    ImportPageModel* m_model;
    QTableView* m_grid;
    SearchField* m_branch;
    SearchField* m_date;
    SearchField* m_card;
    SearchField* m_time;
    QCheckBox* m_errors;
    QPushButton* m_search;
    bool m_following = false;
};

}  // namespace chronodex::import
