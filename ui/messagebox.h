#pragma once
// The message boxes of the running program: every Messages call becomes a
// modal QMessageBox with the icon of its kind and the buttons asked for.

#include <QPointer>
#include <QWidget>

#include "core/messages.h"

class QtMessages : public Messages {
 public:
  // Boxes are centred on the active window, or on `fallbackParent` when
  // no window is active.
  explicit QtMessages(QWidget* fallbackParent = nullptr) : fallbackParent_(fallbackParent) {}
  void setFallbackParent(QWidget* parent) { fallbackParent_ = parent; }

  MsgButton show(MsgKind kind, const QString& text, int buttons) override;

  // Caption of every box: the program's title.
  static QString Title();
  // Character 13 (and the pair 13, 10) become line breaks.
  static QString DisplayText(const QString& text);

 private:
  QPointer<QWidget> fallbackParent_;
};
