// The command line, run as the built program: its texts, the check report,
// the CSV, the PDF and the picture, and its exit status. The CSV and the
// picture are compared with what the windows give for the same file.

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

#include "app/cli.h"
#include "app/picture.h"
#include "check/proverka.h"
#include "core/safefile.h"
#include "diagram/printfixture.h"
#include "diagram/printjob.h"
#include "model/rezfile.h"
#include "tempshell.h"
#include "ui/uhka.h"
#include "ui/uproverka.h"
#include "ui/uris.h"
#include "ui/uvvod.h"

namespace {

// Holds what one run of the program left behind: exit status and both output streams. Tests
// compare `status` with the codes the command line uses: 0 for a run without violations, 1 when a
// check finds one, 2 for wrong arguments or a file that could not be read or written.
struct Run {
  // Stays -1 when the program did not start, crashed or ran past the time limit, so it equals none
  // of the statuses the tests expect.
  int status = -1;
  QString out, err;
};

// Runs the built program to its end and collects its result. `workDir` matters where relative file
// names are passed; when empty, the program inherits the test's own folder.
Run RunProgram(const QStringList& args, const QString& workDir = QString()) {
  QProcess p;
  // No display: the program chooses the offscreen platform itself.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Dropped from a copy of the environment, so the result does not depend on the desktop or
  // platform the tests themselves run under.
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  p.setProcessEnvironment(env);
  if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
  p.start(QStringLiteral(MOVAREX_RUNTIME_DIR "/movarex"), args);
  Run r;
  // Waits up to 60 seconds. A timeout or a crash returns the untouched Run, without whatever the
  // program had printed until then.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return r;
  r.status = p.exitCode();
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// Appends a point to the list of `kind` and returns it for the caller to fill in. SetPriznak is
// given the model's FlagNagrVid, so a model that needs another load type must set it before adding
// its points, as LineModel does.
TZamer& AddPoint(Model& m, int kind, std::uint8_t priznak) {
  TZamer* z = m.Zameri.AppendNew(kind);
  SetPriznak(*z, kind, priznak, m.Zameri.FlagNagrVid);
  z->Enabled = 1;
  return *z;
}

void AddCircle(Model& m, const QString& name, float zust) {
  auto s = NewShablon(KindEllipse);
  // Taken while `s` still owns the stage; the fields are filled through it before ownership moves
  // into the model.
  auto* e = static_cast<TShablonEllipse*>(s.get());
  e->Napr = NaprForward;
  e->Fmch = 80;
  e->Zust = zust;
  e->Sm3 = 0;
  e->Ksg = 1;
  e->Krassh = 1.2f;
  e->Ksgat = 1.2f;
  m.AddZashita(name, QStringLiteral("1"), std::move(s));
  // The protection's F м.ч., which the settings panel shows and stores.
  m.ZashitaList.back()->Fmch = 80;
}

// A line with one protection: points given by measured quantities, so the
// calculation runs on the file's coefficients. `failing` puts a detuning
// point inside the stage.
void LineModel(Model& m, bool failing) {
  // The circle reaches at most 10 ohms in any direction. The points below fill four lists, and
  // these are the four lists the expected check report names.
  AddCircle(m, QStringLiteral("ДЗ-1"), 10);
  m.FlagAT = FlagATVL;
  m.Zameri.Exist = true;
  // Set before the first AddPoint, which passes it on to SetPriznak.
  m.Zameri.FlagNagrVid = NagrVidUIF;
  m.Zameri.Ksz = 1.5f;
  m.Zameri.ZamerListParams[KindKZ].SetKzamEntered(1.1f);
  TZamer& load = AddPoint(m, KindNagrVL, PriznakMeasured);
  load.U = 110, load.I = 0.3f, load.F = -30;
  load.Comment = QStringLiteral("зимний максимум");
  TZamer& sz = AddPoint(m, KindSZ, PriznakMeasured);
  sz.U = 100, sz.I = 1, sz.F = -40;
  // 30 ohms against a reach of at most 10 gives a ratio of at least 3, well above the required
  // 1.2, so this point passes.
  TZamer& far = AddPoint(m, KindKZ, PriznakZF);
  far.Z = 30, far.Fz = 60;
  if (failing) {
    // Added after `far` in the same list, which makes it number 2 there, with the label з2 in the
    // report. 5 ohms along the circle's own 80° is half of its reach.
    TZamer& in = AddPoint(m, KindKZ, PriznakZF);
    in.Z = 5, in.Fz = 80;
  }
  TZamer& ch = AddPoint(m, KindCh, PriznakMeasured);
  ch.U = 2, ch.I = 1, ch.F = -80;
}

// An autotransformer with two protections: the scheme and Kt, Xv, Xs of the
// file reach the calculation.
void AtgModel(Model& m) {
  // The 40 ohm circle holds the short-circuit point added below (3 + j20, about 20.2 ohms at 81°),
  // so this file has violations and its check ends with status 1.
  AddCircle(m, QStringLiteral("ДЗ АТ"), 40);
  auto p = NewShablon(KindPDE);
  auto* pde = static_cast<TShablonPDE*>(p.get());
  pde->Fmch = 75, pde->Zust = 25, pde->b1 = pde->b2 = pde->b3 = pde->b4 = 0.3f;
  pde->Krassh = 1.3f, pde->Ksgat = 1.1f;
  m.AddZashita(QStringLiteral("ДЗ-2"), QStringLiteral("2"), std::move(p));
  m.ZashitaList.back()->Fmch = 75;
  m.FlagAT = FlagATATG;
  ZamerLists& z = m.Zameri;
  z.Exist = true;
  z.FlagTT = TTMediumLead;
  // ComposeFlagSum takes no arguments and works from the lists' own state, so FlagTT has to be set
  // before this call.
  z.FlagSum = z.ComposeFlagSum();
  // Kt and KtEntered get the same 2.2, so the saved file does not carry two different values.
  z.Xv = 10, z.Xs = 4, z.KtEntered = 2.2f, z.Kt = 2.2f;
  for (int i = 0; i < 4; ++i) {
    // The cast is unchecked: it relies on AppendNew making a TZamerNagrATG for KindNagrATG. Keep
    // the kind and the type together when changing either.
    auto& a = static_cast<TZamerNagrATG&>(AddPoint(m, KindNagrATG, PriznakMeasured));
    // Four load points that differ from each other: U 220 to 223, P 100, 130, 160, 190 and Q 30,
    // 20, 10, 0.
    a.U = 220 + float(i), a.P = 100 + 30 * float(i), a.Q = 30 - 10 * float(i);
  }
  TZamer& kz = AddPoint(m, KindKZ, PriznakRX);
  kz.R = 3, kz.X = 20;
  TZamer& ch = AddPoint(m, KindCh, PriznakZF);
  ch.Z = 30, ch.Fz = 70;
}

}  // namespace

// Drives the program from outside through RunProgram and, for the CSV and the picture, also opens
// the same results file in a TempShell inside the test process. All tests share one temporary
// folder, so a test that reuses an output name removes the old file first; otherwise a leftover
// could pass for a new result.
class TestCli : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString file(const QString& name) const { return dir_.filePath(name); }

  // Fills a fresh model, saves it in the shared folder and returns its full path. `fill` is a
  // plain function pointer, so a lambda given here cannot capture anything.
  QString save(const QString& name, void (*fill)(Model&)) {
    Model m;
    fill(m);
    QString error;
    // QVERIFY leaves its function with a bare return, which a function returning QString does not
    // allow; qFatal ends the whole run instead, as no test could go on without its input file.
    if (!SaveRezData(m, file(name), error)) qFatal("%s", qPrintable(error));
    return file(name);
  }

  // The same file through the windows: opened as "Открыть..." does, then
  // "Диаграмма" of the input window, which calculates and shows the diagram.
  TFris* openInWindows(TempShell& t, const QString& rez) {
    // The caller owns `t`, so the shell lives on after the return, while the test still works with
    // the window. A null result means that a step failed: the file did not open, or a window did
    // not come up.
    t.start();
    if (!t.shell->OpenAtStart(rez)) return nullptr;
    if (t.shell->model().FlagAT != FlagATNone) {
      // "Замеры" of the characteristics window reads its panel back and
      // builds the outlines before the input window comes.
      t.hka().findChild<QAction*>(QStringLiteral("MZam"))->trigger();
      auto* vvod = qobject_cast<TFvvod*>(t.shell->InputWindow());
      if (!vvod) return nullptr;
      vvod->MRisClick();
    } else {
      t.hka().findChild<QAction*>(QStringLiteral("MRis"))->trigger();
    }
    // Lets queued events run before the diagram window is looked up and waited for.
    QCoreApplication::processEvents();
    auto* ris = qobject_cast<TFris*>(t.shell->DiagramWindow());
    if (ris && !QTest::qWaitForWindowExposed(ris)) return nullptr;
    return ris;
  }

  // Paths of the input files. They are filled in initTestCase, which runs before the data
  // functions, so rows such as those of csvAsThePanel_data can already use them.
  QString line_, lineFailing_, atg_, empty_, bad_;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // Checked once here, since a missing program would otherwise show up only as status -1 in the
    // tests that run it.
    QVERIFY(QFileInfo::exists(QStringLiteral(MOVAREX_RUNTIME_DIR "/movarex")));
    line_ = save(QStringLiteral("line.rez"), [](Model& m) { LineModel(m, false); });
    lineFailing_ = save(QStringLiteral("line-failing.rez"), [](Model& m) { LineModel(m, true); });
    atg_ = save(QStringLiteral("atg.rez"), AtgModel);
    // A default model, without protections or points: there is nothing to check in it.
    empty_ = save(QStringLiteral("empty.rez"), [](Model&) {});
    bad_ = file(QStringLiteral("bad.rez"));
    QFile f(bad_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The JSON object is opened and never closed, so parsing must fail. The text reaches the disk
    // when `f` goes out of scope at the end of this function, before a test reads it.
    f.write("{ \"format\": \"movarex-results\", \"version\": 1, ");
  }

  // A results file alone, or with Qt's own options, opens the windows.
  void cliRunOrWindows_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("cli");
    QTest::addColumn<bool>("gui");
    QTest::newRow("no arguments") << QStringList{} << false << false;
    QTest::newRow("file alone") << QStringList{QStringLiteral("a.rez")} << false << false;
    QTest::newRow("Qt option") << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"),
                                              QStringLiteral("a.rez")}
                               << false << false;
    QTest::newRow("check") << QStringList{QStringLiteral("--check"), QStringLiteral("a.rez")} << true << false;
    QTest::newRow("short help") << QStringList{QStringLiteral("-h")} << true << false;
    // A misspelt option still counts as a command-line run, so it is reported as an error and does
    // not open the windows.
    QTest::newRow("wrong option") << QStringList{QStringLiteral("--chek")} << true << false;
    QTest::newRow("png") << QStringList{QStringLiteral("a.rez"), QStringLiteral("--png")} << true << true;
    QTest::newRow("pdf") << QStringList{QStringLiteral("--pdf")} << true << true;
  }
  void cliRunOrWindows() {
    QFETCH(QStringList, args);
    QFETCH(bool, cli);
    QFETCH(bool, gui);
    // `argv` points into the buffers of `bytes`, so that vector is filled completely first and
    // must outlive the calls. The program name takes place 0, as in a real argument list.
    std::vector<QByteArray> bytes{QByteArray("movarex")};
    for (const QString& a : args) bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    QCOMPARE(IsCliRun(int(argv.size()), argv.data()), cli);
    QCOMPARE(CliNeedsGui(int(argv.size()), argv.data()), gui);
  }

  void helpAndVersion() {
    const Run help = RunProgram({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    // The text comes from the function linked into this test, so the test and the program have to
    // be built from the same sources.
    QCOMPARE(help.out, CliHelpText());
    QVERIFY(help.out.startsWith(QStringLiteral("Использование:")));
    QVERIFY(help.err.isEmpty());
    const Run version = RunProgram({QStringLiteral("--version")});
    QCOMPARE(version.status, 0);
    // The version is written out here and must be changed together with the program's.
    QCOMPARE(version.out, QStringLiteral("movarex 2.1\n"));
    QVERIFY(version.err.isEmpty());
  }

  // Each message is a fragment looked for in the error output, not the whole text. a.rez is never
  // created, so the expected message has to come from the check of the arguments, not from reading
  // the file.
  void wrongArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString rez = QStringLiteral("a.rez");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--chek"), rez}
                                    << QStringLiteral("Неизвестный параметр: --chek");
    // x.ini is taken as the value of --settings, which leaves a results file but no command.
    QTest::newRow("no command") << QStringList{QStringLiteral("--settings"), QStringLiteral("x.ini"), rez}
                                << QStringLiteral("Не задана команда");
    QTest::newRow("two commands") << QStringList{QStringLiteral("--check"), QStringLiteral("--png"), rez}
                                  << QStringLiteral("задаются по одной");
    QTest::newRow("no files") << QStringList{QStringLiteral("--check")}
                              << QStringLiteral("Не заданы файлы результатов");
    QTest::newRow("csv without check")
        << QStringList{QStringLiteral("--png"), QStringLiteral("--csv"), QStringLiteral("o.csv"), rez,
                       QStringLiteral("o.png")}
        << QStringLiteral("--csv задаётся только с --check");
    QTest::newRow("size without png")
        << QStringList{QStringLiteral("--check"), QStringLiteral("--size"), QStringLiteral("10x10"), rez}
        << QStringLiteral("--size задаётся только с --png");
    QTest::newRow("bad size") << QStringList{QStringLiteral("--png"), QStringLiteral("--size"),
                                             QStringLiteral("1920"), rez, QStringLiteral("o.png")}
                              << QStringLiteral("Неверный размер картинки: 1920");
    // Parses as width 0 and height 100; a side of zero is refused with the same message as a
    // malformed size.
    QTest::newRow("zero size") << QStringList{QStringLiteral("--png"), QStringLiteral("--size"),
                                              QStringLiteral("0x100"), rez, QStringLiteral("o.png")}
                               << QStringLiteral("Неверный размер картинки: 0x100");
    QTest::newRow("odd pair") << QStringList{QStringLiteral("--pdf"), rez}
                              << QStringLiteral("имена идут парами");
    // An output name that is a results file: nothing is written over it.
    QTest::newRow("png over a results file")
        << QStringList{QStringLiteral("--png"), rez, QStringLiteral("o.REZ")}
        << QStringLiteral("Файл o.REZ не будет записан");
    // The first a.rez is the value of --csv and the second is the input, so the output would
    // replace the file being checked.
    QTest::newRow("csv over its input")
        << QStringList{QStringLiteral("--check"), QStringLiteral("--csv"), rez, rez}
        << QStringLiteral("Файл a.rez не будет записан");
    // --csv is the last word, so no value follows it.
    QTest::newRow("value missing") << QStringList{QStringLiteral("--check"), rez, QStringLiteral("--csv")}
                                   << QStringLiteral("Не задано значение параметра --csv");
  }
  void wrongArguments() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // Run inside the shared folder, so that the relative names o.png and o.csv would land where
    // the checks below look for them.
    const Run r = RunProgram(args, dir_.path());
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Nothing was written.
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("o.png"))));
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("o.csv"))));
  }

  void checkReport() {
    const Run pass = RunProgram({QStringLiteral("--check"), line_});
    QCOMPARE(pass.status, 0);
    QVERIFY2(pass.err.isEmpty(), qPrintable(pass.err));
    // The whole text is compared, so a change in wording, spacing or line ends of the report has
    // to be repeated here.
    QCOMPARE(pass.out, QStringLiteral("Файл: ") + line_ + QStringLiteral(
                           "\n"
                           "Ступени:\n"
                           "  1. ДЗ-1: отстроена, чувствительна\n"
                           "Списки:\n"
                           "  Отстройка от нагрузок ВЛ: отстроена\n"
                           "  Отстройка от самозапуска: отстроена\n"
                           "  Отстройка от замера: отстроена\n"
                           "  Чувствительность: чувствительна\n"
                           "Нарушений нет\n\n"));

    // з2 lies on the diameter of the circle (10 ohms along 80°): its ray
    // reaches 10, so K отс. = 5 / 10 = 0.5 against K отст. 1.2.
    const Run fail = RunProgram({QStringLiteral("--check"), lineFailing_});
    QCOMPARE(fail.status, 1);
    QVERIFY2(fail.err.isEmpty(), qPrintable(fail.err));
    // The point's R and X follow from its polar form: 5·cos 80° = 0.87 and 5·sin 80° = 4.92.
    QCOMPARE(fail.out, QStringLiteral("Файл: ") + lineFailing_ + QStringLiteral(
                           "\n"
                           "Ступени:\n"
                           "  1. ДЗ-1: не отстроена, чувствительна\n"
                           "Списки:\n"
                           "  Отстройка от нагрузок ВЛ: отстроена\n"
                           "  Отстройка от самозапуска: отстроена\n"
                           "  Отстройка от замера: не отстроена\n"
                           "  Чувствительность: чувствительна\n"
                           "Нарушения: 1\n"
                           "  Список               №  Метка  R, Ом  X, Ом  Z, Ом  F, град.  Ступень  "
                           "Вывод         Запас, Ом  K отс. / K ч. (треб.)\n"
                           "  Отстройка от замера  2  з2      0.87   4.92   5.00     80.00  1        "
                           "не отстроена      -6.50  0.50 (1.20)\n\n"));

    const Run none = RunProgram({QStringLiteral("--check"), empty_});
    // Having nothing to check is not a failure: the status is 0 and the report says so in place of
    // the tables.
    QCOMPARE(none.status, 0);
    QCOMPARE(none.out, QStringLiteral("Файл: ") + empty_ +
                           QStringLiteral("\n  Нет точек или ступеней для проверки\n\n"));
  }

  // A sensitivity point listed before a swing point is judged after the
  // points to be detuned: the violation found is the sensitivity point's,
  // with its own margin, and the swing point far outside passes.
  void checkReportOfSensitivityBeforeSwing() {
    const QString rez = save(QStringLiteral("swing.rez"), [](Model& m) {
      AddCircle(m, QStringLiteral("ДЗ-1"), 10);
      m.FlagAT = FlagATVL;
      m.Zameri.Exist = true;
      TZamer& ch = AddPoint(m, KindCh, PriznakRX);
      // j20 lies outside the circle, whose reach is at most 10 ohms, so the stage is not sensitive
      // to this point. The swing point at j40 is at least 4 times the reach away and passes the
      // 1.2 margin.
      ch.R = 0, ch.X = 20;
      TZamer& sw = AddPoint(m, KindAhK, PriznakRX);
      sw.R = 0, sw.X = 40;
    });
    const Run r = RunProgram({QStringLiteral("--check"), rez});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.out.contains(QStringLiteral("Нарушения: 1\n")), qPrintable(r.out));
    // The spaces around the label match it as a cell of the violations table.
    QVERIFY2(r.out.contains(QStringLiteral("  ч1 ")), qPrintable(r.out));
    QVERIFY2(!r.out.contains(QStringLiteral("  а1 ")), qPrintable(r.out));
  }

  // A file that cannot be read is reported with the open dialog's text; the
  // other files are still checked and a failure elsewhere does not hide it.
  void badFileAmongOthers() {
    RezData data;
    QString expected;
    QVERIFY(!LoadRezData(bad_, data, expected));
    // Message texts separate their lines with a carriage return, while the program prints them
    // with line feeds.
    expected.replace(QChar(13), QLatin1Char('\n'));
    // The order matters: the bad file comes before the missing one, so its message must open the
    // error output, and a good file after it shows that the run went on.
    const Run r = RunProgram({QStringLiteral("--check"), lineFailing_, bad_, line_,
                              file(QStringLiteral("missing.rez"))});
    // 2 for the unreadable files outranks the 1 that the violation in the first file would give.
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.startsWith(expected + QLatin1Char('\n')), qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("missing.rez")));
    QVERIFY(r.out.contains(QStringLiteral("Файл: ") + lineFailing_ + QLatin1Char('\n')));
    QVERIFY(r.out.contains(QStringLiteral("Файл: ") + line_ + QLatin1Char('\n')));
    QVERIFY(!r.out.contains(QStringLiteral("bad.rez")));
  }

  // The CSV is the check panel's export of the same file after "Диаграмма".
  void csvAsThePanel_data() {
    QTest::addColumn<QString>("rez");
    QTest::addColumn<int>("status");
    QTest::newRow("line") << line_ << 0;
    QTest::newRow("line failing") << lineFailing_ << 1;
    QTest::newRow("autotransformer") << atg_ << 1;
  }
  void csvAsThePanel() {
    QFETCH(QString, rez);
    QFETCH(int, status);
    const QString csv = file(QStringLiteral("out.csv"));
    // The rows share this name, so a file left by the previous row must not be taken for this
    // one's.
    QFile::remove(csv);
    const Run r = RunProgram({QStringLiteral("--check"), QStringLiteral("--csv"), csv, rez});
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();

    TempShell t;
    TFris* ris = openInWindows(t, rez);
    QVERIFY(ris);
    ris->ShowProverka();
    ris->Proverka()->Refresh();
    // Guards the comparison below: two exports without points would be equal and prove nothing.
    QVERIFY(!ris->Proverka()->Result().points.empty());
    // Compared as bytes, so separators, line ends and encoding count as well as the values.
    QCOMPARE(written, ris->Proverka()->CsvText().toUtf8());
    QVERIFY(t.messages.texts().isEmpty());
  }

  void csvOfSeveralFiles() {
    const QString csv = file(QStringLiteral("several.csv"));
    const Run r = RunProgram({QStringLiteral("--check"), QStringLiteral("--csv"), csv, line_, bad_, atg_});
    QCOMPARE(r.status, 2);
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // One byte-order mark, at the start of the file.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(bytes.count("\xEF\xBB\xBF"), 1);
    // mid(3) skips the three bytes of the byte-order mark. A blank line parts the files' blocks.
    // Three files give two blocks because the unreadable one adds none, and a blank line after the
    // last block would show up as a third, empty one.
    const QStringList blocks = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n\r\n"));
    QCOMPARE(blocks.size(), 2);
    QVERIFY(blocks[0].startsWith(QStringLiteral("Файл;") + line_ + QStringLiteral("\r\nСписок;№;")));
    QVERIFY(blocks[1].startsWith(QStringLiteral("Файл;") + atg_ + QStringLiteral("\r\nСписок;№;")));
  }

  // An output that cannot be written: status 2, no file left, an old file
  // kept, and the other outputs still written.
  void unwritableOutput_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("csv") << QStringLiteral("--check");
    QTest::newRow("pdf") << QStringLiteral("--pdf");
    QTest::newRow("png") << QStringLiteral("--png");
  }
  void unwritableOutput() {
    QFETCH(QString, command);
    const QString noDir = file(QStringLiteral("no-such-folder/out.x"));
    // mid(2) drops the leading dashes: "--pdf" gives "good-pdf".
    const QString good = file(QStringLiteral("good-") + command.mid(2));
    QFile::remove(good);
    // For pictures and PDFs the pair that must fail comes first, so the good file can exist only
    // if the program goes on after the failure. A check has a single CSV and no second output.
    const Run r =
        command == QLatin1String("--check")
            ? RunProgram({command, QStringLiteral("--csv"), noDir, line_})
            : RunProgram({command, line_, noDir, line_, good});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(noDir), qPrintable(r.err));
    // With the Russian reason, as the windows give it.
    QVERIFY2(r.err.contains(FileErrorReason(ENOENT)), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(noDir));
    if (command != QLatin1String("--check")) QVERIFY(QFileInfo(good).size() > 0);

    // A folder in place of the file: the old content is what it was.
    const QString blocked = file(QStringLiteral("blocked"));
    // mkpath also succeeds when the folder is already there, as it is from the second row on.
    QVERIFY(QDir().mkpath(blocked));
    const QStringList again = command == QLatin1String("--check")
                                  ? QStringList{command, QStringLiteral("--csv"), blocked, line_}
                                  : QStringList{command, line_, blocked};
    QCOMPARE(RunProgram(again).status, 2);
    QVERIFY(QFileInfo(blocked).isDir());
    // Nothing was put inside the folder in place of replacing it.
    QCOMPARE(QDir(blocked).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
    // No temporary file is left beside it either.
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("blocked?*")}, QDir::AllEntries | QDir::Hidden).size(), 0);
  }

  void pdfOfThePrintJob() {
    const QString pdf = file(QStringLiteral("line.pdf"));
    const QString pdf2 = file(QStringLiteral("atg.pdf"));
    // Names go in pairs, results file then PDF; one run serves both.
    const Run r = RunProgram({QStringLiteral("--pdf"), line_, pdf, atg_, pdf2});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    for (const QString& name : {pdf, pdf2}) {
      QFile f(name);
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QByteArray bytes = f.readAll();
      QVERIFY(bytes.startsWith("%PDF-"));
      // The diagram page, then the characteristics and the tables.
      QVERIFY(fixture::PdfPageCount(bytes) >= 2);
    }
    // Nothing selected in the print settings: said, and no file.
    const QString ini = file(QStringLiteral("noprint.ini"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // These four zeros switch off every part of the print job.
    f.write("[NastrPrint]\nGRisoonok=0\nTText=0\nTZameri=0\nTProverka=0\n");
    // Closed before the program starts, since the buffered text must be on the disk for another
    // process to read it.
    f.close();
    const QString none = file(QStringLiteral("none.pdf"));
    const Run n = RunProgram({QStringLiteral("--pdf"), QStringLiteral("--settings"), ini, line_, none});
    // Unlike a check of an empty file, which ends with 0, a print job without content counts as a
    // failure.
    QCOMPARE(n.status, 2);
    QVERIFY2(n.err.contains(TPrintJob::NothingToPrintText().replace(QChar(13), QLatin1Char('\n'))),
             qPrintable(n.err));
    QVERIFY(!QFileInfo::exists(none));
  }

  // The picture equals the diagram window's picture export of the same file:
  // the drawing panel of the window's client area, pixel for pixel.
  void pngAsTheWindow_data() {
    QTest::addColumn<QString>("rez");
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("line, defaults") << line_ << QByteArray();
    QTest::newRow("autotransformer, defaults") << atg_ << QByteArray();
    // Another background (0x00BBGGRR) and no axes.
    QTest::newRow("line, own settings") << lineFailing_
                                        << QByteArray("[FRis]\nDiagrammaBrush=13434828\n[NastrRis]\nAxis=0\n");
  }
  void pngAsTheWindow() {
    QFETCH(QString, rez);
    QFETCH(QByteArray, settings);
    TempShell t;
    // Must be written before openInWindows starts the shell. With empty settings no file is made
    // here, and the program is still given the same path, so both sides work from one settings
    // file.
    if (!settings.isEmpty()) {
      QFile f(t.ini());
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(settings);
    }
    TFris* ris = openInWindows(t, rez);
    QVERIFY(ris);
    const QImage client = GrabClientArea(ris);
    QVERIFY(!client.isNull());
    auto* panel = ris->findChild<QWidget*>(QStringLiteral("PanelRis"));
    QVERIFY(panel);
    // The client area begins under the menu bar.
    const QPoint inWindow = panel->mapTo(ris, QPoint(0, 0));
    // The window's height less the client area's is the height of the menu bar. In a window 600
    // high with a client area of 580, top is 20, and a panel at y = 20 of the window begins at y =
    // 0 of the grabbed picture.
    const int top = ris->rect().height() - client.height();
    const QRect area(QPoint(inWindow.x(), inWindow.y() - top), panel->size());
    // Both pictures are brought to one format because comparing QImages also compares their
    // formats.
    const QImage expected = client.copy(area).convertToFormat(QImage::Format_RGB32);

    const QString png = file(QStringLiteral("diagram.png"));
    QFile::remove(png);
    // The panel's own size, so that the program draws at the same scale as the window; another
    // size would make a pixel comparison meaningless.
    const QString size = QStringLiteral("%1x%2").arg(area.width()).arg(area.height());
    const Run r = RunProgram({QStringLiteral("--png"), QStringLiteral("--settings"), t.ini(),
                              QStringLiteral("--size"), size, rez, png});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    const QImage got = QImage(png).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(got.size(), expected.size());
    QVERIFY(got == expected);
    // 13434828 is 0x00CCFFCC: blue CC, green FF, red CC. The pixel near the corner shows that the
    // settings file was really used, which two equal pictures alone would not prove.
    if (!settings.isEmpty()) QCOMPARE(got.pixel(1, 1), qRgb(0xcc, 0xff, 0xcc));
  }

  // Every command reads the settings file and never writes it, nor creates
  // one that is missing.
  void settingsNeverWritten() {
    const QString ini = file(QStringLiteral("kept.ini"));
    const QByteArray content("[NastrRis]\nAxis=1\n[NastrHka]\nRemember=1\n");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    const QString missing = file(QStringLiteral("missing.ini"));
    // The second round names a file that does not exist. The commands must still end with 0, and
    // their outputs s.png and s.pdf then replace those of the first round.
    for (const QString& settings : {ini, missing}) {
      const QStringList common{QStringLiteral("--settings"), settings};
      QCOMPARE(RunProgram(QStringList{QStringLiteral("--check")} + common + QStringList{line_}).status, 0);
      QCOMPARE(RunProgram(QStringList{QStringLiteral("--png"), QStringLiteral("--size"),
                                      QStringLiteral("64x48")} +
                          common + QStringList{line_, file(QStringLiteral("s.png"))})
                   .status,
               0);
      QCOMPARE(RunProgram(QStringList{QStringLiteral("--pdf")} + common +
                          QStringList{line_, file(QStringLiteral("s.pdf"))})
                   .status,
               0);
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Byte for byte, so even rewriting the same keys in another layout would fail.
    QCOMPARE(f.readAll(), content);
    QVERIFY(!QFileInfo::exists(missing));
  }
};

QTEST_MAIN(TestCli)
#include "test_cli.moc"
