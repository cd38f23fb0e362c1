/*
 * Builds the actions, menus and tool bar of a main window and ties the undo commands to a model's
 * edit stack. Actions are made first, owned by the object passed in, and then placed in menus,
 * which only refer to them. The edit menu refreshes its two actions from the stack's signals and
 * carries the editor's modified state into the window's caption, which needs Qt's placeholder
 * there.
 */
#include "ui/wincommands.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QUndoStack>

#include "edit/edit.h"
#include "model/model.h"

// The action does nothing until a caller connects its triggered signal. Being a child of owner, it
// is deleted with it.
QAction* MakeCommand(QObject* owner, const QString& name, const QString& caption) {
  auto* a = new QAction(caption, owner);
  a->setObjectName(name);
  a->setIconVisibleInMenu(false);
  return a;
}

// The result is a plain set of pointers: copies share the same actions, and they stay valid only
// as long as owner and the actions live.
FileCommands MakeFileCommands(QObject* owner) {
  FileCommands c;
  c.open = MakeCommand(owner, QStringLiteral("MOpen"), QStringLiteral("Открыть..."));
  c.save = MakeCommand(owner, QStringLiteral("MSave"), QStringLiteral("Сохранить"));
  c.saveAs = MakeCommand(owner, QStringLiteral("MSaveAs"), QStringLiteral("Сохранить как..."));
  c.savePicture =
      MakeCommand(owner, QStringLiteral("MSavePicture"), QStringLiteral("Сохранить картинку"));
  c.nastrPrint =
      MakeCommand(owner, QStringLiteral("MNastrPrint"), QStringLiteral("Настройки печати..."));
  c.print = MakeCommand(owner, QStringLiteral("MPrint"), QStringLiteral("Печать..."));
  c.preview =
      MakeCommand(owner, QStringLiteral("MPreview"), QStringLiteral("Предварительный просмотр..."));
  c.exportPdf = MakeCommand(owner, QStringLiteral("MExportPdf"), QStringLiteral("Экспорт в PDF..."));
  c.exit = MakeCommand(owner, QStringLiteral("MExit"), QStringLiteral("Выход"));
  c.open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  c.save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  c.saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  c.print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  return c;
}

// The actions in c must already exist, as MakeFileCommands leaves them. The bar owns the returned
// menu, but the menu does not own the actions put into it.
QMenu* AddFileMenu(QMenuBar* bar, const FileCommands& c, const std::function<void(QMenu*)>& own) {
  QMenu* file = bar->addMenu(QStringLiteral("Файл"));
  file->setObjectName(QStringLiteral("MFile"));
  file->addAction(c.open);
  file->addAction(c.save);
  file->addAction(c.saveAs);
  // Filled by the program with the files used last; empty and disabled
  // until then.
  QMenu* recent = file->addMenu(QStringLiteral("Последние файлы"));
  recent->setObjectName(QStringLiteral("MRecent"));
  // Whoever fills this submenu must also enable it.
  recent->setEnabled(false);
  file->addSeparator();
  file->addAction(c.savePicture);
  file->addSeparator();
  // The callback is optional, and calling an empty std::function would throw.
  if (own) own(file);
  file->addAction(c.nastrPrint);
  file->addAction(c.print);
  file->addAction(c.preview);
  file->addAction(c.exportPdf);
  file->addSeparator();
  file->addAction(c.exit);
  return file;
}

QToolBar* AddMainToolBar(QMainWindow* window) {
  auto* bar = new QToolBar(QStringLiteral("ToolBar"), window);
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->toggleViewAction()->setEnabled(false);
  // This acts on the whole window: QMainWindow's own popup, which lists the tool bars to show or
  // hide, no longer appears. Disabling the toggle action above keeps the bar from being hidden
  // through that action elsewhere.
  window->setContextMenuPolicy(Qt::NoContextMenu);
  window->addToolBar(Qt::TopToolBarArea, bar);
  return bar;
}

QString FileCaption(const QString& title, const Model& model) {
  // A title "A " with a read-only file "b" gives "A b [только чтение][*]". Qt shows the last mark
  // as an asterisk or as nothing, depending on the window's modified state.
  return title + model.RezFileName +
         (model.RezReadOnly ? QStringLiteral(" [только чтение]") : QString()) +
         QStringLiteral("[*]");
}

// The handlers keep references to the model's editor and its stack, so the editor must outlive the
// window's use of these commands. The window is the context of each connection, which ends them
// when it is destroyed.
QMenu* AddEditMenu(QMainWindow* window, QMenuBar* bar, Model& model) {
  Edit::Editor& editor = Edit::Of(model);
  QUndoStack& stack = editor.Stack();
  QMenu* menu = bar->addMenu(QStringLiteral("Правка"));
  menu->setObjectName(QStringLiteral("MEdit"));
  QAction* undo = MakeCommand(window, QStringLiteral("MUndo"), QStringLiteral("Отменить"));
  QAction* redo = MakeCommand(window, QStringLiteral("MRedo"), QStringLiteral("Повторить"));
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y),
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  // A line edit or an open cell editor takes its own undo keys first (it
  // accepts the shortcut override of the standard undo and redo keys), so
  // the window's shortcut acts only elsewhere in the window.
  for (QAction* a : {undo, redo}) {
    a->setShortcutContext(Qt::WindowShortcut);
    // Added to the window as well as the menu, so that the shortcut belongs to the window itself
    // and does not hang on the menu alone.
    window->addAction(a);
    menu->addAction(a);
  }
  // With nothing to undo or redo the text falls back to the bare caption, so the name of an
  // earlier step does not linger on a disabled item.
  auto update = [undo, redo, &stack] {
    undo->setEnabled(stack.canUndo());
    redo->setEnabled(stack.canRedo());
    undo->setText(stack.canUndo() ? QStringLiteral("Отменить: ") + stack.undoText()
                                  : QStringLiteral("Отменить"));
    redo->setText(stack.canRedo() ? QStringLiteral("Повторить: ") + stack.redoText()
                                  : QStringLiteral("Повторить"));
  };
  // Called once by hand, because the stack signals only later changes and may already hold steps
  // when the menu is made.
  update();
  QObject::connect(&stack, &QUndoStack::indexChanged, window, update);
  QObject::connect(&stack, &QUndoStack::cleanChanged, window, update);
  QObject::connect(undo, &QAction::triggered, window, [&editor] { editor.Undo(); });
  QObject::connect(redo, &QAction::triggered, window, [&editor] { editor.Redo(); });
  // The caption's place for Qt's modified mark; the window's own caption
  // text is set around it.
  if (!window->windowTitle().contains(QStringLiteral("[*]")))
    window->setWindowTitle(window->windowTitle() + QStringLiteral("[*]"));
  // The placeholder has to be in the title by now, since Qt warns when a window without it is
  // marked modified. This sets the starting state; the connection below follows later changes. A
  // caption set afterwards must contain the mark again, as FileCaption's does.
  window->setWindowModified(model.FlagModified);
  QObject::connect(&editor, &Edit::Editor::modifiedChanged, window,
                   [window](bool modified) { window->setWindowModified(modified); });
  return menu;
}
