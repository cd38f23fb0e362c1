#include "geometry/distance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The root s of G(s) = (r0·z0 / (s + r0))² + (z1 / (s + 1))² − 1 = 0 on
// (−1, ∞). G falls and is convex there, so Newton's steps from the left end
// of the bracket climb to the root without passing it; any step that leaves
// the bracket is replaced by bisection.
double EllipseRoot(double r0, double z0, double z1, double g) {
  const double n0 = r0 * z0;
  double lo = z1 - 1;
  double hi = g < 0 ? 0 : std::hypot(n0, z1) - 1;
  double s = lo;
  for (int i = 0; i < 200; ++i) {
    const double q0 = n0 / (s + r0), q1 = z1 / (s + 1);
    const double gs = q0 * q0 + q1 * q1 - 1;
    if (gs > 0)
      lo = s;
    else if (gs < 0)
      hi = s;
    else
      return s;
    const double dg = -2 * (q0 * q0 / (s + r0) + q1 * q1 / (s + 1));
    double next = dg < 0 ? s - gs / dg : (lo + hi) / 2;
    if (!(next > lo && next < hi)) next = (lo + hi) / 2;
    if (next == s || next == lo || next == hi) return next;
    s = next;
  }
  return s;
}

}  // namespace

double DistanceToEllipse(double a, double b, double u, double v) {
  // By symmetry in the first quadrant, with the longer semi-axis first.
  double e0 = a, e1 = b, y0 = std::fabs(u), y1 = std::fabs(v);
  // A coordinate at the rounding level of the frame rotation is an axis
  // point: the root search near s = −1 cannot resolve it.
  const double tiny = 1e-12 * std::max(a, b);
  if (y0 < tiny) y0 = 0;
  if (y1 < tiny) y1 = 0;
  if (e0 < e1) {
    std::swap(e0, e1);
    std::swap(y0, y1);
  }
  if (y1 > 0) {
    if (y0 > 0) {
      const double z0 = y0 / e0, z1 = y1 / e1;
      const double g = z0 * z0 + z1 * z1 - 1;
      if (g == 0) return 0;
      const double r0 = (e0 / e1) * (e0 / e1);
      const double s = EllipseRoot(r0, z0, z1, g);
      const double x0 = r0 * y0 / (s + r0), x1 = y1 / (s + 1);
      return std::hypot(x0 - y0, x1 - y1);
    }
    return std::fabs(y1 - e1);
  }
  const double numer = e0 * y0, denom = e0 * e0 - e1 * e1;
  if (numer < denom) {
    const double q = numer / denom;
    const double x0 = e0 * q, x1 = e1 * std::sqrt(std::max(0.0, 1 - q * q));
    return std::hypot(x0 - y0, x1);
  }
  return std::fabs(y0 - e0);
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
  // Crossings of a ray toward +R; a point on an edge counts as inside.
  bool in = false;
  double best = std::numeric_limits<double>::infinity();
  for (const Edge& e : edges_) {
    const double qr = p.r - e.r, qx = p.x - e.x;
    double t = (qr * e.dr + qx * e.dx) * e.inv;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double er = qr - t * e.dr, ex = qx - t * e.dx;
    best = std::min(best, er * er + ex * ex);
    const bool aAbove = e.x > p.x, bAbove = e.x + e.dx > p.x;
    // p.r left of the edge at p's height, without dividing by dx.
    if (aAbove != bAbove && (e.dx > 0 ? qr * e.dx < qx * e.dr : qr * e.dx > qx * e.dr)) in = !in;
  }
  inside = in || best == 0;
  return std::sqrt(best);
}

bool PreparedOutline::Contains(const RPoint& p) const {
  switch (shape_) {
    case OutlineShape::Ellipse: {
      double u, v;
      ToFrame(p, u, v);
      return (u / a_) * (u / a_) + (v / b_) * (v / b_) <= 1.0;
    }
    case OutlineShape::Polygon: {
      bool in;
      PolygonDistance(p, in);
      return in;
    }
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

bool OutlineContains(const StageOutline& o, const RPoint& p) { return PreparedOutline(o).Contains(p); }

double SignedDistance(const StageOutline& o, const RPoint& p) {
  return PreparedOutline(o).SignedDistance(p);
}
