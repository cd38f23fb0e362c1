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

void PreparedOutline::ContainsMany(const double* r, const double* x, std::size_t n,
                                   unsigned char* out) const {
  if (shape_ != OutlineShape::Polygon) {
    for (std::size_t i = 0; i < n; ++i) out[i] = Contains({r[i], x[i]}) ? 1 : 0;
    return;
  }
  // The parity of the crossings kept as 0.0 / 1.0, so that the loop over
  // the points runs on whole registers of doubles.
  std::vector<double> par(n, 0.0);
  for (std::size_t k = 0; k < er_.size(); ++k) {
    const double ar = er_[k], ax = ex_[k], dr = edr_[k], dx = edx_[k];
    const double lo = std::min(ax, ax + dx), hi = std::max(ax, ax + dx);
    // p left of an upward edge (or right of a downward one): sign·side < 0.
    const double sign = dx > 0 ? 1.0 : -1.0;
    double* pp = par.data();
    for (std::size_t i = 0; i < n; ++i) {
      const double side = ((r[i] - ar) * dx - (x[i] - ax) * dr) * sign;
      const bool cross = (x[i] >= lo) & (x[i] < hi) & (side < 0);
      pp[i] = cross ? 1.0 - pp[i] : pp[i];
    }
  }
  for (std::size_t i = 0; i < n; ++i) out[i] = par[i] != 0 ? 1 : 0;
}

void PreparedOutline::SignedDistances(const double* r, const double* x, std::size_t n,
                                      double* out) const {
  if (shape_ != OutlineShape::Polygon) {
    for (std::size_t i = 0; i < n; ++i) out[i] = SignedDistance({r[i], x[i]});
    return;
  }
  // Squared distance to the nearest edge, edge by edge over all points.
  for (std::size_t i = 0; i < n; ++i) out[i] = 1e308;
  for (std::size_t k = 0; k < er_.size(); ++k) {
    const double ar = er_[k], ax = ex_[k], dr = edr_[k], dx = edx_[k], inv = einv_[k];
    for (std::size_t i = 0; i < n; ++i) {
      const double qr = r[i] - ar, qx = x[i] - ax;
      double t = (qr * dr + qx * dx) * inv;
      t = t < 0 ? 0 : t;
      t = t > 1 ? 1 : t;
      const double er = qr - t * dr, ex = qx - t * dx;
      const double d = er * er + ex * ex;
      out[i] = d < out[i] ? d : out[i];
    }
  }
  std::vector<unsigned char> in(n);
  ContainsMany(r, x, n, in.data());
  for (std::size_t i = 0; i < n; ++i) {
    const double d = std::sqrt(out[i]);
    out[i] = (in[i] || out[i] == 0) ? -d : d;
  }
}

bool OutlineContains(const StageOutline& o, const RPoint& p) { return PreparedOutline(o).Contains(p); }

double SignedDistance(const StageOutline& o, const RPoint& p) {
  return PreparedOutline(o).SignedDistance(p);
}
