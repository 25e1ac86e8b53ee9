/*
 * Shows one record of Card.DB at a time in bound fields, with a search bar above them that narrows
 * the table to matching cards. A change in a search box enables the button; BtnSearchClick turns
 * the boxes that count into a condition, sets it as the table's filter and keeps it in m_filter so
 * that reopenStore can set it again. The table's scrolled and fieldChanged signals keep the model
 * list and the department's name in step with the current card. A new card whose key is still
 * blank is cancelled before a search, before the store is released and before some navigator
 * actions.
 */
#include "tformcard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>

#include "core/cardsearch.h"
#include "core/masterdata.h"
#include "db/table.h"
#include "searchbox.h"
#include "ui/dbcheckbox.h"
#include "ui/dbedit.h"
#include "ui/dblookupcombo.h"
#include "ui/prompts.h"
#include "ui/uicolors.h"

namespace chronodex::masterdata {

namespace {

const QString kCard = QStringLiteral("Card.DB");
const QString kModel = QStringLiteral("Model.DB");
const QString kDepartment = QStringLiteral("Departement.db");

}  // namespace

// The order of the calls matters: buildFields creates the controls that readLists fills, and
// showDepartmentName looks in the department entries that readLists has set. An error from opening
// the table or choosing the index is kept in e and shown last, once the window is fully built.
TFormCard::TFormCard(core::TMasterData& md, QWidget* parent)
    : ui::TDataWindow(md, parent), m_md(md), m_table(std::make_unique<db::Table>(md.database(), kCard)) {
    setWindowTitle(QStringLiteral("Cards"));
    db::DbError e = m_table->open();
    if (!e)
        e = m_table->setIndexName(QStringLiteral("ixCardNumCar"));
    m_branchField = m_table->fieldIndex(QStringLiteral("Num_succ"));
    m_departmentField = m_table->fieldIndex(QStringLiteral("Num_dep"));
    buildSearchBar();
    buildFields();
    readLists();
    readModelList();
    showDepartmentName();
    // The model list follows the card's branch, the name beside the department its number.
    connect(m_table.get(), &db::Table::scrolled, this, [this] {
        readModelList();
        showDepartmentName();
    });
    // Only two fields have something hanging on them; a change to another field reads no list
    // again.
    connect(m_table.get(), &db::Table::fieldChanged, this, [this](int field) {
        if (field == m_branchField)
            readModelList();
        if (field == m_departmentField)
            showDepartmentName();
    });
    // Insert and Delete leave a blank new card alone here; the other buttons have it dropped.
    connect(navigator(), &ui::TDBNavPlus::aboutToAct, this, [this](ui::TDBNavPlus::NavButton which) {
        if (which != ui::TDBNavPlus::Insert && which != ui::TDBNavPlus::Delete)
            dropBlankNewCard();
    });
    setMainTable(m_table.get());
    setStatusLabel(QStringLiteral("Card"));
    setFocusProxy(m_firstName);
    m_firstName->setFocus();
    if (e)
        ui::showError(this, e.message);
}

TFormCard::~TFormCard() = default;

void TFormCard::buildSearchBar() {
    auto* row = new QHBoxLayout(topBar());
    row->setContentsMargins(8, 4, 8, 4);
    // The order must match the indexes EmployeeNumber, CardNumber, FirstName and LastName with
    // which BtnSearchClick reads m_search.
    const QString placeholders[4] = {QStringLiteral("#Empl"), QStringLiteral("#Carte"),
                                     QStringLiteral("Prenom"), QStringLiteral("Nom")};
    for (int i = 0; i < 4; ++i) {
        m_search[i] = new SearchBox(placeholders[i], topBar());
        m_search[i]->setFixedWidth(i < 2 ? 90 : 160);
        row->addWidget(m_search[i]);
        // m_searchButton is created only after this loop. That works because the handler reads the
        // member when the signal arrives, not when it is connected.
        connect(m_search[i], &SearchBox::searchChanged, this, [this] { m_searchButton->setEnabled(true); });
        // Enter in a box searches at once, as the button would.
        connect(m_search[i], &QLineEdit::returnPressed, this, [this] {
            // Moving the focus makes the box handle its focus-out, which is where typed text
            // starts to count. Without this step term() would still return nothing for a box typed
            // in for the first time.
            m_searchButton->setFocus();
            if (m_searchButton->isEnabled())
                BtnSearchClick();
        });
    }
    m_searchButton = new QPushButton(QStringLiteral("Recherche"), topBar());
    // Stays disabled until a box emits searchChanged, and BtnSearchClick disables it again, so the
    // same search is not run twice in a row.
    m_searchButton->setEnabled(false);
    row->addWidget(m_searchButton);
    row->addStretch(1);
    connect(m_searchButton, &QPushButton::clicked, this, &TFormCard::BtnSearchClick);
}

void TFormCard::buildFields() {
    db::Table* t = m_table.get();
    using Kind = ui::TDBEdit::Kind;
    // A maxLength of 0 means that no limit is set here; the text fields pass 25.
    auto edit = [&](const char* field, Kind kind, int maxLength = 0) {
        auto* e = new ui::TDBEdit(t, QString::fromLatin1(field), kind, fieldArea());
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    auto check = [&](const char* field, const char* caption) {
        return new ui::TDBCheckBox(t, QString::fromLatin1(field), QString::fromUtf8(caption), fieldArea());
    };
    auto lookup = [&](const char* field) {
        return new ui::TDBLookupCombo(t, QString::fromLatin1(field), fieldArea());
    };
    m_firstName = edit("Prenom", Kind::Text, 25);
    m_lastName = edit("Nom", Kind::Text, 25);
    m_employee = edit("Num_emp", Kind::Integer);
    m_card = edit("Num_car", Kind::Integer);
    m_branch = lookup("Num_succ");
    m_responsible = lookup("Succ_rsp");
    m_model = lookup("Model");
    m_department = lookup("Num_dep");
    m_department->setFixedWidth(150);
    m_department->setListWidth(150);
    m_departmentName = new QLabel(fieldArea());
    auto* function = edit("Function", Kind::Text, 25);
    QWidget* checks[] = {
        check("CSuper", "Fonctions d'autorisations"), check("CExclure", "Exclure de l'exportation"),
        check("Cprime", "Heures de prime"),           check("CDin_30", "Dîner 30 minutes"),
        check("CDin_paye", "Dîner 30 payé"),          check("CDin_paye2", "Dîner payé")};
    auto* start = edit("Deb_emp", Kind::Time);
    auto* end = edit("Fin_emp", Kind::Time);
    auto* ot1 = edit("Wkly_OT1_Hrs", Kind::Number);
    auto* ot1Factor = edit("Wkly_OT1_Fact", Kind::Number);
    auto* ot2 = edit("Wkly_OT2_Hrs", Kind::Number);
    auto* ot2Factor = edit("Wkly_OT2_Fact", Kind::Number);
    auto* automatic = edit("Hrs_Auto", Kind::Number);

    // Room for 25 average characters, the length limit of the three text fields, plus 16 pixels to
    // spare.
    const int nameWidth = fontMetrics().averageCharWidth() * 25 + 16;
    const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("00000000000")) + 16;
    for (QWidget* w : {static_cast<QWidget*>(m_firstName), static_cast<QWidget*>(m_lastName),
                       static_cast<QWidget*>(function)})
        w->setFixedWidth(nameWidth);
    for (QWidget* w : {m_employee, m_card, start, end, ot1, ot1Factor, ot2, ot2Factor, automatic})
        w->setFixedWidth(numberWidth);
    for (QWidget* w : {static_cast<QWidget*>(m_branch), static_cast<QWidget*>(m_responsible),
                       static_cast<QWidget*>(m_model)})
        w->setFixedWidth(numberWidth);
    for (QWidget* w : keyFields())
        ui::paintFieldBackground(w, ui::keyFieldGreen());

    // Two columns: who the employee is on the left, the options and schedule on the right.
    auto* grid = new QGridLayout(fieldArea());
    grid->setHorizontalSpacing(12);
    int row = 0;
    // Puts the caption in the given column and the control in the next one, then moves the shared
    // row on by one. With column 2, the caption goes to column 2 and the control to column 3. A
    // widget given as beside shares the control's cell.
    auto add = [&](int column, const char* label, QWidget* control, QWidget* beside = nullptr) {
        auto* caption = new QLabel(QString::fromUtf8(label), fieldArea());
        caption->setBuddy(control);
        grid->addWidget(caption, row, column);
        if (beside) {
            auto* pair = new QHBoxLayout;
            pair->setSpacing(10);
            pair->addWidget(control);
            pair->addWidget(beside);
            pair->addStretch(1);
            grid->addLayout(pair, row, column + 1);
        } else {
            grid->addWidget(control, row, column + 1, Qt::AlignLeft);
        }
        ++row;
    };
    add(0, "Prénom", m_firstName);
    add(0, "Nom", m_lastName);
    add(0, "Numéro de l'employé", m_employee);
    add(0, "Numéro de la carte", m_card);
    add(0, "Numéro de la succursale", m_branch);
    add(0, "Succ. resp.", m_responsible);
    add(0, "Modèle", m_model);
    add(0, "Numéro dépt.", m_department, m_departmentName);
    add(0, "Fonction", function);
    // Nine rows have been added by now, so leftRows is 9. The right side starts again at row 0:
    // six check boxes take rows 0 to 5 and the two times rows 6 and 7, which ends above row 9,
    // where the overtime rows begin.
    const int leftRows = row;
    row = 0;
    for (QWidget* c : checks)
        grid->addWidget(c, row++, 2, 1, 2);
    add(2, "Début employé", start);
    add(2, "Fin Employé", end);
    row = leftRows;
    add(0, "Heures surtemps 1", ot1);
    add(0, "Heures surtemps 2", ot2);
    add(0, "Heures Automatique", automatic);
    // Back to row 9, so that each factor stands beside its own hours: the first pair on row 9, the
    // second on row 10.
    row = leftRows;
    add(2, "Facteur", ot1Factor);
    add(2, "Facteur", ot2Factor);

    // Enter and the arrows go through the fields in reading order.
    for (QWidget* w : QList<QWidget*>{m_firstName, m_lastName, m_employee, m_card, m_branch, m_responsible,
                                      m_model, m_department, function})
        bindKeys(w, qobject_cast<QComboBox*>(w) ? ui::KeyNavigation::EnterOnly
                                                : ui::KeyNavigation::EnterAndArrows);
    for (QWidget* w : checks)
        bindKeys(w);
    for (QWidget* w : QList<QWidget*>{start, end, ot1, ot1Factor, ot2, ot2Factor, automatic})
        bindKeys(w);
    // Each widget is chained to the one before it, hence the loop from 1. A field added to the
    // window needs a place here as well as in one of the bindKeys lists above.
    QWidget* order[] = {m_firstName, m_lastName,   m_employee, m_card,    m_branch,  m_responsible,
                        m_model,     m_department, function,   checks[0], checks[1], checks[2],
                        checks[3],   checks[4],    checks[5],  start,     end,       ot1,
                        ot1Factor,   ot2,          ot2Factor,  automatic};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QList<QWidget*> TFormCard::keyFields() const {
    return {m_firstName, m_lastName, m_employee, m_card, m_branch, m_responsible, m_model, m_department};
}

// The departments are read only if the branches could be read, so at most one error is shown.
// After a failure on the branches, all three boxes keep the entries they had.
void TFormCard::readLists() {
    db::DbError e;
    // One entry per model record: a branch with three models is offered three times.
    const QList<ui::LookupEntry> branches = ui::readLookupList(
        m_md.database(), kModel, QStringLiteral("Num_succ"), {QStringLiteral("Num_succ")}, {}, {}, &e);
    if (!e) {
        m_branch->setEntries(branches);
        m_responsible->setEntries(branches);
        // The second text, Nom_dep, is the one showDepartmentName takes with texts.value(1);
        // changing the order of these fields would change the name shown.
        m_department->setEntries(ui::readLookupList(m_md.database(), kDepartment, QStringLiteral("Num_dep"),
                                                    {QStringLiteral("Num_dep"), QStringLiteral("Nom_dep")},
                                                    {}, {}, &e));
    }
    if (e)
        ui::showError(this, e.message);
}

// Offers only the models recorded for the card's branch: with branch 3, the Model.DB records whose
// Num_succ is 3. A blank branch empties the list without a read.
void TFormCard::readModelList() {
    if (!m_table->isOpen())
        return;
    const db::Value branch = m_table->value(m_branchField);
    db::DbError e;
    QList<ui::LookupEntry> models;
    if (!branch.isBlank())
        models =
            ui::readLookupList(m_md.database(), kModel, QStringLiteral("Model"), {QStringLiteral("Model")},
                               db::Condition::eq(QStringLiteral("Num_succ"), branch), {}, &e);
    m_model->setEntries(models);
    if (e)
        ui::showError(this, e.message);
}

// Searches the entries already loaded into the department box, so it reads nothing from the store.
// A blank number matches no entry, not even one with key 0, and without a match the label is
// cleared.
void TFormCard::showDepartmentName() {
    const db::Value number = m_table->isOpen() ? m_table->value(m_departmentField) : db::Value();
    QString name;
    for (const ui::LookupEntry& entry : m_department->entries())
        if (!number.isBlank() && entry.key.toInt() == number.toInt())
            name = entry.texts.value(1);
    m_departmentName->setText(name);
}

void TFormCard::BtnSearchClick() {
    // A box still being typed in counts as it would once left.
    if (qobject_cast<SearchBox*>(focusWidget()))
        m_searchButton->setFocus();
    // Done before the filter changes, so that a new card without a key is not the current record
    // when the table moves.
    dropBlankNewCard();
    core::CardSearchTerms terms{m_search[EmployeeNumber]->term(), m_search[CardNumber]->term(),
                                m_search[FirstName]->term(), m_search[LastName]->term()};
    const core::CardSearchFilter search = core::buildCardSearch(terms);
    // Terms that cannot be turned into a condition leave the former filter in force and the button
    // enabled, so the clerk can correct them and try again.
    if (!search.ok()) {
        ui::showError(this, search.error);
        return;
    }
    db::DbError e = m_table->setFilter(search.condition);
    if (!e) {
        // Remembered only once the table has accepted it, so reopenStore never sets a condition
        // that was refused here.
        m_filter = search.condition;
        e = m_table->first();
    }
    if (e)
        ui::showError(this, e.message);
    refreshStatus();
    m_searchButton->setEnabled(false);
}

// Text still in the focused edit is committed first; otherwise a key just typed would not yet be
// in the record, and the card would be taken for blank and cancelled. A card with a key, or one
// that is not new, is left as it is.
void TFormCard::dropBlankNewCard() {
    if (auto* edit = qobject_cast<ui::TDBEdit*>(focusWidget()))
        edit->commit();
    if (!m_table->isNewWithBlankKey())
        return;
    m_table->cancel();
    refreshStatus();
}

// On an open table with no record, or on a new card with a blank key, only the status is refreshed
// and the base class is not called. A closed table still goes on to the base class.
void TFormCard::DBNavigator1Click(ui::TDBNavPlus::NavButton which) {
    if (m_table->isOpen() && (!m_table->hasRecord() || m_table->isNewWithBlankKey())) {
        refreshStatus();
        return;
    }
    ui::TDataWindow::DBNavigator1Click(which);
}

// The blank card has to be cancelled first, while the table can still be worked on.
void TFormCard::releaseStore() {
    dropBlankNewCard();
    ui::TDataWindow::releaseStore();
}

// The base class must reopen first, since the filter and the lists need the store. The filter
// comes before the model list and the department name because it can change which card is current.
// The first error ends the method with the lists not read again.
db::DbError TFormCard::reopenStore() {
    // The selection and the lists belong to the store that was closed: set them again on this one.
    if (db::DbError e = ui::TDataWindow::reopenStore())
        return e;
    if (!m_filter.isTrue())
        if (db::DbError e = m_table->setFilter(m_filter))
            return e;
    readLists();
    readModelList();
    showDepartmentName();
    return {};
}

void TFormCard::open(core::TMasterData& md, QMdiArea* frame) {
    auto* window = new TFormCard(md);
    ui::TDataWindow::openInFrame(frame, window, true);
    // Set again here because the constructor's setFocus ran before the window was in the frame.
    window->m_firstName->setFocus();
}

}  // namespace chronodex::masterdata
