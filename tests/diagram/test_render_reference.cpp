// The screen drawing compared pixel for pixel with reference images kept in
// tests/data/render: the largest diagram with and without texts, at several
// zooms and scroll positions (K зам. circles from a few pixels to far beyond
// the image), with every marker kind, dashed and wide circle pens, and the
// labels of points and characteristics. The drawing code may be made faster
// in any way, but not change a pixel.
//
// With MOVAREX_WRITE_RENDER_REFERENCE set the images are written instead of
// compared (run once from the source tree when the drawing is meant to change).

#include <QDir>
#include <QThread>
#include <QImage>
#include <QtTest>

#include "scenes.h"
#include "diagram/render.h"
#include "diagram/scale.h"
#include "tests/common/messagerecorder.h"

class TestRenderReference : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void sameAsReference_data();
  void sameAsReference();
  void keptPixelsFollowTheSettings_data();
  void keptPixelsFollowTheSettings();
  void keptOutlinesFollowTheView_data();
  void keptOutlinesFollowTheView();
};

namespace {

using scenes::Big;
using scenes::Look;
using scenes::SettingsFor;
using scenes::Styled;

// The image with a palette when it has at most 256 colours (most of these
// drawings), so that the reference files stay small; the same pixels.
QImage Compact(const QImage& image) {
  QHash<QRgb, int> index;
  QList<QRgb> table;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = line[x] | 0xFF000000u;
      if (index.contains(c)) continue;
      if (table.size() == 256) return image;
      index.insert(c, int(table.size()));
      table.push_back(c);
    }
  }
  QImage out(image.size(), QImage::Format_Indexed8);
  out.setColorTable(table);
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uchar* o = out.scanLine(y);
    for (int x = 0; x < image.width(); ++x) o[x] = uchar(index.value(line[x] | 0xFF000000u));
  }
  return out;
}

QString ReferenceDir() { return QStringLiteral(MOVAREX_TEST_DATA "/render"); }

}  // namespace

void TestRenderReference::sameAsReference_data() {
  QTest::addColumn<int>("look");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("zoomSteps");
  QTest::addColumn<double>("horAt");  // scroll position as a part of the range
  QTest::addColumn<double>("verAt");
  for (const scenes::View& v : scenes::kReferenceViews)
    QTest::newRow(v.name) << int(v.look) << v.size << v.zoomSteps << v.horAt << v.verAt;
}

void TestRenderReference::sameAsReference() {
  QFETCH(int, look);
  QFETCH(QSize, size);
  QFETCH(int, zoomSteps);
  QFETCH(double, horAt);
  QFETCH(double, verAt);
  bigscene::BigModel& b = Look(look) == Look::Styles ? Styled() : Big();
  const DiagramSettings s = SettingsFor(Look(look));
  DiagramState st;
  QVERIFY(scenes::PrepareView(st, b.m, size, zoomSteps, horAt, verAt));
  // Twice into one image: the second drawing must not depend on what the
  // first left behind.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::black);
  RenderDiagram(image, st, b.m, s, &b.msg);
  RenderDiagram(image, st, b.m, s, &b.msg);
  QCOMPARE(b.msg.count(), 0);

  const QString file = ReferenceDir() + QLatin1Char('/') + QTest::currentDataTag() + ".png";
  if (qEnvironmentVariableIsSet("MOVAREX_WRITE_RENDER_REFERENCE")) {
    QVERIFY(QDir().mkpath(ReferenceDir()));
    QVERIFY(Compact(image).save(file, "PNG", 0));
    return;
  }
  QImage expected;
  QVERIFY2(expected.load(file), qPrintable(file));
  expected = expected.convertToFormat(QImage::Format_RGB32);
  QCOMPARE(expected.size(), image.size());
  qsizetype differ = 0;
  QPoint first(-1, -1);
  for (int y = 0; y < image.height(); ++y) {
    const auto* a = reinterpret_cast<const quint32*>(image.constScanLine(y));
    const auto* e = reinterpret_cast<const quint32*>(expected.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((a[x] | 0xFF000000u) != (e[x] | 0xFF000000u)) {
        if (differ++ == 0) first = QPoint(x, y);
      }
  }
  if (differ > 0) {
    const QString actual = QDir::temp().filePath(QStringLiteral("render_%1.png").arg(QTest::currentDataTag()));
    image.save(actual, "PNG");
    QFAIL(qPrintable(QStringLiteral("%1 pixels differ, the first at (%2, %3); the drawing is in %4")
                         .arg(differ).arg(first.x()).arg(first.y()).arg(actual)));
  }
}

// What the drawing keeps between frames (label pixels, outline runs,
// sampled ellipses) is kept per thread: a drawing made in a new thread
// starts with nothing kept. After frames with other colours, fonts and
// zooms, this thread's drawing must equal the new thread's.
void TestRenderReference::keptPixelsFollowTheSettings_data() {
  QTest::addColumn<std::int32_t>("background");
  QTest::addColumn<std::int32_t>("textColor");
  QTest::addColumn<int>("textSize");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<int>("zoomSteps");
  QTest::newRow("other background") << 0xE0FFFF << 0 << 8 << false << 0;
  QTest::newRow("other text colour") << 0xFFFFFF << 0x0000C0 << 8 << false << 1;
  QTest::newRow("larger text") << 0xFFFFFF << 0 << 11 << false << 2;
  QTest::newRow("bold text, zoomed") << 0xC0C0C0 << 0x808000 << 9 << true << 4;
  QTest::newRow("back to the defaults") << 0xFFFFFF << 0 << 8 << false << 0;
}

void TestRenderReference::keptPixelsFollowTheSettings() {
  QFETCH(std::int32_t, background);
  QFETCH(std::int32_t, textColor);
  QFETCH(int, textSize);
  QFETCH(bool, bold);
  QFETCH(int, zoomSteps);
  bigscene::BigModel& b = Styled();
  DiagramSettings s = SettingsFor(Look::Everything);
  s.DiagrammaBrush = background;
  for (FontSpec* f : {&s.FontZameriRis, &s.FontHkiRis}) {
    f->Color = textColor;
    f->Size = textSize;
    f->Height = 0;
    f->Style = bold ? 8 : 0;
  }
  const QSize size(640, 480);
  auto draw = [&] {
    DiagramState st;
    PrepareDiagramState(st, b.m, size);
    for (int i = 0; i < zoomSteps; ++i) ZoomLarger(st);
    if (zoomSteps > 0) {
      UpdateScrollBars(st);
      ScrollHor(st, st.HorMax / 3);
      ScrollVer(st, st.VerMax / 2);
    }
    MessageRecorder msg;
    return RenderDiagramImage(size, st, b.m, s, &msg);
  };
  // This thread keeps what the rows before left; draw twice so that the
  // second drawing uses what the first kept.
  draw();
  const QImage here = draw();
  QImage fresh;
  std::unique_ptr<QThread> thread(QThread::create([&] { fresh = draw(); }));
  thread->start();
  QVERIFY(thread->wait(60000));
  QVERIFY(!fresh.isNull());
  QCOMPARE(here, fresh);
}

// The outlines are kept as pixels relative to their first point, for the
// row length of the image they were drawn on: after drawings scrolled by a
// few pixels (the same outlines, shifted) and on an image of another width,
// the drawing must equal a new thread's, which keeps nothing.
void TestRenderReference::keptOutlinesFollowTheView_data() {
  QTest::addColumn<int>("zoomSteps");
  QTest::addColumn<QSize>("before");  // image of the drawings before
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("shiftX");    // scroll of the last drawing against the ones before
  QTest::addColumn<int>("shiftY");
  QTest::newRow("scrolled right") << 0 << QSize(900, 700) << QSize(900, 700) << 3 << 0;
  QTest::newRow("zoomed, scrolled both ways") << 1 << QSize(900, 700) << QSize(900, 700) << -5 << 7;
  QTest::newRow("wider image") << 0 << QSize(900, 700) << QSize(901, 700) << 0 << 0;
  QTest::newRow("narrower image, scrolled") << 1 << QSize(901, 700) << QSize(899, 700) << 2 << -1;
}

void TestRenderReference::keptOutlinesFollowTheView() {
  QFETCH(int, zoomSteps);
  QFETCH(QSize, before);
  QFETCH(QSize, size);
  QFETCH(int, shiftX);
  QFETCH(int, shiftY);
  bigscene::BigModel& b = Styled();
  const DiagramSettings s = SettingsFor(Look::Everything);
  auto draw = [&](QSize imageSize, int dx, int dy) {
    DiagramState st;
    PrepareDiagramState(st, b.m, imageSize);
    for (int i = 0; i < zoomSteps; ++i) ZoomLarger(st);
    if (zoomSteps > 0) {
      UpdateScrollBars(st);
      ScrollHor(st, st.HorMax / 2 + dx);
      ScrollVer(st, st.VerMax / 2 + dy);
    } else {
      st.SdvigX = dx;
      st.SdvigY = dy;
    }
    MessageRecorder msg;
    return RenderDiagramImage(imageSize, st, b.m, s, &msg);
  };
  draw(before, 0, 0);
  draw(before, 0, 0);
  const QImage here = draw(size, shiftX, shiftY);
  QImage fresh;
  std::unique_ptr<QThread> thread(QThread::create([&] { fresh = draw(size, shiftX, shiftY); }));
  thread->start();
  QVERIFY(thread->wait(60000));
  QVERIFY(!fresh.isNull());
  QCOMPARE(here, fresh);
}

QTEST_MAIN(TestRenderReference)
#include "test_render_reference.moc"
