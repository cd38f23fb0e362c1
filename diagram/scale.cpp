/*
 * Works out how many ohms the diagram must span, keeps its zoom and scroll, and draws figures of
 * that plane on a canvas. CalcMaxOm puts the extent and CalcCenter the centre and radius into the
 * shared DiagramState, which the zoom and scroll functions then change. ScreenContext and
 * PrinterContext copy the numbers into a RisContext, so a context has to be made anew after a
 * change. Line, Polyline and Polygon clip before the scroll is applied and round afterwards.
 * CalcCenter reads the bar flags that UpdateScrollBars sets from the radius, and neither calls the
 * other.
 */
#include "diagram/scale.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/numtext.h"
#include "diagram/clip.h"
#include "model/model.h"

namespace {

constexpr double kLimit = RisContext::kLimit;

inline int RoundPixel(double v) { return RisContext::RoundPixel(v); }

// The segment a–b cut to the box ±kLimit (Liang–Barsky); false when no
// part of it lies in the box or a coordinate is NaN.
bool ClipToLimit(QPointF& a, QPointF& b) {
  const double x0 = a.x(), y0 = a.y(), dx = b.x() - x0, dy = b.y() - y0;
  if (std::isnan(x0) || std::isnan(y0) || std::isnan(dx) || std::isnan(dy)) return false;
  ClipRange c;
  if (!ClipSegment(x0, y0, dx, dy, -kLimit, kLimit, -kLimit, kLimit, c)) return false;
  const double t0 = c.t0, t1 = c.t1;
  const QPointF start(x0 + t0 * dx, y0 + t0 * dy);
  // An end that is not cut keeps its own value instead of x0 + dx, which may differ by rounding;
  // Polyline compares the ends with its points to see where a cut was made.
  if (t1 < 1) b = QPointF(x0 + t1 * dx, y0 + t1 * dy);
  a = start;
  return true;
}

}  // namespace

void RisContext::Line(QPointF a, QPointF b) const {
  if (ClipToLimit(a, b)) canvas.Line(Snap(a), Snap(b));
}

namespace {

bool WithinLimit(std::span<const QPointF> points) {
  // The test is written as a negated <= so that NaN fails it and goes to the clipping path, which
  // drops it.
  for (const QPointF& p : points)
    if (!(std::fabs(p.x()) <= kLimit && std::fabs(p.y()) <= kLimit)) return false;
  return true;
}

}  // namespace

void RisContext::Polyline(std::span<const QPointF> points) const {
  if (WithinLimit(points)) {
    // Nothing to cut: the common case, without the work of clipping.
    QVarLengthArray<QPoint, 256> d(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) d[qsizetype(i)] = Snap(points[i]);
    canvas.Polyline(std::span<const QPoint>(d.constData(), std::size_t(d.size())));
    return;
  }
  // Collects the points of one unbroken visible piece. A line that leaves the box and comes back
  // is drawn as two polylines, with no false join between the exit and the entry.
  std::vector<QPoint> run;
  auto flush = [&] {
    if (run.size() >= 2) canvas.Polyline(run);
    run.clear();
  };
  for (std::size_t i = 1; i < points.size(); ++i) {
    QPointF a = points[i - 1], b = points[i];
    if (!ClipToLimit(a, b)) {
      flush();
      continue;
    }
    // A segment cut at its start does not continue the run before it.
    if (a != points[i - 1]) flush();
    // Only the first segment of a run adds its start; for later ones that point is already there
    // as the end of the segment before.
    if (run.empty()) run.push_back(Snap(a));
    run.push_back(Snap(b));
    if (b != points[i]) flush();
  }
  flush();
}

void RisContext::Polygon(std::span<const QPointF> points) const {
  if (WithinLimit(points)) {
    QVarLengthArray<QPoint, 32> d(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) d[qsizetype(i)] = Snap(points[i]);
    canvas.Polygon(std::span<const QPoint>(d.constData(), std::size_t(d.size())));
    return;
  }
  // Sutherland–Hodgman against the four sides of the box; the sides lie far
  // outside any target, so the parts of the outline along them are never
  // seen.
  std::vector<QPointF> poly(points.begin(), points.end());
  // One NaN drops the whole outline, since every comparison with it is false and cross would
  // spread it to the new corners.
  for (const QPointF& p : poly)
    if (std::isnan(p.x()) || std::isnan(p.y())) return;
  // Each side cuts the outline left by the side before it; the loop stops early once nothing is
  // left.
  for (int side = 0; side < 4 && !poly.empty(); ++side) {
    auto inside = [&](const QPointF& p) {
      switch (side) {
        case 0: return p.x() >= -kLimit;
        case 1: return p.x() <= kLimit;
        case 2: return p.y() >= -kLimit;
        default: return p.y() <= kLimit;
      }
    };
    // Called only for a pair on different sides of the edge, so the divisor is not zero. For side
    // 1, p = (0, 0) and q = (2e8, 1e8) give t = 0.5 and the corner (1e8, 5e7).
    auto cross = [&](const QPointF& p, const QPointF& q) {
      const double edge = side == 0 || side == 2 ? -kLimit : kLimit;
      const bool onX = side < 2;
      const double t = onX ? (edge - p.x()) / (q.x() - p.x()) : (edge - p.y()) / (q.y() - p.y());
      return onX ? QPointF(edge, p.y() + t * (q.y() - p.y())) : QPointF(p.x() + t * (q.x() - p.x()), edge);
    };
    std::vector<QPointF> out;
    out.reserve(poly.size() + 4);
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const QPointF& p = poly[i];
      // The modulo pairs the last point with the first, so the closing side is cut too.
      const QPointF& q = poly[(i + 1) % poly.size()];
      const bool pin = inside(p), qin = inside(q);
      // The kept point goes in before the crossing that follows it, which preserves the order
      // around the outline.
      if (pin) out.push_back(p);
      if (pin != qin) out.push_back(cross(p, q));
    }
    poly.swap(out);
  }
  if (poly.size() < 2) return;
  std::vector<QPoint> pts(poly.size());
  for (std::size_t i = 0; i < poly.size(); ++i) pts[i] = Snap(poly[i]);
  canvas.Polygon(pts);
}

bool RisContext::SegmentReaches(QPointF a, QPointF b, double margin) const {
  if (!partial) return true;
  // Snap moves a point by its scroll and by at most half a pixel, and a
  // line's pixels lie within half a pixel of the segment between its
  // rounded ends; the margin takes both.
  const double sx = printer ? 0 : sdvigX, sy = printer ? 0 : sdvigY;
  const double x0 = a.x() - sx, y0 = a.y() + sy, dx = b.x() - a.x(), dy = b.y() - a.y();
  // A segment that cannot be judged counts as reaching the box: drawing too much is harmless here,
  // while leaving a figure out would leave a gap.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(dx) || !std::isfinite(dy)) return true;
  // The two half pixels make one; 1.5 leaves another half to spare.
  const double m = margin + 1.5;
  ClipRange c;
  return ClipSegment(x0, y0, dx, dy, areaX0 - m, areaX1 + m, areaY0 - m, areaY1 + m, c);
}

int RisContext::ToScreenX(float v) const {
  if (printer) return RoundPixel(v);
  // The scroll is taken off after rounding, so scrolling moves every point by the same whole
  // number of pixels. With v = 10.3, zoom 1.5 and sdvigX = 4: 15.45 rounds to 15 and gives 11.
  return RoundPixel(double(v) * double(masshtab)) - sdvigX;
}

int RisContext::ToScreenY(float v) const {
  if (printer) return RoundPixel(v);
  return RoundPixel(double(v) * double(masshtab)) + sdvigY;
}


QPoint RisContext::ToPoint(float r, float x) const {
  return QPoint(ToScreenX(ToLength(r)), ToScreenY(ToLength(x)));
}

// The braces fill the fields of RisContext by position, so their order there matters. The drawing
// box is left unset, and every figure is drawn until a caller sets partial.
RisContext ScreenContext(Canvas& c, const DiagramState& st, Messages* messages) {
  return RisContext{c, false, st.Masshtab, st.SdvigX, st.SdvigY, st.RisRadius, st.MaxOm,
                    messages};
}

RisContext PrinterContext(Canvas& c, const DiagramState& st, int radius, Messages* messages) {
  return RisContext{c, true, 1.0f, 0, 0, radius, st.MaxOm, messages};
}

bool FromScreen(const DiagramState& st, int x, int y, double& r, double& xOhm) {
  if (st.MaxOm <= 0 || st.RisRadius <= 0 || st.Masshtab <= 0) return false;
  // The inverse of ToPoint, with the centre taken off first. The product is worked in 64 bits, as
  // extent times pixels can pass the int range. With MaxOm 100, radius 200, zoom 2, centre 300 and
  // no scroll, x = 500 gives 100 * 200 / 200 / 2 = 50 ohms.
  const long long pr = (long long)st.MaxOm * (x + st.SdvigX - st.RisCenterX);
  const long long px = (long long)st.MaxOm * (st.RisCenterY - y - st.SdvigY);
  r = double(pr) / st.RisRadius / st.Masshtab;
  xOhm = double(px) / st.RisRadius / st.Masshtab;
  return true;
}

void CalcCenter(DiagramState& st) {
  // The vertical bar takes width and the horizontal one height. A panel of 800 by 600 with both
  // bars at their default sizes leaves 784 by 582, so the centre is (392, 291) and the radius 291.
  const int w = st.PanelWidth - (st.VerVisible ? st.ScrollBarVerWidth : 0);
  const int h = st.PanelHeight - (st.HorVisible ? st.PanelDecorHeight : 0);
  st.RisCenterX = std::int16_t(w / 2);
  st.RisCenterY = std::int16_t(h / 2);
  st.RisRadius = std::min(st.RisCenterX, st.RisCenterY);
}

long MaxOmContribution(double v) {
  // No value claims more than a thousand million ohms, so the extent and its
  // margin stay within range.
  constexpr double kMaxOhm = 1.0e9;
  v = std::fabs(v);
  if (std::isnan(v)) return 0;
  if (v > kMaxOhm) v = kMaxOhm;
  // A value above EmptyHigh but below 2 counts as a flat 3 instead of its rounding; NaN has
  // already left with 0, which does not affect a maximum.
  if (v <= EmptyHigh || v >= 2) return RoundHalfEven(v);
  return 3;
}

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

void FeedZamerList(long& maxOm, const ZamerLists& z, int kind) {
  const std::size_t n = z.Count(kind);
  for (std::size_t i = 0; i < n; ++i) {
    const TZamer* m = z.At(kind, i);
    // Points that are not drawn must not stretch the plane.
    if (!m || !ZamerIsDrawn(*m)) continue;
    maxOm = std::max(maxOm, MaxOmContribution(std::fabs(m->R)));
    maxOm = std::max(maxOm, MaxOmContribution(std::fabs(m->X)));
  }
}

}  // namespace

void CalcMaxOm(DiagramState& st, const Model& model) {
  long maxOm = 0;
  auto feed = [&](double v) { maxOm = std::max(maxOm, MaxOmContribution(v)); };
  if (model.FlagAT != FlagATNone && model.Zameri.Exist) {
    const ZamerLists& z = model.Zameri;
    // Only one of the two load lists counts, chosen by FlagAT; the other four kinds count in
    // either mode.
    FeedZamerList(maxOm, z, model.FlagAT == FlagATATG ? KindNagrATG : KindNagrVL);
    for (int kind : {KindSZ, KindKZ, KindCh, KindAhK}) FeedZamerList(maxOm, z, kind);
  }
  for (const auto& zash : model.ZashitaList) {
    for (const StupenEntry& e : zash->Stupeni) {
      const TBaseStupenData* st0 = e.Stage.get();
      if (!st0 || !st0->Valid) continue;
      const double k = st0->RasshCoef();
      // The casts below are unchecked, so KindCode has to agree with the actual type of the stage
      // object.
      switch (KindFromCode(e.KindCode)) {
        case KindEllipse: {
          const auto* s = static_cast<const TShablonEllipse*>(st0);
          // The coefficient widens the radius but not the centre: centre -30, radius 20 and k =
          // 1.1 reach 30 + 22 = 52.
          feed(std::fabs(s->CenterX) + s->Radius * k);
          feed(std::fabs(s->CenterR) + s->Radius * k);
          break;
        }
        case KindPDE: {
          const auto* s = static_cast<const TShablonPDE*>(st0);
          for (double v : {s->Main.R1, s->Main.R2, s->Main.R3, s->Main.R4, s->Main.Y2, s->Main.Y4})
            feed(std::fabs(v * k));
          break;
        }
        case KindMicro: {
          const auto* s = static_cast<const TShablonMicro*>(st0);
          const double fmch = zash->Fmch;
          // F4 caps the angle, but only when it is set, that is above EmptyHigh. An angle of 60
          // degrees with R = 10 and k = 1 then gives 1.5 * 10 = 15.
          const double a = (s->F4 > EmptyHigh && fmch > s->F4) ? s->F4 : fmch;
          feed(std::fabs((1 + std::cos(a * kDeg)) * s->R * k));
          feed(std::fabs(s->X * k));
          break;
        }
        default: break;
      }
    }
  }
  // Trajectories of recordings give the extent only when nothing else
  // does: with characteristics or points the diagram keeps their extent,
  // and the far points of a fault's first cycle are clipped.
  if (maxOm == 0)
    for (const Trajectory& t : model.Trajectories)
      for (const TrajectoryPoint& p : t.Points) {
        feed(std::fabs(p.R));
        feed(std::fabs(p.X));
      }
  if (maxOm > 0) {
    // The 10 % margin, Round(MaxOm * 1.1) with halves to even, is worked in
    // whole numbers: 1.1 has no exact binary form, and a product such as
    // 55 * 1.1 would otherwise land just above 60.5 and round up.
    const long long tenths = (long long)maxOm * 11;
    long long whole = tenths / 10;
    const long long rest = tenths % 10;
    if (rest > 5 || (rest == 5 && whole % 2 != 0)) ++whole;
    // One more ohm goes on top of the rounded margin. 55 gives 605 tenths, a tie that stays at the
    // even 60, so 61; 45 gives 495, a tie that goes up to 50, so 51. Without data the extent stays
    // 0, and zooming and FromScreen refuse to work.
    maxOm = whole + 1;
  }
  st.MaxOm = std::int32_t(std::min<long>(maxOm, INT32_MAX));
}

namespace {

void HideHor(DiagramState& st) {
  st.HorVisible = false;
  st.HorMax = 0;
  st.HorPos = 0;
  // The offset goes with the bar; otherwise the image would stay shifted with no bar to bring it
  // back.
  st.SdvigX = 0;
}

void HideVer(DiagramState& st) {
  st.VerVisible = false;
  st.VerMax = 0;
  st.VerPos = 0;
  st.SdvigY = 0;
}

void SetZoomText(DiagramState& st) {
  st.ZoomText = QStringLiteral("M=") + FormatFixed(st.Masshtab, 6, 1);
}

}  // namespace

void ResetMasshtab(DiagramState& st) {
  HideVer(st);
  HideHor(st);
  st.Masshtab = 1.0f;
  st.ZoomText = QStringLiteral("M=1.0");
}

bool ZoomSmaller(DiagramState& st) {
  if (st.MaxOm <= 0) return false;
  st.Masshtab -= 0.5f;
  // Steps of 0.5 are exact in a float, so 1.5 lands on 1.0 exactly and takes the reset. A step
  // down from 1.0 is brought back to 1.0 the same way.
  if (st.Masshtab > 1.0f)
    UpdateScrollBars(st);
  else
    ResetMasshtab(st);
  // Comes after the branch because ResetMasshtab may have changed the zoom.
  SetZoomText(st);
  return true;
}

bool ZoomLarger(DiagramState& st) {
  if (st.MaxOm <= 0) return false;
  st.Masshtab = std::min(st.Masshtab + 0.5f, 10.0f);
  SetZoomText(st);
  UpdateScrollBars(st);
  return true;
}

void UpdateScrollBars(DiagramState& st) {
  const long need = RoundHalfEven(double(st.RisRadius) * st.Masshtab);
  // Half of this range is the growth of the half axis plus 10. Radius 200 at zoom 1.5 gives 200 +
  // 20 = 220, so the bar can shift the image by 110 either way. Both bars share the range, but
  // each is shown only if the zoomed radius exceeds half the panel in its direction.
  const int barMax = int(RoundHalfEven(double(st.RisRadius) * 2 * (st.Masshtab - 1))) + 20;
  if (need > st.PanelWidth / 2) {
    st.HorVisible = true;
    st.HorMax = barMax;
    st.HorPos = barMax / 2;
    st.SdvigX = st.HorPos - st.HorMax / 2;
  } else if (st.HorVisible) {
    HideHor(st);
  }
  if (need > st.PanelHeight / 2) {
    st.VerVisible = true;
    st.VerMax = barMax;
    st.VerPos = barMax / 2;
    st.SdvigY = st.VerPos - st.VerMax / 2;
  } else if (st.VerVisible) {
    HideVer(st);
  }
}

void ScrollHor(DiagramState& st, int position) {
  st.HorPos = position;
  // The middle of the bar means no shift: with HorMax 220, position 0 gives -110 and position 110
  // gives 0.
  st.SdvigX = position - st.HorMax / 2;
}

void ScrollVer(DiagramState& st, int position) {
  st.VerPos = position;
  st.SdvigY = position - st.VerMax / 2;
}

TickStep TickStepFor(int m) {
  struct Row {
    int upTo, step, count;
  };
  // The first row whose upTo is not below the extent wins, so the rows must stay in ascending
  // order. In each row step times count stays below the extent: 61 takes the row of 70, with 5
  // ticks of 10 up to 50.
  static constexpr Row rows[] = {
      {8, 2, 3},       {10, 2, 4},      {13, 2, 5},      {18, 4, 3},      {23, 5, 3},
      {29, 5, 4},      {34, 5, 5},      {45, 10, 3},     {55, 10, 4},     {70, 10, 5},
      {90, 20, 3},     {110, 20, 4},    {130, 20, 5},    {170, 40, 3},    {230, 50, 3},
      {270, 50, 4},    {350, 50, 5},    {450, 100, 3},   {550, 100, 4},   {700, 100, 5},
      {950, 200, 3},   {1100, 200, 4},  {1400, 200, 5},  {1800, 400, 3},  {2300, 500, 3},
      {2800, 500, 4},  {3400, 500, 5},  {4500, 1000, 3}, {5500, 1000, 4}, {6999, 1000, 5},
      {8999, 2000, 3}, {10000, 2000, 4},
  };
  if (m < 1) return {};
  if (m <= 6) return {0, 4, true};
  for (const Row& r : rows)
    if (m <= r.upTo) return {r.step, r.count, false};
  // Beyond the table the step is a fifth of the extent: 12345 gives 2469, and four ticks reach
  // 9876.
  return {int(RoundHalfEven(m / 5.0)), 4, false};
}
