#include "diagram/hki.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include "diagram/styles.h"
#include "geometry/outline.h"
#include "model/model.h"

namespace {


enum class LabelSide { Right, Left };

struct HkiDraw {
  const RisContext& ctx;
  const DiagramSettings& s;
  bool lineMch;
  bool text;
  QString label;

  Canvas& c() const { return ctx.canvas; }

  void Label(QPoint p, LabelSide side) const {
    if (!text) return;
    const int w = c().TextWidth(label), h = c().TextHeight(label);
    const int x = side == LabelSide::Right ? p.x() + w : p.x() - 2 * w;
    LabelAt(QPoint(x, p.y() + h / 2));
  }

  // The label with its top-left corner at p, on the diagram background.
  void LabelAt(QPoint p) const {
    if (!text) return;
    c().SetBrush(CanvasBrush{false, s.DiagrammaBrush});
    c().TextOut(p, label);
    c().SetBrush(CanvasBrush{true, s.DiagrammaBrush});
  }

  // The line of maximum sensitivity from the origin toward `ref`, which
  // may lie far beyond the integer coordinates.
  void MchLine(QPointF ref) const {
    if (lineMch) ctx.Line(ctx.ToPointF(0, 0), ref);
  }

  // The common rule of the polygon outlines.
  void PolygonLabel(QPoint ref) const {
    Label(ref, ref.x() > ctx.Origin().x() ? LabelSide::Right : LabelSide::Left);
  }
};

// A vertex in target units, unrounded: far vertices are clipped by the
// context before they are turned into integer coordinates.
QPointF MapF(const RisContext& ctx, const RPoint& p) {
  return ctx.ToPointF(float(p.r), float(p.x));
}

// SampleEllipse of the outline, kept per thread for the shapes and zooms
// drawn lately: a redraw samples the same ellipses again, and the points
// are a function of these numbers alone. The samples mapped to the target
// are kept beside them for the mapping they were made with (MapF depends on
// the context's radius, extent, zoom and target only).
struct SampledEllipse {
  std::vector<RPoint> samples;
  std::vector<QPointF> mapped;
  bool printer = false;
  int radius = 0, maxOm = 0;
  float masshtab = 0;
  bool mappedFor(const RisContext& ctx) const {
    return !mapped.empty() && printer == ctx.printer && radius == ctx.radius && maxOm == ctx.maxOm &&
           masshtab == ctx.masshtab;
  }
};

SampledEllipse& Samples(const StageOutline& o, double unitsPerOhm) {
  struct Key {
    double r, x, a, b, angle, units;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      std::size_t h = 0;
      for (double v : {k.r, k.x, k.a, k.b, k.angle, k.units})
        h = h * 1000003u ^ std::hash<double>()(v);
      return h;
    }
  };
  thread_local std::unordered_map<Key, SampledEllipse, KeyHash> cache;
  thread_local std::size_t points = 0;  // held by the cache, bounded
  const Key key{o.centre.r, o.centre.x, o.semiMajor, o.semiMinor, o.angleDeg, unitsPerOhm};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  SampledEllipse e;
  e.samples = SampleEllipse(o, unitsPerOhm);
  if (points + 2 * e.samples.size() > 1'000'000) {
    cache.clear();
    points = 0;
  }
  points += 2 * e.samples.size();
  return cache.emplace(key, std::move(e)).first->second;
}

// Units of the target per ohm at the current zoom.
double UnitsPerOhm(const RisContext& ctx) {
  if (ctx.maxOm == 0) return 0;
  return double(ctx.radius) / ctx.maxOm * (ctx.printer ? 1.0 : double(ctx.masshtab));
}

// `outline` false: the outline itself cannot reach the parts drawn and is
// passed over (its line and label as `d` says).
void DrawEllipse(const HkiDraw& d, const TShablonEllipse& st, const StageOutline& o, bool outline) {
  const RisContext& ctx = d.ctx;
  Canvas& c = ctx.canvas;
  const float cr = float(o.centre.r), cx = float(o.centre.x);
  const float rad = float(o.semiMajor);
  const QPointF ef = MapF(ctx, o.ref);
  const QPoint e = ctx.Snap(ef);
  const QPoint org = ctx.Origin();
  if (o.circle) {
    c.Ellipse(ctx.ToPoint(cr - rad, cx + rad), ctx.ToPoint(cr + rad, cx - rad));
    d.MchLine(ef);
    if (st.Napr == NaprNonDir) {
      const int top = ctx.ToPoint(cr, cx + rad).y();
      d.LabelAt(QPoint(org.x() + c.TextWidth(d.label), top + c.TextHeight(d.label) / 2));
    } else {
      d.Label(e, st.Napr == NaprReverse ? LabelSide::Left : LabelSide::Right);
    }
    return;
  }
  if (o.angleDeg == 90.0) {
    const float half = float(o.semiMinor);
    const QPoint tl = ctx.ToPoint(-half, cx + rad);
    const QPoint br = ctx.ToPoint(half, cx - rad);
    c.Ellipse(tl, br);
    d.MchLine(ef);
    const int w = c.TextWidth(d.label), h = c.TextHeight(d.label);
    if (tl.y() > org.y())
      d.LabelAt(QPoint(org.x() + w, tl.y() + h / 2));
    else
      d.LabelAt(QPoint(org.x() - 2 * w, br.y() + h / 2));
    return;
  }
  // Sampled finely enough that no chord leaves the curve by half a unit.
  SampledEllipse& sampled = Samples(o, UnitsPerOhm(ctx));
  if (!sampled.mappedFor(ctx)) {
    sampled.mapped.clear();
    sampled.mapped.reserve(sampled.samples.size());
    for (const RPoint& p : sampled.samples) sampled.mapped.push_back(MapF(ctx, p));
    sampled.printer = ctx.printer;
    sampled.radius = ctx.radius;
    sampled.maxOm = ctx.maxOm;
    sampled.masshtab = ctx.masshtab;
  }
  const std::vector<QPointF>& pts = sampled.mapped;
  if (outline) ctx.Polyline(pts);
  d.MchLine(ef);
  // The major ends: a quarter of the way round and three quarters.
  const std::size_t n = pts.size();
  if (st.Napr == NaprForward)
    d.Label(ctx.Snap(pts[n / 4]), LabelSide::Right);
  else
    d.Label(ctx.Snap(pts[3 * n / 4]), LabelSide::Left);
}

void DrawPolygon(const HkiDraw& d, const StageOutline& o, bool outline) {
  if (outline) {
    std::vector<QPointF> v;
    v.reserve(o.vertices.size());
    for (const RPoint& p : o.vertices) v.push_back(MapF(d.ctx, p));
    d.ctx.Polygon(v);
  }
  const QPointF ref = MapF(d.ctx, o.ref);
  d.MchLine(ref);
  d.PolygonLabel(d.ctx.Snap(ref));
}

// Which of the figures of outline `o` under the current pen can leave a
// pixel on the parts drawn: the outline, its line of maximum sensitivity
// and its label. Every figure is drawn apart from the others (a dash
// pattern starts again with each), so one passed over changes nothing of
// the rest.
struct Reach {
  bool outline = true, mch = true, label = true;
};

Reach OutlineReach(const HkiDraw& d, const StageOutline& o) {
  const RisContext& ctx = d.ctx;
  Reach reach;
  if (!ctx.partial) return reach;
  // The circles and the upright ellipses are one figure each, left to the
  // canvas; a sampled ellipse lies within its major semi-axis of its
  // centre, a polygon within its vertices' box.
  if (o.shape == OutlineShape::Ellipse && (o.circle || o.angleDeg == 90.0)) return reach;
  double r0, r1, x0, x1;
  if (o.shape == OutlineShape::Ellipse) {
    const double a = std::max(std::fabs(o.semiMajor), std::fabs(o.semiMinor)) * (1 + 1e-9);
    r0 = o.centre.r - a;
    r1 = o.centre.r + a;
    x0 = o.centre.x - a;
    x1 = o.centre.x + a;
  } else {
    if (o.vertices.empty()) return reach;
    r0 = r1 = o.vertices[0].r;
    x0 = x1 = o.vertices[0].x;
    for (const RPoint& p : o.vertices) {
      r0 = std::min(r0, p.r);
      r1 = std::max(r1, p.r);
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
    }
  }
  for (double v : {r0, r1, x0, x1, o.ref.r, o.ref.x})
    if (!std::isfinite(v)) return reach;
  // The mapping and the rounding keep the order of the coordinates.
  const QPoint lo = ctx.Snap(MapF(ctx, RPoint{r0, x0})), hi = ctx.Snap(MapF(ctx, RPoint{r1, x1}));
  const long long pen = std::max(ctx.canvas.Pen().Width, 1) + 3;
  reach.outline = ctx.Reaches(lo.x(), hi.x(), lo.y(), hi.y(), pen);
  if (reach.outline && o.shape == OutlineShape::Polygon) {
    // A hollow outline: only its sides can reach.
    reach.outline = false;
    const std::size_t n = o.vertices.size();
    for (std::size_t i = 0; i < n && !reach.outline; ++i)
      reach.outline = ctx.SegmentReaches(MapF(ctx, o.vertices[i]), MapF(ctx, o.vertices[(i + 1) % n]), double(pen));
  } else if (reach.outline) {
    // The parts wholly inside the ellipse shrunk about its centre so far
    // that it lies `m` within the outline everywhere (by its smaller
    // semi-axis) are beyond the outline's reach; chords lie inside the
    // curve, by at most half a unit.
    const double k = UnitsPerOhm(ctx);
    const double m = double(pen) + 3;
    const double A = std::fabs(o.semiMajor) * k, B = std::fabs(o.semiMinor) * k;
    const double small = std::min(A, B);
    // Only where single precision holds the outline's points to a small
    // part of a pixel.
    if (small > m && A < 1e6) {
      const double f = (small - m) / small;
      const QPointF cf = MapF(ctx, o.centre);
      const double sx = ctx.sdvigX, sy = ctx.sdvigY;
      const double cx = cf.x() - sx, cy = cf.y() + sy;
      const double rad = o.angleDeg * 3.14159265358979323846 / 180.0;
      const double c = std::cos(rad), sn = std::sin(rad);
      bool inside = std::fabs(cx) < 1e6 && std::fabs(cy) < 1e6;
      for (int corner = 0; corner < 4 && inside; ++corner) {
        const double px = (corner & 1 ? ctx.areaX1 + m : ctx.areaX0 - m) - cx;
        const double py = (corner & 2 ? ctx.areaY1 + m : ctx.areaY0 - m) - cy;
        const double u = (c * px + sn * py) / (f * A), w = (-sn * px + c * py) / (f * B);
        inside = u * u + w * w < 1;
      }
      if (inside) reach.outline = false;
    }
  }
  const QPointF ref = MapF(ctx, o.ref);
  reach.mch = d.lineMch && ctx.SegmentReaches(ctx.ToPointF(0, 0), ref, double(pen));
  reach.label = false;
  if (d.text) {
    // The label's corner lies within twice its width of a point of the
    // outline or of the reference point, left or right, and half its
    // height above; glyphs reach about a line's height beyond its box.
    // The width is asked for only when the band of rows meets.
    const QPoint e = ctx.Snap(ref);
    const long long bx0 = std::min<long long>(lo.x(), e.x()), bx1 = std::max<long long>(hi.x(), e.x());
    const long long by0 = std::min<long long>(lo.y(), e.y()), by1 = std::max<long long>(hi.y(), e.y());
    const long long h = ctx.canvas.TextHeight(d.label);
    if (ctx.Reaches(bx0, bx1, by0, by1, 1LL << 40, 2 * h + 8)) {
      const long long w = ctx.canvas.TextWidth(d.label);
      reach.label = ctx.Reaches(bx0, bx1, by0, by1, 3 * w + 2 * h + 8, 2 * h + 8);
    }
  }
  return reach;
}

// The labels of the stages, made once and kept (per thread): every redraw
// labels the same stages again, and a kept text is drawn from its kept
// pixels, found by the place of its characters.
const QString& KeptHkiLabel(std::size_t zashitaIndex, std::size_t stageIndex, std::size_t stageCount) {
  struct Texts {
    std::size_t count = 0;
    std::vector<QString> texts;
  };
  thread_local std::vector<Texts> kept;
  thread_local QString spare;
  if (zashitaIndex >= 100'000) return spare = HkiLabel(zashitaIndex, stageIndex, stageCount);
  if (kept.size() <= zashitaIndex) kept.resize(zashitaIndex + 1);
  Texts& t = kept[zashitaIndex];
  if (t.count != stageCount || t.texts.size() != stageCount) {
    t.count = stageCount;
    t.texts.clear();
    for (std::size_t i = 0; i < stageCount; ++i) t.texts.push_back(HkiLabel(zashitaIndex, i, stageCount));
  }
  return t.texts[stageIndex];
}

}  // namespace

QString HkiLabel(std::size_t zashitaIndex, std::size_t stageIndex, std::size_t stageCount) {
  QString t = QString::number(zashitaIndex + 1);
  if (stageCount > 1) t += QLatin1Char('.') + QString::number(stageIndex + 1);
  return t;
}

void SetHkiPen(const RisContext& ctx, const GraphPrimStyle& style) {
  SetLinePen(ctx.canvas, style.VidStyle, style.Size, style.Color, ctx.messages,
             QStringLiteral("Неизвестное значение VidStyle"));
}

void RisHki(const RisContext& ctx, const Model& model, const DiagramSettings& s, bool main,
            bool rassh, bool sgat) {
  Canvas& c = ctx.canvas;
  const DrawFlags& f = s.FlagsFor(ctx.printer);
  const CanvasPen saved = c.Pen();
  c.SetBrush(CanvasBrush{true, s.DiagrammaBrush});
  c.SetFont(CanvasFont{ctx.printer ? ToPrinterQFont(s.FontHkiRis) : ToQFont(s.FontHkiRis),
                       s.FontHkiRis.Color});
  HkiDraw d{ctx, s, f.HkiZust, f.HkiText && f.ALLText, QString()};

  for (std::size_t zi = 0; zi < model.ZashitaList.size(); ++zi) {
    const TZashita& z = *model.ZashitaList[zi];
    const std::size_t count = z.Stupeni.size();
    for (std::size_t si = 0; si < count; ++si) {
      const TBaseStupenData* st = z.Stupeni[si].Stage.get();
      if (!st || !st->Valid) continue;
      const int kind = KindFromCode(z.Stupeni[si].KindCode);
      if (kind == 0) continue;  // not a stage kind that has an outline
      d.label = KeptHkiLabel(zi, si, count);
      // Every copy from the one outline routine the check of the points
      // uses too; a copy that cannot be drawn has no shape.
      auto draw = [&](StageCopy copy) {
        const StageOutline o = BuildStageOutline(*st, kind, copy);
        if (o.shape == OutlineShape::None) return;
        if (!ctx.partial) {
          if (o.shape == OutlineShape::Ellipse)
            DrawEllipse(d, static_cast<const TShablonEllipse&>(*st), o, true);
          else
            DrawPolygon(d, o, true);
          return;
        }
        const Reach r = OutlineReach(d, o);
        if (!r.outline && !r.mch && !r.label) return;
        HkiDraw part = d;
        part.lineMch = d.lineMch && r.mch;
        part.text = d.text && r.label;
        if (o.shape == OutlineShape::Ellipse)
          DrawEllipse(part, static_cast<const TShablonEllipse&>(*st), o, r.outline);
        else
          DrawPolygon(part, o, r.outline);
      };
      if (main) {
        SetHkiPen(ctx, st->MainStyle);
        draw(StageCopy::Main);
      }
      if (rassh && st->Krassh > 1.00005f) {
        SetHkiPen(ctx, st->RasshStyle);
        draw(StageCopy::Rassh);
      }
      if (sgat && st->Ksgat > 1.00005f) {
        SetHkiPen(ctx, st->SgatStyle);
        draw(StageCopy::Sgat);
      }
    }
  }
  c.SetBrush(CanvasBrush{false, s.DiagrammaBrush});
  c.SetPen(saved);
}
