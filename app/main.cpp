// movarex: characteristics of distance protections and operating points on
// the R-X plane.

#include <QApplication>

#include "app/shell.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("movarex"));
  QApplication::setApplicationDisplayName(QStringLiteral("Ламирон"));
  TShell::UseDotDecimalSeparator();

  ShellOptions options;
  options.programPath = QApplication::applicationFilePath();
  TShell shell(options);
  shell.Start();
  return app.exec();
}
