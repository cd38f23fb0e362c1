#include "ui/formgeometry.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QSize ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().size() : QSize(1024, 768);
}

FormRect ReadFittedForm(const IniStore& ini, const QString& section, const FormRect& def) {
  const QSize scr = ScreenSize();
  const FormRect r =
      IniReadForm(ini, section, QStringLiteral("F"), def.Left, def.Top, def.Height, def.Width);
  return FitFormToScreen(r, scr.width(), scr.height(), 4, 8, def.Left, def.Top, def.Height,
                         def.Width);
}

FormRect FormRectOf(const QWidget& w) { return FormRect{w.x(), w.y(), w.height(), w.width()}; }

FormRect FrameRectOf(const QWidget& w) {
  const QRect f = w.frameGeometry();
  return FormRect{f.x(), f.y(), f.height(), f.width()};
}

QMargins FrameMarginsOf(const QWidget& w) {
  const QRect f = w.frameGeometry();
  const QRect g = w.geometry();
  const QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                   f.bottom() - g.bottom());
  // Nonsense from a window in the middle of being framed counts as none.
  if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0) return {};
  return m;
}

namespace {

// The margins another framed window of the program has: the best guess for
// a window not shown yet, framed by the same window manager.
QMargins GuessMargins(const QWidget& except) {
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    if (w == &except || !w->isVisible() || !w->isWindow()) continue;
    const QMargins m = FrameMarginsOf(*w);
    if (!m.isNull()) return m;
  }
  return {};
}

}  // namespace

QMargins ExpectedFrameMargins(const QWidget& w) {
  const QMargins own = FrameMarginsOf(w);
  return own.isNull() ? GuessMargins(w) : own;
}

namespace {

void Apply(QWidget& w, const FormRect& frame, const QMargins& m) {
  const int width = std::max(1, frame.Width - m.left() - m.right());
  const int height = std::max(1, frame.Height - m.top() - m.bottom());
  w.resize(std::max(width, w.minimumWidth()), std::max(height, w.minimumHeight()));
  // A window's position is that of its frame.
  w.move(frame.Left, frame.Top);
}

// Repeats the placement once the window manager has framed the window with
// margins other than those assumed, then goes away.
class FrameKeeper : public QObject {
 public:
  FrameKeeper(QWidget& w, const FormRect& frame, const QMargins& assumed)
      : QObject(&w), frame_(frame), assumed_(assumed) {
    w.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize: break;
      default: return false;
    }
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isVisible()) return false;
    const QMargins m = FrameMarginsOf(*w);
    if (m.isNull()) return false;  // not framed (yet)
    w->removeEventFilter(this);
    deleteLater();
    if (m != assumed_) Apply(*w, frame_, m);
    return false;
  }

 private:
  FormRect frame_;
  QMargins assumed_;
};

}  // namespace

void PlaceFrame(QWidget& w, const FormRect& frame) {
  const QObjectList children = w.children();
  for (QObject* child : children) {
    if (auto* old = dynamic_cast<FrameKeeper*>(child)) {
      w.removeEventFilter(old);
      delete old;
    }
  }
  QMargins m = FrameMarginsOf(w);
  if (m.isNull()) m = GuessMargins(w);
  Apply(w, frame, m);
  if (FrameMarginsOf(w).isNull()) new FrameKeeper(w, frame, m);
}

void MakeFixedDialog(QWidget& w) {
  w.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
}

int CaptionMinWidth(const QWidget& w) {
  QFont font = QApplication::font();
  font.setBold(true);
  const int text = QFontMetrics(font).horizontalAdvance(w.windowTitle());
  // The icon and a close button of a title bar about 1.6 lines high on each
  // side of the caption, then the borders: room that the common window
  // managers do not exceed.
  const int button = QFontMetrics(font).height() * 2;
  return text + 4 * button + 24;
}

void PlaceFixedDialog(QWidget& w, const IniStore& ini, const QString& section, const FormRect& def,
                      QSize need) {
  const QMargins m = ExpectedFrameMargins(w);
  const int frameW = m.left() + m.right();
  const int frameH = m.top() + m.bottom();
  const FormRect stored =
      IniReadForm(ini, section, QStringLiteral("F"), def.Left, def.Top, def.Height, def.Width);
  const QSize scr = ScreenSize();
  const int width = std::max({need.width(), stored.Width - frameW, CaptionMinWidth(w)});
  const int height =
      std::min(std::max(need.height(), stored.Height - frameH), std::max(100, scr.height() - frameH));
  w.setFixedSize(width, height);
  // The frame of the size just set, at the stored place, kept on the screen.
  FormRect frame{stored.Left, stored.Top, height + frameH, width + frameW};
  frame = FitFormToScreen(frame, scr.width(), scr.height(), 4, 8, def.Left, def.Top,
                          frame.Height, frame.Width);
  frame.Left = std::clamp(frame.Left, 0, std::max(0, scr.width() - (width + frameW)));
  frame.Top = std::clamp(frame.Top, 0, std::max(0, scr.height() - (height + frameH)));
  frame.Width = width + frameW;
  frame.Height = height + frameH;
  PlaceFrame(w, frame);
}
