// Draws the three template pictures of the stage settings panel:
// pEllipse.bmp, pPDE.bmp and pMicro.bmp, 250 x 290 pixels each, into the
// folder given as the only argument. Each shows the template's
// characteristic on R-X axes with its settings marked.
//
// Run at build time (offscreen platform), so the pictures always match the
// panel's captions.

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>
#include <QPolygonF>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <numbers>

namespace {

constexpr int kWidth = 250;
constexpr int kHeight = 290;
constexpr double kDeg = std::numbers::pi / 180.0;

// A picture with the axes drawn; ohms map to pixels by `scale` around `origin`.
struct Picture {
  QImage image{kWidth, kHeight, QImage::Format_RGB32};
  QPainter p;
  QPointF origin;
  double scale;

  Picture(QPointF o, double s, const QString& title) : origin(o), scale(s) {
    image.fill(Qt::white);
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QFont f(QStringLiteral("Sans"));
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(QPen(Qt::gray, 1));
    p.drawRect(0, 0, kWidth - 1, kHeight - 1);
    // Axes with arrows.
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(8, origin.y()), QPointF(kWidth - 10, origin.y()));
    p.drawLine(QPointF(origin.x(), kHeight - 8), QPointF(origin.x(), 24));
    arrow(QPointF(kWidth - 10, origin.y()), 0);
    arrow(QPointF(origin.x(), 24), 90);
    p.drawText(QPointF(kWidth - 22, origin.y() + 14), QStringLiteral("R"));
    p.drawText(QPointF(origin.x() + 6, 32), QStringLiteral("jX"));
    QFont bold = f;
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QRectF(0, 3, kWidth, 16), Qt::AlignHCenter, title);
    p.setFont(f);
  }

  QPointF at(double r, double x) const { return {origin.x() + r * scale, origin.y() - x * scale}; }

  void arrow(QPointF tip, double angleDeg) {
    const double a = angleDeg * kDeg;
    const QPointF d(std::cos(a), -std::sin(a));
    const QPointF n(-d.y(), d.x());
    QPolygonF head;
    head << tip << tip - 8 * d + 3 * n << tip - 8 * d - 3 * n;
    p.save();
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    p.restore();
  }

  void outline(const QPolygonF& pts) {
    p.save();
    p.setPen(QPen(QColor(0, 0, 160), 2));
    p.setBrush(QColor(210, 225, 255));
    p.drawPolygon(pts);
    p.restore();
  }

  // A thin line for marks and helper lines.
  void helper(QPointF a, QPointF b, Qt::PenStyle style = Qt::DashLine) {
    p.save();
    p.setPen(QPen(QColor(120, 120, 120), 1, style));
    p.drawLine(a, b);
    p.restore();
  }

  void dot(QPointF c) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 0, 0));
    p.drawEllipse(c, 3, 3);
    p.restore();
  }

  void label(QPointF pos, const QString& text, QColor color = QColor(170, 0, 0)) {
    p.save();
    p.setPen(color);
    p.drawText(pos, text);
    p.restore();
  }

  // A label near `anchor`, at the first of `offsets` (from the anchor to the
  // text's top-left corner) where its box stays off `avoid` and inside the
  // picture; the last offset when none is clear.
  void labelClear(QPointF anchor, const QString& text, const QPainterPath& avoid,
                  std::initializer_list<QPointF> offsets, QColor color = QColor(170, 0, 0)) {
    const QFontMetricsF fm(p.font());
    const QSizeF size(fm.horizontalAdvance(text) + 2, fm.height());
    const QRectF inside(2, 2, kWidth - 4, kHeight - 4);
    QRectF box;
    for (const QPointF& o : offsets) {
      box = QRectF(anchor + o, size);
      if (inside.contains(box) && !avoid.intersects(box)) break;
    }
    p.save();
    p.setPen(color);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    p.restore();
  }

  // The strokes of `shape` widened by a few pixels: what labels keep clear of.
  static QPainterPath strokes(const QPainterPath& shape) {
    QPainterPathStroker stroker;
    stroker.setWidth(6);
    return stroker.createStroke(shape);
  }

  // An angle arc of `radius` pixels at `centre` from `fromDeg` to `toDeg`.
  void angle(QPointF centre, double radius, double fromDeg, double toDeg, const QString& text,
             QPointF textPos) {
    p.save();
    p.setPen(QPen(QColor(0, 120, 0), 1));
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.drawArc(box, static_cast<int>(fromDeg * 16), static_cast<int>((toDeg - fromDeg) * 16));
    p.setPen(QColor(0, 120, 0));
    p.drawText(textPos, text);
    p.restore();
  }

  bool save(const QString& path) {
    p.end();
    return image.save(path, "BMP");
  }
};

bool drawEllipse(const QString& path) {
  Picture pic(QPointF(100, 186), 7.5, QStringLiteral("Окружность (эллипс)"));
  const double fmch = 65, zust = 17, sm3 = 4, ksg = 0.7;
  const double a = fmch * kDeg;
  const QPointF tip = pic.at(zust * std::cos(a), zust * std::sin(a));
  const QPointF off = pic.at(-sm3 * std::cos(a), -sm3 * std::sin(a));
  const QPointF centre = (tip + off) / 2;
  const double half = std::hypot(tip.x() - off.x(), tip.y() - off.y()) / 2;
  // The ellipse on the diameter, its minor axis Kсж.эл. times the major one.
  pic.p.save();
  pic.p.translate(centre);
  pic.p.rotate(-fmch);
  QPainterPath shape;
  shape.addEllipse(QPointF(0, 0), half, half * ksg);
  pic.p.setPen(QPen(QColor(0, 0, 160), 2));
  pic.p.setBrush(QColor(210, 225, 255));
  pic.p.drawPath(shape);
  // The circle of Kсж.эл. = 1, dotted.
  pic.p.setPen(QPen(QColor(0, 0, 160), 1, Qt::DotLine));
  pic.p.setBrush(Qt::NoBrush);
  pic.p.drawEllipse(QPointF(0, 0), half, half);
  pic.p.restore();
  // Axes again over the fill, the maximum-sensitivity line through both ends.
  pic.p.setPen(QPen(Qt::black, 1));
  pic.p.drawLine(QPointF(8, pic.origin.y()), QPointF(kWidth - 12, pic.origin.y()));
  pic.p.drawLine(QPointF(pic.origin.x(), kHeight - 8), QPointF(pic.origin.x(), 26));
  pic.helper(off, tip);
  pic.dot(tip);
  pic.dot(off);
  // The labels keep clear of the outline, the dotted circle and the axes.
  QTransform onPicture;
  onPicture.translate(centre.x(), centre.y());
  onPicture.rotate(-fmch);
  QPainterPath circle;
  circle.addEllipse(QPointF(0, 0), half, half);
  QPainterPath lines;
  lines.moveTo(8, pic.origin.y());
  lines.lineTo(kWidth - 12, pic.origin.y());
  lines.moveTo(pic.origin.x(), kHeight - 8);
  lines.lineTo(pic.origin.x(), 26);
  const QPainterPath avoid = Picture::strokes(onPicture.map(shape)) +
                             Picture::strokes(onPicture.map(circle)) + Picture::strokes(lines);
  pic.labelClear(tip, QStringLiteral("Z уст."), avoid,
                 {QPointF(8, -16), QPointF(8, -8), QPointF(8, 0), QPointF(-40, -20)});
  pic.labelClear(off, QStringLiteral("Смещ. в 3 кв."), avoid,
                 {QPointF(-80, 10), QPointF(-80, 16), QPointF(8, 8), QPointF(8, 20)});
  pic.labelClear(QPointF(kWidth - 8, kHeight - 58), QStringLiteral("Смещ. в 1 кв.:"), avoid,
                 {QPointF(-86, 0), QPointF(-86, 6)}, QColor(90, 90, 90));
  pic.labelClear(QPointF(kWidth - 8, kHeight - 44), QStringLiteral("центр дальше"), avoid,
                 {QPointF(-86, 0), QPointF(-86, 6)}, QColor(90, 90, 90));
  pic.angle(pic.origin, 22, 0, fmch, QString(), QPointF());
  pic.labelClear(pic.origin, QStringLiteral("F м.ч."), avoid,
                 {QPointF(24, -20), QPointF(26, -26), QPointF(30, -34)}, QColor(0, 120, 0));
  pic.label(QPointF(12, 280), QStringLiteral("Kсж.эл. = малая ось / большая"), QColor(0, 0, 160));
  return pic.save(path);
}

bool drawPDE(const QString& path) {
  Picture pic(QPointF(110, 185), 8.0, QStringLiteral("Четырехугольник ПДЭ"));
  const double fmch = 70, zust = 17, sm34 = 4;
  const double b1 = 9, b2 = 7, b3 = 8, b4 = 10;
  const double fb2b1 = -12, fb3b4 = -8;
  const double a = fmch * kDeg;
  const double tr = zust * std::cos(a), tx = zust * std::sin(a);
  const double orr = -sm34 * std::cos(a), ox = -sm34 * std::sin(a);
  const double k1 = std::tan(fb2b1 * kDeg), k2 = std::tan(fb3b4 * kDeg);
  auto upper = [&](double r) { return tx + k1 * (r - tr); };
  auto lower = [&](double r) { return ox + k2 * (r - orr); };
  QPolygonF q;
  q << pic.at(b1, upper(b1)) << pic.at(-b2, upper(-b2)) << pic.at(-b3, lower(-b3))
    << pic.at(b4, lower(b4));
  pic.outline(q);
  pic.p.setPen(QPen(Qt::black, 1));
  pic.p.drawLine(QPointF(8, pic.origin.y()), QPointF(kWidth - 12, pic.origin.y()));
  pic.p.drawLine(QPointF(pic.origin.x(), kHeight - 8), QPointF(pic.origin.x(), 26));
  const QPointF tip = pic.at(tr, tx), off = pic.at(orr, ox);
  pic.helper(off, tip);
  pic.dot(tip);
  pic.dot(off);
  pic.label(tip + QPointF(-14, -8), QStringLiteral("Z уст."));
  pic.label(off + QPointF(4, 16), QStringLiteral("Смещ. 3,4"));
  // b marks: dashed verticals down / up to the R axis.
  struct Mark { double r, x; const char* text; QPointF shift; };
  const Mark marks[4] = {{b1, upper(b1), "b1", {4, 14}}, {-b2, upper(-b2), "b2", {-16, 0}},
                         {-b3, lower(-b3), "b3", {-16, 8}}, {b4, lower(b4), "b4", {6, -4}}};
  for (const Mark& m : marks) {
    pic.helper(pic.at(m.r, m.x), pic.at(m.r, 0), Qt::DotLine);
    pic.label(pic.at(m.r, m.x) + m.shift, QString::fromUtf8(m.text));
  }
  // Slopes of the two sides.
  pic.helper(pic.at(-b2, upper(-b2)), pic.at(b1 + 4, upper(-b2)), Qt::DotLine);
  pic.label(pic.at(b1 + 0.5, upper(b1)) + QPointF(6, -10), QStringLiteral("Fb2b1"), QColor(0, 120, 0));
  pic.helper(pic.at(-b3, lower(-b3)), pic.at(b4 + 4, lower(-b3)), Qt::DotLine);
  pic.label(pic.at(b4 + 0.5, lower(b4)) + QPointF(4, 12), QStringLiteral("Fb3b4"), QColor(0, 120, 0));
  pic.angle(pic.origin, 28, 0, fmch, QStringLiteral("F м.ч."), pic.origin + QPointF(26, -30));
  return pic.save(path);
}

bool drawMicro(const QString& path) {
  Picture pic(QPointF(105, 180), 8.0, QStringLiteral("Микропроцессорная"));
  const double fmch = 75, x = 16, r = 8, f1 = -15, f2 = 115, f3 = -8;
  const double rl = 9.5, fl = 35;
  const double a = fmch * kDeg;
  const double ar = x / std::tan(a);  // R of the max-sensitivity line at height X
  const double k3 = std::tan(f3 * kDeg);
  const double cot = 1 / std::tan(a);
  auto top = [&](double rr) { return x + k3 * (rr - ar); };
  // Right side: through (ar + r, x) with slope fmch; left through (ar - r, x).
  const double trr = ar + r, tlr = ar - r;
  const double try_ = top(trr), tly = top(tlr);
  // Lower right vertex: the right side meets the F1 line.
  const double t1 = std::tan(f1 * kDeg);
  // point on right side: R = trr + (Y - try_)*cot; on F1 line: Y = t1*R.
  const double p1r = (trr - try_ * cot) / (1 - t1 * cot), p1y = t1 * p1r;
  // Left side meets the F2 line.
  const double t2 = std::tan(f2 * kDeg);
  const double p2r = (tlr - tly * cot) / (1 - t2 * cot), p2y = t2 * p2r;
  QPolygonF q;
  q << pic.at(trr, try_) << pic.at(tlr, tly) << pic.at(p2r, p2y) << pic.origin
    << pic.at(p1r, p1y);
  pic.outline(q);
  pic.p.setPen(QPen(Qt::black, 1));
  pic.p.drawLine(QPointF(8, pic.origin.y()), QPointF(kWidth - 12, pic.origin.y()));
  pic.p.drawLine(QPointF(pic.origin.x(), kHeight - 8), QPointF(pic.origin.x(), 26));
  // Max-sensitivity line up to X, the reach X and the half-width R.
  pic.helper(pic.origin, pic.at(ar, x));
  pic.dot(pic.at(ar, x));
  pic.helper(pic.at(0, x), pic.at(ar, x), Qt::DotLine);
  pic.label(pic.at(0, x) + QPointF(-16, 4), QStringLiteral("X"));
  pic.p.save();
  pic.p.setPen(QPen(QColor(170, 0, 0), 1));
  pic.p.drawLine(pic.at(ar, x + 1.2), pic.at(trr, x + 1.2 + k3 * r));
  pic.p.drawLine(pic.at(ar, x + 0.6), pic.at(ar, x + 1.8));
  pic.p.drawLine(pic.at(trr, try_ + 0.6), pic.at(trr, try_ + 1.8));
  pic.p.restore();
  pic.label(pic.at(ar + r / 2 - 0.5, x + 1.6), QStringLiteral("R"));
  // The F1 and F2 lines from the origin.
  pic.helper(pic.origin, pic.at(p1r * 1.25, p1y * 1.25), Qt::DotLine);
  pic.helper(pic.origin, pic.at(p2r * 1.3, p2y * 1.3), Qt::DotLine);
  pic.label(pic.at(p1r * 1.2, p1y * 1.2) + QPointF(4, 12), QStringLiteral("F1"), QColor(0, 120, 0));
  pic.label(pic.at(p2r * 1.3, p2y * 1.3) + QPointF(-18, -2), QStringLiteral("F2"), QColor(0, 120, 0));
  pic.label(pic.at(trr, try_) + QPointF(4, -4), QStringLiteral("F3"), QColor(0, 120, 0));
  pic.label(pic.at((trr + p1r) / 2, (try_ + p1y) / 2) + QPointF(6, 0), QStringLiteral("F4"),
            QColor(0, 120, 0));
  // Load cut-out: the line of angle Fн through Rн.
  const double fa = fl * kDeg;
  pic.p.save();
  pic.p.setPen(QPen(QColor(150, 80, 0), 1, Qt::DashDotLine));
  pic.p.drawLine(pic.at(rl, 0), pic.at(rl + 7 * std::cos(fa), 7 * std::sin(fa)));
  pic.p.restore();
  pic.dot(pic.at(rl, 0));
  pic.label(pic.at(rl, 0) + QPointF(-6, 14), QStringLiteral("Rн"), QColor(150, 80, 0));
  pic.label(pic.at(rl + 6 * std::cos(fa), 6 * std::sin(fa)) + QPointF(4, 4), QStringLiteral("Fн"),
            QColor(150, 80, 0));
  pic.label(QPointF(12, 268), QStringLiteral("Хсм.: сдвиг нижней стороны по X"), QColor(90, 90, 90));
  return pic.save(path);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: drawtemplates <folder>\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(dir.path())) return 1;
  const bool ok = drawEllipse(dir.filePath(QStringLiteral("pEllipse.bmp"))) &&
                  drawPDE(dir.filePath(QStringLiteral("pPDE.bmp"))) &&
                  drawMicro(dir.filePath(QStringLiteral("pMicro.bmp")));
  if (!ok) std::fprintf(stderr, "drawtemplates: cannot write the pictures\n");
  return ok ? 0 : 1;
}
