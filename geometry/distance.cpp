#include "geometry/distance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

double DistanceToEllipse(double a, double b, double u, double v) {
  if (a == b) return std::fabs(std::sqrt(u * u + v * v) - a);
  // By symmetry in the first quadrant. The nearest point (a·cos t, b·sin t)
  // is first found by stepping along the local circle of curvature (each
  // step lands on the curve and converges from any start without failing),
  // then polished by Newton's steps on the normal condition, each kept only
  // while it brings the point nearer.
  const double px = std::fabs(u), py = std::fabs(v);
  const double ab = a * a - b * b;
  double tx = std::numbers::sqrt2 / 2, ty = tx;
  for (int i = 0; i < 2; ++i) {
    const double x = a * tx, y = b * ty;
    const double ex = ab * tx * tx * tx / a, ey = -ab * ty * ty * ty / b;
    const double rx = x - ex, ry = y - ey, qx = px - ex, qy = py - ey;
    const double r = std::sqrt(rx * rx + ry * ry), q = std::sqrt(qx * qx + qy * qy);
    if (q == 0) break;
    tx = std::clamp((qx * r / q + ex) / a, 0.0, 1.0);
    ty = std::clamp((qy * r / q + ey) / b, 0.0, 1.0);
    const double t = std::sqrt(tx * tx + ty * ty);
    tx /= t;
    ty /= t;
  }
  auto dist2 = [&](double c, double s) {
    const double dx = a * c - px, dy = b * s - py;
    return dx * dx + dy * dy;
  };
  double c = tx, sn = ty;
  double best = dist2(c, sn);
  for (int i = 0; i < 6; ++i) {
    const double g = -ab * sn * c + a * px * sn - b * py * c;
    const double dg = -ab * (c * c - sn * sn) + a * px * c + b * py * sn;
    if (dg == 0) break;
    // Turn (cos, sin) by d = −g/dg, with cos d and sin d to fourth order
    // (the steps left after the curvature steps are small).
    const double d = -g / dg;
    const double cd = 1 - d * d / 2, sd = d - d * d * d / 6;
    const double nc = std::clamp(c * cd - sn * sd, 0.0, 1.0);
    const double ns = std::clamp(sn * cd + c * sd, 0.0, 1.0);
    const double e = dist2(nc, ns);
    if (!(e <= best)) break;
    best = e;
    c = nc;
    sn = ns;
    // The next step would be of the order d², below the rounding of t.
    if (std::fabs(d) < 1e-8) break;
  }
  // Back onto the unit circle, so that the point lies on the ellipse.
  const double len = std::sqrt(c * c + sn * sn);
  best = dist2(c / len, sn / len);
  return std::sqrt(best);
}

PreparedOutline::PreparedOutline(const StageOutline& o) : shape_(o.shape) {
  if (shape_ == OutlineShape::Polygon) {
    const std::size_t n = o.vertices.size();
    if (n == 0) {
      shape_ = OutlineShape::None;
      return;
    }
    edges_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const RPoint& a = o.vertices[i];
      const RPoint& b = o.vertices[(i + 1) % n];
      const double dr = b.r - a.r, dx = b.x - a.x;
      const double len2 = dr * dr + dx * dx;
      edges_.push_back(Edge{a.r, a.x, dr, dx, len2 > 0 ? 1.0 / len2 : 0.0});
      er_.push_back(a.r);
      ex_.push_back(a.x);
      edr_.push_back(dr);
      edx_.push_back(dx);
      einv_.push_back(edges_.back().inv);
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
  const std::size_t n = er_.size();
  const double* er = er_.data();
  const double* ex = ex_.data();
  const double* edr = edr_.data();
  const double* edx = edx_.data();
  const double* einv = einv_.data();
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

// The edge columns of a polygon.
struct EdgeColumns {
  const double *ar, *ax, *dr, *dx, *inv;
  std::size_t count;
};

// The loops over the points are built twice, for AVX2 and for the baseline,
// and the processor picks one at load time. Neither uses fused multiply-add,
// so both give the same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define MOVAREX_POINT_LOOPS [[gnu::target_clones("avx2", "default")]]
#else
#define MOVAREX_POINT_LOOPS
#endif

// Crossing parity of a ray to the right of each point, kept as 0.0 / 1.0 so
// that the loop runs on whole registers of doubles. An edge counts on the
// half-open span of its heights, so that a vertex is counted once; it crosses
// right of p when p lies left of it going up (or right of it going down).
MOVAREX_POINT_LOOPS
void CrossingParity(const EdgeColumns& e, const double* r, const double* x, std::size_t n, double* par) {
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

// The squared distance to the nearest edge and the crossing parity in one
// pass over the edges.
MOVAREX_POINT_LOOPS
void NearestAndParity(const EdgeColumns& e, const double* r, const double* x, std::size_t n, double* d2,
                      double* par) {
  for (std::size_t i = 0; i < n; ++i) {
    d2[i] = 1e308;
    par[i] = 0.0;
  }
  for (std::size_t k = 0; k < e.count; ++k) {
    const double ar = e.ar[k], ax = e.ax[k], dr = e.dr[k], dx = e.dx[k], inv = e.inv[k];
    const double lo = std::min(ax, ax + dx), hi = std::max(ax, ax + dx);
    const double sign = dx > 0 ? 1.0 : -1.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double qr = r[i] - ar, qx = x[i] - ax;
      double t = (qr * dr + qx * dx) * inv;
      t = t < 0 ? 0 : t;
      t = t > 1 ? 1 : t;
      const double er = qr - t * dr, ex = qx - t * dx;
      const double d = er * er + ex * ex;
      d2[i] = d < d2[i] ? d : d2[i];
      const double side = (qr * dx - qx * dr) * sign;
      const bool cross = (x[i] >= lo) & (x[i] < hi) & (side < 0);
      par[i] = cross ? 1.0 - par[i] : par[i];
    }
  }
}

// Four points at a time in GCC's vector types: every operation is the
// scalar one lane by lane (IEEE, no fused multiply-add), a mask selects.
// The helpers are always inlined, so that passing the vectors by value
// crosses no call boundary (the warning on their ABI, given where the
// baseline clone is emitted, does not apply).
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double V4 __attribute__((vector_size(32)));
typedef long long M4 __attribute__((vector_size(32)));

[[gnu::always_inline]] inline V4 Sqrt4(V4 q) {
  V4 r;
  for (int l = 0; l < 4; ++l) r[l] = __builtin_sqrt(q[l]);
  return r;
}
// std::clamp(q, 0, 1): q < 0 gives 0, 1 < q gives 1, otherwise q.
[[gnu::always_inline]] inline V4 Clamp4(V4 q) {
  const V4 zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
  return q < zero ? zero : (one < q ? one : q);
}

// DistanceToEllipse for the points (u[i], v[i]) of one block, into out[]:
// the same steps in the same order, so the same bits, but every point takes
// all of them and a point whose search has ended keeps its values.
MOVAREX_POINT_LOOPS
void EllipseDistances(double a, double b, const double* u, const double* v, std::size_t n, double* out) {
  if (a == b) {
    for (std::size_t i = 0; i < n; ++i) out[i] = std::fabs(std::sqrt(u[i] * u[i] + v[i] * v[i]) - a);
    return;
  }
  const double ab = a * a - b * b;
  const V4 zero = {0, 0, 0, 0};
  for (std::size_t i0 = 0; i0 < n; i0 += 4) {
    V4 px = zero, py = zero;
    M4 lanes = {0, 0, 0, 0};  // the lanes that hold a point
    const std::size_t m = std::min<std::size_t>(4, n - i0);
    for (std::size_t l = 0; l < m; ++l) {
      px[l] = __builtin_fabs(u[i0 + l]);
      py[l] = __builtin_fabs(v[i0 + l]);
      lanes[l] = -1;
    }
    const double h = std::numbers::sqrt2 / 2;
    V4 tx = {h, h, h, h}, ty = tx;
    M4 live = {-1, -1, -1, -1};
    for (int k = 0; k < 2; ++k) {
      const V4 x = a * tx, y = b * ty;
      const V4 ex = ab * tx * tx * tx / a, ey = -ab * ty * ty * ty / b;
      const V4 rx = x - ex, ry = y - ey, qx = px - ex, qy = py - ey;
      const V4 r = Sqrt4(rx * rx + ry * ry), q = Sqrt4(qx * qx + qy * qy);
      live = live & (q != zero);
      V4 nx = Clamp4((qx * r / q + ex) / a);
      V4 ny = Clamp4((qy * r / q + ey) / b);
      const V4 t = Sqrt4(nx * nx + ny * ny);
      nx /= t;
      ny /= t;
      tx = live ? nx : tx;
      ty = live ? ny : ty;
    }
    V4 c = tx, sn = ty;
    const V4 dx0 = a * c - px, dy0 = b * sn - py;
    V4 best = dx0 * dx0 + dy0 * dy0;
    live = lanes;
    const V4 tiny = {1e-8, 1e-8, 1e-8, 1e-8};
    for (int k = 0; k < 6; ++k) {
      const V4 g = -ab * sn * c + a * px * sn - b * py * c;
      const V4 dg = -ab * (c * c - sn * sn) + a * px * c + b * py * sn;
      live = live & (dg != zero);
      const V4 d = -g / dg;
      const V4 cd = 1 - d * d / 2, sd = d - d * d * d / 6;
      const V4 nc = Clamp4(c * cd - sn * sd);
      const V4 ns = Clamp4(sn * cd + c * sd);
      const V4 ex = a * nc - px, ey = b * ns - py;
      const V4 e = ex * ex + ey * ey;
      live = live & (e <= best);
      best = live ? e : best;
      c = live ? nc : c;
      sn = live ? ns : sn;
      const V4 ad = d < zero ? -d : d;
      live = live & ~(ad < tiny);
      // Once every point's search has ended the steps left change nothing.
      if ((live[0] | live[1] | live[2] | live[3]) == 0) break;
    }
    const V4 len = Sqrt4(c * c + sn * sn);
    const V4 fx = a * (c / len) - px, fy = b * (sn / len) - py;
    const V4 dist = Sqrt4(fx * fx + fy * fy);
    for (std::size_t l = 0; l < m; ++l) out[i0 + l] = dist[l];
  }
}

// The distance from its square, negative inside or on the boundary.
MOVAREX_POINT_LOOPS
void SignFromParity(const double* par, std::size_t n, double* d2) {
  for (std::size_t i = 0; i < n; ++i) {
    const double d = __builtin_sqrt(d2[i]);
    d2[i] = (par[i] != 0 || d2[i] == 0) ? -d : d;
  }
}

}  // namespace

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
  const EdgeColumns e{er_.data(), ex_.data(), edr_.data(), edx_.data(), einv_.data(), er_.size()};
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
    double u[kBlock], v[kBlock];
    for (std::size_t b = 0; b < n; b += kBlock) {
      const std::size_t m = std::min(kBlock, n - b);
      for (std::size_t i = 0; i < m; ++i) {
        const double dr = r[b + i] - cr_, dx = x[b + i] - cx_;
        u[i] = cos_ * dr + sin_ * dx;
        v[i] = -sin_ * dr + cos_ * dx;
      }
      EllipseDistances(a_, b_, u, v, m, out + b);
      for (std::size_t i = 0; i < m; ++i) {
        const bool in = (u[i] / a_) * (u[i] / a_) + (v[i] / b_) * (v[i] / b_) <= 1.0;
        out[b + i] = in ? -out[b + i] : out[b + i];
      }
    }
    return;
  }
  if (shape_ != OutlineShape::Polygon) {
    for (std::size_t i = 0; i < n; ++i) out[i] = SignedDistance({r[i], x[i]});
    return;
  }
  const EdgeColumns e{er_.data(), ex_.data(), edr_.data(), edx_.data(), einv_.data(), er_.size()};
  double par[kBlock];
  for (std::size_t b = 0; b < n; b += kBlock) {
    const std::size_t m = std::min(kBlock, n - b);
    double* d2 = out + b;
    NearestAndParity(e, r + b, x + b, m, d2, par);
    // A point on an edge counts as inside.
    SignFromParity(par, m, d2);
  }
}

bool OutlineContains(const StageOutline& o, const RPoint& p) { return PreparedOutline(o).Contains(p); }

double SignedDistance(const StageOutline& o, const RPoint& p) {
  return PreparedOutline(o).SignedDistance(p);
}
