#include "diagram/render.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "diagram/axis.h"
#include "diagram/canvas.h"
#include "diagram/hki.h"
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

}  // namespace

bool RenderDiagramPart(QImage& part, QPoint topLeft, DiagramState& st, const Model& model,
                       const DiagramSettings& s, Messages* messages) {
  if (part.isNull()) return true;
  QPainter painter(&part);
  PartCanvas canvas(painter, topLeft);
  RisDiagram(canvas, st, model, s, 0, messages);
  return !canvas.ExtentDependent();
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

void RisDiagram(Canvas& c, DiagramState& st, const Model& model, const DiagramSettings& s,
                int printerRadius, Messages* messages) {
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
  const RisContext ctx = printer ? PrinterContext(c, st, printerRadius, messages)
                                 : ScreenContext(c, st, messages);
  const DrawFlags& f = s.FlagsFor(printer);
  if (f.Axis) RisAxis(ctx, s);
  if (f.ALLText && f.Comment) RisComment(ctx, s, st.GlobalComment);
  if (model.FlagAT != FlagATNone && f.ALLZameri) RisZameri(ctx, model, s, f);
  if (f.ALLHki && (f.ALLOsnHki || f.ALLRasshHki || f.ALLSgatHki))
    RisHki(ctx, model, s, f.ALLOsnHki, f.ALLRasshHki, f.ALLSgatHki);
  RisTrajectories(ctx, model, s, f);
}
