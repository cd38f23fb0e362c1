/*
 * Checks the vertex coordinates that CalcEllipse, CalcPDE, CalcMicro and CalcHkiGeometry write
 * into stage records. Each data-driven slot reads rows from its _data partner, builds a stage
 * through a small factory, runs the calculation and compares the result with expected points.
 * Those points come from hand-worked numbers, from scaling the main copy, or from Meet, which
 * intersects two lines. The slots share no state, so they may run in any order. Columns are
 * matched to QFETCH by name and type, so both halves of a pair must change together.
 */
#include <QtTest>

#include <cmath>
#include <numbers>

#include "geometry/geometry.h"
#include "tests/common/messagerecorder.h"

// Expected vertices are found here by intersecting the lines each vertex must
// lie on (a point and an angle), not by the construction's own formulas.
namespace {

// A point by its R and X coordinates. The zero defaults matter: a point declared without values
// starts at the origin.
struct Pt {
  double r = 0, x = 0;
};
// An unbounded line, so ang and ang + 180 describe the same one. Meet may therefore return a point
// on either side of p.
struct Line {
  Pt p;
  double ang;  // degrees
};

// The standard trigonometric functions take radians, while the settings and rows here hold
// degrees.
double Rad(double deg) { return deg * std::numbers::pi / 180.0; }

// Solves a.p + s·(ar, ax) = b.p + t·(br, bx) for s by Cramer's rule and walks s along a. Example:
// the 60° line through the origin and the level line at X 10 give det 0.8660, s = 10 / 0.8660 =
// 11.547, hence (5.7735, 10). Parallel lines make det zero, so callers must pass lines that really
// cross.
Pt Meet(const Line& a, const Line& b) {
  const double ar = std::cos(Rad(a.ang)), ax = std::sin(Rad(a.ang));
  const double br = std::cos(Rad(b.ang)), bx = std::sin(Rad(b.ang));
  const double det = -ar * bx + br * ax;
  const double rr = b.p.r - a.p.r, rx = b.p.x - a.p.x;
  const double s = (-rr * bx + br * rx) / det;
  return {a.p.r + s * ar, a.p.x + s * ax};
}

// Distance of a point from a line.
double Off(const Pt& q, const Line& l) {
  // The direction vector has unit length, so its cross product with the vector from l.p to q is
  // the perpendicular distance itself and needs no division.
  return std::fabs((q.r - l.p.r) * std::sin(Rad(l.ang)) - (q.x - l.p.x) * std::cos(Rad(l.ang)));
}

// The tolerance is absolute up to |b| = 1 and relative above it: 2e-4 near zero, but 2e-3 for an
// expected 10. That makes b the expected value, not the measured one. A NaN fails, because its
// comparison is false.
bool Near(double a, double b, double tol = 2e-4) {
  return std::fabs(a - b) <= tol * std::max(1.0, std::fabs(b));
}

// A macro, so that QVERIFY2 reports the line of the vertex being checked and its return leaves the
// test slot itself; inside a helper function it would leave only the helper. Arguments are
// expanded more than once, so they must have no side effects. A braced Pt has to be wrapped in
// parentheses, or the preprocessor splits it at its comma.
#define CHECK_PT(label, gotR, gotX, want)                                                     \
  QVERIFY2(Near(gotR, (want).r) && Near(gotX, (want).x),                                      \
           qPrintable(QStringLiteral("%1: got (%2, %3), want (%4, %5)")                       \
                          .arg(label).arg(double(gotR)).arg(double(gotX)).arg((want).r)       \
                          .arg((want).x)))

// Pins a vertex to a line without saying where along it. The 2e-4 limit is a plain distance here
// and does not grow with the coordinates as it does in Near.
#define CHECK_ON(label, gotR, gotX, line)                                                     \
  QVERIFY2(Off(Pt{double(gotR), double(gotX)}, line) < 2e-4,                                  \
           qPrintable(QStringLiteral("%1 (%2, %3) is off its line").arg(label)                \
                          .arg(double(gotR)).arg(double(gotX))))

// Short name that keeps the data rows readable; it marks a setting left empty.
const float E = EmptyValue;

// Both scale coefficients are set to 1, and Valid is left as the record's constructor made it, so
// a test that depends on its earlier value must set it.
TShablonEllipse EllipseStage(int napr, float F, float Zust, float Sm1, float Sm3) {
  TShablonEllipse s;
  s.Napr = std::uint8_t(napr);
  s.Fmch = F;
  s.Zust = Zust;
  s.Sm1 = Sm1;
  s.Sm3 = Sm3;
  s.Krassh = s.Ksgat = 1;
  return s;
}

// Rows fill this by position, so reordering the fields would silently change the meaning of every
// row below. The offsets and the b values carry no unit; the test passes that to CalcPDE
// separately.
struct PDESet {
  float F, Zust, Sm12, Sm34, b1, b2, b3, b4, Fb2b1, Fb3b4;
};

// Ko goes to the extended copy and Ks to the compressed one. The default 1 suits tests that look
// at the main copy alone.
TShablonPDE PDEStage(const PDESet& v, float Ko = 1, float Ks = 1) {
  TShablonPDE s;
  s.Fmch = v.F;
  s.Zust = v.Zust;
  s.Sm12 = v.Sm12;
  s.Sm34 = v.Sm34;
  s.b1 = v.b1;
  s.b2 = v.b2;
  s.b3 = v.b3;
  s.b4 = v.b4;
  s.Fb2b1 = v.Fb2b1;
  s.Fb3b4 = v.Fb3b4;
  s.Krassh = Ko;
  s.Ksgat = Ks;
  return s;
}

// Filled by position like PDESet. RL is the Rн of the row names, F1 to F4 are line angles, and FL
// is the angle of the load line.
struct MicroSet {
  int napr;
  float F, X, R, RL, F1, F2, F3, F4, FL;
};

// Xsm12 and Xsm34 are not part of MicroSet; a test of the simple outline has to set them on the
// returned stage.
TShablonMicro MicroStage(const MicroSet& v, float Ko = 1, float Ks = 1) {
  TShablonMicro s;
  s.Napr = std::uint8_t(v.napr);
  s.Fmch = v.F;
  s.X = v.X;
  s.R = v.R;
  s.RL = v.RL;
  s.F1 = v.F1;
  s.F2 = v.F2;
  s.F3 = v.F3;
  s.F4 = v.F4;
  s.FL = v.FL;
  s.Krassh = Ko;
  s.Ksgat = Ks;
  return s;
}

// The order is relied on by index: 0 to 4 hold A and the top corners, 5 to 8 hold P2 and P1, and 9
// to 14 hold the load cut. microFullCopiesScale skips values by these ranges, so a field added or
// moved here changes what it skips.
QVector<float> Fields(const MicroCopy& c) {
  return {c.A, c.TRR, c.TRY, c.TLR, c.TLY, c.P2R, c.P2Y, c.P1R, c.P1Y,
          c.YL, c.ML, c.QR, c.QY, c.LR, c.LY};
}
// Same order as the 12 expected values in pde_data: tip, offset point, then corners 1 to 4 as R, X
// pairs.
QVector<float> Fields(const PDECopy& c) {
  return {c.TipR, c.TipX, c.OffR, c.OffX, c.R1, c.Y1, c.R2, c.Y2, c.R3, c.Y3, c.R4, c.Y4};
}

// Where each vertex of a full microprocessor outline must lie.
enum class P2At { LeftSide, Top, XAxis };
// RAxis expects P1 at (R, 0). Top also moves the upper right corner, since the F1 line then cuts
// the top edge before the right side does.
enum class P1At { RightSide, Top, RAxis };
// With Top the load line cuts the corner away and Q becomes the upper right corner; with RightSide
// the corner stays and Q is an extra vertex below it.
enum class QAt { None, Top, RightSide };
// SideFoot: (Rн, 0) with Rн at R (within ε), where the right side crosses
// the R axis; P1 stays.
// LowerEdge: a non-directional stage whose mirrored load line leaves through
// the lower edge (level at −X there) left of the corner −TL.
enum class LAt { None, F1Line, RAxis, RightSide, Mirrored, SideFoot, LowerEdge };

}  // namespace

// Needed so that addColumn and QFETCH can carry these types, and placed after the namespace closes
// because the macro must be expanded at global scope.
Q_DECLARE_METATYPE(MicroSet)
Q_DECLARE_METATYPE(PDESet)
Q_DECLARE_METATYPE(MicroOutline)
Q_DECLARE_METATYPE(P2At)
Q_DECLARE_METATYPE(P1At)
Q_DECLARE_METATYPE(QAt)
Q_DECLARE_METATYPE(LAt)

class TestGeometry : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // ------------------------------------------------------------- ellipse
  void ellipse_data() {
    // An invalid row carries an empty want vector, which the test must not index.
    QTest::addColumn<int>("napr");
    QTest::addColumn<int>("unit");
    QTest::addColumn<float>("F");
    QTest::addColumn<float>("Zust");
    QTest::addColumn<float>("Sm1");
    QTest::addColumn<float>("Sm3");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QVector<double>>("want");  // tip, offset, centre, radius

    const int ohm = SmeshOhm, pct = SmeshPercent;
    QTest::newRow("circle through origin, F 90")
        << 1 << ohm << 90.f << 10.f << 0.f << 0.f << true << QVector<double>{0, 10, 0, 0, 0, 5, 5};
    // The offset of 2 is ignored when there is no direction: the offset point stays at the origin
    // and the radius is the whole setting, not (10 + 2) / 2.
    QTest::newRow("non-directional: origin centre, radius Zust")
        << 3 << ohm << 90.f << 10.f << 0.f << 2.f << true << QVector<double>{0, 10, 0, 0, 0, 0, 10};
    // A non-directional circle does not need an angle, so an empty F is accepted and the tip is
    // expected at the origin.
    QTest::newRow("non-directional, F empty")
        << 3 << ohm << E << 10.f << 0.f << 0.f << true << QVector<double>{0, 0, 0, 0, 0, 0, 10};
    QTest::newRow("F 0 directional is impossible")
        << 1 << ohm << 0.f << 10.f << 0.f << 0.f << false << QVector<double>{};
    QTest::newRow("Zust empty") << 1 << ohm << 60.f << E << 0.f << 0.f << false << QVector<double>{};
    QTest::newRow("Zust empty, non-directional")
        << 3 << ohm << 60.f << E << 0.f << 0.f << false << QVector<double>{};
    // The tip is 10·(cos 60, sin 60) and the offset point −2·(cos 60, sin 60). Centre and radius
    // follow from that diameter: 4 along the line, which is (2, 3.4641), and (10 + 2) / 2 = 6.
    QTest::newRow("quadrant 3 offset in ohms")
        << 1 << ohm << 60.f << 10.f << 0.f << 2.f << true
        << QVector<double>{5, 8.660254, -1, -1.732051, 2, 3.464102, 6};
    // 20 percent of Zust 10 is 2 ohm, so the expected numbers equal those of the row in ohms.
    QTest::newRow("quadrant 3 offset in percent")
        << 1 << pct << 60.f << 10.f << 0.f << 20.f << true
        << QVector<double>{5, 8.660254, -1, -1.732051, 2, 3.464102, 6};
    // With both offsets given, Sm3 decides. Had Sm1 been used, the radius would be (10 − 3) / 2 =
    // 3.5 instead of 6.
    QTest::newRow("quadrant 3 offset wins over quadrant 1")
        << 1 << ohm << 60.f << 10.f << 3.f << 2.f << true
        << QVector<double>{5, 8.660254, -1, -1.732051, 2, 3.464102, 6};
    QTest::newRow("quadrant 3 offset at F 90 keeps R 0")
        << 1 << ohm << 90.f << 10.f << 0.f << 2.f << true << QVector<double>{0, 10, 0, -2, 0, 4, 6};
    // An offset on the tip's side of the origin shortens the diameter: centre (10 + 4) / 2 = 7,
    // radius (10 − 4) / 2 = 3.
    QTest::newRow("quadrant 1 offset in ohms")
        << 1 << ohm << 90.f << 10.f << 4.f << 0.f << true << QVector<double>{0, 10, 0, 4, 0, 7, 3};
    QTest::newRow("quadrant 1 offset in percent")
        << 1 << pct << 30.f << 10.f << 40.f << 0.f << true
        << QVector<double>{8.660254, 5, 3.464102, 2, 6.062178, 3.5, 3};
    // Tip, offset point and centre all change sign against the forward row, while the radius stays
    // 6.
    QTest::newRow("reverse mirrors through the origin")
        << 2 << ohm << 60.f << 10.f << 0.f << 2.f << true
        << QVector<double>{-5, -8.660254, 1, 1.732051, -2, -3.464102, 6};
  }

  void ellipse() {
    QFETCH(int, napr);
    QFETCH(int, unit);
    QFETCH(float, F);
    QFETCH(float, Zust);
    QFETCH(float, Sm1);
    QFETCH(float, Sm3);
    QFETCH(bool, valid);
    QFETCH(QVector<double>, want);
    TShablonEllipse s = EllipseStage(napr, F, Zust, Sm1, Sm3);
    MessageRecorder msg;
    QCOMPARE(CalcEllipse(s, unit, msg), valid);
    QCOMPARE(int(s.Valid), valid ? 1 : 0);
    // Settings that allow no circle are reported through the return value and Valid alone; no
    // message may appear.
    QCOMPARE(msg.count(), 0);
    // Valid is already checked here, and the remaining checks would index an empty vector.
    if (!valid) return;
    CHECK_PT("tip", s.TipR, s.TipX, (Pt{want[0], want[1]}));
    CHECK_PT("offset", s.OffR, s.OffX, (Pt{want[2], want[3]}));
    CHECK_PT("centre", s.CenterR, s.CenterX, (Pt{want[4], want[5]}));
    QVERIFY(Near(s.Radius, want[6]));
  }

  // Direction 4 is none of the values 1 to 3 used in the rows above. The expected contract is one
  // error message with an OK button, a true result and Valid 1, with centre and radius untouched.
  void ellipseUnknownDirection() {
    TShablonEllipse s = EllipseStage(4, 60, 10, 0, 2);
    // Marker values that the settings could not produce: a real result for them would be centre
    // (2, 3.4641) and radius 6, so finding 7 and 9 afterwards proves nothing was written.
    s.CenterR = 7;
    s.Radius = 9;
    MessageRecorder msg;
    QVERIFY(CalcEllipse(s, SmeshOhm, msg));
    QCOMPARE(msg.texts(), QStringList{QStringLiteral("Неизвестное значение направленности")});
    QCOMPARE(msg.entries[0].kind, MsgKind::Error);
    QCOMPARE(msg.entries[0].buttons, int(MsgOk));
    QCOMPARE(int(s.Valid), 1);
    // What was computed before the direction was looked at is kept.
    CHECK_PT("tip", s.TipR, s.TipX, (Pt{5, 8.660254}));
    CHECK_PT("offset", s.OffR, s.OffX, (Pt{-1, -1.732051}));
    QCOMPARE(s.CenterR, 7.0f);
    QCOMPARE(s.Radius, 9.0f);
  }

  // ----------------------------------------------------------------- PDE
  void pde_data() {
    // The offsets and the b values have separate units, so both columns are needed to show that
    // neither unit is applied to the other group.
    QTest::addColumn<PDESet>("set");
    QTest::addColumn<int>("smUnit");
    QTest::addColumn<int>("bUnit");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QVector<double>>("want");  // main copy, 12 values

    const int ohm = SmeshOhm, pct = SmeshPercent, frac = SmeshFraction;
    // F 60, Zust 10: tip (5, 8.660254); offset 2 ohm behind the origin
    // (-1, -1.732051); corners at R 8, -3, -3, 8; upper edge falling at 10°.
    const QVector<double> worked{5, 8.660254, -1, -1.732051, 8, 8.131273,
                                 -3, 10.070870, -3, -1.732051, 8, -1.732051};
    // 0.8 of Zust 10 puts R1 at 8. The upper edge passes through the tip, so Y1 = 8.6603 + (8 −
    // 5)·tan(−10°) = 8.1313 and Y2 = 8.6603 + (−3 − 5)·tan(−10°) = 10.0709.
    QTest::newRow("b in fractions") << PDESet{60, 10, 0, 2, .8f, .3f, .3f, .8f, -10, 0} << ohm
                                    << frac << true << worked;
    QTest::newRow("b in percent") << PDESet{60, 10, 0, 2, 80, 30, 30, 80, -10, 0} << ohm << pct
                                  << true << worked;
    QTest::newRow("b in ohms") << PDESet{60, 10, 0, 2, 8, 3, 3, 8, -10, 0} << ohm << ohm << true
                               << worked;
    // The offset is a percentage of Zust while the b values are ohms; mixing the two units up
    // would move the corners.
    QTest::newRow("offset in percent") << PDESet{60, 10, 0, 20, 8, 3, 3, 8, -10, 0} << pct << ohm
                                       << true << worked;
    // The lower edge turns about the offset point, not about a corner: Y3 = −1.7321 + (−3 +
    // 1)·tan(−15°) = −1.1962 and Y4 = −1.7321 + (8 + 1)·tan(−15°) = −4.1436.
    QTest::newRow("lower edge tilted")
        << PDESet{60, 10, 0, 2, .8f, .3f, .3f, .8f, 0, -15} << ohm << frac << true
        << QVector<double>{5, 8.660254, -1, -1.732051, 8, 8.660254,
                           -3, 8.660254, -3, -1.196152, 8, -4.143594};
    // An offset of 2 ohm towards the tip gives (1, 1.7321). The left corners at R 0 are still left
    // of it, which is what the check on R3 asks for.
    QTest::newRow("quadrant 1,2 offset, corner right of it is fine")
        << PDESet{60, 10, 20, 0, .8f, 0, 0, .8f, 0, 0} << pct << frac << true
        << QVector<double>{5, 8.660254, 1, 1.732051, 8, 8.660254, 0, 8.660254, 0, 1.732051, 8,
                           1.732051};
    // At F 90 the tip has R 0, so even the 5e-4 that an empty b1 yields lies to its right. The row
    // also fixes that width: zero would miss 5e-4 by more than the 1e-4 tolerance.
    QTest::newRow("b1 empty at F 90 lies right of the tip")
        << PDESet{90, 10, 0, 0, E, E, E, E, 0, 0} << ohm << frac << true
        << QVector<double>{0, 10, 0, 0, 5e-4, 10, -5e-4, 10, -5e-4, 0, 5e-4, 0};
    // At F 80 the tip moves to R = 10·cos 80° = 1.736, well right of where an empty b1 puts the
    // corner.
    QTest::newRow("b1 empty below F 90 is impossible")
        << PDESet{80, 10, 0, 0, E, E, E, E, 0, 0} << ohm << frac << false << QVector<double>{};
    QTest::newRow("b1 left of the tip is impossible")
        << PDESet{60, 10, 0, 0, 4, 3, 3, 8, 0, 0} << ohm << ohm << false << QVector<double>{};
    // Equality is allowed on this side: the upper right corner may coincide with the tip at R 5,
    // while the row above fails at 4.
    QTest::newRow("b1 at the tip is fine")
        << PDESet{60, 10, 0, 0, 5, 3, 3, 8, 0, 0} << ohm << ohm << true
        << QVector<double>{5, 8.660254, 0, 0, 5, 8.660254, -3, 8.660254, -3, 0, 8, 0};
    // b3 gives R3 = −0.5, but the offset point is at R −1, so the left edge would cut it off.
    QTest::newRow("R3 not left of the offset point is impossible")
        << PDESet{60, 10, 0, 2, .8f, .3f, .05f, .8f, 0, 0} << ohm << frac << false
        << QVector<double>{};
    QTest::newRow("Zust empty") << PDESet{60, E, 0, 0, 1, 1, 1, 1, 0, 0} << ohm << frac << false
                                << QVector<double>{};
    QTest::newRow("F empty") << PDESet{E, 10, 0, 0, 1, 1, 1, 1, 0, 0} << ohm << frac << false
                             << QVector<double>{};
  }

  void pde() {
    QFETCH(PDESet, set);
    QFETCH(int, smUnit);
    QFETCH(int, bUnit);
    QFETCH(bool, valid);
    QFETCH(QVector<double>, want);
    TShablonPDE s = PDEStage(set);
    QCOMPARE(CalcPDE(s, smUnit, bUnit), valid);
    QCOMPARE(int(s.Valid), valid ? 1 : 0);
    if (!valid) return;
    // Index i in a failure message counts in the order of Fields, so value 5 is Y1.
    const QVector<float> got = Fields(s.Main);
    for (int i = 0; i < 12; ++i)
      QVERIFY2(Near(got[i], want[i], 1e-4),
               qPrintable(QStringLiteral("value %1: got %2, want %3").arg(i).arg(got[i]).arg(want[i])));
  }

  // Each copy's upper edge passes through its tip at Fb2b1, its lower edge
  // through its offset point at Fb3b4; the extended copy grows away from the
  // origin and the compressed one shrinks toward it.
  void pdeCopies_data() {
    QTest::addColumn<PDESet>("set");
    // Tells which way the offset point scales. A zero offset fits either way, and marking it as
    // behind also switches on the check of every coordinate.
    QTest::addColumn<bool>("behind");
    QTest::newRow("offset behind the origin, both edges tilted")
        << PDESet{65, 12, 0, 3, .7f, .4f, .5f, .9f, -12, -25} << true;
    QTest::newRow("offset in front, edges tilted")
        << PDESet{75, 12, 2, 0, .7f, .4f, .5f, .9f, -30, -5} << false;
    QTest::newRow("no offset, level edges") << PDESet{80, 12, 0, 0, .7f, .4f, .5f, .9f, 0, 0}
                                            << true;
  }

  // The three copies must keep their edge angles while their reach changes. With an offset in
  // front at 2 ohm and Zust 12, the extended copy runs from 1.333 to 18 along the F line and the
  // compressed one from 4 to 6, against 2 to 12 in the main copy.
  void pdeCopies() {
    QFETCH(PDESet, set);
    QFETCH(bool, behind);
    // Two different coefficients, so that swapping them between the copies cannot go unnoticed.
    const float Ko = 1.5f, Ks = 2.f;
    TShablonPDE s = PDEStage(set, Ko, Ks);
    QVERIFY(CalcPDE(s, SmeshOhm, SmeshFraction));
    for (const PDECopy* c : {&s.Main, &s.Rassh, &s.Sgat}) {
      const Line up{{c->TipR, c->TipX}, set.Fb2b1};
      const Line low{{c->OffR, c->OffX}, set.Fb3b4};
      CHECK_ON("upper right", c->R1, c->Y1, up);
      CHECK_ON("upper left", c->R2, c->Y2, up);
      CHECK_ON("lower left", c->R3, c->Y3, low);
      CHECK_ON("lower right", c->R4, c->Y4, low);
    }
    const PDECopy& m = s.Main;
    CHECK_PT("extended tip", s.Rassh.TipR, s.Rassh.TipX, (Pt{Ko * m.TipR, Ko * m.TipX}));
    CHECK_PT("compressed tip", s.Sgat.TipR, s.Sgat.TipX, (Pt{m.TipR / Ks, m.TipX / Ks}));
    // Behind the origin, growing means moving farther out, so the offset is multiplied for the
    // extended copy. In front of it, growing means moving closer in, so the factor is inverted,
    // and the compressed copy does the opposite.
    const double ke = behind ? Ko : 1 / Ko, kc = behind ? 1 / Ks : Ks;
    CHECK_PT("extended offset", s.Rassh.OffR, s.Rassh.OffX, (Pt{ke * m.OffR, ke * m.OffX}));
    CHECK_PT("compressed offset", s.Sgat.OffR, s.Sgat.OffX, (Pt{kc * m.OffR, kc * m.OffX}));
    // The R of each corner scales with the coefficient wherever the offset lies; the heights do
    // not when it is in front, because the edges pass through a tip and an offset point scaled by
    // different factors.
    QVERIFY(Near(s.Rassh.R1, Ko * m.R1) && Near(s.Rassh.R3, Ko * m.R3));
    QVERIFY(Near(s.Sgat.R2, m.R2 / Ks) && Near(s.Sgat.R4, m.R4 / Ks));
    if (behind) {
      // Every point scales about the origin.
      const QVector<float> mm = Fields(m), e = Fields(s.Rassh), c = Fields(s.Sgat);
      // With tip, offset and corner R values all scaled alike and the angles unchanged, the
      // heights must scale too, so all 12 values can be compared.
      for (int i = 0; i < 12; ++i) QVERIFY(Near(e[i], Ko * mm[i]) && Near(c[i], mm[i] / Ks));
    }
  }

  // --------------------------------------------------------- micro simple
  void microSimple_data() {
    // X is 10 and R is 4 in every row; percentages are taken of X, so 20 percent is 2 ohm.
    QTest::addColumn<float>("F");
    QTest::addColumn<float>("Xsm12");
    QTest::addColumn<float>("Xsm34");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("yb");  // lower edge of the main copy
    QTest::newRow("no offset") << 60.f << 0.f << 0.f << int(SmeshOhm) << true << 0.0;
    QTest::newRow("below the axis, ohms") << 60.f << 0.f << 2.f << int(SmeshOhm) << true << -2.0;
    QTest::newRow("below the axis, percent") << 60.f << 0.f << 20.f << int(SmeshPercent) << true
                                             << -2.0;
    // Both offsets are given and the one above the axis decides, so the lower edge is at +3 and
    // not at −2.
    QTest::newRow("above the axis wins") << 60.f << 3.f << 2.f << int(SmeshOhm) << true << 3.0;
    QTest::newRow("above the axis, percent") << 75.f << 30.f << 0.f << int(SmeshPercent) << true
                                             << 3.0;
    QTest::newRow("F 90: upright rectangle") << 90.f << 0.f << 4.f << int(SmeshOhm) << true << -4.0;
    QTest::newRow("offset equal to X is impossible")
        << 60.f << 0.f << 10.f << int(SmeshOhm) << false << 0.0;
    QTest::newRow("offset 100 % is impossible")
        << 60.f << 100.f << 0.f << int(SmeshPercent) << false << 0.0;
    // Xsm12 is the offset in use, yet Xsm34 of 12 exceeds X 10 and still makes the stage
    // impossible: both are checked, not just the chosen one.
    QTest::newRow("unused offset too large is still impossible")
        << 60.f << 2.f << 12.f << int(SmeshOhm) << false << 0.0;
  }

  void microSimple() {
    QFETCH(float, F);
    QFETCH(float, Xsm12);
    QFETCH(float, Xsm34);
    QFETCH(int, unit);
    QFETCH(bool, valid);
    QFETCH(double, yb);
    const float Ko = 1.25f, Ks = 2.f;
    // Empty F1 and F2 on a forward stage select the simple outline; the other settings of the full
    // construction are zero.
    TShablonMicro s = MicroStage({1, F, 10, 4, 0, E, E, 0, 0, 0}, Ko, Ks);
    s.Xsm12 = Xsm12;
    s.Xsm34 = Xsm34;
    QCOMPARE(CalcMicro(s, unit), valid);
    QCOMPARE(int(s.Valid), valid ? 1 : 0);
    if (!valid) return;
    // The lower edge scales by its side of the axis. Below it, −2 becomes −2.5 in the extended
    // copy and −1 in the compressed one; above it, 3 is divided by Ko and becomes 2.4 in the
    // extended copy.
    const double ybs[3] = {yb, yb > 0 ? yb / Ko : yb * Ko, yb > 0 ? yb * Ks : yb / Ks};
    const double xs[3] = {10, 10 * Ko, 10 / Ks}, rs[3] = {4, 4 * Ko, 4 / Ks};
    const MicroCopy* copies[3] = {&s.Main, &s.Rassh, &s.Sgat};
    for (int i = 0; i < 3; ++i) {
      const MicroCopy& c = *copies[i];
      // A is where the F line reaches the copy's own X; the top edge extends R to each side of it,
      // so its length is 2R at any angle.
      const Pt a = Meet({{0, 0}, F}, {{0, xs[i]}, 0});
      QVERIFY(Near(c.A, a.r));
      CHECK_PT("TR", c.TRR, c.TRY, (Pt{a.r + rs[i], xs[i]}));
      CHECK_PT("TL", c.TLR, c.TLY, (Pt{a.r - rs[i], xs[i]}));
      // The sides are parallel to the maximum-sensitivity line.
      const Pt bl = Meet({{c.TLR, c.TLY}, F}, {{0, ybs[i]}, 0});
      const Pt br = Meet({{c.TRR, c.TRY}, F}, {{0, ybs[i]}, 0});
      CHECK_PT("BL", c.P2R, c.P2Y, bl);
      CHECK_PT("BR", c.P1R, c.P1Y, br);
    }
    for (MicroOutline k : {s.MainKind, s.RasshKind, s.SgatKind}) QCOMPARE(k, MicroOutline::Simple);
  }

  void microChoice_data() {
    // The rows mark the borders between the outlines: a directional stage needs F1 at or below
    // zero or F2 at least 90 for the full construction, whereas a non-directional stage gets it
    // even with both empty.
    QTest::addColumn<int>("napr");
    QTest::addColumn<float>("F1");
    QTest::addColumn<float>("F2");
    QTest::addColumn<MicroOutline>("kind");
    QTest::newRow("F1, F2 empty, forward") << 1 << E << E << MicroOutline::Simple;
    QTest::newRow("F1, F2 empty, reverse") << 2 << E << E << MicroOutline::Simple;
    QTest::newRow("F1, F2 empty, non-directional") << 3 << E << E << MicroOutline::FullNonDir;
    QTest::newRow("F1 negative") << 1 << -10.f << E << MicroOutline::FullDirectional;
    QTest::newRow("F1 zero") << 1 << 0.f << E << MicroOutline::FullDirectional;
    QTest::newRow("F2 90") << 1 << 10.f << 90.f << MicroOutline::FullDirectional;
    // Just under the limit for F2 with a positive F1, so neither condition holds and the outline
    // falls back to the simple one.
    QTest::newRow("F2 below 90, F1 positive") << 1 << 10.f << 89.9f << MicroOutline::Simple;
  }

  void microChoice() {
    QFETCH(int, napr);
    QFETCH(float, F1);
    QFETCH(float, F2);
    QFETCH(MicroOutline, kind);
    TShablonMicro s = MicroStage({napr, 70, 10, 5, 0, F1, F2, 0, 0, 0});
    QVERIFY(CalcMicro(s, SmeshOhm));
    QCOMPARE(s.MainKind, kind);
    // The predicate is asked after the calculation and must agree with the kind stored by it, so
    // the two cannot drift apart.
    QCOMPARE(MicroUsesFullConstruction(s), kind != MicroOutline::Simple);
  }

  // ----------------------------------------------------------- micro full
  void microFull_data() {
    // The enum columns name the edge on which each vertex must fall, decided by geometry when the
    // row was written. A changed angle or length can move a vertex to another edge, so the columns
    // must be worked out again with it.
    QTest::addColumn<MicroSet>("set");
    QTest::addColumn<MicroOutline>("kind");
    QTest::addColumn<P2At>("p2");
    QTest::addColumn<P1At>("p1");
    QTest::addColumn<QAt>("q");
    QTest::addColumn<LAt>("l");
    using K = MicroOutline;
    //                       napr F    X    R   RL   F1    F2    F3   F4   FL
    QTest::newRow("F2 meets the left side, F1 the right side")
        << MicroSet{1, 70, 10, 5, 0, -15, 110, 0, 0, 0} << K::FullDirectional << P2At::LeftSide
        << P1At::RightSide << QAt::None << LAt::None;
    QTest::newRow("reverse is built as forward")
        << MicroSet{2, 70, 10, 5, 0, -15, 110, 0, 0, 0} << K::FullDirectional << P2At::LeftSide
        << P1At::RightSide << QAt::None << LAt::None;
    // TL is at R −5 + 10 / tan 70° = −1.360. The 95° line reaches X 10 at R −0.875, to the right
    // of that, so it cuts the top edge; at 110° it gets there at −3.640 and has crossed the left
    // side first.
    QTest::newRow("F2 meets the top") << MicroSet{1, 70, 10, 5, 0, -15, 95, 0, 0, 0}
                                      << K::FullDirectional << P2At::Top << P1At::RightSide
                                      << QAt::None << LAt::None;
    QTest::newRow("F2 empty: the X axis") << MicroSet{1, 70, 10, 5, 0, -10, E, 0, 0, 0}
                                          << K::FullDirectional << P2At::XAxis << P1At::RightSide
                                          << QAt::None << LAt::None;
    // The uncut corner is (8.640, 10). At that R the 60° line is already at 14.96, above the
    // corner, so it ends on the top edge; the 30° line of the next row is at 4.99 and meets the
    // right side.
    QTest::newRow("F1 passes above the top right corner")
        << MicroSet{1, 70, 10, 5, 0, 60, 110, 0, 0, 0} << K::FullDirectional << P2At::LeftSide
        << P1At::Top << QAt::None << LAt::None;
    QTest::newRow("F1 positive meets the right side")
        << MicroSet{1, 70, 10, 5, 0, 30, 110, 0, 0, 0} << K::FullDirectional << P2At::LeftSide
        << P1At::RightSide << QAt::None << LAt::None;
    QTest::newRow("F1 empty: the R axis") << MicroSet{1, 70, 10, 5, 0, E, 110, 0, 0, 0}
                                          << K::FullDirectional << P2At::LeftSide << P1At::RAxis
                                          << QAt::None << LAt::None;
    QTest::newRow("F3 tilt") << MicroSet{1, 70, 10, 5, 0, -15, 110, -20, 0, 0}
                             << K::FullDirectional << P2At::LeftSide << P1At::RightSide
                             << QAt::None << LAt::None;
    QTest::newRow("F3 tilt, F1 cuts the tilted top")
        << MicroSet{1, 70, 10, 5, 0, 60, 110, -20, 0, 0} << K::FullDirectional << P2At::LeftSide
        << P1At::Top << QAt::None << LAt::None;
    QTest::newRow("F4 steeper than F") << MicroSet{1, 70, 10, 5, 0, -15, 110, 0, 80, 0}
                                       << K::FullDirectional << P2At::LeftSide
                                       << P1At::RightSide << QAt::None << LAt::None;
    QTest::newRow("F4 below F") << MicroSet{1, 70, 10, 8, 0, -15, 110, 0, 55, 0}
                                << K::FullDirectional << P2At::LeftSide << P1At::RightSide
                                << QAt::None << LAt::None;
    // A = 1.2 / tan 30° = 2.078 exceeds R 2, but the 80° side leans out to 2 + 1.2 / tan 80° =
    // 2.212 at that height. The check must therefore compare with the side at X and not with R.
    QTest::newRow("A beyond R yet inside the right side")
        << MicroSet{1, 30, 1.2f, 2, 0, -10, 110, 0, 80, 0} << K::FullDirectional
        << P2At::Top << P1At::RightSide << QAt::None << LAt::None;
    QTest::newRow("upright sides, tilted top") << MicroSet{1, 70, 10, 5, 0, -15, 150, -20, 90, 0}
                                               << K::FullDirectional << P2At::LeftSide
                                               << P1At::RightSide << QAt::None << LAt::None;
    QTest::newRow("non-directional") << MicroSet{3, 70, 10, 5, 0, E, E, -10, 0, 0}
                                     << K::FullNonDir << P2At::XAxis << P1At::RAxis << QAt::None
                                     << LAt::None;
    QTest::newRow("load: Q on the right side, L on the F1 line")
        << MicroSet{1, 70, 10, 5, 3, -15, 110, 0, 0, 30} << K::FullDirLoad << P2At::LeftSide
        << P1At::RightSide << QAt::RightSide << LAt::F1Line;
    // The load line reaches X 10 at R 3.640, before the corner at 6.763, so Q lies on the top and
    // replaces the corner.
    QTest::newRow("load: Q on the top") << MicroSet{1, 80, 10, 5, 2, -10, 110, 0, 0, 70}
                                        << K::FullDirLoad << P2At::LeftSide << P1At::RightSide
                                        << QAt::Top << LAt::F1Line;
    QTest::newRow("load: Q on the tilted top") << MicroSet{1, 80, 10, 5, 2, -10, 110, -10, 0, 70}
                                               << K::FullDirLoad << P2At::LeftSide
                                               << P1At::RightSide << QAt::Top << LAt::F1Line;
    QTest::newRow("load: Rн left of A under a steep top")
        << MicroSet{1, 70, 10, 8, 3, -10, 110, -45, 0, 65} << K::FullDirLoad << P2At::Top
        << P1At::RightSide << QAt::Top << LAt::F1Line;
    // F1 is so close to zero that P1 is expected on the R axis as if it were empty, yet the
    // negative value still permits the load cut.
    QTest::newRow("load: F1 within ε below 0, L on the R axis")
        << MicroSet{1, 70, 10, 5, 3, -6e-5f, 110, 0, 0, 30} << K::FullDirLoad << P2At::LeftSide
        << P1At::RAxis << QAt::RightSide << LAt::RAxis;
    // The F1 line meets the right side at R 3.666, left of Rн 4.5. The vertical at Rн therefore
    // runs into the right side first, at (4.5, −1.374), and P1 remains a separate vertex.
    QTest::newRow("load: L on the right side, corner kept")
        << MicroSet{1, 70, 10, 5, 4.5f, -45, 110, 0, 0, 50} << K::FullDirLoad << P2At::LeftSide
        << P1At::RightSide << QAt::Top << LAt::RightSide;
    // At Rн 3 the F1 line is at −2.517, below the mirrored load line at −1.732. The notch
    // therefore turns along the mirrored line and ends on the right side at (4.132, −2.385).
    QTest::newRow("load: F1 steeper than the load, L on the mirrored load line")
        << MicroSet{1, 70, 10, 5, 3, -40, 110, 0, 0, 30} << K::FullDirLoad << P2At::LeftSide
        << P1At::RightSide << QAt::RightSide << LAt::Mirrored;
    // The right side passes Rн 14 at −0.577, far above the mirrored load line at −8.083, so the
    // vertical stops on the side. The load line is parallel to that side here, which leaves only
    // the top for Q.
    QTest::newRow("load: F1 steeper, shallow right side, L on it")
        << MicroSet{1, 70, 10, 15, 14, -40, 110, 0, 30, 30} << K::FullDirLoad << P2At::LeftSide
        << P1At::RightSide << QAt::Top << LAt::RightSide;
    QTest::newRow("load, non-directional: Rн at R") << MicroSet{3, 70, 10, 5, 5, -10, E, 0, 0, 30}
                                                    << K::FullNonDirLoad << P2At::XAxis
                                                    << P1At::RAxis << QAt::RightSide
                                                    << LAt::RightSide;
    QTest::newRow("load, non-directional: shallow right side, L on it")
        << MicroSet{3, 70, 10, 15, 14, -10, E, 0, 30, 30} << K::FullNonDirLoad << P2At::XAxis
        << P1At::RAxis << QAt::Top << LAt::RightSide;
    // The right side and the vertical at Rн are parallel and almost coincide, so they have no
    // usable crossing; L is expected at (Rн, 0) instead.
    QTest::newRow("load: Rн within ε of R, upright right side")
        << MicroSet{1, 70, 10, 5, 4.99996f, -10, 110, 0, 90, 30} << K::FullDirLoad
        << P2At::Top << P1At::RightSide << QAt::RightSide << LAt::SideFoot;
    QTest::newRow("load, non-directional: Rн within ε of R, upright right side")
        << MicroSet{3, 70, 10, 5, 4.99996f, -10, E, 0, 90, 30} << K::FullNonDirLoad
        << P2At::XAxis << P1At::RAxis << QAt::RightSide << LAt::SideFoot;
    QTest::newRow("load, non-directional: mirrored load line")
        << MicroSet{3, 70, 10, 5, 3, -10, E, 0, 0, 30} << K::FullNonDirLoad << P2At::XAxis
        << P1At::RAxis << QAt::RightSide << LAt::Mirrored;
    // By hand: tan 80 = 5.67128, tan 30 = 0.57735. The right side meets the
    // mirrored load line at R = 20 / (0.57735 / 5.67128 + 1) = 18.1521, height
    // −10.4801, below the lower edge at −10; the true L is where that line
    // crosses the edge, (10 / 0.57735, −10) = (17.3205, −10), left of
    // −TL = (20 − 10 / 5.67128, −10) = (18.2367, −10).
    QTest::newRow("load, non-directional: mirrored load line leaves through the lower edge")
        << MicroSet{3, 80, 10, 20, 5, -10, E, 0, 0, 30} << K::FullNonDirLoad << P2At::XAxis
        << P1At::RAxis << QAt::Top << LAt::LowerEdge;
  }

  // Rebuilds the expected outline from the row's settings: left boundary, upper right corner, load
  // cut, then P1. The order matters because the cut may still replace the P1 found earlier.
  // Intersections are taken only inside the selected case, since the lines of another case may be
  // parallel.
  void microFull() {
    QFETCH(MicroSet, set);
    QFETCH(MicroOutline, kind);
    QFETCH(P2At, p2);
    QFETCH(P1At, p1);
    QFETCH(QAt, q);
    QFETCH(LAt, l);
    TShablonMicro s = MicroStage(set);
    QVERIFY(CalcMicro(s, SmeshOhm));
    QCOMPARE(int(s.Valid), 1);
    QCOMPARE(s.MainKind, kind);
    const MicroCopy& c = s.Main;
    const bool dir = set.napr != NaprNonDir;
    // F4 above 7e-5 gives the slope of both sides; anything lower, zero included, falls back to F.
    const double Fr = set.F4 > 7e-5 ? set.F4 : set.F;
    const double X = set.X, R = set.R, Rn = set.RL;
    const Line flat{{0, X}, 0}, right{{R, 0}, Fr}, left{{-R, 0}, Fr};
    const Pt a = Meet({{0, 0}, set.F}, flat);
    // The tilted top turns about A, not about the X axis. Left of A the edge stays level, which is
    // why TL and a P2 on the top are taken from flat.
    const Line top{a, set.F3};
    const Line f1{{0, 0}, set.F1}, f2{{0, 0}, set.F2}, load{{0, 0}, set.FL},
        mirrored{{0, 0}, -set.FL}, atRn{{Rn, 0}, 90};

    QVERIFY(Near(c.A, a.r));
    // Upper left corner and the left boundary.
    Pt tl = Meet(left, flat), p2pt;
    if (dir) {
      switch (p2) {
        case P2At::LeftSide: p2pt = Meet(f2, left); break;
        // The F2 line cuts the corner away, so both vertices become one point.
        case P2At::Top: tl = p2pt = Meet(f2, flat); break;
        case P2At::XAxis: tl = p2pt = Pt{0, X}; break;
      }
      CHECK_PT("P2", c.P2R, c.P2Y, p2pt);
      QVERIFY2(p2pt.x <= X + 1e-6, "P2 must not lie above the top");
    }
    CHECK_PT("TL", c.TLR, c.TLY, tl);

    // Upper right corner: on the top edge, where the right side, the F1 line
    // or the load line ends it.
    Pt tr = Meet(top, right);
    // Stands when the F1 line gives no crossing, as with an empty F1.
    Pt p1pt{R, 0};
    if (dir) {
      if (p1 == P1At::RightSide) p1pt = Meet(f1, right);
      if (p1 == P1At::Top) tr = p1pt = Meet(f1, top);
    }
    Pt qpt;
    // The corner to the right of the load line is removed, so TR and Q must come out equal.
    if (q == QAt::Top) tr = qpt = Meet(load, top);
    if (q == QAt::RightSide) qpt = Meet(load, right);
    CHECK_PT("TR", c.TRR, c.TRY, tr);
    // Holds for each kind of right end, so it also catches a corner that slid off a tilted top.
    CHECK_ON("TR", c.TRR, c.TRY, top);

    if (q != QAt::None) {
      CHECK_PT("Q", c.QR, c.QY, qpt);
      // Upper end of the vertical part of the notch: the height of the load line at Rн, for
      // example 3·tan 30° = 1.732.
      const Pt yl = Meet(load, atRn);
      QVERIFY(Near(c.YL, yl.x));
      Pt lpt;
      switch (l) {
        case LAt::F1Line: lpt = Meet(f1, atRn); break;
        case LAt::RAxis: lpt = {Rn, 0}; break;
        case LAt::RightSide: lpt = Meet(right, atRn); break;
        case LAt::Mirrored: lpt = Meet(mirrored, right); break;
        case LAt::SideFoot: lpt = {Rn, 0}; break;
        case LAt::LowerEdge:
          lpt = Meet(mirrored, {{0, -X}, 0});
          // The right side would be met only below the edge, and the
          // crossing lies left of the corner −TL.
          QVERIFY(Meet(mirrored, right).x < -X);
          // By symmetry −TL is the lower right corner of a non-directional outline, so a crossing
          // left of it lies on the lower edge proper.
          QVERIFY(lpt.r < -tl.r);
          // The numbers worked by hand for the one row of this kind.
          QVERIFY(Near(lpt.r, 17.320508) && Near(lpt.x, -10));
          break;
        case LAt::None: break;
      }
      CHECK_PT("L", c.LR, c.LY, lpt);
      const bool onMirrored = l == LAt::Mirrored || l == LAt::LowerEdge;
      // ML is the height at which the vertical at Rн ends. When L has moved on along the mirrored
      // line, that height is −YL, not L's own; in the other cases L itself lies at Rн.
      QVERIFY(Near(c.ML, onMirrored ? -yl.x : lpt.x));
      // L replaces the lower right vertex when it lies on the F1 line or on
      // the R axis.
      if (dir && (l == LAt::F1Line || l == LAt::RAxis)) p1pt = lpt;
    }
    if (dir) CHECK_PT("P1", c.P1R, c.P1Y, p1pt);
  }

  // A non-directional outline has no P1; whatever P1 held before must not
  // decide where its notch ends.
  void microNonDirIgnoresOldP1() {
    // Same settings as the non-directional row with the shallow right side, where L is (14,
    // −0.577).
    const MicroSet set{3, 70, 10, 15, 14, -10, E, 0, 30, 30};
    TShablonMicro fresh = MicroStage(set);
    QVERIFY(CalcMicro(fresh, SmeshOhm));
    // One value left of Rн 14, one equal to it and one beyond it, covering each outcome of a
    // comparison with Rн.
    for (float oldP1R : {-50.f, 14.f, 100.f}) {
      TShablonMicro s = MicroStage(set);
      s.Main.P1R = oldP1R;
      QVERIFY(CalcMicro(s, SmeshOhm));
      QCOMPARE(s.Main.LR, fresh.Main.LR);
      QCOMPARE(s.Main.LY, fresh.Main.LY);
      QCOMPARE(s.Main.ML, fresh.Main.ML);
    }
  }

  // A worked example, by hand: F 70, X 10, R 5, F1 -15, F2 110 (F4 = 0 takes
  // the right side at F). tan 70 · tan 20 = 1, so P2.Y = (10 + 1.36030·2.74748)/2.
  void microHandWorked() {
    TShablonMicro s = MicroStage({1, 70, 10, 5, 0, -15, 110, 0, 0, 0});
    QVERIFY(CalcMicro(s, SmeshOhm));
    const MicroCopy& c = s.Main;
    QVERIFY(Near(c.A, 3.639702));
    CHECK_PT("TR", c.TRR, c.TRY, (Pt{8.639702, 10}));
    CHECK_PT("TL", c.TLR, c.TLY, (Pt{-1.360298, 10}));
    // 110° is 180° − 70°, so the F2 line and the left side have opposite slopes. They meet halfway
    // between R −5 and 0.
    CHECK_PT("P2", c.P2R, c.P2Y, (Pt{-2.5, 6.868694}));
    // R = 5 / (1 + tan 15° / tan 70°) = 5 / 1.09753 = 4.5557, and the height is −4.5557·tan 15°.
    CHECK_PT("P1", c.P1R, c.P1Y, (Pt{4.555703, -1.220697}));
  }

  // The load cut is made only when every condition allows it; otherwise the
  // load fields are left alone.
  void microNoCut_data() {
    // Each row breaks one condition of the cut and keeps an outline that can still be built. F1
    // positive stays a full outline because F2 is above 90.
    QTest::addColumn<MicroSet>("set");
    QTest::newRow("FL 0") << MicroSet{1, 70, 10, 5, 3, -15, 110, 0, 0, 0};
    QTest::newRow("Rн 0") << MicroSet{1, 70, 10, 5, 0, -15, 110, 0, 0, 30};
    // Counterpart of the 4.99996 rows in microFull: a deviation of 1e-4 above R is already too
    // much.
    QTest::newRow("Rн just beyond R + ε") << MicroSet{1, 70, 10, 5, 5.0001f, -15, 110, 0, 0, 30};
    QTest::newRow("Rн beyond R") << MicroSet{1, 70, 10, 5, 6, -15, 110, 0, 0, 30};
    QTest::newRow("FL equal to F") << MicroSet{1, 70, 10, 5, 3, -15, 110, 0, 0, 70};
    QTest::newRow("F1 positive") << MicroSet{1, 70, 10, 5, 3, 10, 110, 0, 0, 30};
    QTest::newRow("F1 empty") << MicroSet{1, 70, 10, 5, 3, E, 110, 0, 0, 30};
  }

  void microNoCut() {
    QFETCH(MicroSet, set);
    TShablonMicro s = MicroStage(set);
    // Markers in three of the load fields. If the cut were tried and dropped halfway, one of them
    // could be overwritten.
    s.Main.QR = s.Main.LY = s.Main.YL = 99;
    QVERIFY(CalcMicro(s, SmeshOhm));
    QCOMPARE(s.MainKind, MicroOutline::FullDirectional);
    QCOMPARE(s.Main.QR, 99.f);
    QCOMPARE(s.Main.LY, 99.f);
    QCOMPARE(s.Main.YL, 99.f);
  }

  void microImpossible_data() {
    QTest::addColumn<MicroSet>("set");
    QTest::newRow("X empty") << MicroSet{1, 70, E, 5, 0, -15, 110, 0, 0, 0};
    QTest::newRow("R empty") << MicroSet{1, 70, 10, E, 0, -15, 110, 0, 0, 0};
    QTest::newRow("F empty") << MicroSet{1, E, 10, 5, 0, -15, 110, 0, 0, 0};
    // A = 10 / tan 30° = 17.32, but the right side is only at 2 + 10 / tan 80° = 3.76 at that
    // height, so the F line would leave the outline before its top.
    QTest::newRow("A right of a steeper right side")
        << MicroSet{1, 30, 10, 2, 0, -10, 110, 0, 80, 0};
    // The right side (through (2, 0) at 80°) meets the F line 2.5712 from the
    // origin; (A, X) lies 2.6 out, at R 2.2517 against the side's 2.2292.
    // With X 1.2 (2.4 out) the same stage is valid (microFull).
    QTest::newRow("A just right of a steeper right side")
        << MicroSet{1, 30, 1.3f, 2, 0, -10, 110, 0, 80, 0};
    // The left side at 20° reaches X 10 at R −2 + 27.47 = 25.47, far to the right of A at 1.76.
    QTest::newRow("A left of the left side") << MicroSet{1, 80, 10, 2, 0, -10, 110, 0, 20, 0};
    // The F1 line would cross the top at 1.763, left of A at 3.640, leaving no top edge between A
    // and the corner.
    QTest::newRow("F1 above the corner and above F")
        << MicroSet{1, 70, 10, 5, 0, 80, 110, 0, 0, 0};
    // The load line is at 6·tan 60° = 10.39 when it reaches Rн, above the top at 10, so the notch
    // would have no start inside the outline.
    QTest::newRow("load line at Rн reaches X") << MicroSet{1, 70, 10, 8, 6, -10, 110, 0, 0, 60};
    // The load point at 5.9·tan 59° = 9.82 is below X 10, yet the tilted top has dropped to 10 −
    // (5.9 − 3.64)·tan 20° = 9.18 there. Comparing with X alone would accept it.
    QTest::newRow("load point above the tilted top")
        << MicroSet{1, 70, 10, 8, 5.9f, -10, 110, -20, 0, 59};
  }

  void microImpossible() {
    QFETCH(MicroSet, set);
    TShablonMicro s = MicroStage(set);
    QVERIFY(!CalcMicro(s, SmeshOhm));
    QCOMPARE(int(s.Valid), 0);
  }

  // Every line of the full construction passes through the origin or scales
  // with the lengths, so the extended and compressed copies are the main
  // outline scaled about the origin.
  void microFullCopiesScale_data() {
    QTest::addColumn<MicroSet>("set");
    QTest::newRow("directional, tilted") << MicroSet{1, 70, 10, 5, 0, -15, 110, -20, 80, 0};
    QTest::newRow("directional with load") << MicroSet{1, 70, 10, 5, 3, -15, 110, 0, 0, 30};
    QTest::newRow("non-directional with load") << MicroSet{3, 70, 10, 5, 3, -10, E, 0, 0, 30};
  }

  // The scaled lengths are checked first, then the kinds, then the vertices. Angles do not scale,
  // so a copy must choose the same edges as the main outline.
  void microFullCopiesScale() {
    QFETCH(MicroSet, set);
    const float Ko = 1.4f, Ks = 2.5f;
    TShablonMicro s = MicroStage(set, Ko, Ks);
    QVERIFY(CalcMicro(s, SmeshOhm));
    QVERIFY(Near(s.RasshX, Ko * set.X) && Near(s.RasshR, Ko * set.R) &&
            Near(s.RasshRL, Ko * set.RL));
    QVERIFY(Near(s.SgatX, set.X / Ks) && Near(s.SgatR, set.R / Ks) &&
            Near(s.SgatRL, set.RL / Ks));
    QCOMPARE(s.RasshKind, s.MainKind);
    QCOMPARE(s.SgatKind, s.MainKind);
    const QVector<float> m = Fields(s.Main), e = Fields(s.Rassh), c = Fields(s.Sgat);
    const bool load = s.MainKind == MicroOutline::FullDirLoad ||
                      s.MainKind == MicroOutline::FullNonDirLoad;
    const bool dir = set.napr != NaprNonDir;
    for (int i = 0; i < 15; ++i) {
      if (!dir && (i >= 5 && i <= 8)) continue;  // P2, P1 are not built
      // Without a load cut these fields are not written, so their contents say nothing about
      // scaling.
      if (!load && i >= 9) continue;
      QVERIFY2(Near(e[i], Ko * m[i]) && Near(c[i], m[i] / Ks), qPrintable(QString::number(i)));
    }
  }

  // Coefficients never entered (or zero, which would divide the compressed
  // copy by zero) do not scale the copies.
  void emptyCoefficientsActAsOne() {
    // Empty and zero take the same path. Both coefficients are given the same value, so both
    // copies must equal the main one, load fields included.
    for (float k : {E, 0.f}) {
      TShablonPDE p = PDEStage({60, 10, 0, 2, .8f, .3f, .3f, .8f, 0, 0}, k, k);
      QVERIFY(CalcPDE(p, SmeshOhm, SmeshFraction));
      QCOMPARE(Fields(p.Rassh), Fields(p.Main));
      QCOMPARE(Fields(p.Sgat), Fields(p.Main));
      TShablonMicro m = MicroStage({1, 70, 10, 5, 3, -15, 110, 0, 0, 30}, k, k);
      QVERIFY(CalcMicro(m, SmeshOhm));
      QCOMPARE(Fields(m.Rassh), Fields(m.Main));
      QCOMPARE(Fields(m.Sgat), Fields(m.Main));
    }
  }

  // ------------------------------------------------------ CalcHkiGeometry
  void calcAllStages() {
    // The units come from the model here rather than from arguments, so they are set to values
    // that change the outcome of the stages below.
    Model model;
    model.SmeshEllipse = SmeshPercent;
    model.SmeshPDEb = SmeshOhm;
    auto e = std::make_unique<TShablonEllipse>(EllipseStage(1, 60, 10, 0, 20));
    // Starts from 0 so that the later 1 shows the stage was reached. The raw pointer is taken
    // before the move; the model owns the record afterwards and must outlive its use.
    e->Valid = 0;
    TShablonEllipse* ep = e.get();
    model.AddZashita(QStringLiteral("a"), QStringLiteral("1"), std::move(e));

    // b1 of 4 is left of the tip at R 5 only if read as ohms. Taken as a fraction it would be 40
    // and the stage would be possible.
    auto p = std::make_unique<TShablonPDE>(PDEStage({60, 10, 0, 0, 4, 3, 3, 8, 0, 0}));
    TShablonPDE* pp = p.get();
    model.AddZashita(QStringLiteral("b"), QStringLiteral("2"), std::move(p));
    // A second stage in the same protection, and one whose code does not
    // match its record.
    auto m = std::make_unique<TShablonMicro>(MicroStage({1, 70, 10, 5, 0, -15, 110, 0, 0, 0}));
    TShablonMicro* mp = m.get();
    // Appended directly to the protection just added, so the walk has to cover every stage of a
    // protection and not just its first.
    model.ZashitaList.back()->Stupeni.push_back({QStringLiteral("3"), std::move(m)});
    auto odd = std::make_unique<TShablonPDE>();
    odd->Valid = 0;
    TBaseStupenData* oddp = odd.get();
    model.ZashitaList.back()->Stupeni.push_back({QStringLiteral("1"), std::move(odd)});
    auto unknown = std::make_unique<TShablonMicro>();
    unknown->Valid = 0;
    TBaseStupenData* unknownp = unknown.get();
    model.ZashitaList.back()->Stupeni.push_back({QStringLiteral("7"), std::move(unknown)});
    // Direction 0 is unknown and produces the one message. It is placed last, so its arrival also
    // shows that the odd stages before it did not stop the walk.
    auto bad = std::make_unique<TShablonEllipse>(EllipseStage(0, 60, 10, 0, 0));
    model.AddZashita(QStringLiteral("c"), QStringLiteral("1"), std::move(bad));

    MessageRecorder msg;
    CalcHkiGeometry(model, msg);
    QCOMPARE(int(ep->Valid), 1);
    CHECK_PT("offset in percent", ep->OffR, ep->OffX, (Pt{-1, -1.732051}));
    QCOMPARE(int(pp->Valid), 0);  // b1 left of the tip
    QCOMPARE(int(mp->Valid), 1);
    QCOMPARE(mp->MainKind, MicroOutline::FullDirectional);
    // Both records began with Valid 0 and must end with 1, although their codes do not select a
    // calculation for the record they hold.
    QCOMPARE(int(oddp->Valid), 1);
    QCOMPARE(int(unknownp->Valid), 1);
    // The exact list also shows that neither the impossible PDE stage nor the mismatched codes
    // raise a message.
    QCOMPARE(msg.texts(), QStringList{QStringLiteral("Неизвестное значение направленности")});
  }
};

// Supplies a main without an application object, since nothing here needs an event loop. The moc
// include that follows is required because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestGeometry)
#include "test_geometry.moc"
