/*
 * Shows and edits one punch day at a time, with the values computed from it and an explanation of
 * each. The PunchEditor holds the day, its table and its rules; the widgets write into that table,
 * and the editor's viewChanged signal brings control back to showView, which repaints the computed
 * side. Two navigators act on the same table and both pass through navigate, so moving, saving and
 * deleting follow the editor's rules. explain remembers the last value asked about, and showView
 * asks again, so the explanation follows the day. The editor must be open before the widgets are
 * built, and closing goes through its canClose.
 */
#include "tformpunch.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/masterdata.h"
#include "core/windows/tbrdateform.h"
#include "db/table.h"
#include "tables/journaltext.h"
#include "ui/dbcheckbox.h"
#include "ui/dbcombobox.h"
#include "ui/dbedit.h"
#include "ui/dblookupcombo.h"
#include "ui/prompts.h"
#include "ui/uicolors.h"

namespace chronodex::punch {

namespace {

// Colours of the day's state and the lateness values. 0x80FFFF is a colour value in the old
// platform's blue-green-red order: light yellow.
const QColor kLightYellow(0xFF, 0xFF, 0x80);
const QColor kGreen(0x00, 0x80, 0x00);

// Sets colour and weight together, so a call without the last argument also takes bold away. That
// is how the status panel returns to normal weight when the day leaves an error state.
void paintText(QLabel* label, const QColor& colour, bool bold = false) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
}

// The minimum width and the sunken frame keep the place of a value visible while its text is
// empty.
QLabel* valueLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setMinimumWidth(44);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

// Twelve slots in the order of the day: 0 is the start, 11 the end, odd slots 1 to 9 the
// departures and even slots 2 to 10 the returns. buildTimes uses the slot as grid row, and
// explainFocusedField works out the break number from it, so the order cannot change alone.
const char* const kTimeCaptions[12] = {"Deb jour", "Sortie 1", "Entrée 1", "Sortie 2",
                                       "Entrée 2", "Sortie 3", "Entrée 3", "Sortie 4",
                                       "Entrée 4", "Sortie 5", "Entrée 5", "Fin jour"};
// Table fields for the same twelve slots; entry i here must match caption i above.
const char* const kTimeFields[12] = {"Deb_jour", "Out1", "In1", "Out2", "In2", "Out3",
                                     "In3",      "Out4", "In4", "Out5", "In5", "Fin_jour"};

}  // namespace

// --- Search boxes ------------------------------------------------------------------------------

PunchSearchBox::PunchSearchBox(const QString& placeholder, QWidget* parent)
    : QLineEdit(placeholder, parent), m_placeholder(placeholder) {
    // textEdited fires for typing and not for setText, so putting the placeholder back does not
    // count as typing and leaves the search button alone.
    connect(this, &QLineEdit::textEdited, this, [this] { emit typed(); });
}

// The placeholder is real text in the box, not Qt's own placeholder property. The criterion is
// emptied with it, so a box left alone adds nothing to the search.
void PunchSearchBox::showPlaceholder() {
    setText(m_placeholder);
    setModified(false);
    m_criterion.clear();
}

// A click empties the box so that typing starts afresh. The stored criterion is left as it is
// until the focus leaves.
void PunchSearchBox::mousePressEvent(QMouseEvent* event) {
    clear();
    QLineEdit::mousePressEvent(event);
}

void PunchSearchBox::mouseDoubleClickEvent(QMouseEvent* event) {
    clear();
    QLineEdit::mouseDoubleClickEvent(event);
}

// Typed text becomes the criterion here, trimmed: " 12 " is kept as "12". BtnSearchClick reads
// criterion() and not the text, so what is typed counts once the box has lost the focus. An empty
// box gets its placeholder back and loses its criterion; text that was not modified keeps the
// earlier one.
void PunchSearchBox::focusOutEvent(QFocusEvent* event) {
    if (!text().trimmed().isEmpty() && isModified())
        m_criterion = text().trimmed();
    else if (text().trimmed().isEmpty() || text() == m_placeholder)
        showPlaceholder();
    QLineEdit::focusOutEvent(event);
}

// --- The window --------------------------------------------------------------------------------

TFormPunch::TFormPunch(core::TMasterData& md, core::TBrDateForm* picker, QWidget* parent)
    : ui::TDataWindow(md, parent),
      m_md(md),
      m_picker(picker),
      m_editor(std::make_unique<PunchEditor>(md.database(), md.dateFormat(), md.WeekdayNames)) {
    // The order matters from here on: the store is opened, the editor gets its questions, the
    // widgets are built on its table, and the signals are connected last. Since the signals come
    // after the opening, showView is called by hand for the first display. An opening error is
    // held back until the window is complete.
    setWindowTitle(QStringLiteral("Punch"));
    const db::DbError e = m_editor->open();
    // The editor decides when to ask and the window only supplies the question box. Anything but a
    // clear yes or no is returned as Cancel.
    m_editor->setSaveQuestion([this] {
        switch (ui::prompts().questionWithCancel(
            this, QStringLiteral("Enregistrer les modifications"),
            QStringLiteral("Enregistrer les modifications avant de continuer ?"))) {
            case ui::PromptAnswer::Yes:
                return PunchEditor::Answer::Yes;
            case ui::PromptAnswer::No:
                return PunchEditor::Answer::No;
            case ui::PromptAnswer::Cancel:
                break;
        }
        return PunchEditor::Answer::Cancel;
    });
    m_editor->setDeleteQuestion([this] {
        return ui::prompts().warningOkCancel(this, QStringLiteral("Supprimer"),
                                             QStringLiteral("Si vous continuer, des données seront purger"));
    });
    buildWindow();
    setMainTable(&m_editor->TblPunch());
    setStatusLabel(QStringLiteral("Punch"));
    // The delete question set on the editor above is the one that is asked; a confirmation in the
    // navigator as well would ask twice.
    navigator()->setDeleteConfirmation(nullptr);
    navigator()->setAction([this](ui::TDBNavPlus::NavButton b) { return navigate(b); });
    connect(m_editor.get(), &PunchEditor::viewChanged, this, &TFormPunch::showView);
    connect(m_editor.get(), &PunchEditor::failed, this,
            [this](const QString& message) { ui::showError(this, message); });
    // F2 explains the value computed from the field being typed in.
    auto* why = new QShortcut(QKeySequence(Qt::Key_F2), this);
    // Limits F2 to the focus being inside this window, so other windows in the frame can use the
    // key for themselves.
    why->setContext(Qt::WidgetWithChildrenShortcut);
    connect(why, &QShortcut::activated, this, &TFormPunch::explainFocusedField);
    showView();
    setFocusProxy(m_times[0]);
    // Shown last, so that the message comes up over a window whose widgets and signals are all in
    // place.
    if (e)
        ui::showError(this, e.message);
}

TFormPunch::~TFormPunch() = default;

// The setting can be read only while the tables are open. Without them, or with another value than
// "EN", the explanations are in French.
bool TFormPunch::english() const {
    return m_md.tablesOpen() &&
           m_md.TblSystem().value(QStringLiteral("Lang_id")).toText() == QLatin1String("EN");
}

// Lays out the navigator and search bar on top, then four columns: the day, its times, its rules
// and the explanation, which takes the spare width.
void TFormPunch::buildWindow() {
    auto* column = new QVBoxLayout(fieldArea());
    column->setContentsMargins(6, 6, 6, 6);

    // A second navigator with captions, on the same table as the frame's own. It needs the same
    // action and the same absence of confirmation, otherwise the two would behave differently for
    // the same button.
    m_nav2 = new ui::TDBNavPlus(fieldArea());
    m_nav2->setCaptions({QStringLiteral("Début"), QStringLiteral("Précedent"), QStringLiteral("Suivant"),
                         QStringLiteral("Fin"), QStringLiteral("Insèrer"), QStringLiteral("Effacer"),
                         QStringLiteral("Modifier"), QStringLiteral("Accepter"), QStringLiteral("Défaire"),
                         QStringLiteral("Actualiser")});
    m_nav2->setHints(
        {QStringLiteral("Première"), QStringLiteral("Enregistrement précedent"),
         QStringLiteral("Enregistrement Suivant"), QStringLiteral("Fin"),
         QStringLiteral("Insèrer un enregistrement"), QStringLiteral("Effacer un enregistrement"),
         QStringLiteral("Modifier l'enregistrement"), QStringLiteral("Accepter les modifications"),
         QStringLiteral("Défaire les modifications"), QStringLiteral("Actualiser")});
    m_nav2->setSpacing(-1);
    m_nav2->setTable(&m_editor->TblPunch());
    m_nav2->setDeleteConfirmation(nullptr);
    m_nav2->setAction([this](ui::TDBNavPlus::NavButton b) { return navigate(b); });
    connect(m_nav2, &ui::TDBNavPlus::clicked, this, [this] { refreshStatus(); });
    // The status is refreshed after a failure too, since the table may not be in the state the
    // button was meant to bring.
    connect(m_nav2, &ui::TDBNavPlus::failed, this, [this](const QString& message) {
        ui::showError(this, message);
        refreshStatus();
    });
    auto* top = new QHBoxLayout;
    top->addWidget(m_nav2, 1);
    top->addWidget(buildSearchBar());
    column->addLayout(top);

    auto* body = new QHBoxLayout;
    body->addWidget(buildDay());
    body->addWidget(buildTimes());
    body->addWidget(buildRules());
    body->addWidget(buildWhyPanel(), 1);
    column->addLayout(body, 1);
}

// Builds the three boxes in the order date, branch, employee, which is the order in which
// BtnSearchClick hands their criteria to readSearch.
QWidget* TFormPunch::buildSearchBar() {
    auto* bar = new QWidget(fieldArea());
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // The pattern in the letters the clerk reads ("jj-mm-aa"), not the setting's ("j-m-a").
    const QString formatText = m_md.dateFormat().shortDatePattern();
    const QString placeholders[3] = {formatText, QStringLiteral("Succ"), QStringLiteral("Num Emp")};
    for (int i = 0; i < 3; ++i) {
        m_search[i] = new PunchSearchBox(placeholders[i], bar);
        // Wide enough for its placeholder, which is the box's only caption.
        const int width = std::max(i == 0 ? 90 : 70, m_search[i]->fontMetrics().horizontalAdvance(placeholders[i]) + 24);
        m_search[i]->setMinimumWidth(width);
        m_search[i]->setMaximumWidth(width);
        // The button is created after this loop. The lambda captures the window and reads the
        // member when the signal comes, so it finds the button by then.
        connect(m_search[i], &PunchSearchBox::typed, this, [this] { m_searchButton->setEnabled(true); });
        row->addWidget(m_search[i]);
        bindKeys(m_search[i]);
    }
    m_searchButton = new QPushButton(QStringLiteral("Recheche"), bar);
    // Stays off until something is typed, and goes off again after a search that was carried
    // through.
    m_searchButton->setEnabled(false);
    connect(m_searchButton, &QPushButton::clicked, this, &TFormPunch::BtnSearchClick);
    row->addWidget(m_searchButton);
    m_historyButton = new QPushButton(QStringLiteral("Hi&storique"), bar);
    connect(m_historyButton, &QPushButton::clicked, this, &TFormPunch::BtnHistoryClick);
    row->addWidget(m_historyButton);
    return bar;
}

// Builds the identity of the day: date, branches, model, department and employee. The row counter
// r is shared with the lookup helper, so the order of the calls is the order on screen.
QWidget* TFormPunch::buildDay() {
    auto* box = new QWidget(fieldArea());
    auto* grid = new QGridLayout(box);
    db::Table* t = &m_editor->TblPunch();
    int r = 0;

    m_date = new ui::TDBEdit(t, QStringLiteral("Date_trav"), ui::TDBEdit::Kind::Date, box);
    m_date->setDateFormat(&m_md.dateFormat());
    // The mask takes the separator of the installation: with "-" it becomes "99-99-99;_", where
    // "_" marks the places still to be typed.
    m_date->setInputMask(
        QStringLiteral("99/99/99;_").replace(QLatin1Char('/'), m_md.dateFormat().separator()));
    m_date->setMaximumWidth(90);
    m_calendar = new QToolButton(box);
    m_calendar->setText(QStringLiteral("..."));
    m_calendar->setToolTip(QStringLiteral("Calendrier"));
    connect(m_calendar, &QToolButton::clicked, this, &TFormPunch::calendarClick);
    m_weekday = new QLabel(box);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_date);
    dateRow->addWidget(m_calendar);
    dateRow->addWidget(m_weekday);
    dateRow->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Date trav."), box), r, 0);
    grid->addLayout(dateRow, r++, 1);

    // The caption uses r as it stands and the field then advances it, which keeps the two on one
    // row. Captions go through UTF-8 because of their accents; field names are plain ASCII. The
    // lists stay empty here and are filled by refillLists.
    const auto lookup = [&](const char* caption, const char* field) {
        auto* combo = new ui::TDBLookupCombo(t, QString::fromLatin1(field), box);
        combo->setMinimumWidth(140);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), box), r, 0);
        grid->addWidget(combo, r++, 1);
        bindKeys(combo);
        return combo;
    };
    m_numSucc = lookup("Num succ", "Num_succ");
    m_succRsp = lookup("Succ resp", "Succ_rsp");
    m_modele = lookup("Modèle", "Modele");
    m_numDep = lookup("Num dept", "Num_dep");
    m_depName = new QLabel(box);
    grid->addWidget(m_depName, r++, 1);
    m_numEmp = lookup("Num emp", "Num_emp");
    m_numCar = new QLabel(box);
    grid->addWidget(new QLabel(QStringLiteral("Num carte"), box), r, 0);
    grid->addWidget(m_numCar, r++, 1);
    m_names = new QLabel(box);
    grid->addWidget(m_names, r++, 1);
    grid->setRowStretch(r, 1);
    bindKeys(m_date);
    return box;
}

// Makes a "?" button tied to one computed value. absence is the number of the break, 1 to 5, or 0
// for a value that belongs to no break.
QToolButton* TFormPunch::whyButton(PunchWhy what, int absence) {
    auto* b = new QToolButton(fieldArea());
    b->setText(QStringLiteral("?"));
    b->setToolTip(QStringLiteral("Pourquoi ? (F2 dans le champ)"));
    // Without focus of its own, the button leaves the cursor in the field being typed in when it
    // is clicked.
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QToolButton::clicked, this, [this, what, absence] { explain(what, absence); });
    return b;
}

// Puts the twelve times on rows 0 to 11, with the computed values beside the time they come from
// and the totals on row 12.
QWidget* TFormPunch::buildTimes() {
    auto* box = new QWidget(fieldArea());
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(4);
    db::Table* t = &m_editor->TblPunch();
    for (int i = 0; i < 12; ++i) {
        m_times[i] = new ui::TDBEdit(t, QString::fromLatin1(kTimeFields[i]), ui::TDBEdit::Kind::Time, box);
        m_times[i]->setMaximumWidth(60);
        grid->addWidget(new QLabel(QString::fromUtf8(kTimeCaptions[i]), box), i, 0);
        grid->addWidget(m_times[i], i, 1);
        bindKeys(m_times[i]);
    }
    m_roundedStart = valueLabel(box);
    grid->addWidget(m_roundedStart, 0, 2);
    grid->addWidget(whyButton(PunchWhy::RoundedStart, 0), 0, 3);
    m_entryLateness = valueLabel(box);
    grid->addWidget(new QLabel(QStringLiteral("Retard début"), box), 0, 4);
    grid->addWidget(m_entryLateness, 0, 5);
    grid->addWidget(whyButton(PunchWhy::EntryLateness, 0), 0, 6);
    for (int k = 0; k < 5; ++k) {
        // Break k takes two rows: k = 0 gives departure row 1 and return row 2, k = 4 gives rows 9
        // and 10. The lateness sits on the return row. The buttons receive k + 1, as breaks are
        // numbered from 1 for the explanation.
        const int out = 1 + 2 * k;
        m_departures[k] = valueLabel(box);
        grid->addWidget(m_departures[k], out, 2);
        m_adjusted[k] = valueLabel(box);
        grid->addWidget(m_adjusted[k], out + 1, 2);
        grid->addWidget(whyButton(PunchWhy::AdjustedReturn, k + 1), out + 1, 3);
        m_breakLateness[k] = valueLabel(box);
        grid->addWidget(new QLabel(QStringLiteral("Retard %1").arg(k + 1), box), out + 1, 4);
        grid->addWidget(m_breakLateness[k], out + 1, 5);
        grid->addWidget(whyButton(PunchWhy::BreakLateness, k + 1), out + 1, 6);
    }
    m_roundedEnd = valueLabel(box);
    grid->addWidget(m_roundedEnd, 11, 2);
    grid->addWidget(whyButton(PunchWhy::RoundedEnd, 0), 11, 3);

    m_workedHours = valueLabel(box);
    m_premiumHours = valueLabel(box);
    QFont big = m_workedHours->font();
    big.setPointSizeF(big.pointSizeF() * 1.2);
    big.setBold(true);
    m_workedHours->setFont(big);
    grid->addWidget(new QLabel(QStringLiteral("Hres travaillées"), box), 12, 0, 1, 2);
    grid->addWidget(m_workedHours, 12, 2);
    grid->addWidget(whyButton(PunchWhy::WorkedHours, 0), 12, 3);
    grid->addWidget(new QLabel(QStringLiteral("Hres prime"), box), 12, 4);
    grid->addWidget(m_premiumHours, 12, 5);
    grid->addWidget(whyButton(PunchWhy::PremiumHours, 0), 12, 6);
    grid->setRowStretch(13, 1);
    return box;
}

// Builds the rules stored with the day. The three helpers share r, so check boxes, lists and
// numbers follow one another in call order; a check box spans both columns because it carries its
// own caption.
QWidget* TFormPunch::buildRules() {
    auto* box = new QWidget(fieldArea());
    auto* grid = new QGridLayout(box);
    db::Table* t = &m_editor->TblPunch();
    int r = 0;
    const auto check = [&](const char* caption, const char* field) {
        auto* c = new ui::TDBCheckBox(t, QString::fromLatin1(field), QString::fromUtf8(caption), box);
        grid->addWidget(c, r++, 0, 1, 2);
        bindKeys(c);
    };
    check("Exclure exportation", "CExclure");
    check("Dîn. 30 minutes", "CDin_30");
    check("Dîner 30 payé", "CDin_paye");
    check("Hre Dîner payé", "CDin_paye2");
    check("Profil début", "CProfil_deb");
    check("Profil fin", "CProfil_fin");
    const auto combo = [&](const char* caption, const char* field, const QStringList& items) {
        auto* c = new ui::TDBComboBox(t, QString::fromLatin1(field), items, box);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), box), r, 0);
        grid->addWidget(c, r++, 1);
        bindKeys(c);
    };
    combo("Deb arrond.", "Deb_arrond",
          {QStringLiteral("D"), QStringLiteral("H"), QStringLiteral("Q"), QStringLiteral("N"),
           QStringLiteral("P")});
    // The end offers one choice fewer than the start: "P" is in the first list only.
    combo("Fin arrond.", "Fin_arrond",
          {QStringLiteral("D"), QStringLiteral("H"), QStringLiteral("Q"), QStringLiteral("N")});
    const auto number = [&](const char* caption, const char* field) {
        auto* e = new ui::TDBEdit(t, QString::fromLatin1(field), ui::TDBEdit::Kind::Integer, box);
        e->setMaximumWidth(60);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), box), r, 0);
        grid->addWidget(e, r++, 1);
        bindKeys(e);
    };
    number("Min. avant", "Min_av");
    number("Min. après", "Min_ap");
    number("Min. extra", "Min_extra");
    number("Retard ", "Ret_ent_man");
    number("Pçn manqué", "Pcn_manque");
    grid->setRowStretch(r, 1);
    return box;
}

QWidget* TFormPunch::buildWhyPanel() {
    auto* group = new QGroupBox(QStringLiteral("Pourquoi ?"), fieldArea());
    auto* column = new QVBoxLayout(group);
    m_whyChoice = new QComboBox(group);
    const auto add = [&](const QString& text, PunchWhy what, int absence) {
        // One integer holds both the value and the break, which works because the break number
        // stays below 10. A value numbered 3 with break 2 is stored as 32, then split again as 32
        // / 10 = 3 and 32 % 10 = 2. explain builds the same code to find the item, so the two must
        // change together.
        m_whyChoice->addItem(text, QVariant::fromValue(int(what) * 10 + absence));
    };
    add(QStringLiteral("Hres travaillées"), PunchWhy::WorkedHours, 0);
    add(QStringLiteral("Hres prime"), PunchWhy::PremiumHours, 0);
    add(QStringLiteral("Début arrondi"), PunchWhy::RoundedStart, 0);
    add(QStringLiteral("Fin arrondie"), PunchWhy::RoundedEnd, 0);
    add(QStringLiteral("Retard début"), PunchWhy::EntryLateness, 0);
    for (int k = 1; k <= 5; ++k)
        add(QStringLiteral("Retour compté %1").arg(k), PunchWhy::AdjustedReturn, k);
    for (int k = 1; k <= 5; ++k)
        add(QStringLiteral("Retard %1").arg(k), PunchWhy::BreakLateness, k);
    // activated is emitted for a choice made by the user and not when explain moves the index, so
    // the two do not call each other in a loop.
    connect(m_whyChoice, &QComboBox::activated, this, [this](int index) {
        const int code = m_whyChoice->itemData(index).toInt();
        explain(PunchWhy(code / 10), code % 10);
    });
    m_whyText = new QPlainTextEdit(group);
    m_whyText->setReadOnly(true);
    m_whyText->setMinimumWidth(320);
    m_whyText->setPlaceholderText(
        QStringLiteral("Choisissez une valeur ou cliquez sur « ? » à côté d'elle pour voir la règle qui l'a "
                       "décidée et les valeurs utilisées."));
    column->addWidget(m_whyChoice);
    column->addWidget(m_whyText, 1);
    bindKeys(m_whyChoice, ui::KeyNavigation::EnterOnly);
    return group;
}

// --- Showing the day ---------------------------------------------------------------------------

void TFormPunch::refillLists() {
    // The lists depend on the branch and on whether the day is new, so they are rebuilt when one
    // of these changes. Moving between stored days of one branch keeps them, while inserting a day
    // refills them. The count test forces the first filling.
    const qint32 branch = m_editor->day().Num_succ;
    const bool newDay = m_editor->TblPunch().state() == db::Table::State::Insert;
    if (branch == m_listsBranch && newDay == m_listsForNewDay && m_numSucc->count() > 0)
        return;
    m_listsBranch = branch;
    m_listsForNewDay = newDay;
    QList<ui::LookupEntry> branches;
    for (qint32 b : m_editor->branches())
        branches.append(ui::LookupEntry{db::Value(b), {QString::number(b)}});
    m_numSucc->setEntries(branches);
    m_succRsp->setEntries(branches);
    QList<ui::LookupEntry> deps;
    for (const auto& [n, name] : m_editor->departments())
        deps.append(ui::LookupEntry{db::Value(n), {QString::number(n), name}});
    m_numDep->setEntries(deps);
    // A new day may take any model and any card; a stored day those of its branch.
    QList<ui::LookupEntry> models;
    QList<ui::LookupEntry> cards;
    const QList<qint32> wanted = newDay ? m_editor->branches() : QList<qint32>{branch};
    for (qint32 b : wanted) {
        // Branches may share a model name, so a name already listed is skipped: "A" in two
        // branches appears once.
        for (const QString& m : m_editor->branchModels(b))
            if (std::none_of(models.begin(), models.end(),
                             [&](const ui::LookupEntry& e) { return e.key.toText() == m; }))
                models.append(ui::LookupEntry{db::Value(m), {m}});
        // The entry is keyed by employee number, the value that goes into the day; the department
        // and the names are there to recognise the person.
        for (const StoredCard& c : m_editor->branchCards(b))
            cards.append(ui::LookupEntry{
                db::Value(c.Num_emp),
                {QString::number(c.Num_emp), QString::number(c.Num_dep), c.calc.Prenom, c.calc.Nom}});
    }
    m_modele->setEntries(models);
    m_numEmp->setEntries(cards);
}

// Repaints what is computed or derived from the day; the fields bound to the table are not written
// here. The lists are brought up to date first, as the day may belong to another branch than the
// one shown before.
void TFormPunch::showView() {
    refillLists();
    const PunchDayView& v = m_editor->view();
    m_roundedStart->setText(v.roundedStart);
    m_roundedEnd->setText(v.roundedEnd);
    for (int k = 0; k < 5; ++k) {
        m_departures[k]->setText(v.departures[k]);
        m_adjusted[k]->setText(v.adjustedReturns[k]);
        // Zero is shown as a number in black; red is kept for a lateness above zero. The same rule
        // holds for the entry lateness below.
        m_breakLateness[k]->setText(QString::number(v.breakLateness[k]));
        paintText(m_breakLateness[k], v.breakLateness[k] > 0 ? ui::alarmRed() : QColor(Qt::black));
    }
    m_entryLateness->setText(QString::number(v.entryLateness));
    paintText(m_entryLateness, v.entryLateness > 0 ? ui::alarmRed() : QColor(Qt::black));
    m_workedHours->setText(v.workedHours);
    m_premiumHours->setText(v.premiumHours);
    m_weekday->setText(v.weekday);
    m_numCar->setText(v.cardNumber);
    // The trim removes the joining space when one of the two names is missing.
    m_names->setText((v.firstName + QLatin1Char(' ') + v.lastName).trimmed());
    m_depName->setText(m_editor->departmentName(m_editor->day().Num_dep));

    // The day's state: the status panel and the colours of the rounded start and end and of
    // the worked hours.
    QColor start = Qt::black, end = Qt::black, hours = Qt::black;
    // An authorisation state colours only the end of the day it concerns and leaves the hours
    // black; the other states colour all three values alike.
    switch (v.state) {
        case PunchDayState::AuthorisationStart:
            start = Qt::blue;
            break;
        case PunchDayState::AuthorisationEnd:
            end = Qt::blue;
            break;
        case PunchDayState::Modified:
            start = end = hours = kLightYellow;
            break;
        case PunchDayState::Error:
            start = end = hours = Qt::red;
            break;
        case PunchDayState::Original:
            start = end = hours = kGreen;
            break;
    }
    paintText(m_roundedStart, start);
    paintText(m_roundedEnd, end);
    paintText(m_workedHours, hours, true);
    // A day of a closed date is shown as it was paid: its fields take no typing.
    const bool closed = m_editor->readOnly();
    // Editing is switched both ways on each call, so moving from a closed day to an open one gives
    // the fields back.
    for (ui::TDBEdit* edit : m_times)
        edit->setReadOnly(closed);
    m_date->setReadOnly(closed);
    // The lookup lists are disabled as a whole, where the text fields above only refuse typing.
    // The casts are there because the list needs one common pointer type.
    for (QWidget* box :
         {static_cast<QWidget*>(m_numSucc), static_cast<QWidget*>(m_succRsp), static_cast<QWidget*>(m_modele),
          static_cast<QWidget*>(m_numDep), static_cast<QWidget*>(m_numEmp)})
        box->setEnabled(!closed);
    // For a closed day the text about the closing takes the place of the state's text, while the
    // colour of the panel still follows the state.
    setStatusText(closed ? m_editor->closedText() : v.stateText);
    QLabel* panel = statusPanelLabel(3);
    switch (v.state) {
        case PunchDayState::AuthorisationStart:
        case PunchDayState::AuthorisationEnd:
            paintText(panel, Qt::blue, true);
            break;
        case PunchDayState::Modified:
            paintText(panel, Qt::yellow);
            break;
        case PunchDayState::Error:
            paintText(panel, Qt::red, true);
            break;
        case PunchDayState::Original:
            paintText(panel, palette().color(QPalette::WindowText));
            break;
    }
    // Repeats the last question on the new values, so the text does not go on describing the
    // previous day or the time before an edit. Nothing is written until a first explanation has
    // been asked for.
    if (m_whyShown)
        explain(m_whyWhat, m_whyAbsence);
}

// Picks the explanation from the field that has the focus. A field that is not one of the twelve
// times, or a focus elsewhere, gives the worked hours.
void TFormPunch::explainFocusedField() {
    auto* edit = qobject_cast<ui::TDBEdit*>(focusWidget());
    // The typed text goes into the table first, so that the explanation uses it. If the field
    // refuses it, there is nothing to explain yet.
    if (edit && !edit->commit())
        return;
    const auto slot = std::find(m_times.begin(), m_times.end(), edit);
    const int i = slot == m_times.end() ? -1 : int(slot - m_times.begin());
    // The two ends are tested before the parity, since slot 11 is odd and would otherwise pass for
    // a sixth break. Slot 4, the second return, gives 4 / 2 = 2; slot 3, the second departure,
    // gives (3 + 1) / 2 = 2.
    if (i == 0)
        explain(PunchWhy::RoundedStart);
    else if (i == 11)
        explain(PunchWhy::RoundedEnd);
    else if (i > 0 && i % 2 == 0)
        explain(PunchWhy::AdjustedReturn, i / 2);
    else if (i > 0)
        explain(PunchWhy::BreakLateness, (i + 1) / 2);
    else
        explain(PunchWhy::WorkedHours);
}

// Stores what was asked, so that showView can repeat it, then aligns the list and writes the text.
// It is the common end of the "?" buttons, the list, F2 and the refresh.
void TFormPunch::explain(PunchWhy what, int absence) {
    m_whyWhat = what;
    m_whyAbsence = absence;
    m_whyShown = true;
    const int code = int(what) * 10 + absence;
    const int index = m_whyChoice->findData(code);
    if (index >= 0 && index != m_whyChoice->currentIndex()) {
        // The list only follows the question here, so its signals are held while the index moves.
        const QSignalBlocker block(m_whyChoice);
        m_whyChoice->setCurrentIndex(index);
    }
    // A day may have no model or no card. The pointers are tested before a member's address is
    // taken, and null is passed on for whichever is absent.
    const StoredModel* model = m_editor->model();
    const StoredCard* card = m_editor->card();
    // Read once, so that the explanation is built and written out in the same language.
    const bool en = english();
    const PunchExplanation x =
        explainPunchValue(m_editor->engine(), m_editor->day(), model ? &model->rules : nullptr,
                          card ? &card->calc : nullptr, what, absence, en);
    m_whyText->setPlainText(x.text(en));
}

// --- Navigation, search, closing ---------------------------------------------------------------

db::DbError TFormPunch::navigate(ui::TDBNavPlus::NavButton which) {
    using Nav = ui::TDBNavPlus;
    PunchEditor& ed = *m_editor;
    // Moves, insertions, deletions and saving go to the editor and not straight to the table, so
    // its questions and checks apply. Starting an edit is the exception and calls the table
    // directly. The error is returned to the navigator, not shown here.
    switch (which) {
        case Nav::First:
            return ed.first();
        case Nav::Prior:
            return ed.prior();
        case Nav::Next:
            return ed.next();
        case Nav::Last:
            return ed.last();
        case Nav::Insert:
            return ed.insert();
        case Nav::Delete:
            return ed.deleteDay();
        case Nav::Edit:
            return ed.TblPunch().edit();
        case Nav::Post:
            return ed.post();
        case Nav::Cancel:
            ed.cancel();
            return {};
        case Nav::Refresh:
            return ed.refresh();
    }
    return {};
}

void TFormPunch::DBNavigator1Click(ui::TDBNavPlus::NavButton) {
    // The held changes are settled by the save question, never by an automatic post.
    refreshStatus();
}

// Writes the journal of the day into the explanation panel, and puts a read error there too
// instead of opening a box. The panel is shared, so the next explanation replaces this text.
void TFormPunch::BtnHistoryClick() {
    QList<tables::JournalEntry> entries;
    if (db::DbError e = m_editor->history(&entries)) {
        m_whyText->setPlainText(e.message);
        return;
    }
    m_whyText->setPlainText(
        entries.isEmpty()
            ? QStringLiteral("Historique : aucune modification de cette journée n'est au journal.")
            : QStringLiteral("Historique de la journée :\n") + tables::journalText(entries));
}

void TFormPunch::BtnSearchClick() {
    QString error;
    // The criteria are read as a whole before anything moves: if one of them cannot be read, the
    // error is shown and the day on screen stays.
    const std::optional<PunchSearch> criteria =
        PunchEditor::readSearch(m_search[0]->criterion(), m_search[1]->criterion(), m_search[2]->criterion(),
                                m_md.dateFormat(), &error);
    if (!criteria) {
        ui::showError(this, error);
        return;
    }
    // The search can be given up without an error. The button then stays on, so the same criteria
    // can be tried again; otherwise it goes off until something is typed.
    bool abandoned = false;
    if (db::DbError e = m_editor->search(*criteria, &abandoned))
        ui::showError(this, e.message);
    refreshStatus();
    if (!abandoned)
        m_searchButton->setEnabled(false);
}

void TFormPunch::calendarClick() {
    // Declared outside the test so that a dialog made here lives until the function returns. A
    // dialog received from the caller is borrowed and is not deleted.
    std::unique_ptr<core::TBrDateForm> own;
    core::TBrDateForm* picker = m_picker;
    if (!picker) {
        own = std::make_unique<core::TBrDateForm>(this);
        picker = own.get();
    }
    const QDate current = m_editor->TblPunch().value(QStringLiteral("Date_trav")).toDate();
    // Opens on the date of the day, or on today when the day has none yet.
    picker->setDate(current.isValid() ? current : QDate::currentDate());
    if (picker->exec() != QDialog::Accepted)
        return;
    db::Table& t = m_editor->TblPunch();
    // The table has to be in edit state before a field can be set, so a failure here skips the
    // assignment. The new date is held with the other changes and is not posted.
    db::DbError e = t.edit();
    if (!e)
        e = t.setValue(QStringLiteral("Date_trav"), picker->date());
    if (e)
        ui::showError(this, e.message);
}

// The day being edited is held in the editor, not posted by the frame: a store that closes under
// the window drops what was not saved (posting it alone would leave its records behind), and the
// editor opens again on the new store at its last day.
void TFormPunch::releaseStore() {
    m_editor->cancel();
    m_editor->close();
}

// If the store cannot be opened, the error goes back before any widget is touched. Otherwise the
// display is rebuilt by hand from the day the editor opened on.
db::DbError TFormPunch::reopenStore() {
    if (db::DbError e = m_editor->open())
        return e;
    refillLists();
    showView();
    return {};
}

void TFormPunch::closeEvent(QCloseEvent* event) {
    // The field being typed in writes its text first, so that the question knows of it.
    if (auto* edit = qobject_cast<ui::TDBEdit*>(focusWidget()))
        edit->commit();
    db::DbError error;
    // A refusal can come with an error or without one, and only the first needs a message. In both
    // cases the event is ignored, which keeps the window and its changes.
    if (!m_editor->canClose(&error)) {
        if (error)
            ui::showError(this, error.message);
        event->ignore();
        return;
    }
    // The editor is closed only once the closing is certain, as an ignored event must leave a
    // window that still works.
    m_editor->close();
    event->accept();
}

// The picker may be null, in which case calendarClick makes its own. One that is given stays the
// caller's and must outlive the window.
void TFormPunch::open(core::TMasterData& md, QMdiArea* frame, core::TBrDateForm* picker) {
    auto* window = new TFormPunch(md, picker);
    ui::TDataWindow::openInFrame(frame, window, true);
    // Comes after the window has been placed in the frame, so that typing starts in the first time
    // of the day.
    window->m_times[0]->setFocus();
}

}  // namespace chronodex::punch
