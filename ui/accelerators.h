#pragma once
// Keyboard access to the menus and dialogs: an accelerator letter ('&') on
// every menu, menu item, dialog button, check box, radio button and buddy
// label, unique among the items that can be reached at the same time; a
// status tip on every menu and tool item; tool tips that name the shortcut.
//
// Letters are chosen from the caption itself, word starts first ("Файл"
// gets "Ф"), by a matching over all items of a scope, so that each item gets
// a letter whenever the captions allow one. A caption that already has an
// accelerator keeps it. The visible texts stay as they are apart from the
// '&'.

#include <QSet>
#include <QString>
#include <QStringList>

class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

// The accelerator letter of a caption (lower case), or a null QChar.
QChar AcceleratorOf(const QString& caption);

// `captions` with an accelerator on each that has none yet, unique among
// them and apart from `taken` (lower case letters). A caption without a free
// letter stays as it is.
QStringList WithAccelerators(const QStringList& captions, const QSet<QChar>& taken = {});

// The items of `menu` (and of its submenus), once now and again whenever the
// menu is about to show, so that items added or renamed later get theirs.
void AssignMenuAccelerators(QMenu* menu);
// The menu titles of `bar` and every menu below them.
void AssignMenuBarAccelerators(QMenuBar* bar);

// Every button, check box, buddy label and radio group title of `dialog`:
// unique among those outside a tab page and, on each tab page, among the
// page's own and those outside. The items of a radio group are unique within
// their group.
void AssignDialogAccelerators(QWidget* dialog);

// The status bar text of a menu command, by its objectName, or for a menu
// by its caption; empty when none is known.
QString StatusTipFor(const QString& objectName, const QString& caption);

// The menus of a main window: accelerators, and a status tip on every menu,
// menu item and tool bar item that has none.
void FinishWindowCommands(QMainWindow* window);
