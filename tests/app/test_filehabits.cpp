// The file commands as a desktop user expects them: "Последние файлы" and
// the last folder kept across a restart, one editor per results file (the
// other program is a child process holding the lock), results files dropped
// onto the windows, "Сохранить как..." starting with the file's name, and
// the saved message in the status bar.

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <memory>

#include "app/filecommands.h"
#include "app/tempshell.h"
#include "edit/edit.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/uhka.h"

namespace {

QString WriteRez(const QString& name, std::uint8_t flagAT = FlagATNone,
                 const QString& zashita = QStringLiteral("Защита")) {
  Model m;
  m.AddZashita(zashita, QStringLiteral("1"), NewShablon(KindEllipse));
  m.FlagAT = flagAT;
  if (flagAT != FlagATNone) m.Zameri.CreateLists(flagAT);
  QString error;
  if (!SaveRezData(m, name, error)) qFatal("%s", qPrintable(error));
  return name;
}

QByteArray ReadAll(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Canonical(const QString& name) { return QFileInfo(name).canonicalFilePath(); }

// The file commands alone, over a settings file in a temporary folder.
struct Files {
  QTemporaryDir dir;
  Model model;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  IniStore ini;
  std::unique_ptr<TFileCommands> files;

  Files() : ini(dir.filePath(QStringLiteral("movarex.ini")), &messages) {
    model.ProgDir = dir.path();
    restart();
  }
  // The program ends and starts again on the same settings file.
  void restart() {
    files.reset();
    files = std::make_unique<TFileCommands>(model, messages, dialogs, FileWindows{});
    files->SetSettings(&ini);
  }
  QString path(const QString& name) const { return dir.filePath(name); }
  bool open(const QString& name) {
    dialogs.fileNames << name;
    return files->Open(FileCaller::Hki);
  }
  bool saveAs(const QString& name) {
    dialogs.fileNames << name;
    return files->SaveAs(FileCaller::Hki);
  }
};

// Another running program that has `rezFile` open.
struct OtherProgram {
  QProcess process;
  bool hold(const QString& rezFile) {
    process.start(QStringLiteral(LOCK_HOLDER), {TFileCommands::LockFileName(rezFile)});
    return process.waitForStarted() && process.waitForReadyRead(10000) &&
           process.readLine().trimmed() == "locked";
  }
  // Ends without giving the lock up, as a crash does.
  void crash() {
    process.kill();
    process.waitForFinished();
  }
  ~OtherProgram() {
    if (process.state() == QProcess::NotRunning) return;
    process.closeWriteChannel();
    if (!process.waitForFinished(10000)) crash();
  }
};

// Whether another program could take the lock of `rezFile` now.
bool OtherProgramCanLock(const QString& rezFile) {
  QProcess p;
  p.start(QStringLiteral(LOCK_HOLDER), {TFileCommands::LockFileName(rezFile)});
  if (!p.waitForStarted()) return false;
  p.closeWriteChannel();
  p.waitForFinished();
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Shell : TempShell {
  QWidget* window(MainForm form) {
    QWidget* w = shell->Form(form);
    shell->ShowForm(form);
    return w;
  }
};

// The recent menu of `window` as the user opens "Файл".
QMenu* RecentMenu(QWidget* window) {
  auto* file = window->findChild<QMenu*>(QStringLiteral("MFile"));
  if (!file) return nullptr;
  Q_EMIT file->aboutToShow();
  return window->findChild<QMenu*>(QStringLiteral("MRecent"));
}

bool SendDrag(QWidget* target, QMimeData* mime) {
  QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, mime,
                        Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  return enter.isAccepted();
}

bool SendDrop(QWidget* target, QMimeData* mime) {
  QDropEvent drop(QPointF(2, 2), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, mime,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

}  // namespace

class TestFileHabits : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void recentFiles_data();
  void recentFiles();
  void dialogsStartInTheLastFolder();
  void recentMenuOpensThroughTheWindow_data();
  void recentMenuOpensThroughTheWindow();
  void missingRecentFileIsRemoved();
  void fileOfAnotherProgram_data();
  void fileOfAnotherProgram();
  void readOnlyCaptions();
  void saveOntoAFileOfAnotherProgramIsRefused();
  void staleLockIsTakenOver();
  void lockFollowsTheOpenFile();
  void dragTakesOneResultsFile_data();
  void dragTakesOneResultsFile();
  void dropOpensThroughTheWindow_data();
  void dropOpensThroughTheWindow();
  void saveSaysSoAndSaveAsStartsWithTheName_data();
  void saveSaysSoAndSaveAsStartsWithTheName();
};

void TestFileHabits::recentFiles_data() {
  QTest::addColumn<QStringList>("steps");  // "o name": open, "s name": save as
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("новые впереди") << QStringList{"o a", "o b", "o c"} << QStringList{"c", "b", "a"};
  QTest::newRow("открытый снова идет вперед, без повтора")
      << QStringList{"o a", "o b", "o c", "o a"} << QStringList{"a", "c", "b"};
  QTest::newRow("девятый вытесняет самый старый")
      << QStringList{"o a", "o b", "o c", "o d", "o e", "o f", "o g", "o h", "o i"}
      << QStringList{"i", "h", "g", "f", "e", "d", "c", "b"};
  QTest::newRow("сохраненный тоже") << QStringList{"o a", "s x"} << QStringList{"x", "a"};
  QTest::newRow("отказанный файл не попадает") << QStringList{"o a", "o bad"} << QStringList{"a"};
}

// The list is newest first, without repeats, at most eight, kept in the
// settings file: a new program shows the same list.
void TestFileHabits::recentFiles() {
  QFETCH(QStringList, steps);
  QFETCH(QStringList, expected);
  Files f;
  for (const char* n : {"a", "b", "c", "d", "e", "f", "g", "h", "i"})
    WriteRez(f.path(QLatin1String(n) + QStringLiteral(".rez")));
  QFile bad(f.path(QStringLiteral("bad.rez")));
  QVERIFY(bad.open(QIODevice::WriteOnly));
  bad.write("не файл результатов");
  bad.close();
  for (const QString& step : steps) {
    const QString name = f.path(step.mid(2) + QStringLiteral(".rez"));
    if (step.startsWith(QLatin1Char('o')))
      f.open(name);
    else
      QVERIFY(f.saveAs(name));
  }
  f.restart();
  QStringList want;
  for (const QString& n : expected) want << Canonical(f.path(n + QStringLiteral(".rez")));
  QCOMPARE(f.files->RecentFiles(), want);
  QCOMPARE(f.ini.IniReadString(QStringLiteral("Recent"), QStringLiteral("File1"), QString()),
           want.front());
}

// Open and save dialogs start where the last results file was opened or
// saved, also in the next program; "Сохранить как..." offers the file's
// own name there.
void TestFileHabits::dialogsStartInTheLastFolder() {
  Files f;
  QCOMPARE(f.files->StartFolder(), f.dir.path());
  QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("папка")));
  const QString folder = Canonical(f.path(QStringLiteral("папка")));
  const QString a = WriteRez(folder + QStringLiteral("/a.rez"));
  QVERIFY(f.open(a));

  f.restart();
  QCOMPARE(f.files->StartFolder(), folder);
  QVERIFY(!f.files->Open(FileCaller::Hki));  // the dialog cancelled
  QCOMPARE(f.dialogs.lastDir, folder);
  f.model.RezFileName = a;
  QVERIFY(!f.files->SaveAs(FileCaller::Hki));
  QCOMPARE(f.dialogs.lastDir, a);
  f.model.RezFileName.clear();
  QVERIFY(!f.files->SaveAs(FileCaller::Hki));
  QCOMPARE(f.dialogs.lastDir, folder);
}

void TestFileHabits::recentMenuOpensThroughTheWindow_data() {
  QTest::addColumn<int>("form");
  QTest::newRow("окно характеристик") << int(MainForm::Hki);
  QTest::newRow("окно ввода") << int(MainForm::Input);
  QTest::newRow("диаграмма") << int(MainForm::Diagram);
}

// Each window's "Последние файлы" lists the files newest first; choosing one
// is that window's "Открыть..." without the dialog: with unsaved work its
// question comes first, and a declined open leaves the dialog to the next
// "Открыть...".
void TestFileHabits::recentMenuOpensThroughTheWindow() {
  QFETCH(int, form);
  Shell t;
  t.start();
  const QString a = WriteRez(t.path(QStringLiteral("a.rez")), FlagATVL, QStringLiteral("A"));
  const QString b = WriteRez(t.path(QStringLiteral("b.rez")), FlagATVL, QStringLiteral("B"));
  QVERIFY(t.shell->OpenAtStart(a));
  QVERIFY(t.shell->OpenAtStart(b));
  QWidget* w = t.window(MainForm(form));
  QVERIFY(w);
  QMenu* recent = RecentMenu(w);
  QVERIFY(recent);
  QVERIFY(recent->isEnabled());
  const QList<QAction*> items = recent->actions();
  QCOMPARE(items.size(), 2);
  QCOMPARE(items[0]->text(), QStringLiteral("&1 ") + Canonical(b));
  QCOMPARE(items[1]->text(), QStringLiteral("&2 ") + Canonical(a));

  Model& model = t.shell->model();
  Edit::MarkModified(model);
  t.messages.clear();
  t.messages.answers = {MsgYes};  // "Отменить открытие файла?" — yes
  items[1]->trigger();
  QTRY_COMPARE(t.messages.count(), 1);
  QCOMPARE(t.messages.entries[0].text, TFileCommands::UnsavedOpenText());
  QTest::qWait(0);
  QCoreApplication::processEvents();
  QCOMPARE(model.RezFileName, b);
  QCOMPARE(model.ZashitaList.front()->Name, QStringLiteral("B"));
  // The next "Открыть..." asks the dialog again.
  Edit::MarkSaved(model);
  w->findChild<QAction*>(QStringLiteral("MOpen"))->trigger();
  QTRY_COMPARE(t.dialogs.calls, 1);
  QCOMPARE(model.RezFileName, b);

  Edit::MarkModified(model);
  t.messages.answers = {MsgNo};
  RecentMenu(w)->actions()[1]->trigger();
  QTRY_COMPARE(model.RezFileName, Canonical(a));
  QCOMPARE(model.ZashitaList.front()->Name, QStringLiteral("A"));
  QVERIFY(!model.FlagModified);
  QCOMPARE(RecentMenu(w)->actions().front()->text(), QStringLiteral("&1 ") + Canonical(a));
}

// A recent file that is gone is taken off the list with a message, in this
// program and in the next; the open work stays.
void TestFileHabits::missingRecentFileIsRemoved() {
  Shell t;
  t.start();
  const QString a = WriteRez(t.path(QStringLiteral("a.rez")));
  const QString b = WriteRez(t.path(QStringLiteral("b.rez")));
  QVERIFY(t.shell->OpenAtStart(a));
  QVERIFY(t.shell->OpenAtStart(b));
  const QString gone = Canonical(a);
  QVERIFY(QFile::remove(a));
  t.messages.clear();
  RecentMenu(&t.hka())->actions()[1]->trigger();
  QTRY_COMPARE(t.messages.count(), 1);
  QCOMPARE(t.messages.entries[0].kind, MsgKind::Warning);
  QCOMPARE(t.messages.entries[0].text, TFileCommands::MissingRecentText(gone));
  QCOMPARE(t.shell->model().RezFileName, b);
  QCOMPARE(t.dialogs.calls, 0);
  QCOMPARE(RecentMenu(&t.hka())->actions().size(), 1);

  // The next program on the same folder.
  t.shell.reset();
  t.start();
  QCOMPARE(t.shell->files().RecentFiles(), QStringList{Canonical(b)});
}

void TestFileHabits::fileOfAnotherProgram_data() {
  QTest::addColumn<int>("answer");
  QTest::newRow("Только чтение") << int(MsgReadOnly);
  QTest::newRow("Отмена") << int(MsgCancel);
}

// A file another running program has open is offered read-only or not at
// all. Read-only, a save onto it is refused and the file stays as it was;
// a save under another name is the work's new file.
void TestFileHabits::fileOfAnotherProgram() {
  QFETCH(int, answer);
  Files f;
  const QString a = WriteRez(f.path(QStringLiteral("a.rez")));
  const QByteArray bytes = ReadAll(a);
  OtherProgram other;
  QVERIFY(other.hold(a));

  f.messages.answers = {MsgButton(answer)};
  const bool opened = f.open(a);
  QCOMPARE(opened, answer == MsgReadOnly);
  QCOMPARE(f.messages.count(), 1);
  QCOMPARE(f.messages.entries[0].kind, MsgKind::Warning);
  QCOMPARE(f.messages.entries[0].buttons, MsgReadOnly | MsgCancel);
  QVERIFY(f.messages.entries[0].text.startsWith(QStringLiteral("Файл") + QChar(13) + a));
  QVERIFY(f.messages.entries[0].text.contains(QString::number(other.process.processId())));
  QCOMPARE(f.files->LockedFile(), QString());
  if (!opened) {
    QVERIFY(f.model.ZashitaList.empty());
    QVERIFY(f.model.RezFileName.isEmpty());
    QVERIFY(!f.files->ReadOnly());
    return;
  }
  QVERIFY(f.files->ReadOnly());
  QCOMPARE(f.model.RezFileName, a);
  QCOMPARE(f.model.ZashitaList.size(), std::size_t(1));

  f.messages.clear();
  f.model.ZashitaList.front()->Name = QStringLiteral("Изменена");
  Edit::MarkModified(f.model);
  QVERIFY(!f.files->Save(FileCaller::Hki));
  QVERIFY(!f.saveAs(a));
  QCOMPARE(f.messages.count(), 2);
  for (const auto& e : f.messages.entries) {
    QCOMPARE(e.kind, MsgKind::Error);
    QCOMPARE(e.text, TFileCommands::ReadOnlySaveText(a));
  }
  QCOMPARE(ReadAll(a), bytes);
  QVERIFY(f.model.FlagModified);

  const QString b = f.path(QStringLiteral("b.rez"));
  QVERIFY(f.saveAs(b));
  QVERIFY(!f.files->ReadOnly());
  QCOMPARE(f.files->LockedFile(), b);
  QVERIFY(!OtherProgramCanLock(b));
  QCOMPARE(ReadAll(a), bytes);
}

// The captions of the three main windows say that the file was opened
// read-only, beside Qt's modified mark; a save under another name ends it.
void TestFileHabits::readOnlyCaptions() {
  Shell t;
  t.start();
  const QString a = WriteRez(t.path(QStringLiteral("a.rez")), FlagATVL);
  OtherProgram other;
  QVERIFY(other.hold(a));
  t.messages.answers = {MsgReadOnly};
  QVERIFY(t.shell->OpenAtStart(a));
  QVERIFY(t.shell->files().ReadOnly());
  const QString mark = QStringLiteral(" [только чтение]");
  const QList<std::pair<MainForm, QString>> windows{
      {MainForm::Hki, QStringLiteral("Выбор характеристик ")},
      {MainForm::Input, QStringLiteral("Ввод исходных данных ")},
      {MainForm::Diagram, QStringLiteral("Диаграмма ")}};
  QList<QWidget*> shown;
  for (const auto& [form, title] : windows) {
    QWidget* w = t.window(form);
    QVERIFY(w);
    shown << w;
    QCOMPARE(w->windowTitle(), title + a + mark + QStringLiteral("[*]"));
  }
  // The modified mark still comes at the end.
  Edit::MarkModified(t.shell->model());
  for (QWidget* w : shown) QVERIFY(w->isWindowModified());

  const QString b = t.path(QStringLiteral("b.rez"));
  t.dialogs.fileNames << b;
  QVERIFY(t.shell->files().SaveAs(FileCaller::Hki));
  QVERIFY(!t.shell->files().ReadOnly());
  for (int i = 0; i < windows.size(); ++i)
    QCOMPARE(shown[i]->windowTitle(), windows[i].second + b + QStringLiteral("[*]"));
}

// Saving over a file another program has open is refused before any
// question, also for work that names it (recovered work of that file).
void TestFileHabits::saveOntoAFileOfAnotherProgramIsRefused() {
  Files f;
  const QString b = WriteRez(f.path(QStringLiteral("b.rez")));
  const QByteArray bytes = ReadAll(b);
  OtherProgram other;
  QVERIFY(other.hold(b));
  f.model.AddZashita(QStringLiteral("Моя"), QStringLiteral("2"), NewShablon(KindPDE));
  Edit::MarkModified(f.model);

  QVERIFY(!f.saveAs(b));
  f.model.RezFileName = b;
  QVERIFY(!f.files->Save(FileCaller::Hki));
  QCOMPARE(f.messages.count(), 2);
  for (const auto& e : f.messages.entries) {
    QCOMPARE(e.kind, MsgKind::Error);
    QVERIFY(e.text.startsWith(TFileCommands::LockedSaveText(b, QString()).section(QChar(13), 0, 1)));
    QVERIFY(e.text.contains(QString::number(other.process.processId())));
  }
  QCOMPARE(ReadAll(b), bytes);
  QVERIFY(f.model.FlagModified);
  QCOMPARE(f.files->LockedFile(), QString());
}

// A lock left by a program that has ended (a crash) is taken over by an
// open and by a save, without a question.
void TestFileHabits::staleLockIsTakenOver() {
  Files f;
  const QString a = WriteRez(f.path(QStringLiteral("a.rez")));
  const QString b = WriteRez(f.path(QStringLiteral("b.rez")));
  {
    OtherProgram other;
    QVERIFY(other.hold(a));
    other.crash();
  }
  {
    OtherProgram other;
    QVERIFY(other.hold(b));
    other.crash();
  }
  QVERIFY(QFile::exists(TFileCommands::LockFileName(a)));
  QVERIFY(f.open(a));
  QCOMPARE(f.messages.count(), 0);
  QVERIFY(!f.files->ReadOnly());
  QCOMPARE(f.files->LockedFile(), a);
  QVERIFY(!OtherProgramCanLock(a));

  f.model.RezFileName = b;
  QVERIFY(f.files->Save(FileCaller::Hki));
  QCOMPARE(f.messages.count(), 0);
  QCOMPARE(f.files->LockedFile(), b);
  QVERIFY(OtherProgramCanLock(a));
}

// The lock belongs to the open file: another open moves it (a refused open
// does not), recovered work and the end of the program give it up.
void TestFileHabits::lockFollowsTheOpenFile() {
  Files f;
  const QString a = WriteRez(f.path(QStringLiteral("a.rez")));
  const QString b = WriteRez(f.path(QStringLiteral("b.rez")));
  const QString bad = f.path(QStringLiteral("bad.rez"));
  QFile out(bad);
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.write("{}");
  out.close();

  QVERIFY(f.open(a));
  QCOMPARE(QFileInfo(TFileCommands::LockFileName(a)).fileName(), QStringLiteral(".a.rez.lock"));
  QVERIFY(!OtherProgramCanLock(a));
  QVERIFY(f.open(b));
  QVERIFY(OtherProgramCanLock(a));
  QVERIFY(!OtherProgramCanLock(b));
  QVERIFY(!f.open(bad));
  QCOMPARE(f.files->LockedFile(), b);
  QVERIFY(!OtherProgramCanLock(b));
  QVERIFY(!QFile::exists(TFileCommands::LockFileName(bad)));
  // Opening the open file again keeps its lock.
  QVERIFY(f.open(b));
  QCOMPARE(f.messages.count(), 1);  // only the refusal of bad.rez
  QVERIFY(!OtherProgramCanLock(b));

  f.files->ReleaseFile();
  QVERIFY(OtherProgramCanLock(b));
  QVERIFY(f.open(a));
  f.files.reset();
  QVERIFY(OtherProgramCanLock(a));
  QVERIFY(!QFile::exists(TFileCommands::LockFileName(a)));
}

void TestFileHabits::dragTakesOneResultsFile_data() {
  QTest::addColumn<QStringList>("files");  // in the folder; empty: a text
  QTest::addColumn<bool>("onEdit");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("файл результатов") << QStringList{"a.rez"} << false << true;
  QTest::newRow("файл результатов, буквы расширения большие") << QStringList{"A.REZ"} << false << true;
  QTest::newRow("файл результатов на поле ввода") << QStringList{"a.rez"} << true << true;
  QTest::newRow("другой файл") << QStringList{"a.txt"} << false << false;
  QTest::newRow("другой файл на поле ввода") << QStringList{"a.txt"} << true << false;
  QTest::newRow("два файла результатов") << QStringList{"a.rez", "b.rez"} << false << false;
  QTest::newRow("папка с именем .rez") << QStringList{"dir.rez"} << false << false;
  QTest::newRow("текст на поле ввода остается полю") << QStringList{} << true << true;
}

// A drag is taken by every main window and each of its controls when it
// brings one results file; other files are refused by the drag itself.
void TestFileHabits::dragTakesOneResultsFile() {
  QFETCH(QStringList, files);
  QFETCH(bool, onEdit);
  QFETCH(bool, accepted);
  Shell t;
  t.start();
  QVERIFY(QDir(t.dir.path()).mkdir(QStringLiteral("dir.rez")));
  QList<QUrl> urls;
  for (const QString& n : files) {
    if (!n.startsWith(QStringLiteral("dir"))) WriteRez(t.path(n));
    urls << QUrl::fromLocalFile(t.path(n));
  }
  QMimeData mime;
  if (!urls.isEmpty()) mime.setUrls(urls);
  mime.setText(urls.isEmpty() ? QStringLiteral("12.5") : t.path(files.front()));
  QWidget* target = &t.hka();
  if (onEdit) {
    target = t.hka().findChild<QLineEdit*>(QStringLiteral("EdtFmch"));
    QVERIFY(target);
  }
  QCOMPARE(SendDrag(target, &mime), accepted);
  QCOMPARE(SendDrop(target, &mime), accepted);
  QCoreApplication::processEvents();
  QCOMPARE(t.shell->model().RezFileName,
           accepted && !urls.isEmpty() ? QFileInfo(t.path(files.front())).absoluteFilePath()
                                       : QString());
  QCOMPARE(t.messages.count(), 0);
}

void TestFileHabits::dropOpensThroughTheWindow_data() {
  QTest::addColumn<int>("form");
  QTest::addColumn<int>("answer");  // to "Отменить открытие файла?"; none: no unsaved work
  for (auto [name, form] : {std::pair{"окно характеристик", MainForm::Hki},
                            std::pair{"окно ввода", MainForm::Input},
                            std::pair{"диаграмма", MainForm::Diagram}}) {
    QTest::addRow("%s, сохранено", name) << int(form) << int(MsgNone);
    QTest::addRow("%s, не сохранено, Да", name) << int(form) << int(MsgYes);
    QTest::addRow("%s, не сохранено, Нет", name) << int(form) << int(MsgNo);
  }
}

// A results file dropped onto a window is that window's "Открыть...": the
// same question about unsaved work, then the file.
void TestFileHabits::dropOpensThroughTheWindow() {
  QFETCH(int, form);
  QFETCH(int, answer);
  Shell t;
  t.start();
  const QString a = WriteRez(t.path(QStringLiteral("a.rez")), FlagATVL, QStringLiteral("A"));
  const QString b = WriteRez(t.path(QStringLiteral("b.rez")), FlagATATG, QStringLiteral("B"));
  QVERIFY(t.shell->OpenAtStart(a));
  QWidget* w = t.window(MainForm(form));
  QVERIFY(w);
  Model& model = t.shell->model();
  if (answer != MsgNone) Edit::MarkModified(model);
  t.messages.clear();
  if (answer != MsgNone) t.messages.answers = {MsgButton(answer)};

  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(b)});
  QVERIFY(SendDrag(w, &mime));
  QVERIFY(SendDrop(w, &mime));
  // Nothing happens inside the drop itself.
  QCOMPARE(t.messages.count(), 0);
  QCOMPARE(model.RezFileName, a);
  const bool opens = answer != MsgYes;
  if (opens) {
    QTRY_COMPARE(model.RezFileName, b);
    QCOMPARE(model.ZashitaList.front()->Name, QStringLiteral("B"));
    QCOMPARE(model.FlagAT, std::uint8_t(FlagATATG));
  } else {
    QTRY_COMPARE(t.messages.count(), 1);
    QTest::qWait(0);
    QCOMPARE(model.RezFileName, a);
    QCOMPARE(model.ZashitaList.front()->Name, QStringLiteral("A"));
  }
  QCOMPARE(t.messages.count(), answer == MsgNone ? 0 : 1);
  if (answer != MsgNone) QCOMPARE(t.messages.entries[0].text, TFileCommands::UnsavedOpenText());
  QCOMPARE(t.dialogs.calls, 0);
}

void TestFileHabits::saveSaysSoAndSaveAsStartsWithTheName_data() {
  QTest::addColumn<int>("form");
  QTest::newRow("окно характеристик") << int(MainForm::Hki);
  QTest::newRow("окно ввода") << int(MainForm::Input);
  QTest::newRow("диаграмма") << int(MainForm::Diagram);
}

// After a save the window's status bar says "Сохранено: <name>"; the next
// "Сохранить как..." offers that name.
void TestFileHabits::saveSaysSoAndSaveAsStartsWithTheName() {
  QFETCH(int, form);
  Shell t;
  t.start();
  QVERIFY(t.shell->OpenAtStart(WriteRez(t.path(QStringLiteral("a.rez")), FlagATVL)));
  auto* w = qobject_cast<QMainWindow*>(t.window(MainForm(form)));
  QVERIFY(w);
  QVERIFY(w->statusBar()->currentMessage().isEmpty());
  t.dialogs.fileNames << t.path(QStringLiteral("новое"));
  w->findChild<QAction*>(QStringLiteral("MSaveAs"))->trigger();
  QTRY_COMPARE(t.shell->model().RezFileName, t.path(QStringLiteral("новое.rez")));
  QCOMPARE(t.dialogs.lastDir, QDir(t.dir.path()).filePath(QStringLiteral("a.rez")));
  QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Сохранено: новое.rez"));

  w->statusBar()->clearMessage();
  w->findChild<QAction*>(QStringLiteral("MSave"))->trigger();
  QTRY_COMPARE(w->statusBar()->currentMessage(), QStringLiteral("Сохранено: новое.rez"));
  w->findChild<QAction*>(QStringLiteral("MSaveAs"))->trigger();
  QTRY_COMPARE(t.dialogs.calls, 2);
  QCOMPARE(t.dialogs.lastDir, t.path(QStringLiteral("новое.rez")));
  QCOMPARE(t.messages.count(), 0);
}

QTEST_MAIN(TestFileHabits)
#include "test_filehabits.moc"
