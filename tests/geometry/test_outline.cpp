// Every outline the construction builds against its zone by definition: the
// polygon is simple and clockwise, and its area equals that of the
// intersection of the half-planes of its sides and lines (less the load
// notch); copies that have no zone are marked as not drawable.

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>
#include <utility>

#include "geometry/distance.h"
#include "geometry/geometry.h"
#include "geometry/outline.h"
#include "geometry/zone.h"
#include "tests/common/messagerecorder.h"

namespace {

const float E = EmptyValue;
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

// Settings of any kind in one row; the fields a kind has no use for are
// ignored.
struct StageSet {
  int kind = KindMicro;
  int napr = NaprForward;
  float F = 70;
  float a = 10, b = 5, c = 0;               // micro X, R, Rн; PDE Zust, Sm12, Sm34; ellipse Zust, Sm1, Sm3
  float f1 = E, f2 = E, f3 = 0, f4 = 0, fl = 0;  // micro angles; PDE b1..b4 in f1..f4, Fb2b1 in fl
  float g = 0;                              // micro Xsm12; PDE Fb3b4; ellipse Ksg
  float ko = 1, ks = 1;
};

std::unique_ptr<TBaseStupenData> Make(const StageSet& v) {
  std::unique_ptr<TBaseStupenData> st = NewShablon(v.kind);
  st->Napr = std::uint8_t(v.napr);
  st->Krassh = v.ko;
  st->Ksgat = v.ks;
  if (auto* e = dynamic_cast<TShablonEllipse*>(st.get())) {
    e->Fmch = v.F;
    e->Zust = v.a;
    e->Sm1 = v.b;
    e->Sm3 = v.c;
    e->Ksg = v.g;
  } else if (auto* p = dynamic_cast<TShablonPDE*>(st.get())) {
    p->Fmch = v.F;
    p->Zust = v.a;
    p->Sm12 = v.b;
    p->Sm34 = v.c;
    p->b1 = v.f1;
    p->b2 = v.f2;
    p->b3 = v.f3;
    p->b4 = v.f4;
    p->Fb2b1 = v.fl;
    p->Fb3b4 = v.g;
  } else if (auto* m = dynamic_cast<TShablonMicro*>(st.get())) {
    m->Fmch = v.F;
    m->X = v.a;
    m->R = v.b;
    m->RL = v.c;
    m->F1 = v.f1;
    m->F2 = v.f2;
    m->F3 = v.f3;
    m->F4 = v.f4;
    m->FL = v.fl;
    m->Xsm12 = v.g;
  }
  return st;
}

// Units: ohms for every offset, fractions of Z уст. for b.
const OutlineUnits kUnits{SmeshOhm, SmeshOhm, SmeshFraction, SmeshOhm};

bool Build(TBaseStupenData& st, int kind) {
  MessageRecorder msg;
  switch (kind) {
    case KindEllipse: return CalcEllipse(static_cast<TShablonEllipse&>(st), kUnits.smeshEllipse, msg);
    case KindPDE:
      return CalcPDE(static_cast<TShablonPDE&>(st), kUnits.smeshPDE, kUnits.smeshPDEb);
    default: return CalcMicro(static_cast<TShablonMicro&>(st), kUnits.smeshMicro);
  }
}

double Extent(const std::vector<RPoint>& v) {
  double s = 0;
  for (const RPoint& p : v) s = std::max({s, std::fabs(p.r), std::fabs(p.x)});
  return s;
}

// Empty text when the copy's outline is its zone; otherwise what is wrong.
QString CompareWithZone(const TBaseStupenData& st, int kind, StageCopy copy) {
  const StageOutline o = BuildStageOutline(st, kind, copy);
  const ReferenceZone z = BuildReferenceZone(st, kind, copy, kUnits);
  if (o.shape == OutlineShape::Ellipse) {
    const double want = z.Area(), got = M_PI * o.semiMajor * o.semiMinor;
    return std::fabs(got - want) <= 1e-5 * want ? QString() : QStringLiteral("ellipse area");
  }
  const double ext = std::max(Extent(o.vertices), 1e-3);
  if (!IsSimplePolygon(o.vertices, 1e-7 * ext)) return QStringLiteral("crosses itself");
  const double got = -SignedArea(o.vertices), want = z.Area();
  // Beside the rounding of single-precision vertices, the construction takes
  // lengths within ε as equal (Rн at R), which moves an edge by up to ε.
  if (!(std::fabs(got - want) <= 2e-5 * ext * ext + kGeomEps * ext)) {
    QString t = QStringLiteral("area %1, zone %2; outline").arg(got, 0, 'g', 9).arg(want, 0, 'g', 9);
    for (const RPoint& p : o.vertices) t += QStringLiteral(" (%1, %2)").arg(p.r).arg(p.x);
    t += QStringLiteral("; zone");
    for (const RPoint& p : ClipByPlanes(z.planes, 1e6)) t += QStringLiteral(" (%1, %2)").arg(p.r).arg(p.x);
    return t;
  }
  return QString();
}

// A random stage over the ranges the panels allow.
StageSet RandomStage(std::mt19937& rng) {
  auto uni = [&](double lo, double hi) { return float(std::uniform_real_distribution<>(lo, hi)(rng)); };
  auto pick = [&](int n) { return int(std::uniform_int_distribution<>(0, n - 1)(rng)); };
  auto maybe = [&](float v, float other) { return pick(4) == 0 ? other : v; };
  StageSet s;
  s.kind = 1 + pick(3);
  s.ko = maybe(uni(1, 5), 1);
  s.ks = maybe(uni(1, 5), 1);
  s.F = maybe(uni(1, 90), 90);
  if (s.kind == KindEllipse) {
    s.napr = 1 + pick(3);
    s.a = uni(0.1, 100);
    s.b = maybe(0, uni(0, 50));
    s.c = maybe(0, uni(0, 50));
    s.g = maybe(uni(0.01f, 1), 1);
  } else if (s.kind == KindPDE) {
    s.napr = 1 + pick(2);
    s.a = uni(0.1, 100);
    s.b = maybe(0, uni(0, 0.9 * s.a));
    s.c = maybe(0, uni(0, s.a));
    s.f1 = uni(0, 2);
    s.f2 = uni(0, 2);
    s.f3 = uni(0, 2);
    s.f4 = uni(0, 2);
    s.fl = maybe(0, uni(-89, 0));
    s.g = maybe(0, uni(-89, 0));
  } else {
    s.napr = 1 + pick(3);
    s.a = uni(0.1, 100);
    s.b = uni(0.1, 100);
    s.c = maybe(0, uni(0, 1.2 * s.b));
    s.f1 = maybe(uni(-70, 89), E);
    s.f2 = maybe(uni(90, 179), E);
    s.f3 = maybe(uni(-45, 0), 0);
    s.f4 = maybe(uni(0, 90), 0);
    s.fl = maybe(uni(0, 90), 0);
    s.g = maybe(0, uni(0, s.a));
  }
  return s;
}

}  // namespace

Q_DECLARE_METATYPE(StageSet)

class TestOutline : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Settings that used to give a wrong outline, each with the marks the
  // construction must now set; every copy left drawable must be its zone.
  void faults_data() {
    QTest::addColumn<StageSet>("set");
    QTest::addColumn<QVector<int>>("valid");  // Valid, ValidRassh, ValidSgat
    const QVector<int> all{1, 1, 1};
    auto micro = [](int napr, float F, float X, float R, float Rn, float F1, float F2, float F3,
                    float F4, float FL) {
      StageSet s;
      s.kind = KindMicro;
      s.napr = napr;
      s.F = F;
      s.a = X;
      s.b = R;
      s.c = Rn;
      s.f1 = F1;
      s.f2 = F2;
      s.f3 = F3;
      s.f4 = F4;
      s.fl = FL;
      return s;
    };
    // The left side through (−3, 0) at 80° crosses the X axis at 17.01, below
    // the top at 30: the zone's left boundary is that side above 17.01.
    QTest::newRow("F2 empty, left side crosses the X axis below the top")
        << micro(1, 80, 30, 3, 0, -10, E, 0, 0, 0) << all;
    QTest::newRow("F2 90, left side crosses the X axis below the top")
        << micro(1, 80, 30, 3, 0, -10, 90, 0, 0, 0) << all;
    // The tilted top reaches the R axis at 39.1, left of the right side.
    QTest::newRow("F1 empty, tilted top below the R axis before the right side")
        << micro(1, 80, 10, 50, 0, E, 110, -15, 0, 0) << all;
    QTest::newRow("non-directional, tilted top meets the mirrored lower edge")
        << micro(3, 80, 5, 50, 0, E, E, -15, 0, 0) << all;
    StageSet withCopies = micro(3, 80, 5, 50, 0, E, E, -15, 0, 0);
    withCopies.ko = 1.5f;
    withCopies.ks = 2;
    QTest::newRow("non-directional bow-tie, with copies") << withCopies << all;
    QTest::newRow("Rн within ε of R under a steep right side")
        << micro(3, 80, 0.5f, 0.3f, 0.29994f, -70, 90, -15, 89.995f, 30) << all;
    // Upper edge of the compressed copy at 4.83, its lower edge at 5.80.
    StageSet pde;
    pde.kind = KindPDE;
    pde.F = 75;
    pde.a = 10;
    pde.b = 3;  // Sm12 30 % of 10 in ohms
    pde.c = 0;
    pde.f1 = .5f;
    pde.f2 = .3f;
    pde.f3 = .3f;
    pde.f4 = .5f;
    pde.fl = 0;
    pde.g = 0;
    pde.ks = 2;
    QTest::newRow("PDE compressed copy inside out") << pde << QVector<int>{1, 1, 0};
    StageSet par = micro(1, 70, 10, 5, 0, E, E, 0, 0, 0);
    par.g = 6;  // lower edge at 6, compressed at 12 above its top at 5
    par.ks = 2;
    QTest::newRow("parallelogram compressed copy inside out") << par << QVector<int>{1, 1, 0};
    QTest::newRow("NaN reach") << micro(1, 70, NaN, 5, 0, -10, 110, 0, 0, 0) << QVector<int>{0, 1, 1};
    QTest::newRow("NaN angle F3") << micro(1, 70, 10, 5, 0, -10, 110, NaN, 0, 0)
                                  << QVector<int>{0, 1, 1};
    QTest::newRow("infinite R") << micro(1, 70, 10, Inf, 0, -10, 110, 0, 0, 0) << QVector<int>{0, 1, 1};
    StageSet k = micro(1, 70, 10, 5, 0, -10, 110, 0, 0, 0);
    k.ko = Inf;
    QTest::newRow("infinite K отст.") << k << QVector<int>{0, 1, 1};
    StageSet pn = pde;
    pn.f4 = NaN;
    QTest::newRow("PDE NaN b4") << pn << QVector<int>{0, 1, 1};
    StageSet el;
    el.kind = KindEllipse;
    el.F = 60;
    el.a = Inf;
    el.b = 0;
    el.c = 0;
    el.g = 1;
    QTest::newRow("ellipse infinite reach") << el << QVector<int>{0, 1, 1};
    // A vertex that overflows single precision though every setting is finite.
    QTest::newRow("vertex beyond single precision")
        << micro(1, 70, 3e38f, 3e38f, 0, -10, 110, 0, 0, 0) << QVector<int>{0, 1, 1};
  }

  void faults() {
    QFETCH(StageSet, set);
    QFETCH(QVector<int>, valid);
    auto st = Make(set);
    Build(*st, set.kind);
    QCOMPARE(int(st->Valid), valid[0]);
    if (!st->Valid) {
      for (StageCopy c : {StageCopy::Main, StageCopy::Rassh, StageCopy::Sgat})
        QCOMPARE(BuildStageOutline(*st, set.kind, c).shape, OutlineShape::None);
      return;
    }
    QCOMPARE(int(st->ValidRassh), valid[1]);
    QCOMPARE(int(st->ValidSgat), valid[2]);
    const int marks[3] = {1, st->ValidRassh, st->ValidSgat};
    for (int i = 0; i < 3; ++i) {
      const StageCopy c = StageCopy(i);
      const StageOutline o = BuildStageOutline(*st, set.kind, c);
      if (!marks[i]) {
        QCOMPARE(o.shape, OutlineShape::None);
        continue;
      }
      const QString err = CompareWithZone(*st, set.kind, c);
      QVERIFY2(err.isEmpty(), qPrintable(QStringLiteral("copy %1: %2").arg(i).arg(err)));
    }
  }

  // Empty K отст. and K чувств. read as 1 by every template: both copies are
  // the main outline itself, not scaled by the stored empty value.
  void emptyCoefficientsReadAsOne_data() {
    QTest::addColumn<StageSet>("set");
    StageSet micro;
    micro.f1 = -10;
    micro.f2 = 110;
    StageSet pde;
    pde.kind = KindPDE;
    pde.b = 0;
    pde.c = 2;  // offset behind the origin
    pde.f1 = .8f;
    pde.f2 = .3f;
    pde.f3 = .4f;
    pde.f4 = .9f;
    StageSet circle;
    circle.kind = KindEllipse;
    circle.F = 60;
    circle.b = 2;
    circle.g = 1;
    StageSet ellipse = circle;
    ellipse.g = 0.4f;
    for (auto [name, set] : {std::pair{"micro", micro}, {"PDE", pde}, {"circle", circle}, {"ellipse", ellipse}}) {
      set.ko = E;
      set.ks = E;
      QTest::newRow(name) << set;
    }
  }

  void emptyCoefficientsReadAsOne() {
    QFETCH(StageSet, set);
    auto st = Make(set);
    QVERIFY(Build(*st, set.kind));
    QCOMPARE(st->RasshCoef(), 1.0);
    QCOMPARE(st->SgatCoef(), 1.0);
    const StageOutline m = BuildStageOutline(*st, set.kind, StageCopy::Main);
    QVERIFY(m.shape != OutlineShape::None);
    for (StageCopy c : {StageCopy::Rassh, StageCopy::Sgat}) {
      const StageOutline o = BuildStageOutline(*st, set.kind, c);
      QCOMPARE(o.shape, m.shape);
      QCOMPARE(o.semiMajor, m.semiMajor);
      QCOMPARE(o.semiMinor, m.semiMinor);
      QCOMPARE(o.vertices.size(), m.vertices.size());
      for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        QCOMPARE(o.vertices[i].r, m.vertices[i].r);
        QCOMPARE(o.vertices[i].x, m.vertices[i].x);
      }
    }
  }

  // Random stages over the ranges the panels allow: every possible outline
  // is a simple polygon whose area is its zone's, and a copy is marked not
  // drawable exactly when its zone is empty.
  void randomStagesMatchTheirZones() {
    std::mt19937 rng(20261222);
    int built = 0;
    for (int iter = 0; iter < 60000; ++iter) {
      const StageSet s = RandomStage(rng);
      auto st = Make(s);
      if (!Build(*st, s.kind)) continue;
      ++built;
      const int marks[3] = {1, st->ValidRassh, st->ValidSgat};
      for (int i = 0; i < 3; ++i) {
        const StageCopy c = StageCopy(i);
        const ReferenceZone z = BuildReferenceZone(*st, s.kind, c, kUnits);
        const QString where = QStringLiteral("kind %1 napr %2 F %3 a %4 b %5 c %6 f1 %7 f2 %8 "
                                             "f3 %9 f4 %10 fl %11 g %12 ko %13 ks %14, copy %15")
                                  .arg(s.kind).arg(s.napr).arg(s.F).arg(s.a).arg(s.b).arg(s.c)
                                  .arg(s.f1).arg(s.f2).arg(s.f3).arg(s.f4).arg(s.fl).arg(s.g)
                                  .arg(s.ko).arg(s.ks).arg(i);
        if (!marks[i]) {
          QVERIFY2(z.Area() <= 1e-9, qPrintable(QStringLiteral("not drawn though it has a zone: ") + where));
          continue;
        }
        const QString err = CompareWithZone(*st, s.kind, c);
        QVERIFY2(err.isEmpty(), qPrintable(err + QStringLiteral(": ") + where));
      }
    }
    QVERIFY(built > 20000);
  }

  // Random points against random stages: containment agrees with the
  // definition of the zone away from its boundary, and the signed distance
  // is the distance to the boundary: a disk a little smaller than it holds
  // no boundary point, and for an ellipse it matches the nearest of a dense
  // sampling of the exact curve.
  void randomPointsAgainstTheDefinition() {
    std::mt19937 rng(1226);
    std::uniform_real_distribution<> unit(0, 1);
    int tested = 0;
    for (int iter = 0; iter < 3000; ++iter) {
      const StageSet s = RandomStage(rng);
      auto st = Make(s);
      if (!Build(*st, s.kind)) continue;
      for (StageCopy c : {StageCopy::Main, StageCopy::Rassh, StageCopy::Sgat}) {
        const StageOutline o = BuildStageOutline(*st, s.kind, c);
        if (o.shape == OutlineShape::None) continue;
        const ReferenceZone z = BuildReferenceZone(*st, s.kind, c, kUnits);
        std::vector<RPoint> curve;
        double lo_r, hi_r, lo_x, hi_x;
        if (o.shape == OutlineShape::Ellipse) {
          curve = SampleEllipse(o, 1.0);
          lo_r = hi_r = curve[0].r;
          lo_x = hi_x = curve[0].x;
          for (const RPoint& q : curve) {
            lo_r = std::min(lo_r, q.r), hi_r = std::max(hi_r, q.r);
            lo_x = std::min(lo_x, q.x), hi_x = std::max(hi_x, q.x);
          }
        } else {
          lo_r = hi_r = o.vertices[0].r;
          lo_x = hi_x = o.vertices[0].x;
          for (const RPoint& q : o.vertices) {
            lo_r = std::min(lo_r, q.r), hi_r = std::max(hi_r, q.r);
            lo_x = std::min(lo_x, q.x), hi_x = std::max(hi_x, q.x);
          }
        }
        const double ext = std::max({hi_r - lo_r, hi_x - lo_x, 1e-3});
        std::vector<double> runR, runX, runD;
        std::vector<bool> runIn;
        for (int k = 0; k < (curve.empty() ? 20 : 4); ++k) {
          const RPoint p{lo_r - 0.2 * ext + unit(rng) * 1.4 * ext, lo_x - 0.2 * ext + unit(rng) * 1.4 * ext};
          const double d = SignedDistance(o, p);
          const bool in = OutlineContains(o, p);
          QCOMPARE(in, d <= 0);
          runR.push_back(p.r);
          runX.push_back(p.x);
          runD.push_back(d);
          runIn.push_back(in);
          if (std::fabs(d) < 1e-6 * ext) continue;
          ++tested;
          QVERIFY2(z.Contains(p) == in, qPrintable(QStringLiteral("(%1, %2) d %3").arg(p.r).arg(p.x).arg(d)));
          // The disk of 0.99·|d| lies wholly on the point's side.
          for (int j = 0; j < 12; ++j) {
            const double t = j * M_PI / 6;
            const RPoint q{p.r + 0.99 * std::fabs(d) * std::cos(t), p.x + 0.99 * std::fabs(d) * std::sin(t)};
            QCOMPARE(z.Contains(q), in);
          }
          if (!curve.empty()) {
            // The nearest of 4096 points of the curve, refined by ternary
            // search about it.
            const double c0 = std::cos(o.angleDeg * M_PI / 180), s0 = std::sin(o.angleDeg * M_PI / 180);
            auto dist = [&](double th) {
              const double u = o.semiMajor * std::cos(th), w = o.semiMinor * std::sin(th);
              return std::hypot(o.centre.r + c0 * u - s0 * w - p.r, o.centre.x + s0 * u + c0 * w - p.x);
            };
            double bestTh = 0, best = 1e300;
            for (int j = 0; j < 4096; ++j) {
              const double th = j * 2 * M_PI / 4096;
              if (dist(th) < best) best = dist(th), bestTh = th;
            }
            double l = bestTh - 2 * M_PI / 4096, h = bestTh + 2 * M_PI / 4096;
            for (int j = 0; j < 100; ++j) {
              const double m1 = l + (h - l) / 3, m2 = h - (h - l) / 3;
              if (dist(m1) < dist(m2)) h = m2; else l = m1;
            }
            best = std::min(best, dist((l + h) / 2));
            QVERIFY2(std::fabs(best - std::fabs(d)) <= 1e-5 * ext,
                     qPrintable(QStringLiteral("ellipse: %1 against sampled %2").arg(d).arg(best)));
          }
        }
        // A run over all the points gives what one point at a time gave.
        const PreparedOutline prep(o);
        std::vector<double> many(runR.size());
        std::vector<unsigned char> inMany(runR.size());
        prep.SignedDistances(runR.data(), runX.data(), runR.size(), many.data());
        prep.ContainsMany(runR.data(), runX.data(), runR.size(), inMany.data());
        for (std::size_t j = 0; j < runR.size(); ++j) {
          QCOMPARE(many[j], runD[j]);
          QCOMPARE(inMany[j] != 0, bool(runIn[j]));
        }
      }
    }
    QVERIFY(tested > 30000);
  }

  // The sampled ellipse stays within half a unit of the curve at any scale
  // and never has fewer than 200 points.
  void ellipseSampling_data() {
    QTest::addColumn<double>("semiMajor");
    QTest::addColumn<double>("unitsPerOhm");
    QTest::newRow("small on screen") << 6.0 << 5.0;
    QTest::newRow("zoom 10") << 40.0 << 50.0;
    QTest::newRow("printer page") << 80.0 << 120.0;
  }

  void ellipseSampling() {
    QFETCH(double, semiMajor);
    QFETCH(double, unitsPerOhm);
    StageOutline e;
    e.shape = OutlineShape::Ellipse;
    e.centre = {3, 7};
    e.semiMajor = semiMajor;
    e.semiMinor = semiMajor * 0.3;
    e.angleDeg = 65;
    const std::vector<RPoint> p = SampleEllipse(e, unitsPerOhm);
    QVERIFY(p.size() >= 200);
    QCOMPARE(p.size() % 4, std::size_t(0));
    QVERIFY(std::hypot(p.front().r - p.back().r, p.front().x - p.back().x) < 1e-9);
    QVERIFY(MaxChordDeviation(e, p) * unitsPerOhm <= 0.5);
    // Point n/4 is the major end along the axis direction.
    const RPoint tip = p[p.size() / 4];
    QVERIFY(std::fabs(tip.r - (3 + semiMajor * std::cos(65 * M_PI / 180))) < 1e-9 * semiMajor);
  }
};

QTEST_APPLESS_MAIN(TestOutline)
#include "test_outline.moc"
