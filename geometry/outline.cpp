#include "geometry/outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/geometry.h"
#include "model/zashita.h"

namespace {

constexpr float kEpsF = EmptyEps;
constexpr double kPi = std::numbers::pi;

RPoint Pt(float r, float x) { return RPoint{double(r), double(x)}; }
RPoint Neg(float r, float x) { return RPoint{double(-r), double(-x)}; }


StageOutline EllipseOutline(const TShablonEllipse& st, StageCopy copy) {
  StageOutline o;
  const float b = float(EllipseCopyScale(st, copy));
  const float cr = st.CenterR, cx = st.CenterX;
  o.shape = OutlineShape::Ellipse;
  o.centre = Pt(cr, cx);
  o.semiMajor = double(b * st.Radius);
  o.circle = std::fabs(1.0f - st.Ksg) <= kEpsF || st.Napr == NaprNonDir;
  o.semiMinor = o.circle ? o.semiMajor : double(st.Ksg) * o.semiMajor;
  o.angleDeg = std::fabs(st.Fmch - 90.0f) <= kEpsF ? 90.0 : double(st.Fmch);
  // The end of the reach vector scaled about the centre, worked in single
  // precision as the drawing maps it.
  o.ref = Pt(cr + b * (st.TipR - cr), cx + b * (st.TipX - cx));
  return o;
}

StageOutline PDEOutline(const TShablonPDE& st, StageCopy copy) {
  const PDECopy& k = copy == StageCopy::Main ? st.Main : copy == StageCopy::Rassh ? st.Rassh : st.Sgat;
  const float sg = st.Napr == NaprReverse ? -1.0f : 1.0f;
  auto P = [&](float r, float x) { return Pt(sg * r, sg * x); };
  StageOutline o;
  o.shape = OutlineShape::Polygon;
  // The extended copy of an offset in front of the origin runs its lower
  // vertex through the origin instead.
  const bool toOrigin = copy == StageCopy::Rassh && k.OffX > kEpsF;
  const RPoint off = toOrigin ? RPoint{} : P(k.OffR, k.OffX);
  // The tip and the offset point lie on the upper and the lower edge; one
  // that lies beyond a corner of its edge (an offset moved out past b4 in a
  // copy) is no vertex of the outline, which would otherwise run out along
  // the edge and back.
  const bool tipOn = k.R2 <= k.TipR && k.TipR <= k.R1;
  const bool offOn = toOrigin || (k.R3 <= k.OffR && k.OffR <= k.R4);
  if (tipOn) o.vertices.push_back(P(k.TipR, k.TipX));
  o.vertices.push_back(P(k.R1, k.Y1));
  o.vertices.push_back(P(k.R4, k.Y4));
  if (offOn) o.vertices.push_back(off);
  o.vertices.push_back(P(k.R3, k.Y3));
  o.vertices.push_back(P(k.R2, k.Y2));
  o.ref = P(k.TipR, k.TipX);
  return o;
}

// True when L of a non-directional load cut lies on the lower edge (at the
// height −TL.Y of −TL) and left of −TL.
bool LOnLowerEdge(const MicroCopy& k) {
  const float tol = kEpsF * std::max(1.0f, std::fabs(k.TLY));
  return std::fabs(k.LY + k.TLY) <= tol && k.LR < -k.TLR - tol;
}

StageOutline MicroOutlineOf(const TShablonMicro& st, StageCopy copy) {
  const MicroCopy& k = copy == StageCopy::Main ? st.Main : copy == StageCopy::Rassh ? st.Rassh : st.Sgat;
  const MicroOutline kind =
      copy == StageCopy::Main ? st.MainKind : copy == StageCopy::Rassh ? st.RasshKind : st.SgatKind;
  const float x = copy == StageCopy::Main ? st.X : copy == StageCopy::Rassh ? st.RasshX : st.SgatX;
  const float rl = copy == StageCopy::Main ? st.RL : copy == StageCopy::Rassh ? st.RasshRL : st.SgatRL;
  const bool reverse = st.Napr == NaprReverse &&
                       (kind == MicroOutline::Simple || kind == MicroOutline::FullDirectional ||
                        kind == MicroOutline::FullDirLoad);
  const float sg = reverse ? -1.0f : 1.0f;
  auto P = [&](float r, float y) { return Pt(sg * r, sg * y); };
  const RPoint O{};
  StageOutline o;
  o.shape = OutlineShape::Polygon;
  std::vector<RPoint>& v = o.vertices;
  switch (kind) {
    case MicroOutline::FullDirectional:
      v = {O, P(k.P2R, k.P2Y), P(k.TLR, k.TLY), P(k.A, x), P(k.TRR, k.TRY), P(k.P1R, k.P1Y)};
      break;
    case MicroOutline::FullNonDir:
      v = {P(k.A, x), P(k.TRR, k.TRY), Neg(k.TLR, k.TLY), Neg(k.A, x), Neg(k.TRR, k.TRY),
           P(k.TLR, k.TLY)};
      break;
    case MicroOutline::FullDirLoad:
      v = {O, P(k.P2R, k.P2Y), P(k.TLR, k.TLY), P(k.A, x), P(k.TRR, k.TRY),
           P(k.QR, k.QY), P(rl, k.YL), P(rl, k.ML), P(k.LR, k.LY)};
      // The corner of a steeply tilted top below the mirrored load line.
      if (k.Corner) v.push_back(P(k.CR, k.CY));
      v.push_back(P(k.P1R, k.P1Y));
      break;
    case MicroOutline::FullNonDirLoad: {
      // When L lies on the lower edge left of −TL (the mirrored load line
      // leaves through the bottom), the corner −TL is cut away with the notch:
      // it is left out, and so is its mirror TL after −L; otherwise the
      // outline would run out to the corner and back along the edge.
      // When the mirrored load line leaves through the tilted top, the corner
      // where that top met the right side lies below L and follows it.
      const bool cornerCut = LOnLowerEdge(k);
      const bool corner = k.Corner != 0;
      v = {P(k.A, x), P(k.TRR, k.TRY), P(k.QR, k.QY), P(rl, k.YL), P(rl, k.ML), P(k.LR, k.LY)};
      if (corner) v.push_back(P(k.CR, k.CY));
      if (!cornerCut) v.push_back(Neg(k.TLR, k.TLY));
      for (const RPoint& q : {Neg(k.A, x), Neg(k.TRR, k.TRY), Neg(k.QR, k.QY), Neg(rl, k.YL),
                              Neg(rl, k.ML), Neg(k.LR, k.LY)})
        v.push_back(q);
      if (corner) v.push_back(Neg(k.CR, k.CY));
      if (!cornerCut) v.push_back(P(k.TLR, k.TLY));
      break;
    }
    case MicroOutline::Simple:
    default:
      // The simple construction keeps BL and BR in the places of P2 and P1.
      v = {P(k.P2R, k.P2Y), P(k.TLR, k.TLY), P(k.A, x), P(k.TRR, k.TRY), P(k.P1R, k.P1Y)};
      break;
  }
  o.ref = P(k.A, x);
  return o;
}

// Distance from q to the segment a-b.
double SegDist(const RPoint& q, const RPoint& a, const RPoint& b) {
  const double dr = b.r - a.r, dx = b.x - a.x;
  const double len2 = dr * dr + dx * dx;
  double t = len2 > 0 ? ((q.r - a.r) * dr + (q.x - a.x) * dx) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(q.r - (a.r + t * dr), q.x - (a.x + t * dx));
}

double Cross(const RPoint& o, const RPoint& a, const RPoint& b) {
  return (a.r - o.r) * (b.x - o.x) - (a.x - o.x) * (b.r - o.r);
}

// True when the segments a-b and c-d cross or come closer than tol.
bool SegmentsMeet(const RPoint& a, const RPoint& b, const RPoint& c, const RPoint& d, double tol) {
  const double d1 = Cross(a, b, c), d2 = Cross(a, b, d);
  const double d3 = Cross(c, d, a), d4 = Cross(c, d, b);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return true;
  return SegDist(c, a, b) <= tol || SegDist(d, a, b) <= tol || SegDist(a, c, d) <= tol ||
         SegDist(b, c, d) <= tol;
}

std::vector<RPoint> Distinct(const std::vector<RPoint>& poly, double tol) {
  std::vector<RPoint> p;
  for (const RPoint& q : poly)
    if (p.empty() || std::hypot(q.r - p.back().r, q.x - p.back().x) > tol) p.push_back(q);
  while (p.size() > 1 && std::hypot(p.front().r - p.back().r, p.front().x - p.back().x) <= tol)
    p.pop_back();
  return p;
}

}  // namespace

double EllipseCopyScale(const TBaseStupenData& stage, StageCopy copy) {
  switch (copy) {
    case StageCopy::Rassh: return stage.RasshCoef();
    case StageCopy::Sgat: return double(1.0f / float(stage.SgatCoef()));
    case StageCopy::Main:
    default: return 1.0;
  }
}

StageOutline BuildStageOutline(const TBaseStupenData& stage, int kind, StageCopy copy) {
  if (!stage.Valid) return {};
  if (copy == StageCopy::Rassh && !stage.ValidRassh) return {};
  if (copy == StageCopy::Sgat && !stage.ValidSgat) return {};
  switch (kind) {
    case KindEllipse:
      if (auto* e = dynamic_cast<const TShablonEllipse*>(&stage)) return EllipseOutline(*e, copy);
      break;
    case KindPDE:
      if (auto* p = dynamic_cast<const TShablonPDE*>(&stage)) return PDEOutline(*p, copy);
      break;
    case KindMicro:
      if (auto* m = dynamic_cast<const TShablonMicro*>(&stage)) return MicroOutlineOf(*m, copy);
      break;
    default: break;
  }
  return {};
}

std::vector<RPoint> SampleEllipse(const StageOutline& e, double unitsPerOhm) {
  // A parametric step h along an arc of semi-major axis a leaves the chord at
  // most h²·a/8 from the curve (|p''| ≤ a): h = √(8·tol / a) for a deviation
  // of tol = half a unit.
  const double aUnits = e.semiMajor * std::fabs(unitsPerOhm);
  int perQuarter = 50;
  if (std::isfinite(aUnits) && aUnits > 0) {
    const double h = std::sqrt(8.0 * 0.5 / aUnits);
    const double need = std::ceil((kPi / 2) / h) + 1;
    perQuarter = int(std::clamp(need, 50.0, 20000.0));
  }
  const double rad = e.angleDeg * kPi / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  std::vector<RPoint> pts;
  pts.reserve(std::size_t(perQuarter) * 4);
  for (int q = 0; q < 4; ++q) {
    for (int j = 0; j < perQuarter; ++j) {
      const double th = kPi / 2 - q * (kPi / 2) - (kPi / 2) * j / (perQuarter - 1);
      const double u = e.semiMajor * std::cos(th), w = e.semiMinor * std::sin(th);
      pts.push_back(RPoint{e.centre.r + c * u - s * w, e.centre.x + s * u + c * w});
    }
  }
  return pts;
}

double MaxChordDeviation(const StageOutline& e, const std::vector<RPoint>& points) {
  // Each chord spans the arc between the parameters of its two ends; the
  // deviation is the largest distance of that arc from the chord.
  const double rad = e.angleDeg * kPi / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  auto param = [&](const RPoint& p) {
    const double dr = p.r - e.centre.r, dx = p.x - e.centre.x;
    return std::atan2((-s * dr + c * dx) / e.semiMinor, (c * dr + s * dx) / e.semiMajor);
  };
  auto at = [&](double th) {
    const double u = e.semiMajor * std::cos(th), w = e.semiMinor * std::sin(th);
    return RPoint{e.centre.r + c * u - s * w, e.centre.x + s * u + c * w};
  };
  double worst = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    double t0 = param(points[i]), t1 = param(points[i + 1]);
    double d = t1 - t0;
    while (d > kPi) d -= 2 * kPi;
    while (d < -kPi) d += 2 * kPi;
    for (int k = 1; k < 16; ++k) worst = std::max(worst, SegDist(at(t0 + d * k / 16.0), points[i], points[i + 1]));
  }
  return worst;
}

double SignedArea(const std::vector<RPoint>& poly) {
  double a = 0;
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const RPoint& p = poly[i];
    const RPoint& q = poly[(i + 1) % n];
    a += p.r * q.x - q.r * p.x;
  }
  return a / 2;
}

bool IsSimplePolygon(const std::vector<RPoint>& poly, double tol) {
  const std::vector<RPoint> p = Distinct(poly, tol);
  const std::size_t n = p.size();
  if (n < 3) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const RPoint& a = p[i];
    const RPoint& b = p[(i + 1) % n];
    // The next edge must not turn straight back along this one.
    const RPoint& c = p[(i + 2) % n];
    if (n > 3 && (SegDist(c, a, b) <= tol || SegDist(a, b, c) <= tol)) return false;
    if (n == 3 && std::fabs(Cross(a, b, c)) <= tol * std::hypot(b.r - a.r, b.x - a.x)) return false;
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing vertex
      if (SegmentsMeet(a, b, p[j], p[(j + 1) % n], tol)) return false;
    }
  }
  return true;
}

bool OutlineHasZone(const StageOutline& o) {
  switch (o.shape) {
    case OutlineShape::Ellipse:
      return std::isfinite(o.semiMajor) && std::isfinite(o.semiMinor) && o.semiMajor > 0 &&
             o.semiMinor > 0;
    case OutlineShape::Polygon: {
      double scale = 0;
      for (const RPoint& q : o.vertices) {
        if (!std::isfinite(q.r) || !std::isfinite(q.x)) return false;
        scale = std::max({scale, std::fabs(q.r), std::fabs(q.x)});
      }
      return SignedArea(o.vertices) < 0 && IsSimplePolygon(o.vertices, 1e-9 * std::max(scale, 1e-30));
    }
    case OutlineShape::None:
    default: return false;
  }
}
