#pragma once

#include <QList>
#include <QString>

namespace chronodex::core {

// One item of the main window's menu. Items whose caption follows the language take the text
// of the Lang.DB field `langField`; the others keep `caption`.
struct MainMenuItem {
    QString name;       // MTblPunch
    QString parent;     // empty for the menu bar's own menus
    QString caption;    // fixed caption, or the design text shown before any language is applied
    QString langField;  // empty: the caption is fixed
    bool submenu = false;
    bool hidden = false;
    bool separatorBefore = false;
};

// Every item of the main menu in menu order.
const QList<MainMenuItem>& mainMenuItems();

}  // namespace chronodex::core
