// The program as the recovery tests run it in a child process: the shell on
// a given folder, the sample results file opened, an edit made, then the
// event loop until a signal ends it.
//
//   recovery_child <program folder> <recovery folder> clean|edit|edit-late|offer
//
// "edit-late" moves the recovery clock past the interval before the edit is
// reported, as a minute of work would. The model the edit leaves is written
// to expected.json in the program folder, then "ready" is printed.
// "offer" offers the recovery files at start and prints "ready" while the
// question waits in an event loop of its own, as a message box does.

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <cstdio>

#include "app/recovery.h"
#include "app/shell.h"
#include "core/messages.h"
#include "tests/app/recoverysample.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/uhka.h"

namespace {

// Records every box; with `waits`, a box prints "ready" and waits for the
// end of its event loop, then answers "Нет".
class ChildMessages : public MessageRecorder {
 public:
  bool waits = false;
  MsgButton show(MsgKind kind, const QString& text, int buttons) override {
    if (!waits) return MessageRecorder::show(kind, text, buttons);
    entries.push_back({kind, text, buttons});
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    QEventLoop loop;
    loop.exec();
    return MsgNo;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4) return 2;
  const QDir prog(QString::fromLocal8Bit(argv[1]));
  const QString mode = QString::fromLatin1(argv[3]);
  TShell::UseDotDecimalSeparator();
  QApplication::setQuitOnLastWindowClosed(false);

  ChildMessages messages;
  messages.waits = mode == QLatin1String("offer");
  ScriptedDialogs dialogs;
  ShellOptions o;
  o.progDir = prog.path();
  o.iniFileName = prog.filePath(QStringLiteral("movarex.ini"));
  o.recoveryDir = QString::fromLocal8Bit(argv[2]);
  o.messages = &messages;
  o.dialogs = &dialogs;
  TShell shell(o);
  shell.EndOnSignals();
  shell.Start();
  if (messages.waits) {
    shell.OfferRecovery();
    return app.exec();
  }

  const QString rez = prog.filePath(QStringLiteral("work.rez"));
  QString error;
  if (!SaveRecoverySample(rez, error) || !shell.OpenAtStart(rez)) return 3;

  // The clock runs from the open on, so the work is newer than its file.
  qint64 offsetSeconds = 0;
  const QDateTime base = QDateTime::currentDateTimeUtc();
  shell.recovery().SetClock([&] { return base.addSecs(offsetSeconds); });
  if (mode != QLatin1String("clean")) {
    EditRecoverySample(shell.model());
    if (mode == QLatin1String("edit-late")) offsetSeconds = RecoveryIntervalSeconds + 1;
    shell.recovery().ModelEdited();
  }
  QFile expected(prog.filePath(QStringLiteral("expected.json")));
  if (!expected.open(QIODevice::WriteOnly) || expected.write(RezToJson(shell.model())) < 0) return 4;
  expected.close();

  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  const int rc = app.exec();
  for (const QString& t : messages.texts()) std::fprintf(stderr, "message: %s\n", qPrintable(t));
  return rc;
}
