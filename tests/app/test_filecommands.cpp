// The file commands against windows that only record what is asked of them:
// the order of the refresh after an open in its five cases, the settings
// that survive the creation of an input window, refused opens and failed
// saves that change nothing.

#include <QDir>
#include <cerrno>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/filecommands.h"
#include "core/messages.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"

namespace {

// An input window that logs its routines. Its creation and its page setup
// reset what the real ones reset.
class FakeInput : public InputRefresh {
 public:
  // Keeps references to the fixture's log and model, so both must outlive the window; Fixture gets
  // this by declaring them above input.
  FakeInput(QStringList& log, Model& m) : log_(log), m_(m) {}
  // What KtText() gives back as the typed ratio; it stays empty unless a test fills it, as
  // saveKeepsTheTypedRatio does.
  QString kt;
  void UpdateCaption() override {}
  void Calculate() override { log_ << "Calculate"; }
  QString KtText() const override { return kt; }
  void ShowKsz() override { log_ << "ShowKsz"; }
  void ClearShownMark() override { log_ << "ClearShownMark"; }
  void RunFirstShow() override { log_ << "RunFirstShow"; }
  void SetupElementPage() override {
    log_ << "SetupElementPage";
    // The file's Xv and KtEntered are lost here, so refreshAfterOpen passes in the cases with
    // SetupElementPage just when the refresh puts them back afterwards.
    m_.Zameri.Xv = m_.Zameri.Xs = m_.Zameri.Kt = m_.Zameri.KtEntered = EmptyValue;
  }
  void RefillLineSettings() override { log_ << "RefillLineSettings"; }
  void RefillAtgSettings() override { log_ << "RefillAtgSettings"; }
  void PadLists() override { log_ << "PadLists"; }
  void RefillCellTexts() override { log_ << "RefillCellTexts"; }
  void RefillCoefficients() override { log_ << "RefillCoefficients"; }

 private:
  QStringList& log_;
  Model& m_;
};

// Member order matters: files is declared last and so destroyed first, while the objects and
// callbacks it was given still exist. input comes after log and model because it refers to both.
// The callbacks capture this, so a Fixture has to stay where it was built.
struct Fixture {
  QTemporaryDir dir;
  Model model;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  QStringList log;
  std::unique_ptr<FakeInput> input;
  int captions = 0;
  std::unique_ptr<TFileCommands> files;

  Fixture() {
    // With ProgDir in the temporary folder, StartFolder() has a known answer before any file was
    // opened or saved; failedSaveChangesNothing compares against it.
    model.ProgDir = dir.path();
    FileWindows w;
    // Logged although no expected list holds "ReadPanel": an open that starts to read the panel
    // fails refreshAfterOpen.
    w.readHkiPanel = [this] { log << "ReadPanel"; return true; };
    w.refillHkiWindow = [this] { log << "RefillHki"; };
    // Counted rather than logged, so that the expected orders do not depend on when, or how often,
    // the captions are renewed.
    w.updateCaptions = [this] { ++captions; };
    w.diagramOpened = [this] { log << "DiagramOpened"; };
    w.calcGeometry = [this] { log << "CalcGeometry"; };
    // Looked up at each call, since the window comes and goes during an open; null stands for no
    // input window.
    w.input = [this] { return input.get(); };
    w.createInput = [this] {
      log << "CreateInput";
      // Creation wipes the list-wide settings, and the next line puts in a scheme unlike the
      // file's ShZamKtHigh. A refresh that does not bring the file's settings back after
      // "CreateInput" is therefore caught by the value checks.
      model.Zameri.ResetWindowSettings();
      model.Zameri.FlagShZam = ShZamKtMedium;  // this machine's settings
      input = std::make_unique<FakeInput>(log, model);
      return input.get();
    };
    w.freeInput = [this] { log << "FreeInput"; input.reset(); };
    w.closeInput = [this] { log << "CloseInput"; };
    files = std::make_unique<TFileCommands>(model, messages, dialogs, std::move(w));
  }
  QString path(const QString& name) const { return dir.filePath(name); }
};

// A results file of the element with distinctive list-wide settings.
QString WriteFile(const QString& name, std::uint8_t flagAT) {
  // A model of its own, so that writing the file leaves the fixture's model untouched.
  Model m;
  m.AddZashita(QStringLiteral("Защита"), QStringLiteral("1"), NewShablon(KindEllipse));
  m.FlagAT = flagAT;
  if (flagAT != FlagATNone) {
    m.Zameri.CreateLists(flagAT);
    m.Zameri.FlagNagrVid = NagrVidUIF;
    m.Zameri.FlagStorona = StoronaBoth, m.Zameri.FlagTT = TTMediumLead, m.Zameri.FlagTN = TNHighBus;
    // The code follows from the settings chosen above, so they must be assigned first;
    // refreshAfterOpen expects the same 163.
    m.Zameri.FlagSum = m.Zameri.ComposeFlagSum();  // 163
    m.Zameri.FlagNapr = NaprIntoNetwork;
    m.Zameri.FlagShZam = ShZamKtHigh;
    m.Zameri.KtEntered = 2.5f;
    m.Zameri.Xv = 12.5f;
    m.Zameri.Ksz = 3.25f;
  }
  QString error;
  // qFatal ends the whole run. QVERIFY cannot be used here, because on failure it returns without
  // a value and this function has to return the name.
  if (!SaveRezData(m, name, error)) qFatal("%s", qPrintable(error));
  return name;
}

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// against bytes read from a file they have just written.
QByteArray ReadAll(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// QtTest runs the private slots in order and calls a test once per row of the slot with the same
// name plus "_data", so the two names must be changed together. Each row builds a new Fixture, and
// no state passes from one to the next.
class TestFileCommands : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void refreshAfterOpen_data();
  void refreshAfterOpen();
  void unsavedQuestion_data();
  void unsavedQuestion();
  void refusedOpenChangesNothing();
  void failedSaveChangesNothing_data();
  void failedSaveChangesNothing();
  void saveKeepsTheTypedRatio();
  void saveAsAsksBeforeOverwriting_data();
  void saveAsAsksBeforeOverwriting();
};

// Element codes are 0 for none, 1 for the autotransformer and 2 for the line. caller is 1 for the
// characteristics window, 2 for the input window and 3 for the diagram. lastForm is numbered
// differently: 1 characteristics, 2 diagram, 3 input.
void TestFileCommands::refreshAfterOpen_data() {
  QTest::addColumn<int>("oldFlagAT");
  QTest::addColumn<int>("fileFlagAT");
  QTest::addColumn<int>("caller");
  QTest::addColumn<QStringList>("expected");
  QTest::addColumn<int>("lastForm");
  // Shared by the cases that end with an input window. It closes the list in all of them but the
  // diagram's, where the recalculation follows it.
  const QStringList tail{"RefillCellTexts", "RefillCoefficients"};
  QTest::newRow("элемент прежний, из окна характеристик")
      << 1 << 1 << 1
      << QStringList{"RefillHki", "ShowKsz", "PadLists", "ClearShownMark", "RefillAtgSettings"} + tail
      << 1;
  QTest::newRow("элемент прежний, из окна ввода")
      << 2 << 2 << 2
      << QStringList{"RefillHki", "ShowKsz", "PadLists", "ClearShownMark", "RefillLineSettings",
                     "CalcGeometry", "RunFirstShow"} + tail
      << 3;
  QTest::newRow("без элемента до и после") << 0 << 0 << 1 << QStringList{"RefillHki"} << 1;
  QTest::newRow("первый выбор элемента, из диаграммы")
      << 0 << 1 << 3
      << QStringList{"RefillHki", "CreateInput", "ShowKsz", "RefillAtgSettings", "PadLists"} + tail +
             QStringList{"CalcGeometry", "Calculate", "DiagramOpened"}
      << 2;
  // The input window is the caller here, so it is closed before it is freed, and LastForm goes
  // from 3 back to 1.
  QTest::newRow("файл без элемента, из окна ввода")
      << 1 << 0 << 2 << QStringList{"RefillHki", "CloseInput", "FreeInput"} << 1;
  // Same loss of the element, but asked for from the characteristics window: there is no
  // "CloseInput", and LastForm keeps the 3 it started with.
  QTest::newRow("файл без элемента, из окна характеристик")
      << 2 << 0 << 1 << QStringList{"RefillHki", "FreeInput"} << 3;
  QTest::newRow("другой элемент, из окна ввода")
      << 2 << 1 << 2
      << QStringList{"RefillHki", "ClearShownMark", "CloseInput", "ShowKsz", "SetupElementPage",
                     "RefillAtgSettings", "PadLists"} + tail
      << 1;
  QTest::newRow("другой элемент, из окна характеристик")
      << 1 << 2 << 1
      << QStringList{"RefillHki", "ClearShownMark", "ShowKsz", "SetupElementPage", "RefillLineSettings",
                     "PadLists"} + tail
      << 1;
}

// The refresh calls the input window's routines in the order of its case,
// and the file's list-wide settings survive the creation or the setup of
// the window, which reset them.
void TestFileCommands::refreshAfterOpen() {
  QFETCH(int, oldFlagAT);
  QFETCH(int, fileFlagAT);
  QFETCH(int, caller);
  QFETCH(QStringList, expected);
  QFETCH(int, lastForm);
  Fixture f;
  f.model.FlagAT = std::uint8_t(oldFlagAT);
  // Turns the caller into the form number of its window: caller 2 gives 3, caller 3 gives 2,
  // caller 1 gives 1.
  f.model.LastForm = caller == 2 ? 3 : caller == 3 ? 2 : 1;
  // Applies to a single row, the line element replaced by a file without one. Starting from 3
  // instead of 1 shows that an open from the characteristics window leaves LastForm alone.
  if (caller == 1 && oldFlagAT == 2) f.model.LastForm = 3;
  // An input window exists exactly when an element is chosen, so the starting state gets the lists
  // and the window together.
  if (oldFlagAT != 0) {
    f.model.Zameri.CreateLists(std::uint8_t(oldFlagAT));
    f.input = std::make_unique<FakeInput>(f.log, f.model);
  }
  f.dialogs.fileNames << WriteFile(f.path("file.rez"), std::uint8_t(fileFlagAT));
  QVERIFY(f.files->Open(FileCaller(caller)));
  // The whole log is compared, so a missing, an extra and a swapped call all fail.
  QCOMPARE(f.log, expected);
  QCOMPARE(int(f.model.LastForm), lastForm);
  QCOMPARE(f.model.RezFileName, f.path("file.rez"));
  QVERIFY(!f.model.FlagModified);
  QVERIFY(f.captions > 0);
  QCOMPARE(f.model.Zameri.Exist, fileFlagAT != 0);
  if (fileFlagAT != 0) {
    const ZamerLists& z = f.model.Zameri;
    QCOMPARE(int(z.FlagSum), 163);
    QCOMPARE(int(z.FlagStorona), int(StoronaBoth));
    QCOMPARE(int(z.FlagNapr), int(NaprIntoNetwork));
    // Tells the file's value from the ShZamKtMedium set by createInput.
    QCOMPARE(int(z.FlagShZam), int(ShZamKtHigh));
    QCOMPARE(z.KtEntered, 2.5f);
    // WriteFile sets KtEntered and not Kt, so the working ratio has to be derived from the entered
    // one.
    QCOMPARE(z.Kt, 2.5f);
    QCOMPARE(z.Xv, 12.5f);
    QCOMPARE(z.Ksz, 3.25f);
  }
}

void TestFileCommands::unsavedQuestion_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("opened");
  // The question is whether to cancel the open, so "Да" is the answer that keeps the current work.
  QTest::newRow("Да: открытие отменено") << int(MsgYes) << false;
  QTest::newRow("Нет: файл открыт") << int(MsgNo) << true;
}

void TestFileCommands::unsavedQuestion() {
  QFETCH(int, answer);
  QFETCH(bool, opened);
  Fixture f;
  f.model.FlagModified = true;
  f.messages.answers = {MsgButton(answer)};
  f.dialogs.fileNames << WriteFile(f.path("file.rez"), FlagATNone);
  QCOMPARE(f.files->Open(FileCaller::Hki), opened);
  QCOMPARE(f.messages.count(), 1);
  QCOMPARE(f.messages.entries[0].kind, MsgKind::Warning);
  QCOMPARE(f.messages.entries[0].text, TFileCommands::UnsavedOpenText());
  // No dialog call after "Да" shows that the question comes before the file dialog; the queued
  // name is then left unused.
  QCOMPARE(f.dialogs.calls, opened ? 1 : 0);
  // The fixture starts with an empty list and the file holds one record, so the size tells whether
  // the file was loaded.
  QCOMPARE(f.model.ZashitaList.size(), opened ? std::size_t(1) : std::size_t(0));
  QCOMPARE(f.model.FlagModified, !opened);
}

// A refused file leaves the model, the file name, the mark of unsaved work
// and the windows as they were.
void TestFileCommands::refusedOpenChangesNothing() {
  Fixture f;
  f.model.AddZashita(QStringLiteral("Моя"), QStringLiteral("2"), NewShablon(KindPDE));
  f.model.FlagAT = FlagATVL;
  f.model.Zameri.CreateLists(FlagATVL);
  f.input = std::make_unique<FakeInput>(f.log, f.model);
  f.model.RezFileName = f.path("mine.rez");
  f.model.FlagModified = true;
  // The serialized model serves as a snapshot: one comparison at the end covers everything a
  // results file stores.
  const QByteArray before = RezToJson(f.model);

  QByteArray bad = ReadAll(WriteFile(f.path("bad.rez"), FlagATATG));
  // Depends on the exact spacing of the JSON text. If the writer's format changes, nothing is
  // replaced, the file stays valid and the refusal expected below does not come.
  bad.replace("\"FlagAT\": 1", "\"FlagAT\": 7");
  QFile out(f.path("bad.rez"));
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.write(bad);
  // Closing flushes the changed bytes to disk before Open reads the file.
  out.close();
  f.messages.answers = {MsgNo};  // open despite unsaved work
  f.dialogs.fileNames << f.path("bad.rez");

  QVERIFY(!f.files->Open(FileCaller::Hki));
  // Entry 0 is the question about unsaved work and entry 1 the refusal, hence the index 1 below.
  QCOMPARE(f.messages.count(), 2);
  QCOMPARE(f.messages.entries[1].kind, MsgKind::Error);
  QVERIFY(f.messages.entries[1].text.startsWith(QStringLiteral("Файл ") + f.path("bad.rez")));
  QVERIFY(f.messages.entries[1].text.contains(QStringLiteral("FlagAT: недопустимое значение 7")));
  QCOMPARE(RezToJson(f.model), before);
  QCOMPARE(f.model.RezFileName, f.path("mine.rez"));
  QVERIFY(f.model.FlagModified);
  // An empty log and no caption update mean that the file is checked in full before any window is
  // touched.
  QVERIFY(f.log.isEmpty());
  QCOMPARE(f.captions, 0);
}

void TestFileCommands::failedSaveChangesNothing_data() {
  QTest::addColumn<bool>("saveAs");
  // The first row's folder is missing and the second's is created by the test, so one save fails
  // on the path and the other on the write.
  QTest::addColumn<QString>("target");  // in the fixture's folder; empty: over the old file
  QTest::addColumn<bool>("writeFails");
  QTest::newRow("Сохранить как в несуществующую папку") << true << "нет/x.rez" << false;
  QTest::newRow("Сохранить как с ошибкой записи в другой папке")
      << true << "другая/x.rez" << true;
  QTest::newRow("Сохранить поверх с ошибкой записи") << false << QString() << true;
}

// A failed save shows the file and the reason; the old file, RezFileName
// and FlagModified stay, the close question's save reports failure, and the
// next dialog does not start in the folder of the failed save.
void TestFileCommands::failedSaveChangesNothing() {
  QFETCH(bool, saveAs);
  QFETCH(QString, target);
  QFETCH(bool, writeFails);
  Fixture f;
  f.model.AddZashita(QStringLiteral("Моя"), QStringLiteral("3"), NewShablon(KindMicro));
  f.model.FlagModified = true;
  const QString old = WriteFile(f.path("old.rez"), FlagATNone);
  const QByteArray oldBytes = ReadAll(old);
  QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("другая")));
  if (writeFails)
  {
    // Every write is taken; the disk is found full only at the flush, as
    // with a file smaller than a write buffer.
    RezWriteStep step;
    // Just the sync step is replaced. It fails the way the system call does, with -1 and the
    // reason in errno, which the message check below expects to see as text.
    step.sync = [](int) {
      errno = ENOSPC;
      return -1;
    };
    f.files->SetWriteStep(step);
  }
  if (saveAs) {
    target = f.path(target);
    f.dialogs.fileNames << target;
    // RezFileName is still empty, so the save on close has to ask for a name and takes the queued
    // target.
    QVERIFY(!f.files->SaveOnClose());
  } else {
    // With a name already set, Save writes to it without a dialog, so nothing is queued.
    f.model.RezFileName = target = old;
    QVERIFY(!f.files->Save(FileCaller::Hki));
  }
  QCOMPARE(f.messages.count(), 1);
  QCOMPARE(f.messages.entries[0].kind, MsgKind::Error);
  QVERIFY(f.messages.entries[0].text.startsWith(QStringLiteral("Не удалось записать файл ") + target));
  // The reason stands on its own last line, after a carriage return. The missing folder's reason
  // is not checked.
  if (writeFails) QVERIFY(f.messages.entries[0].text.endsWith(QStringLiteral("\rнет места на диске")));
  // In the row that saves over old.rez this requires that the new contents do not replace the old
  // before the flush has succeeded.
  QCOMPARE(ReadAll(old), oldBytes);
  // Matters for the row with the failed write into an existing folder: no partial file may be left
  // under the chosen name.
  QVERIFY(!QFileInfo::exists(f.path("другая/x.rez")));
  QCOMPARE(f.model.RezFileName, saveAs ? QString() : old);
  QVERIFY(f.model.FlagModified);
  QCOMPARE(f.captions, 0);
  QCOMPARE(f.files->StartFolder(), f.dir.path());
}

// The file keeps the ratio as typed in "Кт =", not the working reciprocal
// the calculation left in the model; a name typed without extension gets
// ".rez"; the next dialog starts in the folder used.
void TestFileCommands::saveKeepsTheTypedRatio() {
  Fixture f;
  f.model.FlagAT = FlagATATG;
  f.model.Zameri.CreateLists(FlagATATG);
  // 0.4 is 1 / 2.5, the reciprocal of the ratio typed below. A save that took Kt from the model
  // would store 0.4 and fail the last two checks.
  f.model.Zameri.Kt = 0.4f;
  f.input = std::make_unique<FakeInput>(f.log, f.model);
  f.input->kt = QStringLiteral("2.5");
  f.model.FlagModified = true;
  QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("work")));
  f.dialogs.fileNames << f.path("work/protocol");
  QVERIFY(f.files->SaveAs(FileCaller::Input));
  QCOMPARE(f.model.RezFileName, f.path("work/protocol.rez"));
  QVERIFY(!f.model.FlagModified);
  QCOMPARE(f.captions, 1);
  QCOMPARE(f.files->StartFolder(), f.path("work"));
  // Read back into a separate RezData, so the checks see what is on disk and not what the model
  // still holds.
  RezData data;
  QString error;
  QVERIFY2(LoadRezData(f.model.RezFileName, data, error), qPrintable(error));
  QCOMPARE(data.Zameri.KtEntered, 2.5f);
  QCOMPARE(data.Zameri.Kt, 2.5f);
}

void TestFileCommands::saveAsAsksBeforeOverwriting_data() {
  QTest::addColumn<int>("answer");
  QTest::newRow("Да: записан поверх") << int(MsgYes);
  QTest::newRow("Нет: файл не тронут") << int(MsgNo);
}

void TestFileCommands::saveAsAsksBeforeOverwriting() {
  QFETCH(int, answer);
  Fixture f;
  const QString old = WriteFile(f.path("old.rez"), FlagATNone);
  const QByteArray oldBytes = ReadAll(old);
  // The name differs from the "Защита" in the old file, so an overwrite is certain to change the
  // bytes.
  f.model.AddZashita(QStringLiteral("Новая"), QStringLiteral("1"), NewShablon(KindEllipse));
  f.model.FlagModified = true;
  f.messages.answers = {MsgButton(answer)};
  f.dialogs.fileNames << old;
  QCOMPARE(f.files->SaveAs(FileCaller::Hki), answer == MsgYes);
  QCOMPARE(f.messages.count(), 1);
  QCOMPARE(f.messages.entries[0].kind, MsgKind::Warning);
  QVERIFY(f.messages.entries[0].text.contains(old));
  // Compares two truths: the bytes are equal exactly when the answer was not "Да".
  QCOMPARE(ReadAll(old) == oldBytes, answer != MsgYes);
  QCOMPARE(f.model.FlagModified, answer != MsgYes);
}

// Starts a QCoreApplication without a GUI, which is enough while the windows are fakes; a test
// that creates a real widget would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestFileCommands)
#include "test_filecommands.moc"
