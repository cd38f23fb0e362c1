#include "diagram/hki.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "diagram/styles.h"
#include "model/model.h"

namespace {

constexpr float kEps = 7e-5f;
constexpr double kDeg = std::numbers::pi / 180.0;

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

void DrawEllipse(const HkiDraw& d, const TShablonEllipse& st, float b) {
  const RisContext& ctx = d.ctx;
  Canvas& c = ctx.canvas;
  const float cr = st.CenterR, cx = st.CenterX;
  const float rad = b * st.Radius;
  const QPointF ef = ctx.ToPointF(cr + b * (st.TipR - cr), cx + b * (st.TipX - cx));
  const QPoint e = ctx.Snap(ef);
  const QPoint o = ctx.Origin();
  const bool nonDir = st.Napr == NaprNonDir;
  const float f = st.Fmch;
  if (std::fabs(1.0f - st.Ksg) <= kEps || nonDir) {
    c.Ellipse(ctx.ToPoint(cr - rad, cx + rad), ctx.ToPoint(cr + rad, cx - rad));
    d.MchLine(ef);
    if (nonDir) {
      const int top = ctx.ToPoint(cr, cx + rad).y();
      d.LabelAt(QPoint(o.x() + c.TextWidth(d.label), top + c.TextHeight(d.label) / 2));
    } else {
      d.Label(e, st.Napr == NaprReverse ? LabelSide::Left : LabelSide::Right);
    }
    return;
  }
  if (std::fabs(f - 90.0f) <= kEps) {
    const float half = b * st.Ksg * st.Radius;
    const QPoint tl = ctx.ToPoint(-half, cx + rad);
    const QPoint br = ctx.ToPoint(half, cx - rad);
    c.Ellipse(tl, br);
    d.MchLine(ef);
    const int w = c.TextWidth(d.label), h = c.TextHeight(d.label);
    if (tl.y() > o.y())
      d.LabelAt(QPoint(o.x() + w, tl.y() + h / 2));
    else
      d.LabelAt(QPoint(o.x() - 2 * w, br.y() + h / 2));
    return;
  }
  const double co = std::cos(f * kDeg), si = std::sin(f * kDeg);
  std::array<QPointF, 200> pts;
  const double big = double(b) * st.Radius;
  for (int i = 0; i < 50; ++i) {
    const double t = big * i / 49.0;
    const double rad2 = big * big - t * t;
    const double h = rad2 > 0 ? st.Ksg * std::sqrt(rad2) : 0.0;
    auto put = [&](int k, double r, double x) {
      pts[std::size_t(k)] = ctx.ToPointF(float(r + cr), float(x + cx));
    };
    put(i, co * t - si * h, si * t + co * h);
    put(99 - i, co * t + si * h, si * t - co * h);
    put(100 + i, si * h - co * t, -si * t - co * h);
    put(199 - i, -co * t - si * h, co * h - si * t);
  }
  ctx.Polyline(pts);
  d.MchLine(ef);
  if (st.Napr == NaprForward)
    d.Label(ctx.Snap(pts[50]), LabelSide::Right);
  else
    d.Label(ctx.Snap(pts[150]), LabelSide::Left);
}

void DrawPDE(const HkiDraw& d, const TShablonPDE& st, const PDECopy& k, bool extended) {
  const RisContext& ctx = d.ctx;
  const float sg = st.Napr == NaprReverse ? -1.0f : 1.0f;
  auto pt = [&](float r, float x) { return ctx.ToPointF(sg * r, sg * x); };
  const QPointF tip = pt(k.TipR, k.TipX);
  const QPointF off = (extended && k.OffX > kEps) ? ctx.ToPointF(0, 0) : pt(k.OffR, k.OffX);
  const std::array<QPointF, 6> v{tip, pt(k.R1, k.Y1), pt(k.R4, k.Y4), off, pt(k.R3, k.Y3),
                                 pt(k.R2, k.Y2)};
  ctx.Polygon(v);
  d.MchLine(tip);
  d.PolygonLabel(ctx.Snap(tip));
}

// True when L of a non-directional load cut lies on the lower edge (at the
// height −TL.Y of −TL) and left of −TL.
bool LOnLowerEdge(const MicroCopy& k) {
  const float tol = kEps * std::max(1.0f, std::fabs(k.TLY));
  return std::fabs(k.LY + k.TLY) <= tol && k.LR < -k.TLR - tol;
}

void DrawMicro(const HkiDraw& d, const TShablonMicro& st, const MicroCopy& k, MicroOutline kind,
               float x, float rl) {
  const RisContext& ctx = d.ctx;
  const bool reverse = st.Napr == NaprReverse &&
                       (kind == MicroOutline::Simple || kind == MicroOutline::FullDirectional ||
                        kind == MicroOutline::FullDirLoad);
  const float sg = reverse ? -1.0f : 1.0f;
  auto P = [&](float r, float y) { return ctx.ToPointF(sg * r, sg * y); };
  auto N = [&](float r, float y) { return ctx.ToPointF(-r, -y); };
  const QPointF o = ctx.ToPointF(0, 0);
  std::vector<QPointF> v;
  v.reserve(14);
  switch (kind) {
    case MicroOutline::FullDirectional:
      v = {o, P(k.P2R, k.P2Y), P(k.TLR, k.TLY), P(k.A, x), P(k.TRR, k.TRY), P(k.P1R, k.P1Y)};
      break;
    case MicroOutline::FullNonDir:
      v = {P(k.A, x), P(k.TRR, k.TRY), N(k.TLR, k.TLY), N(k.A, x), N(k.TRR, k.TRY),
           P(k.TLR, k.TLY)};
      break;
    case MicroOutline::FullDirLoad:
      v = {o,           P(k.P2R, k.P2Y), P(k.TLR, k.TLY), P(k.A, x),       P(k.TRR, k.TRY),
           P(k.QR, k.QY), P(rl, k.YL),   P(rl, k.ML),     P(k.LR, k.LY),   P(k.P1R, k.P1Y)};
      break;
    case MicroOutline::FullNonDirLoad: {
      // When L lies on the lower edge left of −TL (the mirrored load line
      // leaves through the bottom), the corner −TL is cut away with the notch:
      // it is left out, and so is its mirror TL after −L; otherwise the
      // outline would run out to the corner and back along the edge.
      const bool cornerCut = LOnLowerEdge(k);
      v = {P(k.A, x), P(k.TRR, k.TRY), P(k.QR, k.QY), P(rl, k.YL), P(rl, k.ML), P(k.LR, k.LY)};
      if (!cornerCut) v.push_back(N(k.TLR, k.TLY));
      for (const QPointF& q : {N(k.A, x), N(k.TRR, k.TRY), N(k.QR, k.QY), N(rl, k.YL),
                              N(rl, k.ML), N(k.LR, k.LY)})
        v.push_back(q);
      if (!cornerCut) v.push_back(P(k.TLR, k.TLY));
      break;
    }
    case MicroOutline::Simple:
    default:
      // The simple construction keeps BL and BR in the places of P2 and P1.
      v = {P(k.P2R, k.P2Y), P(k.TLR, k.TLY), P(k.A, x), P(k.TRR, k.TRY), P(k.P1R, k.P1Y)};
      break;
  }
  ctx.Polygon(v);
  const QPointF ref = P(k.A, x);
  d.MchLine(ref);
  d.PolygonLabel(ctx.Snap(ref));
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
      if (kind != KindEllipse && kind != KindPDE && kind != KindMicro) continue;
      d.label = HkiLabel(zi, si, count);
      // Copy 0 main, 1 extended, 2 compressed.
      auto draw = [&](int copy) {
        switch (kind) {
          case KindEllipse: {
            const auto& e = static_cast<const TShablonEllipse&>(*st);
            const float b = copy == 0 ? 1.0f : copy == 1 ? st->Krassh : 1.0f / st->Ksgat;
            DrawEllipse(d, e, b);
            break;
          }
          case KindPDE: {
            const auto& p = static_cast<const TShablonPDE&>(*st);
            DrawPDE(d, p, copy == 0 ? p.Main : copy == 1 ? p.Rassh : p.Sgat, copy == 1);
            break;
          }
          case KindMicro: {
            const auto& m = static_cast<const TShablonMicro&>(*st);
            if (copy == 0)
              DrawMicro(d, m, m.Main, m.MainKind, m.X, m.RL);
            else if (copy == 1)
              DrawMicro(d, m, m.Rassh, m.RasshKind, m.RasshX, m.RasshRL);
            else
              DrawMicro(d, m, m.Sgat, m.SgatKind, m.SgatX, m.SgatRL);
            break;
          }
        }
      };
      if (main) {
        SetHkiPen(ctx, st->MainStyle);
        draw(0);
      }
      if (rassh && st->Krassh > 1.00005f) {
        SetHkiPen(ctx, st->RasshStyle);
        draw(1);
      }
      if (sgat && st->Ksgat > 1.00005f) {
        SetHkiPen(ctx, st->SgatStyle);
        draw(2);
      }
    }
  }
  c.SetBrush(CanvasBrush{false, s.DiagrammaBrush});
  c.SetPen(saved);
}
