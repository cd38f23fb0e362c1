// The diagram painted for real: pixels of a rendered image, the canvas
// mappings and pen modes, and a one-page PDF through the printer path.

#include <QPainter>
#include <QFontMetricsF>
#include <QRawFont>
#include <QGlyphRun>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <numbers>

#include "diagram/canvas.h"
#include "diagram/render.h"
#include "diagram/styles.h"
#include "diagramfixture.h"

class TestRender : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void diagramPixels();
  void plusSignIsThreeByThree();
  void notXorInvertsTwiceBack();
  void clippedAndDashedLines();
  void roundMarkers_data();
  void roundMarkers();
  void ellipseAcrossTheImageEdge_data();
  void ellipseAcrossTheImageEdge();
  void hugeCircleDrawsItsVisibleArc_data();
  void hugeCircleDrawsItsVisibleArc();
  void nullImageDrawsNothing();
  void kzamCircleAtTheLargestEntry_data();
  void kzamCircleAtTheLargestEntry();
  void textRunsDownFromItsCorner();
  void textBlendsAsThePainter_data();
  void textBlendsAsThePainter();
  void printerMappingOnAPage();
  void pdfHasOnePage();
  void pngFile();
};

namespace {

constexpr std::int32_t kBackground = 0xE0FFFF;  // light yellow
constexpr std::int32_t kAxis = 0x0000FF;        // red
constexpr std::int32_t kMarker = 0x00C000;      // green

struct Scene {
  Model m;
  DiagramSettings s;
  DiagramState st;
  Scene() {
    fixture::AddCircle90(m, 10);  // extent 10 -> MaxOm 12
    m.FlagAT = FlagATVL;
    TZamer& z = fixture::ShowPoint(m, KindSZ, 0, -6, -6);
    z.MarkerKind = 0;
    z.MarkerColor = kMarker;
    s.DiagrammaBrush = kBackground;
    s.AxisColor = kAxis;
    PrepareDiagramState(st, m, QSize(400, 300));
  }
};

}  // namespace

void TestRender::diagramPixels() {
  Scene sc;
  QCOMPARE(sc.st.MaxOm, 12);
  const QImage img = RenderDiagramImage(QSize(400, 300), sc.st, sc.m, sc.s);
  QCOMPARE(sc.st.RisCenterX, std::int16_t(200));
  QCOMPARE(sc.st.RisRadius, std::int16_t(150));
  QCOMPARE(img.pixelColor(2, 2), ToQColor(kBackground));
  QCOMPARE(img.pixelColor(397, 297), ToQColor(kBackground));
  // The X axis below the origin between two ticks, and the R axis left of the origin.
  QCOMPARE(img.pixelColor(200, 150 + 37), ToQColor(kAxis));
  QCOMPARE(img.pixelColor(200 - 37, 150), ToQColor(kAxis));
  // The filled marker at (-6, -6) ohms: 75 pixels left of and below the origin.
  QCOMPARE(img.pixelColor(125, 225), ToQColor(kMarker));
  QCOMPARE(img.pixelColor(126, 224), ToQColor(kMarker));
  QCOMPARE(img.pixelColor(125, 232), ToQColor(kBackground));
  // The circle (radius 62.5 px about (200, 87.5)) is black at its right end
  // and leaves its inside as background.
  bool found = false;
  for (int dx = 61; dx <= 64 && !found; ++dx)
    for (int dy = -2; dy <= 2 && !found; ++dy)
      found = img.pixelColor(200 + dx, 87 + dy) == QColor(Qt::black);
  QVERIFY(found);
  QCOMPARE(img.pixelColor(200 + 40, 87), ToQColor(kBackground));
  // Without the axes the axis pixel is background.
  sc.s.Ris.Flags.Axis = false;
  const QImage noAxes = RenderDiagramImage(QSize(400, 300), sc.st, sc.m, sc.s);
  QCOMPARE(noAxes.pixelColor(200 - 37, 150), ToQColor(kBackground));
}

void TestRender::plusSignIsThreeByThree() {
  QImage img(20, 20, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    PainterCanvas c(p, CanvasTarget::Screen);
    c.SetScreenMapping(10, 10);
    RisMarker(c, 4, 1, QPoint(0, 0), 0, nullptr);
  }
  QStringList rows;
  for (int y = 8; y <= 12; ++y) {
    QString r;
    for (int x = 8; x <= 12; ++x) r += img.pixelColor(x, y) == QColor(Qt::black) ? '#' : '.';
    rows << r;
  }
  QCOMPARE(rows, (QStringList{".....", "..#..", ".###.", "..#..", "....."}));
}

void TestRender::notXorInvertsTwiceBack() {
  QImage img(20, 20, QImage::Format_RGB32);
  img.fill(QColor(0x20, 0x80, 0xF0));
  QPainter p(&img);
  PainterCanvas c(p, CanvasTarget::Screen);
  c.SetScreenMapping(0, 0);
  c.SetPen(CanvasPen{0, 1, 0, PenMode::NotXor});
  c.Line(QPoint(0, -5), QPoint(20, -5));
  p.end();
  QCOMPARE(img.pixelColor(10, 5), QColor(0xDF, 0x7F, 0x0F));
  QPainter p2(&img);
  PainterCanvas c2(p2, CanvasTarget::Screen);
  c2.SetScreenMapping(0, 0);
  c2.SetPen(CanvasPen{0, 1, 0, PenMode::NotXor});
  c2.Line(QPoint(0, -5), QPoint(20, -5));
  p2.end();
  QCOMPARE(img.pixelColor(10, 5), QColor(0x20, 0x80, 0xF0));
}

void TestRender::clippedAndDashedLines() {
  QImage img(100, 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    PainterCanvas c(p, CanvasTarget::Screen);
    c.SetScreenMapping(0, 0);
    // Starts far left of the image, ends (excluded) at x = 50.
    c.Line(QPoint(-100000, -5), QPoint(50, -5));
    // A dash line: 18 pixels on, 6 off, again.
    c.SetPen(CanvasPen{0, 1, LineDash, PenMode::Copy});
    c.Line(QPoint(0, -10), QPoint(99, -10));
    // A closed outline draws every vertex.
    c.SetPen(CanvasPen{0, 1, LineSolid, PenMode::Copy});
    const QPoint tri[] = {{10, -20}, {30, -20}, {30, -35}};
    c.Polygon(tri);
  }
  const QColor black(Qt::black), white(Qt::white);
  QCOMPARE(img.pixelColor(0, 5), black);
  QCOMPARE(img.pixelColor(49, 5), black);
  QCOMPARE(img.pixelColor(50, 5), white);
  QCOMPARE(img.pixelColor(17, 10), black);
  QCOMPARE(img.pixelColor(18, 10), white);
  QCOMPARE(img.pixelColor(23, 10), white);
  QCOMPARE(img.pixelColor(24, 10), black);
  for (const QPoint& v : {QPoint(10, 20), QPoint(30, 20), QPoint(30, 35), QPoint(20, 27)})
    QVERIFY2(img.pixelColor(v) == black, qPrintable(QString("%1,%2").arg(v.x()).arg(v.y())));
  QCOMPARE(img.pixelColor(20, 30), white);
}

namespace {

// The pixels of one colour in an image.
QList<QPoint> PixelsOf(const QImage& img, const QColor& color) {
  QList<QPoint> out;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y) == color) out << QPoint(x, y);
  return out;
}

}  // namespace

// A circle marker of half-size r covers the box of 2r pixels about its
// point: a circle of radius r − 0.5 about the corner between the four
// middle pixels. It is drawn round: symmetric under both mirrors and the
// quarter turn, every outline pixel on the circle, the circle closed.
void TestRender::roundMarkers_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("size");
  for (int size = 1; size <= 9; ++size) {
    QTest::addRow("filled, size %d", size) << int(MarkerCircle) << size;
    QTest::addRow("hollow, size %d", size) << int(MarkerCircleHollow) << size;
  }
  QTest::addRow("hollow, size 40") << int(MarkerCircleHollow) << 40;
}

void TestRender::roundMarkers() {
  QFETCH(int, code);
  QFETCH(int, size);
  const int n = 2 * size + 10;
  QImage img(n, n, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    PainterCanvas c(p, CanvasTarget::Screen);
    c.SetScreenMapping(n / 2, n / 2);
    c.SetBrush(CanvasBrush{true, 0xFFFFFF});
    RisMarker(c, code, size, QPoint(0, 0), 0, nullptr);
  }
  const QList<QPoint> px = PixelsOf(img, Qt::black);
  QVERIFY(!px.isEmpty());
  const double c = n / 2 - 0.5, radius = size - 0.5;
  QSet<std::pair<int, int>> set;
  for (const QPoint& q : px) set.insert({q.x(), q.y()});
  for (const QPoint& q : px) {
    const int mx = n - 1 - q.x(), my = n - 1 - q.y();
    QVERIFY2(set.contains({mx, q.y()}) && set.contains({q.x(), my}) && set.contains({q.y(), q.x()}),
             qPrintable(QStringLiteral("not symmetric at %1,%2").arg(q.x()).arg(q.y())));
    const double d = std::hypot(q.x() - c, q.y() - c);
    QVERIFY2(d <= radius + 0.5, qPrintable(QStringLiteral("%1,%2 outside").arg(q.x()).arg(q.y())));
    if (code == MarkerCircleHollow)
      QVERIFY2(d >= radius - 1.2, qPrintable(QStringLiteral("%1,%2 inside").arg(q.x()).arg(q.y())));
  }
  // Closed and full: every point of the circle has a drawn pixel within a
  // pixel's reach, and the filled marker leaves nothing open inside.
  for (int k = 0; k < 720; ++k) {
    const double a = k * std::numbers::pi / 360;
    const int x = int(std::lround(c + radius * std::cos(a))), y = int(std::lround(c + radius * std::sin(a)));
    bool near = false;
    for (int dx = -1; dx <= 1 && !near; ++dx)
      for (int dy = -1; dy <= 1 && !near; ++dy) near = set.contains({x + dx, y + dy});
    QVERIFY2(near, qPrintable(QStringLiteral("gap near %1,%2").arg(x).arg(y)));
  }
  // The marker fills its box to every edge.
  int minX = n, maxX = -1, minY = n, maxY = -1;
  for (const QPoint& q : px) {
    minX = std::min(minX, q.x());
    maxX = std::max(maxX, q.x());
    minY = std::min(minY, q.y());
    maxY = std::max(maxY, q.y());
  }
  QCOMPARE(QRect(QPoint(minX, minY), QPoint(maxX, maxY)), QRect(n / 2 - size, n / 2 - size, 2 * size, 2 * size));
  if (code == MarkerCircle)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        if (std::hypot(x - c, y - c) <= radius - 0.5) QVERIFY(set.contains({x, y}));
}

// An ellipse that runs off the top-left of the image keeps the pixels it
// has when the whole of it is on an image: the same figure, drawn on a
// larger image moved by (40, 40), shows the same pixels there.
void TestRender::ellipseAcrossTheImageEdge_data() {
  QTest::addColumn<QRect>("box");  // device box, corners l, t, r, b
  QTest::addColumn<int>("style");
  QTest::newRow("odd box, solid") << QRect(QPoint(-7, -9), QPoint(8, 6)) << int(LineSolid);
  QTest::newRow("even box, solid") << QRect(QPoint(-6, -3), QPoint(9, 12)) << int(LineSolid);
  QTest::newRow("centre left of and above the image, solid") << QRect(QPoint(-12, -14), QPoint(4, 4)) << int(LineSolid);
  QTest::newRow("centre left of and above the image, dashed") << QRect(QPoint(-12, -14), QPoint(4, 4)) << int(LineDash);
  QTest::newRow("wholly left, solid") << QRect(QPoint(-30, 2), QPoint(-12, 20)) << int(LineSolid);
}

void TestRender::ellipseAcrossTheImageEdge() {
  QFETCH(QRect, box);
  QFETCH(int, style);
  auto draw = [&](int size, int shift) {
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    PainterCanvas c(p, CanvasTarget::Screen);
    c.SetScreenMapping(shift, shift);
    c.SetPen(CanvasPen{0, 1, std::uint8_t(style), PenMode::Copy});
    c.SetBrush(CanvasBrush{true, 0xFFFFFF});
    // Logical y runs up: the device corner (x, y) is the logical (x, −y).
    c.Ellipse(QPoint(box.left(), -box.top()), QPoint(box.right(), -box.bottom()));
    p.end();
    return img;
  };
  const QImage part = draw(30, 0), whole = draw(110, 40);
  QCOMPARE(part, whole.copy(40, 40, 30, 30));
}

// A K зам. circle of a huge radius: one wholly outside the image draws
// nothing, one that crosses it draws only its visible arc, on the circle,
// with either pen; the image is never flooded in the circle's colour.
void TestRender::hugeCircleDrawsItsVisibleArc_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("offset");  // of the centre below the image's middle, beyond the radius
  QTest::addColumn<int>("side");    // of the centre right of the image's middle
  QTest::addColumn<bool>("visible");
  QTest::newRow("thin pen, top of the circle") << 1 << 0 << 0 << true;
  QTest::newRow("wide pen, top of the circle") << 3 << 0 << 0 << true;
  // Between two of the points a coarse outline would be traced through.
  QTest::newRow("thin pen, off the top") << 1 << 0 << 628318 << true;
  QTest::newRow("wide pen, off the top") << 3 << 0 << 628318 << true;
  QTest::newRow("thin pen, wholly outside") << 1 << 500 << 0 << false;
  QTest::newRow("wide pen, wholly outside") << 3 << 500 << 0 << false;
  QTest::newRow("thin pen, image inside the circle") << 1 << -500 << 0 << false;
  QTest::newRow("wide pen, image inside the circle") << 3 << -500 << 0 << false;
}

void TestRender::hugeCircleDrawsItsVisibleArc() {
  QFETCH(int, width);
  QFETCH(int, offset);
  QFETCH(int, side);
  QFETCH(bool, visible);
  QImage img(200, 100, QImage::Format_RGB32);
  img.fill(Qt::white);
  // The radius of K зам. 99999 at zoom 10 on a near point; the circle
  // passes row 50 at x = 100 (offset 0).
  const int r = 400000000;
  const int cx = 100 + side;
  const int cy = -int(std::lround(50 + std::sqrt(double(r) * r - double(side) * side) + offset));
  {
    QPainter p(&img);
    PainterCanvas c(p, CanvasTarget::Screen);
    c.SetScreenMapping(0, 0);
    c.SetPen(CanvasPen{0x0000FF, width, 0, PenMode::Copy});
    c.SetBrush(CanvasBrush{true, 0xFFFFFF});
    c.Ellipse(QPoint(cx - r, cy + r), QPoint(cx + r, cy - r));
  }
  const QList<QPoint> px = PixelsOf(img, QColor(0xFF, 0, 0));
  if (!visible) {
    QCOMPARE(px.size(), 0);
    return;
  }
  // The top of the circle runs along row 50 across the whole image.
  QVERIFY(px.size() >= 200);
  QVERIFY(px.size() <= 200 * (width + 2));
  for (const QPoint& q : px) QVERIFY2(std::abs(q.y() - 50) <= width, qPrintable(QString::number(q.y())));
  for (int x : {0, 100, 199}) QVERIFY(PixelsOf(img.copy(x, 0, 1, 100), QColor(0xFF, 0, 0)).size() >= 1);
}

// K зам. 99999 (the largest entry) at zoom 10: the circles about the
// points lie far outside the image, or cross it in a nearly straight arc;
// either way only pixels on the true circles are drawn.
void TestRender::kzamCircleAtTheLargestEntry_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("style");
  QTest::newRow("thin dashed") << 1 << int(LineDash);
  QTest::newRow("thin solid") << 1 << int(LineSolid);
  QTest::newRow("wide solid") << 3 << int(LineSolid);
}

void TestRender::kzamCircleAtTheLargestEntry() {
  QFETCH(int, width);
  QFETCH(int, style);
  Scene sc;
  ZamerListParam& par = sc.m.Zameri.ZamerListParams[KindSZ];
  par.SetKzamEntered(99999);
  par.OkrWidth = std::uint8_t(width);
  par.OkrStyle = std::uint8_t(style);
  par.OkrColor = 0xFF0000;  // blue
  sc.s.Ris.Flags.ZamerKzam = true;
  for (int i = 0; i < 18; ++i) ZoomLarger(sc.st);
  QCOMPARE(sc.st.Masshtab, 10.0f);
  const QImage img = RenderDiagramImage(QSize(400, 300), sc.st, sc.m, sc.s);
  const QList<QPoint> px = PixelsOf(img, QColor(0, 0, 0xFF));
  // The point's circle: centre and radius in pixels.
  const double scale = 150.0 / sc.st.MaxOm * 10;
  const double cx = 200 - 6 * scale - sc.st.SdvigX, cy = 150 + 6 * scale + sc.st.SdvigY;
  const double radius = double(par.Kzam) * std::hypot(6.0, 6.0) * scale;
  for (const QPoint& q : px)
    QVERIFY2(std::fabs(std::hypot(q.x() - cx, q.y() - cy) - radius) <= width + 1,
             qPrintable(QStringLiteral("%1,%2").arg(q.x()).arg(q.y())));
  QVERIFY(px.size() < 400 * 4);
}

// A null image has nothing to draw on: the paint returns at once, without
// a painter warning.
void TestRender::nullImageDrawsNothing() {
  Scene sc;
  static int warnings;
  warnings = 0;
  const QtMessageHandler old = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type != QtDebugMsg) ++warnings;
  });
  QImage none;
  RenderDiagram(none, sc.st, sc.m, sc.s);
  const QImage empty = RenderDiagramImage(QSize(0, 0), sc.st, sc.m, sc.s);
  qInstallMessageHandler(old);
  QVERIFY(empty.isNull());
  QCOMPARE(warnings, 0);
}

void TestRender::textRunsDownFromItsCorner() {
  QImage img(200, 200, QImage::Format_RGB32);
  img.fill(Qt::white);
  int h = 0;
  {
    QPainter p(&img);
    PainterCanvas c(p, CanvasTarget::Screen);
    c.SetScreenMapping(100, 100);
    c.SetBrush(CanvasBrush{true, 0});
    FontSpec f;
    f.Name = QStringLiteral("DejaVu Sans");
    f.Size = 14;
    c.SetFont(CanvasFont{ToQFont(f), 0});
    h = c.TextHeight(QStringLiteral("ЖЖЖ"));
    QVERIFY(h > 5);
    c.TextOut(QPoint(-50, 50), QStringLiteral("ЖЖЖ"));  // device (50, 50)
  }
  int dark = 0, outside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (img.pixelColor(x, y).lightness() < 128) {
        if (y >= 50 && y < 50 + h && x >= 50) ++dark;
        else ++outside;
      }
  QVERIFY(dark > 20);
  QCOMPARE(outside, 0);
}

// Text on an image is blended by the pixel writer: the same glyphs at the
// same places and nearly the same coverage as the painter draws them.
void TestRender::textBlendsAsThePainter_data() {
  QTest::addColumn<int>("pixelSize");
  QTest::addColumn<bool>("bold");
  QTest::newRow("labels") << 11 << false;
  QTest::newRow("large bold") << 19 << true;
}

void TestRender::textBlendsAsThePainter() {
  QFETCH(int, pixelSize);
  QFETCH(bool, bold);
  const QString text = QStringLiteral("н12 с345 Кзам=1.100 jX -40");
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  const QColor background(0xE0, 0xFF, 0xFF);
  QImage own(300, 40, QImage::Format_RGB32), qt(300, 40, QImage::Format_RGB32);
  own.fill(background);
  qt.fill(background);
  {
    QPainter p(&own);
    PainterCanvas c(p, CanvasTarget::Screen);
    c.SetScreenMapping(0, 0);
    c.SetBrush(CanvasBrush{true, 0});
    c.SetFont(CanvasFont{font, 0x0000FF});
    c.TextOut(QPoint(3, -5), text);
  }
  {
    QPainter p(&qt);
    const QRawFont raw = QRawFont::fromFont(font);
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    qreal x = 0;
    for (const QPointF& a : advances) {
      positions << QPointF(x, 0);
      x += a.x();
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    p.setPen(QColor(0xFF, 0, 0));
    p.drawGlyphRun(QPointF(3, 5 + QFontMetricsF(font, &qt).ascent()), run);
  }
  int ink = 0, differ = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 300; ++x) {
      const QColor a = own.pixelColor(x, y), b = qt.pixelColor(x, y);
      if (b != background) ++ink;
      if (std::abs(a.red() - b.red()) > 24 || std::abs(a.green() - b.green()) > 24 ||
          std::abs(a.blue() - b.blue()) > 24)
        ++differ;
    }
  QVERIFY(ink > 100);
  QVERIFY2(differ * 50 <= ink, qPrintable(QStringLiteral("%1 of %2").arg(differ).arg(ink)));
}

void TestRender::printerMappingOnAPage() {
  // 254 dpi: one pixel is 0.1 mm, ten logical units.
  QImage page(1000, 800, QImage::Format_RGB32);
  page.setDotsPerMeterX(10000);
  page.setDotsPerMeterY(10000);
  page.fill(Qt::white);
  {
    QPainter p(&page);
    PainterCanvas c(p, CanvasTarget::Printer);
    c.SetPrinterMapping();
    // A size-3 marker has half-size 30 (0.3 mm = 3 pixels), 10 mm right and up.
    RisMarker(c, 2, 3, QPoint(1000, 1000), 0x0000FF, nullptr);
  }
  const QColor red(255, 0, 0);
  QCOMPARE(page.pixelColor(600, 300), red);
  QCOMPARE(page.pixelColor(602, 302), red);
  QCOMPARE(page.pixelColor(597, 300), red);
  QCOMPARE(page.pixelColor(605, 300), QColor(Qt::white));
  QCOMPARE(page.pixelColor(600, 295), QColor(Qt::white));
  // The radius of a page: 45 % of the smaller side in 0.01 mm.
  QCOMPARE(PageRadius(page), int(0.45 * 8000));
}

void TestRender::pdfHasOnePage() {
  QTemporaryDir dir;
  Scene sc;
  sc.s.Print.G.ZamerVektor = true;
  const QString file = dir.filePath(QStringLiteral("d.pdf"));
  QVERIFY(PrintDiagramPdf(file, sc.st, sc.m, sc.s));
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray pdf = f.readAll();
  QVERIFY(pdf.startsWith("%PDF"));
  const auto pages = QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))
                         .globalMatch(QString::fromLatin1(pdf));
  int n = 0;
  for (auto it = pages; it.hasNext(); it.next()) ++n;
  QCOMPARE(n, 1);
  // The printer drawing does not disturb the screen state.
  QCOMPARE(sc.st.Masshtab, 1.0f);
  QCOMPARE(sc.st.MaxOm, 12);
}

void TestRender::pngFile() {
  QTemporaryDir dir;
  Scene sc;
  const QString file = dir.filePath(QStringLiteral("d.png"));
  QVERIFY(SaveDiagramPng(file, QSize(320, 240), sc.st, sc.m, sc.s));
  QImage back(file);
  QCOMPARE(back.size(), QSize(320, 240));
  QCOMPARE(back.pixelColor(1, 1), ToQColor(kBackground));
}

QTEST_MAIN(TestRender)
#include "test_render.moc"
