#include "geometry/distance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>

namespace {

// Four points at a time in GCC's vector types: every operation is the
// scalar one lane by lane (IEEE, no fused multiply-add), a mask selects.
// The helpers are always inlined, so that passing the vectors by value
// crosses no call boundary (the warning on their ABI, given where the
// baseline build is compiled, does not apply).
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double V4 __attribute__((vector_size(32)));
typedef long long M4 __attribute__((vector_size(32)));
// Lanes of one register, the width edge values are laid out for.
constexpr int kEdgeLanes = 4;

// What the distance to an ellipse needs of a number and of a mask, for one
// point (double, bool) and for four (V4, M4), so that one routine serves both.
[[gnu::always_inline]] inline double Sel(bool m, double a, double b) { return m ? a : b; }
[[gnu::always_inline]] inline V4 Sel(M4 m, V4 a, V4 b) { return m ? a : b; }
[[gnu::always_inline]] inline bool Any(bool m) { return m; }
[[gnu::always_inline]] inline bool Any(M4 m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }
[[gnu::always_inline]] inline bool Not(bool m) { return !m; }
[[gnu::always_inline]] inline M4 Not(M4 m) { return ~m; }
[[gnu::always_inline]] inline double Sqrt(double q) { return __builtin_sqrt(q); }
[[gnu::always_inline]] inline V4 Sqrt(V4 q) {
  V4 r;
  for (int l = 0; l < 4; ++l) r[l] = __builtin_sqrt(q[l]);
  return r;
}
[[gnu::always_inline]] inline double Abs(double q) { return __builtin_fabs(q); }
[[gnu::always_inline]] inline V4 Abs(V4 q) { return q < 0 ? -q : q; }

// The double k steps of the last place above (below) a positive x, for one
// lane and for four.
[[gnu::always_inline]] inline double Up(double x, long long k) {
  return __builtin_bit_cast(double, __builtin_bit_cast(long long, x) + k);
}
[[gnu::always_inline]] inline V4 Up(V4 x, M4 k) { return (V4)((M4)x + k); }
[[gnu::always_inline]] inline double Down(double x, long long k) {
  return __builtin_bit_cast(double, __builtin_bit_cast(long long, x) - k);
}
[[gnu::always_inline]] inline V4 Down(V4 x, M4 k) { return (V4)((M4)x - k); }
[[gnu::always_inline]] inline long long SelI(bool m, long long a, long long b) { return m ? a : b; }
[[gnu::always_inline]] inline M4 SelI(M4 m, M4 a, M4 b) { return m ? a : b; }
// The integer of a lane's step count: long long for one point, M4 for four.
template <class M>
struct StepOf;
template <>
struct StepOf<bool> {
  using type = long long;
};
template <>
struct StepOf<M4> {
  using type = M4;
};

// Distance from (u, v), u, v ≥ 0, to the ellipse u²/a² + v²/b² = 1 with
// a > b > 0.
//
// The nearest point is (a²u / (w + d), b²v / w) with d = a² − b², where w
// (the Lagrange multiplier shifted by b²) is the root of
//   G(w) = (p / (w + d))² + (q / w)² − 1,  p = a·u, q = b·v,
// on w > 0 (for v > 0). G is strictly decreasing there, and the root lies
// in [max(q, p − d, |(p, q)| − d), min(b², |(p, q)|)] inside the curve and in
// [max(q, p − d, |(p, q)| − d, b²), |(p, q)|] outside it (G ≥ 0 at the left
// end, ≤ 0 at the right).
//
// Each round evaluates G at one candidate strictly inside the bracket and
// moves the end on the side its computed G says. The next candidate is a
// Newton step on R(w) = 1 / √(G(w) + 1) − 1, which has the same root and is
// nearly linear (exactly so for a circle, d = 0), taken from the candidate
// just evaluated: R(w) = 0 is reached in a few rounds from the lower bound.
// Near the root, where the computed G only tells rounding apart, a step that
// would not move by the current count of last places is made that long, the
// count doubling each time (so a span of n doubles where G's sign is noise is
// crossed in log n rounds); a step that would leave the bracket halves it
// instead. The bracket shrinks every round, and the search ends when no
// double lies strictly between its ends (or G is exactly 0): converged to
// rounding, with no count of steps. The axes have closed forms.
template <class T, class M>
struct EllipseSearch {
  using I = typename StepOf<M>::type;
  double a, b, b2, d;
  T u, v, p, q, g;
  T lo, hi, glo, ghi, x;
  M live;
  I one, push;

  // The bracket and the first candidate, its lower end.
  [[gnu::always_inline]] void Start(double a0, double b0, T u0, T v0) {
    a = a0;
    b = b0;
    b2 = b * b;
    d = (a - b) * (a + b);
    u = u0;
    v = v0;
    p = a * u;
    q = b * v;
    const T z0 = u / a, z1 = v / b;
    g = z0 * z0 + z1 * z1 - 1;
    const M outside = g > 0;
    const T zero = u * 0;
    // Each term alone is at most 1 at the root, so w ≥ q and w ≥ p − d; and
    // w ≤ w + d gives w ≥ |(p, q)| − d, w + d ≥ w gives w ≤ |(p, q)|.
    const T pq = Sqrt(p * p + q * q);
    lo = Sel(outside, Sel(q < b2, zero + b2, q), q);
    lo = Sel(lo < p - d, p - d, lo);
    lo = Sel(lo < pq - d, pq - d, lo);
    hi = Sel(outside | (pq < b2), pq, zero + b2);
    // Lanes on an axis or on the curve take their closed forms; their
    // bracket is not used (and may hold a division by zero).
    live = (u > 0) & (v > 0) & (g != 0);
    lo = Sel(live, lo, zero + 1);
    hi = Sel(live, hi, zero + 1);
    // G at the ends once evaluated; an end not evaluated is never the nearer.
    glo = zero + 1e300;
    ghi = glo;
    one = (I)(M)(u == u) & 1;
    push = one;
    x = lo;
  }

  // One round: G at the candidate, the bracket moved, and the next
  // candidate; false once no lane is left searching.
  [[gnu::always_inline]] bool Round() {
    EllipseSearch* const one[1] = {this};
    return Rounds<1, true>(one);
  }

  // A round of each of kCount searches side by side, step by step, so that
  // each step of one finds its inputs ready while the others wait on their
  // divisions and square roots. With kStop (one search) false once no lane
  // is left searching; without it the candidate is worked out whether or
  // not a lane searches on: a lane that has ended keeps its bracket and its
  // values of G at the ends, whatever further rounds do to its candidate.
  template <int kCount, bool kStop>
  [[gnu::always_inline]] static bool Rounds(EllipseSearch* const (&s)[kCount]) {
    static_assert(!kStop || kCount == 1);
    T x[kCount], lo[kCount], hi[kCount], glo[kCount], ghi[kCount];
    M live[kCount];
    for (int k = 0; k < kCount; ++k) {
      x[k] = s[k]->x;
      lo[k] = s[k]->lo;
      hi[k] = s[k]->hi;
      glo[k] = s[k]->glo;
      ghi[k] = s[k]->ghi;
      live[k] = s[k]->live;
    }
    // G at w, and 1 / (w + d), 1 / w for its slope.
    T id[kCount], iw[kCount], e[kCount], f[kCount], gx[kCount], mid[kCount];
    M left[kCount];
    for (int k = 0; k < kCount; ++k) {
      id[k] = 1 / (x[k] + s[k]->d);
      iw[k] = 1 / x[k];
    }
    for (int k = 0; k < kCount; ++k) {
      e[k] = s[k]->p * id[k];
      f[k] = s[k]->q * iw[k];
    }
    for (int k = 0; k < kCount; ++k) gx[k] = e[k] * e[k] + f[k] * f[k] - 1;
    for (int k = 0; k < kCount; ++k) {
      left[k] = live[k] & (gx[k] > 0);
      const M right = live[k] & (gx[k] < 0), root = live[k] & (gx[k] == 0);
      lo[k] = Sel(left[k] | root, x[k], lo[k]);
      glo[k] = Sel(left[k] | root, gx[k], glo[k]);
      hi[k] = Sel(right | root, x[k], hi[k]);
      ghi[k] = Sel(right | root, gx[k], ghi[k]);
      mid[k] = lo[k] + (hi[k] - lo[k]) * 0.5;
      // A G that cannot be evaluated would never move an end.
      live[k] = live[k] & Not(root) & (lo[k] < mid[k]) & (mid[k] < hi[k]) & (gx[k] == gx[k]);
    }
    for (int k = 0; k < kCount; ++k) {
      s[k]->lo = lo[k];
      s[k]->hi = hi[k];
      s[k]->glo = glo[k];
      s[k]->ghi = ghi[k];
      s[k]->live = live[k];
    }
    if constexpr (kStop) {
      if (!Any(live[0])) return false;
    }
    // R / R' = −(G + 1)(√(G + 1) − 1) / (e²/(w + d) + f²/w), R increasing.
    T s2[kCount], c[kCount];
    for (int k = 0; k < kCount; ++k) s2[k] = gx[k] + 1;
    for (int k = 0; k < kCount; ++k) c[k] = x[k] + s2[k] * (Sqrt(s2[k]) - 1) / (e[k] * e[k] * id[k] + f[k] * f[k] * iw[k]);
    for (int k = 0; k < kCount; ++k) {
      const T up = Up(x[k], s[k]->push), down = Down(x[k], s[k]->push);
      const M forced = (left[k] & (c[k] < up)) | (Not(left[k]) & (c[k] > down));
      c[k] = Sel(forced, Sel(left[k], up, down), c[k]);
      s[k]->push = SelI(forced, s[k]->push + s[k]->push, s[k]->one);
      s[k]->x = Sel((lo[k] < c[k]) & (c[k] < hi[k]), c[k], mid[k]);
    }
    return true;
  }

  // The distance from the final bracket.
  [[gnu::always_inline]] T Distance() const {
    const T zero = u * 0;
    // Of the two ends, the one nearer the root by G.
    const T w = Sel(Abs(ghi) < Abs(glo), hi, lo);
    const T ex = u / (w + d), ey = v / w;
    T dist = Abs(b2 - w) * Sqrt(ex * ex + ey * ey);
    // On the major axis: off the axis while a·u < d (the centres of
    // curvature of the end lie beyond), otherwise the end itself. Worked
    // out only when some lane lies there.
    const M major = v == 0;
    if (Any(major)) {
      const T k = p / d;
      const T sx = u * (b2 / d), sy = b * Sqrt(1 - k * k);
      const T onMajor = Sel(p < d, Sqrt(sx * sx + sy * sy), Abs(u - a));
      dist = Sel(major, onMajor, dist);
    }
    // On the minor axis the minor end is nearest (a > b).
    dist = Sel(u == 0, Abs(v - b), dist);
    return Sel(g == 0, zero, dist);
  }
};

template <class T, class M>
[[gnu::always_inline]] inline T EllipseDistance(double a, double b, T u, T v) {
  EllipseSearch<T, M> s;
  s.Start(a, b, u, v);
  while (s.Round()) {
  }
  return s.Distance();
}

}  // namespace

double DistanceToEllipse(double a, double b, double u, double v) {
  if (a == b) return std::fabs(std::sqrt(u * u + v * v) - a);
  if (a < b) {
    std::swap(a, b);
    std::swap(u, v);
  }
  return EllipseDistance<double, bool>(a, b, std::fabs(u), std::fabs(v));
}

PreparedOutline::PreparedOutline(const StageOutline& o) { Assign(o); }

void PreparedOutline::Assign(const StageOutline& o) {
  shape_ = o.shape;
  edges_.clear();
  cols_.clear();
  lanes_.clear();
  spanLo_ = 1e308;
  spanHi_ = -1e308;
  minR_ = 1e308;
  maxR_ = -1e308;
  minX_ = 1e308;
  maxX_ = -1e308;
  cr_ = 0;
  cx_ = 0;
  cos_ = 1;
  sin_ = 0;
  a_ = 0;
  b_ = 0;
  if (shape_ == OutlineShape::Polygon) {
    const std::size_t n = o.vertices.size();
    if (n == 0) {
      shape_ = OutlineShape::None;
      return;
    }
    edges_.reserve(n);
    cols_.resize(5 * n);
    lanes_.reserve(9 * kEdgeLanes * n);
    for (std::size_t i = 0; i < n; ++i) {
      const RPoint& a = o.vertices[i];
      const RPoint& b = o.vertices[(i + 1) % n];
      const double dr = b.r - a.r, dx = b.x - a.x;
      const double len2 = dr * dr + dx * dx;
      edges_.push_back(Edge{a.r, a.x, dr, dx, len2 > 0 ? 1.0 / len2 : 0.0});
      cols_[i] = a.r;
      cols_[n + i] = a.x;
      cols_[2 * n + i] = dr;
      cols_[3 * n + i] = dx;
      cols_[4 * n + i] = edges_.back().inv;
      const double inv = edges_.back().inv;
      const double lo = std::min(a.x, a.x + dx), hi = std::max(a.x, a.x + dx);
      const double sign = dx > 0 ? 1.0 : -1.0;
      spanLo_ = std::min(spanLo_, lo);
      spanHi_ = std::max(spanHi_, hi);
      for (double c : {a.r, a.x, dr, dx, inv, lo, hi, dx * sign, dr * sign})
        for (int l = 0; l < kEdgeLanes; ++l) lanes_.push_back(c);
      minR_ = std::min(minR_, a.r);
      maxR_ = std::max(maxR_, a.r);
      minX_ = std::min(minX_, a.x);
      maxX_ = std::max(maxX_, a.x);
    }
  } else if (shape_ == OutlineShape::Ellipse) {
    const double rad = o.angleDeg * std::numbers::pi / 180.0;
    cr_ = o.centre.r;
    cx_ = o.centre.x;
    cos_ = std::cos(rad);
    sin_ = std::sin(rad);
    a_ = o.semiMajor;
    b_ = o.semiMinor;
  }
}

void PreparedOutline::ToFrame(const RPoint& p, double& u, double& v) const {
  const double dr = p.r - cr_, dx = p.x - cx_;
  u = cos_ * dr + sin_ * dx;
  v = -sin_ * dr + cos_ * dx;
}

double PreparedOutline::PolygonDistance(const RPoint& p, bool& inside) const {
  // The nearest edge, over the columns of the edges (a loop the compiler
  // runs several edges at a time).
  const std::size_t n = edges_.size();
  const double* er = cols_.data();
  const double* ex = er + n;
  const double* edr = ex + n;
  const double* edx = edr + n;
  const double* einv = edx + n;
  double best = 1e308;
  for (std::size_t i = 0; i < n; ++i) {
    const double qr = p.r - er[i], qx = p.x - ex[i];
    double t = (qr * edr[i] + qx * edx[i]) * einv[i];
    t = t < 0 ? 0 : t;
    t = t > 1 ? 1 : t;
    const double dr = qr - t * edr[i], dx = qx - t * edx[i];
    const double d = dr * dr + dx * dx;
    best = d < best ? d : best;
  }
  // A point on an edge counts as inside.
  inside = best == 0 || PolygonContains(p);
  return std::sqrt(best);
}

bool PreparedOutline::PolygonContains(const RPoint& p) const {
  if (p.r < minR_ || p.r > maxR_ || p.x < minX_ || p.x > maxX_) return false;
  bool in = false;
  for (const Edge& e : edges_) {
    const double qr = p.r - e.r, qx = p.x - e.x;
    const bool aAbove = e.x > p.x, bAbove = e.x + e.dx > p.x;
    if (aAbove != bAbove && (e.dx > 0 ? qr * e.dx < qx * e.dr : qr * e.dx > qx * e.dr)) in = !in;
  }
  return in;
}

bool PreparedOutline::Contains(const RPoint& p) const {
  switch (shape_) {
    case OutlineShape::Ellipse: {
      double u, v;
      ToFrame(p, u, v);
      return (u / a_) * (u / a_) + (v / b_) * (v / b_) <= 1.0;
    }
    case OutlineShape::Polygon: return PolygonContains(p);
    case OutlineShape::None:
    default: return false;
  }
}

double PreparedOutline::SignedDistance(const RPoint& p) const {
  switch (shape_) {
    case OutlineShape::Ellipse: {
      double u, v;
      ToFrame(p, u, v);
      const double d = DistanceToEllipse(a_, b_, u, v);
      return (u / a_) * (u / a_) + (v / b_) * (v / b_) <= 1.0 ? -d : d;
    }
    case OutlineShape::Polygon: {
      bool in;
      const double d = PolygonDistance(p, in);
      return in ? -d : d;
    }
    case OutlineShape::None:
    default: return std::numeric_limits<double>::quiet_NaN();
  }
}

namespace {

// Points go through the edge loops in blocks that stay in the first-level
// cache together with their partial results.
constexpr std::size_t kBlock = 256;
// The ellipse searches keep the state of a block's groups of four points on
// the stack: a smaller block keeps it in the first-level cache.
constexpr std::size_t kEllipseBlock = 128;

// The edge columns of a polygon.
struct EdgeColumns {
  const double *ar, *ax, *dr, *dx, *inv;
  std::size_t count;
};

// The loops over the points are built twice, for AVX2 and for the baseline
// instruction set, from one always inlined body each; Avx2PointLoops() picks
// the build. The AVX2 build enables no fused multiply-add, so both round
// every operation alike.
#if defined(__GNUC__) && defined(__x86_64__)
#define MOVAREX_AVX2_BUILD 1
#define MOVAREX_AVX2 [[gnu::target("avx2")]]
#endif

// Crossing parity of a ray to the right of each point, kept as 0.0 / 1.0 so
// that the loop runs on whole registers of doubles. An edge counts on the
// half-open span of its heights, so that a vertex is counted once; it crosses
// right of p when p lies left of it going up (or right of it going down).
[[gnu::always_inline]] inline void CrossingParityBody(const EdgeColumns& e, const double* r, const double* x,
                                                     std::size_t n, double* par) {
  for (std::size_t i = 0; i < n; ++i) par[i] = 0.0;
  for (std::size_t k = 0; k < e.count; ++k) {
    const double ar = e.ar[k], ax = e.ax[k], dr = e.dr[k], dx = e.dx[k];
    const double lo = std::min(ax, ax + dx), hi = std::max(ax, ax + dx);
    const double sign = dx > 0 ? 1.0 : -1.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double side = ((r[i] - ar) * dx - (x[i] - ax) * dr) * sign;
      const bool cross = (x[i] >= lo) & (x[i] < hi) & (side < 0);
      par[i] = cross ? 1.0 - par[i] : par[i];
    }
  }
}

// DistanceToEllipse for the points (u[i], v[i]) of one block (at most
// kEllipseBlock points) into out[], negative where (u/a)² + (v/b)² ≤ 1: the
// same routine on lanes, so the same bits. The search's own (u/a)² + (v/b)² − 1 gives the side: the sum
// less 1 is ≤ 0 exactly when the sum is ≤ 1, and the lanes' sum is the same
// (|u|/a squared is (u/a) squared, and the addition commutes when the axes
// are swapped).
[[gnu::always_inline]] inline void SignedEllipseDistancesBody(double a, double b, const double* u,
                                                             const double* v, std::size_t n, double* out) {
  if (a == b) {
    for (std::size_t i = 0; i < n; ++i) {
      const double d = std::fabs(std::sqrt(u[i] * u[i] + v[i] * v[i]) - a);
      const bool in = (u[i] / a) * (u[i] / a) + (v[i] / b) * (v[i] / b) <= 1.0;
      out[i] = in ? -d : d;
    }
    return;
  }
  const bool swap = a < b;
  if (swap) std::swap(a, b);
  // Three passes over groups of four points. First every group's start:
  // the bracket, and which lanes search at all (off the axes and off the
  // curve). Then rounds in sweeps over the groups still searching, one
  // round of each per sweep: the rounds of different groups do not depend
  // on each other and overlap (each waits on its divisions and square
  // roots), and a group whose lanes have all ended leaves the sweeps. Last
  // the distances from the brackets. Lane by lane the same operations as
  // one point at a time, so the same bits.
  constexpr std::size_t kGroupsMax = (kEllipseBlock + 3) / 4;
  EllipseSearch<V4, M4> grp[kGroupsMax];
  std::uint16_t sweep[kGroupsMax];
  std::size_t searching = 0;
  const std::size_t groups = (n + 3) / 4;
  for (std::size_t k = 0; k < groups; ++k) {
    const std::size_t i = 4 * k;
    V4 px = {0, 0, 0, 0}, py = px;
    const std::size_t m = std::min<std::size_t>(4, n - i);
    for (std::size_t l = 0; l < m; ++l) {
      px[l] = __builtin_fabs(swap ? v[i + l] : u[i + l]);
      py[l] = __builtin_fabs(swap ? u[i + l] : v[i + l]);
    }
    // Empty lanes hold the centre, which has its closed form.
    grp[k].Start(a, b, px, py);
    sweep[searching] = std::uint16_t(k);
    searching += Any(grp[k].live);
  }
  using Search = EllipseSearch<V4, M4>;
  while (searching > 0) {
    std::size_t kept = 0, j = 0;
    // Three groups at a time, side by side.
    for (; j + 3 <= searching; j += 3) {
      const std::size_t k0 = sweep[j], k1 = sweep[j + 1], k2 = sweep[j + 2];
      Search* const three[3] = {&grp[k0], &grp[k1], &grp[k2]};
      Search::Rounds<3, false>(three);
      sweep[kept] = std::uint16_t(k0);
      kept += Any(grp[k0].live);
      sweep[kept] = std::uint16_t(k1);
      kept += Any(grp[k1].live);
      sweep[kept] = std::uint16_t(k2);
      kept += Any(grp[k2].live);
    }
    for (; j < searching; ++j) {
      const std::size_t k = sweep[j];
      Search* const one[1] = {&grp[k]};
      Search::Rounds<1, false>(one);
      sweep[kept] = std::uint16_t(k);
      kept += Any(grp[k].live);
    }
    searching = kept;
  }
  for (std::size_t k = 0; k < groups; ++k) {
    V4 dist = grp[k].Distance();
    dist = grp[k].g <= 0 ? -dist : dist;
    const std::size_t i = 4 * k;
    const std::size_t m = std::min<std::size_t>(4, n - i);
    for (std::size_t l = 0; l < m; ++l) out[i + l] = dist[l];
  }
}

// The signed distances to the ellipse of the frame (centre, turn, axes)
// for the points (r[i], x[i]): each block taken into the frame, then
// searched.
struct EllipseFrame {
  double cr, cx, cos, sin, a, b;
};
[[gnu::always_inline]] inline void EllipseFrameDistancesBody(const EllipseFrame& f, const double* r,
                                                            const double* x, std::size_t n, double* out) {
  double u[kEllipseBlock], v[kEllipseBlock];
  for (std::size_t b = 0; b < n; b += kEllipseBlock) {
    const std::size_t m = std::min(kEllipseBlock, n - b);
    for (std::size_t i = 0; i < m; ++i) {
      const double dr = r[b + i] - f.cr, dx = x[b + i] - f.cx;
      u[i] = f.cos * dr + f.sin * dx;
      v[i] = -f.sin * dr + f.cos * dx;
    }
    SignedEllipseDistancesBody(f.a, f.b, u, v, m, out + b);
  }
}

// The signed distances to a polygon, eight points at a time: each
// edge's values are loaded once for the eight, and the nearest squared
// distance and the crossing parity of each point stay in registers over all
// the edges. Lane by lane the same operations in the same order as
// one point at a time, so the same bits.

// The nearest squared distance over the edges for two groups of four
// points, in two halves per edge: the offset from the edge's start and the
// clamped parameter along it, then the squared distance to that point of
// the edge. The first half of the next edge is written before the second
// half of this one, so that each half finds its inputs ready.
struct EdgeHalf {
  V4 qr, qx, t;
};
[[gnu::always_inline]] inline EdgeHalf FirstHalf(const double* k, V4 r, V4 x) {
  V4 ar, ax, dr, dx, inv;
  std::memcpy(&ar, k + 0 * kEdgeLanes, sizeof ar);
  std::memcpy(&ax, k + 1 * kEdgeLanes, sizeof ax);
  std::memcpy(&dr, k + 2 * kEdgeLanes, sizeof dr);
  std::memcpy(&dx, k + 3 * kEdgeLanes, sizeof dx);
  std::memcpy(&inv, k + 4 * kEdgeLanes, sizeof inv);
  const V4 zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
  EdgeHalf h;
  h.qr = r - ar;
  h.qx = x - ax;
  V4 t = (h.qr * dr + h.qx * dx) * inv;
  t = t < 0 ? zero : t;
  h.t = t > 1 ? one : t;
  return h;
}
[[gnu::always_inline]] inline void SecondHalf(const double* k, const EdgeHalf& h, V4& d2) {
  V4 dr, dx;
  std::memcpy(&dr, k + 2 * kEdgeLanes, sizeof dr);
  std::memcpy(&dx, k + 3 * kEdgeLanes, sizeof dx);
  const V4 er = h.qr - h.t * dr, ex = h.qx - h.t * dx;
  const V4 d = er * er + ex * ex;
  d2 = d < d2 ? d : d2;
}
[[gnu::always_inline]] inline void NearestEdges(const double* lanes, std::size_t edges, V4 r0, V4 x0, V4 r1,
                                                V4 x1, V4& d0, V4& d1) {
  constexpr std::size_t kStride = 9 * kEdgeLanes;
  if (edges == 0) return;
  EdgeHalf a0 = FirstHalf(lanes, r0, x0), a1 = FirstHalf(lanes, r1, x1);
  for (std::size_t e = 1; e < edges; ++e) {
    const double* k = lanes + e * kStride;
    const EdgeHalf b0 = FirstHalf(k, r0, x0), b1 = FirstHalf(k, r1, x1);
    SecondHalf(k - kStride, a0, d0);
    SecondHalf(k - kStride, a1, d1);
    a0 = b0;
    a1 = b1;
  }
  const double* last = lanes + (edges - 1) * kStride;
  SecondHalf(last, a0, d0);
  SecondHalf(last, a1, d1);
}

// The start of a pass over eight points: their coordinates in two groups
// of four, no edge met yet (the nearest squared distance the largest, no
// crossing).
[[gnu::always_inline]] inline void StartEight(const double* r, const double* x, V4& r0, V4& r1, V4& x0,
                                              V4& x1, V4& d0, V4& d1, M4& p0, M4& p1) {
  std::memcpy(&r0, r, sizeof r0);
  std::memcpy(&r1, r + 4, sizeof r1);
  std::memcpy(&x0, x, sizeof x0);
  std::memcpy(&x1, x + 4, sizeof x1);
  d0 = d1 = V4{1e308, 1e308, 1e308, 1e308};
  p0 = p1 = M4{0, 0, 0, 0};
}

// The signed distances of eight points from their nearest squared distances
// and crossing parities; a point on an edge counts as inside.
[[gnu::always_inline]] inline void StoreSigned(V4 d0, V4 d1, M4 p0, M4 p1, double* out) {
  const V4 s0 = Sqrt(d0), s1 = Sqrt(d1);
  const V4 o0 = (p0 != 0) | (d0 == 0) ? -s0 : s0;
  const V4 o1 = (p1 != 0) | (d1 == 0) ? -s1 : s1;
  std::memcpy(out, &o0, sizeof o0);
  std::memcpy(out + 4, &o1, sizeof o1);
}

// The crossing parity alone of one edge for four points.
[[gnu::always_inline]] inline void ParityStep(const double* k, V4 r, V4 x, M4& par) {
  V4 ar, ax, lo, hi, sdx, sdr;
  std::memcpy(&ar, k + 0 * kEdgeLanes, sizeof ar);
  std::memcpy(&ax, k + 1 * kEdgeLanes, sizeof ax);
  std::memcpy(&lo, k + 5 * kEdgeLanes, sizeof lo);
  std::memcpy(&hi, k + 6 * kEdgeLanes, sizeof hi);
  std::memcpy(&sdx, k + 7 * kEdgeLanes, sizeof sdx);
  std::memcpy(&sdr, k + 8 * kEdgeLanes, sizeof sdr);
  const V4 qr = r - ar, qx = x - ax;
  const V4 side = qr * sdx - qx * sdr;
  par ^= (x >= lo) & (x < hi) & (side < 0);
}

// Eight points from r[], x[] into out[] that no edge's span of heights
// holds: the nearest squared distance alone (their parity stays 0).
[[gnu::always_inline]] inline void PolygonPass(const double* lanes, std::size_t edges, const double* r,
                                               const double* x, double* out) {
  V4 r0, r1, x0, x1, d0, d1;
  M4 p0, p1;
  StartEight(r, x, r0, r1, x0, x1, d0, d1, p0, p1);
  NearestEdges(lanes, edges, r0, x0, r1, x1, d0, d1);
  StoreSigned(d0, d1, p0, p1, out);
}

// Eight points whose heights lie within the polygon's: the nearest squared
// distance over every edge, then the crossings of the edges whose span of
// heights meets the eight points' (an edge counts a point only within its
// span, so the others count none). The parity does not depend on the order
// the edges come in; for points in ascending x the edges that meet change
// little from one eight to the next.
[[gnu::always_inline]] inline void PolygonPassSpans(const double* lanes, std::size_t edges, const double* r,
                                                    const double* x, double* out) {
  constexpr std::size_t kStride = 9 * kEdgeLanes;
  V4 r0, r1, x0, x1, d0, d1;
  M4 p0, p1;
  StartEight(r, x, r0, r1, x0, x1, d0, d1, p0, p1);
  NearestEdges(lanes, edges, r0, x0, r1, x1, d0, d1);
  const V4 mn = x0 < x1 ? x0 : x1, mx = x0 > x1 ? x0 : x1;
  const double a = mn[0] < mn[1] ? mn[0] : mn[1], b = mn[2] < mn[3] ? mn[2] : mn[3];
  const double c = mx[0] > mx[1] ? mx[0] : mx[1], d = mx[2] > mx[3] ? mx[2] : mx[3];
  const double low = a < b ? a : b, high = c > d ? c : d;
  for (std::size_t e = 0; e < edges; ++e) {
    const double* k = lanes + e * kStride;
    if (k[5 * kEdgeLanes] <= high && k[6 * kEdgeLanes] > low) {
      ParityStep(k, r0, x0, p0);
      ParityStep(k, r1, x1, p1);
    }
  }
  StoreSigned(d0, d1, p0, p1, out);
}

template <bool kParity>
[[gnu::always_inline]] inline void PolygonRun(const double* lanes, std::size_t edges, const double* r,
                                              const double* x, std::size_t n, double* out) {
  std::size_t i = 0;
  auto pass = [&](const double* pr, const double* px, double* po) {
    if constexpr (kParity)
      PolygonPassSpans(lanes, edges, pr, px, po);
    else
      PolygonPass(lanes, edges, pr, px, po);
  };
  for (; i + 8 <= n; i += 8) pass(r + i, x + i, out + i);
  if (i == n) return;
  // The last points, with the first of them repeated in the empty lanes.
  double pr[8], px[8], po[8];
  for (std::size_t l = 0; l < 8; ++l) {
    pr[l] = r[i + l < n ? i + l : i];
    px[l] = x[i + l < n ? i + l : i];
  }
  pass(pr, px, po);
  for (std::size_t l = 0; i + l < n; ++l) out[i + l] = po[l];
}

// The signed distances to a polygon of points [0, n), counting crossings
// for [from, to) only.
[[gnu::always_inline]] inline void SignedPolygonDistancesBody(const double* lanes, std::size_t edges,
                                                             const double* r, const double* x, std::size_t n,
                                                             std::size_t from, std::size_t to, double* out) {
  PolygonRun<false>(lanes, edges, r, x, from, out);
  PolygonRun<true>(lanes, edges, r + from, x + from, to - from, out + from);
  PolygonRun<false>(lanes, edges, r + to, x + to, n - to, out + to);
}

// The two builds of each loop, and the one that runs.
void CrossingParityBase(const EdgeColumns& e, const double* r, const double* x, std::size_t n, double* par) {
  CrossingParityBody(e, r, x, n, par);
}
void EllipseFrameDistancesBase(const EllipseFrame& f, const double* r, const double* x, std::size_t n,
                               double* out) {
  EllipseFrameDistancesBody(f, r, x, n, out);
}
void SignedPolygonDistancesBase(const double* lanes, std::size_t edges, const double* r, const double* x,
                                std::size_t n, std::size_t from, std::size_t to, double* out) {
  SignedPolygonDistancesBody(lanes, edges, r, x, n, from, to, out);
}
#if defined(MOVAREX_AVX2_BUILD)
MOVAREX_AVX2 void CrossingParityAvx2(const EdgeColumns& e, const double* r, const double* x, std::size_t n,
                                     double* par) {
  CrossingParityBody(e, r, x, n, par);
}
MOVAREX_AVX2 void EllipseFrameDistancesAvx2(const EllipseFrame& f, const double* r, const double* x,
                                            std::size_t n, double* out) {
  EllipseFrameDistancesBody(f, r, x, n, out);
}
MOVAREX_AVX2 void SignedPolygonDistancesAvx2(const double* lanes, std::size_t edges, const double* r,
                                             const double* x, std::size_t n, std::size_t from, std::size_t to,
                                             double* out) {
  SignedPolygonDistancesBody(lanes, edges, r, x, n, from, to, out);
}
#endif

void CrossingParity(const EdgeColumns& e, const double* r, const double* x, std::size_t n, double* par) {
#if defined(MOVAREX_AVX2_BUILD)
  if (Avx2PointLoops()) return CrossingParityAvx2(e, r, x, n, par);
#endif
  CrossingParityBase(e, r, x, n, par);
}
void EllipseFrameDistances(const EllipseFrame& f, const double* r, const double* x, std::size_t n,
                           double* out) {
#if defined(MOVAREX_AVX2_BUILD)
  if (Avx2PointLoops()) return EllipseFrameDistancesAvx2(f, r, x, n, out);
#endif
  EllipseFrameDistancesBase(f, r, x, n, out);
}
void SignedPolygonDistances(const double* lanes, std::size_t edges, const double* r, const double* x,
                            std::size_t n, std::size_t from, std::size_t to, double* out) {
#if defined(MOVAREX_AVX2_BUILD)
  if (Avx2PointLoops()) return SignedPolygonDistancesAvx2(lanes, edges, r, x, n, from, to, out);
#endif
  SignedPolygonDistancesBase(lanes, edges, r, x, n, from, to, out);
}

bool gBaselineForced = false;

}  // namespace

void ForceBaselinePointLoops(bool force) { gBaselineForced = force; }

bool Avx2PointLoops() {
#if defined(MOVAREX_AVX2_BUILD)
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has && !gBaselineForced;
#else
  return false;
#endif
}

void PreparedOutline::ContainsMany(const double* r, const double* x, std::size_t n,
                                   unsigned char* out) const {
  if (shape_ == OutlineShape::Ellipse) {
    for (std::size_t i = 0; i < n; ++i) {
      const double dr = r[i] - cr_, dx = x[i] - cx_;
      const double u = cos_ * dr + sin_ * dx, v = -sin_ * dr + cos_ * dx;
      out[i] = (u / a_) * (u / a_) + (v / b_) * (v / b_) <= 1.0 ? 1 : 0;
    }
    return;
  }
  if (shape_ != OutlineShape::Polygon) {
    for (std::size_t i = 0; i < n; ++i) out[i] = Contains({r[i], x[i]}) ? 1 : 0;
    return;
  }
  const std::size_t m = edges_.size();
  const double* c = cols_.data();
  const EdgeColumns e{c, c + m, c + 2 * m, c + 3 * m, c + 4 * m, m};
  double par[kBlock];
  for (std::size_t b = 0; b < n; b += kBlock) {
    const std::size_t m = std::min(kBlock, n - b);
    CrossingParity(e, r + b, x + b, m, par);
    for (std::size_t i = 0; i < m; ++i) out[b + i] = par[i] != 0 ? 1 : 0;
  }
}

void PreparedOutline::SignedDistances(const double* r, const double* x, std::size_t n,
                                      double* out) const {
  if (shape_ == OutlineShape::Ellipse) {
    EllipseFrameDistances(EllipseFrame{cr_, cx_, cos_, sin_, a_, b_}, r, x, n, out);
    return;
  }
  if (shape_ != OutlineShape::Polygon) {
    for (std::size_t i = 0; i < n; ++i) out[i] = SignedDistance({r[i], x[i]});
    return;
  }
  SignedPolygonDistances(lanes_.data(), edges_.size(), r, x, n, 0, n, out);
}

void PreparedOutline::SignedDistancesByX(const double* r, const double* x, std::size_t n,
                                         double* out) const {
  if (shape_ != OutlineShape::Polygon) {
    SignedDistances(r, x, n, out);
    return;
  }
  // The crossing test counts an edge for x in [lo, hi): outside
  // [spanLo_, spanHi_) no edge does.
  const std::size_t from = std::size_t(std::lower_bound(x, x + n, spanLo_) - x);
  const std::size_t to = std::max(from, std::size_t(std::lower_bound(x, x + n, spanHi_) - x));
  SignedPolygonDistances(lanes_.data(), edges_.size(), r, x, n, from, to, out);
}

double PreparedOutline::RayReach(const RPoint& dir) const {
  const double len = std::hypot(dir.r, dir.x);
  if (!(len > 0)) return 0;
  const double er = dir.r / len, ex = dir.x / len;  // unit direction
  if (shape_ == OutlineShape::Ellipse) {
    // The ray s·e in the ellipse's frame: (u0 + s·eu, v0 + s·ev), with
    // (u/a)² + (v/b)² = 1 a quadratic in s; the larger root when real and
    // not behind the origin.
    const double u0 = -(cos_ * cr_ + sin_ * cx_), v0 = -(-sin_ * cr_ + cos_ * cx_);
    const double eu = cos_ * er + sin_ * ex, ev = -sin_ * er + cos_ * ex;
    const double A = (eu / a_) * (eu / a_) + (ev / b_) * (ev / b_);
    const double B = 2 * (u0 * eu / (a_ * a_) + v0 * ev / (b_ * b_));
    const double C = (u0 / a_) * (u0 / a_) + (v0 / b_) * (v0 / b_) - 1;
    const double disc = B * B - 4 * A * C;
    if (disc < 0) return 0;
    // The larger root without cancellation: for B < 0 it is (−B + √disc) / 2A,
    // otherwise 2C / (−B − √disc) (0 / 0 cannot arise: C = 0 and B ≥ 0 put
    // the origin on the curve with the zone behind it, the root 0).
    const double sq = std::sqrt(disc);
    const double s = B < 0 ? (-B + sq) / (2 * A) : (B + sq == 0 ? 0.0 : -2 * C / (B + sq));
    return s > 0 ? s : 0;
  }
  if (shape_ != OutlineShape::Polygon) return 0;
  // Each edge a + t·d, t in [0, 1], against the ray s·e, s ≥ 0. A ray
  // through a vertex or along an edge (the boundary belongs to the zone)
  // must not slip between two edges by rounding: t is let past its ends by
  // a rounding margin, and an edge within rounding of the ray's line counts
  // as lying on it, both its ends then taken.
  constexpr double tiny = 1e-12;
  double best = 0;
  for (const Edge& e : edges_) {
    const double dl = std::hypot(e.dr, e.dx), al = std::hypot(e.r, e.x);
    if (dl == 0) continue;
    const double den = er * e.dx - ex * e.dr;  // e × d
    const double ae = e.r * ex - e.x * er;      // a × e: a's distance from the line
    if (std::fabs(ae) <= tiny * std::max(al, dl) && std::fabs(den) <= tiny * dl) {
      for (double s : {e.r * er + e.x * ex, (e.r + e.dr) * er + (e.x + e.dx) * ex}) best = std::max(best, s);
      continue;
    }
    if (den == 0) continue;
    const double t = ae / den;
    if (t < -tiny || t > 1 + tiny) continue;
    const double s = (e.r * e.dx - e.x * e.dr) / den;  // (a × d) / (e × d)
    best = std::max(best, s);
  }
  return best;
}

bool OutlineContains(const StageOutline& o, const RPoint& p) { return PreparedOutline(o).Contains(p); }

double SignedDistance(const StageOutline& o, const RPoint& p) {
  return PreparedOutline(o).SignedDistance(p);
}
