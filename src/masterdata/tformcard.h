#pragma once

#include <memory>

#include "db/condition.h"
#include "ui/tdatawindow.h"

class QLabel;
class QMdiArea;

namespace chronodex::ui {
class TDBCheckBox;
class TDBEdit;
class TDBLookupCombo;
}  // namespace chronodex::ui

namespace chronodex::masterdata {

class SearchBox;

// The employee card window: one card of Card.DB at a time, in branch and card number order,
// with lookup lists of the branches, the models of the card's branch and the departments, and
// a search bar of four boxes. The table's keys are the only rule: a duplicate card gets the
// engine's key-violation error and stays in edit.
class TFormCard : public ui::TDataWindow {
    Q_OBJECT
public:
    enum SearchField { EmployeeNumber, CardNumber, FirstName, LastName };

    explicit TFormCard(core::TMasterData& md, QWidget* parent = nullptr);
    ~TFormCard() override;

    db::Table& TblCard() { return *m_table; }
    SearchBox* searchBox(SearchField which) const { return m_search[which]; }
    QPushButton* searchButton() const { return m_searchButton; }
    ui::TDBEdit* firstNameField() const { return m_firstName; }
    ui::TDBEdit* lastNameField() const { return m_lastName; }
    ui::TDBLookupCombo* branchBox() const { return m_branch; }
    ui::TDBLookupCombo* responsibleBranchBox() const { return m_responsible; }
    ui::TDBLookupCombo* modelBox() const { return m_model; }
    ui::TDBLookupCombo* departmentBox() const { return m_department; }
    QLabel* departmentName() const { return m_departmentName; }
    // Every key and identity control (shown on light green).
    QList<QWidget*> keyFields() const;

    // "Recherche": selects the cards the search bar asks for; a number box that does not hold a
    // whole number gives no search (a message says so) and the selection stays.
    void BtnSearchClick();

    static void open(core::TMasterData& md, QMdiArea* frame);

protected:
    // The edit-then-post rule, except for a card whose keys are still blank: it waits in insert
    // mode for the clerk to fill them in, instead of being stored as a card nobody can find.
    void DBNavigator1Click(ui::TDBNavPlus::NavButton which) override;
    void releaseStore() override;
    db::DbError reopenStore() override;

private:
    // Typing into a selection that showed no card begins a new record with blank keys: it is
    // dropped before anything would post it (a move, a search, a closing store).
    void dropBlankNewCard();
    void buildSearchBar();
    void buildFields();
    // The lists that do not follow the card: branches and departments.
    void readLists();
    // The models of the branch the card shows (what is typed in it included).
    void readModelList();
    void showDepartmentName();

    core::TMasterData& m_md;
    std::unique_ptr<db::Table> m_table;
    db::Condition m_filter;
    int m_branchField = -1;
    int m_departmentField = -1;
    SearchBox* m_search[4] = {};
    QPushButton* m_searchButton = nullptr;
    ui::TDBEdit* m_firstName = nullptr;
    ui::TDBEdit* m_lastName = nullptr;
    ui::TDBEdit* m_employee = nullptr;
    ui::TDBEdit* m_card = nullptr;
    ui::TDBLookupCombo* m_branch = nullptr;
    ui::TDBLookupCombo* m_responsible = nullptr;
    ui::TDBLookupCombo* m_model = nullptr;
    ui::TDBLookupCombo* m_department = nullptr;
    QLabel* m_departmentName = nullptr;
};

}  // namespace chronodex::masterdata
