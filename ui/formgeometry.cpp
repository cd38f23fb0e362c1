#include "ui/formgeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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
