// The shell and the characteristics window together: start-up from the
// settings file, the end-of-program question, the switching rule, picture
// export and help. Every case works in its own temporary folder.

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtEndian>
#include <QtTest>
#include <memory>

#include "app/tempshell.h"
#include "core/safefile.h"
#include "settings/inistore.h"
#include "ui/helpviewer.h"
#include "ui/uhka.h"

namespace {

// Only the size of the usable area is returned, so the comparison with a rectangle at (0, 0)
// further down relies on that area starting at the screen's origin.
QSize ScreenSize() { return QGuiApplication::primaryScreen()->availableGeometry().size(); }

// A failed QVERIFY here marks the test as failed but returns only from this helper, so the caller
// goes on. The QFile closes at the end of the scope, which puts the bytes on disk before the
// caller starts the shell.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A file that cannot be opened gives an empty array, so a missing result shows up as a failed
// comparison in the caller.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Finds the button by object name at any depth below the window. An unknown name fails with that
// name as the message, and the return comes before the null pointer could be clicked.
void Click(QWidget* window, const char* button) {
  auto* b = window->findChild<QToolButton*>(QString::fromLatin1(button));
  QVERIFY2(b, button);
  QTest::mouseClick(b, Qt::LeftButton);
}

// One temporary program folder with its settings file, and a shell on it.
struct Fixture : TempShell {
  // Destroys only the shell. The folder, the recorded messages and the scripted dialogs live on in
  // the fixture, so a test can read what was written at the end and call start() again on the same
  // folder.
  void stop() { shell.reset(); }
};

}  // namespace

// Checks the shell by driving its real windows by object name, then comparing the model, the
// recorded messages and the files left in the folder. QtTest runs each private slot as a test and
// feeds it the rows of the slot with the same name plus "_data". The cases that need a shell build
// a Fixture of their own, put files into its folder before start(), and call stop() before reading
// settings written at the end. Answers to questions and file dialogs are queued before the click
// that asks for them.
class TestShell : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // All rows share one set of expected results, the defaults, so a row holds only the file's
  // bytes.
  void startupWithoutUsableSettings_data() {
    QTest::addColumn<QByteArray>("file");  // empty: no file at all
    QTest::newRow("no file") << QByteArray();
    // The length is given because the data starts with a zero byte, and without it the array would
    // come out empty. The count of 14 takes in the literal's closing zero.
    QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe[FHk\x00=\x01\n\x7f\x80", 14);
    QTest::newRow("truncated") << QByteArray("[FHk]\nFLe");
    // Not all of these fail as numbers: 7 and -1 are whole numbers, yet the defaults are expected
    // for them too, SmeshFraction for SmeshPDEb and SmeshOhm for SmeshMicro.
    QTest::newRow("values that are no numbers")
        << QByteArray("[FHk]\nFLeft=abc\nFTop=\nFHeight=1e3\nFWidth=--4\nToolBar=yes\n"
                      "[NastrHka]\nSmeshEllipse=x\nSmeshPDE=0.5\nSmeshPDEb=7\nSmeshMicro=-1\n"
                      "[FRis]\nDiagrammaBrush=white\n");
    // These values do parse, but a 10 by 10 window at (-5, -5) would be out of reach. The expected
    // result is the full usable area, not the nearest position that fits.
    QTest::newRow("window off the screen")
        << QByteArray("[FHk]\nFLeft=-5\nFTop=-5\nFHeight=10\nFWidth=10\n");
  }
  void startupWithoutUsableSettings() {
    QFETCH(QByteArray, file);
    // A Russian default locale must not change the decimal separator.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Fixture f;
    // isNull() tells "no file" from a file with no bytes: only the default-constructed array of
    // the first row is null.
    if (!file.isNull()) WriteFile(f.ini(), file);
    f.start();
    const Model& m = f.shell->model();
    // The whole window, its frame included, covers the screen's usable area.
    QCOMPARE(f.hka().frameGeometry(), QRect(QPoint(0, 0), ScreenSize()));
    auto* toolBar = f.hka().findChild<QToolBar*>("ToolBar");
    QVERIFY(toolBar && toolBar->isVisible());
    QVERIFY(f.hka().findChild<QAction*>("MToolBar")->isChecked());
    QCOMPARE(m.SmeshEllipse, int(SmeshOhm));
    QCOMPARE(m.SmeshPDE, int(SmeshOhm));
    // The default differs here: this offset starts as a fraction, the other three in ohms.
    QCOMPARE(m.SmeshPDEb, int(SmeshFraction));
    QCOMPARE(m.SmeshMicro, int(SmeshOhm));
    QCOMPARE(f.shell->diagramSettings().DiagrammaBrush, 0xFFFFFF);
    QVERIFY(!m.FlagModified);
    QCOMPARE(int(m.FlagAT), 0);
    QVERIFY(m.ZashitaList.empty());
    QCOMPARE(m.ProgDir, QDir::cleanPath(f.dir.path()));
    QCOMPARE(m.IniFileName, f.ini());
    for (const ZamerListParam& p : m.Zameri.ZamerListParams) {
      // An unset coefficient is marked by a special empty value, so it must be tested with
      // IsEmptyValue() and not compared with zero.
      QVERIFY(IsEmptyValue(p.Kzam));
      QCOMPARE(int(p.OkrStyle), 1);
      QCOMPARE(int(p.OkrWidth), 1);
      QCOMPARE(p.OkrColor, 0);
    }
    // windowTitle() returns the text with Qt's "[*]" placeholder for the modified mark still in
    // it, so it is removed before comparing.
    QCOMPARE(f.hka().windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Выбор характеристик "));
    // The default was Russian, with a decimal comma, just before start(), so a point here shows
    // that the start itself replaced the locale.
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
    QCOMPARE(f.messages.count(), 0);
    // The default locale belongs to the whole process, so it is left at a known value for the rows
    // and tests that follow.
    QLocale::setDefault(QLocale::c());
  }

  // The start reads the offset units, the diagram background and the print
  // settings ("THki" is on whatever the file holds).
  void startReadsStoredSettings() {
    Fixture f;
    // The units differ from the defaults of the previous test, so a value that was not read cannot
    // pass: SmeshPDEb=1 must give ohms where the default is a fraction. The section name in small
    // letters also checks that the lookup ignores case.
    WriteFile(f.ini(),
              "[nastrhka]\nRemember=1\nSmeshEllipse=0\nSmeshPDE=0\nSmeshPDEb=1\nSmeshMicro=0\n"
              "[FRis]\nDiagrammaBrush=0x0000FF\n"
              "[NastrPrint]\nRemember=1\nGRisoonok=0\nTHki=0\nTZameri=0\n");
    f.start();
    const Model& m = f.shell->model();
    QVERIFY(m.NastrHkaRemember);
    QCOMPARE(m.SmeshEllipse, int(SmeshPercent));
    QCOMPARE(m.SmeshPDE, int(SmeshPercent));
    QCOMPARE(m.SmeshPDEb, int(SmeshOhm));
    QCOMPARE(m.SmeshMicro, int(SmeshPercent));
    QCOMPARE(f.shell->diagramSettings().DiagrammaBrush, 0x0000FF);  // red
    const NastrPrintSettings& p = f.shell->diagramSettings().Print;
    QVERIFY(p.Remember);
    QVERIFY(!p.GRisoonok);
    QVERIFY(p.THki);
    QVERIFY(!p.TZameri);
    // The panel's captions follow the stored units.
    Click(&f.hka(), "TBtnShEllipse");
    QCOMPARE(f.hka().findChild<QLabel*>("LblSm1")->text(), QStringLiteral("Смещ. в 1 кв., % ="));
    QCOMPARE(f.messages.count(), 0);
  }

  void geometryAndToolBarSurviveRestart() {
    Fixture f;
    f.start();
    f.hka().move(40, 30);
    // resize() sets the area inside the frame while move() places the frame itself. That is why
    // the frame and the inner size are compared separately after the restart.
    f.hka().resize(500, 400);
    f.hka().findChild<QAction*>("MToolBar")->trigger();
    QVERIFY(f.hka().findChild<QToolBar*>("ToolBar")->isHidden());
    // The frame is stored (the window manager's border included) and restored.
    const QRect frame = f.hka().frameGeometry();
    QCOMPARE(frame.topLeft(), QPoint(40, 30));
    // The settings are read only after the shell is gone, because its end is what writes them.
    f.stop();
    const IniStore ini(f.ini());
    // The fallback of -1 equals none of the expected values, so a key that was never written fails
    // the comparison.
    QCOMPARE(ini.IniReadInteger("FHk", "FLeft", -1), 40);
    QCOMPARE(ini.IniReadInteger("FHk", "FTop", -1), 30);
    QCOMPARE(ini.IniReadInteger("FHk", "FWidth", -1), frame.width());
    QCOMPARE(ini.IniReadInteger("FHk", "FHeight", -1), frame.height());
    QCOMPARE(ini.IniReadString("FHk", "ToolBar", ""), QStringLiteral("0"));

    f.start();
    QCOMPARE(f.hka().frameGeometry(), frame);
    QCOMPARE(f.hka().size(), QSize(500, 400));
    QVERIFY(f.hka().findChild<QToolBar*>("ToolBar")->isHidden());
    QVERIFY(!f.hka().findChild<QAction*>("MToolBar")->isChecked());
    // The second round goes the other way, from a stored "0" to "1", so the test also catches a
    // state that is saved only when the bar is hidden.
    f.hka().findChild<QAction*>("MToolBar")->trigger();
    QVERIFY(f.hka().findChild<QToolBar*>("ToolBar")->isVisible());
    f.stop();
    QCOMPARE(IniStore(f.ini()).IniReadString("FHk", "ToolBar", ""), QStringLiteral("1"));
    QCOMPARE(f.messages.count(), 0);
  }

  // A settings file that cannot be written: each failed write is reported
  // with the file's name and the program goes on to its end.
  void failedWritesAreReported() {
    Fixture f;
    QVERIFY(QDir(f.dir.path()).mkdir("movarex.ini"));  // a folder where the file should be
    f.start();
    // Reading from the unusable path is silent: the start falls back to defaults, and only the
    // writes at the end report anything.
    QCOMPARE(f.messages.count(), 0);
    f.stop();
    QVERIFY(f.messages.count() > 0);
    // The number of failed writes is left open, but each one must be an error with the same text,
    // built from the file's name and the reason.
    for (const auto& e : f.messages.entries) {
      QCOMPARE(e.kind, MsgKind::Error);
      QCOMPARE(e.text, IniStore::WriteErrorText(f.ini(), FolderReason()));
      QVERIFY(e.text.contains(f.ini()));
    }
  }

  // Each row scripts one answer and one outcome of the save command. The "Нет" and "Отмена" rows
  // have a save that would succeed, so a count of zero there proves it was not called.
  void closeQuestion_data() {
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("save");  // -1 no save command, 0 fails, 1 succeeds
    QTest::addColumn<bool>("ends");
    QTest::newRow("right after start: no question") << false << int(MsgNone) << -1 << true;
    QTest::newRow("Да without a save command keeps running") << true << int(MsgYes) << -1 << false;
    QTest::newRow("Да, the save fails: keeps running") << true << int(MsgYes) << 0 << false;
    QTest::newRow("Да, saved: ends") << true << int(MsgYes) << 1 << true;
    QTest::newRow("Нет: ends without saving") << true << int(MsgNo) << 1 << true;
    QTest::newRow("Отмена: keeps running") << true << int(MsgCancel) << 1 << false;
  }
  void closeQuestion() {
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(int, save);
    QFETCH(bool, ends);
    Fixture f;
    f.start();
    int saves = 0;
    // With -1 no command is installed at all, which is a different case from one that returns
    // false. The counter shows whether the command ran, the return value whether it succeeded.
    if (save >= 0) f.hka().SetSaveAs([&] { ++saves; return save == 1; });
    // Adding a characteristic is what sets FlagModified, and the question depends on that flag.
    if (modified) Click(&f.hka(), "TBtnShEllipse");
    QCOMPARE(f.shell->model().FlagModified, modified);
    // The spy must be connected before the action is triggered, or the signal would be missed.
    QSignalSpy ending(&f.hka(), &TFHk::programEnding);
    if (answer != MsgNone) f.messages.answers = {static_cast<MsgButton>(answer)};
    f.hka().findChild<QAction*>("MExit")->trigger();
    QCOMPARE(ending.count(), ends ? 1 : 0);
    QCOMPARE(f.hka().isVisible(), !ends);
    // Exactly one save is expected for "Да" with a command, even when it fails: with save = 0 the
    // count is 1 and the program still runs.
    QCOMPARE(saves, answer == MsgYes && save >= 0 ? 1 : 0);
    if (!modified) {
      QCOMPARE(f.messages.count(), 0);
    } else {
      QCOMPARE(f.messages.count(), 1);
      QCOMPARE(f.messages.entries[0].kind, MsgKind::Confirmation);
      QCOMPARE(f.messages.entries[0].buttons, MsgYes | MsgNo | MsgCancel);
      QCOMPARE(f.messages.entries[0].text,
               QStringLiteral("Вы не сохранили результаты работы!\rСохранить?"));
    }
  }

  void savePicture_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("new file") << false << int(MsgNone) << true;
    QTest::newRow("existing, Да") << true << int(MsgYes) << true;
    QTest::newRow("existing, Нет writes nothing") << true << int(MsgNo) << false;
  }
  void savePicture() {
    QFETCH(bool, exists);
    QFETCH(int, answer);
    QFETCH(bool, written);
    Fixture f;
    f.start();
    f.hka().resize(640, 480);
    Click(&f.hka(), "TBtnShPDE");
    const QString name = f.dir.filePath("picture.bmp");
    // These bytes cannot be mistaken for a bitmap, so an overwritten file and an untouched one are
    // easy to tell apart.
    const QByteArray old("not a picture");
    if (exists) WriteFile(name, old);
    f.dialogs.fileNames = {name};
    if (answer != MsgNone) f.messages.answers = {static_cast<MsgButton>(answer)};
    Click(&f.hka(), "TBtnSavePicture");
    QCOMPARE(f.dialogs.calls, 1);
    if (exists) {
      QCOMPARE(f.messages.count(), 1);
      QCOMPARE(f.messages.entries[0].kind, MsgKind::Warning);
      QCOMPARE(f.messages.entries[0].buttons, MsgYes | MsgNo);
      QCOMPARE(f.messages.entries[0].text, QStringLiteral("Файл с именем\r") + name +
                                               QStringLiteral("\rуже существует! Записать поверх?"));
    } else {
      QCOMPARE(f.messages.count(), 0);
    }
    const QByteArray bytes = ReadFile(name);
    // After a refusal the old content must be intact byte for byte, and the picture checks below
    // do not apply.
    if (!written) {
      QCOMPARE(bytes, old);
      return;
    }
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    // The bits-per-pixel field of a BMP lies 14 bytes into the info header, which follows the
    // 14-byte file header: 14 + 14 = 28. It is stored low byte first on any machine, and the
    // export must write 16.
    QCOMPARE(qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(bytes.constData()) + 28),
             quint16(16));
    const QImage back = QImage::fromData(bytes, "BMP");
    // The client area: the window without its menu bar.
    const int menu = f.hka().menuBar()->height();
    QCOMPARE(back.size(), QSize(640, 480 - menu));
    // The window's pixels, not an empty bitmap: more than one colour.
    QSet<QRgb> colours;
    // A sample of every seventh pixel in both directions is enough: 640 pixels across give 92
    // columns.
    for (int y = 0; y < back.height(); y += 7)
      for (int x = 0; x < back.width(); x += 7) colours.insert(back.pixel(x, y));
    QVERIFY(colours.size() > 2);
  }

  void savePictureCancelled() {
    Fixture f;
    f.start();
    Click(&f.hka(), "TBtnSavePicture");  // the dialog answers "cancelled"
    QCOMPARE(f.dialogs.calls, 1);
    QCOMPARE(f.messages.count(), 0);
    // The filter looks for bitmaps alone, so other files in the folder do not affect the result.
    QCOMPARE(QDir(f.dir.path()).entryList({"*.bmp"}).size(), 0);
  }

  // The real diagram window: shown by "Диаграмма", back by "Характеристики"
  // and by its close button, kept between showings.
  void diagramWindowRoundTrip() {
    Fixture f;
    f.start();
    Click(&f.hka(), "TBtnShEllipse");
    Click(&f.hka(), "TBtnRis");
    auto* ris = qobject_cast<QMainWindow*>(f.shell->DiagramWindow());
    QVERIFY(ris);
    QVERIFY(ris->isVisible());
    QVERIFY(!f.hka().isVisible());
    QCOMPARE(ris->windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Диаграмма "));
    ris->findChild<QAction*>("MHki")->trigger();
    QVERIFY(f.hka().isVisible() && !ris->isVisible());
    Click(&f.hka(), "TBtnRis");
    // The same pointer shows that the hidden window is reused and not created again.
    QCOMPARE(f.shell->DiagramWindow(), static_cast<QWidget*>(ris));
    QVERIFY(ris->isVisible());
    // This takes the close event's path, while the "MHki" action above takes the menu's; both must
    // lead back to the characteristics window.
    ris->close();
    QVERIFY(f.hka().isVisible() && !ris->isVisible());
    QCOMPARE(f.messages.count(), 0);
    f.stop();
    // Both windows wrote their geometry.
    const IniStore ini(f.ini());
    QVERIFY(ini.IniReadInteger("FHk", "FWidth", -1) > 0);
    QVERIFY(ini.IniReadInteger("FRis", "FWidth", -1) > 0);
  }

  void helpAtContext() {
    Fixture f;
    // The help file is copied into the program folder before the start, since the shell is
    // expected to find it there.
    QVERIFY(f.copyRuntime("movarex.hlp"));
    f.start();
    QCOMPARE(f.shell->HelpFileName(), f.dir.filePath("movarex.hlp"));
    Click(&f.hka(), "TBtnHelp");
    QVERIFY(f.shell->helpViewer());
    // The topic follows the state of the window: 101 with no characteristic, 124 once a
    // microprocessor one is added, and 101 again after it is unloaded. The button and the menu
    // action are both used to ask for it.
    QCOMPARE(f.shell->helpViewer()->CurrentContext(), 101);
    Click(&f.hka(), "TBtnShMicro");
    f.hka().findChild<QAction*>("MHelp")->trigger();
    QCOMPARE(f.shell->helpViewer()->CurrentContext(), 124);
    Click(&f.hka(), "TBtnVigr");  // the question answered "Да"
    Click(&f.hka(), "TBtnHelp");
    QCOMPARE(f.shell->helpViewer()->CurrentContext(), 101);
    QCOMPARE(f.messages.texts(), QStringList{TFHk::UnloadQuestionText(0)});
  }

  // The help file beside the program has a topic with text for every window.
  void helpFileHasEveryContext() {
    // This reads the help file from the runtime folder fixed at build time, so no shell or
    // temporary folder is needed.
    QFile file(QStringLiteral(MOVAREX_RUNTIME_DIR "/movarex.hlp"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::vector<HelpTopic> topics = ParseHelpText(QString::fromUtf8(file.readAll()));
    for (int context : {101, 103, 105, 106, 107, 108, 109, 122, 123, 124, 141}) {
      const auto it = std::find_if(topics.begin(), topics.end(),
                                   [&](const HelpTopic& t) { return t.Context == context; });
      // A missing topic fails with its number and returns here, before the iterator is
      // dereferenced.
      QVERIFY2(it != topics.end(), qPrintable(QString::number(context)));
      QVERIFY(!it->Title.isEmpty());
      QVERIFY(it->Body.size() > 200);
    }
  }

  void helpFileMissing() {
    Fixture f;
    f.start();
    Click(&f.hka(), "TBtnHelp");
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(f.messages.entries[0].kind, MsgKind::Warning);
    QCOMPARE(f.messages.entries[0].buttons, int(MsgOk));
    QCOMPARE(f.messages.entries[0].text,
             QStringLiteral("Файл ") + f.dir.filePath("movarex.hlp") + QStringLiteral(" отсутствует!"));
    // Either state is accepted: no viewer was created, or one exists but stays hidden.
    QVERIFY(!f.shell->helpViewer() || !f.shell->helpViewer()->isVisible());
  }

  // Characteristics -> diagram -> input -> close input: the diagram comes
  // back; closing it brings back the input window.
  void switchingRule() {
    Fixture f;
    f.start();
    // Without a window to show "Диаграмма" leaves the characteristics window in front.
    f.shell->SetDiagramFactory({});
    Click(&f.hka(), "TBtnRis");
    QVERIFY(f.hka().isVisible());

    QWidget* diagram = nullptr;
    QWidget* input = nullptr;
    // The factory also stores the new window in the local pointer, which gives the test access to
    // a window that the shell asks for only when it has to show one.
    f.shell->SetDiagramFactory([&] { return diagram = new QWidget; });
    f.shell->SetInputFactory([&] { return input = new QWidget; });
    Model& m = f.shell->model();
    Click(&f.hka(), "TBtnRis");
    QVERIFY(diagram && diagram->isVisible());
    QVERIFY(!f.hka().isVisible());
    QCOMPARE(int(m.LastForm), 1);

    // LastForm names a window: 1 the characteristics, 2 the diagram, 3 the input. The window being
    // left sets it before the switch, and plain widgets do not, so the test does it for them.
    m.LastForm = 3;  // the diagram's "Замеры"
    QVERIFY(f.shell->ShowForm(MainForm::Input));
    QVERIFY(input->isVisible() && !diagram->isVisible());
    // A plain QWidget only hides on close() and tells the shell nothing, so each close is followed
    // by the call that a real window would make. The pointer stays valid for the next showing.
    input->close();
    f.shell->InputClosed();
    QVERIFY(diagram->isVisible() && !input->isVisible());
    // The value went from 3 to 2 as the diagram came back, and with that 2 DiagramClosed() then
    // returns to the input window.
    QCOMPARE(int(m.LastForm), 2);
    diagram->close();
    f.shell->DiagramClosed();
    QVERIFY(input->isVisible() && !diagram->isVisible());
    QCOMPARE(int(m.LastForm), 3);

    m.LastForm = 1;  // the input window's "Характеристики"
    input->close();
    f.shell->InputClosed();
    QVERIFY(f.hka().isVisible() && !input->isVisible() && !diagram->isVisible());
    QCOMPARE(f.messages.count(), 0);

    // A LastForm the closed window does not know: the message, and the
    // characteristics window comes back rather than no window at all.
    QVERIFY(f.shell->ShowForm(MainForm::Diagram));
    // InputClosed() accepted 3 above, but for DiagramClosed() it is the diagram's unknown value.
    m.LastForm = 3;
    diagram->close();
    f.shell->DiagramClosed();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Неизвестное значение LastForm")});
    QCOMPARE(f.messages.entries[0].kind, MsgKind::Error);
    QVERIFY(f.hka().isVisible() && !diagram->isVisible());
    QVERIFY(f.shell->ShowForm(MainForm::Input));
    // The mirror case: 2 is known to DiagramClosed() but not to InputClosed(), so a second message
    // joins the first.
    m.LastForm = 2;
    input->close();
    f.shell->InputClosed();
    QCOMPARE(f.messages.count(), 2);
    QVERIFY(f.hka().isVisible() && !input->isVisible());
  }
};

// Creates the application object and runs the slots. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestShell)
#include "test_shell.moc"
