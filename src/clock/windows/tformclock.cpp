/*
 * Builds a data-entry window over one table cursor, with lookup lists, edits and radio groups all
 * bound to fields of the current record. The constructor opens the table, creates the controls,
 * lays them out and only then connects the table's signals. From there two refreshers keep the
 * dependent parts current: fillModels() rereads the models of the record's branch, and
 * showPortColour() compares the record's port with the offered ports and the typed text. Errors
 * met while opening or reading the branch list are held back and the first one is shown at the end
 * of construction.
 */
#include "tformclock.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QSerialPortInfo>
#include <QVBoxLayout>

#include "clock/portnamemap.h"
#include "core/masterdata.h"
#include "db/condition.h"
#include "db/table.h"
#include "dbradiogroup.h"
#include "ui/dbedit.h"
#include "ui/dblookupcombo.h"
#include "ui/prompts.h"
#include "ui/uicolors.h"

namespace chronodex::clock {

namespace {

const QString kClockTable = QStringLiteral("Poll_setup.db");
const QString kModelTable = QStringLiteral("Model.DB");

void paintGroup(QWidget* group, const QColor& colour) {
    QPalette palette = group->palette();
    palette.setColor(QPalette::Window, colour);
    group->setPalette(palette);
    // Without this the group would not fill its own background, and the palette colour would not
    // show.
    group->setAutoFillBackground(true);
}

}  // namespace

// Lists the detected ports first, each under its mapped name or, when the map has none, its system
// name. Mapped names not listed yet follow, so a configured port can be chosen even while its
// device is absent.
QStringList TFormClock::systemPortNames() {
    const PortNameMap map = PortNameMap::fromInstallation();
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString name = map.nameForDevice(info.systemLocation());
        names.append(name.isEmpty() ? info.portName() : name);
    }
    for (const QString& name : map.names())
        if (!names.contains(name))
            names.append(name);
    return names;
}

TFormClock::TFormClock(core::TMasterData& md, QWidget* parent, const QStringList& portNames)
    : ui::TDataWindow(md, parent),
      m_md(md),
      m_table(std::make_unique<db::Table>(md.database(), kClockTable)) {
    setWindowTitle(QStringLiteral("FormClock"));
    // A failure does not stop the construction: the error stays in e, the controls are still
    // built, and the message comes last. A later error of the branch list is kept only if e is
    // still empty.
    db::DbError e = m_table->open();
    if (!e)
        e = m_table->first();
    db::Table* t = m_table.get();

    m_branch = new ui::TDBLookupCombo(t, QStringLiteral("Num_succ"), fieldArea());
    m_model = new ui::TDBLookupCombo(t, QStringLiteral("Model"), fieldArea());
    auto* desc = new ui::TDBEdit(t, QStringLiteral("Desc"), ui::TDBEdit::Kind::Text, fieldArea());
    desc->setMaxLength(25);
    m_editors.insert(QStringLiteral("Desc"), desc);

    // Every branch of Model.DB once, in the order of its key (branch, then model).
    db::DbError listError;
    QList<ui::LookupEntry> branches;
    for (const ui::LookupEntry& entry :
         ui::readLookupList(md.database(), kModelTable, QStringLiteral("Num_succ"),
                            {QStringLiteral("Num_succ")}, {}, {}, &listError)) {
        // Comparing with the last entry is enough because equal branches are adjacent in key
        // order: 1, 1, 2, 2, 5 becomes 1, 2, 5. Keys are compared as integers, so a key order that
        // separated equal branches would let duplicates through.
        if (branches.isEmpty() || branches.last().key.toInt() != entry.key.toInt())
            branches.append(entry);
    }
    m_branch->setEntries(branches);
    if (listError && !e)
        e = listError;

    const QStringList ports = portNames.isEmpty() ? systemPortNames() : portNames;
    // The group and the edit below are bound to the same field, so a port outside the offered list
    // can still be typed.
    m_portGroup =
        new DbRadioGroup(t, QStringLiteral("Port"), QStringLiteral("Port Disponible"), ports, 2, fieldArea());
    m_portEdit = new ui::TDBEdit(t, QStringLiteral("Port"), ui::TDBEdit::Kind::Text, fieldArea());
    m_portEdit->setObjectName(QStringLiteral("DBPort"));
    m_portEdit->setMaxLength(4);
    m_editors.insert(QStringLiteral("Port"), m_portEdit);

    struct Group {
        const char* field;
        const char* caption;
        QStringList items;
        int columns;
    };
    const Group groups[] = {
        {"Baud", "Vitesse", {"300", "1200", "2400", "4800", "9600"}, 1},
        {"Parity", "Parité", {"Even", "Odd", "None"}, 1},
        {"Word_len", "Longueur", {"6", "7", "8"}, 1},
        {"Stop_bit", "Stop", {"1", "1.5", "2"}, 1},
        {"Flow", "Flow", {"None", "Hardware", "Software"}, 1},
        {"Conn_type", "Type de connection", {"Cable", "Modem"}, 1},
    };
    auto* groupRow = new QHBoxLayout;
    for (const Group& g : groups) {
        // Captions go through UTF-8 because some are accented; the field names are plain ASCII.
        auto* group = new DbRadioGroup(t, QString::fromLatin1(g.field), QString::fromUtf8(g.caption), g.items,
                                       g.columns, fieldArea());
        // group() finds a radio group by this object name, so it must stay equal to the field
        // name.
        group->setObjectName(QString::fromLatin1(g.field));
        m_groups.append(group);
        groupRow->addWidget(group, 0, Qt::AlignTop);
    }

    struct Edit {
        const char* field;
        const char* caption;
        ui::TDBEdit::Kind kind;
        int maxLength;
    };
    const Edit edits[] = {
        {"Wait_xfer", "Send wait", ui::TDBEdit::Kind::Integer, 0},
        {"Wait_rx", "Receive wait", ui::TDBEdit::Kind::Integer, 0},
        {"Wait_modem", "Modem Wait", ui::TDBEdit::Kind::Integer, 0},
        {"Phone_number", "Numéro de téléphone", ui::TDBEdit::Kind::Text, 25},
        {"Modem_type", "Inititialization string", ui::TDBEdit::Kind::Text, 50},
        {"Filename", "Data filename", ui::TDBEdit::Kind::Text, 20},
    };
    auto* editForm = new QFormLayout;
    for (const Edit& ed : edits) {
        auto* edit = new ui::TDBEdit(t, QString::fromLatin1(ed.field), ed.kind, fieldArea());
        // A maxLength of 0 in the table above means that no limit is set, as for the integer
        // fields.
        if (ed.maxLength > 0)
            edit->setMaxLength(ed.maxLength);
        m_editors.insert(QString::fromLatin1(ed.field), edit);
        editForm->addRow(QString::fromUtf8(ed.caption), edit);
    }

    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Succursale"), m_branch);
    top->addRow(QStringLiteral("Modèle"), m_model);
    top->addRow(QStringLiteral("Description"), desc);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(m_portGroup);
    portRow->addWidget(m_portEdit, 0, Qt::AlignTop);
    portRow->addStretch();

    auto* layout = new QVBoxLayout(fieldArea());
    layout->addLayout(top);
    layout->addLayout(portRow);
    layout->addLayout(groupRow);
    layout->addLayout(editForm);

    for (QWidget* w : {static_cast<QWidget*>(m_branch), static_cast<QWidget*>(m_model),
                       static_cast<QWidget*>(desc), static_cast<QWidget*>(m_portEdit)})
        bindKeys(w);
    for (QWidget* w : m_editors)
        bindKeys(w);

    // The model list follows the record's branch: when the cursor moves and when the branch
    // is changed.
    connect(t, &db::Table::scrolled, this, [this] {
        fillModels();
        showPortColour();
    });
    const int branchField = t->fieldIndex(QStringLiteral("Num_succ"));
    const int portField = t->fieldIndex(QStringLiteral("Port"));
    // The field indexes are looked up once and captured by value. A negative index is treated as a
    // change of the whole record, so it refreshes both the models and the colour.
    connect(t, &db::Table::fieldChanged, this, [this, branchField, portField](int field) {
        if (field == branchField || field < 0)
            fillModels();
        if (field == portField || field < 0)
            showPortColour();
    });
    // DBRadioPortChange: the chosen port goes into the edit beside the group.
    connect(m_portGroup, &DbRadioGroup::changed, this, [this] {
        m_portEdit->setText(m_table->value(QStringLiteral("Port")).toText());
        // setText() signals textChanged only when the text differs, so the colour is also
        // refreshed here for the case where the edit already held the chosen port.
        showPortColour();
    });
    // DBPortChange: red while the typed port differs from the record's.
    connect(m_portEdit, &QLineEdit::textChanged, this, &TFormClock::showPortColour);

    setMainTable(t);
    setStatusLabel(QStringLiteral("Clock"));
    // The cursor was placed on the first record before the signals were connected, so the model
    // list and the colour need this first refresh by hand.
    fillModels();
    showPortColour();
    setFocusProxy(m_branch);
    if (e)
        ui::showError(this, e.message);
}

TFormClock::~TFormClock() = default;

// The port group is tested by itself because it is not in m_groups. An unknown field gives null,
// which callers must check.
DbRadioGroup* TFormClock::group(const QString& field) const {
    if (field == QLatin1String("Port"))
        return m_portGroup;
    for (DbRadioGroup* g : m_groups)
        if (g->objectName() == field)
            return g;
    return nullptr;
}

// Covers the plain edits only, the port's included; for the branch, the model or a radio group's
// field the result is null.
QWidget* TFormClock::editor(const QString& field) const {
    return m_editors.value(field);
}

// Replaces the model list with the Model.DB entries whose branch equals the current record's. It
// runs on every cursor move, so a read error goes to the status line instead of a message box that
// would interrupt browsing.
void TFormClock::fillModels() {
    const db::Value branch = m_table->value(QStringLiteral("Num_succ"));
    db::DbError error;
    const QList<ui::LookupEntry> models =
        ui::readLookupList(m_md.database(), kModelTable, QStringLiteral("Model"), {QStringLiteral("Model")},
                           db::Condition::eq(QStringLiteral("Num_succ"), branch), QString(), &error);
    m_model->setEntries(models);
    if (error)
        setStatusText(error.message);
}

void TFormClock::showPortColour() {
    const QString port = m_table->value(QStringLiteral("Port")).toText();
    // Red needs just one mismatch. With COM1 and COM2 offered and COM1 in the record, typing COM3
    // turns the group red, and typing COM1 again turns it blue. A record holding COM7 stays red
    // even when the edit also says COM7, since the group has no such item.
    m_portRed = !m_portGroup->items().contains(port) || m_portEdit->text() != port;
    paintGroup(m_portGroup, m_portRed ? ui::alarmRed() : ui::lightBlue());
}

// The branch list gets the focus only after the window has been placed in the frame.
void TFormClock::open(core::TMasterData& md, QMdiArea* frame) {
    auto* window = new TFormClock(md);
    ui::TDataWindow::openInFrame(frame, window, true);
    window->m_branch->setFocus();
}

}  // namespace chronodex::clock
