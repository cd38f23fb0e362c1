#include "diagram/zameri.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "diagram/styles.h"
#include "model/model.h"

namespace {

// The labels of the points of one list: the prefix and, when numbered,
// the point's number. Made once per prefix and kept (per thread): every
// redraw labels the same points again.
struct PointLabels {
  QString prefix;
  bool numbered;
  std::vector<QString> texts;

  // The label of point i.
  const QString& at(std::size_t i) {
    while (texts.size() <= i) texts.push_back(ZamerLabelText(prefix, numbered, texts.size()));
    return texts[i];
  }
};

// The kept labels of a prefix; good until the next call.
PointLabels& PointLabelsFor(const QString& prefix, bool numbered) {
  thread_local std::vector<PointLabels> cache;
  for (PointLabels& t : cache)
    if (t.numbered == numbered && t.prefix == prefix) return t;
  if (cache.size() > 16) cache.clear();
  cache.push_back({prefix, numbered, {}});
  return cache.back();
}

// Whether any pixel of point z (at pf, snapped to p) can fall in the
// context's parts: its vector from the origin, its K зам. circle (`kzam`
// above 0, pen `circleWidth`), its marker and its label, text i of
// `texts` (null: none) of height `h`, each as a box with its pen's reach.
bool PointReaches(const RisContext& ctx, const TZamer& z, QPointF pf, QPoint p, QPointF originF, bool vector,
                  float kzam, int circleWidth, PointLabels* texts, std::size_t i, int h, int gap) {
  const long long x = p.x(), y = p.y();
  // The marker: lines to r + 1 beyond the centre, a one-pixel pen.
  const long long r = z.MarkerSize;
  if (ctx.Reaches(x - r - 1, x + r + 1, y - r - 1, y + r + 1, 3)) return true;
  if (vector && ctx.SegmentReaches(originF, pf, 3)) return true;
  if (kzam > 0) {
    const double lr = ZamerCircleRadius(ctx, kzam, z.R, z.X);
    if (!std::isfinite(lr)) return true;
    const long long l = (long long)std::min(std::fabs(lr), 1e12) + 1;
    if (ctx.Reaches(x - l, x + l, y - l, y + l, std::max(circleWidth, 1) + 3)) return true;
  }
  if (texts) {
    // The text's box from its top-left corner (x + r + gap, y + h / 2) down
    // by h and right by its width; glyphs may reach about a line's height
    // beyond it. The text and its width are asked for only when the band
    // of rows right of its corner meets.
    const long long m = 2 * (long long)h + 4;
    const long long left = x + r + gap;
    if (!ctx.Reaches(left, left + (1LL << 40), y - h, y + h, m)) return false;
    const QString& text = texts->at(i);
    if (!text.isEmpty() && ctx.Reaches(left, left + ctx.canvas.TextWidth(text), y - h, y + h, m)) return true;
  }
  return false;
}

}  // namespace

bool ZamerListShown(const DrawFlags& f, int kind, int loadKind) {
  return kind == loadKind ? f.ZNagr
         : kind == KindSZ ? f.ZSZ
         : kind == KindKZ ? f.ZKZ
         : kind == KindCh ? f.ZCh
         : kind == KindAhK ? f.ZAhK
                           : false;
}

QString ZamerLabelText(const QString& prefix, bool numbered, std::size_t index) {
  return numbered ? prefix + QString::number(index + 1) : prefix;
}

double ZamerCircleRadius(const RisContext& ctx, float kzam, float r, float x) {
  // Where a point measured with the coefficient K may lie: within
  // (K − 1)·|Z| of the computed point.
  const float rho = kzam * std::hypot(r, x);
  return ctx.printer ? double(ctx.ToLength(rho)) : double(ctx.ToLength(rho)) * ctx.masshtab;
}

void RisZameri(const RisContext& ctx, const Model& model, const DiagramSettings& s,
               const DrawFlags& f) {
  if (model.FlagAT == FlagATNone || !model.Zameri.Exist) return;
  Canvas& c = ctx.canvas;
  const CanvasPen savedPen = c.Pen();
  const CanvasBrush savedBrush = c.Brush();
  c.SetPen(CanvasPen{0, 1, 0, savedPen.Mode});
  const bool labels = f.ALLText && f.ZamerText;
  if (labels)
    c.SetFont(CanvasFont{ctx.printer ? ToPrinterQFont(s.FontZameriRis) : ToQFont(s.FontZameriRis),
                         s.FontZameriRis.Color});
  const int gap = ZamerLabelGap(ctx.printer);
  // While parts are drawn: the labels' height (the same for every text of
  // the font on the screen canvases) for the test of a point's reach.
  const int labelHeight = ctx.partial && labels ? c.TextHeight(QString()) : 0;
  const QPointF originF = ctx.ToPointF(0, 0);

  const int loadKind = model.FlagAT == FlagATATG ? KindNagrATG : KindNagrVL;
  const int lists[] = {loadKind, KindSZ, KindKZ, KindCh, KindAhK};
  const ZamerLists& zl = model.Zameri;
  for (const int kind : lists) {
    if (!ZamerListShown(f, kind, loadKind)) continue;
    const ZamerListParam& par = zl.ZamerListParams[std::size_t(kind)];
    const bool circles = f.ZamerKzam && par.Kzam > KzamSetThreshold;
    const QString prefix = f.ZamerPrefix ? ZamerPrefix(kind) : QString();
    PointLabels* texts = labels ? &PointLabelsFor(prefix, f.ZamerNumber) : nullptr;
    const std::size_t n = zl.Count(kind);
    for (std::size_t i = 0; i < n; ++i) {
      const TZamer* z = zl.At(kind, i);
      if (!z || !ZamerIsDrawn(*z)) continue;
      const QPointF pf = ctx.ToPointF(z->R, z->X);
      const QPoint p = ctx.Snap(pf);
      // A point none of whose figures can reach the parts drawn is passed
      // over whole. Its vector's pen colour is the one state it would leave
      // behind, and every later figure sets its own colour first.
      if (ctx.partial && !PointReaches(ctx, *z, pf, p, originF, f.ZamerVektor, circles ? par.Kzam : 0.0f,
                                       par.OkrWidth, texts, i, labelHeight, gap))
        continue;
      if (f.ZamerVektor) {
        CanvasPen pen = c.Pen();
        pen.Color = z->MarkerColor;
        c.SetPen(pen);
        ctx.Line(ctx.ToPointF(0, 0), pf);
      }
      if (circles) {
        const int lr = int(std::lround(ZamerCircleRadius(ctx, par.Kzam, z->R, z->X)));
        const CanvasPen before = c.Pen();
        SetLinePen(c, par.OkrStyle, par.OkrWidth, par.OkrColor, ctx.messages,
                   QStringLiteral("Неизвестное значение VStyle"));
        c.SetBrush(CanvasBrush{true, savedBrush.Color});
        c.Ellipse(QPoint(p.x() - lr, p.y() - lr), QPoint(p.x() + lr, p.y() + lr));
        c.SetBrush(savedBrush);
        c.SetPen(before);
      }
      RisMarker(c, z->MarkerKind, z->MarkerSize, p, z->MarkerColor, ctx.messages);
      if (labels) {
        const QString& t = texts->at(i);
        if (!t.isEmpty()) {
          const int r = ctx.printer ? z->MarkerSize * 10 : z->MarkerSize;
          c.TextOut(QPoint(p.x() + r + gap, p.y() + c.TextHeight(t) / 2), t);
        }
      }
    }
  }
  c.SetBrush(savedBrush);
  c.SetPen(savedPen);
}
