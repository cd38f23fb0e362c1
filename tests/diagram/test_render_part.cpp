// A part of the screen drawing (RenderDiagramPart) against the crop of the
// whole drawing: the scenes of the reference images and random ones (every
// marker, dashed and wide pens, K зам. circles from a pixel to far beyond
// the image, vectors, trajectories, a comment), each cut by many random
// rectangles: single pixels, thin strips, parts at the image's edges and
// large ones, alone and a few at once. Every pixel of a part must equal the
// whole drawing's.

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include "scenes.h"
#include "diagram/canvas.h"
#include "diagram/render.h"
#include "diagram/scale.h"
#include "model/trajectory.h"
#include "tests/common/messagerecorder.h"

class TestRenderPart : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void partEqualsTheCrop_data();
  void partEqualsTheCrop();
  void figureEqualsTheCrop_data();
  void figureEqualsTheCrop();
  void everyPixelAlone_data();
  void everyPixelAlone();
};

namespace {

using scenes::Big;
using scenes::Look;
using scenes::SettingsFor;
using scenes::Styled;

// The stages of the large scene with a few hundred points of random places,
// markers, circle pens (wide and dashed, some circles far larger than the
// image) and two trajectories, one wide and one dashed.
std::unique_ptr<bigscene::BigModel> RandomScene(quint32 randomStart) {
  auto b = std::make_unique<bigscene::BigModel>();
  QRandomGenerator rnd(randomStart);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * rnd.generateDouble(); };
  const int kinds[] = {KindNagrVL, KindSZ, KindKZ, KindCh, KindAhK};
  for (int k = 0; k < 5; ++k) {
    ZamerListParam& par = b->m.Zameri.ZamerListParams[std::size_t(kinds[k])];
    // Dashed pens thin, wide pens solid: a wide dashed pen cut by the
    // part makes the drawing depend on the image's extent (as the styled
    // scene shows), and every part would be drawn whole.
    par.OkrStyle = std::uint8_t(rnd.bounded(5));
    if (k == 4) par.OkrStyle = 0;  // its circles are huge: their dashes too
    par.OkrWidth = std::uint8_t(par.OkrStyle == 0 ? 1 + rnd.bounded(3) : 1);
    par.OkrColor = std::int32_t(rnd.bounded(0x1000000));
    par.Kzam = k == 4 ? float(uniform(1.5, 6)) : float(uniform(0.01, 0.6));
    for (std::size_t i = 0; i < 999; ++i) {
      TZamer& z = *b->m.Zameri.At(kinds[k], i);
      z.Shown = i < 200 ? 1 : 0;
      z.R = float(uniform(-45, 45));
      z.X = float(uniform(-45, 45));
      z.Z = std::hypot(z.R, z.X);
      z.MarkerKind = std::uint8_t(rnd.bounded(7));
      z.MarkerSize = std::uint8_t(1 + rnd.bounded(8));
      z.MarkerColor = std::int32_t(rnd.bounded(0x1000000));
    }
  }
  for (int t = 0; t < 2; ++t) {
    Trajectory tr;
    tr.Name = QStringLiteral("rec %1").arg(t);
    tr.Loop = QStringLiteral("AN");
    tr.Style = t == 0 ? 0 : 1 + int(rnd.bounded(4));
    tr.Width = t == 0 ? 3 : 1;
    tr.Color = std::int32_t(rnd.bounded(0x1000000));
    tr.LabelStepMs = 5;
    double r = uniform(-30, 30), x = uniform(-30, 30);
    for (int i = 0; i < 60; ++i) {
      r += uniform(-3, 3);
      x += uniform(-3, 3);
      tr.Points.push_back({float(i) * 1.25f, float(r), float(x)});
    }
    b->m.Trajectories.push_back(std::move(tr));
  }
  return b;
}

// Random rectangles within an image of `size`: single pixels, thin strips,
// small and large boxes, and boxes against each edge and corner.
QRect RandomRect(QRandomGenerator& rnd, QSize size) {
  const int W = size.width(), H = size.height();
  int w = 1, h = 1;
  switch (rnd.bounded(6)) {
    case 0: break;                                                          // a pixel
    case 1: w = 1 + rnd.bounded(W); break;                                  // a row's strip
    case 2: h = 1 + rnd.bounded(H); break;                                  // a column's strip
    case 3: w = 1 + rnd.bounded(std::min(W, 40)); h = 1 + rnd.bounded(std::min(H, 40)); break;
    default: w = 1 + rnd.bounded(W); h = 1 + rnd.bounded(H); break;
  }
  int x = rnd.bounded(W - w + 1), y = rnd.bounded(H - h + 1);
  // A third against an edge or a corner.
  switch (rnd.bounded(9)) {
    case 0: x = 0; break;
    case 1: x = W - w; break;
    case 2: y = 0; break;
    case 3: y = H - h; break;
    case 4: x = 0; y = 0; break;
    case 5: x = W - w; y = H - h; break;
    default: break;
  }
  return QRect(x, y, w, h);
}

}  // namespace

void TestRenderPart::partEqualsTheCrop_data() {
  QTest::addColumn<int>("look");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("zoomSteps");
  QTest::addColumn<double>("horAt");  // scroll position as a part of the range
  QTest::addColumn<double>("verAt");
  QTest::addColumn<quint32>("randomStart");  // the random scene's and the rectangles' generator
  quint32 randomStart = 0;
  for (const scenes::View& v : scenes::kReferenceViews)
    QTest::newRow(v.name) << int(v.look) << v.size << v.zoomSteps << v.horAt << v.verAt << ++randomStart;
  QTest::newRow("random_1280") << int(Look::Random) << QSize(1280, 800) << 0 << 0.5 << 0.5 << 13u;
  QTest::newRow("random_zoom3") << int(Look::Random) << QSize(640, 480) << 3 << 0.35 << 0.6 << 14u;
  QTest::newRow("random_zoom7") << int(Look::Random) << QSize(640, 480) << 7 << 0.5 << 0.5 << 15u;
  QTest::newRow("random_zoom10_corner") << int(Look::Random) << QSize(500, 400) << 10 << 0.02 << 0.97 << 16u;
}

void TestRenderPart::partEqualsTheCrop() {
  QFETCH(int, look);
  QFETCH(QSize, size);
  QFETCH(int, zoomSteps);
  QFETCH(double, horAt);
  QFETCH(double, verAt);
  QFETCH(quint32, randomStart);
  std::unique_ptr<bigscene::BigModel> random;
  if (Look(look) == Look::Random) random = RandomScene(randomStart);
  bigscene::BigModel& b = random ? *random : Look(look) == Look::Styles ? Styled() : Big();
  const DiagramSettings s = SettingsFor(Look(look));
  DiagramState st;
  QVERIFY(scenes::PrepareView(st, b.m, size, zoomSteps, horAt, verAt));
  st.GlobalComment = QStringLiteral("Комментарий к диаграмме");
  QImage whole(size, QImage::Format_RGB32);
  RenderDiagram(whole, st, b.m, s, &b.msg);
  QCOMPARE(b.msg.count(), 0);

  QRandomGenerator rnd(randomStart);
  const int count = size.width() > 1000 ? 60 : 200;
  int dependent = 0;
  for (int n = 0; n < count; ++n) {
    const QRect r = RandomRect(rnd, size);
    QImage part(r.size(), QImage::Format_RGB32);
    // What the part held before must not show through.
    part.fill(n % 2 ? Qt::black : Qt::magenta);
    // A part that says it may differ is drawn whole by its callers.
    if (!RenderDiagramPart(part, r.topLeft(), st, b.m, s, &b.msg)) {
      ++dependent;
      continue;
    }
    qsizetype differ = 0;
    QPoint first;
    for (int y = 0; y < r.height(); ++y) {
      const auto* a = reinterpret_cast<const quint32*>(part.constScanLine(y));
      const auto* e = reinterpret_cast<const quint32*>(whole.constScanLine(r.y() + y)) + r.x();
      for (int x = 0; x < r.width(); ++x)
        if ((a[x] | 0xFF000000u) != (e[x] | 0xFF000000u) && differ++ == 0) first = QPoint(x, y) + r.topLeft();
    }
    if (differ > 0)
      QFAIL(qPrintable(QStringLiteral("part %1,%2 %3x%4: %5 pixels differ, the first at (%6, %7)")
                           .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(differ)
                           .arg(first.x()).arg(first.y())));
  }
  // A few parts at once, in one pass over the figures: each as the crop.
  for (int n = 0; n < count / 10; ++n) {
    std::vector<QRect> rects;
    std::vector<QImage> parts;
    std::vector<QPoint> corners;
    for (int k = 1 + rnd.bounded(4); k-- > 0;) {
      rects.push_back(RandomRect(rnd, size));
      parts.emplace_back(rects.back().size(), QImage::Format_RGB32);
      parts.back().fill(Qt::magenta);
      corners.push_back(rects.back().topLeft());
    }
    if (!RenderDiagramParts(parts, corners, st, b.m, s, &b.msg)) continue;
    for (std::size_t k = 0; k < rects.size(); ++k)
      QVERIFY2(parts[k] == whole.copy(rects[k]),
               qPrintable(QStringLiteral("part %1 of %2: %3,%4 %5x%6").arg(k).arg(rects.size())
                              .arg(rects[k].x()).arg(rects[k].y()).arg(rects[k].width()).arg(rects[k].height())));
  }
  QCOMPARE(b.msg.count(), 0);
  // Only wide dashed pens and huge dashed circles make a drawing depend on
  // the image's extent: the scenes of thin pens never do.
  if (Look(look) == Look::Random)
    QVERIFY2(dependent < count / 2, qPrintable(QString::number(dependent)));
  else if (Look(look) != Look::Styles)
    QCOMPARE(dependent, 0);
}

// Every pixel of a window of a view drawn as a part of its own, and every
// row and column through it as a strip: the layers pass over stages and
// points that cannot reach a part, and a figure's last pixel — an
// outline's, a label's reaching in from its left, a circle's around the
// part — must not be taken for beyond it.
void TestRenderPart::everyPixelAlone_data() {
  QTest::addColumn<int>("look");
  QTest::addColumn<int>("zoomSteps");
  QTest::addColumn<double>("horAt");
  QTest::addColumn<double>("verAt");
  QTest::addColumn<QRect>("window");
  QTest::newRow("everything_origin") << int(Look::Everything) << 0 << 0.5 << 0.5 << QRect(136, 84, 48, 32);
  QTest::newRow("everything_zoom4") << int(Look::Everything) << 4 << 0.6 << 0.3 << QRect(40, 120, 48, 32);
  QTest::newRow("labels_zoom2") << int(Look::LabelsOnly) << 2 << 0.5 << 0.5 << QRect(200, 30, 48, 32);
  QTest::newRow("random_zoom3") << int(Look::Random) << 3 << 0.4 << 0.55 << QRect(120, 100, 48, 32);
}

void TestRenderPart::everyPixelAlone() {
  QFETCH(int, look);
  QFETCH(int, zoomSteps);
  QFETCH(double, horAt);
  QFETCH(double, verAt);
  QFETCH(QRect, window);
  const QSize size(320, 200);
  std::unique_ptr<bigscene::BigModel> random;
  if (Look(look) == Look::Random) random = RandomScene(21);
  bigscene::BigModel& b = random ? *random : Big();
  const DiagramSettings s = SettingsFor(Look(look));
  DiagramState st;
  QVERIFY(scenes::PrepareView(st, b.m, size, zoomSteps, horAt, verAt));
  QImage whole(size, QImage::Format_RGB32);
  RenderDiagram(whole, st, b.m, s, &b.msg);
  std::vector<QRect> rects;
  for (int y = window.top(); y <= window.bottom(); ++y)
    for (int x = window.left(); x <= window.right(); ++x) rects.emplace_back(x, y, 1, 1);
  for (int x = window.left(); x <= window.right(); ++x) rects.emplace_back(x, 0, 1, size.height());
  for (int y = window.top(); y <= window.bottom(); ++y) rects.emplace_back(0, y, size.width(), 1);
  int drawn = 0;
  for (const QRect& r : rects) {
    QImage part(r.size(), QImage::Format_RGB32);
    part.fill(Qt::magenta);
    if (!RenderDiagramPart(part, r.topLeft(), st, b.m, s, &b.msg)) continue;
    ++drawn;
    if (part != whole.copy(r))
      QFAIL(qPrintable(QStringLiteral("part %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
  }
  QCOMPARE(b.msg.count(), 0);
  QVERIFY(drawn > int(rects.size()) / 2);
}

// One figure at a time, on a canvas whose origin is moved as the part's
// is: ellipses and lines of every pen, small and far beyond the image.
void TestRenderPart::figureEqualsTheCrop_data() {
  QTest::addColumn<int>("figure");  // 0 ellipse, 1 filled ellipse, 2 line, 3 polygon
  QTest::addColumn<int>("radius");
  QTest::addColumn<int>("style");
  QTest::addColumn<int>("width");
  for (int figure : {0, 1, 2, 3})
    for (int radius : {3, 40, 300, 3000, 12000, 100000})
      for (int style = 0; style < 5; ++style)
        for (int width : {1, 2, 3})
          QTest::addRow("f%d_r%d_s%d_w%d", figure, radius, style, width) << figure << radius << style << width;
}

void TestRenderPart::figureEqualsTheCrop() {
  QFETCH(int, figure);
  QFETCH(int, radius);
  QFETCH(int, style);
  QFETCH(int, width);
  const QSize size(300, 200);
  QRandomGenerator rnd(quint32(figure * 7 + radius + style * 13 + width * 101));
  for (int turn = 0; turn < 6; ++turn) {
    // The centre near the image, or the curve through it.
    const int cx = rnd.bounded(-50, 350) - (turn % 2 ? radius : 0);
    const int cy = rnd.bounded(-50, 250);
    auto draw = [&](QImage& image, QPoint corner) {
      QPainter painter(&image);
      PainterCanvas c(painter, CanvasTarget::Screen);
      c.SetScreenMapping(-corner.x(), -corner.y());
      c.FillClip(0xFFFFFF);
      c.SetPen(CanvasPen{0x203040, width, std::uint8_t(style)});
      c.SetBrush(CanvasBrush{figure != 1, 0x80C0FF});
      switch (figure) {
        case 0:
        case 1: c.Ellipse(QPoint(cx - radius, -cy + radius), QPoint(cx + radius, -cy - radius)); break;
        case 2: c.Line(QPoint(cx - radius, -cy + radius / 3), QPoint(cx + radius, -cy - radius)); break;
        default: {
          const QPoint pts[] = {{cx - radius, -cy}, {cx, -cy + radius}, {cx + radius / 2, -cy - radius}};
          c.Polygon(pts);
        }
      }
      return c.ExtentDependent();
    };
    QImage whole(size, QImage::Format_RGB32);
    draw(whole, QPoint());
    for (int n = 0; n < 40; ++n) {
      const QRect r = RandomRect(rnd, size);
      QImage part(r.size(), QImage::Format_RGB32);
      if (draw(part, r.topLeft())) continue;
      if (part != whole.copy(r))
        QFAIL(qPrintable(QStringLiteral("centre %1,%2, part %3,%4 %5x%6").arg(cx).arg(cy)
                             .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    }
  }
}

QTEST_MAIN(TestRenderPart)
#include "test_render_part.moc"
