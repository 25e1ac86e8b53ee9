#pragma once

#include <QStringList>

class QMenu;
class QMenuBar;

namespace chronodex::ui {

// Keyboard accelerators for menus whose captions come from data (the language table) as well as
// from the program: within one menu every caption gets its own letter, marked with "&".
//
// A caption that already marks a letter keeps it unless an earlier caption holds that letter;
// the others take the first free letter that starts a word, then any free letter. Only the
// letters a to z and digits are used, so that Alt and the plain key reach them on any keyboard.
// A caption with no free letter stays without one; "&&" stays a literal ampersand.
QStringList withMnemonics(const QStringList& captions);

// The caption without its accelerator mark.
QString withoutMnemonic(const QString& caption);

// Assigns the accelerators of a menu bar and of every menu under it, visible items only.
void assignMnemonics(QMenuBar* bar);
void assignMnemonics(QMenu* menu);

}  // namespace chronodex::ui
