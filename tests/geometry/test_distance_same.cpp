// The runs over many points give, bit for bit, what the plain routines give
// one point at a time: the ellipse search in its straight single-point form
// (one loop, every closed form worked out) and the nearest edge with the
// crossing parity edge by edge, over many random outlines and points. The
// runs interleave searches, skip closed forms no lane needs and reuse the
// search's own side of the curve; none of that may move a single bit. Each
// case runs in the AVX2 build of the loops (where the processor has AVX2)
// and in the baseline build.

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "geometry/distance.h"
#include "geometry/geometry.h"

namespace {

// The distance to the ellipse u²/a² + v²/b² = 1, a > b > 0, u, v ≥ 0: the
// bracketed search on G(w) = (p / (w + d))² + (q / w)² − 1 written out for
// one point.
double PlainEllipseDistance(double a, double b, double u, double v) {
  const double b2 = b * b, d = (a - b) * (a + b);
  const double p = a * u, q = b * v;
  const double z0 = u / a, z1 = v / b;
  const double g = z0 * z0 + z1 * z1 - 1;
  const bool outside = g > 0;
  const double zero = u * 0;
  struct Value {
    double g, id, iw;
  };
  auto G = [&](double w) {
    const double id = 1 / (w + d), iw = 1 / w;
    const double e = p * id, f = q * iw;
    return Value{e * e + f * f - 1, id, iw};
  };
  const double pq = std::sqrt(p * p + q * q);
  double lo = outside ? (q < b2 ? zero + b2 : q) : q;
  lo = lo < p - d ? p - d : lo;
  lo = lo < pq - d ? pq - d : lo;
  double hi = (outside || pq < b2) ? pq : zero + b2;
  bool live = u > 0 && v > 0 && g != 0;
  lo = live ? lo : zero + 1;
  hi = live ? hi : zero + 1;
  double glo = zero + 1e300, ghi = glo;
  const long long one = u == u ? 1 : 0;
  long long push = one;
  double x = lo;
  auto up = [](double x, long long k) {
    long long i;
    std::memcpy(&i, &x, sizeof i);
    i += k;
    std::memcpy(&x, &i, sizeof i);
    return x;
  };
  for (;;) {
    const Value vx = G(x);
    const bool left = live && vx.g > 0, right = live && vx.g < 0, root = live && vx.g == 0;
    if (left || root) {
      lo = x;
      glo = vx.g;
    }
    if (right || root) {
      hi = x;
      ghi = vx.g;
    }
    const double mid = lo + (hi - lo) * 0.5;
    live = live && !root && lo < mid && mid < hi && vx.g == vx.g;
    if (!live) break;
    const double e = p * vx.id, f = q * vx.iw;
    const double s2 = vx.g + 1;
    double c = x + s2 * (std::sqrt(s2) - 1) / (e * e * vx.id + f * f * vx.iw);
    const double upper = up(x, push), lower = up(x, -push);
    const bool forced = (left && c < upper) || (!left && c > lower);
    if (forced) c = left ? upper : lower;
    push = forced ? push + push : one;
    x = lo < c && c < hi ? c : mid;
  }
  const double w = std::fabs(ghi) < std::fabs(glo) ? hi : lo;
  const double ex = u / (w + d), ey = v / w;
  double dist = std::fabs(b2 - w) * std::sqrt(ex * ex + ey * ey);
  const double k = p / d;
  const double sx = u * (b2 / d), sy = b * std::sqrt(1 - k * k);
  const double onMajor = p < d ? std::sqrt(sx * sx + sy * sy) : std::fabs(u - a);
  dist = v == 0 ? onMajor : dist;
  dist = u == 0 ? std::fabs(v - b) : dist;
  return g == 0 ? zero : dist;
}

// The signed distance to an ellipse outline in its own frame.
double PlainSignedEllipse(double a, double b, double u, double v) {
  double d;
  if (a == b) {
    d = std::fabs(std::sqrt(u * u + v * v) - a);
  } else if (a < b) {
    d = PlainEllipseDistance(b, a, std::fabs(v), std::fabs(u));
  } else {
    d = PlainEllipseDistance(a, b, std::fabs(u), std::fabs(v));
  }
  const bool in = (u / a) * (u / a) + (v / b) * (v / b) <= 1.0;
  return in ? -d : d;
}

// The signed distance to a closed polygon: the nearest edge, and the parity
// of the edges crossed by the ray to the right, each edge counted on the
// half-open span of its heights; on an edge counts as inside.
double PlainSignedPolygon(const std::vector<RPoint>& v, double r, double x, bool* crossed = nullptr) {
  double d2 = 1e308, par = 0.0;
  const std::size_t n = v.size();
  for (std::size_t k = 0; k < n; ++k) {
    const RPoint& a = v[k];
    const RPoint& b = v[(k + 1) % n];
    const double ar = a.r, ax = a.x, dr = b.r - a.r, dx = b.x - a.x;
    const double len2 = dr * dr + dx * dx;
    const double inv = len2 > 0 ? 1.0 / len2 : 0.0;
    const double lo = std::min(ax, ax + dx), hi = std::max(ax, ax + dx);
    const double sign = dx > 0 ? 1.0 : -1.0, sdx = dx * sign, sdr = dr * sign;
    const double qr = r - ar, qx = x - ax;
    double t = (qr * dr + qx * dx) * inv;
    t = t < 0 ? 0 : t;
    t = t > 1 ? 1 : t;
    const double er = qr - t * dr, ex = qx - t * dx;
    const double d = er * er + ex * ex;
    d2 = d < d2 ? d : d2;
    const double side = qr * sdx - qx * sdr;
    const bool cross = (x >= lo) & (x < hi) & (side < 0);
    par = cross ? 1.0 - par : par;
  }
  const double d = std::sqrt(d2);
  if (crossed) *crossed = par != 0;
  return (par != 0 || d2 == 0) ? -d : d;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

QString Hex(double v) { return QString::number(v, 'g', 17); }

// The rows of a case: the build of the loops it runs in.
void BuildRows() {
  QTest::addColumn<bool>("baseline");
  QTest::newRow("avx2") << false;
  QTest::newRow("baseline") << true;
}

// The build of the row; false when the row cannot run here.
bool UseBuild() {
  QFETCH_GLOBAL(bool, baseline);
  ForceBaselinePointLoops(baseline);
  return baseline || Avx2PointLoops();
}

}  // namespace

class TestDistanceSame : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase_data() { BuildRows(); }
  void init() {
    if (!UseBuild()) QSKIP("the processor has no AVX2");
  }
  void cleanup() { ForceBaselinePointLoops(false); }

  // Ellipses from round to a hundredth, either axis the longer, turned and
  // moved; points at the centre, on both axes, on and near the curve, near
  // the ends of the major axis, and out to far away.
  void ellipses() {
    std::mt19937_64 rng(0x6d6f7661);
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(rng); };
    long cells = 0;
    for (int e = 0; e < 600; ++e) {
      StageOutline o;
      o.shape = OutlineShape::Ellipse;
      const double a = uni(0.05, 80);
      const double ratio = e % 10 == 0 ? 1.0 : std::exp(uni(std::log(0.01), 0.0));
      o.semiMajor = a;
      o.semiMinor = a * ratio;
      if (e % 7 == 3) std::swap(o.semiMajor, o.semiMinor);
      o.angleDeg = e % 5 == 0 ? 90.0 : e % 5 == 1 ? 0.0 : uni(-180, 180);
      o.centre = e % 3 == 0 ? RPoint{} : RPoint{uni(-30, 30), uni(-30, 30)};
      const PreparedOutline prep(o);
      const double rad = o.angleDeg * M_PI / 180.0, c = std::cos(rad), s = std::sin(rad);
      std::vector<double> r, x;
      auto add = [&](double u, double v) {
        r.push_back(o.centre.r + c * u - s * v);
        x.push_back(o.centre.x + s * u + c * v);
      };
      const double A = o.semiMajor, B = o.semiMinor;
      add(0, 0);
      for (double t : {-2.0, -1.0, -0.5, 0.5, 1.0, 2.0}) {
        add(t * A, 0);
        add(0, t * B);
      }
      for (int k = 0; k < 700; ++k) {
        const double t = uni(0, 2 * M_PI);
        switch (k % 5) {
          case 0: add(A * std::cos(t), B * std::sin(t)); break;
          case 1: {
            const double m = 1 + uni(-1, 1) * std::pow(10.0, -uni(1, 12));
            add(m * A * std::cos(t), m * B * std::sin(t));
            break;
          }
          case 2: {
            // Near an end of the longer axis, where flat ellipses are hard.
            const double big = std::max(A, B), small = std::min(A, B);
            const double along = (k % 2 ? 1 : -1) * big * (1 + uni(-0.05, 0.05));
            const double across = uni(-1, 1) * small * 0.05;
            if (A >= B)
              add(along, across);
            else
              add(across, along);
            break;
          }
          case 3: add(uni(-1.5, 1.5) * A, uni(-1.5, 1.5) * B); break;
          default: add(uni(-40, 40), uni(-40, 40)); break;
        }
      }
      std::vector<double> many(r.size());
      prep.SignedDistances(r.data(), x.data(), r.size(), many.data());
      for (std::size_t j = 0; j < r.size(); ++j) {
        const double dr = r[j] - o.centre.r, dx = x[j] - o.centre.x;
        const double u = c * dr + s * dx, v = -s * dr + c * dx;
        const double want = PlainSignedEllipse(A, B, u, v);
        QVERIFY2(SameBits(many[j], want),
                 qPrintable(QStringLiteral("a %1 b %2 (%3, %4): %5 against %6")
                                .arg(Hex(A), Hex(B), Hex(u), Hex(v), Hex(many[j]), Hex(want))));
        QVERIFY(SameBits(prep.SignedDistance({r[j], x[j]}), want));
        ++cells;
      }
    }
    QVERIFY(cells > 400000);
  }

  // Polygons of every construction with random settings, and random
  // polygons with repeated vertices and level or upright edges; points at
  // the vertices, at their heights, on the edges, and around.
  void polygons() {
    std::mt19937_64 rng(0x70726f76);
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(rng); };
    long cells = 0;
    for (int e = 0; e < 500; ++e) {
      std::vector<RPoint> v;
      if (e % 2 == 0) {
        TShablonMicro st;
        st.Napr = std::uint8_t(e % 6 == 0 ? NaprNonDir : e % 6 == 2 ? NaprReverse : NaprForward);
        st.Fmch = float(uni(50, 89));
        st.X = float(uni(2, 30));
        st.R = float(uni(1, 15));
        st.F1 = float(uni(-30, 0));
        st.F2 = float(uni(95, 130));
        st.F3 = e % 4 == 0 ? float(uni(-30, 0)) : 0.f;
        st.F4 = e % 8 == 0 ? float(uni(60, 90)) : 0.f;
        if (e % 3 == 0) {
          st.RL = float(uni(0.5, 5));
          st.FL = float(uni(10, 40));
        }
        st.Krassh = float(uni(1, 1.5));
        st.Ksgat = float(uni(1, 1.5));
        if (!CalcMicro(st, SmeshOhm)) continue;
        v = BuildStageOutline(st, KindMicro, StageCopy(e % 3)).vertices;
      } else if (e % 4 == 1) {
        TShablonPDE st;
        st.Fmch = float(uni(60, 89));
        st.Zust = float(uni(3, 30));
        st.Sm34 = float(uni(0, 4));
        st.b1 = float(uni(0.5, 1));
        st.b2 = float(uni(0.1, 0.5));
        st.b3 = float(uni(0.1, 0.5));
        st.b4 = float(uni(0.5, 1));
        st.Fb2b1 = -float(uni(0, 20));
        st.Fb3b4 = -float(uni(0, 10));
        st.Krassh = float(uni(1, 1.5));
        st.Ksgat = float(uni(1, 1.5));
        if (!CalcPDE(st, SmeshOhm, SmeshOhm)) continue;
        v = BuildStageOutline(st, KindPDE, StageCopy(e % 3)).vertices;
      } else {
        // A star around a centre, on a coarse grid so that edges lie level
        // or upright and vertices repeat.
        const int n = 3 + int(rng() % 12);
        for (int k = 0; k < n; ++k) {
          const double t = -2 * M_PI * k / n, m = uni(2, 10);
          v.push_back({std::round(m * std::cos(t) * 2) / 2, std::round(m * std::sin(t) * 2) / 2});
          if (rng() % 6 == 0) v.push_back(v.back());
        }
      }
      if (v.empty()) continue;
      StageOutline o;
      o.shape = OutlineShape::Polygon;
      o.vertices = v;
      const PreparedOutline prep(o);
      std::vector<double> r, x;
      for (std::size_t k = 0; k < v.size(); ++k) {
        const RPoint& p = v[k];
        const RPoint& q = v[(k + 1) % v.size()];
        r.push_back(p.r);
        x.push_back(p.x);
        const double t = uni(0, 1);
        r.push_back(p.r + t * (q.r - p.r));
        x.push_back(p.x + t * (q.x - p.x));
        for (double dr : {-20.0, -1.0, 0.5, 3.0, 20.0}) {
          r.push_back(p.r + dr);
          x.push_back(p.x);
        }
      }
      for (int k = 0; k < 600; ++k) {
        const double m = k % 2 ? 15 : 40;
        r.push_back(uni(-m, m));
        x.push_back(uni(-m, m));
      }
      std::vector<double> many(r.size()), byX(r.size());
      std::vector<unsigned char> inside(r.size());
      prep.SignedDistances(r.data(), x.data(), r.size(), many.data());
      prep.ContainsMany(r.data(), x.data(), r.size(), inside.data());
      // The same points in ascending x, crossings counted within the span.
      std::vector<std::size_t> order(r.size());
      for (std::size_t j = 0; j < order.size(); ++j) order[j] = j;
      std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
      std::vector<double> rs, xs;
      for (std::size_t j : order) {
        rs.push_back(r[j]);
        xs.push_back(x[j]);
      }
      prep.SignedDistancesByX(rs.data(), xs.data(), rs.size(), byX.data());
      for (std::size_t j = 0; j < r.size(); ++j) {
        bool crossed = false;
        const double want = PlainSignedPolygon(v, r[j], x[j], &crossed);
        QVERIFY2(SameBits(many[j], want), qPrintable(QStringLiteral("(%1, %2): %3 against %4")
                                                         .arg(Hex(r[j]), Hex(x[j]), Hex(many[j]), Hex(want))));
        QCOMPARE(inside[j] != 0, crossed);
        const double sorted = PlainSignedPolygon(v, rs[j], xs[j]);
        QVERIFY2(SameBits(byX[j], sorted), qPrintable(QStringLiteral("in x order (%1, %2): %3 against %4")
                                                          .arg(Hex(rs[j]), Hex(xs[j]), Hex(byX[j]), Hex(sorted))));
        ++cells;
      }
    }
    QVERIFY(cells > 200000);
  }
};

QTEST_APPLESS_MAIN(TestDistanceSame)
#include "test_distance_same.moc"
