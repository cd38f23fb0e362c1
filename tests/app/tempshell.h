#pragma once
// The whole program on a temporary program folder, for tests that drive its
// windows: its settings file in that folder, its messages recorded and its
// dialogs scripted.

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "app/shell.h"
#include "core/messages.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"

struct TempShell {
  QTemporaryDir dir;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  std::unique_ptr<TShell> shell;

  QString path(const QString& name) const { return dir.filePath(name); }
  QString ini() const { return dir.filePath(QStringLiteral("movarex.ini")); }
  QString recoveryDir() const { return dir.filePath(QStringLiteral("recovery")); }
  // Puts a file of the built program (the help file, a template picture)
  // into the program folder, as an installation has it.
  bool copyRuntime(const char* name) const {
    return QFile::copy(QStringLiteral(MOVAREX_RUNTIME_DIR "/") + QLatin1String(name),
                       dir.filePath(QLatin1String(name)));
  }
  // Makes the shell on the folder and starts the program.
  void start() {
    ShellOptions o;
    o.progDir = dir.path();
    o.iniFileName = ini();
    o.messages = &messages;
    o.dialogs = &dialogs;
    o.recoveryDir = recoveryDir();
    shell = std::make_unique<TShell>(o);
    shell->Start();
  }
  TFHk& hka() { return shell->hka(); }
};
