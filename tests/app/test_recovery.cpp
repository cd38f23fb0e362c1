// Recovery files: when the keeper writes and removes them, what they hold,
// how the program offers them at start, and the program ended by signals.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "app/recovery.h"
#include "tests/app/recoverysample.h"
#include "tests/app/tempshell.h"
#include "tests/common/messagerecorder.h"
#include "ui/uhka.h"

namespace {

// A clock the test moves by hand.
struct FakeClock {
  // Read once when the clock is made, so real time passing during a test adds nothing; only
  // `seconds` moves the clock.
  QDateTime base = QDateTime::currentDateTimeUtc();
  qint64 seconds = 0;
  RecoveryKeeper::Clock clock() {
    // The function reads `seconds` through the pointer at each call, so a test hands the clock
    // over once and later assignments take effect. The FakeClock has to stay in place while the
    // function may still be called.
    return [this] { return base.addSecs(seconds); };
  }
};

QByteArray ReadAll(const QString& fileName) {
  // A file that cannot be opened gives the same empty array as an empty file, so a caller
  // comparing two results has to check first that one is not empty.
  QFile f(fileName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The results document of a recovery file's work, as the model holds it
// after it was opened.
QByteArray RecoveredDocument(const QString& fileName, QString* recoveryOf = nullptr) {
  // The file goes through the loader into a fresh model and is serialised from there, so a
  // comparison with RezToJson covers the whole way back and not just the stored text. A load
  // failure gives an empty array and puts the reason in the test log.
  RecoveryContent c;
  QString error;
  if (!LoadRecoveryFile(fileName, c, error)) {
    qWarning("%s", qPrintable(error));
    return {};
  }
  if (recoveryOf) *recoveryOf = c.recoveryOf;
  Model m;
  ApplyRezData(m, std::move(c.data));
  return RezToJson(m);
}

QStringList RecoveryFiles(const QString& folder) {
  // The pattern must match at the end of the name, so a ".lock" file beside a recovery file is not
  // counted. A folder that does not exist gives an empty list.
  return QDir(folder).entryList({QStringLiteral("*") + QLatin1String(RecoverySuffix)}, QDir::Files);
}

// Unsaved work of `rezFileName` left in `folder` by a program that ended.
QString LeaveRecoveryFile(const QString& folder, const QString& rezFileName, Model& work) {
  // `work` is filled for the caller, who compares the recovered model with it. The keeper lives
  // only in this function: its file stays behind when it is destroyed, as after a program that is
  // no longer running. An empty name means the write failed.
  FillRecoverySample(work);
  EditRecoverySample(work);
  work.RezFileName = rezFileName;
  RecoveryKeeper keeper(work, folder);
  if (!keeper.WriteNow()) return {};
  return keeper.FileName();
}

// Starts the child program on the fixture's folder, with a temporary home,
// and waits until it says it is ready.
bool StartChild(TempShell& f, QProcess& child, const QString& mode) {
  const QString home = f.path(QStringLiteral("home"));
  // The empty entry makes the home folder itself; the others are the folders the XDG variables
  // below point to, which keeps the child away from the real user's settings.
  for (const char* sub : {"", "/data", "/config", "/cache", "/runtime"})
    if (!QDir().mkpath(home + QLatin1String(sub))) return false;
  // A runtime directory is expected to be accessible to its owner alone, and Qt complains about
  // one with wider permissions.
  QFile::setPermissions(home + QStringLiteral("/runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
  child.setProcessEnvironment(env);
  child.start(QStringLiteral(RECOVERY_CHILD), {f.dir.path(), f.recoveryDir(), mode});
  if (!child.waitForStarted()) return false;
  QByteArray out;
  // The output is collected because "ready" may arrive split over two reads. The loop also ends
  // when the child stops running, so a child that fails at start does not hang the test; its error
  // output is then logged.
  while (!out.contains("ready") && child.state() == QProcess::Running) {
    child.waitForReadyRead(1000);
    out += child.readAllStandardOutput();
  }
  if (!out.contains("ready")) qWarning("%s", child.readAllStandardError().constData());
  return out.contains("ready");
}

}  // namespace

// The cases work at three levels: a RecoveryKeeper on a bare model with a clock moved by hand, a
// whole shell in this process with scripted answers, and a child process that is ended by real
// signals. Each case makes its own temporary folder, so their order does not matter.
class TestRecovery : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void keeperWritesAfterTheInterval_data();
  void keeperWritesAfterTheInterval();
  void intervalCountsFromTheLastWriteAndSavedWorkRemovesTheFile();
  void recoveryFileHoldsTheWork();
  void brokenRecoveryFiles_data();
  void brokenRecoveryFiles();
  void failedWriteIsReportedOnce();
  void offerAnswers_data();
  void offerAnswers();
  void notOffered_data();
  void notOffered();
  void unreadableFileIsReportedAndKept();
  void editsAreSeenThroughTheEditLayer();
  void cleanEndRemovesTheFile_data();
  void cleanEndRemovesTheFile();
  void endBySignal_data();
  void endBySignal();
  void signalDuringTheStartQuestion();
};

void TestRecovery::keeperWritesAfterTheInterval_data() {
  QTest::addColumn<bool>("modified");
  QTest::addColumn<int>("seconds");
  QTest::addColumn<bool>("written");
  QTest::newRow("в первую минуту") << true << 30 << false;
  // The limit is exclusive: 60 seconds after the start nothing is written, 61 seconds after it the
  // file is there.
  QTest::newRow("ровно минута") << true << 60 << false;
  QTest::newRow("больше минуты") << true << 61 << true;
  // With the clock an hour back the elapsed time is negative and would stay under a minute for an
  // hour, so an edit has to write at once instead of waiting for the clock to catch up.
  QTest::newRow("часы переведены назад") << true << -3600 << true;
  QTest::newRow("сохраненная работа") << false << 600 << false;
}

// An edit writes the work only when the last write is more than a minute old.
void TestRecovery::keeperWritesAfterTheInterval() {
  QFETCH(bool, modified);
  QFETCH(int, seconds);
  QFETCH(bool, written);
  QTemporaryDir dir;
  Model m;
  FillRecoverySample(m);
  m.FlagModified = modified;
  FakeClock clock;
  // The "recovery" subfolder does not exist yet; in the rows that write, the keeper has to make
  // it.
  RecoveryKeeper keeper(m, dir.filePath(QStringLiteral("recovery")));
  keeper.SetClock(clock.clock());
  // The clock is moved only after the keeper has it, so the row's seconds are what has passed when
  // the edit is reported.
  clock.seconds = seconds;
  keeper.ModelEdited();
  QCOMPARE(QFileInfo::exists(keeper.FileName()), written);
  QCOMPARE(RecoveryFiles(keeper.Folder()).size(), written ? 1 : 0);
}

void TestRecovery::intervalCountsFromTheLastWriteAndSavedWorkRemovesTheFile() {
  QTemporaryDir dir;
  Model m;
  FillRecoverySample(m);
  m.FlagModified = true;
  FakeClock clock;
  RecoveryKeeper keeper(m, dir.path());
  keeper.SetClock(clock.clock());
  clock.seconds = 61;
  keeper.ModelEdited();
  QCOMPARE(keeper.LastWrite(), clock.base.addSecs(61));
  // 100 − 61 = 39 seconds since the last write: the edit is reported but LastWrite stays at 61. At
  // 122 it is 61 seconds, and the next report writes again, now including the edit made at 100.
  clock.seconds = 100;
  EditRecoverySample(m);
  keeper.ModelEdited();
  QCOMPARE(keeper.LastWrite(), clock.base.addSecs(61));
  clock.seconds = 122;
  keeper.ModelEdited();
  QCOMPARE(keeper.LastWrite(), clock.base.addSecs(122));
  QCOMPARE(RecoveredDocument(keeper.FileName()), RezToJson(m));
  // The work was saved: the next change report removes the file.
  m.FlagModified = false;
  // The clock still stands at 122, no time after the last write, so the removal does not wait for
  // the interval.
  keeper.ModelEdited();
  QVERIFY(RecoveryFiles(dir.path()).isEmpty());
}

// The file gives back the same model, byte for byte as a results file would,
// and the results file it belongs to; the results-file reader refuses it.
void TestRecovery::recoveryFileHoldsTheWork() {
  QTemporaryDir dir;
  Model m;
  // The quotes and the Cyrillic letters have to survive the JSON text. Neither the folder nor the
  // results file is created: only the name is kept.
  const QString rez = dir.filePath(QStringLiteral("папка \"1\"/работа.rez"));
  const QString file = LeaveRecoveryFile(dir.filePath(QStringLiteral("recovery")), rez, m);
  QVERIFY(QFileInfo::exists(file));
  QString of;
  QCOMPARE(RecoveredDocument(file, &of), RezToJson(m));
  QCOMPARE(of, rez);
  RezData data;
  QString error;
  QVERIFY(!LoadRezData(file, data, error));
}

void TestRecovery::brokenRecoveryFiles_data() {
  Model m;
  FillRecoverySample(m);
  const QByteArray doc = RezToJson(m);
  const QDateTime t = QDateTime::currentDateTimeUtc();
  QByteArray newer = doc;
  newer.replace("\"version\": 1", "\"version\": 99");
  // Guards the row below: if the version text were not found, `newer` would be a good document and
  // the row would test nothing.
  QVERIFY(newer != doc);
  // "0" stands where the results document belongs: a number and not a document.
  QByteArray noDocument = RecoveryToJson(QString(), t, "0");
  QByteArray badTime = RecoveryToJson(QString(), t, doc);
  badTime.replace(t.toString(Qt::ISODateWithMs).toUtf8(), "вчера");

  QTest::addColumn<QByteArray>("text");
  // The first 100 bytes only, so the JSON breaks off before its end.
  QTest::newRow("не JSON") << RecoveryToJson(QString(), t, doc).left(100);
  // Well-formed JSON that the results reader would take, but without what a recovery file puts
  // around it.
  QTest::newRow("файл результатов") << doc;
  QTest::newRow("нет документа") << noDocument;
  QTest::newRow("неверное время") << badTime;
  QTest::newRow("документ новее программы") << RecoveryToJson(QString(), t, newer);
}

void TestRecovery::brokenRecoveryFiles() {
  QFETCH(QByteArray, text);
  RecoveryContent c;
  QString fault;
  QVERIFY(!RecoveryFromJson(text, c, fault));
  QVERIFY(!fault.isEmpty());
}

// A folder that cannot be made: the edit path says so once, not at every edit.
void TestRecovery::failedWriteIsReportedOnce() {
  QTemporaryDir dir;
  // A plain file stands where the parent folder would have to be, so the folder cannot be made
  // whatever rights the test runs with.
  QFile blocker(dir.filePath(QStringLiteral("file")));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString folder = dir.filePath(QStringLiteral("file/recovery"));
  Model m;
  FillRecoverySample(m);
  m.FlagModified = true;
  MessageRecorder messages;
  FakeClock clock;
  RecoveryKeeper keeper(m, folder, &messages);
  keeper.SetClock(clock.clock());
  clock.seconds = 61;
  keeper.ModelEdited();
  // 139 seconds after the failed try, so the interval cannot be what keeps the second edit quiet.
  clock.seconds = 200;
  keeper.ModelEdited();
  QCOMPARE(messages.count(), 1);
  QCOMPARE(messages.entries.front().kind, MsgKind::Warning);
  QVERIFY(messages.texts().front().contains(folder));
  QString error;
  // A direct call still fails and gives its reason; only the message from the edit path is limited
  // to one.
  QVERIFY(!keeper.WriteNow(&error));
  QVERIFY(error.contains(folder));
}

void TestRecovery::offerAnswers_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("opened");
  QTest::addColumn<bool>("kept");
  // "Да" keeps the file too: the opened work is still unsaved, and its only copy on disk is this
  // file.
  QTest::newRow("Да") << int(MsgYes) << true << true;
  QTest::newRow("Нет") << int(MsgNo) << false << true;
  QTest::newRow("Удалить") << int(MsgDelete) << false << false;
}

void TestRecovery::offerAnswers() {
  QFETCH(int, answer);
  QFETCH(bool, opened);
  QFETCH(bool, kept);
  TempShell f;
  const QString rez = f.path(QStringLiteral("work.rez"));
  Model work;
  const QString file = LeaveRecoveryFile(f.recoveryDir(), rez, work);
  RecoveryContent content;
  QString error;
  // Read before the question is asked: the text needs the saved time, and "Удалить" removes the
  // file.
  QVERIFY(LoadRecoveryFile(file, content, error));
  f.start();
  f.messages.answers = {MsgButton(answer)};
  QCOMPARE(f.shell->OfferRecovery(), opened);
  QCOMPARE(f.messages.count(), 1);
  const QString question = f.messages.texts().front();
  QCOMPARE(question, RecoveryQuestionText({file, rez, content.savedAt, {}}));
  QVERIFY(question.startsWith(QStringLiteral("Восстановить несохраненную работу от ") +
                              content.savedAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")) +
                              QStringLiteral("?")));
  QCOMPARE(f.messages.entries.front().buttons, MsgYes | MsgNo | MsgDelete);
  QCOMPARE(QFileInfo::exists(file), kept);
  Model& m = f.shell->model();
  if (opened) {
    // Unsaved work of its results file, in every window.
    QCOMPARE(RezToJson(m), RezToJson(work));
    QCOMPARE(m.RezFileName, rez);
    QVERIFY(m.FlagModified);
    QVERIFY(f.hka().windowTitle().remove(QStringLiteral("[*]")).endsWith(rez));
    QVERIFY(f.hka().isWindowModified());
    // The shell's own keeper has taken over the offered file, so the opened work goes on under the
    // same name instead of leaving a second file.
    QCOMPARE(f.shell->recovery().FileName(), file);
  } else {
    QVERIFY(m.ZashitaList.empty());
    QVERIFY(!m.FlagModified);
    // A kept file is offered again at the next start.
    f.messages.clear();
    f.messages.answers = {MsgNo};
    // Asked again in the same shell: a file kept by "Нет" brings the question back, a deleted one
    // brings none.
    f.shell->OfferRecovery();
    QCOMPARE(f.messages.count(), kept ? 1 : 0);
  }
}

void TestRecovery::notOffered_data() {
  QTest::addColumn<QString>("why");
  QTest::newRow("файл результатов записан позже") << QStringLiteral("saved later");
  QTest::newRow("работа запущенной программы") << QStringLiteral("running");
}

void TestRecovery::notOffered() {
  QFETCH(QString, why);
  TempShell f;
  const QString rez = f.path(QStringLiteral("work.rez"));
  Model work;
  FillRecoverySample(work);
  EditRecoverySample(work);
  work.RezFileName = rez;
  // Held by pointer so that a row can end it early. In the "running" row it lives through the
  // offer below and plays the other program that still owns the file.
  auto running = std::make_unique<RecoveryKeeper>(work, f.recoveryDir());
  QVERIFY(running->WriteNow());
  const QString file = running->FileName();
  if (why == QLatin1String("saved later")) {
    // The keeper goes first, so that the later save is the only reason left for not offering the
    // file.
    running.reset();
    QString error;
    QVERIFY(SaveRecoverySample(rez, error));
    QFile saved(rez);
    QVERIFY(saved.open(QIODevice::ReadWrite));
    // Ten seconds ahead, so that the results file is clearly the later one even if both were
    // written within the same moment.
    QVERIFY(saved.setFileTime(QDateTime::currentDateTimeUtc().addSecs(10), QFileDevice::FileModificationTime));
  }
  f.start();
  QVERIFY(!f.shell->OfferRecovery());
  QCOMPARE(f.messages.count(), 0);
  QVERIFY(QFileInfo::exists(file));
}

void TestRecovery::unreadableFileIsReportedAndKept() {
  TempShell f;
  QVERIFY(QDir().mkpath(f.recoveryDir()));
  const QString file = QDir(f.recoveryDir()).filePath(QStringLiteral("broken") + QLatin1String(RecoverySuffix));
  QFile broken(file);
  QVERIFY(broken.open(QIODevice::WriteOnly));
  // The object is never closed, so the text cannot be parsed. The offer then shows one error
  // naming the file instead of a question.
  broken.write("{\"format\": \"movarex-recovery\"");
  broken.close();
  f.start();
  QVERIFY(!f.shell->OfferRecovery());
  QCOMPARE(f.messages.count(), 1);
  QCOMPARE(f.messages.entries.front().kind, MsgKind::Error);
  QVERIFY(f.messages.texts().front().contains(file));
  QVERIFY(QFileInfo::exists(file));
}

// Typing into a stage of the characteristics window, a minute after the
// file was opened, writes the work; the save and the next input remove it.
void TestRecovery::editsAreSeenThroughTheEditLayer() {
  TempShell f;
  const QString rez = f.path(QStringLiteral("work.rez"));
  QString error;
  QVERIFY(SaveRecoverySample(rez, error));
  f.start();
  QVERIFY(f.shell->OpenAtStart(rez));
  FakeClock clock;
  f.shell->recovery().SetClock(clock.clock());
  clock.seconds = 61;
  auto* edit = f.hka().findChild<QLineEdit*>(QStringLiteral("EdtZust"));
  QVERIFY(edit);
  QTest::keyClicks(edit, QStringLiteral("5"));
  QVERIFY(f.shell->model().FlagModified);
  // Pending events run before the file is looked for, so a change report that arrives through the
  // event loop is counted as well.
  QCoreApplication::processEvents();
  const QString file = f.shell->recovery().FileName();
  QVERIFY(QFileInfo::exists(file));
  QString of;
  QCOMPARE(RecoveredDocument(file, &of), RezToJson(f.shell->model()));
  QCOMPARE(of, rez);

  // The save makes the state clean: the file goes.
  QVERIFY(f.shell->files().Save(FileCaller::Hki));
  QVERIFY(!QFileInfo::exists(file));
  QVERIFY(f.messages.texts().isEmpty());
}

void TestRecovery::cleanEndRemovesTheFile_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("kept");
  QTest::newRow("Нет: работа оставлена") << int(MsgNo) << false;
  QTest::newRow("Отмена: программа работает") << int(MsgCancel) << true;
}

// "Выход" with unsaved work: a clean end removes the file, a cancelled one
// keeps it.
void TestRecovery::cleanEndRemovesTheFile() {
  QFETCH(int, answer);
  QFETCH(bool, kept);
  TempShell f;
  const QString rez = f.path(QStringLiteral("work.rez"));
  QString error;
  QVERIFY(SaveRecoverySample(rez, error));
  f.start();
  QVERIFY(f.shell->OpenAtStart(rez));
  EditRecoverySample(f.shell->model());
  // Written directly, since the interval has not passed and an edit alone would leave no file to
  // remove.
  QVERIFY(f.shell->recovery().WriteNow());
  const QString file = f.shell->recovery().FileName();
  QVERIFY(QFileInfo::exists(file));
  f.messages.answers = {MsgButton(answer)};
  f.hka().findChild<QAction*>(QStringLiteral("MExit"))->trigger();
  QCOMPARE(f.messages.count(), 1);
  QCOMPARE(QFileInfo::exists(file), kept);
}

void TestRecovery::endBySignal_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<int>("signalNumber");
  QTest::addColumn<bool>("recovered");
  QTest::newRow("SIGTERM после правки") << QStringLiteral("edit") << int(SIGTERM) << true;
  QTest::newRow("SIGHUP после правки") << QStringLiteral("edit") << int(SIGHUP) << true;
  QTest::newRow("SIGTERM без правок") << QStringLiteral("clean") << int(SIGTERM) << false;
  // SIGKILL cannot be caught, so only a file written earlier by the interval survives it: present
  // in this row, absent in the next. SIGTERM and SIGHUP let the program write at its end, even in
  // the first minute.
  QTest::newRow("SIGKILL после минуты работы") << QStringLiteral("edit-late") << int(SIGKILL) << true;
  QTest::newRow("SIGKILL в первую минуту") << QStringLiteral("edit") << int(SIGKILL) << false;
}

// The program in a child process, on a temporary home, is ended by a signal;
// the next start in that folder offers the work and opens the same model.
void TestRecovery::endBySignal() {
  QFETCH(QString, mode);
  QFETCH(int, signalNumber);
  QFETCH(bool, recovered);
  TempShell f;
  QProcess child;
  QVERIFY(StartChild(f, child, mode));
  QCOMPARE(::kill(pid_t(child.processId()), signalNumber), 0);
  QVERIFY(child.waitForFinished(60000));
  const QByteArray err = child.readAllStandardError();
  if (signalNumber == SIGKILL) {
    // QProcess reports a process killed by a signal as crashed; a program that handles the signal
    // and leaves its event loop counts as a normal exit.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
  } else {
    // A normal end: nothing asked, the settings written as a closed window
    // writes them.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(!err.contains("message:"), err.constData());
    const QByteArray ini = ReadAll(f.ini());
    QVERIFY2(ini.contains("[FHk]") && ini.contains("ToolBar"), ini.constData());
  }
  const QStringList files = RecoveryFiles(f.recoveryDir());
  QCOMPARE(files.size(), recovered ? 1 : 0);
  if (!recovered) return;

  const QByteArray expected = ReadAll(f.path(QStringLiteral("expected.json")));
  // Both helpers return an empty array on failure, so without this check a missing expected.json
  // and an unreadable recovery file would compare as equal.
  QVERIFY(!expected.isEmpty());
  const QString file = QDir(f.recoveryDir()).filePath(files.front());
  QCOMPARE(RecoveredDocument(file), expected);
  // The file was first checked by itself; now a shell in this process plays the next start and
  // takes it through the question.
  f.start();
  f.messages.answers = {MsgYes};
  QVERIFY(f.shell->OfferRecovery());
  QCOMPARE(RezToJson(f.shell->model()), expected);
  QCOMPARE(f.shell->model().RezFileName, f.path(QStringLiteral("work.rez")));
}

// A signal while the question of the start waits ends the program, which
// keeps the file for the next start and leaves no lock behind.
void TestRecovery::signalDuringTheStartQuestion() {
  TempShell f;
  Model work;
  const QString file = LeaveRecoveryFile(f.recoveryDir(), f.path(QStringLiteral("work.rez")), work);
  QProcess child;
  QVERIFY(StartChild(f, child, QStringLiteral("offer")));
  QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
  QVERIFY(child.waitForFinished(20000));
  QCOMPARE(child.exitStatus(), QProcess::NormalExit);
  QCOMPARE(child.exitCode(), 0);
  QVERIFY(QFileInfo::exists(file));
  // Checked by name, as RecoveryFiles does not list locks.
  QVERIFY(!QFileInfo::exists(file + QStringLiteral(".lock")));
}

// Supplies main() with an application object for the windows. The moc output is included after it
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestRecovery)
#include "test_recovery.moc"
