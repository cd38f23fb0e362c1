// The characteristics layer on a recording canvas: shapes, vertex orders,
// reverse rules, the extended PDE copy, lines of maximum sensitivity and
// label places. Derived outline fields are filled by hand.

#include <QtTest>
#include <cmath>
#include <numbers>

#include "core/messages.h"
#include "diagram/hki.h"
#include "diagram/recordcanvas.h"
#include "diagramfixture.h"
#include "geometry/geometry.h"
#include "geometry/outline.h"
#include "tests/common/messagerecorder.h"

using Op = RecordingCanvas::Op;
using Pts = std::vector<QPoint>;

namespace {

// Radius 100 pixels for MaxOm 20: five pixels per ohm. Labels "1" are 6 wide
// and 12 high.
struct HkiFixture {
  Model m;
  DiagramSettings s;
  RecordingCanvas c;
  MessageRecorder msg;
  RisContext ctx{c, false, 1.0f, 0, 0, 100, 20, &msg};

  void draw(bool main = true, bool rassh = true, bool sgat = true) {
    RisHki(ctx, m, s, main, rassh, sgat);
  }
  std::vector<const RecordingCanvas::Item*> shapes() const {
    std::vector<const RecordingCanvas::Item*> r;
    for (const auto& it : c.items)
      if (it.op == Op::Ellipse || it.op == Op::Polygon || it.op == Op::Polyline) r.push_back(&it);
    return r;
  }
};

QPoint P(double r, double x) {
  return QPoint(int(std::nearbyint(r * 5)), int(std::nearbyint(x * 5)));
}

}  // namespace

class TestHki : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void circleWithCopies();
  void circleNonDirectional();
  void circleReverseLabelLeft();
  void ellipsePolyline();
  void ellipseAt90();
  void pdePolygonAndExtendedOrigin();
  void pdeReverse();
  void microKinds_data();
  void microKinds();
  void microNonDirLoadThroughLowerEdge();
  void onlyMainWhenCoefficientsAreOne();
  void invalidStageSkipped();
  void stageLabelsOfMultiStageProtection();
  void copyWithoutZoneNotDrawn();
  void ellipseSampledForTheZoom();
  void unknownLineStyle();
  void penAndBrushRestored();
  void farReachKeepsItsDirection_data();
  void farReachKeepsItsDirection();
};

void TestHki::circleWithCopies() {
  HkiFixture f;
  auto& e = fixture::AddCircle90(f.m, 10);
  e.Krassh = 1.2f;
  e.Ksgat = 2.0f;
  e.MainStyle = {LineSolid, 2, 0x0000FF};
  e.RasshStyle = {LineDash, 1, 0x00FF00};
  e.SgatStyle = {LineDot, 3, 0xFF0000};
  f.draw();
  const auto el = f.c.of(Op::Ellipse);
  QCOMPARE(el.size(), std::size_t(3));
  // Main: radius 5 about (0, 5); extended: radius 6, reaching -1..11 on X.
  QCOMPARE(el[0]->points, (Pts{P(-5, 10), P(5, 0)}));
  QCOMPARE(el[1]->points, (Pts{P(-6, 11), P(6, -1)}));
  QCOMPARE(el[2]->points, (Pts{P(-2.5, 7.5), P(2.5, 2.5)}));
  QCOMPARE(el[0]->pen, (CanvasPen{0x0000FF, 2, LineSolid, PenMode::Copy}));
  QCOMPARE(el[1]->pen.Style, std::uint8_t(LineDash));
  QCOMPARE(el[2]->pen.Width, 3);
  for (const auto* it : el) QVERIFY(it->brush.Hollow);
  // Lines of maximum sensitivity from the origin to the reference points.
  const auto lines = f.c.of(Op::Line);
  QCOMPARE(lines.size(), std::size_t(3));
  QCOMPARE(lines[0]->points, (Pts{{0, 0}, P(0, 10)}));
  QCOMPARE(lines[1]->points, (Pts{{0, 0}, P(0, 11)}));
  QCOMPARE(lines[2]->points, (Pts{{0, 0}, P(0, 7.5)}));
  // Labels right of the reference point, centred on it, on an opaque background.
  const auto texts = f.c.of(Op::Text);
  QCOMPARE(texts.size(), std::size_t(3));
  QCOMPARE(texts[0]->points[0], QPoint(0 + 6, 50 + 6));
  QCOMPARE(texts[1]->points[0], QPoint(6, 55 + 6));
  QCOMPARE(texts[0]->text, QStringLiteral("1"));
  QVERIFY(!texts[0]->brush.Hollow);
  QCOMPARE(texts[0]->brush.Color, f.s.DiagrammaBrush);
}

void TestHki::circleNonDirectional() {
  HkiFixture f;
  auto& e = fixture::AddCircle90(f.m, 10);
  e.Napr = NaprNonDir;
  e.Ksg = 0.3f;  // ignored: a non-directional stage is a circle
  e.TipR = 0;
  e.TipX = 10;
  e.CenterX = 0;
  e.Radius = 10;
  f.draw();
  const auto el = f.c.of(Op::Ellipse);
  QCOMPARE(el.size(), std::size_t(1));
  QCOMPARE(el[0]->points, (Pts{P(-10, 10), P(10, -10)}));
  QVERIFY(f.c.of(Op::Polyline).empty());
  // Right of the X axis at the top of the circle.
  QCOMPARE(f.c.of(Op::Text)[0]->points[0], QPoint(6, 50 + 6));
}

void TestHki::circleReverseLabelLeft() {
  HkiFixture f;
  auto& e = fixture::AddCircle90(f.m, 10);
  e.Napr = NaprReverse;
  e.TipX = -10;
  e.CenterX = -5;
  f.draw();
  QCOMPARE(f.c.of(Op::Ellipse)[0]->points, (Pts{P(-5, 0), P(5, -10)}));
  QCOMPARE(f.c.of(Op::Line)[0]->points, (Pts{{0, 0}, P(0, -10)}));
  QCOMPARE(f.c.of(Op::Text)[0]->points[0], QPoint(-12, -50 + 6));
}

void TestHki::ellipsePolyline() {
  HkiFixture f;
  auto& e = fixture::AddStage<TShablonEllipse>(f.m, QStringLiteral("1"), 75);
  const double a = 75 * M_PI / 180;
  e.Zust = 12;
  e.Ksg = 0.5f;
  e.TipR = float(12 * std::cos(a));
  e.TipX = float(12 * std::sin(a));
  e.CenterR = e.TipR / 2;
  e.CenterX = e.TipX / 2;
  e.Radius = 6;
  f.draw();
  const auto pl = f.c.of(Op::Polyline);
  QCOMPARE(pl.size(), std::size_t(1));
  const Pts& p = pl[0]->points;
  QCOMPARE(p.size(), std::size_t(200));
  const double cr = e.CenterR, cx = e.CenterX;
  // Starts at the minor end left of the direction F and closes on it.
  QCOMPARE(p[0], P(cr - 3 * std::sin(a), cx + 3 * std::cos(a)));
  QCOMPARE(p[199], p[0]);
  // Major end in the direction F (the tip), the other minor end, the far major end.
  QCOMPARE(p[49], P(e.TipR, e.TipX));
  QCOMPARE(p[50], P(e.TipR, e.TipX));
  QCOMPARE(p[99], P(cr + 3 * std::sin(a), cx - 3 * std::cos(a)));
  QCOMPARE(p[149], P(0, 0));
  // Every point lies on the ellipse (within the rounding to pixels).
  for (const QPoint& q : p) {
    const double dr = q.x() / 5.0 - cr, dx = q.y() / 5.0 - cx;
    const double u = dr * std::cos(a) + dx * std::sin(a);
    const double v = -dr * std::sin(a) + dx * std::cos(a);
    QVERIFY(std::fabs(std::hypot(u / 6, v / 3) - 1) < 0.08);
  }
  // Line of maximum sensitivity ends at the tip; label right of point 50.
  QCOMPARE(f.c.of(Op::Line)[0]->points, (Pts{{0, 0}, P(e.TipR, e.TipX)}));
  QCOMPARE(f.c.of(Op::Text)[0]->points[0], QPoint(p[50].x() + 6, p[50].y() + 6));
}

void TestHki::ellipseAt90() {
  HkiFixture f;
  auto& e = fixture::AddCircle90(f.m, 10);
  e.Ksg = 0.4f;
  f.draw();
  // Axis-parallel: R from -2 to 2, X from 0 to 10.
  QCOMPARE(f.c.of(Op::Ellipse)[0]->points, (Pts{P(-2, 10), P(2, 0)}));
  QCOMPARE(f.c.of(Op::Text)[0]->points[0], QPoint(6, 50 + 6));
  // Mirrored below the origin: the label goes left of the axis at the bottom.
  HkiFixture g;
  auto& r = fixture::AddCircle90(g.m, 10);
  r.Ksg = 0.4f;
  r.Napr = NaprReverse;
  r.TipX = -10;
  r.CenterX = -5;
  g.draw();
  QCOMPARE(g.c.of(Op::Ellipse)[0]->points, (Pts{P(-2, 0), P(2, -10)}));
  QCOMPARE(g.c.of(Op::Text)[0]->points[0], QPoint(-12, -50 + 6));
}

namespace {

TShablonPDE& AddPDE(Model& m) {
  auto& p = fixture::AddStage<TShablonPDE>(m, QStringLiteral("2"), 80);
  p.Krassh = 1.5f;
  p.Ksgat = 2;
  // Offset into quadrants 1, 2: tip (1, 8), offset (0.2, 1.6).
  p.Main = PDECopy{1, 8, 0.2f, 1.6f, 4, 7, -3, 9, -2, 1, 3, 2};
  p.Rassh = PDECopy{1.5f, 12, 0.4f, 1.2f, 6, 10, -4, 13, -3, 1, 4, 2};
  p.Sgat = PDECopy{0.5f, 4, 0.4f, 3.2f, 2, 3, -1, 5, -1, 3, 2, 4};
  return p;
}

}  // namespace

void TestHki::pdePolygonAndExtendedOrigin() {
  HkiFixture f;
  AddPDE(f.m);
  f.draw();
  const auto pg = f.c.of(Op::Polygon);
  QCOMPARE(pg.size(), std::size_t(3));
  // tip, upper right, lower right, offset, lower left, upper left
  QCOMPARE(pg[0]->points, (Pts{P(1, 8), P(4, 7), P(3, 2), P(0.2, 1.6), P(-2, 1), P(-3, 9)}));
  // The extended copy's offset vertex is the origin; the compressed copy's is not.
  QCOMPARE(pg[1]->points, (Pts{P(1.5, 12), P(6, 10), P(4, 2), {0, 0}, P(-3, 1), P(-4, 13)}));
  QCOMPARE(pg[2]->points[3], P(0.4, 3.2));
  // Tip right of the origin: label right of the tip.
  QCOMPARE(f.c.of(Op::Text)[0]->points[0], QPoint(P(1, 8).x() + 6, P(1, 8).y() + 6));
  QCOMPARE(f.c.of(Op::Line)[0]->points, (Pts{{0, 0}, P(1, 8)}));
}

void TestHki::pdeReverse() {
  HkiFixture f;
  auto& p = AddPDE(f.m);
  p.Napr = NaprReverse;
  // Offset behind the origin: the extended offset stays a vertex of its own.
  p.Rassh.OffR = -0.4f;
  p.Rassh.OffX = -1.2f;
  f.draw();
  const auto pg = f.c.of(Op::Polygon);
  QCOMPARE(pg[0]->points, (Pts{P(-1, -8), P(-4, -7), P(-3, -2), P(-0.2, -1.6), P(2, -1), P(3, -9)}));
  QCOMPARE(pg[1]->points[3], P(0.4, 1.2));
  // Tip left of the origin: label left of it.
  QCOMPARE(f.c.of(Op::Text)[0]->points[0], QPoint(P(-1, -8).x() - 12, P(-1, -8).y() + 6));
}

void TestHki::microKinds_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("napr");
  QTest::addColumn<Pts>("expected");
  // Field values: A 1, X 10, TR (11, 12), TL (-13, 14), P2 (-15, 16),
  // P1 (17, -18), Yн 19, Mн -20, Q (3, 4), L (5, -6), Rн 7. One pixel per ohm.
  const QPoint A{1, 10}, TR{11, 12}, TL{-13, 14}, P2{-15, 16}, P1{17, -18}, Q{3, 4}, L{5, -6};
  const QPoint RY{7, 19}, RM{7, -20}, O{0, 0};
  QTest::newRow("full directional") << int(MicroOutline::FullDirectional) << int(NaprForward)
                                    << Pts{O, P2, TL, A, TR, P1};
  QTest::newRow("full directional reverse")
      << int(MicroOutline::FullDirectional) << int(NaprReverse) << Pts{O, -P2, -TL, -A, -TR, -P1};
  QTest::newRow("full non-directional")
      << int(MicroOutline::FullNonDir) << int(NaprNonDir) << Pts{A, TR, -TL, -A, -TR, TL};
  QTest::newRow("directional load cut")
      << int(MicroOutline::FullDirLoad) << int(NaprForward) << Pts{O, P2, TL, A, TR, Q, RY, RM, L, P1};
  QTest::newRow("directional load cut reverse")
      << int(MicroOutline::FullDirLoad) << int(NaprReverse)
      << Pts{O, -P2, -TL, -A, -TR, -Q, -RY, -RM, -L, -P1};
  QTest::newRow("non-directional load cut")
      << int(MicroOutline::FullNonDirLoad) << int(NaprNonDir)
      << Pts{A, TR, Q, RY, RM, L, -TL, -A, -TR, -Q, -RY, -RM, -L, TL};
  QTest::newRow("simple") << int(MicroOutline::Simple) << int(NaprForward)
                          << Pts{P2, TL, A, TR, P1};
  QTest::newRow("simple reverse") << int(MicroOutline::Simple) << int(NaprReverse)
                                  << Pts{-P2, -TL, -A, -TR, -P1};
}

void TestHki::microKinds() {
  QFETCH(int, kind);
  QFETCH(int, napr);
  QFETCH(Pts, expected);
  HkiFixture f;
  f.ctx.maxOm = 100;  // one pixel per ohm
  auto& s = fixture::AddStage<TShablonMicro>(f.m, QStringLiteral("3"), 60);
  s.Napr = std::uint8_t(napr);
  s.X = 10;
  s.R = 5;
  s.RL = 7;
  s.Main = MicroCopy{1, 11, 12, -13, 14, -15, 16, 17, -18, 19, -20, 3, 4, 5, -6};
  s.MainKind = MicroOutline(kind);
  f.draw();
  const auto pg = f.c.of(Op::Polygon);
  QCOMPARE(pg.size(), std::size_t(1));
  QCOMPARE(pg[0]->points, expected);
  const QPoint ref = napr == NaprReverse ? QPoint(-1, -10) : QPoint(1, 10);
  QCOMPARE(f.c.of(Op::Line)[0]->points, (Pts{{0, 0}, ref}));
  const QPoint lbl = ref.x() > 0 ? QPoint(ref.x() + 6, ref.y() + 6) : QPoint(ref.x() - 12, ref.y() + 6);
  QCOMPARE(f.c.of(Op::Text)[0]->points[0], lbl);
}

// A non-directional stage whose mirrored load line leaves through the lower
// edge before it reaches the right side (F 80, X 10, R 20, Rн 5, F1 −10,
// FL 30), built by the construction. Each copy must stay inside its band
// −X..X and must not run along an edge and back.
void TestHki::microNonDirLoadThroughLowerEdge() {
  HkiFixture f;
  auto& s = fixture::AddStage<TShablonMicro>(f.m, QStringLiteral("3"), 80);
  s.Napr = NaprNonDir;
  s.X = 10;
  s.R = 20;
  s.RL = 5;
  s.F1 = -10;
  s.FL = 30;
  s.Krassh = 1.2f;
  s.Ksgat = 1.5f;
  QVERIFY(CalcMicro(s, SmeshOhm));
  QCOMPARE(s.MainKind, MicroOutline::FullNonDirLoad);
  f.draw();
  const auto pg = f.c.of(Op::Polygon);
  QCOMPARE(pg.size(), std::size_t(3));
  const double xs[] = {10, 12, 10 / 1.5};
  for (std::size_t i = 0; i < 3; ++i) {
    const Pts& v = pg[i]->points;
    const int band = int(std::nearbyint(xs[i] * 5));
    for (const QPoint& q : v)
      QVERIFY2(std::abs(q.y()) <= band,
               qPrintable(QStringLiteral("copy %1: (%2, %3) outside the band %4")
                              .arg(i).arg(q.x()).arg(q.y()).arg(band)));
    // No edge turns straight back along the previous one (zero-length edges,
    // such as TR coinciding with Q, are passed over).
    std::vector<QPoint> e;
    for (std::size_t j = 0; j < v.size(); ++j) {
      const QPoint d = v[(j + 1) % v.size()] - v[j];
      if (d != QPoint(0, 0)) e.push_back(d);
    }
    for (std::size_t j = 0; j < e.size(); ++j) {
      const QPoint a = e[j], b = e[(j + 1) % e.size()];
      const long long cross = 1LL * a.x() * b.y() - 1LL * a.y() * b.x();
      const long long dot = 1LL * a.x() * b.x() + 1LL * a.y() * b.y();
      QVERIFY2(!(cross == 0 && dot < 0),
               qPrintable(QStringLiteral("copy %1: the outline doubles back at edge %2").arg(i).arg(j)));
    }
  }
  // The main outline by hand, five pixels per ohm: (A, X) = (1.7633, 10),
  // TR = Q = (17.3205, 10), (Rн, ±Yн) = (5, ±2.8868), L = (17.3205, −10), then
  // the same mirrored; the corners ±TL = ±(18.2367, −10) are cut away.
  QCOMPARE(pg[0]->points, (Pts{P(1.7633, 10), P(17.3205, 10), P(17.3205, 10), P(5, 2.8868),
                               P(5, -2.8868), P(17.3205, -10), P(-1.7633, -10),
                               P(-17.3205, -10), P(-17.3205, -10), P(-5, -2.8868),
                               P(-5, 2.8868), P(-17.3205, 10)}));
}

void TestHki::onlyMainWhenCoefficientsAreOne() {
  HkiFixture f;
  AddPDE(f.m).Krassh = 1;
  f.m.ZashitaList[0]->Stupeni[0].Stage->Ksgat = 1.00004f;
  f.draw();
  QCOMPARE(f.shapes().size(), std::size_t(1));
  // And the flags choose the copies.
  HkiFixture g;
  AddPDE(g.m);
  g.draw(false, true, false);
  QCOMPARE(g.shapes().size(), std::size_t(1));
  QCOMPARE(g.shapes()[0]->points[3], QPoint(0, 0));
}

void TestHki::invalidStageSkipped() {
  HkiFixture f;
  fixture::AddCircle90(f.m, 10).Valid = 0;
  AddPDE(f.m);
  f.m.ZashitaList[1]->Stupeni[0].Stage->Krassh = 1;
  f.m.ZashitaList[1]->Stupeni[0].Stage->Ksgat = 1;
  f.draw();
  QVERIFY(f.c.of(Op::Ellipse).empty());
  QCOMPARE(f.c.of(Op::Polygon).size(), std::size_t(1));
  // The second protection keeps its own number.
  QCOMPARE(f.c.of(Op::Text)[0]->text, QStringLiteral("2"));
}

void TestHki::stageLabelsOfMultiStageProtection() {
  HkiFixture f;
  fixture::AddCircle90(f.m, 10);
  auto second = std::make_unique<TShablonEllipse>();
  *second = static_cast<TShablonEllipse&>(*f.m.ZashitaList[0]->Stupeni[0].Stage);
  f.m.ZashitaList[0]->Stupeni.push_back({QStringLiteral("1"), std::move(second)});
  f.s.Ris.Flags.HkiZust = false;
  f.draw();
  const auto t = f.c.of(Op::Text);
  QCOMPARE(t.size(), std::size_t(2));
  QCOMPARE(t[0]->text, QStringLiteral("1.1"));
  QCOMPARE(t[1]->text, QStringLiteral("1.2"));
  // Three characters: the label stands one text width right of the point.
  QCOMPARE(t[0]->points[0], QPoint(18, 56));
  QVERIFY(f.c.of(Op::Line).empty());
  // Without texts no label is drawn.
  HkiFixture g;
  fixture::AddCircle90(g.m, 10);
  g.s.Ris.Flags.ALLText = false;
  g.draw();
  QVERIFY(g.c.of(Op::Text).empty());
  QCOMPARE(g.c.of(Op::Line).size(), std::size_t(1));
}

void TestHki::unknownLineStyle() {
  HkiFixture f;
  auto& e = fixture::AddCircle90(f.m, 10);
  e.MainStyle = {9, 2, 0x00FF00};
  f.c.SetPen(CanvasPen{0, 1, LineDashDot, PenMode::Copy});
  f.draw();
  QCOMPARE(f.msg.texts(), QStringList{QStringLiteral("Неизвестное значение VidStyle")});
  QCOMPARE(f.msg.entries[0].kind, MsgKind::Error);
  // Colour and width are set; the style stays as it was.
  QCOMPARE(f.c.of(Op::Ellipse)[0]->pen, (CanvasPen{0x00FF00, 2, LineDashDot, PenMode::Copy}));
}

void TestHki::penAndBrushRestored() {
  HkiFixture f;
  AddPDE(f.m);
  const CanvasPen before{0x112233, 4, LineDot, PenMode::Copy};
  f.c.SetPen(before);
  f.c.SetBrush(CanvasBrush{false, 0x445566});
  f.draw();
  QCOMPARE(f.c.Pen(), before);
  QVERIFY(!f.c.Brush().Hollow);
  for (const auto* it : f.c.of(Op::Polygon)) QVERIFY(it->brush.Hollow);
}

// A PDE stage whose compressed copy has turned inside out (built by the
// construction): the main and the extended outline are drawn, the compressed
// one is not, and the drawn vertices are the shared outline's.
void TestHki::copyWithoutZoneNotDrawn() {
  HkiFixture f;
  auto& p = fixture::AddStage<TShablonPDE>(f.m, QStringLiteral("2"), 75);
  p.Zust = 10;
  p.Sm12 = 3;
  p.b1 = p.b4 = 0.5f;
  p.b2 = p.b3 = 0.3f;
  p.Krassh = 1.5f;
  p.Ksgat = 2;
  QVERIFY(CalcPDE(p, SmeshOhm, SmeshFraction));
  QCOMPARE(int(p.ValidSgat), 0);
  f.draw();
  const auto pg = f.c.of(Op::Polygon);
  QCOMPARE(pg.size(), std::size_t(2));
  const StageOutline ext = BuildStageOutline(p, KindPDE, StageCopy::Rassh);
  Pts want;
  for (const RPoint& v : ext.vertices) want.push_back(f.ctx.ToPoint(float(v.r), float(v.x)));
  QCOMPARE(pg[1]->points, want);
}

// At zoom 10 an ellipse 10000 pixels long takes more than 200 points, and no
// chord leaves the curve by more than half a pixel.
void TestHki::ellipseSampledForTheZoom() {
  HkiFixture f;
  f.ctx.masshtab = 10;
  auto& e = fixture::AddStage<TShablonEllipse>(f.m, QStringLiteral("1"), 60);
  e.Zust = 200;
  e.Ksg = 0.3f;
  QVERIFY(CalcEllipse(e, SmeshOhm, f.msg));
  f.draw();
  const auto pl = f.c.of(Op::Polyline);
  QCOMPARE(pl.size(), std::size_t(1));
  QVERIFY(pl[0]->points.size() > 200);
  const StageOutline o = BuildStageOutline(e, KindEllipse, StageCopy::Main);
  QVERIFY(MaxChordDeviation(o, SampleEllipse(o, 50.0)) * 50.0 <= 0.5);
}

QTEST_MAIN(TestHki)
#include "test_hki.moc"

// A reach far beyond the integer coordinates (1e38 pasted into Z уст.): the
// line of maximum sensitivity and the outline's sides keep their angle
// instead of bending where the coordinates are held.
void TestHki::farReachKeepsItsDirection_data() {
  QTest::addColumn<double>("angle");
  QTest::addColumn<double>("reach");
  QTest::newRow("70 degrees, 1e38") << 70.0 << 1e38;
  QTest::newRow("70 degrees, 1e12") << 70.0 << 1e12;
  QTest::newRow("-110 degrees, 1e20") << -110.0 << 1e20;
  QTest::newRow("10 degrees, 3e8") << 10.0 << 3e8;
}

void TestHki::farReachKeepsItsDirection() {
  QFETCH(double, angle);
  QFETCH(double, reach);
  HkiFixture f;
  auto& e = fixture::AddStage<TShablonEllipse>(f.m, QStringLiteral("1"), float(angle));
  const double a = angle * std::numbers::pi / 180;
  e.Zust = float(reach);
  e.TipR = float(reach * std::cos(a));
  e.TipX = float(reach * std::sin(a));
  e.CenterR = e.TipR / 2;
  e.CenterX = e.TipX / 2;
  e.Radius = float(reach / 2);
  e.Ksg = 0.5f;  // drawn as a polyline
  f.draw(true, false, false);
  const auto lines = f.c.of(Op::Line);
  QCOMPARE(lines.size(), std::size_t(1));
  const QPoint d = lines[0]->points[1] - lines[0]->points[0];
  QCOMPARE(lines[0]->points[0], QPoint(0, 0));
  QVERIFY(d.manhattanLength() > 1000000);
  QVERIFY2(std::fabs(std::atan2(d.y(), d.x()) * 180 / std::numbers::pi - angle) < 0.01,
           qPrintable(QStringLiteral("%1,%2").arg(d.x()).arg(d.y())));
  // Whatever part of the outline is drawn stays within the coordinates.
  for (const auto* it : f.c.of(Op::Polyline))
    for (const QPoint& q : it->points)
      QVERIFY(std::abs(q.x()) <= 100000000 && std::abs(q.y()) <= 100000000);
}
