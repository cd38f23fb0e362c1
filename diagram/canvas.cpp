#include "diagram/canvas.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <QVarLengthArray>
#include <cmath>

#include "diagram/colors.h"

namespace {

Qt::PenStyle QtPenStyle(std::uint8_t code) {
  switch (code) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter, CanvasTarget target)
    : painter_(painter), target_(target) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  font_.Font = painter_.font();
  applyPen();
  applyBrush();
}

void PainterCanvas::SetScreenMapping(int originX, int originY) {
  scale_ = 1.0;
  originX_ = originX;
  originY_ = originY;
  integral_ = true;
}

void PainterCanvas::SetPrinterMapping() {
  const QPaintDevice* dev = painter_.device();
  // Device units per 0.01 mm.
  scale_ = dev->logicalDpiX() / 2540.0;
  originX_ = dev->width() / 2;
  originY_ = dev->height() / 2;
  integral_ = false;
  fontHeightCache_ = -1;
  applyPen();
}

QPointF PainterCanvas::ToDevice(QPoint p) const {
  return QPointF(originX_ + p.x() * scale_, originY_ - p.y() * scale_);
}

void PainterCanvas::applyPen() {
  QPen pen(ToQColor(pen_.Color));
  const double w = pen_.Width * scale_;
  // A width of one unit or less is the thinnest line the device draws.
  if (w <= 1.0) {
    pen.setWidth(0);
    pen.setCosmetic(true);
  } else {
    pen.setWidthF(w);
  }
  pen.setStyle(QtPenStyle(pen_.Style));
  // Thin lines are drawn to their shortened end with both end pixels;
  // wide lines end flat at their end points.
  pen.setCapStyle(w <= 1.0 ? Qt::SquareCap : Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  painter_.setPen(pen);
}

void PainterCanvas::applyBrush() {
  if (brush_.Hollow)
    painter_.setBrush(Qt::NoBrush);
  else
    painter_.setBrush(ToQColor(brush_.Color));
}

void PainterCanvas::applyMode() {
  // The raster operation exists on images only; a printer page draws copy.
  const bool xorMode = pen_.Mode == PenMode::NotXor && target_ == CanvasTarget::Screen &&
                       painter_.device()->devType() == QInternal::Image;
  painter_.setCompositionMode(xorMode ? QPainter::RasterOp_NotSourceXorDestination
                                      : QPainter::CompositionMode_SourceOver);
}

void PainterCanvas::SetPen(const CanvasPen& pen) {
  const bool modeChanged = pen.Mode != pen_.Mode;
  pen_ = pen;
  applyPen();
  if (modeChanged) applyMode();
}

void PainterCanvas::SetBrush(const CanvasBrush& brush) {
  if (brush == brush_) return;
  brush_ = brush;
  applyBrush();
}

void PainterCanvas::SetFont(const CanvasFont& font) {
  font_ = font;
  painter_.setFont(font.Font);
  fontHeightCache_ = -1;
}

void PainterCanvas::FillClip(std::int32_t color) {
  const QPaintDevice* dev = painter_.device();
  QRectF r = painter_.hasClipping() ? painter_.clipBoundingRect()
                                    : QRectF(0, 0, dev->width(), dev->height());
  const auto mode = painter_.compositionMode();
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.fillRect(r, ToQColor(color));
  painter_.setCompositionMode(mode);
}

void PainterCanvas::Line(QPoint p1, QPoint p2) {
  if (integral_) {
    const QPoint a(int(originX_) + p1.x(), int(originY_) - p1.y());
    const QPoint b(int(originX_) + p2.x(), int(originY_) - p2.y());
    if (pen_.Width > 1) {
      painter_.drawLine(a, b);
      return;
    }
    // A thin line stops one pixel short of its end point, so that a stroke
    // drawn to "end + 1" covers exactly the pixels up to its end.
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    const int adx = std::abs(dx), ady = std::abs(dy);
    const int n = std::max(adx, ady);
    if (n == 0) return;
    if (n == 1) {
      painter_.drawPoint(a);
      return;
    }
    const QPoint last(a.x() + int(std::lround(double(dx) * (n - 1) / n)),
                      a.y() + int(std::lround(double(dy) * (n - 1) / n)));
    painter_.drawLine(a, last);
  } else {
    painter_.drawLine(ToDevice(p1), ToDevice(p2));
  }
}

void PainterCanvas::Polyline(std::span<const QPoint> points) {
  if (points.size() < 2) return;
  if (integral_) {
    QVarLengthArray<QPoint, 256> d(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
      d[qsizetype(i)] = QPoint(int(originX_) + points[i].x(), int(originY_) - points[i].y());
    painter_.drawPolyline(d.constData(), int(d.size()));
  } else {
    QVarLengthArray<QPointF, 256> d(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) d[qsizetype(i)] = ToDevice(points[i]);
    painter_.drawPolyline(d.constData(), int(d.size()));
  }
}

void PainterCanvas::Polygon(std::span<const QPoint> points) {
  if (points.size() < 2) return;
  if (integral_) {
    QVarLengthArray<QPoint, 64> d(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
      d[qsizetype(i)] = QPoint(int(originX_) + points[i].x(), int(originY_) - points[i].y());
    painter_.drawPolygon(d.constData(), int(d.size()));
  } else {
    QVarLengthArray<QPointF, 64> d(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) d[qsizetype(i)] = ToDevice(points[i]);
    painter_.drawPolygon(d.constData(), int(d.size()));
  }
}

QRectF PainterCanvas::deviceBox(QPoint p1, QPoint p2) const {
  const QPointF a = ToDevice(p1), b = ToDevice(p2);
  return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

void PainterCanvas::Rectangle(QPoint p1, QPoint p2) {
  const QRectF r = deviceBox(p1, p2);
  if (integral_) {
    // The box's right and bottom edges lie outside the shape.
    const QRect ir = r.toRect();
    painter_.drawRect(QRect(ir.left(), ir.top(), ir.width() - 1, ir.height() - 1));
  } else {
    painter_.drawRect(r);
  }
}

void PainterCanvas::Ellipse(QPoint p1, QPoint p2) {
  const QRectF r = deviceBox(p1, p2);
  if (integral_) {
    const QRect ir = r.toRect();
    painter_.drawEllipse(QRect(ir.left(), ir.top(), ir.width() - 1, ir.height() - 1));
  } else {
    painter_.drawEllipse(r);
  }
}

void PainterCanvas::Arc(QPoint p1, QPoint p2, QPoint start, QPoint end) {
  // Box centre in logical units; angles are counter-clockwise with y up.
  const double cx = (p1.x() + p2.x()) / 2.0, cy = (p1.y() + p2.y()) / 2.0;
  const double a0 = std::atan2(start.y() - cy, start.x() - cx) * 180.0 / M_PI;
  const double a1 = std::atan2(end.y() - cy, end.x() - cx) * 180.0 / M_PI;
  double span = a1 - a0;
  if (span <= 0) span += 360.0;
  painter_.drawArc(deviceBox(p1, p2), int(std::lround(a0 * 16)), int(std::lround(span * 16)));
}

void PainterCanvas::TextOut(QPoint p, const QString& text) {
  if (text.isEmpty()) return;
  const QFontMetricsF fm(font_.Font, painter_.device());
  const QPointF d = ToDevice(p);
  if (!brush_.Hollow) {
    const QRectF box(d, QSizeF(fm.horizontalAdvance(text), fm.height()));
    painter_.fillRect(box, ToQColor(brush_.Color));
  }
  const QPen saved = painter_.pen();
  painter_.setPen(ToQColor(font_.Color));
  painter_.drawText(QPointF(d.x(), d.y() + fm.ascent()), text);
  painter_.setPen(saved);
}

int PainterCanvas::TextWidth(const QString& text) {
  const QFontMetricsF fm(font_.Font, painter_.device());
  return int(std::lround(fm.horizontalAdvance(text) / scale_));
}

int PainterCanvas::TextHeight(const QString&) {
  if (fontHeightCache_ < 0) {
    const QFontMetricsF fm(font_.Font, painter_.device());
    fontHeightCache_ = fm.height() / scale_;
  }
  return int(std::lround(fontHeightCache_));
}
