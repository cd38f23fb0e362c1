// "Импорт из CSV..." and "Экспорт в CSV..." of the input window: their place
// in the "Файл" menu, a list written and read back through the window as one
// undo step, the question and its answers, and the refusals that leave the
// list as it was.

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>
#include <memory>

#include "diagram/risettings.h"
#include "edit/edit.h"
#include "model/limits.h"
#include "model/model.h"
#include "model/zamercolumns.h"
#include "model/zamercsv.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/accelerators.h"
#include "ui/uvvod.h"
#include "ui/zamertable.h"

namespace {

// An input window over its own model and settings file, on page `page`.
struct Window {
  // Members are destroyed in reverse order, so the window and then the settings store go first,
  // while the model, recorder, dialogs and folder handed to them still exist. Keep `ini` and `w`
  // last.
  QTemporaryDir dir;
  Model model;
  DiagramSettings settings;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  std::unique_ptr<IniStore> ini;
  std::unique_ptr<TFvvod> w;

  explicit Window(int page) {
    model.ProgDir = dir.path();
    model.IniFileName = dir.filePath("movarex.ini");
    // FlagAT has to be in the model before the window is built from it: 1 for page KindNagrATG, 0
    // for the rest.
    model.FlagAT = page == KindNagrATG ? 1 : 0;
    ini = std::make_unique<IniStore>(model.IniFileName, &messages);
    w = std::make_unique<TFvvod>(model, settings, *ini, messages, dialogs);
    // The first-show work is run by hand, since this helper does not call show(); the page is
    // chosen after it.
    w->RunFirstShow();
    w->PageControl()->setCurrentIndex(page);
  }
  void trigger(const char* name) { w->Action(QString::fromLatin1(name))->trigger(); }
  // The bytes an export of the page should give, made from the records now in the model, so
  // comparing two results compares two states of the list. The column map is not checked for null:
  // call it only with a page that has one.
  QByteArray list(int page) const {
    const ColumnMap* map = ColumnMapFor(page, model.Zameri.FlagNagrVid, model.Zameri.FlagSum);
    return ZamerCsvWrite(model.Zameri, page, *map);
  }
  // A failed QVERIFY returns from this helper alone, not from the test. The file is closed as `f`
  // goes out of scope, so its bytes are written out before an import reads them.
  void write(const QString& name, const QByteArray& bytes) const {
    QFile f(dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

}  // namespace

// Qt Test runs a slot once for each row of its `_data` partner. Each run makes its own Window, so
// no list, undo step or queued answer passes from one row to the next.
class TestCsvFiles : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void menuItems();
  void exportAndImport_data();
  void exportAndImport();
  void calculatedListReadBack();
  void answers_data();
  void answers();
  void refusals_data();
  void refusals();
  void exportFailure();
};

void TestCsvFiles::menuItems() {
  Window f(KindSZ);
  QMenu* file = f.w->menuBar()->findChild<QMenu*>("MFile");
  QVERIFY(file);
  const QList<QAction*> items = file->actions();
  QAction* import = f.w->Action("MImportCsv");
  QAction* exportCsv = f.w->Action("MExportCsv");
  QVERIFY(import && exportCsv);
  // indexOf gives -1 for a missing item, which `at + 1` would turn into a valid place, hence the
  // check first. One entry stands between the export item and MNastrPrint: import at 5 means
  // export at 6 and MNastrPrint at 8.
  const int at = items.indexOf(import);
  QVERIFY(at >= 0);
  QCOMPARE(items.indexOf(exportCsv), at + 1);
  QCOMPARE(items.indexOf(f.w->Action("MNastrPrint")), at + 3);
  QCOMPARE(QString(import->text()).remove('&'), QString("Импорт из CSV..."));
  QCOMPARE(QString(exportCsv->text()).remove('&'), QString("Экспорт в CSV..."));
  QVERIFY(import->statusTip().contains("CSV"));
  QVERIFY(exportCsv->statusTip().contains("CSV"));
  // The file dialog starts beside the results file; cancelled, it changes
  // nothing and asks nothing.
  f.model.RezFileName = f.dir.filePath("work.rez");
  // No file name is queued, which stands for a cancelled dialog. work.rez itself is never created:
  // only its folder matters.
  f.trigger("MImportCsv");
  QCOMPARE(f.dialogs.lastDir, QFileInfo(f.dir.path()).absoluteFilePath());
  QCOMPARE(f.messages.count(), 0);
  QVERIFY(!f.model.FlagModified);
  // The letters the other items had before these came stay theirs.
  QCOMPARE(AcceleratorOf(f.w->Action("MExportPdf")->text()), QChar(u'э'));
  QCOMPARE(AcceleratorOf(f.w->Action("MExit")->text()), QChar(u'в'));
  QSet<QChar> letters;
  // An item without a letter, or with one already taken, fails with its own text in the report.
  for (QAction* a : items) {
    if (a->isSeparator()) continue;
    const QChar c = AcceleratorOf(a->text());
    QVERIFY2(!c.isNull(), qPrintable(a->text()));
    QVERIFY2(!letters.contains(c), qPrintable(a->text()));
    letters.insert(c);
  }
}

void TestCsvFiles::exportAndImport_data() {
  QTest::addColumn<int>("page");
  for (int page = 0; page < ZamerKindCount; ++page) QTest::addRow("page %d", page) << page;
}

void TestCsvFiles::exportAndImport() {
  // The list written, emptied, read back in its place: the same list, the
  // import one undo step, the table painting the records read.
  QFETCH(int, page);
  Window f(page);
  ZamerLists& l = f.model.Zameri;
  const ColumnMap* map = ColumnMapFor(page, l.FlagNagrVid, l.FlagSum);
  QVERIFY(map);
  // Values rise by one along a record and from record to record: record 0 gets 1.25, 2.25 and so
  // on, record 9 starts at 10.25. Quarters are exact in a float, so rounding does not blur the
  // comparison.
  for (std::size_t i = 0; i < l.Count(page); ++i) {
    TZamer& z = *l.At(page, i);
    float v = 1.25f + float(i);
    for (const ZamerColumn& q : map->quantities) *ZamerFieldPtr(z, page, q.field) = v++;
    // The semicolon and the quotes have a meaning of their own in a CSV file, so the comment comes
    // back whole only if writing and reading agree on how to quote it.
    z.Comment = QStringLiteral("точка %1; \"%2\"").arg(i + 1).arg(page);
    z.Enabled = i % 2;
  }
  // The results as the calculation gives them: the import calculates again.
  f.w->Calculate();
  f.messages.clear();
  const QByteArray written = f.list(page);
  const QString name = f.dir.filePath("list.csv");
  f.dialogs.fileNames << name;
  f.trigger("MExportCsv");
  QCOMPARE(f.messages.count(), 0);
  QCOMPARE(f.dialogs.exportTitles.value(0), QString("Экспорт в CSV"));
  // The dialog offers the CSV files first ("caption|pattern" pairs).
  QCOMPARE(f.dialogs.lastFilter.split('|').mid(0, 2), QStringList({"Файлы CSV", "*.csv *.CSV *.txt"}));
  QFile file(name);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), written);
  QVERIFY(written.startsWith("\xEF\xBB\xBF"));

  // Cut to two records before the step count is taken, so that `steps` already covers this edit
  // and only the import is counted below.
  Edit::SetRecordCount(f.model, page, 2);
  QUndoStack& stack = Edit::Of(f.model).Stack();
  const int steps = stack.count();
  f.dialogs.fileNames << name;
  f.messages.answers = {MsgYes};
  f.trigger("MImportCsv");
  QCOMPARE(f.messages.count(), 1);
  QCOMPARE(f.messages.entries[0].kind, MsgKind::Confirmation);
  QCOMPARE(f.messages.entries[0].buttons, int(MsgYes | MsgNo | MsgCancel));
  QVERIFY(f.messages.texts()[0].contains("В файле замеров: 10"));
  QCOMPARE(f.list(page), written);
  QCOMPARE(stack.count(), steps + 1);
  TZamerTable* t = f.w->Table(page);
  // Ten records and the heading row. Cell (2, 10) is then the first quantity of record 9: 1.25 + 9
  // = 10.25.
  QCOMPARE(t->RowCount(), 11);
  QCOMPARE(t->TableModel().PaintedText(2, 10), FormatCellValue(10.25f));
  // One undo must bring back the two records present before the import, not the ten from before
  // the cut.
  stack.undo();
  QCOMPARE(l.Count(page), std::size_t(2));
}

void TestCsvFiles::calculatedListReadBack() {
  // A calculated list written and read back in its place: nothing changes,
  // the points stay on the diagram, no undo step.
  Window f(KindAhK);
  ZamerLists& l = f.model.Zameri;
  for (std::size_t i = 0; i < l.Count(KindAhK); ++i) {
    TZamer& z = *l.At(KindAhK, i);
    z.R = 10.5f + float(i);
    z.X = -3.25f * float(i);
    // Record 3 alone is switched off, so `drawn` holds both outcomes and the final loop cannot
    // pass on a list where all records are alike.
    z.Enabled = i != 3;
  }
  f.w->Calculate();
  f.messages.clear();
  std::vector<bool> drawn;
  for (std::size_t i = 0; i < l.Count(KindAhK); ++i) drawn.push_back(ZamerIsDrawn(*l.At(KindAhK, i)));
  QVERIFY(drawn[0] && !drawn[3]);
  const QByteArray before = f.list(KindAhK);
  const int steps = Edit::Of(f.model).Stack().count();
  const QString name = f.dir.filePath("calc.csv");
  // One name for the export dialog and one for the import dialog, but a single answer, as only the
  // import asks.
  f.dialogs.fileNames << name << name;
  f.messages.answers = {MsgYes};
  f.trigger("MExportCsv");
  f.trigger("MImportCsv");
  QCOMPARE(f.messages.count(), 1);
  QCOMPARE(f.list(KindAhK), before);
  QCOMPARE(Edit::Of(f.model).Stack().count(), steps);
  for (std::size_t i = 0; i < l.Count(KindAhK); ++i) QCOMPARE(ZamerIsDrawn(*l.At(KindAhK, i)), drawn[i]);
}

void TestCsvFiles::answers_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<int>("count");
  // The list starts with ten records and two.csv holds two: Yes leaves 2, No gives 10 + 2 = 12,
  // Cancel keeps 10.
  QTest::newRow("yes replaces") << int(MsgYes) << 2;
  QTest::newRow("no appends") << int(MsgNo) << 12;
  QTest::newRow("cancel leaves the list") << int(MsgCancel) << 10;
}

void TestCsvFiles::answers() {
  QFETCH(int, answer);
  QFETCH(int, count);
  Window f(KindCh);
  // Unlike an exported file this one has no byte-order mark, and only the R and X columns; the
  // import has to take it all the same.
  f.write("two.csv", "R,Ом;X,Ом\r\n1;2\r\n3;4\r\n");
  const QByteArray before = f.list(KindCh);
  f.dialogs.fileNames << f.dir.filePath("two.csv");
  f.messages.answers = {MsgButton(answer)};
  f.trigger("MImportCsv");
  QCOMPARE(f.model.Zameri.Count(KindCh), std::size_t(count));
  if (answer == MsgCancel) QCOMPARE(f.list(KindCh), before);
  else QCOMPARE(f.model.Zameri.At(KindCh, std::size_t(count - 1))->X, 4.0f);
}

void TestCsvFiles::refusals_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("answer");  // MsgNone: no question is to come
  QTest::addColumn<QString>("words");
  QTest::newRow("bad value on line 3") << QByteArray("R,Ом;X,Ом\r\n1;2\r\n3;x\r\n") << int(MsgNone)
                                       << "Строка 3, столбец \"X,Ом\"";
  QByteArray many("R,Ом\r\n");
  // The file alone is below the limit, so the question does come; with ten records in the list an
  // append goes five past it: 994 + 10 = 1004 against 999.
  for (int i = 0; i < MaxRecordsPerList - 5; ++i) many += "1\r\n";
  QTest::newRow("append past the limit") << many << int(MsgNo) << "больше 999";
  QTest::newRow("no such file") << QByteArray() << int(MsgNone) << "Не удалось открыть файл";
}

void TestCsvFiles::refusals() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, answer);
  QFETCH(QString, words);
  Window f(KindCh);
  if (!bytes.isEmpty()) f.write("bad.csv", bytes);
  const QByteArray before = f.list(KindCh);
  const int steps = Edit::Of(f.model).Stack().count();
  f.dialogs.fileNames << f.dir.filePath("bad.csv");
  if (answer != MsgNone) f.messages.answers = {MsgButton(answer)};
  f.trigger("MImportCsv");
  // Without a question the error is the only message; with one, the question comes first and the
  // error second. A wrong count ends the test here, before back() could meet an empty list.
  QCOMPARE(f.messages.count(), answer == MsgNone ? 1 : 2);
  QCOMPARE(f.messages.entries.back().kind, MsgKind::Error);
  QVERIFY2(f.messages.texts().back().contains(words), qPrintable(f.messages.texts().back()));
  QCOMPARE(f.list(KindCh), before);
  QCOMPARE(Edit::Of(f.model).Stack().count(), steps);
  QVERIFY(!f.model.FlagModified);
}

void TestCsvFiles::exportFailure() {
  // A folder in place of the file: the save message with the reason, and
  // the folder untouched.
  Window f(KindKZ);
  QVERIFY(QDir(f.dir.path()).mkdir("taken.csv"));
  const QString name = f.dir.filePath("taken.csv");
  f.dialogs.fileNames << name;
  f.trigger("MExportCsv");
  QCOMPARE(f.messages.count(), 1);
  QCOMPARE(f.messages.entries[0].kind, MsgKind::Error);
  // Only the start is compared, because the reason that follows is not fixed by the test.
  QVERIFY2(f.messages.texts()[0].startsWith(SaveFailureText(name, QString()).trimmed()),
           qPrintable(f.messages.texts()[0]));
  QVERIFY(QFileInfo(name).isDir());
}

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file; without
// it the class's meta-object code would not be built in.
QTEST_MAIN(TestCsvFiles)
#include "test_csvfiles.moc"
