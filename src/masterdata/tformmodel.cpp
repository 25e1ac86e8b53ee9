/*
 * Builds a page of controls bound to the fields of one Model.DB record and lets the clerk try the
 * edited rules before storing them. The constructor opens the table, creates the controls group by
 * group through GroupBuilder, and then uses their creation order for key handling, tab order and
 * initial focus. Every builder fills the same control map and order list, so a control made
 * outside a builder would be missing from both. simulate() passes the current row, posted or not,
 * to a TFormSimul dialog, then stores, cancels or keeps the edit according to the choice made
 * there.
 */
#include "tformmodel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "core/windows/tdlgenterdate.h"
#include "core/windows/tformmain.h"
#include "db/table.h"
#include "tformsimul.h"
#include "ui/dbcheckbox.h"
#include "ui/dbcombobox.h"
#include "ui/dbedit.h"
#include "ui/prompts.h"

namespace chronodex::masterdata {

namespace {

using Kind = ui::TDBEdit::Kind;

// Builds the controls of one group: rows of a caption and its controls in a grid.
class GroupBuilder {
public:
    // The builder owns nothing: the box belongs to its Qt parent, while the control map and the
    // order list belong to the caller and must outlive the builder.
    GroupBuilder(db::Table* table, QMap<QString, QWidget*>* controls, QList<QWidget*>* order,
                 const QString& title, QWidget* parent)
        : m_table(table),
          m_controls(controls),
          m_order(order),
          m_box(new QGroupBox(title, parent)),
          m_grid(new QGridLayout(m_box)) {
        m_grid->setVerticalSpacing(2);
        m_grid->setContentsMargins(6, 4, 6, 4);
    }
    QGroupBox* box() const { return m_box; }
    QGridLayout* grid() const { return m_grid; }

    QWidget* edit(const char* field, Kind kind, int width = 60) {
        auto* e = new ui::TDBEdit(m_table, QString::fromLatin1(field), kind, m_box);
        e->setFixedWidth(width);
        return keep(field, e);
    }
    QWidget* check(const char* field, const char* caption) {
        return keep(field, new ui::TDBCheckBox(m_table, QString::fromLatin1(field),
                                               QString::fromUtf8(caption), m_box));
    }
    QWidget* list(const char* field, const QStringList& items) {
        auto* box = new ui::TDBComboBox(m_table, QString::fromLatin1(field), items, m_box);
        box->setFixedWidth(60);
        return keep(field, box);
    }
    void label(int row, int column, const char* text) {
        m_grid->addWidget(new QLabel(QString::fromUtf8(text), m_box), row, column);
    }
    // A caption and up to two controls on one row.
    void row(const char* caption, QWidget* a, QWidget* b = nullptr) {
        // Read before the caption is added, because adding it makes the grid grow. An empty
        // QGridLayout already reports one row, so the first call fills row 1, the next row 2, and
        // row 0 stays empty.
        const int r = m_grid->rowCount();
        label(r, 0, caption);
        m_grid->addWidget(a, r, 1, Qt::AlignLeft);
        if (b)
            m_grid->addWidget(b, r, 2, Qt::AlignLeft);
    }

private:
    // Registers a control under its field name and at the end of the tab order. A field name used
    // twice would replace the earlier map entry but leave both widgets in the order list, so each
    // field gets one control.
    QWidget* keep(const char* field, QWidget* w) {
        m_controls->insert(QString::fromLatin1(field), w);
        m_order->append(w);
        return w;
    }

    db::Table* m_table;
    QMap<QString, QWidget*>* m_controls;
    QList<QWidget*>* m_order;
    // Must stay declared before m_grid: members are initialised in declaration order, and the grid
    // is constructed on this box.
    QGroupBox* m_box;
    QGridLayout* m_grid;
};

}  // namespace

TFormModel::TFormModel(core::TMasterData& md, QWidget* parent)
    : ui::TDataWindow(md, parent),
      m_data(md),
      m_table(std::make_unique<db::Table>(md.database(), QStringLiteral("Model.DB"))) {
    setWindowTitle(QStringLiteral("Model"));
    auto* bar = new QHBoxLayout(topBar());
    m_simulate = new QPushButton(QStringLiteral("&Simuler…"), topBar());
    bar->addWidget(m_simulate);
    bar->addStretch(1);
    connect(m_simulate, &QPushButton::clicked, this, &TFormModel::simulate);
    // A failure to open or to reach the first record does not stop construction. The error is kept
    // in e and shown at the end, once the window is complete.
    db::DbError e = m_table->open();
    if (!e)
        e = m_table->first();
    db::Table* t = m_table.get();
    // Lives only as long as the constructor; the builders append to it, and the key bindings, tab
    // chain and focus proxy are taken from it below.
    QList<QWidget*> order;
    auto group = [&](const char* title) {
        return GroupBuilder(t, &m_controls, &order, QString::fromUtf8(title), fieldArea());
    };

    GroupBuilder identity = group("Identité");
    identity.row("Numéro succ.", identity.edit("Num_succ", Kind::Integer));
    identity.row("Modèle", identity.edit("Model", Kind::Text));

    GroupBuilder day = group("Journée");
    day.row("Heures régulières", day.edit("Hrs_reg", Kind::Number));
    day.row("Hre nouvelle date", day.edit("Hrs_nou", Kind::Time));
    day.row("Hre début empl.", day.edit("Deb_emp", Kind::Time),
            day.check("CHrs_deb_emp", "Utiliser hre début"));
    day.row("Hre fin empl.", day.edit("Fin_emp", Kind::Time), day.check("CHrs_fin_emp", "Utiliser hre fin"));
    day.row("Min. dans pause", day.edit("Min_pause", Kind::Integer));
    day.row("", day.check("CDin_pcn", "Dîner poinçoné"), day.check("CDeb_pcn", "Début poinçoné"));

    GroupBuilder rounding = group("Arrondi");
    // The two lists differ: the start of the day offers P, the end does not.
    rounding.row("Début arrondi", rounding.list("Deb_arrond", {"D", "H", "Q", "N", "P"}));
    rounding.row("Fin arrondi", rounding.list("Fin_arrond", {"D", "H", "Q", "N"}));

    GroupBuilder import = group("Importation");
    import.row("Fichier d'import.", import.edit("Import_file", Kind::Text, 260));
    import.row("Chemin d'import", import.edit("Import_path", Kind::Text, 260));

    GroupBuilder options = group("Options");
    options.row("", options.check("CCal_ret_ent", "Calculer retard ent."));
    options.row("", options.check("CAuthorisation", "Imprimer autoris."));
    options.row("", options.check("CFj_auto", "Correction fin auto"));
    options.row("", options.check("CImp_except", "Imprimer exception"));

    GroupBuilder around = group("Autour du quart");
    around.row("Min. avant quart", around.edit("Min_av", Kind::Integer), around.check("CRet_av", "Payer"));
    around.row("Min après quart", around.edit("Min_ap", Kind::Integer), around.check("CRet_ap", "Payer"));

    GroupBuilder dinner = group("Minutes de dîner");
    dinner.row("Min pause,dîn 30", dinner.edit("M3", Kind::Integer));
    dinner.row("Min dîn. 30, dîner", dinner.edit("M6", Kind::Integer));
    dinner.row("Minutes dîner 30", dinner.edit("Din30", Kind::Integer));
    dinner.row("Minutes dîner 60", dinner.edit("Din60", Kind::Integer));

    GroupBuilder lateness = group("Seuils de retard");
    // Row 0 holds the column headings, so this group places its cells by explicit row and column
    // instead of calling row().
    lateness.label(0, 1, "Tolérance");
    lateness.label(0, 2, "Pénalité");
    lateness.label(0, 3, "Payer seuil");
    // Each entry is a caption followed by the fields for columns 1 to 3. "Pause" fills row 1 with
    // Thresh_brk, Au_brk and the check box CPs_brk; "Fin avant" in row 4 has a null last entry, so
    // its column 3 stays empty.
    const char* thresholdRows[][4] = {{"Pause", "Thresh_brk", "Au_brk", "CPs_brk"},
                                      {"Dîner", "Thresh_dnr", "Au_dnr", "CPs_dnr"},
                                      {"Début journée", "Thresh_deb", "Au_deb", "CPs_deb"},
                                      {"Fin avant", "Thresh_fin", "Au_fin", nullptr},
                                      {"Fin après", "Thresh_fin2", "Au_fin2", nullptr},
                                      {"Personalisé", "Thresh_tot", "Au_tot", nullptr}};
    int r = 1;
    for (const auto& row : thresholdRows) {
        lateness.label(r, 0, row[0]);
        lateness.grid()->addWidget(lateness.edit(row[1], Kind::Integer), r, 1);
        lateness.grid()->addWidget(lateness.edit(row[2], Kind::Integer), r, 2);
        if (row[3])
            lateness.grid()->addWidget(lateness.check(row[3], ""), r, 3, Qt::AlignHCenter);
        ++r;
    }

    GroupBuilder week = group("Heures de prime");
    week.label(0, 1, "Début");
    week.label(0, 2, "Fin");
    week.label(0, 3, "Prime");
    const char* days[][4] = {
        {"Dimanche", "Dim_deb", "Dim_fin", "Dim_prm"}, {"Lundi", "Lun_deb", "Lun_fin", "Lun_prm"},
        {"Mardi", "Mar_deb", "Mar_fin", "Mar_prm"},    {"Mercredi", "Mer_deb", "Mer_fin", "Mer_prm"},
        {"Jeudi", "Jeu_deb", "Jeu_fin", "Jeu_prm"},    {"Vendredi", "Ven_deb", "Ven_fin", "Ven_prm"},
        {"Samedi", "Sam_deb", "Sam_fin", "Sam_prm"}};
    // Starts again below this group's own headings: Dimanche lands on row 1 and Samedi on row 7.
    r = 1;
    for (const auto& row : days) {
        week.label(r, 0, row[0]);
        week.grid()->addWidget(week.edit(row[1], Kind::Time), r, 1);
        week.grid()->addWidget(week.edit(row[2], Kind::Time), r, 2);
        week.grid()->addWidget(week.edit(row[3], Kind::Number), r, 3);
        ++r;
    }

    // Three columns, so that the whole record fits on a screen of 1280 by 800.
    auto* columns = new QHBoxLayout(fieldArea());
    columns->setContentsMargins(0, 0, 0, 0);
    // The boxes are listed in the order the groups were built, so tabbing goes down one column and
    // then on to the next. Moving a box here without moving its construction would make the tab
    // order jump across the page.
    const QList<QList<QGroupBox*>> stacks = {{identity.box(), day.box(), rounding.box()},
                                             {import.box(), options.box(), around.box(), dinner.box()},
                                             {lateness.box(), week.box()}};
    for (const QList<QGroupBox*>& stack : stacks) {
        auto* column = new QVBoxLayout;
        for (QGroupBox* box : stack)
            column->addWidget(box);
        column->addStretch(1);
        columns->addLayout(column);
    }

    // Code lists bind Enter only, which leaves the arrow keys to the list itself; the other
    // controls also move on the arrows.
    for (QWidget* w : std::as_const(order))
        bindKeys(w, qobject_cast<ui::TDBComboBox*>(w) ? ui::KeyNavigation::EnterOnly
                                                      : ui::KeyNavigation::EnterAndArrows);
    // Links each control to its predecessor: for a, b, c the calls are (a, b) and (b, c). The
    // chain holds only if the pairs are set in this order.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    setMainTable(t);
    setStatusLabel(QStringLiteral("Model"));
    // Focus given to the window goes to the first control created, Num_succ; open() relies on
    // this.
    setFocusProxy(order.first());
    if (e)
        ui::showError(this, e.message);
}

// Defined here because destroying the unique_ptr needs the complete db::Table type, which
// db/table.h provides.
TFormModel::~TFormModel() = default;

// Needs a record to compare: with an empty table it does nothing, unless a new record is being
// inserted.
void TFormModel::simulate() {
    if (!m_table->hasRecord() && m_table->state() != db::Table::State::Insert)
        return;
    // In the main window the period dialog asks the dates first, as for every procedure.
    auto* main = qobject_cast<core::TFormMain*>(QWidget::window());
    // Outside the main window main is null; the period dialog is then skipped, and no
    // recalculation is offered after saving.
    if (main) {
        core::TDlgEnterDate period(m_data, core::PeriodParts{.dates = true}, main->datePicker(), this);
        if (!period.run())
            return;
    }
    // Each missing date has its own fallback. With no selection on 15 May the period runs from 15
    // April to 14 May; with only a first date of 10 March it ends on 9 April.
    const QDate from = m_data.selection.firstDate.isValid() ? m_data.selection.firstDate
                                                            : QDate::currentDate().addMonths(-1);
    const QDate to =
        m_data.selection.lastDate.isValid() ? m_data.selection.lastDate : from.addMonths(1).addDays(-1);
    TFormSimul window(m_data.database(), m_table->currentRow().values, from, to, this);
    // Points to a local object, so it is valid only while exec() runs and is cleared as soon as
    // that returns.
    m_simulation = &window;
    // Started before exec(), which does not return until the dialog closes.
    window.simulate();
    window.exec();
    m_simulation = nullptr;
    // The choice is read instead of the result of exec(), because saving and dropping both accept
    // the dialog.
    switch (window.choice()) {
        case TFormSimul::Choice::Save:
            // In Browse state there is no pending edit to post. If post() fails, the break leaves
            // the whole switch, so no recalculation is offered for rules that were not stored.
            if (m_table->state() != db::Table::State::Browse) {
                if (db::DbError e = m_table->post()) {
                    ui::showError(this, e.message);
                    break;
                }
            }
            // The stored days keep their old figures until a recalculation: offered here, run as
            // the menu's Traitement pas à pas runs it, with its period and its question.
            if (main)
                if (ui::prompts().question(
                        this, QStringLiteral("Modèle"),
                        QStringLiteral("Le modèle est enregistré. Voulez-vous recalculer une "
                                       "période avec les nouvelles règles ?")))
                    main->sequences().recalculate();
            break;
        case TFormSimul::Choice::Drop:
            m_table->cancel();
            break;
        // The table is left untouched, so an edit or insert in progress continues with its values.
        case TFormSimul::Choice::BackToEditing:
            break;
    }
}

void TFormModel::open(core::TMasterData& md, QMdiArea* frame) {
    auto* window = new TFormModel(md);
    ui::TDataWindow::openInFrame(frame, window, true);
    // Called once the window is in the frame; the focus proxy passes it on to the first control.
    window->setFocus();
}

}  // namespace chronodex::masterdata
