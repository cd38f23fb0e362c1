// movarex: characteristics of distance protections and operating points on
// the R-X plane.

#include <QApplication>
#include <memory>

#include "app/cli.h"
#include "app/qttranslations.h"
#include "app/shell.h"
#include "ui/desktoplook.h"

int main(int argc, char** argv) {
  // An option makes it a command-line run: no window, no display needed.
  if (IsCliRun(argc, argv)) {
    PrepareCliRun();
    std::unique_ptr<QCoreApplication> app;
    if (CliNeedsGui(argc, argv))
      app = std::make_unique<QApplication>(argc, argv);
    else
      app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("movarex"));
    TShell::UseDotDecimalSeparator();
    return RunCli(QCoreApplication::arguments());
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("movarex"));
  // No display name: Qt would append it to every window caption on X11,
  // and the captions read exactly as the windows set them.
  InstallQtTranslations();
  InstallDesktopLook(app);
  TShell::UseDotDecimalSeparator();
  // The program ends when the characteristics window accepts its close, not
  // when a secondary window closes while the others are hidden.
  QApplication::setQuitOnLastWindowClosed(false);

  ShellOptions options;
  options.programPath = QApplication::applicationFilePath();
  TShell shell(options);
  shell.EndOnSignals();
  shell.Start();
  shell.OfferRecovery();
  // A results file given as the only argument (a desktop's "open with")
  // is opened as "Открыть..." would.
  const QStringList args = QApplication::arguments();
  if (args.size() == 2) shell.OpenAtStart(args.at(1));
  return app.exec();
}
