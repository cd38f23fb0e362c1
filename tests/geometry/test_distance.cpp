// Containment and signed distance of points against each outline kind,
// worked by hand (distances to the lines each edge lies on).

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "geometry/distance.h"
#include "geometry/geometry.h"

namespace {

const float E = EmptyValue;

// F 70, X 10, R 5, F1 −15, F2 110 (the right side at F): vertices O,
// P2 (−2.5, 6.8687), TL (−1.3603, 10), (A, X) = (3.6397, 10),
// TR (8.6397, 10), P1 (4.5557, −1.2207).
TShablonMicro Micro(int napr, float F1, float F2, float Rn, float FL) {
  TShablonMicro s;
  s.Napr = std::uint8_t(napr);
  s.Fmch = 70;
  s.X = 10;
  s.R = 5;
  s.RL = Rn;
  s.F1 = F1;
  s.F2 = F2;
  s.FL = FL;
  s.Krassh = s.Ksgat = 1;
  return s;
}

// Distance from (u, v), u, v ≥ 0, to the ellipse (a cos θ, b sin θ), by
// brute force in long double: the nearest of 10 000 samples of the first
// quadrant (where the nearest point of such a point lies), then golden-section
// search a sampling step either side (the squared distance is unimodal there).
long double BruteEllipseDistance(long double a, long double b, long double u, long double v) {
  auto d2 = [&](long double t) {
    const long double x = a * std::cos(t) - u, y = b * std::sin(t) - v;
    return x * x + y * y;
  };
  constexpr int n = 10000;
  const long double pi = 3.141592653589793238462643383279502884L, step = pi / 2 / n;
  long double bestT = 0, best = d2(0);
  for (int i = 1; i <= n; ++i) {
    const long double t = i * step, e = d2(t);
    if (e < best) {
      best = e;
      bestT = t;
    }
  }
  long double lo = std::max(0.0L, bestT - step), hi = std::min(pi / 2, bestT + step);
  const long double gr = (std::sqrt(5.0L) - 1) / 2;
  for (int i = 0; i < 120; ++i) {
    const long double m1 = hi - gr * (hi - lo), m2 = lo + gr * (hi - lo);
    if (d2(m1) < d2(m2))
      hi = m2;
    else
      lo = m1;
  }
  return std::sqrt(std::min(best, d2((lo + hi) / 2)));
}

}  // namespace

class TestDistance : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void polygon_data() {
    QTest::addColumn<int>("napr");
    QTest::addColumn<float>("F1");
    QTest::addColumn<float>("F2");
    QTest::addColumn<float>("Rn");
    QTest::addColumn<float>("FL");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("want");  // signed distance
    // Inside, nearest to the F2 line: 5·|cos 110°|.
    QTest::newRow("inside, F2 line nearest") << 1 << -15.f << 110.f << 0.f << 0.f << 0.0 << 5.0
                                             << -1.710101;
    QTest::newRow("outside above the top") << 1 << -15.f << 110.f << 0.f << 0.f << 0.0 << 12.0 << 2.0;
    QTest::newRow("on the vertex TR") << 1 << -15.f << 110.f << 0.f << 0.f << 8.639702 << 10.0 << 0.0;
    QTest::newRow("on the top edge") << 1 << -15.f << 110.f << 0.f << 0.f << 1.0 << 10.0 << 0.0;
    // Beyond the corner TR the nearest boundary point is the corner itself.
    QTest::newRow("outside, nearest the corner TR")
        << 1 << -15.f << 110.f << 0.f << 0.f << 11.639702 << 14.0 << 5.0;
    QTest::newRow("reverse mirrors the zone") << 2 << -15.f << 110.f << 0.f << 0.f << 0.0 << -5.0
                                              << -1.710101;
    // Mirrored, (0, 5) is (0, −5) against the forward zone: below it, nearest
    // the F1 line at −15°, 5·cos 15° away.
    QTest::newRow("reverse: the forward point is outside")
        << 2 << -15.f << 110.f << 0.f << 0.f << 0.0 << 5.0 << 4.829629;
    // Non-directional: the sides through (±5, 0) at 70° are 5·sin 70° away.
    QTest::newRow("non-directional, at the origin") << 3 << -10.f << E << 0.f << 0.f << 0.0 << 0.0
                                                    << -4.698463;
    QTest::newRow("non-directional, below the origin")
        << 3 << -10.f << E << 0.f << 0.f << 0.0 << -9.0 << -1.0;
    // In the load notch (R ≥ 3 between ±30°): 1 from its upright edge.
    QTest::newRow("load cut: in the notch") << 1 << -15.f << 110.f << 3.f << 30.f << 4.0 << 0.5 << 1.0;
    QTest::newRow("load cut: left of the notch") << 1 << -15.f << 110.f << 3.f << 30.f << 2.5 << 0.5
                                                 << -0.5;
  }

  void polygon() {
    QFETCH(int, napr);
    QFETCH(float, F1);
    QFETCH(float, F2);
    QFETCH(float, Rn);
    QFETCH(float, FL);
    QFETCH(double, r);
    QFETCH(double, x);
    QFETCH(double, want);
    TShablonMicro s = Micro(napr, F1, F2, Rn, FL);
    QVERIFY(CalcMicro(s, SmeshOhm));
    const StageOutline o = BuildStageOutline(s, KindMicro, StageCopy::Main);
    QCOMPARE(o.shape, OutlineShape::Polygon);
    const double d = SignedDistance(o, {r, x});
    QVERIFY2(std::fabs(d - want) < 2e-5, qPrintable(QString::number(d, 'g', 9)));
    // On the boundary the stored single-precision vertices decide the side.
    if (std::fabs(want) > 1e-5) QCOMPARE(OutlineContains(o, {r, x}), want < 0);
  }

  // Circles and ellipses against the exact curve.
  void ellipse_data() {
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("want");
    QTest::newRow("circle, outside") << 5.0 << 5.0 << 90.0 << 0.0 << 12.0 << 2.0;
    QTest::newRow("circle, centre") << 5.0 << 5.0 << 90.0 << 0.0 << 5.0 << -5.0;
    QTest::newRow("circle, on it") << 5.0 << 5.0 << 90.0 << 3.0 << 9.0 << 0.0;
    // Major axis along 90° from (0, 5): a 6, b 3 about the centre.
    QTest::newRow("ellipse, beyond the minor end") << 6.0 << 3.0 << 90.0 << 5.0 << 5.0 << 2.0;
    QTest::newRow("ellipse, beyond the major end") << 6.0 << 3.0 << 90.0 << 0.0 << 15.0 << 4.0;
    QTest::newRow("ellipse, centre: the minor end is nearest") << 6.0 << 3.0 << 90.0 << 0.0 << 5.0
                                                               << -3.0;
    // Inside on the major axis 4 from the centre: the nearest point is
    // (6·q, 3·√(1 − q²)) with q = 6·4 / (6² − 3²) = 24/27, at distance
    // √((5.3333 − 4)² + 1.3744²) = 1.9149.
    QTest::newRow("ellipse, inside on the major axis") << 6.0 << 3.0 << 90.0 << 0.0 << 9.0
                                                       << -1.914854;
  }

  void ellipse() {
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, angle);
    QFETCH(double, r);
    QFETCH(double, x);
    QFETCH(double, want);
    StageOutline o;
    o.shape = OutlineShape::Ellipse;
    o.centre = {0, 5};
    o.semiMajor = a;
    o.semiMinor = b;
    o.angleDeg = angle;
    const double d = SignedDistance(o, {r, x});
    QVERIFY2(std::fabs(d - want) < 1e-6, qPrintable(QString::number(d, 'g', 9)));
  }

  // Flat ellipses against a brute force in long double: the nearest of a
  // dense sampling of the curve, refined by golden-section search about it.
  // Near both ends of the major axis, the centre and the foci, inside and
  // outside, and on the axes.
  void flatEllipseAgainstBruteForce_data() {
    QTest::addColumn<double>("ratio");  // b / a
    for (double k : {0.01, 0.02, 0.05, 0.1, 0.3, 0.7, 0.999})
      QTest::newRow(qPrintable(QStringLiteral("b/a %1").arg(k))) << k;
  }

  void flatEllipseAgainstBruteForce() {
    QFETCH(double, ratio);
    const double a = 7.5, b = ratio * a;
    const double f = std::sqrt((a - b) * (a + b));
    std::vector<std::pair<double, double>> pts;
    for (double du : {-2e-2, -1e-3, -1e-5, 0.0, 1e-5, 1e-3, 2e-2, 0.3})
      for (double dv : {0.0, 1e-7, 1e-4, 0.3, 1.0, 1.7}) pts.push_back({a * (1 + du), b * dv});  // the end
    for (double dv : {0.0, 1e-6, 0.5, 0.999, 1.0, 1.001, 3.0}) {
      pts.push_back({1e-6 * a, b * dv});  // about the centre
      pts.push_back({f, b * dv});         // over the focus
      pts.push_back({f * 0.999, b * dv});
    }
    for (const auto& [pu, pv] : pts) {
      const long double ref = BruteEllipseDistance(a, b, pu, pv);
      // Both ends of each axis: the four quadrants.
      for (const auto& [u, v] : {std::pair{pu, pv}, {-pu, pv}, {pu, -pv}, {-pu, -pv}}) {
        const double d = DistanceToEllipse(a, b, u, v);
        QVERIFY2(std::fabs(double(d - ref)) <= 4e-15 * a,
                 qPrintable(QStringLiteral("(%1, %2): %3 against %4")
                                .arg(u, 0, 'g', 17).arg(v, 0, 'g', 17).arg(d, 0, 'g', 17)
                                .arg(double(ref), 0, 'g', 17)));
        // The same ellipse turned a quarter (b > a) gives the same distance.
        QCOMPARE(DistanceToEllipse(b, a, v, u), d);
      }
    }
  }

  // Points about the centre of curvature of the major end (u near a − b²/a,
  // v small): there the computed G tells rounding apart over many
  // doubles about the root, and the search must cross that span and still
  // end exact to rounding, alone and in a run of points.
  void nearEndCurvatureCentre_data() {
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("u");
    QTest::addColumn<double>("v");
    QTest::newRow("b/a 0.5, just off the axis") << 9.75 << 4.875 << 7.4099900655239246 << 0.0062548786897358433;
    QTest::newRow("b/a 0.5, off the axis") << 14.40000057220459 << 7.2000002861022949 << 11.329403117836543
                                          << 0.071892409582960504;
    QTest::newRow("b/a 0.5, farther off") << 7.1500000953674316 << 3.5750000476837158 << 5.6294571610186814
                                         << 0.2644366401979048;
    for (double k : {0.01, 0.1, 0.5})
      for (double dv : {1e-9, 1e-4, 0.05}) {
        const double a = 7.5, b = k * a, c = a - b * b / a;
        for (double du : {-1e-3, 0.0, 1e-3})
          QTest::newRow(qPrintable(QStringLiteral("b/a %1, v %2 b, u %3 off").arg(k).arg(dv).arg(du)))
              << a << b << c * (1 + du) << dv * b;
      }
  }

  void nearEndCurvatureCentre() {
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, u);
    QFETCH(double, v);
    const long double ref = BruteEllipseDistance(a, b, u, v);
    const double d = DistanceToEllipse(a, b, u, v);
    QVERIFY2(std::fabs(double(d - ref)) <= 4e-15 * a,
             qPrintable(QStringLiteral("%1 against %2").arg(d, 0, 'g', 17).arg(double(ref), 0, 'g', 17)));
    StageOutline o;
    o.shape = OutlineShape::Ellipse;
    o.semiMajor = a;
    o.semiMinor = b;
    // In a run, beside points that end at once and points far away.
    const std::vector<double> us{u, 0.0, 3 * a, -u, u}, vs{v, 0.0, 2 * b, v, -v};
    std::vector<double> many(us.size());
    PreparedOutline(o).SignedDistances(us.data(), vs.data(), us.size(), many.data());
    for (std::size_t k : {std::size_t(0), std::size_t(3), std::size_t(4)}) QCOMPARE(std::fabs(many[k]), d);
  }

  // The reach of a zone along the ray from the origin: the farthest crossing
  // of the boundary, 0 when the ray misses.
  void rayReach_data() {
    QTest::addColumn<int>("kind");  // 0 polygon (the micro zone above), 1 ellipse, 2 circle
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("want");
    QTest::newRow("polygon, up to the top") << 0 << 0.0 << 1.0 << 10.0;
    // The right side at X 0 lies at R 5.
    QTest::newRow("polygon, along R to the right side") << 0 << 2.0 << 0.0 << 5.0;
    // Along the top edge's direction from below: through TR at 8.6397, 10.
    QTest::newRow("polygon, through the corner TR") << 0 << 8.639702 << 10.0 << std::hypot(8.639702, 10.0);
    QTest::newRow("polygon, behind the origin") << 0 << -1.0 << -1.0 << 0.0;
    // Toward the vertex P1 (given as 0, 0): the lower edge lies on the ray,
    // and the boundary belongs to the zone.
    QTest::newRow("polygon, along the lower edge") << 0 << 0.0 << 0.0 << std::hypot(4.5557, 1.2207);
    // The ellipse a 6, b 3 about (0, 5) along X: on X = 0 it spans
    // R = ±3·√(1 − 25/36).
    QTest::newRow("ellipse, up the major axis") << 1 << 0.0 << 2.0 << 11.0;
    QTest::newRow("ellipse, across at the origin") << 1 << 1.0 << 0.0 << 3 * std::sqrt(11.0 / 36);
    // The zone spans X from −1 to 11 on its axis, the origin inside.
    QTest::newRow("ellipse, downward") << 1 << 0.0 << -1.0 << 1.0;
    QTest::newRow("circle through the origin, downward") << 2 << 1.0 << -5.0 << 0.0;
    QTest::newRow("circle through the origin, up") << 2 << 0.0 << 3.0 << 10.0;
    QTest::newRow("circle through the origin, at 30°") << 2 << 3.0 << std::sqrt(3.0) << 5.0;
    QTest::newRow("circle through the origin, tangent ray") << 2 << 1.0 << 0.0 << 0.0;
  }

  void rayReach() {
    QFETCH(int, kind);
    QFETCH(double, r);
    QFETCH(double, x);
    QFETCH(double, want);
    StageOutline o;
    if (kind == 0) {
      TShablonMicro s = Micro(1, -15.f, 110.f, 0.f, 0.f);
      QVERIFY(CalcMicro(s, SmeshOhm));
      o = BuildStageOutline(s, KindMicro, StageCopy::Main);
    } else {
      o.shape = OutlineShape::Ellipse;
      o.centre = {0, 5};
      o.semiMajor = kind == 1 ? 6 : 5;
      o.semiMinor = kind == 1 ? 3 : 5;
      o.angleDeg = 90;
    }
    const RPoint dir = r == 0 && x == 0 ? o.vertices.back() : RPoint{r, x};
    const double got = PreparedOutline(o).RayReach(dir);
    QVERIFY2(std::fabs(got - want) < 2e-4, qPrintable(QString::number(got, 'g', 9)));
  }

  // Random ellipses over the ratios the panel accepts (0.01 to 1) and random
  // points out to three semi-axes, against the brute force; the run over
  // many points gives the same bits.
  void randomEllipsesAgainstBruteForce() {
    std::mt19937 rng(20261225);
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(rng); };
    for (int e = 0; e < 30; ++e) {
      const double a = uni(0.5, 50), b = a * std::exp(uni(std::log(0.01), 0.0));
      StageOutline o;
      o.shape = OutlineShape::Ellipse;
      o.semiMajor = a;
      o.semiMinor = b;
      const PreparedOutline prep(o);
      std::vector<double> us, vs, many(10);
      for (int k = 0; k < 10; ++k) {
        // Half the points near the curve, where the search is hardest.
        const double t = uni(0, 2 * M_PI), m = k % 2 ? uni(0.98, 1.02) : uni(0, 3);
        us.push_back(m * a * std::cos(t));
        vs.push_back(m * b * std::sin(t) + (k % 4 == 1 ? uni(-1, 1) * 1e-3 * b : 0.0));
      }
      prep.SignedDistances(us.data(), vs.data(), us.size(), many.data());
      for (std::size_t k = 0; k < us.size(); ++k) {
        const long double ref = BruteEllipseDistance(a, b, std::fabs(us[k]), std::fabs(vs[k]));
        const double d = DistanceToEllipse(a, b, us[k], vs[k]);
        QVERIFY2(std::fabs(double(d - ref)) <= 4e-15 * a,
                 qPrintable(QStringLiteral("a %1 b %2 (%3, %4): %5 against %6")
                                .arg(a, 0, 'g', 17).arg(b, 0, 'g', 17).arg(us[k], 0, 'g', 17)
                                .arg(vs[k], 0, 'g', 17).arg(d, 0, 'g', 17).arg(double(ref), 0, 'g', 17)));
        QCOMPARE(std::fabs(many[k]), d);
      }
    }
  }

  // A run over many points gives, bit for bit, what one point at a time
  // gives: more points than one block, a count that leaves a part-filled
  // group of lanes, and the points where the ellipse search ends early (the
  // centre, the axes, the curve itself).
  void runMatchesSinglePoints_data() {
    QTest::addColumn<int>("kind");  // 0 ellipse, 1 circle, 2 polygon, 3 polygon with a load cut, 4 flat ellipse
    QTest::addColumn<int>("count");
    for (int count : {3, 257, 1031}) {
      const QByteArray n = QByteArray::number(count);
      QTest::newRow("ellipse, " + n) << 0 << count;
      QTest::newRow("circle, " + n) << 1 << count;
      QTest::newRow("polygon, " + n) << 2 << count;
      QTest::newRow("polygon with a load cut, " + n) << 3 << count;
      QTest::newRow("flat ellipse, " + n) << 4 << count;
    }
  }

  void runMatchesSinglePoints() {
    QFETCH(int, kind);
    QFETCH(int, count);
    StageOutline o;
    if (kind <= 1 || kind == 4) {
      o.shape = OutlineShape::Ellipse;
      o.centre = {1, 5};
      o.semiMajor = 6;
      o.semiMinor = kind == 0 ? 2.5 : kind == 4 ? 0.06 : 6;
      o.angleDeg = 72;
    } else {
      TShablonMicro s = Micro(1, -15.f, 110.f, kind == 3 ? 3.f : 0.f, kind == 3 ? 30.f : 0.f);
      QVERIFY(CalcMicro(s, SmeshOhm));
      o = BuildStageOutline(s, KindMicro, StageCopy::Main);
      QCOMPARE(o.shape, OutlineShape::Polygon);
    }
    // The special points first, then a spiral out to well beyond the zone.
    std::vector<RPoint> pts{o.centre, {o.centre.r + 1e-300, o.centre.x}, {0, 0}, {8.639702, 10}};
    const double c = std::cos(72 * M_PI / 180), sn = std::sin(72 * M_PI / 180);
    for (double t : {-9.0, -6.0, -3.0, 3.0, 6.0, 9.0}) {
      pts.push_back({1 + t * c, 5 + t * sn});           // on the major axis
      pts.push_back({1 - t * sn / 2.4, 5 + t * c / 2.4});  // on the minor axis
    }
    for (double th = 0; th < 2 * M_PI; th += M_PI / 7)
      pts.push_back({1 + 6 * std::cos(th) * c - 2.5 * std::sin(th) * sn,
                     5 + 6 * std::cos(th) * sn + 2.5 * std::sin(th) * c});  // on the curve
    for (int i = 0; pts.size() < std::size_t(count); ++i) {
      const double a = i * 2.399963, rad = 0.05 * i;
      pts.push_back({1 + rad * std::cos(a), 5 + rad * std::sin(a)});
    }
    pts.resize(std::size_t(count));
    std::vector<double> r, x;
    for (const RPoint& p : pts) {
      r.push_back(p.r);
      x.push_back(p.x);
    }
    const PreparedOutline prep(o);
    std::vector<double> many(pts.size());
    std::vector<unsigned char> in(pts.size());
    prep.SignedDistances(r.data(), x.data(), pts.size(), many.data());
    prep.ContainsMany(r.data(), x.data(), pts.size(), in.data());
    for (std::size_t j = 0; j < pts.size(); ++j) {
      const double one = prep.SignedDistance(pts[j]);
      QVERIFY2(many[j] == one, qPrintable(QStringLiteral("point %1 (%2, %3): %4 against %5")
                                              .arg(j).arg(pts[j].r).arg(pts[j].x)
                                              .arg(many[j], 0, 'g', 17).arg(one, 0, 'g', 17)));
      QCOMPARE(in[j] != 0, prep.Contains(pts[j]));
    }
  }

  // A point of shape None has no distance and is in nothing.
  void noOutline() {
    const StageOutline none;
    QVERIFY(std::isnan(SignedDistance(none, {0, 0})));
    QVERIFY(!OutlineContains(none, {0, 0}));
  }
};

QTEST_APPLESS_MAIN(TestDistance)
#include "test_distance.moc"
