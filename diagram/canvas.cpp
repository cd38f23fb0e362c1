#include "diagram/canvas.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "diagram/colors.h"

namespace {

constexpr double kPrinterWidthStep = 10.0;  // logical units (0.01 mm) per width step

Qt::PenStyle QtPenStyle(std::uint8_t code) {
  switch (code) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

// Dash patterns of the thin pens on an image, in pixels (on, off, ...).
struct DashPattern {
  std::array<bool, 24> on{};
  int length = 1;
};

DashPattern MakePattern(std::initializer_list<int> runs) {
  DashPattern p;
  int pos = 0;
  bool on = true;
  for (int r : runs) {
    for (int i = 0; i < r; ++i) p.on[std::size_t(pos++)] = on;
    on = !on;
  }
  p.length = pos;
  return p;
}

const DashPattern& PatternFor(std::uint8_t code) {
  static const DashPattern patterns[] = {
      MakePattern({1}),                    // solid (unused)
      MakePattern({18, 6}),                // dash
      MakePattern({3, 3}),                 // dot
      MakePattern({9, 6, 3, 6}),           // dash-dot
      MakePattern({9, 3, 3, 3, 3, 3}),     // dash-dot-dot
  };
  return patterns[code < 5 ? code : 0];
}

quint32 Rgb(std::int32_t color) {
  if (color < 0) return ToQColor(color).rgb() | 0xFF000000u;
  const auto v = std::uint32_t(color);
  return 0xFF000000u | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// Nearest whole number for device coordinates (which stay far inside the
// int range).
inline int RoundDev(double v) { return v >= 0 ? int(v + 0.5) : -int(0.5 - v); }

}  // namespace

// Writes thin lines and simple fills straight into the pixels of a 32-bit
// image. Lines are drawn from their first point up to, not including, their
// last point; a dash pattern runs on along the segments of one figure.
struct PainterCanvas::Direct {
  uchar* bits = nullptr;
  qsizetype bpl = 0;
  int w = 0, h = 0;
  quint32 penRgb = 0xFF000000u;
  quint32 brushRgb = 0xFFFFFFFFu;
  bool notXor = false;
  const DashPattern* dash = nullptr;  // null: solid
  int dashPos = 0;

  quint32* row(int y) const { return reinterpret_cast<quint32*>(bits + y * bpl); }

  void put(quint32* px, quint32 c) const {
    *px = notXor ? (~(c ^ *px)) | 0xFF000000u : c;
  }

  void plot(int x, int y) const {
    if (unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h)) put(row(y) + x, penRgb);
  }

  // Pixels x0..x1 of row y in colour c.
  void span(int y, int x0, int x1, quint32 c) const {
    if (unsigned(y) >= unsigned(h)) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w - 1);
    quint32* p = row(y);
    if (notXor) {
      for (int x = x0; x <= x1; ++x) put(p + x, c);
    } else {
      for (int x = x0; x <= x1; ++x) p[x] = c;
    }
  }

  // The segment from a toward b, without b.
  void seg(QPoint a, QPoint b) {
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    const int adx = std::abs(dx), ady = std::abs(dy);
    const int n = std::max(adx, ady);
    if (n == 0) return;
    if (unsigned(a.x()) < unsigned(w) && unsigned(b.x()) < unsigned(w) &&
        unsigned(a.y()) < unsigned(h) && unsigned(b.y()) < unsigned(h)) {
      run(a, dx, dy, 0, n - 1);
      dashPos += n;
      return;
    }
    // Steps whose pixel may lie on the image (one pixel of margin).
    double t0 = 0, t1 = 1;
    auto clip = [&](double p, double q) {
      if (p == 0) return q >= 0;
      const double r = q / p;
      if (p < 0) {
        if (r > t1) return false;
        t0 = std::max(t0, r);
      } else {
        if (r < t0) return false;
        t1 = std::min(t1, r);
      }
      return true;
    };
    if (!clip(-dx, a.x() + 1.0) || !clip(dx, w - a.x()) || !clip(-dy, a.y() + 1.0) ||
        !clip(dy, h - a.y())) {
      dashPos += n;
      return;
    }
    run(a, dx, dy, std::max(0, int(std::floor(t0 * n)) - 1),
        std::min(n - 1, int(std::ceil(t1 * n)) + 1));
    dashPos += n;
  }

  // Steps k0..k1 of the steps from a along (dx, dy).
  void run(QPoint a, int dx, int dy, int k0, int k1) {
    const int adx = std::abs(dx), ady = std::abs(dy);
    const bool xMajor = adx >= ady;
    const int major = xMajor ? adx : ady;
    const int minor = xMajor ? ady : adx;
    const int sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const long long twoMaj = 2LL * major;
    const long long num = 2LL * minor * k0 + major;
    Stepper st{int(num / twoMaj), num % twoMaj, 2LL * minor, twoMaj};
    const int pos = dash ? (dashPos + k0) % dash->length : 0;
    // Unclipped runs write through a pixel pointer.
    const int xs = xMajor ? a.x() + sMaj * k0 : a.x() + sMin * st.m;
    const int ys = xMajor ? a.y() + sMin * st.m : a.y() + sMaj * k0;
    const int xe = xMajor ? a.x() + sMaj * k1 : a.x() + sMin * int((2LL * minor * k1 + major) / twoMaj);
    const int ye = xMajor ? a.y() + sMin * int((2LL * minor * k1 + major) / twoMaj) : a.y() + sMaj * k1;
    const bool inside = unsigned(xs) < unsigned(w) && unsigned(xe) < unsigned(w) &&
                        unsigned(ys) < unsigned(h) && unsigned(ye) < unsigned(h);
    if (inside && !notXor) {
      const qsizetype stride = bpl / 4;
      const qsizetype dMaj = xMajor ? sMaj : sMaj * stride;
      const qsizetype dMin = xMajor ? sMin * stride : sMin;
      quint32* p = row(ys) + xs;
      const quint32 c = penRgb;
      const int count = k1 - k0 + 1;
      if (!dash) {
        for (int k = 0; k < count; ++k) {
          *p = c;
          p += dMaj;
          st.rem += st.inc;
          if (st.rem >= st.twoMaj) {
            st.rem -= st.twoMaj;
            p += dMin;
          }
        }
      } else {
        int q = pos;
        const int len = dash->length;
        const bool* on = dash->on.data();
        for (int k = 0; k < count; ++k) {
          if (on[q]) *p = c;
          if (++q == len) q = 0;
          p += dMaj;
          st.rem += st.inc;
          if (st.rem >= st.twoMaj) {
            st.rem -= st.twoMaj;
            p += dMin;
          }
        }
      }
      return;
    }
    int q = pos;
    long long m = st.m;
    for (int k = k0; k <= k1; ++k) {
      if (!dash || dash->on[std::size_t(q)]) {
        const int u = sMaj * k, v = int(sMin * m);
        if (xMajor)
          plot(a.x() + u, a.y() + v);
        else
          plot(a.x() + v, a.y() + u);
      }
      if (dash && ++q == dash->length) q = 0;
      st.rem += st.inc;
      if (st.rem >= st.twoMaj) {
        st.rem -= st.twoMaj;
        ++m;
      }
    }
  }

  struct Stepper {
    int m;
    long long rem, inc, twoMaj;
  };

  // Filled ellipse of the device box l..r-1, t..b-1.
  void fillEllipse(int l, int t, int r, int b, quint32 c) const {
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    const double rx = (r - l - 1) / 2.0, ry = (b - t - 1) / 2.0;
    for (int y = std::max(t, 0); y < std::min(b, h); ++y) {
      double half = rx;
      if (ry > 0) {
        const double d = (y - cy) / ry;
        if (d * d > 1.0) continue;
        half = rx * std::sqrt(1.0 - d * d);
      }
      span(y, int(std::ceil(cx - half - 1e-9)), int(std::floor(cx + half + 1e-9)), c);
    }
  }

  // Ellipse outline of the device box as a closed polygon fine enough for
  // its size.
  void strokeEllipse(int l, int t, int r, int b) {
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    const double rx = (r - l - 1) / 2.0, ry = (b - t - 1) / 2.0;
    if (rx <= 0 || ry <= 0) {
      for (int y = t; y < std::max(b, t + 1); ++y) span(y, l, std::max(r - 1, l), penRgb);
      return;
    }
    const double perimeter = 2 * std::numbers::pi * std::sqrt((rx * rx + ry * ry) / 2);
    const int n = std::clamp(int(perimeter / 5), 8, 2000);
    // Start at the top (the 12 o'clock point) and run counter-clockwise on
    // the screen, as the figure is traced on the page.
    QPoint first(RoundDev(cx), RoundDev(cy - ry));
    QPoint prev = first;
    // (s, c) = (sin, cos) of the running angle, turned by one step each time.
    const double ds = std::sin(2 * std::numbers::pi / n), dc = std::cos(2 * std::numbers::pi / n);
    double sn = 0, cs = 1;
    for (int i = 1; i <= n; ++i) {
      const double s2 = sn * dc + cs * ds;
      cs = cs * dc - sn * ds;
      sn = s2;
      const QPoint p = i == n ? first : QPoint(RoundDev(cx - rx * sn), RoundDev(cy - ry * cs));
      seg(prev, p);
      prev = p;
    }
  }
};

// The raw font of the current font on an image, with the glyph and advance
// of every character met so far.
struct PainterCanvas::Glyphs {
  QRawFont raw;
  bool usable = false;
  QHash<char16_t, std::pair<quint32, qreal>> map;
  QList<quint32> indexes;
  QList<QPointF> positions;
};

PainterCanvas::PainterCanvas(QPainter& painter, CanvasTarget target)
    : painter_(painter), target_(target) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  font_.Font = painter_.font();
  QPaintDevice* d = painter_.device();
  if (target_ == CanvasTarget::Screen && d && d->devType() == QInternal::Image &&
      !painter_.hasClipping()) {
    auto* img = static_cast<QImage*>(d);
    const auto f = img->format();
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
        f == QImage::Format_ARGB32_Premultiplied) {
      direct_ = new Direct;
      direct_->bits = img->bits();
      direct_->bpl = img->bytesPerLine();
      direct_->w = img->width();
      direct_->h = img->height();
    }
  }
  SetPen(pen_);
  brushDirty_ = true;
  if (direct_) direct_->brushRgb = Rgb(brush_.Color);
}

PainterCanvas::~PainterCanvas() {
  delete direct_;
  delete metrics_;
  delete glyphs_;
}

bool PainterCanvas::glyphs(const QString& text, qreal* width) {
  if (!direct_ || !integral_) return false;
  if (!glyphs_) {
    glyphs_ = new Glyphs;
    const QFont& f = font_.Font;
    if (!f.underline() && !f.strikeOut() && !f.overline()) {
      QFont px(f);
      const double size = f.pixelSize() > 0
                              ? f.pixelSize()
                              : f.pointSizeF() * painter_.device()->logicalDpiY() / 72.0;
      px.setPixelSize(std::max(1, int(std::lround(size))));
      glyphs_->raw = QRawFont::fromFont(px);
      glyphs_->usable = glyphs_->raw.isValid();
    }
  }
  Glyphs& g = *glyphs_;
  if (!g.usable) return false;
  g.indexes.resize(text.size());
  g.positions.resize(text.size());
  qreal x = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i].unicode();
    auto it = g.map.constFind(ch);
    if (it == g.map.constEnd()) {
      const QList<quint32> idx = g.raw.glyphIndexesForString(QString(QChar(ch)));
      if (idx.size() != 1 || idx[0] == 0) return false;
      const QList<QPointF> adv = g.raw.advancesForGlyphIndexes(idx);
      it = g.map.insert(ch, {idx[0], adv.isEmpty() ? 0.0 : adv[0].x()});
    }
    g.indexes[i] = it->first;
    g.positions[i] = QPointF(x, 0);
    x += it->second;
  }
  *width = x;
  return true;
}

bool PainterCanvas::direct() const { return direct_ && integral_ && pen_.Width <= 1; }

void PainterCanvas::SetScreenMapping(int originX, int originY) {
  scale_ = 1.0;
  originX_ = ox_ = originX;
  originY_ = oy_ = originY;
  integral_ = true;
  penDirty_ = true;
  delete metrics_;
  metrics_ = nullptr;
}

void PainterCanvas::SetPrinterMapping() {
  const QPaintDevice* d = painter_.device();
  // Device units per 0.01 mm.
  scale_ = d->logicalDpiX() / 2540.0;
  originX_ = d->width() / 2;
  originY_ = d->height() / 2;
  ox_ = int(originX_);
  oy_ = int(originY_);
  integral_ = false;
  penDirty_ = true;
  delete metrics_;
  metrics_ = nullptr;
}

QPointF PainterCanvas::ToDevice(QPoint p) const {
  return QPointF(originX_ + p.x() * scale_, originY_ - p.y() * scale_);
}

void PainterCanvas::preparePainterPen() {
  if (!penDirty_) return;
  penDirty_ = false;
  QPen pen(ToQColor(pen_.Color));
  // On a page a width step is 0.1 mm (as a marker's size step), so that
  // widths and dash patterns stay visible at printer resolutions.
  const double w = integral_ ? pen_.Width : pen_.Width * kPrinterWidthStep * scale_;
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

void PainterCanvas::preparePainterBrush() {
  if (!brushDirty_) return;
  brushDirty_ = false;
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
  if (direct_) direct_->notXor = xorMode;
}

void PainterCanvas::SetPen(const CanvasPen& pen) {
  const bool modeChanged = pen.Mode != pen_.Mode;
  const bool colorChanged = pen.Color != pen_.Color;
  pen_ = pen;
  penDirty_ = true;
  if (direct_) {
    if (colorChanged || direct_->penRgb == 0xFF000000u) direct_->penRgb = Rgb(pen.Color);
    direct_->dash = pen.Style == 0 || pen.Style > 4 ? nullptr : &PatternFor(pen.Style);
  }
  if (modeChanged) applyMode();
}

void PainterCanvas::SetBrush(const CanvasBrush& brush) {
  if (brush == brush_) return;
  if (direct_ && brush.Color != brush_.Color) direct_->brushRgb = Rgb(brush.Color);
  brush_ = brush;
  brushDirty_ = true;
}

void PainterCanvas::SetFont(const CanvasFont& font) {
  const bool same = font.Font == font_.Font;
  font_ = font;
  if (same) return;
  painter_.setFont(font.Font);
  delete metrics_;
  metrics_ = nullptr;
  delete glyphs_;
  glyphs_ = nullptr;
}

const QFontMetricsF& PainterCanvas::metrics() {
  if (!metrics_) metrics_ = new QFontMetricsF(font_.Font, painter_.device());
  return *metrics_;
}

void PainterCanvas::FillClip(std::int32_t color) {
  const QPaintDevice* d = painter_.device();
  const QRectF r = painter_.hasClipping() ? painter_.clipBoundingRect()
                                          : QRectF(0, 0, d->width(), d->height());
  const auto mode = painter_.compositionMode();
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.fillRect(r, ToQColor(color));
  painter_.setCompositionMode(mode);
}

void PainterCanvas::Line(QPoint p1, QPoint p2) {
  if (direct()) {
    direct_->dashPos = 0;
    direct_->seg(dev(p1), dev(p2));
    return;
  }
  preparePainterPen();
  if (integral_) {
    const QPoint a = dev(p1), b = dev(p2);
    if (pen_.Width > 1) {
      painter_.drawLine(a, b);
      return;
    }
    // A thin line stops one pixel short of its end point.
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    const int n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0) return;
    if (n == 1) {
      painter_.drawPoint(a);
      return;
    }
    painter_.drawLine(a, QPoint(a.x() + int(std::lround(double(dx) * (n - 1) / n)),
                                a.y() + int(std::lround(double(dy) * (n - 1) / n))));
  } else {
    painter_.drawLine(ToDevice(p1), ToDevice(p2));
  }
}

void PainterCanvas::Polyline(std::span<const QPoint> points) {
  if (points.size() < 2) return;
  if (direct()) {
    direct_->dashPos = 0;
    QPoint prev = dev(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) {
      const QPoint p = dev(points[i]);
      direct_->seg(prev, p);
      prev = p;
    }
    return;
  }
  preparePainterPen();
  if (integral_) {
    QVarLengthArray<QPoint, 256> d(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) d[qsizetype(i)] = dev(points[i]);
    painter_.drawPolyline(d.constData(), int(d.size()));
  } else {
    QVarLengthArray<QPointF, 256> d(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) d[qsizetype(i)] = ToDevice(points[i]);
    painter_.drawPolyline(d.constData(), int(d.size()));
  }
}

void PainterCanvas::Polygon(std::span<const QPoint> points) {
  if (points.size() < 2) return;
  const bool fast = direct();
  if (integral_) {
    QVarLengthArray<QPoint, 64> d(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) d[qsizetype(i)] = dev(points[i]);
    if (fast) {
      if (!brush_.Hollow) {
        painter_.setPen(Qt::NoPen);
        penDirty_ = true;
        preparePainterBrush();
        painter_.drawPolygon(d.constData(), int(d.size()));
      }
      direct_->dashPos = 0;
      for (qsizetype i = 0; i < d.size(); ++i) direct_->seg(d[i], d[(i + 1) % d.size()]);
      return;
    }
    preparePainterPen();
    preparePainterBrush();
    painter_.drawPolygon(d.constData(), int(d.size()));
  } else {
    preparePainterPen();
    preparePainterBrush();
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
  if (integral_) {
    // The box's right and bottom edges lie outside the shape.
    const QPoint a = dev(p1), b = dev(p2);
    const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y()), btm = std::max(a.y(), b.y());
    if (direct()) {
      if (!brush_.Hollow)
        for (int y = t + 1; y < btm - 1; ++y) direct_->span(y, l + 1, r - 2, direct_->brushRgb);
      if (r - l < 1 || btm - t < 1) return;
      direct_->dash = pen_.Style == 0 || pen_.Style > 4 ? nullptr : &PatternFor(pen_.Style);
      direct_->dashPos = 0;
      const QPoint tl(l, t), tr(r - 1, t), br(r - 1, btm - 1), bl(l, btm - 1);
      if (r - l == 1 || btm - t == 1) {
        for (int y = t; y < btm; ++y) direct_->span(y, l, r - 1, direct_->penRgb);
        return;
      }
      direct_->seg(tl, tr);
      direct_->seg(tr, br);
      direct_->seg(br, bl);
      direct_->seg(bl, tl);
      return;
    }
    preparePainterPen();
    preparePainterBrush();
    painter_.drawRect(QRect(l, t, r - l - 1, btm - t - 1));
  } else {
    preparePainterPen();
    preparePainterBrush();
    painter_.drawRect(deviceBox(p1, p2));
  }
}

void PainterCanvas::Ellipse(QPoint p1, QPoint p2) {
  if (integral_) {
    const QPoint a = dev(p1), b = dev(p2);
    const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y()), btm = std::max(a.y(), b.y());
    if (direct()) {
      if (!brush_.Hollow) direct_->fillEllipse(l, t, r, btm, direct_->brushRgb);
      direct_->dashPos = 0;
      direct_->strokeEllipse(l, t, r, btm);
      return;
    }
    preparePainterPen();
    preparePainterBrush();
    painter_.drawEllipse(QRect(l, t, r - l - 1, btm - t - 1));
  } else {
    preparePainterPen();
    preparePainterBrush();
    painter_.drawEllipse(deviceBox(p1, p2));
  }
}

void PainterCanvas::Arc(QPoint p1, QPoint p2, QPoint start, QPoint end) {
  preparePainterPen();
  // Box centre in logical units; angles are counter-clockwise with y up.
  const double cx = (p1.x() + p2.x()) / 2.0, cy = (p1.y() + p2.y()) / 2.0;
  const double a0 = std::atan2(start.y() - cy, start.x() - cx) * 180.0 / std::numbers::pi;
  const double a1 = std::atan2(end.y() - cy, end.x() - cx) * 180.0 / std::numbers::pi;
  double span = a1 - a0;
  if (span <= 0) span += 360.0;
  painter_.drawArc(deviceBox(p1, p2), int(std::lround(a0 * 16)), int(std::lround(span * 16)));
}

void PainterCanvas::TextOut(QPoint p, const QString& text) {
  if (text.isEmpty()) return;
  const QFontMetricsF& fm = metrics();
  const QPointF d = ToDevice(p);
  qreal width = 0;
  const bool runs = glyphs(text, &width);
  if (!runs) width = fm.horizontalAdvance(text);
  // Text is not subject to the pen's raster operation.
  const bool xorMode = pen_.Mode == PenMode::NotXor;
  if (xorMode) painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!brush_.Hollow) painter_.fillRect(QRectF(d, QSizeF(width, fm.height())), ToQColor(brush_.Color));
  painter_.setPen(ToQColor(font_.Color));
  penDirty_ = true;
  const QPointF base(d.x(), d.y() + fm.ascent());
  if (runs) {
    QGlyphRun run;
    run.setRawFont(glyphs_->raw);
    run.setGlyphIndexes(glyphs_->indexes);
    run.setPositions(glyphs_->positions);
    painter_.drawGlyphRun(base, run);
  } else {
    painter_.drawText(base, text);
  }
  if (xorMode) applyMode();
}

int PainterCanvas::TextWidth(const QString& text) {
  qreal width = 0;
  if (glyphs(text, &width)) return int(std::lround(width));
  return int(std::lround(metrics().horizontalAdvance(text) / scale_));
}

int PainterCanvas::TextHeight(const QString&) {
  return int(std::lround(metrics().height() / scale_));
}
