#pragma once

#include <QHash>
#include <QPushButton>
#include <QWidget>
#include <memory>

namespace chronodex::core {
class TMasterData;
}
namespace chronodex::db {
class Table;
}
namespace chronodex::ui {
class TDBGrid;
class TDBNavPlus;
}  // namespace chronodex::ui

namespace chronodex::clock {

// The poll program's clock list: every field of Poll_setup.db in a grid and in an edit row
// above it (drop-down lists for the link settings, "Actif" as a check box), the navigator, and
// the buttons that start an operation on every active clock or leave the program.
class ClockListPanel : public QWidget {
    Q_OBJECT
public:
    ClockListPanel(core::TMasterData& md, QWidget* parent = nullptr);
    ~ClockListPanel() override;

    db::Table& table() { return *m_table; }
    ui::TDBGrid* grid() const { return m_grid; }
    ui::TDBNavPlus* navigator() const { return m_navigator; }
    // The control of a field in the edit row.
    QWidget* editor(const QString& field) const { return m_editors.value(field); }
    QPushButton* bSend() const { return m_bSend; }
    QPushButton* Button1() const { return m_button1; }
    QPushButton* Button2() const { return m_button2; }
    QPushButton* Button3() const { return m_button3; }
    QPushButton* bExit() const { return m_bExit; }

    // While a run goes on the list cannot be edited and no second operation starts.
    void setRunning(bool running);
    // Posts what is being edited; false (the message shown) when the engine refused it.
    bool release();

    // The key that presses a button with Alt (its caption stays as it is) and what it does.
    struct ButtonKey {
        QPushButton* button;
        Qt::Key key;
        QString purpose;
    };
    QList<ButtonKey> buttonKeys() const;

signals:
    // A button asks for an operation (1 punches, 2 supervisors, 3 time, 4 no dialogue) on
    // every active clock; the edits are posted first.
    void operationChosen(int operation);
    void exitChosen();

private:
    QPushButton* operationButton(const QString& caption, int operation);
    void setUpKeyboard();

    std::unique_ptr<db::Table> m_table;
    ui::TDBGrid* m_grid = nullptr;
    ui::TDBNavPlus* m_navigator = nullptr;
    QWidget* m_editRow = nullptr;
    QHash<QString, QWidget*> m_editors;
    QList<QWidget*> m_editorOrder;  // in field order
    QPushButton* m_bSend = nullptr;
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
    QPushButton* m_button3 = nullptr;
    QPushButton* m_bExit = nullptr;
};

}  // namespace chronodex::clock
