// The print job: which parts the print settings select in which order, the
// pages it lays out on a device (headers, page breaks, repeated table
// headers, nothing outside the paintable area) and the PDF it paints.

#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>
#include <QImage>
#include <QProcess>
#include <map>

#include "diagram/printjob.h"
#include "printfixture.h"

// Checks the print job in the order its data flows: settings and calling window give a list of
// parts, the parts are laid out as pages of positioned text items, and the pages are painted to a
// PDF. Most tests inspect the laid-out pages directly, which needs a writer as measuring device
// but no painting. The others also read the finished PDF back through external tools and skip that
// step when a tool is absent. Layout and painting use one set-up writer, since its resolution and
// margins decide where the pages break.
class TestPrintJob : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void partsByCallerAndSettings_data();
  void partsByCallerAndSettings();
  void pdfPagesAndTexts_data();
  void pdfPagesAndTexts();
  void longTableBreaksWithRepeatedHeader();
  void rowTallerThanPageGoesOn();
  void pageRange();
  void quantitiesOnlyOfPointsGivenByThem_data();
  void quantitiesOnlyOfPointsGivenByThem();
  void wrapText_data();
  void wrapText();
  void checkPrintedByItself_data();
  void checkPrintedByItself();
  void failingCellsWorstFirst();
  void pagesHandedOverOneAtATime();
  void kzamCirclesCutAtTheDiagramFrame();
};

namespace {

using Parts = std::vector<PrintPart>;

// Print settings switched off by name ("GRisoonok,TZSZ").
NastrPrintSettings PrintOff(const QString& names) {
  // Starts from the default settings and clears the named flags, so a flag not named keeps its
  // default.
  NastrPrintSettings p;
  // Pointers to members let a data row name a flag as text; a setting that tests want to switch
  // off by name needs an entry here.
  const std::map<QString, bool NastrPrintSettings::*> flags = {
      {"GRisoonok", &NastrPrintSettings::GRisoonok}, {"TText", &NastrPrintSettings::TText},
      {"THki", &NastrPrintSettings::THki},           {"TZameri", &NastrPrintSettings::TZameri},
      {"TZNagr", &NastrPrintSettings::TZNagr},       {"TZSZ", &NastrPrintSettings::TZSZ},
      {"TZKZ", &NastrPrintSettings::TZKZ},           {"TZCh", &NastrPrintSettings::TZCh},
      {"TZAhK", &NastrPrintSettings::TZAhK},         {"TProverka", &NastrPrintSettings::TProverka},
      {"TProverkaAll", &NastrPrintSettings::TProverkaAll}};
  for (const QString& n : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const auto it = flags.find(n);
    // Aborts the run: a misspelt name would otherwise switch nothing off and let a row test the
    // wrong settings.
    if (it == flags.end()) qFatal("unknown print setting %s", qPrintable(n));
    p.*(it->second) = false;
  }
  return p;
}

// Items and their wrapped lines are joined by line breaks in page order, so a phrase that wraps or
// spans cells is found only after the breaks are turned into spaces.
QString PageText(const PrintPage& page) {
  QStringList all;
  for (const PrintItem& it : page.items) all << it.lines;
  return all.join(QLatin1Char('\n'));
}

QString AllText(const std::vector<PrintPage>& pages) {
  QStringList all;
  for (const PrintPage& p : pages) all << PageText(p);
  return all.join(QLatin1Char('\n'));
}

// Every item inside the paintable area of the device.
void VerifyInside(const std::vector<PrintPage>& pages, const QPaintDevice& d) {
  // The origin is the corner of the paintable area, so its width and height already leave out the
  // margins. Half a device unit is allowed for rounding. A failed check leaves this helper alone:
  // the failure is recorded and the calling test runs on.
  const QRectF area(0, 0, d.width(), d.height());
  for (std::size_t i = 0; i < pages.size(); ++i)
    for (const PrintItem& it : pages[i].items)
      QVERIFY2(it.rect.left() >= -0.5 && it.rect.top() >= -0.5 &&
                   it.rect.right() <= area.right() + 0.5 && it.rect.bottom() <= area.bottom() + 0.5,
               qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(it.lines.join(' '))));
}

// A file that cannot be opened gives an empty array, which then fails the caller's check of the
// content.
QByteArray ReadAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first cell of every table row (its number) on the pages, in order.
QStringList RowNumbers(const std::vector<PrintPage>& pages) {
  // The number column is recognised by its left edge at 0. Header cells are excluded by their
  // kind, and first cells without text add nothing.
  QStringList n;
  for (const PrintPage& p : pages)
    for (const PrintItem& it : p.items)
      if (it.kind == PrintItem::Cell && it.rect.left() == 0 && !it.lines.isEmpty())
        n << it.lines.first();
  return n;
}

}  // namespace

void TestPrintJob::partsByCallerAndSettings_data() {
  QTest::addColumn<int>("caller");
  QTest::addColumn<QString>("off");
  QTest::addColumn<Parts>("parts");
  const PrintPart D = PrintPart::Diagram, H = PrintPart::Hki, Z = PrintPart::Zameri,
                  P = PrintPart::Proverka;
  // The calling window's own part goes first; the rest follow in the order diagram,
  // characteristics, tables, and the check closes the list. From the input window this gives Z, D,
  // H, P.
  QTest::newRow("diagram window") << int(PrintFromDiagram) << "" << Parts{D, H, Z, P};
  QTest::newRow("input window") << int(PrintFromInput) << "" << Parts{Z, D, H, P};
  QTest::newRow("characteristics window") << int(PrintFromHki) << "" << Parts{H, D, Z, P};
  QTest::newRow("no diagram") << int(PrintFromInput) << "GRisoonok,TProverka" << Parts{Z, H};
  // The text switch takes out the characteristics and the tables together, although their own
  // flags are still on.
  QTest::newRow("text master off") << int(PrintFromHki) << "TText,TProverka" << Parts{D};
  // The tables' flag stays on here, but with no kind chosen there is nothing to put in them, so
  // the part is dropped.
  QTest::newRow("no kind chosen")
      << int(PrintFromDiagram) << "TZNagr,TZSZ,TZKZ,TZCh,TZAhK,TProverka" << Parts{D, H};
  QTest::newRow("one kind is enough") << int(PrintFromInput) << "TZNagr,TZSZ,TZKZ,TZCh"
                                      << Parts{Z, D, H, P};
  // The check needs neither "Текст" nor "Замеры" nor any kind.
  QTest::newRow("check alone") << int(PrintFromInput) << "GRisoonok,TText" << Parts{P};
  QTest::newRow("check without tables")
      << int(PrintFromDiagram) << "TZameri,TZNagr,TZSZ,TZKZ,TZCh,TZAhK" << Parts{D, H, P};
  QTest::newRow("nothing") << int(PrintFromDiagram) << "GRisoonok,THki,TZameri,TProverka"
                           << Parts{};
}

void TestPrintJob::partsByCallerAndSettings() {
  QFETCH(int, caller);
  QFETCH(QString, off);
  QFETCH(Parts, parts);
  QVERIFY(PrintParts(caller, PrintOff(off)) == parts);
  Model m;
  DiagramSettings s;
  s.Print = PrintOff(off);
  // The model is empty on purpose: whether the job is empty depends on the selected parts, not on
  // there being data to print.
  const TPrintJob job(m, s, caller);
  QCOMPARE(job.IsEmpty(), parts.empty());
}

void TestPrintJob::pdfPagesAndTexts_data() {
  QTest::addColumn<int>("caller");
  QTest::addColumn<QString>("off");
  QTest::addColumn<int>("pageCount");
  QTest::addColumn<QString>("firstTitle");
  QTest::addColumn<QStringList>("present");
  QTest::addColumn<QStringList>("absent");
  // One text or more from the different parts, plus the file name, the date and the first and last
  // page numbers, so a lost part shows up whatever the order of printing.
  const QStringList everything = {"Лист 1 из 4", "Лист 4 из 4", "Файл: work.rez", "22.12.2026",
                                  "ДЗ-1", "линия Северная", "Отстройка от нагрузок ВЛ",
                                  "U=110.00", "зимний максимум", "t, с", "0.50"};
  // The page counts follow from the parts: with this model each fills one page, so four parts give
  // 4, three give 3 and a single one gives 1.
  QTest::newRow("from the diagram") << int(PrintFromDiagram) << "" << 4 << "Диаграмма"
                                    << everything << QStringList{"Лист 5"};
  QTest::newRow("from the input window")
      << int(PrintFromInput) << "" << 4 << "Замеры" << everything << QStringList{};
  QTest::newRow("from the characteristics window")
      << int(PrintFromHki) << "" << 4 << "Характеристики" << everything << QStringList{};
  QTest::newRow("tables only")
      << int(PrintFromHki) << "GRisoonok,THki,TProverka" << 1 << "Замеры"
      << QStringList{"Лист 1 из 1", "Отстройка от замера", "4.00", "6.00"}
      << QStringList{"Диаграмма", "ДЗ-1"};
  // This narrows the tables to one kind; the diagram and the characteristics are still printed,
  // hence three pages.
  QTest::newRow("swings only")
      << int(PrintFromInput) << "TZNagr,TZSZ,TZKZ,TZCh,TProverka" << 3 << "Замеры"
      << QStringList{"А. х. и качания", "качания"}
      << QStringList{"Отстройка от нагрузок ВЛ", "Отстройка от замера", "зимний максимум"};
  QTest::newRow("diagram only") << int(PrintFromInput) << "TText,TProverka" << 1 << "Диаграмма"
                                << QStringList{"Лист 1 из 1"}
                                << QStringList{"Характеристики", "Замеры"};
}

void TestPrintJob::pdfPagesAndTexts() {
  QFETCH(int, caller);
  QFETCH(QString, off);
  QFETCH(int, pageCount);
  QFETCH(QString, firstTitle);
  QFETCH(QStringList, present);
  QFETCH(QStringList, absent);

  Model m;
  fixture::FillPrintModel(m);
  // A full path is given, while the page is expected to name the file without its folder.
  m.RezFileName = QStringLiteral("/home/engineer/work.rez");
  DiagramSettings s;
  s.Print = PrintOff(off);
  TPrintJob job(m, s, caller);
  // A fixed date keeps the expected "22.12.2026" independent of the day the test runs.
  job.SetDate(QDate(2026, 12, 22));

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("p.pdf"));
  QPdfWriter writer(file);
  fixture::SetUpWriter(writer);
  // Laid out on the same writer that prints below, so both see the same resolution and page size.
  const std::vector<PrintPage> pages = job.Layout(writer);
  QCOMPARE(int(pages.size()), pageCount);
  VerifyInside(pages, writer);
  QVERIFY(PageText(pages.front()).contains(firstTitle));
  // The page flag that calls for drawing the diagram must agree with the page's title.
  QCOMPARE(pages.front().diagram, firstTitle == QStringLiteral("Диаграмма"));
  const QString laid = AllText(pages);
  for (const QString& t : present) QVERIFY2(laid.contains(t), qPrintable(t));
  for (const QString& t : absent) QVERIFY2(!laid.contains(t), qPrintable(t));

  QVERIFY(job.Print(writer, nullptr));
  // The file is read while the writer still exists, so Print must have finished the document by
  // the time it returns.
  const QByteArray pdf = ReadAll(file);
  QVERIFY(pdf.startsWith("%PDF"));
  QCOMPARE(fixture::PdfPageCount(pdf), pageCount);
  // What was laid out is what the PDF says.
  const QString text = fixture::PdfText(file);
  // A null text means the tool is absent. The skip stands this late so that the layout and page
  // count are checked on any machine.
  if (text.isNull()) QSKIP("pdftotext is not installed");
  QVERIFY(text.contains(firstTitle));
  for (const QString& t : present) QVERIFY2(text.contains(t), qPrintable(t));
}

void TestPrintJob::longTableBreaksWithRepeatedHeader() {
  Model m;
  m.FlagAT = FlagATVL;
  // R runs from 0 to 149, while the row numbers run from 1 to 150.
  for (std::size_t i = 0; i < 150; ++i)
    fixture::ShowPoint(m, KindKZ, i, float(i), 1).Comment = QStringLiteral("точка");
  DiagramSettings s;
  s.Print = PrintOff(QStringLiteral("GRisoonok,THki,TProverka"));
  const TPrintJob job(m, s, PrintFromInput);
  QTemporaryDir dir;
  // Nothing is painted in this test; the writer just supplies the measurements for the layout.
  QPdfWriter writer(dir.filePath(QStringLiteral("unused.pdf")));
  fixture::SetUpWriter(writer);
  const std::vector<PrintPage> pages = job.Layout(writer);
  // At least three pages guarantee one that both continues the table and is itself continued.
  QVERIFY(pages.size() >= 3);
  VerifyInside(pages, writer);

  QStringList expected;
  for (int i = 1; i <= 150; ++i) expected << QString::number(i);
  // An exact match of the whole sequence shows that no row is lost, repeated or moved at a page
  // break.
  QCOMPARE(RowNumbers(pages), expected);
  const int n = int(pages.size());
  for (int i = 0; i < n; ++i) {
    const PrintPage& p = pages[std::size_t(i)];
    const QString text = PageText(p);
    QVERIFY(text.contains(QStringLiteral("Лист %1 из %2").arg(i + 1).arg(n)));
    // Every page of the table starts with its header row.
    int headerCells = 0;
    // Start values larger than any real coordinate, so the first item of each kind replaces them.
    double firstCellTop = 1e9, headerTop = 1e9;
    for (const PrintItem& it : p.items) {
      if (it.kind == PrintItem::HeaderCell) {
        ++headerCells;
        headerTop = std::min(headerTop, it.rect.top());
      }
      if (it.kind == PrintItem::Cell) firstCellTop = std::min(firstCellTop, it.rect.top());
    }
    // One header row has eight cells; 16 would mean that it was printed twice on the page, 0 that
    // it was not repeated.
    QCOMPARE(headerCells, 8);
    QVERIFY(headerTop < firstCellTop);
    // Pages after the first must say that they continue the table.
    if (i > 0) QVERIFY(text.contains(QStringLiteral("Отстройка от замера (продолжение)")));
  }
}

void TestPrintJob::rowTallerThanPageGoesOn() {
  // A comment of the longest allowed length on a small page: the row goes on
  // over several pages and no word of it is lost.
  Model m;
  m.FlagAT = FlagATVL;
  QStringList words;
  // The words are numbered and therefore all different, so a lost, repeated or swapped word breaks
  // the comparison below.
  for (int i = 0; words.join(' ').size() < 990; ++i) words << QStringLiteral("слово%1").arg(i);
  fixture::ShowPoint(m, KindCh, 0, 1, 2).Comment = words.join(' ');
  // A second, ordinary row shows that the table carries on properly after the tall one.
  fixture::ShowPoint(m, KindCh, 1, 3, 4);
  DiagramSettings s;
  s.Print = PrintOff(QStringLiteral("GRisoonok,THki,TProverka"));
  const TPrintJob job(m, s, PrintFromInput);
  QTemporaryDir dir;
  QPdfWriter writer(dir.filePath(QStringLiteral("unused.pdf")));
  writer.setResolution(300);
  // A6 is 105 by 148 mm; less the 10 mm margins that leaves 85 by 128 mm, about 1004 by 1512 dots
  // at 300 dpi, too little height for the long comment in its narrow column.
  writer.setPageSize(QPageSize(QPageSize::A6));
  writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
  const std::vector<PrintPage> pages = job.Layout(writer);
  QVERIFY(pages.size() >= 2);
  VerifyInside(pages, writer);
  QStringList commentLines;
  // The comment column is picked out by position: its cells begin beyond 70% of the width, about
  // dot 703 here.
  const double commentLeft = writer.width() * 0.7;
  for (const PrintPage& p : pages)
    for (const PrintItem& it : p.items)
      if (it.kind == PrintItem::Cell && it.rect.left() > commentLeft) commentLines << it.lines;
  // Pieces from different pages are joined in order and split again at spaces, so where the lines
  // broke doesn't matter, but a word cut in two would fail. Skipping empty parts ignores the
  // second row's missing comment.
  QCOMPARE(commentLines.join(' ').split(' ', Qt::SkipEmptyParts), words);
  // The pattern is anchored so that only the number 2 itself matches. Finding it once means the
  // row after the tall one was printed, and not repeated.
  QCOMPARE(RowNumbers(pages).filter(QRegularExpression("^2$")).size(), 1);
}

void TestPrintJob::quantitiesOnlyOfPointsGivenByThem_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("priznak");
  QTest::addColumn<bool>("quantitiesPrinted");
  // The second column is the form in which the point was given: 1 for U, I, F, 2 for R, X and 3
  // for Z, F.
  QTest::newRow("detuning point by U, I, F") << int(KindKZ) << 1 << true;
  QTest::newRow("detuning point by Z, F") << int(KindKZ) << 3 << false;
  QTest::newRow("load point by R, X") << int(KindNagrVL) << 2 << false;
}

// The "Величины" column holds the inputs of a point given by its measured
// quantities only: a point given by R, X or Z, F may still carry the
// quantities of its earlier form, which are not what it stands for.
void TestPrintJob::quantitiesOnlyOfPointsGivenByThem() {
  QFETCH(int, kind);
  QFETCH(int, priznak);
  QFETCH(bool, quantitiesPrinted);
  Model m;
  m.FlagAT = FlagATVL;
  TZamer& z = fixture::ShowPoint(m, kind, 0, 3, 4);
  z.Priznak = std::uint8_t(priznak);
  z.U = 50;
  z.I = 2000;
  DiagramSettings s;
  s.Print = PrintOff(QStringLiteral("GRisoonok,THki"));
  const TPrintJob job(m, s, PrintFromInput);
  QTemporaryDir dir;
  QPdfWriter writer(dir.filePath(QStringLiteral("q.pdf")));
  fixture::SetUpWriter(writer);
  const QString text = AllText(job.Layout(writer));
  // R = 3 and X = 4 give Z = 5.00. Finding it proves that the point's row was printed, so missing
  // quantities cannot be due to a missing row.
  QVERIFY2(text.contains(QStringLiteral("5.00")), qPrintable(text));  // Z of the point
  // The equals sign ties the number to a labelled quantity and keeps a plain cell with the same
  // digits from matching.
  QCOMPARE(text.contains(QStringLiteral("=50.00")), quantitiesPrinted);
  QCOMPARE(text.contains(QStringLiteral("=2000.00")), quantitiesPrinted);
}

void TestPrintJob::pageRange() {
  Model m;
  fixture::FillPrintModel(m);
  DiagramSettings s;
  TPrintJob job(m, s, PrintFromDiagram);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("r.pdf"));
  {
    // The writer's scope ends before the file is read, so the document is complete on disk.
    QPdfWriter writer(file);
    fixture::SetUpWriter(writer);
    // Both ends of the range are included: 2 to 3 gives two pages.
    QVERIFY(job.Print(writer, nullptr, 2, 3));
  }
  QCOMPARE(fixture::PdfPageCount(ReadAll(file)), 2);
  const QString text = fixture::PdfText(file);
  if (text.isNull()) QSKIP("pdftotext is not installed");
  // Pages keep their numbers and total from the full job; printing a part doesn't renumber them as
  // 1 of 2.
  QVERIFY(text.contains(QStringLiteral("Лист 2 из 4")));
  QVERIFY(text.contains(QStringLiteral("Лист 3 из 4")));
  QVERIFY(!text.contains(QStringLiteral("Лист 1 из 4")));
  QVERIFY(!text.contains(QStringLiteral("Лист 4 из 4")));
}

void TestPrintJob::wrapText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("widthChars");
  QTest::addColumn<int>("maxLines");
  QTest::addColumn<QStringList>("expected");  // empty: check the properties only
  QTest::addColumn<QString>("joiner");        // rebuilds the text from the lines
  // A line limit of 0 means no limit.
  QTest::newRow("fits") << "Z уст. = 10" << 40 << 0 << QStringList{"Z уст. = 10"} << " ";
  // An empty text gives no lines at all, not one empty line.
  QTest::newRow("empty") << "" << 10 << 0 << QStringList{} << " ";
  QTest::newRow("line breaks kept") << "первая\nвторая" << 40 << 0
                                    << QStringList{"первая", "вторая"} << "\n";
  QTest::newRow("at word boundaries")
      << "ток нагрузки линии в зимний максимум при полной схеме" << 12 << 0 << QStringList{}
      << " ";
  // Sixty letters without a space must be broken inside the word. Nothing is dropped at the
  // breaks, so the joiner is empty.
  QTest::newRow("long word broken") << QString(60, QChar(0x448)) << 10 << 0 << QStringList{}
                                    << "";
  // With a line limit the text can't be rebuilt from its lines, so the joiner is not used.
  QTest::newRow("cut with ellipsis")
      << "один два три четыре пять шесть семь восемь девять десять" << 10 << 2 << QStringList{}
      << "";
}

void TestPrintJob::wrapText() {
  QFETCH(QString, text);
  QFETCH(int, widthChars);
  QFETCH(int, maxLines);
  QFETCH(QStringList, expected);
  QFETCH(QString, joiner);
  // The image is never drawn on; it supplies the resolution for the font metrics.
  QImage device(10, 10, QImage::Format_RGB32);
  const QFont font(QStringLiteral("DejaVu Sans"), 9);
  const QFontMetricsF fm(font, &device);
  // The width is counted in letters of the font actually in use, so the test doesn't depend on
  // fixed pixel sizes.
  const double width = widthChars * fm.horizontalAdvance(QChar(0x448));
  // Both width arguments get the same value, so one limit applies to all the lines checked below.
  const QStringList lines = WrapText(text, font, &device, width, width, maxLines);
  for (const QString& l : lines) QVERIFY2(fm.horizontalAdvance(l) <= width, qPrintable(l));
  // An empty expected list normally means "properties only"; for an empty text it is the real
  // expectation and is compared.
  if (!expected.isEmpty() || text.isEmpty()) QCOMPARE(lines, expected);
  if (maxLines > 0) {
    QCOMPARE(lines.size(), maxLines);
    // The ellipsis marks the cut, and the loop above has already shown that the last line still
    // fits with it.
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    QVERIFY(text.startsWith(lines.first()));
  } else {
    // A row checked by properties alone must really have wrapped, otherwise joining its single
    // line would prove nothing.
    QVERIFY(lines.size() > 1 || !expected.isEmpty() || text.isEmpty());
    QCOMPARE(lines.join(joiner), text);
  }
}

void TestPrintJob::checkPrintedByItself_data() {
  QTest::addColumn<QString>("off");
  QTest::addColumn<bool>("everyCell");
  QTest::addColumn<QStringList>("present");
  QTest::addColumn<QStringList>("absent");
  // By hand: the circle about (0, 5) of radius 5 reaches 10·sin φ along
  // the ray at φ, so K отс. = |Z| / (10·sin φ) = |Z|² / (10·X). The load
  // point (30, 5) lies 25 ohms outside it, K отс. = 925 / 50 = 18.5; the
  // detuning point (4, 6) lies 5 − √17 = 0.8769 inside, K отс. = 52 / 60 =
  // 0.8667; the swing point (−3, 2) 5 − √18 = 0.7574 inside, K отс. =
  // 13 / 20 = 0.65; K отст. is empty and stands for 1. The PDE stage of the
  // default settings lies clear of all three.
  const QStringList summaries = {"Итоги по ступеням", "Итоги по спискам",
                                 "1 ДЗ-1 не отстроена, не прошли: 2 из 3 —",
                                 "2 ДЗ-2 отстроена, проверено: 3 —",
                                 "Отстройка от замера 1 2 1"};
  const QStringList failing = {"Ячейки, не прошедшие проверку",
                               "1 з2 4.00 6.00 не отстр. -0.88 Ом; K отс. 0.87 (треб. 1.00)",
                               "1 а1 -3.00 2.00 не отстр. -0.76 Ом; K отс. 0.65 (треб. 1.00)"};
  // The load point passes, so its detailed entry must not turn up among the failing cells. In the
  // full cell table it appears in the short form "н1 25.00", which this text doesn't match.
  const QStringList passing = {"отстр. 25.00 Ом; K отс. 18.50 (треб. 1.00)"};
  QTest::newRow("with everything") << "" << false << summaries + failing
                                   << passing + QStringList{"Все ячейки проверки"};
  QTest::newRow("alone") << "GRisoonok,TText" << false << summaries + failing << passing;
  // The detuning and swing tables are off, yet both failing points are still reported: the choice
  // of kinds limits the tables, not the check.
  QTest::newRow("kinds unticked for the tables")
      << "TZKZ,TZAhK" << false << summaries + failing << passing;
  // In the full table a failing cell carries "!" before its negative margin, and a passing one
  // shows the margin alone.
  QTest::newRow("every cell") << "GRisoonok,TText" << true
                              << summaries + failing +
                                     QStringList{"з2 ! -0.88", "а1 ! -0.76", "н1 25.00",
                                                 "Все ячейки проверки, ступени 1–2"}
                              << passing;
  QTest::newRow("off") << "TProverka" << false << QStringList{}
                       << QStringList{"Проверка отстройки", "Итоги по ступеням"};
}

// The check of every shown point against every stage, after the tables,
// whatever the table settings: the summaries, then the failing cells,
// and every cell after them under "TProverkaAll".
void TestPrintJob::checkPrintedByItself() {
  QFETCH(QString, off);
  QFETCH(bool, everyCell);
  QFETCH(QStringList, present);
  QFETCH(QStringList, absent);
  Model m;
  fixture::FillPrintModel(m);
  DiagramSettings s;
  s.Print = PrintOff(off);
  // Set explicitly after PrintOff, so the row's value holds whatever the default is.
  s.Print.TProverkaAll = everyCell;
  TPrintJob job(m, s, PrintFromInput);
  QTemporaryDir dir;
  QPdfWriter writer(dir.filePath(QStringLiteral("p.pdf")));
  fixture::SetUpWriter(writer);
  const std::vector<PrintPage> pages = job.Layout(writer);
  VerifyInside(pages, writer);
  QVERIFY(!pages.empty());
  if (!off.contains(QStringLiteral("TProverka")))
    QVERIFY(PageText(pages.back()).contains(QStringLiteral("Проверка отстройки и чувствительности")));
  // A cell's text may wrap over its lines.
  const QString laid = AllText(pages).replace(QLatin1Char('\n'), QLatin1Char(' '));
  // The expected phrases also run across neighbouring cells, such as "1 з2 4.00 6.00", which works
  // because a row's cells follow one another in the page's items.
  for (const QString& t : present) QVERIFY2(laid.contains(t), qPrintable(t));
  for (const QString& t : absent) QVERIFY2(!laid.contains(t), qPrintable(t));
}

// A stage fails in many cells: the worst ten are listed with their margins,
// the others counted.
void TestPrintJob::failingCellsWorstFirst() {
  Model m;
  fixture::AddCircle90(m, 10);
  m.FlagAT = FlagATVL;
  // Fifteen detuning points inside the circle, the deeper the later: the
  // last, at the centre, lies 5 ohms inside.
  for (std::size_t i = 0; i < 15; ++i)
    fixture::ShowPoint(m, KindKZ, i, 0, 9.5f - 0.3f * float(i));
  DiagramSettings s;
  s.Print = PrintOff(QStringLiteral("GRisoonok,TText"));
  const TPrintJob job(m, s, PrintFromInput);
  QTemporaryDir dir;
  QPdfWriter writer(dir.filePath(QStringLiteral("w.pdf")));
  fixture::SetUpWriter(writer);
  QStringList labels;
  QString rest;
  for (const PrintPage& p : job.Layout(writer)) {
    // A row of the failing list is five items: stage, point, R, X and result. The bound keeps the
    // look ahead to the result within the page.
    for (std::size_t i = 0; i + 4 < p.items.size(); ++i) {
      const PrintItem& it = p.items[i];
      if (it.kind != PrintItem::Cell || it.lines.isEmpty()) continue;
      const QString result = p.items[i + 4].lines.join(' ');
      // A first cell of "1" also occurs in the summary tables, so the start of the result text
      // decides whether this is a failing cell or the closing count.
      if (it.lines.first() == QStringLiteral("1") && p.items[i + 1].kind == PrintItem::Cell &&
          (result.startsWith(QStringLiteral("не отстр.")) || result.startsWith(QStringLiteral("и ещё")))) {
        if (result.startsWith(QStringLiteral("и ещё")))
          rest = result;
        else
          labels << p.items[i + 1].lines.join(' ');
        // Jumps over the rest of the row just read; the loop's own step then moves on to the next
        // one.
        i += 4;
      }
    }
  }
  // The circle's top is at X = 10, so point 15 at X = 5.3 lies 4.7 ohms inside and point 6 at X =
  // 8.0 lies 2 ohms inside. These ten are the deepest, listed from the worst; points 1 to 5 remain
  // for the count.
  QCOMPARE(labels, (QStringList{"з15", "з14", "з13", "з12", "з11", "з10", "з9", "з8", "з7", "з6"}));
  QVERIFY2(rest.startsWith(QStringLiteral("и ещё 5")), qPrintable(rest));
}

// The pages reach their receiver one by one, and a receiver that wants no
// more stops the layout there; a print stopped by its progress says so.
void TestPrintJob::pagesHandedOverOneAtATime() {
  Model m;
  m.FlagAT = FlagATVL;
  for (std::size_t i = 0; i < 150; ++i) fixture::ShowPoint(m, KindKZ, i, float(i), 1);
  DiagramSettings s;
  s.Print = PrintOff(QStringLiteral("GRisoonok,THki,TProverka"));
  const TPrintJob job(m, s, PrintFromInput);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("o.pdf"));
  QPdfWriter writer(file);
  fixture::SetUpWriter(writer);
  // The total is found beforehand because each page prints it as part of its number.
  const int total = job.PageCount(writer);
  QVERIFY(total >= 3);
  std::vector<int> numbers;
  QCOMPARE(job.LayoutPages(writer, total,
                           [&](PrintPage&& page, int number) {
                             numbers.push_back(number);
                             // Returning false on page 2 refuses further pages; the layout then
                             // reports -1 instead of a count.
                             return !PageText(page).contains(QStringLiteral("Лист 2 из"));
                           }),
           -1);
  // Page 2 was delivered before the refusal, and no page 3 was handed over after it.
  QCOMPARE(numbers, (std::vector<int>{1, 2}));

  std::vector<std::pair<int, int>> steps;
  const PrintOutcome out = job.Run(writer, nullptr, 0, 0, [&](int done, int all) {
    steps.emplace_back(done, all);
    // A total of 0 marks the counting pass. Without the first condition the job would stop at the
    // second counted page, before anything was painted.
    return !(all > 0 && done == 2);
  });
  QVERIFY(out.cancelled);
  QVERIFY(!out.ok);
  // The second page was already painted when its progress report asked to stop, so it counts.
  QCOMPARE(out.painted, 2);
  QCOMPARE(out.pages, total);
  // Counted first (no total yet), then painted against the total.
  QCOMPARE(int(steps.size()), total + 2);
  // The last counting step reports all the pages found, still with no total.
  QCOMPARE(steps[std::size_t(total - 1)], std::make_pair(total, 0));
  QCOMPARE(steps.back(), std::make_pair(2, total));
}

// A K зам. circle far larger than the diagram is cut at the diagram's
// frame: nothing of it reaches the band of the page between the frame and
// the page's edge.
void TestPrintJob::kzamCirclesCutAtTheDiagramFrame() {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (tool.isEmpty()) QSKIP("pdftoppm is not installed");
  Model m;
  fixture::AddCircle90(m, 10);
  m.FlagAT = FlagATVL;
  fixture::ShowPoint(m, KindKZ, 0, 0, 5);
  // The point at X = 5 has |Z| = 5, and the coefficient 4 brings the radius to 20.
  m.Zameri.ZamerListParams[KindKZ].SetKzamEntered(4.0f);  // radius 20 ohms
  DiagramSettings s;
  s.Print = PrintOff(QStringLiteral("THki,TZameri,TProverka"));
  // Texts, axes and characteristics are switched off so that dark pixels can come only from the
  // frame and the circle.
  s.Print.G.ALLText = false;
  s.Print.G.Axis = false;
  s.Print.G.ALLHki = false;
  const TPrintJob job(m, s, PrintFromDiagram);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("k.pdf"));
  // Kept outside the writer's scope: the positions are needed later, when the writer is gone and
  // the PDF is complete.
  QRectF frame, body;
  double width = 0, height = 0;
  {
    QPdfWriter writer(file);
    fixture::SetUpWriter(writer);
    const std::vector<PrintPage> pages = job.Layout(writer);
    QCOMPARE(int(pages.size()), 1);
    frame = pages[0].frame;
    body = pages[0].body;
    width = writer.width();
    height = writer.height();
    QVERIFY(body.contains(frame));
    QVERIFY(qAbs(frame.width() - frame.height()) < 1);
    // There must be a band of the page outside the frame, otherwise finding nothing dark there
    // would prove nothing.
    QVERIFY(frame.height() < body.height() - 100);
    QVERIFY(job.Print(writer, nullptr));
  }
  QProcess p;
  // Renders at 40 dpi in grey to PNG; the given name is a stem, to which the tool adds the page
  // number, hence "k-1.png".
  p.start(tool, {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-gray"),
                 QStringLiteral("-png"), file, dir.filePath(QStringLiteral("k"))});
  QVERIFY(p.waitForFinished(60000));
  QImage image(dir.filePath(QStringLiteral("k-1.png")));
  QVERIFY(!image.isNull());
  // Paintable area to image: the margins are 20 mm left and 10 mm top.
  const double px = 40 / 25.4;
  // The image shows the whole sheet, so positions are shifted by the left and top margins and
  // scaled to the size without margins: 30 mm is 20 + 10 across, 20 mm is 10 + 10 down. For
  // example, x = 0 lands on pixel 31.
  auto toImage = [&](double x, double y) {
    return QPoint(int(20 * px + x / width * (image.width() - 30 * px)),
                  int(10 * px + y / height * (image.height() - 20 * px)));
  };
  // A thin line comes out grey at this low resolution, so anything clearly darker than white paper
  // counts.
  auto dark = [&](QPoint q) { return qGray(image.pixel(q)) < 200; };
  int darkInside = 0, darkOutside = 0;
  // Samples a grid below the frame, starting 60 units under its edge so that the frame line itself
  // isn't picked up.
  for (double x = frame.left() + 40; x < frame.right() - 40; x += frame.width() / 50) {
    // Just inside the frame's lower edge the circle's area is painted over
    // by its outline only; count the frame line and the circle together.
    for (double y = frame.bottom() + 60; y < body.bottom() - 20; y += 20)
      darkOutside += dark(toImage(x, y));
  }
  // Runs down both sides just inside the frame, where its line or the circle has to leave dark
  // pixels.
  for (double y = frame.top() + 40; y < frame.bottom() - 40; y += frame.height() / 50)
    darkInside += dark(toImage(frame.left() + 5, y)) + dark(toImage(frame.right() - 5, y));
  QCOMPARE(darkOutside, 0);
  // Guards against a blank rendering, which would pass the check outside the frame as well.
  QVERIFY(darkInside > 0);
}

QTEST_MAIN(TestPrintJob)
#include "test_printjob.moc"
