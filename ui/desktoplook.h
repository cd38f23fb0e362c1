#pragma once
// What every window of the program shares on the desktop: the program's icon
// on every window and dialog, and a focus frame on push buttons that stands
// out from the default button's frame.
//
//   QApplication app(argc, argv);
//   InstallDesktopLook(app);

#include <QProxyStyle>

class QApplication;

// The application style with a dashed frame in the highlight colour inside a
// push button or tool button that has the keyboard focus. The base style's
// own focus hint on buttons is faint, and in some styles the same as the
// default button's frame.
class FocusFrameStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
};

// The program's icon on the application (every window without an icon of
// its own takes it) and the focus frame style.
void InstallDesktopLook(QApplication& app);
