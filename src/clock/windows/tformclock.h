#pragma once

#include <QStringList>
#include <memory>

#include "ui/tdatawindow.h"

class QLineEdit;
class QMdiArea;

namespace chronodex::db {
class Table;
}
namespace chronodex::ui {
class TDBEdit;
class TDBLookupCombo;
}  // namespace chronodex::ui

namespace chronodex::clock {

class DbRadioGroup;

// The clock configuration window "FormClock": one clock of Poll_setup.db at a time, its branch
// and model chosen from Model.DB, the port from the computer's serial ports and the names of
// the installation's [Ports] settings, the line settings as radio groups. The table's key
// (branch and model) refuses a second clock for the same pair with the engine's message.
class TFormClock : public ui::TDataWindow {
    Q_OBJECT
public:
    // `portNames`: the names the port group offers; empty means the computer's own list.
    TFormClock(core::TMasterData& md, QWidget* parent = nullptr, const QStringList& portNames = {});
    ~TFormClock() override;

    db::Table& TblClock() { return *m_table; }
    ui::TDBLookupCombo* branchList() const { return m_branch; }
    ui::TDBLookupCombo* modelList() const { return m_model; }
    DbRadioGroup* DBRadioPort() const { return m_portGroup; }
    QLineEdit* DBPort() const { return m_portEdit; }
    DbRadioGroup* group(const QString& field) const;
    QWidget* editor(const QString& field) const;
    // Whether the port group shows in red.
    bool portGroupRed() const { return m_portRed; }

    // The serial ports of the computer by the clock table's names, then the names of [Ports].
    static QStringList systemPortNames();
    static void open(core::TMasterData& md, QMdiArea* frame);

private:
    void fillModels();
    void showPortColour();

    core::TMasterData& m_md;
    std::unique_ptr<db::Table> m_table;
    ui::TDBLookupCombo* m_branch;
    ui::TDBLookupCombo* m_model;
    DbRadioGroup* m_portGroup;
    QLineEdit* m_portEdit;
    QList<DbRadioGroup*> m_groups;
    QHash<QString, QWidget*> m_editors;
    bool m_portRed = false;
};

}  // namespace chronodex::clock
