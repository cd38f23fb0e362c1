#pragma once
// What the drawing code needs of a canvas: pen, brush, font, lines, shapes and
// text in logical coordinates with the y axis pointing up. Two mappings:
// the screen (one unit per pixel, origin at a given pixel of the image) and
// the printer (0.01 mm per unit, origin at the centre of the page).

#include <QFont>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <span>

class QPainter;
class QPaintDevice;
class QFontMetricsF;
class QRawFont;
struct FaceCache;
struct LabelPixels;

enum class CanvasTarget { Screen, Printer };
enum class PenMode { Copy, NotXor };

struct CanvasPen {
  std::int32_t Color = 0;      // 0x00BBGGRR, negative: system colour
  int Width = 1;               // pixels on the screen, steps of 0.1 mm on a page
  std::uint8_t Style = 0;      // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
  PenMode Mode = PenMode::Copy;
  bool operator==(const CanvasPen&) const = default;
};

struct CanvasBrush {
  bool Hollow = false;
  std::int32_t Color = 0xFFFFFF;
  bool operator==(const CanvasBrush&) const = default;
};

struct CanvasFont {
  QFont Font;
  std::int32_t Color = 0;
};

// The smallest and largest coordinates of a figure's points (at least one),
// in the canvas's logical units: what a canvas needs to tell a figure wholly
// beside its area.
struct PointBounds {
  int left, right, bottom, top;  // x from left to right, y from bottom to top
};
inline PointBounds BoundsOf(std::span<const QPoint> points) {
  PointBounds b{points[0].x(), points[0].x(), points[0].y(), points[0].y()};
  for (const QPoint& p : points) {
    b.left = p.x() < b.left ? p.x() : b.left;
    b.right = p.x() > b.right ? p.x() : b.right;
    b.bottom = p.y() < b.bottom ? p.y() : b.bottom;
    b.top = p.y() > b.top ? p.y() : b.top;
  }
  return b;
}

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual CanvasTarget Target() const = 0;
  bool IsPrinter() const { return Target() == CanvasTarget::Printer; }

  // Screen mapping: logical (0, 0) at device pixel (originX, originY).
  virtual void SetScreenMapping(int originX, int originY) = 0;
  // Printer mapping: 0.01 mm per unit, origin at the centre of the page.
  virtual void SetPrinterMapping() = 0;

  virtual void SetPen(const CanvasPen& pen) = 0;
  virtual CanvasPen Pen() const = 0;
  virtual void SetBrush(const CanvasBrush& brush) = 0;
  virtual CanvasBrush Brush() const = 0;
  virtual void SetFont(const CanvasFont& font) = 0;
  virtual CanvasFont Font() const = 0;

  // Fills the whole clip area of the device with a colour, whatever mapping.
  virtual void FillClip(std::int32_t color) = 0;
  // A line from p1 toward p2; the end point itself is not drawn.
  virtual void Line(QPoint p1, QPoint p2) = 0;
  // Open polyline; its last point is not drawn.
  virtual void Polyline(std::span<const QPoint> points) = 0;
  // Closed polygon, filled with the brush unless it is hollow.
  virtual void Polygon(std::span<const QPoint> points) = 0;
  // Rectangle and ellipse in the box of two corners, filled with the brush.
  virtual void Rectangle(QPoint p1, QPoint p2) = 0;
  virtual void Ellipse(QPoint p1, QPoint p2) = 0;
  // Counter-clockwise arc of the ellipse in the box, from the ray toward
  // `start` to the ray toward `end`.
  virtual void Arc(QPoint p1, QPoint p2, QPoint start, QPoint end) = 0;

  // Text with its top-left corner at p, running toward smaller y; the text
  // background is filled with the brush unless the brush is hollow.
  virtual void TextOut(QPoint p, const QString& text) = 0;
  virtual int TextWidth(const QString& text) = 0;
  virtual int TextHeight(const QString& text) = 0;
};

// The one canvas over QPainter: a QImage (screen) or a QPrinter page. On an
// image of 32-bit pixels with the screen mapping, thin lines, outlines and
// small fills are written to the pixels directly (the raster engine paints
// immediately, so the order of the calls is kept); everything else, and
// every printer page, goes through the painter.
class PainterCanvas : public Canvas {
 public:
  // `painter` must be active on its device for the canvas's lifetime.
  PainterCanvas(QPainter& painter, CanvasTarget target);
  ~PainterCanvas() override;

  CanvasTarget Target() const override { return target_; }
  void SetScreenMapping(int originX, int originY) override;
  void SetPrinterMapping() override;

  void SetPen(const CanvasPen& pen) override;
  CanvasPen Pen() const override { return pen_; }
  void SetBrush(const CanvasBrush& brush) override;
  CanvasBrush Brush() const override { return brush_; }
  void SetFont(const CanvasFont& font) override;
  CanvasFont Font() const override { return font_; }

  void FillClip(std::int32_t color) override;
  void Line(QPoint p1, QPoint p2) override;
  void Polyline(std::span<const QPoint> points) override;
  void Polygon(std::span<const QPoint> points) override;
  void Rectangle(QPoint p1, QPoint p2) override;
  void Ellipse(QPoint p1, QPoint p2) override;
  void Arc(QPoint p1, QPoint p2, QPoint start, QPoint end) override;
  void TextOut(QPoint p, const QString& text) override;
  int TextWidth(const QString& text) override;
  int TextHeight(const QString& text) override;

  // Device position of a logical point.
  QPointF ToDevice(QPoint p) const;
  // True once a figure was drawn whose pixels depend on the extent of the
  // image: the dashes of an ellipse too large to be walked whole start
  // where the image cuts it. A part of a drawing with such a figure need
  // not equal the crop of the whole drawing.
  bool ExtentDependent() const;

 private:
  struct Direct;  // the pixel writer of an image

  void preparePainterPen();
  void preparePainterBrush();
  void applyMode();
  QRectF deviceBox(QPoint p1, QPoint p2) const;
  // Marks the drawing as depending on the image's extent when the painter's
  // figure in the device box `box` is cut by the image's edge: the painter
  // cuts a wide line there, and starts the dashes of a wide pen where the
  // image cuts the figure.
  void noteCut(QRectF box);
  // True when a text at device point d cannot reach the image: its box,
  // at most the widest character's advance a character, and its glyphs'
  // reach beyond the box lie wholly beside it.
  bool textMisses(QPointF d, const QString& text);
  QPoint dev(QPoint p) const { return QPoint(ox_ + p.x(), oy_ - p.y()); }
  bool direct() const;
  const QFontMetricsF& metrics();
  // Glyphs and their advances for a text in the raw font of an image; false
  // when the text needs the full layout (missing glyphs, decorated fonts).
  bool glyphs(const QString& text, qreal* width);
  // The face of the current font on an image with the screen mapping, or
  // null when text goes through the painter.
  FaceCache* face();
  // The text of glyphs() on the opaque box of the brush with its corner at
  // device point d, from the pixels kept of its last drawing (made now when
  // there are none).
  void label(QPointF d, const QString& text, qreal width);
  // The same from the pixels kept alone; false (and nothing drawn) when
  // none were kept for these colours and metrics.
  bool keptLabel(QPointF d, const QString& text);
  void blit(const LabelPixels& l, int x1, int y1);

  QPainter& painter_;
  CanvasTarget target_;
  double scale_ = 1.0;  // device units per logical unit
  double originX_ = 0, originY_ = 0;
  int ox_ = 0, oy_ = 0;
  bool integral_ = true;  // screen mapping: device = integer shift
  CanvasPen pen_;
  CanvasBrush brush_;
  CanvasFont font_;
  bool penDirty_ = true;
  bool textPen_ = false;  // the painter holds the pen of the text colour
  std::int32_t textPenColor_ = 0;
  bool brushDirty_ = true;
  Direct* direct_ = nullptr;
  QFontMetricsF* metrics_ = nullptr;
  double metricsHeight_ = 0, metricsAscent_ = 0;  // of metrics_, kept
  double metricsMaxWidth_ = 0;  // the widest character's advance, kept
  struct Glyphs;
  Glyphs* glyphs_ = nullptr;
  std::uint64_t serial_ = 0;  // this canvas among all made, for the kept labels
  bool extentDependent_ = false;  // of the figures drawn through the painter
};
