// Extent, ticks, zoom and scroll numbers, axes and the layer order of the
// diagram, checked on a recording canvas.

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

#include "diagram/axis.h"
#include "diagram/recordcanvas.h"
#include "diagram/render.h"
#include "diagram/scale.h"
#include "diagramfixture.h"

using Op = RecordingCanvas::Op;

// Checks the numbers behind the diagram and then what is drawn from them. The first slots pin the
// extent that CalcMaxOm derives from a model, the pixel rounding and the tick steps. Later ones
// change a DiagramState through the zoom, scroll and centring calls, or draw on a RecordingCanvas
// and compare the recorded items. A slot with a _data twin runs once per table row and fetches its
// columns by name. The slots share no fixture object, since each builds its own model, state and
// canvas.
class TestScale : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void contribution_data();
  void contribution();
  void maxOmFromData_data();
  void maxOmFromData();
  void absurdValueStaysDrawable();
  void pixelRoundingHalvesToEven();
  void tickTable_data();
  void tickTable();
  void ticksFifths();
  void ticksMiddleRow();
  void axesWithoutText();
  void zoomSteps();
  void scrollBars();
  void centreAndCursor();
  void layerOrder();
  void layerFlags_data();
  void layerFlags();
  void emptyDiagramIsBackgroundOnly();
  void commentPlace();
};

// The contribution is not monotonic: values from 1e-4 up to just below 2 count as 3, while 2
// itself counts as 2. Smaller values count as nothing, the sign is dropped, halves go to the even
// neighbour, and the result is capped at 1e9.
void TestScale::contribution_data() {
  QTest::addColumn<double>("v");
  QTest::addColumn<int>("expected");
  QTest::newRow("zero") << 0.0 << 0;
  QTest::newRow("empty value") << 5e-5 << 0;
  QTest::newRow("small present") << 1e-4 << 3;
  QTest::newRow("just below 2") << 1.9999 << 3;
  QTest::newRow("two") << 2.0 << 2;
  QTest::newRow("half to even down") << 2.5 << 2;
  QTest::newRow("half to even up") << 3.5 << 4;
  QTest::newRow("negative") << -7.6 << 8;
  QTest::newRow("absurdly large") << 1e30 << 1000000000;
  QTest::newRow("infinite") << -HUGE_VAL << 1000000000;
}

void TestScale::contribution() {
  QFETCH(double, v);
  QFETCH(int, expected);
  // The cast is needed because QCOMPARE wants the same type on both sides and the table column is
  // an int.
  QCOMPARE(MaxOmContribution(v), long(expected));
}

// The expected extent is the largest contribution with a tenth added, rounded half to even, plus
// 1. When nothing counts it stays 0 instead of becoming 1.
void TestScale::maxOmFromData_data() {
  QTest::addColumn<int>("caseNo");
  QTest::addColumn<int>("expected");
  // 3 and 3 -> Round(3.3) + 1
  QTest::newRow("point 1.5, 0.5") << 0 << 4;
  QTest::newRow("point not shown") << 1 << 0;
  QTest::newRow("no element chosen") << 2 << 0;
  // |CenterX| + Radius * 2 = 5 + 10 = 15 -> Round(16.5) = 16 (even) + 1
  QTest::newRow("circle with Krassh 2") << 3 << 17;
  QTest::newRow("invalid stage") << 4 << 0;
  // (1 + cos 60) * 10 = 15 -> 17
  QTest::newRow("micro, F4 0") << 5 << 17;
  // (1 + cos 30) * 10 = 18.66 -> 19 -> Round(20.9) + 1 = 22
  QTest::newRow("micro, F4 30 below Fmch") << 6 << 22;
  QTest::newRow("micro, F4 70 above Fmch") << 7 << 17;
  // PDE: the largest of |R1..R4 * K|, |Y2 * K|, |Y4 * K| = |-12 * 1.5| = 18 -> Round(19.8)+1
  QTest::newRow("PDE with Krassh 1.5") << 8 << 21;
  // measurement 40 on the load list of the other element is not counted
  QTest::newRow("load list of the other element") << 9 << 4;
  // The margin of an exact half goes to the even neighbour: 55 * 1.1 = 60.5
  // -> 60 + 1, 95 * 1.1 = 104.5 -> 104 + 1; 45 * 1.1 = 49.5 -> 50 + 1.
  QTest::newRow("margin 60.5 to even") << 10 << 61;
  QTest::newRow("margin 104.5 to even") << 11 << 105;
  QTest::newRow("margin 49.5 to even") << 12 << 51;
}

// The table carries just a case number, and the switch builds the matching model. The labels are
// not in numeric order, which has no effect because each group ends in a break.
void TestScale::maxOmFromData() {
  QFETCH(int, caseNo);
  QFETCH(int, expected);
  Model m;
  switch (caseNo) {
    case 0:
    case 1:
    case 2: {
      m.FlagAT = FlagATVL;
      // ShowPoint returns a reference into the model, so case 1 can hide the same point again.
      // Case 2 leaves the point shown and removes the chosen element instead.
      TZamer& z = fixture::ShowPoint(m, KindSZ, 0, 1.5f, 0.5f);
      if (caseNo == 1) z.Shown = 0;
      if (caseNo == 2) m.FlagAT = FlagATNone;
      break;
    }
    case 3:
    case 4: {
      auto& e = fixture::AddCircle90(m, 10);
      e.Krassh = 2;
      if (caseNo == 4) e.Valid = 0;
      break;
    }
    case 5:
    case 6:
    case 7: {
      auto& s = fixture::AddStage<TShablonMicro>(m, QStringLiteral("3"), 60);
      s.R = 10;
      s.X = 5;
      // An angle of 30 raises the extent from 17 to 22, while 70 gives the same 17 as an angle of
      // 0.
      s.F4 = caseNo == 5 ? 0.0f : caseNo == 6 ? 30.0f : 70.0f;
      break;
    }
    case 8: {
      auto& p = fixture::AddStage<TShablonPDE>(m, QStringLiteral("2"), 80);
      p.Krassh = 1.5f;
      p.Main = PDECopy{2, 10, 0, 0, 5, 9, -3, 11, -12, -1, 4, -2};
      // Y1, Y3 and the tip do not count.
      p.Main.Y1 = 100;
      // If Y1 or Y3 counted, 100 * 1.5 = 150 would give 165 + 1 = 166 instead of the expected 21.
      p.Main.Y3 = -100;
      break;
    }
    case 10:
    case 11:
    case 12: {
      m.FlagAT = FlagATVL;
      // The second coordinate, 1.0, contributes 3, so the first one decides the extent in all
      // three cases.
      const float r = caseNo == 10 ? 55.0f : caseNo == 11 ? 95.0f : 45.0f;
      fixture::ShowPoint(m, KindCh, 0, r, 1.0f);
      break;
    }
    case 9: {
      m.FlagAT = FlagATATG;
      // Counting this point would give 44 + 1 = 45. The expected 4 comes from the 1.5 and 0.5 of
      // the other list.
      fixture::ShowPoint(m, KindNagrVL, 0, 40, 0);
      fixture::ShowPoint(m, KindNagrATG, 0, 1.5f, 0.5f);
      break;
    }
  }
  DiagramState st;
  CalcMaxOm(st, m);
  QCOMPARE(st.MaxOm, expected);
}

// A contribution capped at 1e9 gives 1.1e9 + 1, which still fits a 32-bit int. The label searched
// for is a fifth of that extent, 220000000.2 rounded. The marker's first corner must keep the
// signs of the point, positive R and negative X, even though the point lies far outside the
// diagram.
void TestScale::absurdValueStaysDrawable() {
  Model m;
  m.FlagAT = FlagATVL;
  fixture::ShowPoint(m, KindSZ, 0, 1e30f, -1e30f);
  DiagramState st;
  st.PanelWidth = st.PanelHeight = 400;
  CalcMaxOm(st, m);
  QCOMPARE(st.MaxOm, 1100000001);
  RecordingCanvas c;
  DiagramSettings s;
  RisDiagram(c, st, m, s);
  QVERIFY(c.text(QStringLiteral("220000000")));
  const auto* marker = c.of(Op::Ellipse).at(0);
  QVERIFY(marker->points[0].x() > 0 && marker->points[0].y() < 0);
}

// The coordinates are rounded as the library rounds in the default mode
// (halves to even), for every half and for values of every size.
void TestScale::pixelRoundingHalvesToEven() {
  std::vector<double> values;
  // Dividing by 2.0 walks the whole and half numbers from -2000 to 2000. The nextafter calls add
  // the closest doubles above and below, where a rounding shortcut would tip the wrong way.
  for (int i = -4000; i <= 4000; ++i) {
    values.push_back(i / 2.0);
    values.push_back(std::nextafter(i / 2.0, 1e9));
    values.push_back(std::nextafter(i / 2.0, -1e9));
  }
  // The last entry is the largest double below one half: adding 0.5 to it and cutting off the
  // fraction gives 1, while the right answer is 0. Each value goes in with both signs, so -0.0
  // brings in the positive zero too.
  for (double big : {1e8 - 0.5, 1e8 - 1.5, 99999998.5, 4194304.5, 8388607.5, 1e7 + 0.5, -0.0, 0.49999999999999994})
    values.insert(values.end(), {big, -big});
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  QRandomGenerator rng(20261225);
  for (int i = 0; i < 200000; ++i) {
    // The exponent runs from -3 to 8, so the magnitudes spread evenly over the decades instead of
    // crowding near the top one.
    const double scale = std::pow(10.0, rng.generateDouble() * 11 - 3);
    values.push_back((rng.generateDouble() * 2 - 1) * scale);
  }
  for (double v : values) {
    // Clamping comes before the conversion because turning a double outside the int range into an
    // int is undefined. The nearbyint call follows the current rounding mode, which is half to
    // even by default.
    const int expected = int(std::nearbyint(std::clamp(v, -RisContext::kLimit, RisContext::kLimit)));
    // Seventeen significant digits in the failure message identify the exact double.
    if (RisContext::RoundPixel(v) != expected)
      QFAIL(qPrintable(QString::number(v, 'g', 17)));
  }
  // NaN stands outside the loop because it has no int value to compute an expectation from. The
  // rule is that it lands on the lower limit.
  QCOMPARE(RisContext::RoundPixel(std::nan("")), -int(RisContext::kLimit));
  QCOMPARE(RisContext::RoundPixel(1e300), int(RisContext::kLimit));
  QCOMPARE(RisContext::RoundPixel(-1e300), -int(RisContext::kLimit));
}

// The rows sit on both sides of the places where the step changes: 6 and 7, 13 and 14, 6999 and
// 7000. In the rows with a step, step * count stays below maxOm, so the last tick misses the end
// of the axis: 100 gives 20 * 4 = 80, and 13 gives 2 * 5 = 10. Above 10000 the step is a fifth of
// the extent, rounded.
void TestScale::tickTable_data() {
  QTest::addColumn<int>("maxOm");
  QTest::addColumn<int>("step");
  QTest::addColumn<int>("count");
  QTest::addColumn<bool>("fifths");
  QTest::newRow("1") << 1 << 0 << 4 << true;
  QTest::newRow("6") << 6 << 0 << 4 << true;
  QTest::newRow("7") << 7 << 2 << 3 << false;
  QTest::newRow("13") << 13 << 2 << 5 << false;
  QTest::newRow("14") << 14 << 4 << 3 << false;
  QTest::newRow("100") << 100 << 20 << 4 << false;
  QTest::newRow("131") << 131 << 40 << 3 << false;
  QTest::newRow("6999") << 6999 << 1000 << 5 << false;
  QTest::newRow("7000") << 7000 << 2000 << 3 << false;
  QTest::newRow("10000") << 10000 << 2000 << 4 << false;
  QTest::newRow("12345") << 12345 << 2469 << 4 << false;
  QTest::newRow("12352 (2470.4)") << 12352 << 2470 << 4 << false;
}

void TestScale::tickTable() {
  QFETCH(int, maxOm);
  QFETCH(int, step);
  QFETCH(int, count);
  QFETCH(bool, fifths);
  const TickStep t = TickStepFor(maxOm);
  QCOMPARE(t.fifths, fifths);
  QCOMPARE(t.count, count);
  // In the fifths rows the 0 in the step column is a filler, so it is not compared.
  if (!fifths) QCOMPARE(t.step, step);
}

namespace {

// The scale of the resulting context is radius / maxOm units per ohm, so 200 and 100 give 2. The
// context draws on the canvas passed in, which must therefore outlive it. The final null means
// there is no receiver for messages.
RisContext Ctx(RecordingCanvas& c, int radius, int maxOm) {
  return RisContext{c, c.IsPrinter(), 1.0f, 0, 0, radius, maxOm, nullptr};
}

}  // namespace

// An extent of 4 is too small for whole-ohm steps, so ticks stand at fifths: 4 / 5 = 0.8 ohm, or
// 200 / 5 = 40 pixels apart.
void TestScale::ticksFifths() {
  RecordingCanvas c;
  DiagramSettings s;
  RisAxis(Ctx(c, 200, 4), s);
  // Labels at fifths of the half axis, 0.8 ohm apart, written with 2 decimals.
  const QStringList labels{"0.80", "1.60", "2.40", "3.20"};
  for (int k = 0; k < 4; ++k) {
    const auto* pos = c.text(labels[k]);
    // A label that was not drawn comes back as null, so this check has to precede the access to
    // its points.
    QVERIFY2(pos, qPrintable(labels[k]));
    // k+1 fifths of 200 pixels; label left edge 3 left of the tick, top 7 below the axis.
    QCOMPARE(pos->points[0], QPoint(40 * (k + 1) - 3, -2 - 5));
    QVERIFY(c.text("-" + labels[k]));
  }
  // The fifth fifth is the end of the axis, which gets no label.
  QVERIFY(!c.text("4.00"));
}

void TestScale::ticksMiddleRow() {
  RecordingCanvas c;
  DiagramSettings s;
  s.AxisColor = 0x0000FF;
  RisAxis(Ctx(c, 200, 100), s);
  // MaxOm 100: step 20, four ticks at 40, 80, 120, 160 pixels each side.
  for (int w : {20, 40, 60, 80}) {
    // At 200 pixels for 100 ohm, one ohm is two pixels.
    const int x = w * 2;
    const QString n = QString::number(w);
    const QString neg = "-" + n;
    QVERIFY(c.text(n));
    QVERIFY(c.text(neg));
    bool rTick = false, xTick = false, rNeg = false, xNeg = false;
    for (const auto* it : c.of(Op::Line)) {
      // This runs for each recorded line, so the axes and arrow strokes must have the axis colour
      // as well as the ticks.
      QCOMPARE(it->pen.Color, 0x0000FF);
      // The end point of a line is not painted, so running from -2 to 3 covers -2 to 2 and centres
      // the tick on the axis.
      if (it->points == std::vector<QPoint>{{x, -2}, {x, 3}}) rTick = true;
      if (it->points == std::vector<QPoint>{{-x, -2}, {-x, 3}}) rNeg = true;
      if (it->points == std::vector<QPoint>{{-2, x}, {3, x}}) xTick = true;
      if (it->points == std::vector<QPoint>{{-2, -x}, {3, -x}}) xNeg = true;
    }
    QVERIFY(rTick && rNeg && xTick && xNeg);
  }
  // Negative R labels stand above the axis, negative X labels right of it.
  QCOMPARE(c.text("-20")->points[0], QPoint(-40 - 3, 2 + 5 + 12));
  QCOMPARE(c.text("-40")->points.size(), std::size_t(1));
  // The text -20 stands on both axes, and the lookup above yielded the one on the R axis. The one
  // on the X axis is therefore searched for by its place and must occur exactly once.
  int negX = 0;
  for (const auto* it : c.of(Op::Text))
    if (it->text == "-20" && it->points[0] == QPoint(2 + 5, -40 - 3)) ++negX;
  QCOMPARE(negX, 1);
  QVERIFY(!c.text("100"));
  // Names: "j X" right edge 5 left of the arrow's left stroke, "R" above the axis.
  QCOMPARE(c.text("j X")->points[0], QPoint(-2 - 5 - 18, 200 - 3));
  QCOMPARE(c.text("R")->points[0], QPoint(200 - 6 - 3, 2 + 5 + 12));
}

// Turning off either flag removes the tick strokes together with their labels, which is why six
// lines remain.
void TestScale::axesWithoutText() {
  for (int variant = 0; variant < 2; ++variant) {
    RecordingCanvas c;
    DiagramSettings s;
    if (variant == 0)
      s.Ris.Flags.AxisText = false;
    else
      s.Ris.Flags.ALLText = false;
    RisAxis(Ctx(c, 200, 100), s);
    QVERIFY(c.of(Op::Text).empty());
    // Two axes and four arrow strokes.
    const auto lines = c.of(Op::Line);
    QCOMPARE(lines.size(), std::size_t(6));
    // An axis starts at its arrow tip and runs to -201, one past the end, so that pixel -200 is
    // painted too.
    QCOMPARE(lines[0]->points, (std::vector<QPoint>{{0, 200}, {0, -201}}));
    QCOMPARE(lines[1]->points, (std::vector<QPoint>{{200, 0}, {-201, 0}}));
    QCOMPARE(lines[2]->points, (std::vector<QPoint>{{0, 200}, {2, 190}}));
    QCOMPARE(lines[5]->points, (std::vector<QPoint>{{200, 0}, {190, -2}}));
  }
}

// Zoom moves in steps of 0.5 from 1 to 10, so the 18th call, index 17, reaches 1 + 18 * 0.5 = 10
// and the two after it change nothing. With an extent of 0 the zoom is refused.
void TestScale::zoomSteps() {
  DiagramState st;
  st.PanelWidth = st.PanelHeight = 400;
  CalcCenter(st);
  QVERIFY(!ZoomLarger(st));  // empty diagram
  QCOMPARE(st.Masshtab, 1.0f);
  st.MaxOm = 10;
  QStringList seen;
  for (int i = 0; i < 20; ++i) {
    ZoomLarger(st);
    seen << st.ZoomText;
  }
  QCOMPARE(seen.first(), QStringLiteral("M=1.5"));
  QCOMPARE(seen[1], QStringLiteral("M=2.0"));
  QCOMPARE(seen[17], QStringLiteral("M=10.0"));
  QCOMPARE(seen.last(), QStringLiteral("M=10.0"));
  QCOMPARE(st.Masshtab, 10.0f);
  // Without the reset the zoom would still be 10, and one step larger and one smaller would not
  // end at 1.0, where the scroll bars disappear and their values return to 0.
  ResetMasshtab(st);
  ZoomLarger(st);
  QVERIFY(st.HorVisible && st.VerVisible);
  ZoomSmaller(st);
  QCOMPARE(st.Masshtab, 1.0f);
  QCOMPARE(st.ZoomText, QStringLiteral("M=1.0"));
  QVERIFY(!st.HorVisible && !st.VerVisible);
  QCOMPARE(st.HorMax, 0);
  QCOMPARE(st.SdvigX, 0);
}

void TestScale::scrollBars() {
  DiagramState st;
  st.PanelWidth = st.PanelHeight = 400;
  CalcCenter(st);
  QCOMPARE(st.RisRadius, std::int16_t(200));
  st.MaxOm = 10;
  // The zoom is set directly here, bypassing the zoom calls, so the scroll bars have to be updated
  // by hand.
  st.Masshtab = 2.0f;
  UpdateScrollBars(st);
  QVERIFY(st.HorVisible && st.VerVisible);
  // At zoom 2 the diagram is 2 * 200 * 2 = 800 pixels wide in a 400 pixel panel. The range is
  // those 400 pixels of overflow plus 20, and the bar starts at its middle, 210.
  QCOMPARE(st.HorMax, 420);
  QCOMPARE(st.HorPos, 210);
  QCOMPARE(st.VerMax, 420);
  QCOMPARE(st.VerPos, 210);
  QCOMPARE(st.SdvigX, 0);
  ScrollHor(st, 300);
  ScrollVer(st, 10);
  // The offset is the bar position less its middle: 300 - 210 = 90 and 10 - 210 = -200.
  QCOMPARE(st.SdvigX, 90);
  QCOMPARE(st.SdvigY, -200);
  // The origin moves with the scroll offsets.
  RecordingCanvas c;
  const RisContext ctx = ScreenContext(c, st);
  // The horizontal offset enters the origin with its sign reversed, the vertical one as it is,
  // because diagram coordinates grow upwards. At 40 pixels per ohm the point (5, 5) is (200, 200)
  // before the origin is added.
  QCOMPARE(ctx.Origin(), QPoint(-90, -200));
  QCOMPARE(ctx.ToPoint(5, 5), QPoint(200 - 90, 200 - 200));
  // Another update re-centres.
  UpdateScrollBars(st);
  QCOMPARE(st.SdvigX, 0);
  QCOMPARE(st.SdvigY, 0);
  // A wide panel keeps the horizontal bar hidden at the same zoom.
  st.PanelWidth = 1000;
  // The 800 pixels of the diagram fit a width of 1000 but not the height of 400.
  UpdateScrollBars(st);
  QVERIFY(!st.HorVisible);
  QVERIFY(st.VerVisible);
}

void TestScale::centreAndCursor() {
  DiagramState st;
  st.PanelWidth = 800;
  st.PanelHeight = 601;
  st.VerVisible = true;
  st.ScrollBarVerWidth = 16;
  CalcCenter(st);
  // The visible vertical bar takes its width from the panel first: (800 - 16) / 2 = 392. The odd
  // height is halved downwards, 601 / 2 = 300, and the radius is the smaller of the two halves.
  QCOMPARE(st.RisCenterX, std::int16_t(392));
  QCOMPARE(st.RisCenterY, std::int16_t(300));
  QCOMPARE(st.RisRadius, std::int16_t(300));
  st.MaxOm = 30;
  double r = 0, x = 0;
  QVERIFY(FromScreen(st, 392 + 150, 300 - 30, r, x));
  // With 300 pixels for 30 ohm, 150 pixels to the right are 15 ohm. Screen rows grow downwards, so
  // 30 pixels above the centre give a positive X of 3.
  QCOMPARE(r, 15.0);
  QCOMPARE(x, 3.0);
  st.Masshtab = 2;
  QVERIFY(FromScreen(st, 392 + 150, 300 - 30, r, x));
  QCOMPARE(r, 7.5);
  // A panel shrunk to nothing gives no readout instead of a division by zero.
  st.PanelWidth = st.PanelHeight = 0;
  // With the bar still shown, its 16 pixels would be taken from a width of 0.
  st.VerVisible = false;
  CalcCenter(st);
  QCOMPARE(st.RisRadius, std::int16_t(0));
  // The value -1 is a marker: a refused readout must leave both outputs untouched.
  r = x = -1;
  QVERIFY(!FromScreen(st, 10, 10, r, x));
  QCOMPARE(r, -1.0);
  // The panel has its size back here, so an extent of 0 is the remaining reason to refuse.
  st.MaxOm = 0;
  st.PanelWidth = st.PanelHeight = 400;
  CalcCenter(st);
  QVERIFY(!FromScreen(st, 10, 10, r, x));
}

namespace {

// A model with one shown point and one circle stage, the state of a 400 x 400
// panel, and settings whose colours tell the layers apart.
struct LayerFixture {
  Model m;
  DiagramState st;
  DiagramSettings s;
  LayerFixture() {
    m.FlagAT = FlagATVL;
    TZamer& z = fixture::ShowPoint(m, KindSZ, 0, 2, 2);
    z.MarkerKind = 0;
    z.MarkerColor = 0x00FF00;
    auto& e = fixture::AddCircle90(m, 10);
    e.MainStyle.Color = 0xFF0000;
    e.Krassh = 1.2f;
    e.Ksgat = 1.5f;
    st.PanelWidth = st.PanelHeight = 400;
    st.GlobalComment = QStringLiteral("Комм");
    // The extent has to be computed after the point and the circle are added. With a MaxOm of 0
    // nothing but the background would be drawn.
    CalcMaxOm(st, m);
    s.AxisColor = 0x0000FF;
  }
};

// The values follow the drawing order, and layerFlags loops from LAxis to LHki, so these entries
// must stay consecutive.
enum Layer { LBackground, LAxis, LComment, LZameri, LHki, LOther };

// Texts are told apart by their content and other items by pen colour, with unmatched colours
// falling to LHki. An unknown text counts as an axis label, so the fixture's extent must not
// produce a tick label reading 1, which is the text of the stage.
Layer LayerOf(const RecordingCanvas::Item& it) {
  if (it.op == Op::FillClip) return LBackground;
  if (it.op == Op::Text) {
    if (it.text == QStringLiteral("Комм")) return LComment;
    if (it.text == QStringLiteral("с1")) return LZameri;
    if (it.text == QStringLiteral("1")) return LHki;
    return LAxis;
  }
  if (it.pen.Color == 0x0000FF) return LAxis;
  if (it.pen.Color == 0x00FF00) return LZameri;
  return LHki;
}

// Runs of one layer shrink to a single entry, but a layer that comes back after another one is
// listed again. Comparing the result therefore also catches layers that interleave.
std::vector<Layer> Layers(const RecordingCanvas& c) {
  std::vector<Layer> r;
  for (const auto& it : c.items) {
    const Layer l = LayerOf(it);
    if (r.empty() || r.back() != l) r.push_back(l);
  }
  return r;
}

}  // namespace

void TestScale::layerOrder() {
  LayerFixture f;
  RecordingCanvas c;
  RisDiagram(c, f.st, f.m, f.s);
  QCOMPARE(Layers(c), (std::vector<Layer>{LBackground, LAxis, LComment, LZameri, LHki}));
  QCOMPARE(c.items.front().color, f.s.DiagrammaBrush);
  QCOMPARE(c.mappingOrigin, QPoint(200, 200));
  // Main, extended and compressed circle of the stage.
  int circles = 0;
  for (const auto* it : c.of(Op::Ellipse))
    if (LayerOf(*it) == LHki) ++circles;
  QCOMPARE(circles, 3);
}

// The last column lists the layers that must vanish. ALLText lists just the comment, because the
// axis, point and stage layers still have lines or shapes without their texts.
void TestScale::layerFlags_data() {
  QTest::addColumn<QString>("flag");
  QTest::addColumn<bool>("printer");
  QTest::addColumn<QList<int>>("gone");
  QTest::newRow("Axis") << "Axis" << false << QList<int>{LAxis};
  QTest::newRow("ALLText") << "ALLText" << false << QList<int>{LComment};
  QTest::newRow("Comment") << "Comment" << false << QList<int>{LComment};
  QTest::newRow("ALLZameri") << "ALLZameri" << false << QList<int>{LZameri};
  QTest::newRow("ALLHki") << "ALLHki" << false << QList<int>{LHki};
  QTest::newRow("three outline flags") << "outlines" << false << QList<int>{LHki};
  QTest::newRow("no element") << "FlagAT" << false << QList<int>{LZameri};
  QTest::newRow("GAxis on the printer") << "Axis" << true << QList<int>{LAxis};
  QTest::newRow("GALLHki on the printer") << "ALLHki" << true << QList<int>{LHki};
}

void TestScale::layerFlags() {
  QFETCH(QString, flag);
  QFETCH(bool, printer);
  QFETCH(QList<int>, gone);
  LayerFixture f;
  DrawFlags& fl = printer ? f.s.Print.G : f.s.Ris.Flags;
  // The other target's flag must not matter.
  DrawFlags& other = printer ? f.s.Ris.Flags : f.s.Print.G;
  other = DrawFlags{};
  other.Axis = other.ALLHki = false;
  if (flag == "Axis") fl.Axis = false;
  if (flag == "ALLText") fl.ALLText = false;
  if (flag == "Comment") fl.Comment = false;
  if (flag == "ALLZameri") fl.ALLZameri = false;
  if (flag == "ALLHki") fl.ALLHki = false;
  // The stage has three circles, so switching off one or two of these flags would leave the layer
  // present.
  if (flag == "outlines") fl.ALLOsnHki = fl.ALLRasshHki = fl.ALLSgatHki = false;
  // This changes the model and not a flag. The extent was already computed in the fixture, so the
  // axis and the stage are still drawn.
  if (flag == "FlagAT") f.m.FlagAT = FlagATNone;
  if (!printer) other = DrawFlags{};  // screen drawing: the print twins are all on
  RecordingCanvas c(printer ? CanvasTarget::Printer : CanvasTarget::Screen);
  RisDiagram(c, f.st, f.m, f.s, 2000);
  QCOMPARE(c.printerMapping, printer);
  const std::vector<Layer> layers = Layers(c);
  // The check works both ways: a listed layer must be missing, and an unlisted one must still be
  // drawn. The background is left out of the loop.
  for (int l = LAxis; l <= LHki; ++l) {
    const bool present = std::find(layers.begin(), layers.end(), Layer(l)) != layers.end();
    QCOMPARE(present, !gone.contains(l));
  }
}

// With nothing shown the extent is 0, and even a comment that is set stays undrawn.
void TestScale::emptyDiagramIsBackgroundOnly() {
  Model m;
  DiagramState st;
  st.PanelWidth = st.PanelHeight = 300;
  st.GlobalComment = "x";
  DiagramSettings s;
  s.DiagrammaBrush = 0x123456;
  CalcMaxOm(st, m);
  QCOMPARE(st.MaxOm, 0);
  RecordingCanvas c;
  RisDiagram(c, st, m, s);
  QCOMPARE(c.items.size(), std::size_t(1));
  QCOMPARE(c.items[0].color, 0x123456);
  QVERIFY(!ZoomSmaller(st));
}

void TestScale::commentPlace() {
  RecordingCanvas c;
  DiagramSettings s;
  RisContext ctx = Ctx(c, 200, 10);
  RisComment(ctx, s, QStringLiteral("abc"));
  // The comment starts 10 pixels inside the upper left corner (-200, 200), as Y grows upwards.
  QCOMPARE(c.text("abc")->points[0], QPoint(-190, 190));
  // Printer: 10 units (0.1 mm) inside the corner of the square.
  RecordingCanvas p(CanvasTarget::Printer);
  RisComment(Ctx(p, 9000, 10), s, QStringLiteral("abc"));
  QCOMPARE(p.text("abc")->points[0], QPoint(-8990, 8990));
}

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it.
QTEST_MAIN(TestScale)
#include "test_scale.moc"
