/*
 * Turns a plain F1 press into one callback with a help context, found by climbing from the front
 * window through its parent windows.
 */
#include "app/helpkey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// Each round jumps to the top-level window, then the loop step moves to that window's parent; a
// property of 0 or less counts as unset.
int HelpContextOf(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    const QWidget* window = w->window();
    const QVariant v = window->property("helpContext");
    if (v.isValid() && v.toInt() > 0) return v.toInt();
    w = window;
  }
  return 0;
}

int HelpContextInFront() {
  QWidget* front = QApplication::activeModalWidget();
  if (!front) front = QApplication::activePopupWidget();
  if (!front) front = QApplication::activeWindow();
  return HelpContextOf(front);
}

HelpKeyFilter::HelpKeyFilter(ShowHelp show, QObject* parent)
    : QObject(parent), show_(std::move(show)) {}

bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  // Only the key press that reaches a widget: the same event passes the
  // filter again for every parent it propagates to.
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
    return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // The keypad bit is masked out, so it does not block F1, while Shift+F1 passes on.
  if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return QObject::eventFilter(watched, event);
  // With context 0 nothing is shown, yet the key is still consumed.
  const int context = HelpContextInFront();
  if (context > 0 && show_) show_(context);
  return true;
}
