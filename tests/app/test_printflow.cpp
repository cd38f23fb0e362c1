// The print commands: print dialog, preview and PDF export, with nothing
// selected, cancelled, written and failed; and the same commands from the
// menus of the characteristics and the diagram windows through the shell.

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QSaveFile>
#include <cerrno>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "app/printflow.h"
#include "app/tempshell.h"
#include "core/messages.h"
#include "diagram/printfixture.h"
#include "diagram/printjob.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/uhka.h"
#include "ui/uris.h"

namespace {

QByteArray ReadAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Scripted dialogs whose confirmed print dialog chose the sheets `from` to
// `to` (0: all).
struct RangeDialogs : ScriptedDialogs {
  int from = 0, to = 0;
  bool print(QWidget* parent, QPrinter& printer) override {
    const bool ok = ScriptedDialogs::print(parent, printer);
    if (ok && from > 0) {
      printer.setPrintRange(QPrinter::PageRange);
      printer.setFromTo(from, to);
    }
    return ok;
  }
};

struct FlowFixture {
  QTemporaryDir dir;
  Model model;
  DiagramSettings settings;
  MessageRecorder messages;
  RangeDialogs dialogs;
  TPrintFlow flow{model, settings, messages, dialogs};

  FlowFixture() { fixture::FillPrintModel(model); }
  QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  bool run(const QString& command) {
    if (command == "print") return flow.Print(PrintFromDiagram, nullptr);
    if (command == "preview") return flow.Preview(PrintFromDiagram, nullptr);
    return flow.ExportPdf(PrintFromDiagram, nullptr);
  }
};

// The program in a temporary folder, its dialogs scripted.
struct ShellFixture : TempShell {
  ShellFixture() { start(); }
};

// Runs a command of the window's "Файл" menu.
void Trigger(QWidget* window, const QString& action) {
  auto* file = window->findChild<QMenu*>(QStringLiteral("MFile"));
  QVERIFY(file);
  QAction* a = nullptr;
  for (QAction* item : file->actions())
    if (item->objectName() == action) a = item;
  QVERIFY2(a, qPrintable(action));
  a->trigger();
}

}  // namespace

class TestPrintFlow : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void nothingSelectedOpensNoDialog_data();
  void nothingSelectedOpensNoDialog();
  void printDialog_data();
  void printDialog();
  void previewPaintsThePages();
  void previewOnAPrinterOfItsOwn();
  void exportPdf_data();
  void exportPdf();
  void pdfWriteFailureLeavesNothing_data();
  void pdfWriteFailureLeavesNothing();
  void cancelLeavesNoFile_data();
  void cancelLeavesNoFile();
  void fromTheWindowMenus_data();
  void fromTheWindowMenus();
  void characteristicsWindowPrintsWhatWasTyped();
  void loadQuantitiesFollowTheScheme_data();
  void loadQuantitiesFollowTheScheme();
};

void TestPrintFlow::nothingSelectedOpensNoDialog_data() {
  QTest::addColumn<QString>("command");
  QTest::newRow("print") << "print";
  QTest::newRow("preview") << "preview";
  QTest::newRow("pdf") << "pdf";
}

void TestPrintFlow::nothingSelectedOpensNoDialog() {
  QFETCH(QString, command);
  FlowFixture f;
  f.settings.Print.GRisoonok = false;
  f.settings.Print.TText = false;
  f.settings.Print.TProverka = false;
  f.dialogs.printAnswers << true;
  f.dialogs.fileNames << f.file("x.pdf");
  QVERIFY(!f.run(command));
  QCOMPARE(f.dialogs.calls, 0);
  QCOMPARE(f.messages.count(), 1);
  QCOMPARE(f.messages.entries[0].kind, MsgKind::Information);
  QCOMPARE(f.messages.entries[0].text, TPrintJob::NothingToPrintText());
}

void TestPrintFlow::printDialog_data() {
  QTest::addColumn<bool>("confirmed");
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  QTest::addColumn<int>("pages");  // printed; 0: none
  QTest::addColumn<QString>("message");
  QTest::newRow("cancelled") << false << 0 << 0 << 0 << QString();
  QTest::newRow("confirmed") << true << 0 << 0 << 4 << QString();
  QTest::newRow("sheets 2 to 9") << true << 2 << 9 << 3 << QString();
  QTest::newRow("sheets past the last")
      << true << 5 << 6 << 0 << TPrintFlow::RangeOutsideText(4);
}

void TestPrintFlow::printDialog() {
  QFETCH(bool, confirmed);
  QFETCH(int, from);
  QFETCH(int, to);
  QFETCH(int, pages);
  QFETCH(QString, message);
  FlowFixture f;
  f.dialogs.printAnswers << confirmed;
  f.dialogs.from = from, f.dialogs.to = to;
  f.dialogs.printFile = f.file("printed.pdf");
  QCOMPARE(f.flow.Print(PrintFromDiagram, nullptr), pages > 0);
  QCOMPARE(f.dialogs.calls, 1);
  QCOMPARE(QFileInfo::exists(f.dialogs.printFile), pages > 0);
  if (pages > 0) QCOMPARE(fixture::PdfPageCount(ReadAll(f.dialogs.printFile)), pages);
  QCOMPARE(f.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

void TestPrintFlow::previewPaintsThePages() {
  FlowFixture f;
  f.dialogs.printFile = f.file("preview.pdf");
  QVERIFY(f.flow.Preview(PrintFromInput, nullptr));
  QCOMPARE(f.dialogs.previews, 1);
  QCOMPARE(fixture::PdfPageCount(ReadAll(f.dialogs.printFile)), 4);
  QCOMPARE(f.messages.count(), 0);
}

// Scripted dialogs whose preview turns the page to landscape, as the
// preview's page setup does, and notes the printer it was given.
struct LandscapePreview : ScriptedDialogs {
  QPrinter* shown = nullptr;
  void preview(QWidget* parent, QPrinter& printer,
               const std::function<void(QPrinter*)>& paint) override {
    shown = &printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    ScriptedDialogs::preview(parent, printer, paint);
  }
};

// The preview keeps its pages as pictures in the printer it paints on: that
// printer is its own and goes with it, and the page set up there stays.
void TestPrintFlow::previewOnAPrinterOfItsOwn() {
  QTemporaryDir dir;
  Model model;
  fixture::FillPrintModel(model);
  DiagramSettings settings;
  MessageRecorder messages;
  LandscapePreview dialogs;
  dialogs.printFile = dir.filePath("preview.pdf");
  TPrintFlow flow(model, settings, messages, dialogs);
  QVERIFY(flow.Preview(PrintFromDiagram, nullptr));
  QVERIFY(dialogs.shown);
  QVERIFY(dialogs.shown != &flow.Printer());
  QCOMPARE(flow.Printer().pageLayout().orientation(), QPageLayout::Landscape);
  QCOMPARE(fixture::PdfPageCount(ReadAll(dialogs.printFile)), 4);
}

void TestPrintFlow::exportPdf_data() {
  QTest::addColumn<QString>("name");  // relative to the folder; empty: cancelled
  QTest::addColumn<bool>("written");
  QTest::newRow("written") << "protocol.pdf" << true;
  QTest::newRow("over an existing file") << "old.pdf" << true;
  QTest::newRow("cancelled") << "" << false;
  QTest::newRow("folder missing") << "no/such/folder/p.pdf" << false;
  QTest::newRow("name is a folder") << "sub" << false;
}

void TestPrintFlow::exportPdf() {
  QFETCH(QString, name);
  QFETCH(bool, written);
  FlowFixture f;
  QVERIFY(QDir(f.dir.path()).mkdir("sub"));
  {
    QFile old(f.file("old.pdf"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  const QString file = name.isEmpty() ? QString() : f.dir.filePath(name);
  if (!file.isEmpty()) f.dialogs.fileNames << file;
  QCOMPARE(f.flow.ExportPdf(PrintFromHki, nullptr), written);
  QCOMPARE(f.dialogs.exportTitles, QStringList{TPrintFlow::PdfDialogTitle()});
  if (written) {
    QCOMPARE(fixture::PdfPageCount(ReadAll(file)), 4);
    QCOMPARE(f.messages.count(), 0);
    QCOMPARE(f.flow.PdfFolder(), f.dir.path());
  } else if (file.isEmpty()) {
    QCOMPARE(f.messages.count(), 0);
  } else {
    QCOMPARE(f.messages.count(), 1);
    QVERIFY(f.messages.entries[0].text.startsWith(TPrintFlow::PdfFailedText(file, QString())));
    QCOMPARE(f.messages.entries[0].kind, MsgKind::Error);
    QVERIFY(!QFileInfo(file).isFile());
  }
}

// The files in the fixture's folder, but the folder made for the test.
QStringList FolderFiles(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

void TestPrintFlow::pdfWriteFailureLeavesNothing_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<int>("room");  // writes the disk takes before it is full
  QTest::addColumn<bool>("oldFile");
  QTest::newRow("export, full at once") << "pdf" << 0 << false;
  QTest::newRow("export, full after a part, over an old file") << "pdf" << 1 << true;
  QTest::newRow("print to a file, full after a part") << "print" << 1 << true;
}

// A disk that fills up while the PDF is written: the message names the
// file and the reason, no partial file is left and an old one stays as it was.
void TestPrintFlow::pdfWriteFailureLeavesNothing() {
  QFETCH(QString, command);
  QFETCH(int, room);
  QFETCH(bool, oldFile);
  FlowFixture f;
  // Enough pages that the PDF outgrows the room.
  for (std::size_t i = 0; i < 999; ++i)
    fixture::ShowPoint(f.model, KindKZ, i, float(i % 40), 1).Comment = QStringLiteral("точка");
  const QString file = f.file("full.pdf");
  if (oldFile) {
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  int written = 0;
  f.flow.SetPdfWriteStep([&](QSaveFile& out, const char* data, qint64 size) -> qint64 {
    if (written == room) {
      errno = ENOSPC;
      return -1;
    }
    ++written;
    return out.write(data, size);
  });
  f.dialogs.fileNames << file;
  f.dialogs.printAnswers << true;
  f.dialogs.printFile = file;
  QVERIFY(!f.run(command));
  // The PDF did reach the disk in part before it was full.
  QCOMPARE(written, room);
  QCOMPARE(f.messages.texts(),
           QStringList{TPrintFlow::PdfFailedText(file, QStringLiteral("нет места на диске"))});
  QCOMPARE(f.messages.entries[0].kind, MsgKind::Error);
  QCOMPARE(FolderFiles(f.dir), oldFile ? QStringList{"full.pdf"} : QStringList{});
  if (oldFile) QCOMPARE(ReadAll(file), QByteArray("old"));
}

void TestPrintFlow::cancelLeavesNoFile_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<bool>("whileCounting");
  QTest::newRow("export, while counting") << "pdf" << true;
  QTest::newRow("export, while painting") << "pdf" << false;
  QTest::newRow("print to a file, while painting") << "print" << false;
}

// "Отмена" in the progress stops the job without a message and without a
// file; an old file stays.
void TestPrintFlow::cancelLeavesNoFile() {
  QFETCH(QString, command);
  QFETCH(bool, whileCounting);
  FlowFixture f;
  const QString file = f.file("old.pdf");
  {
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  std::vector<std::pair<int, int>> steps;
  f.flow.SetProgressFactory([&](QWidget*, const QString&) -> PrintProgress {
    return [&](int done, int total) {
      steps.emplace_back(done, total);
      return whileCounting ? total > 0 || done < 2 : total == 0 || done < 2;
    };
  });
  f.dialogs.fileNames << file;
  f.dialogs.printAnswers << true;
  f.dialogs.printFile = file;
  QVERIFY(!f.run(command));
  QCOMPARE(f.messages.count(), 0);
  QCOMPARE(FolderFiles(f.dir), QStringList{"old.pdf"});
  QCOMPARE(ReadAll(file), QByteArray("old"));
  QCOMPARE(steps.back(), whileCounting ? std::make_pair(2, 0) : std::make_pair(2, 4));

  // Uncancelled, the same progress sees every sheet counted and painted.
  steps.clear();
  whileCounting = false;
  f.flow.SetProgressFactory([&](QWidget*, const QString&) -> PrintProgress {
    return [&](int done, int total) {
      steps.emplace_back(done, total);
      return true;
    };
  });
  f.dialogs.fileNames << file;
  f.dialogs.printAnswers << true;
  QVERIFY(f.run(command));
  QCOMPARE(steps.size(), std::size_t(8));
  QCOMPARE(steps.back(), std::make_pair(4, 4));
  QCOMPARE(fixture::PdfPageCount(ReadAll(file)), 4);
  QCOMPARE(FolderFiles(f.dir), QStringList{"old.pdf"});
}

void TestPrintFlow::loadQuantitiesFollowTheScheme_data() {
  QTest::addColumn<int>("flagSum");
  QTest::addColumn<QString>("printed");  // the current the scheme reads
  QTest::addColumn<QString>("left");     // the one it does not
  QTest::newRow("high-voltage lead current") << 142 << "=300.00" << "=600.00";
  QTest::newRow("medium-voltage lead current") << 163 << "=600.00" << "=300.00";
}

// A load point keeps the values of both currents when the scheme changes; the
// protocol lists those of the columns its table shows under the file's scheme.
void TestPrintFlow::loadQuantitiesFollowTheScheme() {
  QFETCH(int, flagSum);
  QFETCH(QString, printed);
  QFETCH(QString, left);
  FlowFixture f;
  f.model.FlagAT = FlagATATG;
  ZamerLists& z = f.model.Zameri;
  z.CreateLists(FlagATATG);
  z.FlagSum = std::uint8_t(flagSum);
  z.FlagNagrVid = NagrVidUIF;
  TZamerNagrATG& r = *z.ListNagrATG[0];
  r.Priznak = 1;
  r.U = 220, r.Us = 110, r.I = 300, r.Is = 600, r.F = 30;
  r.R = 3, r.X = 4, r.Z = 5, r.Fz = 53;
  f.settings.Print.GRisoonok = f.settings.Print.THki = false;
  f.dialogs.fileNames << f.file("p.pdf");
  QVERIFY(f.flow.ExportPdf(PrintFromInput, nullptr));
  const QString text = fixture::PdfText(f.file("p.pdf"));
  if (text.isNull()) QSKIP("pdftotext is not installed");
  QVERIFY2(text.contains(printed), qPrintable(text));
  QVERIFY2(!text.contains(left), qPrintable(text));
}

void TestPrintFlow::fromTheWindowMenus_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("firstTitle");
  QTest::newRow("characteristics, print") << "hki" << "MPrint" << "Характеристики";
  QTest::newRow("characteristics, preview") << "hki" << "MPreview" << "Характеристики";
  QTest::newRow("characteristics, pdf") << "hki" << "MExportPdf" << "Характеристики";
  QTest::newRow("diagram, print") << "ris" << "MPrint" << "Диаграмма";
  QTest::newRow("diagram, preview") << "ris" << "MPreview" << "Диаграмма";
  QTest::newRow("diagram, pdf") << "ris" << "MExportPdf" << "Диаграмма";
}

void TestPrintFlow::fromTheWindowMenus() {
  QFETCH(QString, window);
  QFETCH(QString, action);
  QFETCH(QString, firstTitle);
  ShellFixture f;
  const QString out = f.path("out.pdf");
  f.dialogs.printAnswers << true;
  f.dialogs.printFile = out;
  f.dialogs.fileNames << out;
  QWidget* w = &f.shell->hka();
  if (window == "ris") {
    // A diagram with something on it shows its comment.
    fixture::AddCircle90(f.shell->model(), 10);
    w = f.shell->Form(MainForm::Diagram);
    QVERIFY(w);
    static_cast<TFris*>(w)->State().GlobalComment = QStringLiteral("Подстанция Южная");
  }
  Trigger(w, action);
  QCOMPARE(f.messages.count(), 0);
  QCOMPARE(f.dialogs.calls, 1);
  // The diagram, characteristics, tables and check pages, even without
  // measurements.
  QCOMPARE(fixture::PdfPageCount(ReadAll(out)), 4);
  const QString page1 = fixture::PdfText(out, 1, 1);
  if (page1.isNull()) QSKIP("pdftotext is not installed");
  QVERIFY(page1.contains(firstTitle));
  QVERIFY(page1.contains(QStringLiteral("Лист 1 из 4")));
  // The diagram window's comment goes on its diagram page; an empty
  // diagram page says why it is empty.
  if (window == "ris") QVERIFY(page1.contains(QStringLiteral("Подстанция Южная")));
  QCOMPARE(fixture::PdfText(out).contains(QStringLiteral("нечего показать")), window == "hki");
}

void TestPrintFlow::characteristicsWindowPrintsWhatWasTyped() {
  ShellFixture f;
  TFHk& hka = f.shell->hka();
  QTest::mouseClick(hka.findChild<QToolButton*>("TBtnShEllipse"), Qt::LeftButton);
  QTest::keyClicks(hka.findChild<QLineEdit*>("EdtZust"), "12,5");
  const QString out = f.path("typed.pdf");
  f.dialogs.fileNames << out;
  Trigger(&hka, "MExportPdf");
  QCOMPARE(f.messages.count(), 0);
  auto* stage =
      static_cast<TShablonEllipse*>(f.shell->model().ZashitaList[0]->Stupeni[0].Stage.get());
  QCOMPARE(stage->Zust, 12.5f);
  QVERIFY(QFileInfo(out).isFile());
  const QString text = fixture::PdfText(out);
  if (!text.isNull()) QVERIFY(text.contains(QStringLiteral("Z уст., ОМ/Ф = 12.5")));

  // Input the panel rejects stops the command before any dialog.
  QLineEdit* zust = hka.findChild<QLineEdit*>("EdtZust");
  zust->clear();
  QTest::keyClicks(zust, ".");
  f.dialogs.calls = 0;
  f.dialogs.fileNames << f.path("never.pdf");
  Trigger(&hka, "MExportPdf");
  QCOMPARE(f.dialogs.calls, 0);
  QVERIFY(f.messages.count() > 0);
  QCOMPARE(f.messages.entries.back().kind, MsgKind::Error);
  QVERIFY(!QFileInfo::exists(f.path("never.pdf")));
}

QTEST_MAIN(TestPrintFlow)
#include "test_printflow.moc"
