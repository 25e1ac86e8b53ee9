#pragma once

#include <QLabel>
#include <QWidget>

#include "keynavigation.h"
#include "tdbnavplus.h"

class QMdiArea;
class QMdiSubWindow;
class QPushButton;

namespace chronodex::db {
class Table;
}

namespace chronodex::ui {

// The base of every data window: a light-blue field area, a blue bar with the navigator and the
// print button, and a blue status bar of four panels (table label, record number, record count,
// "Status"). After each navigator button the main table is put into edit mode and posted, so an
// insert stores an empty record at once; engine errors are shown and leave the window usable.
class TDataWindow : public QWidget {
    Q_OBJECT
public:
    explicit TDataWindow(QWidget* parent = nullptr);

    // The area where the window puts its controls.
    QWidget* fieldArea() const { return m_fieldArea; }
    TDBNavPlus* navigator() const { return m_navigator; }
    QPushButton* printButton() const { return m_print; }
    db::Table* mainTable() const { return m_table; }

    void setMainTable(db::Table* table);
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
    // The edit-then-post rule; a window may add to it.
    virtual void DBNavigator1Click(TDBNavPlus::NavButton which);

private:
    QWidget* m_fieldArea;
    TDBNavPlus* m_navigator;
    QPushButton* m_print;
    QLabel* m_panels[4];
    KeyNavigation* m_keys;
    db::Table* m_table = nullptr;
};

}  // namespace chronodex::ui
