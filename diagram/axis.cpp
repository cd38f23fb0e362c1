/*
 * Draws the two axes of a diagram and its comment text on the context's canvas. RisAxis runs both
 * axes through one origin, adds arrowheads and, when labels are on, numbered ticks mirrored about
 * that origin. Lengths go through the context's screen conversions, while small offsets come from
 * a table for screen or printer.
 */
#include "diagram/axis.h"

#include "core/numtext.h"

namespace {

struct AxisConst {
  int arrow, half, small, large;
};

AxisConst AxisConstFor(bool printer) {
  // Printer sizes are ten times the screen ones; a changed size needs both values.
  return printer ? AxisConst{100, 20, 30, 50} : AxisConst{10, 2, 3, 5};
}

CanvasFont FontFor(const RisContext& ctx, const FontSpec& f) {
  return CanvasFont{ctx.printer ? ToPrinterQFont(f) : ToQFont(f), f.Color};
}

}  // namespace

void RisAxis(const RisContext& ctx, const DiagramSettings& s) {
  Canvas& c = ctx.canvas;
  const DrawFlags& f = s.FlagsFor(ctx.printer);
  const AxisConst k = AxisConstFor(ctx.printer);
  // The point where the axes cross: shifts of 30 and 40 put it at (-30, 40).
  const int ox = -ctx.sdvigX, oy = ctx.sdvigY;
  const float e = float(ctx.radius);
  const int g = k.half, a = k.arrow;

  const CanvasPen saved = c.Pen();
  CanvasPen pen = saved;
  pen.Color = s.AxisColor;
  c.SetPen(pen);

  const int t = ctx.ToScreenY(e);
  const int r = ctx.ToScreenX(e);
  c.Line(QPoint(ox, t), QPoint(ox, ctx.ToScreenY(-e) - 1));
  c.Line(QPoint(r, oy), QPoint(ctx.ToScreenX(-e) - 1, oy));
  c.Line(QPoint(ox, t), QPoint(ox + g, t - a));
  c.Line(QPoint(ox, t), QPoint(ox - g, t - a));
  c.Line(QPoint(r, oy), QPoint(r - a, oy + g));
  c.Line(QPoint(r, oy), QPoint(r - a, oy - g));

  // The ticks sit in this branch too, so with either flag off only lines and arrowheads are drawn.
  if (f.AxisText && f.ALLText) {
    c.SetFont(FontFor(ctx, s.FontAxisRis));
    const QString jx = QStringLiteral("j X");
    const QString rr = QStringLiteral("R");
    c.TextOut(QPoint(ox - g - k.large - c.TextWidth(jx), t - k.small), jx);
    c.TextOut(QPoint(r - c.TextWidth(rr) - k.small, oy + g + k.large + c.TextHeight(rr)), rr);

    const TickStep ts = TickStepFor(ctx.maxOm);
    const int q1 = k.small, q2 = k.large;
    float acc = 0.0f;
    for (int i = 1; i <= ts.count; ++i) {
      float len;
      QString num;
      if (ts.fifths) {
        len = float(i * ctx.radius) / 5.0f;
        // The label is a running sum: a maxOm of 1 gives 0.20, 0.40 and so on.
        acc += float(ctx.maxOm) / 5.0f;
        num = FormatFixed(acc, 7, 2);
      } else {
        const int w = i * ts.step;
        // Computing in double keeps the fraction: w 25, radius 205 and maxOm 100 give 51.25.
        len = float(double(w) * ctx.radius / ctx.maxOm);
        num = QString::number(w);
      }
      const QString neg = QStringLiteral("-") + num;
      const int h = c.TextHeight(num);
      // R axis.
      int x = ctx.ToScreenX(len);
      c.Line(QPoint(x, oy - g), QPoint(x, oy + g + 1));
      c.TextOut(QPoint(x - q1, oy - g - q2), num);
      x = ctx.ToScreenX(-len);
      c.Line(QPoint(x, oy - g), QPoint(x, oy + g + 1));
      c.TextOut(QPoint(x - q1, oy + g + q2 + h), neg);
      // X axis.
      int y = ctx.ToScreenY(len);
      c.Line(QPoint(ox - g, y), QPoint(ox + g + 1, y));
      c.TextOut(QPoint(ox - g - q2 - c.TextWidth(num), y - q1), num);
      y = ctx.ToScreenY(-len);
      c.Line(QPoint(ox - g, y), QPoint(ox + g + 1, y));
      c.TextOut(QPoint(ox + g + q2, y - q1), neg);
    }
  }
  // Only the pen is put back; the label font stays set.
  c.SetPen(saved);
}

void RisComment(const RisContext& ctx, const DiagramSettings& s, const QString& comment) {
  Canvas& c = ctx.canvas;
  c.SetFont(FontFor(ctx, s.FontCommentRis));
  const float e = float(ctx.radius);
  // The margin of 10 is the same for screen and printer: if both conversions give 200, the text
  // goes to (-190, 190).
  c.TextOut(QPoint(10 - ctx.ToScreenX(e), ctx.ToScreenY(e) - 10), comment);
}
