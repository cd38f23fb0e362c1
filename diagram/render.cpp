#include "diagram/render.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

#include "diagram/axis.h"
#include "diagram/canvas.h"
#include "diagram/hki.h"
#include "diagram/recordcanvas.h"
#include "diagram/trajectories.h"
#include "diagram/zameri.h"
#include "model/model.h"

void PrepareDiagramState(DiagramState& st, const Model& model, QSize size) {
  st.PanelWidth = size.width();
  st.PanelHeight = size.height();
  ResetMasshtab(st);
  CalcMaxOm(st, model);
  CalcCenter(st);
}

void RenderDiagram(QImage& image, DiagramState& st, const Model& model, const DiagramSettings& s,
                   Messages* messages) {
  // A null image has no pixels: a painter on it would only warn.
  if (image.isNull()) return;
  QPainter painter(&image);
  PainterCanvas canvas(painter, CanvasTarget::Screen);
  RisDiagram(canvas, st, model, s, 0, messages);
}

namespace {

// The screen canvas of a part of the image: the origin every drawing sets
// moved by the part's corner, so that each figure lands where its pixels
// lie in the part.
class PartCanvas : public PainterCanvas {
 public:
  PartCanvas(QPainter& painter, QPoint topLeft)
      : PainterCanvas(painter, CanvasTarget::Screen), corner_(topLeft) {}
  void SetScreenMapping(int originX, int originY) override {
    PainterCanvas::SetScreenMapping(originX - corner_.x(), originY - corner_.y());
  }

 private:
  QPoint corner_;
};

// In front of the canvases of a few small parts, one drawing for all of
// them: a figure goes only to the parts it can reach (its box, widened by
// the pen, not wholly beside the part), and the pen, the brush and the font
// reach a part's canvas only when a figure drawn there needs them. Each
// canvas sees the same figures in the same order with the same settings as
// far as they leave pixels on its part.
class CullCanvas : public Canvas {
 public:
  struct Part {
    PartCanvas* canvas;
    QPoint corner;
    QSize size;
    long long ox = 0, oy = 0;  // device pixel of the logical origin in the part
    bool penSent = true, brushSent = true, fontSent = true;
  };

  explicit CullCanvas(std::vector<Part> targets) : t_(std::move(targets)) {
    pen_ = t_[0].canvas->Pen();
    brush_ = t_[0].canvas->Brush();
    font_ = t_[0].canvas->Font();
  }

  bool ExtentDependent() const {
    for (const Part& t : t_)
      if (t.canvas->ExtentDependent()) return true;
    return false;
  }

  CanvasTarget Target() const override { return CanvasTarget::Screen; }
  void SetScreenMapping(int originX, int originY) override {
    for (Part& t : t_) {
      t.canvas->SetScreenMapping(originX, originY);
      t.ox = originX - t.corner.x();
      t.oy = originY - t.corner.y();
    }
  }
  void SetPrinterMapping() override {
    for (Part& t : t_) t.canvas->SetPrinterMapping();
  }

  void SetPen(const CanvasPen& pen) override {
    pen_ = pen;
    for (Part& t : t_) t.penSent = false;
  }
  CanvasPen Pen() const override { return pen_; }
  void SetBrush(const CanvasBrush& brush) override {
    brush_ = brush;
    for (Part& t : t_) t.brushSent = false;
  }
  CanvasBrush Brush() const override { return brush_; }
  void SetFont(const CanvasFont& font) override {
    font_ = font;
    for (Part& t : t_) t.fontSent = false;
  }
  CanvasFont Font() const override { return font_; }

  void FillClip(std::int32_t color) override {
    for (Part& t : t_) t.canvas->FillClip(color);
  }
  void Line(QPoint p1, QPoint p2) override {
    const Box b{std::min(p1.x(), p2.x()), std::max(p1.x(), p2.x()), std::min(p1.y(), p2.y()),
                std::max(p1.y(), p2.y())};
    for (Part& t : t_)
      if (reaches(t, b)) send(t).Line(p1, p2);
  }
  void Polyline(std::span<const QPoint> points) override {
    if (points.empty()) return;
    const Box b = BoxOf(points);
    for (Part& t : t_)
      if (reaches(t, b)) send(t).Polyline(points);
  }
  void Polygon(std::span<const QPoint> points) override {
    if (points.empty()) return;
    const Box b = BoxOf(points);
    for (Part& t : t_)
      if (reaches(t, b)) send(t).Polygon(points);
  }
  void Rectangle(QPoint p1, QPoint p2) override {
    const Box b = BoxOf(p1, p2);
    for (Part& t : t_)
      if (reaches(t, b)) send(t).Rectangle(p1, p2);
  }
  void Ellipse(QPoint p1, QPoint p2) override {
    const Box b = BoxOf(p1, p2);
    for (Part& t : t_)
      if (reaches(t, b)) send(t).Ellipse(p1, p2);
  }
  void Arc(QPoint p1, QPoint p2, QPoint start, QPoint end) override {
    const Box b = BoxOf(p1, p2);
    for (Part& t : t_)
      if (reaches(t, b)) send(t).Arc(p1, p2, start, end);
  }
  // The canvases measure and place texts themselves (and pass over those
  // beside their part at once).
  void TextOut(QPoint p, const QString& text) override {
    for (Part& t : t_) send(t).TextOut(p, text);
  }
  // Every part's canvas measures alike (the same font on images of the
  // same resolution).
  int TextWidth(const QString& text) override { return sendFont(t_[0]).TextWidth(text); }
  int TextHeight(const QString& text) override { return sendFont(t_[0]).TextHeight(text); }

 private:
  struct Box {
    long long x0, x1, y0, y1;  // logical, y up
  };
  static Box BoxOf(QPoint a, QPoint b) {
    return {std::min(a.x(), b.x()), std::max(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.y(), b.y())};
  }
  static Box BoxOf(std::span<const QPoint> points) {
    const PointBounds b = BoundsOf(points);
    return {b.left, b.right, b.bottom, b.top};
  }
  // False when the box, with the pen's reach, lies wholly beside the part.
  bool reaches(const Part& t, const Box& b) const {
    const long long m = pen_.Width + 2;
    return !(t.ox + b.x1 + m < 0 || t.ox + b.x0 - m >= t.size.width() || t.oy - b.y0 + m < 0 ||
             t.oy - b.y1 - m >= t.size.height());
  }
  PartCanvas& sendFont(Part& t) {
    if (!t.fontSent) {
      t.canvas->SetFont(font_);
      t.fontSent = true;
    }
    return *t.canvas;
  }
  PartCanvas& send(Part& t) {
    if (!t.penSent) {
      t.canvas->SetPen(pen_);
      t.penSent = true;
    }
    if (!t.brushSent) {
      t.canvas->SetBrush(brush_);
      t.brushSent = true;
    }
    return sendFont(t);
  }

  std::vector<Part> t_;
  CanvasPen pen_;
  CanvasBrush brush_;
  CanvasFont font_;
};

void DrawDiagram(Canvas& c, DiagramState& st, const Model& model, const DiagramSettings& s,
                 int printerRadius, Messages* messages, const QRect* area);

}  // namespace

bool RenderDiagramParts(std::span<QImage> parts, std::span<const QPoint> corners, DiagramState& st,
                        const Model& model, const DiagramSettings& s, Messages* messages) {
  std::vector<std::unique_ptr<QPainter>> painters;
  std::vector<std::unique_ptr<PartCanvas>> canvases;
  std::vector<CullCanvas::Part> targets;
  for (std::size_t i = 0; i < parts.size() && i < corners.size(); ++i) {
    if (parts[i].isNull()) continue;
    painters.push_back(std::make_unique<QPainter>(&parts[i]));
    canvases.push_back(std::make_unique<PartCanvas>(*painters.back(), corners[i]));
    targets.push_back({canvases.back().get(), corners[i], parts[i].size()});
  }
  if (targets.empty()) return true;
  QRect area;
  for (const CullCanvas::Part& t : targets) area |= QRect(t.corner, t.size);
  CullCanvas cull(std::move(targets));
  DrawDiagram(cull, st, model, s, 0, messages, &area);
  return !cull.ExtentDependent();
}

bool RenderDiagramPart(QImage& part, QPoint topLeft, DiagramState& st, const Model& model,
                       const DiagramSettings& s, Messages* messages) {
  return RenderDiagramParts(std::span<QImage>(&part, 1), std::span<const QPoint>(&topLeft, 1), st, model, s,
                            messages);
}

bool ZamerLook::operator==(const ZamerLook& o) const {
  return std::bit_cast<std::uint32_t>(R) == std::bit_cast<std::uint32_t>(o.R) &&
         std::bit_cast<std::uint32_t>(X) == std::bit_cast<std::uint32_t>(o.X) &&
         MarkerColor == o.MarkerColor && MarkerKind == o.MarkerKind && MarkerSize == o.MarkerSize &&
         Drawn == o.Drawn;
}

ZamerLook ZamerLookOf(const TZamer& z) {
  return ZamerLook{z.R, z.X, z.MarkerColor, z.MarkerKind, z.MarkerSize, ZamerIsDrawn(z)};
}

bool ZamerBoxes(std::vector<QRect>& boxes, QRect bounds, const DiagramState& st, const Model& model,
                const DiagramSettings& s, int kind, std::size_t index, const ZamerLook& look,
                const QFontMetricsF& fm) {
  // As RisDiagram and RisZameri draw the point on the screen.
  if (st.MaxOm <= 0 || !look.Drawn) return true;
  const DrawFlags& f = s.FlagsFor(false);
  if (model.FlagAT == FlagATNone || !f.ALLZameri || !model.Zameri.Exist) return true;
  const int loadKind = model.FlagAT == FlagATATG ? KindNagrATG : KindNagrVL;
  if (!ZamerListShown(f, kind, loadKind)) return true;
  RecordingCanvas none;
  const RisContext ctx = ScreenContext(none, st);
  // Logical points to image pixels; a point held far out stands for one
  // beyond any image.
  constexpr double kNear = 1 << 20;
  const QPointF pf = ctx.ToPointF(look.R, look.X);
  if (!(std::fabs(pf.x()) < kNear && std::fabs(pf.y()) < kNear)) return false;
  const QPoint lp = ctx.Snap(pf);
  const QPoint p(st.RisCenterX + lp.x(), st.RisCenterY - lp.y());
  auto add = [&](QRect r, int margin) {
    r = r.adjusted(-margin, -margin, margin, margin) & bounds;
    if (!r.isEmpty()) boxes.push_back(r);
  };
  auto box = [](QPoint a, QPoint b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
  };
  if (f.ZamerVektor) {
    // A thin line from the origin: within a pixel of the straight line, so
    // within the boxes of its pieces.
    const QPoint lo = ctx.Snap(ctx.ToPointF(0, 0));
    const QPoint o(st.RisCenterX + lo.x(), st.RisCenterY - lo.y());
    const int steps = std::max(std::abs(p.x() - o.x()), std::abs(p.y() - o.y()));
    const int pieces = std::max(1, (steps + 63) / 64);
    QPoint from = o;
    for (int i = 1; i <= pieces; ++i) {
      const double t = double(i) / pieces;
      const QPoint to(o.x() + int(std::lround((p.x() - o.x()) * t)), o.y() + int(std::lround((p.y() - o.y()) * t)));
      if (QRect(box(from, to)).adjusted(-2, -2, 2, 2).intersects(bounds)) add(box(from, to), 2);
      from = to;
    }
  }
  const ZamerListParam& par = model.Zameri.ZamerListParams[std::size_t(kind)];
  if (f.ZamerKzam && par.Kzam > KzamSetThreshold) {
    const double lr = std::round(ZamerCircleRadius(ctx, par.Kzam, look.R, look.X));
    if (!(lr < std::max(bounds.width(), bounds.height()))) return false;
    const int r = int(lr), m = par.OkrWidth + 2;
    add(QRect(QPoint(p.x() - r, p.y() - r), QPoint(p.x() + r, p.y() + r)), m);
  }
  const int r = look.MarkerSize;
  add(QRect(QPoint(p.x() - r, p.y() - r), QPoint(p.x() + r, p.y() + r)), 2);
  if (f.ALLText && f.ZamerText) {
    const QString t = ZamerLabelText(f.ZamerPrefix ? ZamerPrefix(kind) : QString(), f.ZamerNumber, index);
    if (!t.isEmpty()) {
      // The label's box from its corner right of the marker, at most the
      // widest character's advance a character (measured without laying
      // the text out, widened as the canvas widens it for the face its
      // glyphs are drawn in); its glyphs may reach a little beyond it.
      const int h = int(std::lround(fm.height()));
      const QPoint corner(p.x() + r + ZamerLabelGap(false), p.y() - h / 2);
      add(QRect(corner, QSize(int(std::ceil(double(t.size()) * 1.25 * fm.maxWidth())) + 1, h + 1)), h + 2);
    }
  }
  return true;
}

QImage RenderDiagramImage(QSize size, DiagramState& st, const Model& model,
                          const DiagramSettings& s, Messages* messages) {
  QImage image(size, QImage::Format_RGB32);
  st.PanelWidth = size.width();
  st.PanelHeight = size.height();
  RenderDiagram(image, st, model, s, messages);
  return image;
}

bool SaveDiagramPng(const QString& fileName, QSize size, DiagramState& st, const Model& model,
                    const DiagramSettings& s, Messages* messages) {
  return RenderDiagramImage(size, st, model, s, messages).save(fileName, "PNG");
}

int PageRadius(const QPaintDevice& device) {
  const double w = device.width() * 2540.0 / device.logicalDpiX();
  const double h = device.height() * 2540.0 / device.logicalDpiY();
  return int(0.45 * std::min(w, h));
}

void PrintDiagramPage(QPainter& painter, DiagramState& st, const Model& model,
                      const DiagramSettings& s, Messages* messages, int radius) {
  PainterCanvas canvas(painter, CanvasTarget::Printer);
  RisDiagram(canvas, st, model, s, radius > 0 ? radius : PageRadius(*painter.device()), messages);
}

bool PrintDiagramPdf(const QString& fileName, DiagramState& st, const Model& model,
                     const DiagramSettings& s, Messages* messages) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(fileName);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Portrait);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  PrintDiagramPage(painter, st, model, s, messages);
  return painter.end();
}

namespace {

// RisDiagram; with `area` (device pixels of the whole screen image) the
// layers may pass over figures that cannot reach it.
void DrawDiagram(Canvas& c, DiagramState& st, const Model& model, const DiagramSettings& s,
                 int printerRadius, Messages* messages, const QRect* area) {
  const bool printer = c.IsPrinter();
  c.SetBrush(CanvasBrush{false, s.DiagrammaBrush});
  c.FillClip(s.DiagrammaBrush);
  if (st.MaxOm <= 0) return;
  if (printer) {
    c.SetPrinterMapping();
  } else {
    CalcCenter(st);
    c.SetScreenMapping(st.RisCenterX, st.RisCenterY);
  }
  RisContext ctx = printer ? PrinterContext(c, st, printerRadius, messages)
                           : ScreenContext(c, st, messages);
  if (area && !printer) {
    // Device (x, y) is logical (x − centre x, centre y − y).
    ctx.partial = true;
    ctx.areaX0 = area->left() - st.RisCenterX;
    ctx.areaX1 = area->right() - st.RisCenterX;
    ctx.areaY0 = st.RisCenterY - area->bottom();
    ctx.areaY1 = st.RisCenterY - area->top();
  }
  const DrawFlags& f = s.FlagsFor(printer);
  if (f.Axis) RisAxis(ctx, s);
  if (f.ALLText && f.Comment) RisComment(ctx, s, st.GlobalComment);
  if (model.FlagAT != FlagATNone && f.ALLZameri) RisZameri(ctx, model, s, f);
  if (f.ALLHki && (f.ALLOsnHki || f.ALLRasshHki || f.ALLSgatHki))
    RisHki(ctx, model, s, f.ALLOsnHki, f.ALLRasshHki, f.ALLSgatHki);
  RisTrajectories(ctx, model, s, f);
}

}  // namespace

void RisDiagram(Canvas& c, DiagramState& st, const Model& model, const DiagramSettings& s,
                int printerRadius, Messages* messages) {
  DrawDiagram(c, st, model, s, printerRadius, messages, nullptr);
}
