#include "geometry/distance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

double SegDist(const RPoint& q, const RPoint& a, const RPoint& b) {
  const double dr = b.r - a.r, dx = b.x - a.x;
  const double len2 = dr * dr + dx * dx;
  double t = len2 > 0 ? ((q.r - a.r) * dr + (q.x - a.x) * dx) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(q.r - (a.r + t * dr), q.x - (a.x + t * dx));
}

// Crossing count of a ray toward +R; points on an edge count as inside.
bool InPolygon(const std::vector<RPoint>& v, const RPoint& p, double& dist) {
  bool in = false;
  dist = std::numeric_limits<double>::infinity();
  const std::size_t n = v.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const RPoint& a = v[i];
    const RPoint& b = v[j];
    dist = std::min(dist, SegDist(p, a, b));
    if ((a.x > p.x) != (b.x > p.x) && p.r < a.r + (p.x - a.x) * (b.r - a.r) / (b.x - a.x)) in = !in;
  }
  return in || dist == 0;
}

// Local frame of an ellipse: along the major axis and across it.
void ToFrame(const StageOutline& o, const RPoint& p, double& u, double& v) {
  const double rad = o.angleDeg * std::numbers::pi / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  const double dr = p.r - o.centre.r, dx = p.x - o.centre.x;
  u = c * dr + s * dx;
  v = -s * dr + c * dx;
}

// The root s of (r0·z0 / (s + r0))² + (z1 / (s + 1))² = 1 by bisection.
double EllipseRoot(double r0, double z0, double z1, double g) {
  const double n0 = r0 * z0;
  double s0 = z1 - 1;
  double s1 = g < 0 ? 0 : std::hypot(n0, z1) - 1;
  double s = 0;
  for (int i = 0; i < 1100; ++i) {
    s = (s0 + s1) / 2;
    if (s == s0 || s == s1) break;
    const double q0 = n0 / (s + r0), q1 = z1 / (s + 1);
    g = q0 * q0 + q1 * q1 - 1;
    if (g > 0)
      s0 = s;
    else if (g < 0)
      s1 = s;
    else
      break;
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

bool OutlineContains(const StageOutline& o, const RPoint& p) {
  switch (o.shape) {
    case OutlineShape::Ellipse: {
      double u, v;
      ToFrame(o, p, u, v);
      const double k = (u / o.semiMajor) * (u / o.semiMajor) + (v / o.semiMinor) * (v / o.semiMinor);
      return k <= 1.0;
    }
    case OutlineShape::Polygon: {
      double d;
      return InPolygon(o.vertices, p, d);
    }
    case OutlineShape::None:
    default: return false;
  }
}

double SignedDistance(const StageOutline& o, const RPoint& p) {
  switch (o.shape) {
    case OutlineShape::Ellipse: {
      double u, v;
      ToFrame(o, p, u, v);
      const double d = DistanceToEllipse(o.semiMajor, o.semiMinor, u, v);
      return OutlineContains(o, p) ? -d : d;
    }
    case OutlineShape::Polygon: {
      double d;
      const bool in = InPolygon(o.vertices, p, d);
      return in ? -d : d;
    }
    case OutlineShape::None:
    default: return std::numeric_limits<double>::quiet_NaN();
  }
}
