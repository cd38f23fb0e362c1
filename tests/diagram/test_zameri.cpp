// Marker and line primitives and the measurements layer on a recording canvas.

#include <QtTest>
#include <numbers>
#include <cmath>

#include "core/messages.h"
#include "diagram/recordcanvas.h"
#include "diagram/styles.h"
#include "diagram/zameri.h"
#include "diagramfixture.h"
#include "tests/common/messagerecorder.h"

using Op = RecordingCanvas::Op;
using Pts = std::vector<QPoint>;

// Checks the marker and line primitives first, by the points, pen and brush they record, and then
// the measurements layer that is drawn with markers, labels, vectors and circles. The layer tests
// mostly go through ZamFixture: they show points, change flags or parameters, call draw() and read
// the canvas. The primitives must leave the caller's pen and brush as they found them, which
// several slots verify.
class TestZameri : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void catalogues();
  void markerShapes_data();
  void markerShapes();
  void markerBrushAndPen();
  void unknownMarker();
  void lineDrawsFromSecondPoint();
  void lineSampleImage();
  void noElementNoPoints();
  void kindFilters_data();
  void kindFilters();
  void loadListOfTheElement();
  void labelsUnderFlags_data();
  void labelsUnderFlags();
  void vectors();
  void kzamCircles();
  void printerMarkerSize();
  void farPointVectorKeepsItsDirection();
};

// Marker codes run from 0 to 6 and line codes from 0 to 4. One past the end gives an empty
// caption.
void TestZameri::catalogues() {
  QCOMPARE(MarkerCaption(0), QStringLiteral("Круг (точка)"));
  QCOMPARE(MarkerCaption(3), QStringLiteral("Квадрат прозрачн."));
  QCOMPARE(MarkerCaption(6), QStringLiteral("Снежинка"));
  QVERIFY(MarkerCaption(7).isEmpty());
  QCOMPARE(LineCaption(0), QStringLiteral("Сплошная линия"));
  QCOMPARE(LineCaption(4), QStringLiteral("Штрих-2-пунктирная линия"));
  QVERIFY(LineCaption(5).isEmpty());
}

// The shapes are expected around the point (10, 20), and the size is a half-size: a circle of size
// 3 spans 7 to 13 across. The snowflake is the upright cross followed by the diagonal one, so the
// order of the strokes matters.
void TestZameri::markerShapes_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("size");
  QTest::addColumn<int>("op");
  QTest::addColumn<QList<Pts>>("expected");
  QTest::newRow("filled circle") << 0 << 3 << int(Op::Ellipse)
                                 << QList<Pts>{{{7, 17}, {13, 23}}};
  QTest::newRow("square") << 2 << 2 << int(Op::Rectangle) << QList<Pts>{{{8, 18}, {12, 22}}};
  // A 3 x 3 plus sign: each stroke runs one past its end to include it.
  QTest::newRow("cross size 1") << 4 << 1 << int(Op::Line)
                                << QList<Pts>{{{10, 19}, {10, 22}}, {{9, 20}, {12, 20}}};
  QTest::newRow("diagonal cross") << 5 << 2 << int(Op::Line)
                                  << QList<Pts>{{{8, 18}, {13, 23}}, {{8, 22}, {13, 17}}};
  QTest::newRow("snowflake") << 6 << 1 << int(Op::Line)
                             << QList<Pts>{{{10, 19}, {10, 22}},
                                           {{9, 20}, {12, 20}},
                                           {{9, 19}, {12, 22}},
                                           {{9, 21}, {12, 18}}};
}

void TestZameri::markerShapes() {
  QFETCH(int, code);
  QFETCH(int, size);
  QFETCH(int, op);
  QFETCH(QList<Pts>, expected);
  RecordingCanvas c;
  RisMarker(c, code, size, QPoint(10, 20), 0x0000FF, nullptr);
  // The count comes first, so extra strokes fail the test and the loop below cannot index past the
  // recorded items.
  QCOMPARE(int(c.items.size()), int(expected.size()));
  for (int i = 0; i < expected.size(); ++i) {
    QCOMPARE(int(c.items[std::size_t(i)].op), op);
    QCOMPARE(c.items[std::size_t(i)].points, expected[i]);
    QCOMPARE(c.items[std::size_t(i)].pen.Color, 0x0000FF);
  }
}

void TestZameri::markerBrushAndPen() {
  RecordingCanvas c;
  // Colours different from the marker's are set beforehand to show which one a shape takes and
  // that both are restored at the end.
  c.SetPen(CanvasPen{0x111111, 1, 0, PenMode::Copy});
  c.SetBrush(CanvasBrush{false, 0xEEEEEE});
  RisMarker(c, 0, 3, QPoint(0, 0), 0x00FF00, nullptr);
  RisMarker(c, 1, 3, QPoint(0, 0), 0x00FF00, nullptr);
  // The filled circle takes the style's colour; the hollow one the current brush.
  QCOMPARE(c.items[0].brush, (CanvasBrush{false, 0x00FF00}));
  QCOMPARE(c.items[1].brush, (CanvasBrush{false, 0xEEEEEE}));
  QCOMPARE(c.Brush(), (CanvasBrush{false, 0xEEEEEE}));
  QCOMPARE(c.Pen().Color, 0x111111);
}

// A code outside the catalogue draws nothing and reports one message.
void TestZameri::unknownMarker() {
  RecordingCanvas c;
  MessageRecorder msg;
  RisMarker(c, 7, 3, QPoint(0, 0), 0, &msg);
  QVERIFY(c.items.empty());
  QCOMPARE(msg.texts(), QStringList{QStringLiteral("Неизвестное значение VStyle")});
}

void TestZameri::lineDrawsFromSecondPoint() {
  RecordingCanvas c;
  MessageRecorder msg;
  const CanvasPen before{0x111111, 1, LineSolid, PenMode::Copy};
  c.SetPen(before);
  RisLine(c, LineDashDot, 3, QPoint(1, 2), QPoint(30, 40), 0x0000FF, &msg);
  // The stroke runs from the second point to the first, which decides where a dash pattern begins.
  QCOMPARE(c.items[0].points, (Pts{{30, 40}, {1, 2}}));
  QCOMPARE(c.items[0].pen, (CanvasPen{0x0000FF, 3, LineDashDot, PenMode::Copy}));
  QCOMPARE(c.Pen(), before);
  RisLine(c, 5, 2, QPoint(0, 0), QPoint(1, 1), 0xFF, &msg);
  // The count covers both calls, so the valid style gave no message. The unknown style 5 is
  // reported and still drawn, as a solid line.
  QCOMPARE(msg.count(), 1);
  QCOMPARE(c.items[1].pen.Style, std::uint8_t(LineSolid));
  QCOMPARE(c.Pen(), before);
}

void TestZameri::lineSampleImage() {
  QImage img(64, 9, QImage::Format_RGB32);
  // The red fill shows that the sample paints its own background.
  img.fill(Qt::red);
  RisLineSample(img, LineSolid, 1, 0x000000, 0xFFFFFF, nullptr);
  // Background everywhere but the middle row between 1/16 and 15/16 of the width.
  QCOMPARE(img.pixelColor(0, 0), QColor(Qt::white));
  QCOMPARE(img.pixelColor(32, 4), QColor(Qt::black));
  // For a width of 64 the limits are 4 and 60, so column 5 is on the line while 2 and 62 are
  // outside it. Row 3 being white shows that the line is one pixel thick.
  QCOMPARE(img.pixelColor(5, 4), QColor(Qt::black));
  QCOMPARE(img.pixelColor(2, 4), QColor(Qt::white));
  QCOMPARE(img.pixelColor(62, 4), QColor(Qt::white));
  QCOMPARE(img.pixelColor(32, 3), QColor(Qt::white));
}

namespace {

// The context refers to the canvas and recorder of the same object, so a copied fixture would
// still draw on the canvas of its source.
struct ZamFixture {
  Model m;
  DiagramSettings s;
  RecordingCanvas c;
  MessageRecorder msg;
  // Ten pixels per ohm.
  RisContext ctx{c, false, 1.0f, 0, 0, 100, 10, &msg};
  ZamFixture() {
    m.FlagAT = FlagATVL;
    m.Zameri.CreateLists(m.FlagAT);
  }
  // Flags and parameters are read when this is called, so a test has to change them before it.
  void draw() { RisZameri(ctx, m, s, s.Ris.Flags); }
};

// Shows one point of each of the five kinds, at (1, 1) to (5, 5), so they do not overlap. Being
// first in their lists, they get labels ending in 1.
void ShowAll(ZamFixture& f) {
  int k = 1;
  for (int kind : {KindNagrVL, KindSZ, KindKZ, KindCh, KindAhK}) {
    fixture::ShowPoint(f.m, kind, 0, float(k), float(k)).MarkerColor = 0x0000FF;
    ++k;
  }
}

}  // namespace

void TestZameri::noElementNoPoints() {
  ZamFixture f;
  ShowAll(f);
  // The points stay shown in their lists, and the missing element alone keeps them off the canvas.
  f.m.FlagAT = FlagATNone;
  f.draw();
  QVERIFY(f.c.items.empty());
}

// The label lists also fix the order in which the kinds are drawn, because the texts are compared
// as recorded.
void TestZameri::kindFilters_data() {
  QTest::addColumn<QString>("off");
  QTest::addColumn<QStringList>("labels");
  QTest::newRow("all") << QString() << QStringList{"н1", "с1", "з1", "ч1", "а1"};
  QTest::newRow("ZNagr") << "ZNagr" << QStringList{"с1", "з1", "ч1", "а1"};
  QTest::newRow("ZSZ") << "ZSZ" << QStringList{"н1", "з1", "ч1", "а1"};
  QTest::newRow("ZKZ") << "ZKZ" << QStringList{"н1", "с1", "ч1", "а1"};
  QTest::newRow("ZCh") << "ZCh" << QStringList{"н1", "с1", "з1", "а1"};
  QTest::newRow("ZAhK") << "ZAhK" << QStringList{"н1", "с1", "з1", "ч1"};
}

void TestZameri::kindFilters() {
  QFETCH(QString, off);
  QFETCH(QStringList, labels);
  ZamFixture f;
  ShowAll(f);
  DrawFlags& fl = f.s.Ris.Flags;
  if (off == "ZNagr") fl.ZNagr = false;
  if (off == "ZSZ") fl.ZSZ = false;
  if (off == "ZKZ") fl.ZKZ = false;
  if (off == "ZCh") fl.ZCh = false;
  if (off == "ZAhK") fl.ZAhK = false;
  f.draw();
  QStringList got;
  for (const auto* t : f.c.of(Op::Text)) got << t->text;
  QCOMPARE(got, labels);
}

void TestZameri::loadListOfTheElement() {
  ZamFixture f;
  // With this element the point (5, 5) of the other load list must not appear. The circle found is
  // the one about (10, 20), the point (1, 2) at ten pixels per ohm.
  f.m.FlagAT = FlagATATG;
  fixture::ShowPoint(f.m, KindNagrVL, 0, 5, 5);
  fixture::ShowPoint(f.m, KindNagrATG, 0, 1, 2);
  f.draw();
  const auto el = f.c.of(Op::Ellipse);
  QCOMPARE(el.size(), std::size_t(1));
  QCOMPARE(el[0]->points, (Pts{{7, 17}, {13, 23}}));
}

// The number is the index plus one, so indexes 1 and 3 give 2 and 4. With neither part enabled, no
// empty text may be recorded.
void TestZameri::labelsUnderFlags_data() {
  QTest::addColumn<bool>("prefix");
  QTest::addColumn<bool>("number");
  QTest::addColumn<bool>("text");
  QTest::addColumn<QStringList>("labels");
  QTest::newRow("prefix and number") << true << true << true << QStringList{"с2", "с4"};
  QTest::newRow("number only") << false << true << true << QStringList{"2", "4"};
  QTest::newRow("prefix only") << true << false << true << QStringList{"с", "с"};
  QTest::newRow("neither") << false << false << true << QStringList{};
  QTest::newRow("ZamerText off") << true << true << false << QStringList{};
}

void TestZameri::labelsUnderFlags() {
  QFETCH(bool, prefix);
  QFETCH(bool, number);
  QFETCH(bool, text);
  QFETCH(QStringList, labels);
  ZamFixture f;
  fixture::ShowPoint(f.m, KindSZ, 1, 1, 1);
  // The larger marker shows that the label's distance follows the marker size.
  fixture::ShowPoint(f.m, KindSZ, 3, 2, -1).MarkerSize = 5;
  f.s.Ris.Flags.ZamerPrefix = prefix;
  f.s.Ris.Flags.ZamerNumber = number;
  f.s.Ris.Flags.ZamerText = text;
  f.draw();
  const auto t = f.c.of(Op::Text);
  QStringList got;
  for (const auto* it : t) got << it->text;
  QCOMPARE(got, labels);
  // Rows without labels have no texts to index.
  if (labels.size() == 2) {
    // Right of the marker, two pixels clear of it, centred on the point.
    QCOMPARE(t[0]->points[0], QPoint(10 + 3 + 2, 10 + 6));
    // The label starts at 20 + 5 + 2 = 27, past the half-size of this marker, and its top is 6
    // above the point's -10.
    QCOMPARE(t[1]->points[0], QPoint(20 + 5 + 2, -10 + 6));
  }
}

void TestZameri::vectors() {
  ZamFixture f;
  fixture::ShowPoint(f.m, KindKZ, 0, 3, 4).MarkerColor = 0x00AA00;
  f.draw();
  // The marker of this kind is a rectangle, so a recorded line could only be a vector.
  QVERIFY(f.c.of(Op::Line).empty());
  ZamFixture g;
  fixture::ShowPoint(g.m, KindKZ, 0, 3, 4).MarkerColor = 0x00AA00;
  g.s.Ris.Flags.ZamerVektor = true;
  g.draw();
  const auto l = g.c.of(Op::Line);
  QCOMPARE(l.size(), std::size_t(1));
  QCOMPARE(l[0]->points, (Pts{{0, 0}, {30, 40}}));
  // Vector first, then the marker over it.
  QCOMPARE(g.c.items[0].op, Op::Line);
  QCOMPARE(g.c.items[1].op, Op::Rectangle);
}

void TestZameri::kzamCircles() {
  ZamFixture f;
  fixture::ShowPoint(f.m, KindSZ, 0, 3, 4);
  ZamerListParam& par = f.m.Zameri.ZamerListParams[KindSZ];
  par.OkrStyle = LineDashDotDot;
  par.OkrWidth = 2;
  par.OkrColor = 0x00FF00;
  // The parameter holds the excess over 1, so 0 means a circle of radius 0, which is not drawn.
  par.Kzam = 0;  // K зам. of exactly 1
  f.draw();
  QCOMPARE(f.c.of(Op::Ellipse).size(), std::size_t(1));  // the marker only
  // K зам. 1.2 around |Z| = 5: radius 1 ohm = 10 pixels about the point.
  ZamFixture g;
  fixture::ShowPoint(g.m, KindSZ, 0, 3, 4);
  g.m.Zameri.ZamerListParams[KindSZ] = par;
  // The radius is 0.2 * 5 = 1 ohm, or ten pixels around the point (30, 40).
  g.m.Zameri.ZamerListParams[KindSZ].Kzam = 0.2f;
  // A solid brush is set first, so the hollow one seen below must have been chosen for the circle
  // and put back afterwards.
  g.c.SetBrush(CanvasBrush{false, 0xFFFFFF});
  g.draw();
  const auto el = g.c.of(Op::Ellipse);
  QCOMPARE(el.size(), std::size_t(2));
  QCOMPARE(el[0]->points, (Pts{{20, 30}, {40, 50}}));
  QCOMPARE(el[0]->pen, (CanvasPen{0x00FF00, 2, LineDashDotDot, PenMode::Copy}));
  QVERIFY(el[0]->brush.Hollow);
  // The marker after it is drawn solid with the record's colour.
  QCOMPARE(el[1]->pen.Style, std::uint8_t(LineSolid));
  QCOMPARE(g.c.Brush(), (CanvasBrush{false, 0xFFFFFF}));
  // The circles follow the flag, and the other lists keep none.
  ZamFixture h;
  fixture::ShowPoint(h.m, KindSZ, 0, 3, 4);
  fixture::ShowPoint(h.m, KindKZ, 0, 3, 4);
  h.m.Zameri.ZamerListParams[KindSZ].Kzam = 0.2f;
  h.s.Ris.Flags.ZamerKzam = false;
  h.draw();
  // The single ellipse is the marker of the first point. The other kind is marked with a
  // rectangle, so a second ellipse would have to be a circle.
  QCOMPARE(h.c.of(Op::Ellipse).size(), std::size_t(1));
}

void TestZameri::printerMarkerSize() {
  Model m;
  m.FlagAT = FlagATVL;
  fixture::ShowPoint(m, KindNagrVL, 0, 1, 1);
  DiagramSettings s;
  RecordingCanvas c(CanvasTarget::Printer);
  // A radius of 10000 for 10 ohm makes 1000 units per ohm, so the point (1, 1) lies at (1000,
  // 1000).
  RisContext ctx{c, true, 1.0f, 0, 0, 10000, 10, nullptr};
  RisZameri(ctx, m, s, s.Print.G);
  // Size 3 is half-size 30 (0.3 mm) about (1000, 1000).
  QCOMPARE(c.of(Op::Ellipse)[0]->points, (Pts{{970, 970}, {1030, 1030}}));
}

QTEST_MAIN(TestZameri)
#include "test_zameri.moc"

// The vector to a point far beyond the integer coordinates keeps its
// direction: R and X of 1e38 at 70 degrees are not drawn at 45.
void TestZameri::farPointVectorKeepsItsDirection() {
  // Limiting R and X separately would push both to the same bound and turn the vector to 45
  // degrees, so the two have to be reduced together.
  ZamFixture f;
  f.s.Ris.Flags.ZamerVektor = true;
  f.s.Ris.Flags.ZamerKzam = false;
  const double a = 70 * std::numbers::pi / 180;
  // A float reaches about 3.4e38, so both parts are still finite here.
  fixture::ShowPoint(f.m, KindSZ, 0, float(1e38 * std::cos(a)), float(1e38 * std::sin(a)));
  f.draw();
  const auto lines = f.c.of(Op::Line);
  QVERIFY(!lines.empty());
  const QPoint d = lines[0]->points[1] - lines[0]->points[0];
  QCOMPARE(lines[0]->points[0], QPoint(0, 0));
  // The end point has whole coordinates, so the angle is compared within a hundredth of a degree.
  QVERIFY(std::fabs(std::atan2(d.y(), d.x()) * 180 / std::numbers::pi - 70) < 0.01);
}
