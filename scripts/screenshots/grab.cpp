// Starts the program's windows on the running X display, fills in two
// characteristics as an engineer would, shows each window in turn and saves
// what the screen shows of it, window manager's frame included, as
//   <out>/<name>-<tag>.png
// Used by scripts/screenshots.sh under Xvfb with a window manager.
//   grab <program folder> <out folder> <tag>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "app/qttranslations.h"
#include "app/shell.h"
#include "core/messages.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/helpviewer.h"
#include "ui/uabout.h"
#include "ui/uhka.h"
#include "ui/ucomment.h"
#include "ui/unastrhka.h"
#include "ui/unastrprint.h"
#include "ui/unastrris.h"

namespace {

// Lets the window manager map, frame and place what was shown.
void Settle(int ms = 700) {
  // Events are processed for the whole time instead of sleeping, because the windows need them to
  // be shown and painted.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The window must already be shown by the caller. A null window counts as a failed shot.
bool Grab(QWidget* w, const QString& out, const QString& name, const QString& tag) {
  if (!w) return false;
  w->raise();
  w->activateWindow();
  // The frame's size and place are read only after this wait, since the window manager sets them
  // after the window appears.
  Settle();
  const QRect frame = w->frameGeometry();
  // Window 0 is the whole screen, so the picture holds whatever lies on top in that rectangle;
  // this is why the window is raised first.
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
      0, frame.x(), frame.y(), frame.width(), frame.height());
  const QString file = QDir(out).filePath(name + QChar('-') + tag + QStringLiteral(".png"));
  const bool ok = shot.save(file, "PNG");
  std::printf("%s %s (%dx%d at %d,%d; inner at %d,%d)\n", ok ? "wrote" : "FAILED", qPrintable(file),
              frame.width(), frame.height(), frame.x(), frame.y(), w->geometry().x(), w->geometry().y());
  return ok;
}

// An edit that is not found is skipped without a message, so a misspelt name shows only as an
// unfilled field in the picture.
void Type(TFHk& hka, const char* edit, const char* text) {
  if (auto* e = hka.findChild<QLineEdit*>(QLatin1String(edit))) e->setText(QString::fromUtf8(text));
}

void Trigger(QWidget& w, const char* action) {
  if (auto* a = w.findChild<QAction*>(QLatin1String(action))) a->trigger();
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the argument check because QApplication removes the options it knows from argc
  // and argv.
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: grab <program folder> <out folder> <tag>\n");
    // 2 stands for wrong usage; failed shots end with 1.
    return 2;
  }
  const QString progDir = QString::fromLocal8Bit(argv[1]);
  const QString out = QString::fromLocal8Bit(argv[2]);
  const QString tag = QString::fromLocal8Bit(argv[3]);
  QApplication::setApplicationName(QStringLiteral("movarex"));
  InstallQtTranslations();
  TShell::UseDotDecimalSeparator();

  // A settings file of its own: the windows open at their defaults.
  QTemporaryDir settings;
  // The shell gets the addresses of these two objects, so they are declared before it and outlive
  // it.
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  ShellOptions o;
  o.progDir = progDir;
  o.iniFileName = settings.filePath(QStringLiteral("movarex.ini"));
  o.messages = &messages;
  o.dialogs = &dialogs;
  auto shell = std::make_unique<TShell>(o);
  shell->Start();
  TFHk& hka = shell->hka();
  Settle();

  // A PDE and a microprocessor characteristic with their copies.
  Trigger(hka, "MShPDE");
  // The first pair spells out its type so that the bare braces after it can take the same one.
  for (auto [e, t] : {std::pair{"EdtFmch", "75"}, {"EdtZust", "20"}, {"Edtb1", "0.4"},
                      {"Edtb2", "0.3"}, {"Edtb3", "0.3"}, {"Edtb4", "0.4"}, {"EdtFb2b1", "-10"},
                      {"EdtSm34", "2"}, {"EdtKrassh", "1.2"}, {"EdtKsgat", "1.25"},
                      {"EdtComment", "ДЗ-2, 2 ступень"}})
    Type(hka, e, t);
  Trigger(hka, "MShMicro");
  for (auto [e, t] : {std::pair{"EdtFmch", "80"}, {"EdtX", "15"}, {"EdtR", "8"}, {"EdtF1", "-15"},
                      {"EdtF2", "115"}, {"EdtKrassh", "1.2"}, {"EdtKsgat", "1.25"},
                      {"EdtComment", "ДЗ-1, 1 ступень"}})
    Type(hka, e, t);
  hka.VibHki()->setCurrentIndex(0);
  // Called directly because setCurrentIndex sends no change signal when the index is already 0.
  hka.CBoxVibHkiChange(0);

  int failed = 0;
  // Each failed shot adds 1 and the run goes on, so one missing window does not cost the others.
  failed += !Grab(&hka, out, QStringLiteral("hka"), tag);
  {
    // The block destroys the dialog before the next window is taken. show() returns at once, where
    // exec() would wait for a user.
    TFNastrHka dialog(shell->model(), shell->ini(), messages, &hka.Panel(), &hka);
    dialog.show();
    failed += !Grab(&dialog, out, QStringLiteral("nastrhka"), tag);
  }
  {
    TAboutBox about(&hka);
    about.show();
    failed += !Grab(&about, out, QStringLiteral("about"), tag);
  }
  {
    TFNastrPrint dialog(shell->diagramSettings(), shell->ini(), &hka);
    dialog.show();
    failed += !Grab(&dialog, out, QStringLiteral("nastrprint"), tag);
  }
  Trigger(hka, "MRis");
  // The diagram window is also the parent of the two dialogs that follow.
  QWidget* ris = shell->DiagramWindow();
  failed += !Grab(ris, out, QStringLiteral("ris"), tag);
  {
    TFNastrRis dialog(shell->diagramSettings(), shell->ini(), dialogs, ris);
    dialog.show();
    failed += !Grab(&dialog, out, QStringLiteral("nastrris"), tag);
  }
  {
    QString comment = QStringLiteral("ДЗ-1 и ДЗ-2, уставки 2026 года");
    TFComment dialog(comment, ris);
    dialog.show();
    failed += !Grab(&dialog, out, QStringLiteral("comment"), tag);
  }
  // Help that cannot be shown is left out without counting as a failure.
  if (shell->ShowHelp(106)) failed += !Grab(shell->helpViewer(), out, QStringLiteral("help"), tag);
  if (shell->helpViewer()) shell->helpViewer()->close();

  // The measurement input window, when the program has one.
  shell->model().FlagAT = 1;
  // Skipped in the same way when the form does not open.
  if (shell->ShowForm(MainForm::Input))
    failed += !Grab(shell->InputWindow(), out, QStringLiteral("vvod"), tag);
  // Messages the program raised during the run are only printed; they do not change the exit code.
  if (messages.count() > 0)
    for (const QString& t : messages.texts()) std::printf("message: %s\n", qPrintable(t));
  // Destroys the shell while the application and the objects it was given still exist.
  shell.reset();
  return failed == 0 ? 0 : 1;
}
