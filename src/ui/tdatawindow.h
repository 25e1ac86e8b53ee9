#pragma once

#include <QLabel>
#include <QList>
#include <QWidget>

#include "db/dberror.h"
#include "db/value.h"
#include "keynavigation.h"
#include "tdbnavplus.h"

class QMdiArea;
class QMdiSubWindow;
class QPushButton;

namespace chronodex::core {
class TMasterData;
}
namespace chronodex::db {
class Table;
}

namespace chronodex::ui {

// The base of every data window: a light-blue field area, a blue bar with the navigator and the
// print button, and a blue status bar of four panels (table label, record number, record count,
// "Status"). After each navigator button the main table is put into edit mode and posted, so an
// insert stores an empty record at once; engine errors are shown and leave the window usable.
//
// The window follows the shared store of TMasterData: when it is about to close (alias change,
// backup, repair) every cursor of the window is closed, and when it opens again they are opened
// anew on it; a window that cannot follow closes itself with a message. No cursor outlives its
// connection.
class TDataWindow : public QWidget {
    Q_OBJECT
public:
    explicit TDataWindow(core::TMasterData& md, QWidget* parent = nullptr);
    ~TDataWindow() override;

    // The area where the window puts its controls. It keeps to its content at the top left of the
    // window unless the window asks it to fill the window (grids).
    QWidget* fieldArea() const { return m_fieldArea; }
    void setFieldAreaFills(bool fills);
    // A blue bar above the field area (a search bar), made on first use.
    QWidget* topBar();
    TDBNavPlus* navigator() const { return m_navigator; }
    QPushButton* printButton() const { return m_print; }
    db::Table* mainTable() const { return m_table; }

    // The main table is also a cursor of the window (see addStoreTable).
    void setMainTable(db::Table* table);
    // A further cursor of the window on the shared store (a lookup list): closed and opened again
    // with the store, on the same index.
    void addStoreTable(db::Table* table);
    void setStatusLabel(const QString& label);
    void setStatusText(const QString& text);
    // Shows the current record number and the record count again.
    void refreshStatus();
    QString statusPanel(int index) const { return m_panels[index]->text(); }
    // A window whose state panel carries a colour paints it through this.
    QLabel* statusPanelLabel(int index) const { return m_panels[index]; }

    // Enter, Up and Down move between controls in this field.
    void bindKeys(QWidget* control, KeyNavigation::Keys keys = KeyNavigation::EnterAndArrows);

    // Opens a data window as a child of the frame; closing the child frees it.
    static QMdiSubWindow* openInFrame(QMdiArea* frame, TDataWindow* window, bool maximized);

protected:
    // The navigator's record keys reach it from every control that leaves them unused.
    void keyPressEvent(QKeyEvent* event) override;
    // Tab reaches the navigator's buttons and the print button after the window's last control.
    bool focusNextPrevChild(bool next) override;
    // The edit-then-post rule; a window may add to it.
    virtual void DBNavigator1Click(TDBNavPlus::NavButton which);
    // The store is about to close: write what is being typed, post, close every cursor. A window
    // with cursors set up beyond an index (master links, filters) extends both steps.
    virtual void releaseStore();
    // The store is open again: reopen the cursors, the main one on the record it showed (or the
    // first one when that record is not in the new store). An error closes the window.
    virtual db::DbError reopenStore();

private:
    struct StoreCursor {
        db::Table* table;
        QString indexName;
    };
    void storeLost(const QString& reason);
    QList<QWidget*> navigatorTabStops() const;
    void closeWindow();

    core::TMasterData& m_md;
    QWidget* m_fieldHolder;
    QWidget* m_topBar = nullptr;
    QWidget* m_fieldArea;
    TDBNavPlus* m_navigator;
    QPushButton* m_print;
    QLabel* m_panels[4];
    KeyNavigation* m_keys;
    db::Table* m_table = nullptr;
    QList<StoreCursor> m_cursors;
    QList<db::Value> m_mainKey;  // the main table's record when the store closed
    bool m_released = false;
};

}  // namespace chronodex::ui
