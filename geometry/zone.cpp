/*
 * Turns a stage's settings into an ellipse, a corner polygon or a set of half-planes with notches,
 * and answers point and area queries on the result. BuildReferenceZone picks a builder by kind,
 * and each builder fills its own part of ReferenceZone. Contains and Area look at those parts in
 * the same order, ellipse, polygon, planes, so the first one set decides. The PDE and micro
 * builders work in the forward direction and turn the finished shape through the origin for a
 * reverse stage, so new sides or notches belong before that last step.
 */
#include "geometry/zone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/geometry.h"
#include "model/model.h"

namespace {

constexpr double kEps = kGeomEps;
constexpr double kDeg = std::numbers::pi / 180.0;


// Interior on the right of the directed line a → b.
HalfPlane RightOf(const RPoint& a, const RPoint& b) {
  // The normal (−dx, dr) points left of a → b, so "≤ c" keeps the right. For a = (0, 0), b = (0,
  // 1) this gives −r ≤ 0, the half-plane r ≥ 0. The normal is as long as a-b, not a unit vector.
  const double dr = b.r - a.r, dx = b.x - a.x;
  return HalfPlane{-dx, dr, -dx * a.r + dr * a.x};
}
HalfPlane LeftOf(const RPoint& a, const RPoint& b) { return RightOf(b, a); }

// Supplies the second point that RightOf and LeftOf need for a line given by an angle; unlike the
// slope form, this also handles vertical lines.
RPoint Along(const RPoint& p, double angleDeg) {
  return RPoint{p.r + std::cos(angleDeg * kDeg), p.x + std::sin(angleDeg * kDeg)};
}

// Below (or above) the line through p with the given slope.
HalfPlane Below(const RPoint& p, double slope) { return HalfPlane{-slope, 1, p.x - slope * p.r}; }
HalfPlane Above(const RPoint& p, double slope) {
  return HalfPlane{slope, -1, -(p.x - slope * p.r)};
}

// A point p lies in the result exactly when −p lies in h, so c keeps its sign: x ≤ 5 becomes −x ≤
// 5, that is x ≥ −5.
HalfPlane Mirror(const HalfPlane& h) { return HalfPlane{-h.a, -h.b, h.c}; }

double CopyFactor(StageCopy copy, double ko, double ks) {
  return copy == StageCopy::Main ? 1.0 : copy == StageCopy::Rassh ? ko : 1.0 / ks;
}

// The copy factor scales the axes only; the centre stays where the settings put it.
ReferenceZone EllipseZone(const TShablonEllipse& s, StageCopy copy) {
  ReferenceZone z;
  z.ellipse = true;
  const double b = EllipseCopyScale(s, copy);
  z.centre = RPoint{s.CenterR, s.CenterX};
  z.semiMajor = b * s.Radius;
  const bool circle = std::fabs(1.0 - s.Ksg) <= kEps || s.Napr == NaprNonDir;
  z.semiMinor = circle ? z.semiMajor : s.Ksg * z.semiMajor;
  z.angleDeg = s.Fmch;
  return z;
}

ReferenceZone PDEZone(const TShablonPDE& s, StageCopy copy, const OutlineUnits& u) {
  const double F = s.Fmch, Z = s.Zust;
  const double Ko = s.RasshCoef(), Ks = s.SgatCoef();
  const double k = CopyFactor(copy, Ko, Ks);
  // The cosine of 90° in radians is not exactly zero in floating point, so a vertical line gets r
  // = 0 explicitly.
  const bool vert = 90.0 - F < kEps;
  const RPoint tip{vert ? 0.0 : k * Z * std::cos(F * kDeg), k * Z * std::sin(F * kDeg)};
  // The offset point scales with the copy away from the origin behind it and
  // toward the origin in front of it.
  RPoint off{};
  // With neither offset set, the lower edge passes through the origin. When both are set, Sm34
  // wins and the offset is negative.
  if (!(s.Sm12 < kEps && s.Sm34 < kEps)) {
    const bool behind = s.Sm34 > kEps;
    const double sm = behind ? -double(s.Sm34) : double(s.Sm12);
    const double len = u.smeshPDE == SmeshOhm ? sm : sm * Z / 100.0;
    // With Ko = 1.25, an offset of 2 in front shrinks to 1.6 in the extended copy, while −2 behind
    // grows to −2.5; either way the zone widens. The compressed copy moves the opposite way.
    const double kk = copy == StageCopy::Main ? 1.0
                      : behind ? k
                               : (copy == StageCopy::Rassh ? 1.0 / Ko : Ks);
    off = RPoint{vert ? 0.0 : kk * len * std::cos(F * kDeg), kk * len * std::sin(F * kDeg)};
  }
  const double unit = u.smeshPDEb == SmeshPercent ? Z / 100.0 : u.smeshPDEb == SmeshOhm ? 1.0 : Z;
  const double R1 = k * s.b1 * unit, R2 = -k * s.b2 * unit, R3 = -k * s.b3 * unit,
               R4 = k * s.b4 * unit;
  // Only negative angles tilt an edge; zero or positive ones leave it horizontal.
  const double sUp = -s.Fb2b1 >= kEps ? std::tan(s.Fb2b1 * kDeg) : 0.0;
  const double sLow = -s.Fb3b4 >= kEps ? std::tan(s.Fb3b4 * kDeg) : 0.0;
  auto up = [&](double r) { return RPoint{r, tip.x + (r - tip.r) * sUp}; };
  auto low = [&](double r) { return RPoint{r, off.x + (r - off.r) * sLow}; };
  const RPoint U1 = up(R1), U2 = up(R2), L3 = low(R3), L4 = low(R4);

  // The quadrilateral of the four corners, each on its edge at its own
  // abscissa; it need not be convex (a steep upper edge against a shallow
  // side). The extended copy of an offset in front of the origin runs its
  // lower side through the origin.
  ReferenceZone z;
  // Upper right, lower right, lower left, upper left: the clockwise order that PolygonIsZone
  // requires. Inserting at index 2 puts the origin between the two lower corners.
  z.polygon = {U1, L4, L3, U2};
  if (copy == StageCopy::Rassh && s.Sm34 <= kEps && off.x > kEps) z.polygon.insert(z.polygon.begin() + 2, RPoint{});
  // Negating both coordinates is a half turn, not a reflection, so the corners stay clockwise.
  if (s.Napr == NaprReverse)
    for (RPoint& p : z.polygon) p = RPoint{-p.r, -p.x};
  return z;
}

ReferenceZone MicroZone(const TShablonMicro& s, StageCopy copy, const OutlineUnits& u) {
  const double F = s.Fmch;
  const double Ko = s.RasshCoef(), Ks = s.SgatCoef();
  const double k = CopyFactor(copy, Ko, Ks);
  const double X = k * s.X, R = k * s.R, Rn = k * s.RL;
  const bool vertF = std::fabs(90.0 - F) < kEps;
  // Abscissa at which the ray at F reaches the height X: F = 45° and X = 10 give A = 10.
  const double A = vertF ? 0.0 : X / std::tan(F * kDeg);
  const bool dir = s.Napr != NaprNonDir;
  ReferenceZone z;

  if (!MicroUsesFullConstruction(s)) {
    // Parallelogram with sides along F between the top X and the lower edge.
    const bool ohms = u.smeshMicro == SmeshOhm;
    // Percentages refer to the unscaled X, because the copy's own factor is applied to yb below.
    const double sm12 = ohms ? double(s.Xsm12) : s.Xsm12 * double(s.X) / 100.0;
    const double sm34 = ohms ? double(s.Xsm34) : s.Xsm34 * double(s.X) / 100.0;
    const double yb0 = s.Xsm12 > kEps ? sm12 : (s.Xsm34 > kEps ? -sm34 : 0.0);
    double yb = yb0;
    // A lower edge above the origin moves toward it in the extended copy, one below moves away;
    // zero stays zero in both branches.
    if (copy == StageCopy::Rassh) yb = yb0 > 0 ? yb0 / Ko : yb0 * Ko;
    if (copy == StageCopy::Sgat) yb = yb0 > 0 ? yb0 * Ks : yb0 / Ks;
    const RPoint tl{A - R, X}, tr{A + R, X};
    z.planes = {Below({0, X}, 0), Above({0, yb}, 0), RightOf(tl, Along(tl, F)),
                LeftOf(tr, Along(tr, F))};
  } else {
    // Both sides run parallel through (R, 0) and (−R, 0), so together they are already symmetric
    // about the origin, as a non-directional stage needs.
    const double Fr = s.F4 >= kEps ? double(s.F4) : F;
    const bool tilt = -s.F3 >= kEps;
    const double slope3 = std::tan(s.F3 * kDeg);
    const RPoint right{R, 0}, left{-R, 0};
    z.planes = {Below({0, X}, 0), LeftOf(right, Along(right, Fr)), RightOf(left, Along(left, Fr))};
    // The tilted line falls to the right through (A, X), so it bounds the zone only right of A; to
    // the left it rises above X and the flat top rules.
    if (tilt) z.planes.push_back(Below({A, X}, slope3));
    if (dir) {
      const double f2 = std::max(double(s.F2), 90.0);
      const double f1 = std::fabs(s.F1) < kEps ? 0.0 : double(s.F1);
      // The wedge from the F1 ray counter-clockwise to the F2 ray. Up to a
      // half turn it is two half-planes; beyond, it is everything but the
      // convex wedge from the F2 ray on to the F1 ray.
      if (f2 - f1 <= 180.0) {
        z.planes.push_back(RightOf({}, Along({}, f2)));
        z.planes.push_back(LeftOf({}, Along({}, f1)));
      } else {
        // F1 = −80° and F2 = 110° span 190°, which no intersection of two half-planes can
        // describe, so the remaining 170° wedge is cut out instead.
        z.notches.push_back({LeftOf({}, Along({}, f2)), RightOf({}, Along({}, f1))});
      }
    } else {
      z.planes.push_back(Above({0, -X}, 0));
      if (tilt) z.planes.push_back(Above({-A, -X}, slope3));
    }
    // The load cut needs positive FL and RL, RL not beyond R, FL below F and a negative F1.
    const bool cut = !(s.FL <= kEps || s.RL <= kEps || s.R + kEps <= s.RL || F <= s.FL || s.F1 >= 0);
    if (cut) {
      const double tn = std::tan(s.FL * kDeg);
      // The notch opens to the right of Rn between the rays at ±FL: with Rn = 20 and FL = 30° its
      // left side runs from about −11.5 to 11.5.
      const std::vector<HalfPlane> notch{RightOf({Rn, 0}, {Rn, 1}), Below({}, tn), Above({}, -tn)};
      z.notches.push_back(notch);
      if (!dir) {
        std::vector<HalfPlane> m;
        for (const HalfPlane& h : notch) m.push_back(Mirror(h));
        z.notches.push_back(m);
      }
    }
  }
  if (s.Napr == NaprReverse) {
    for (HalfPlane& h : z.planes) h = Mirror(h);
    for (auto& n : z.notches)
      for (HalfPlane& h : n) h = Mirror(h);
  }
  return z;
}

}  // namespace

std::vector<RPoint> ClipByPlanes(const std::vector<HalfPlane>& planes, double extent) {
  // The starting box is already clockwise and each cut preserves that; with no planes the whole
  // box is returned.
  std::vector<RPoint> poly{{-extent, -extent}, {-extent, extent}, {extent, extent}, {extent, -extent}};
  for (const HalfPlane& h : planes) {
    std::vector<RPoint> out;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
      const RPoint& p = poly[i];
      const RPoint& q = poly[(i + 1) % n];
      const double fp = h.a * p.r + h.b * p.x - h.c;
      const double fq = h.a * q.r + h.b * q.x - h.c;
      if (fp <= 0) out.push_back(p);
      // Strict signs keep a vertex lying on the plane from also producing a crossing point. They
      // also make fp − fq non-zero: fp = −1 and fq = 3 give t = 0.25.
      if ((fp < 0 && fq > 0) || (fp > 0 && fq < 0)) {
        const double t = fp / (fp - fq);
        out.push_back(RPoint{p.r + t * (q.r - p.r), p.x + t * (q.x - p.x)});
      }
    }
    poly.swap(out);
    if (poly.empty()) break;
  }
  return poly;
}

bool ReferenceZone::Contains(const RPoint& p) const {
  if (ellipse) {
    const double c = std::cos(angleDeg * kDeg), s = std::sin(angleDeg * kDeg);
    const double dr = p.r - centre.r, dx = p.x - centre.x;
    const double u = (c * dr + s * dx) / semiMajor, v = (-s * dr + c * dx) / semiMinor;
    return u * u + v * v <= 1.0;
  }
  if (!polygon.empty()) {
    if (!PolygonIsZone()) return false;
    // Crossings of a ray toward +R.
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
      const RPoint& a = polygon[i];
      const RPoint& b = polygon[j];
      // The one-sided comparison counts a vertex at the ray's height once and skips horizontal
      // edges, so the division never meets b.x = a.x.
      if ((a.x > p.x) != (b.x > p.x) && p.r < a.r + (p.x - a.x) * (b.r - a.r) / (b.x - a.x)) in = !in;
    }
    return in;
  }
  for (const HalfPlane& h : planes)
    if (!h.Contains(p)) return false;
  for (const auto& n : notches) {
    bool in = true;
    // Strict, unlike the planes: a point on the border of a notch still belongs to the zone.
    for (const HalfPlane& h : n) in = in && h.a * p.r + h.b * p.x < h.c;
    if (in) return false;
  }
  return true;
}

bool ReferenceZone::PolygonIsZone() const {
  double scale = 0;
  for (const RPoint& p : polygon) scale = std::max({scale, std::fabs(p.r), std::fabs(p.x)});
  // The tolerance follows the largest coordinate: corners reaching 100 ohms are compared to within
  // 1e-7.
  return SignedArea(polygon) < 0 && IsSimplePolygon(polygon, 1e-9 * scale);
}

double ReferenceZone::Area() const {
  if (ellipse) return std::numbers::pi * semiMajor * semiMinor;
  if (!polygon.empty()) return PolygonIsZone() ? -SignedArea(polygon) : 0.0;
  // The planes less the union of the notches, by inclusion and exclusion
  // (notches may overlap: a load notch inside the wedge left out by F1, F2).
  constexpr double kExtent = 1e6;
  double area = 0;
  const std::size_t n = notches.size();
  // Each mask selects a subset of notches; even subsets add, odd ones subtract. Two notches give P
  // − N1 − N2 + N1∩N2, so their overlap is not removed twice.
  for (unsigned mask = 0; mask < (1u << n); ++mask) {
    std::vector<HalfPlane> all = planes;
    int count = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (mask & (1u << i)) {
        all.insert(all.end(), notches[i].begin(), notches[i].end());
        ++count;
      }
    // Clipping yields clockwise polygons with negative signed area, hence the minus. Anything
    // beyond the box of half size kExtent is not counted.
    const double part = -SignedArea(ClipByPlanes(all, kExtent));
    area += count % 2 ? -part : part;
  }
  return area;
}

// The Valid flags are not consulted here. A kind that does not match the stage's actual type fails
// the cast and yields a default zone.
ReferenceZone BuildReferenceZone(const TBaseStupenData& stage, int kind, StageCopy copy,
                                 const OutlineUnits& units) {
  switch (kind) {
    case KindEllipse:
      if (auto* e = dynamic_cast<const TShablonEllipse*>(&stage)) return EllipseZone(*e, copy);
      break;
    case KindPDE:
      if (auto* p = dynamic_cast<const TShablonPDE*>(&stage)) return PDEZone(*p, copy, units);
      break;
    case KindMicro:
      if (auto* m = dynamic_cast<const TShablonMicro*>(&stage)) return MicroZone(*m, copy, units);
      break;
    default: break;
  }
  return {};
}
