#include "ui/wincommands.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

QAction* MakeCommand(QObject* owner, const QString& name, const QString& caption) {
  auto* a = new QAction(caption, owner);
  a->setObjectName(name);
  a->setIconVisibleInMenu(false);
  return a;
}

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
  recent->setEnabled(false);
  file->addSeparator();
  file->addAction(c.savePicture);
  file->addSeparator();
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
  window->setContextMenuPolicy(Qt::NoContextMenu);
  window->addToolBar(Qt::TopToolBarArea, bar);
  return bar;
}
