#include "clocklistpanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "db/table.h"
#include "ui/dbcheckbox.h"
#include "ui/dbcombobox.h"
#include "ui/dbedit.h"
#include "ui/dbgrid.h"
#include "ui/keynavigation.h"
#include "ui/prompts.h"
#include "ui/tdbnavplus.h"

namespace chronodex::clock {

namespace {

struct FieldControl {
    const char* field;
    const char* heading;
    QStringList choices;  // a drop-down when not empty
    ui::TDBEdit::Kind kind = ui::TDBEdit::Kind::Text;
};

// Every field of the clock table in table order. The port list offers the poll program's own
// names; the configuration window's ("COM1") may be typed and are served alike.
QList<FieldControl> fieldControls() {
    using Kind = ui::TDBEdit::Kind;
    return {
        {"Num_succ", "Succursale", {}, Kind::Integer},
        {"Model", "Modèle", {}},
        {"Desc", "Description", {}},
        {"Conn_type", "Connexion", {"Cable", "Modem"}},
        {"Port", "Port", {"Com1", "Com2", "Com3", "Com4"}},
        {"Baud", "Vitesse", {"300", "1200", "2400", "4800", "9600"}},
        {"Parity", "Parité", {"Even", "Odd", "None"}},
        {"Stop_bit", "Stop", {"1", "1.5", "2"}},
        {"Word_len", "Longueur", {"6", "7", "8"}},
        {"Flow", "Flow", {"None", "Hardware", "Software"}},
        {"Wait_modem", "Modem Wait", {}, Kind::Integer},
        {"Wait_xfer", "Send wait", {}, Kind::Integer},
        {"Wait_rx", "Receive wait", {}, Kind::Integer},
        {"Filename", "Data filename", {}},
        {"Modem_type", "Initialisation", {}},
        {"Filepath", "Filepath", {}},
        {"Archivepath", "Archivepath", {}},
        {"Active", "Actif", {}},
        {"Phone_number", "Téléphone", {}},
    };
}

}  // namespace

ClockListPanel::ClockListPanel(core::TMasterData& md, QWidget* parent)
    : QWidget(parent), m_table(std::make_unique<db::Table>(md.database(), QStringLiteral("Poll_setup.db"))) {
    db::DbError e = m_table->open();
    if (!e)
        e = m_table->first();

    m_editRow = new QWidget(this);
    auto* editLayout = new QGridLayout(m_editRow);
    editLayout->setContentsMargins(4, 4, 4, 4);
    QList<ui::GridColumn> columns;
    int column = 0;
    for (const FieldControl& f : fieldControls()) {
        const QString field = QString::fromLatin1(f.field);
        const QString heading = QString::fromUtf8(f.heading);
        columns.append({field, heading});
        QWidget* control;
        if (field == QLatin1String("Active"))
            control = new ui::TDBCheckBox(m_table.get(), field, heading, m_editRow);
        else if (!f.choices.isEmpty())
            control = new ui::TDBComboBox(m_table.get(), field, f.choices, m_editRow);
        else
            control = new ui::TDBEdit(m_table.get(), field, f.kind, m_editRow);
        control->setObjectName(field);
        m_editors.insert(field, control);
        m_editorOrder.append(control);
        // Two rows of controls keep the edit row within the window's width.
        const int row = (column / 10) * 2;
        // The check box carries its own caption.
        const bool captioned = field == QLatin1String("Active");
        editLayout->addWidget(new QLabel(captioned ? QString() : heading, m_editRow), row, column % 10);
        editLayout->addWidget(control, row + 1, column % 10);
        ++column;
    }

    m_grid = new ui::TDBGrid(m_table.get(), columns, this);
    m_grid->gridModel()->setDateFormat(&md.dateFormat());

    m_navigator = new ui::TDBNavPlus(this);
    m_navigator->setTable(m_table.get());
    using Nav = ui::TDBNavPlus;
    m_navigator->setCaptions({QStringLiteral("Début"), QStringLiteral("Précedent"), QStringLiteral("Suivant"),
                              QStringLiteral("Fin"), QStringLiteral("Insèrer"), QStringLiteral("Effacer"),
                              QStringLiteral("Modifier"), QStringLiteral("Accepter"),
                              QStringLiteral("Défaire"), QStringLiteral("Relire")});
    m_navigator->setVisibleButtons(
        {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Insert, Nav::Delete, Nav::Post, Nav::Refresh});
    connect(m_navigator, &ui::TDBNavPlus::failed, this, [this](const QString& m) { ui::showError(this, m); });
    connect(m_navigator, &ui::TDBNavPlus::clicked, this, [this] { m_grid->gridModel()->reload(); });

    m_bSend = operationButton(QStringLiteral("Charger poincons"), 1);
    m_button1 = operationButton(QStringLiteral("Charger super"), 2);
    m_button2 = operationButton(QStringLiteral("Changer Hre"), 3);
    m_button3 = operationButton(QStringLiteral("Autres"), 4);
    m_bExit = new QPushButton(QStringLiteral("Sortir"), this);
    connect(m_bExit, &QPushButton::clicked, this, &ClockListPanel::exitChosen);
    setUpKeyboard();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_navigator);
    buttons->addStretch();
    for (QPushButton* b : {m_bSend, m_button1, m_button2, m_button3, m_bExit})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editRow);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    if (e)
        ui::showError(this, e.message);
}

ClockListPanel::~ClockListPanel() = default;

QList<ClockListPanel::ButtonKey> ClockListPanel::buttonKeys() const {
    // The captions are fixed texts, and three of them start with C: each button takes a letter
    // of its own word, named in its tooltip.
    return {{m_bSend, Qt::Key_P, QStringLiteral("Charger les poinçons de chaque horloge active")},
            {m_button1, Qt::Key_U,
             QStringLiteral("Charger les cartes de superviseur dans chaque horloge active")},
            {m_button2, Qt::Key_H, QStringLiteral("Mettre à l'heure chaque horloge active")},
            {m_button3, Qt::Key_A, QStringLiteral("Appeler chaque horloge active sans autre opération")},
            {m_bExit, Qt::Key_S,
             QStringLiteral("Quitter le programme (pendant une communication : après "
                            "le paquet en cours)")}};
}

void ClockListPanel::setUpKeyboard() {
    for (const ButtonKey& k : buttonKeys()) {
        const QKeySequence keys(QKeyCombination(Qt::AltModifier, k.key));
        k.button->setToolTip(
            QStringLiteral("%1 (%2)").arg(k.purpose, keys.toString(QKeySequence::NativeText)));
        // Enter on the focused button presses it, as Space does.
        k.button->setAutoDefault(true);
        auto* shortcut = new QShortcut(keys, this);
        QPushButton* button = k.button;
        connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled())
                button->animateClick();
        });
    }

    // The edit row as in the data windows: Enter goes to the next field, and in a text field
    // the arrows go up and down the row; a list keeps its arrows for its choices.
    auto* keys = new ui::KeyNavigation(this);
    for (QWidget* editor : std::as_const(m_editorOrder))
        keys->attach(editor, qobject_cast<ui::TDBEdit*>(editor) ? ui::KeyNavigation::EnterAndArrows
                                                                : ui::KeyNavigation::EnterOnly);

    // Tab follows the window from top to bottom: the edit row, the navigator, the buttons and
    // the list, whose Tab leaves it instead of moving from cell to cell.
    m_grid->setTabKeyNavigation(false);
    QList<QWidget*> chain = m_editorOrder;
    for (int b = 0; b < ui::TDBNavPlus::kButtonCount; ++b)
        chain.append(m_navigator->button(ui::TDBNavPlus::NavButton(b)));
    for (QPushButton* b : {m_bSend, m_button1, m_button2, m_button3, m_bExit})
        chain.append(b);
    chain.append(m_grid);
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    setFocusProxy(m_grid);
}

QPushButton* ClockListPanel::operationButton(const QString& caption, int operation) {
    auto* button = new QPushButton(caption, this);
    connect(button, &QPushButton::clicked, this, [this, operation] {
        // The worker reads the clocks through its own connection: it must find them stored.
        if (release())
            emit operationChosen(operation);
    });
    return button;
}

bool ClockListPanel::release() {
    if (m_table->state() == db::Table::State::Browse || !m_table->isOpen())
        return true;
    if (db::DbError e = m_table->post()) {
        ui::showError(this, e.message);
        return false;
    }
    m_grid->gridModel()->reload();
    return true;
}

void ClockListPanel::setRunning(bool running) {
    for (QPushButton* b : {m_bSend, m_button1, m_button2, m_button3})
        b->setEnabled(!running);
    m_editRow->setEnabled(!running);
    m_grid->setEnabled(!running);
    m_navigator->setEnabled(!running);
}

}  // namespace chronodex::clock
