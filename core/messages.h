#pragma once
// The one seam every message box goes through. Lower layers report through a
// Messages reference they are given; the application installs a message-box
// implementation, tests install a recorder.

#include <QString>
#include <QStringList>
#include <vector>

enum class MsgKind { Error, Warning, Information, Confirmation };

// Buttons of a box and the answer it returns; values combine as flags.
enum MsgButton : int {
  MsgNone = 0,
  MsgOk = 1,
  MsgCancel = 2,
  MsgYes = 4,
  MsgNo = 8,
  MsgAll = 16,
  MsgDelete = 32,
  MsgReadOnly = 64,  // "Только чтение"
};

class Messages {
 public:
  virtual ~Messages() = default;
  // Shows `text` (lines joined by character 13) and returns the pressed button.
  virtual MsgButton show(MsgKind kind, const QString& text, int buttons) = 0;

  void error(const QString& text) { show(MsgKind::Error, text, MsgOk); }
  void warning(const QString& text) { show(MsgKind::Warning, text, MsgOk); }
  void information(const QString& text) { show(MsgKind::Information, text, MsgOk); }
  MsgButton confirm(const QString& text, int buttons) {
    return show(MsgKind::Confirmation, text, buttons);
  }
};

// Character 13 separates the lines of a message text.
inline QString MsgLines(const QStringList& lines) { return lines.join(QChar(13)); }
