#pragma once
// The menu commands the three main windows share: how a command is made, the
// file commands with their captions and shortcuts, the "Файл" menu they form,
// and the fixed tool bar at the top of a window.

#include <QString>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QObject;
class QToolBar;

// A menu command owned by `owner`, found by its objectName `name` (the tests
// and the tool bar buttons reach it so). Its image belongs to the tool bar
// button, not to the menu item.
QAction* MakeCommand(QObject* owner, const QString& name, const QString& caption);

// The file commands, each named as its menu item ("MOpen" ...). Open, save,
// save as and print carry the usual desktop shortcuts, shown in the menu.
struct FileCommands {
  QAction* open = nullptr;
  QAction* save = nullptr;
  QAction* saveAs = nullptr;
  QAction* savePicture = nullptr;
  QAction* nastrPrint = nullptr;
  QAction* print = nullptr;
  QAction* preview = nullptr;
  QAction* exportPdf = nullptr;
  QAction* exit = nullptr;
};
FileCommands MakeFileCommands(QObject* owner);

// Adds the "Файл" menu ("MFile") to `bar`: open, save, save as, the empty
// submenu "Последние файлы" ("MRecent") for the program to fill; the picture;
// then what `own` adds (a window's own items, ending with a separator); the
// print settings, print, preview and PDF; and exit.
QMenu* AddFileMenu(QMenuBar* bar, const FileCommands& c,
                   const std::function<void(QMenu*)>& own = {});

// The window's tool bar ("ToolBar") at the top, neither movable nor floating,
// and without the context menu that would hide it.
QToolBar* AddMainToolBar(QMainWindow* window);

class Model;

// The caption of a main window: `title` (with its trailing blank), the
// results file's name, " [только чтение]" when the file was opened
// read-only, and the place of Qt's modified mark.
QString FileCaption(const QString& title, const Model& model);

// Adds the "Правка" menu ("MEdit") to `bar`: "Отменить" ("MUndo", Ctrl+Z)
// and "Повторить" ("MRedo", Ctrl+Y and Ctrl+Shift+Z) of the model's edit
// stack, each naming the step it undoes or redoes and disabled without one.
// The shortcuts act while the window has the focus but not while a line edit
// or an open cell editor has it: there they stay that editor's own. The
// window's modified mark ("[*]" in its caption) follows the model's.
QMenu* AddEditMenu(QMainWindow* window, QMenuBar* bar, Model& model);
