#pragma once
// F1 anywhere in the program opens the help at the context of the window in
// front: the modal dialog when one is open, otherwise the active window. The
// context is the "helpContext" property of that top-level widget or, for a
// box without one (a message box), of the nearest window it belongs to.

#include <QObject>
#include <functional>

class QWidget;

// The help context F1 would open now; 0 when no window in front has one.
int HelpContextInFront();
// The help context of `w`'s window or of the nearest parent window that
// has one; 0 when none has.
int HelpContextOf(const QWidget* w);

// Application-wide event filter: F1 without modifiers calls `show` with the
// context in front and is consumed; other keys pass.
class HelpKeyFilter : public QObject {
 public:
  using ShowHelp = std::function<void(int context)>;
  explicit HelpKeyFilter(ShowHelp show, QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ShowHelp show_;
};
