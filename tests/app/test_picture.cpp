// The PNG file of "Сохранить картинку": the same pixels read back through
// the image reader, with a palette and in full colour, from images of
// several formats and of the shapes that the compressor treats apart (flat
// areas, runs longer than one copy, rows equal to the ones above, noise
// without any runs, rows too long to copy from); the compressed stream
// inflated to exactly the scanlines meant; the errors of an empty image and
// of a closed device. The grabbed client area of the diagram window shows a
// change made just before, while its drawing still waits for the next paint.

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

#include "app/picture.h"
#include "diagram/render.h"
#include "diagram/risettings.h"
#include "geometry/geometry.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/uris.h"

class TestPicture : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void samePixelsReadBack_data();
  void samePixelsReadBack();
  void transparencyKept();
  void errors();
  void grabShowsPendingChange_data();
  void grabShowsPendingChange();
};

namespace {

// `colours` different colours over a w x h image, in runs and rows so that
// both neighbouring and repeated pixels occur.
QImage Picture(int w, int h, int colours, QImage::Format format) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int k = ((x / 3) + y * 7) % colours;
      img.setPixel(x, y, qRgb(k & 0xFF, (k >> 8) * 40, (k * 37) & 0xFF));
    }
  return img.convertToFormat(format);
}

QImage Flat(int w, int h, QRgb colour) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

// Pixels of `colours` random colours (0: any colour), so that runs are rare.
QImage Noise(int w, int h, int colours, quint32 randomStart = 7) {
  QRandomGenerator random(randomStart);
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const quint32 k = colours ? random.bounded(colours) * 0x10101u : random.generate();
      img.setPixel(x, y, 0xFF000000u | (k & 0xFFFFFFu));
    }
  return img;
}

// Bytes whose counts grow by 1.7 from one value to the next (1, 2, 3, 5, 8,
// 14, ... for 20 values, shuffled), more than the golden ratio, so that
// their optimal Huffman code is a chain 19 bits deep, more than deflate
// allows. A pixel equal to its left or upper neighbour has its bytes
// turned, so that few copies disturb the counts.
QImage SkewedBytes() {
  QByteArray bytes;
  for (int v = 0; v < 20; ++v) bytes += QByteArray(qRound(std::pow(1.7, v)), char(10 * (v + 1)));
  QRandomGenerator random(11);
  for (qsizetype i = bytes.size() - 1; i > 0; --i) std::swap(bytes[i], bytes[random.bounded(i + 1)]);
  const int w = 7727, h = int(bytes.size() / 3 / w);
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const char* b = bytes.constData() + 3 * (qsizetype(y) * w + x);
      for (int turn = 0; turn < 3; ++turn) {
        const QRgb c = qRgb(uchar(b[turn % 3]), uchar(b[(turn + 1) % 3]), uchar(b[(turn + 2) % 3]));
        img.setPixel(x, y, c);
        if ((x == 0 || img.pixel(x - 1, y) != c) && (y == 0 || img.pixel(x, y - 1) != c)) break;
      }
    }
  return img;
}

// One row of `row` repeated over `h` rows.
QImage RepeatedRows(const QImage& row, int h) {
  QImage img(row.width(), h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) std::memcpy(img.scanLine(y), row.constScanLine(0), row.width() * 4);
  return img;
}

// A diagram-like picture: a flat field with a frame, lines, a filled box,
// antialiased text and a band that repeats every few rows.
QImage Drawing(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setPen(Qt::darkGray);
  p.drawRect(0, 0, w - 1, h - 1);
  p.fillRect(w / 3, h / 3, w / 4, h / 5, QColor(240, 240, 240));
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::blue, 1.5));
  p.drawEllipse(QPointF(w / 2.0, h / 2.0), w / 3.0, h / 3.0);
  p.drawLine(0, h / 2, w, h / 2);
  p.drawLine(w / 2, 0, w / 2, h);
  p.setPen(Qt::black);
  for (int y = 20; y < h; y += 37) p.drawText(QPointF(10 + y % 50, y), QStringLiteral("R=-12.69  X=-31.54 н10."));
  for (int y = h - 30; y < h - 10; y += 4) p.drawLine(20, y, w - 20, y);
  p.end();
  return img;
}

// The chunks of a PNG file in their order, each as its type and data.
QList<QPair<QByteArray, QByteArray>> Chunks(const QByteArray& png) {
  QList<QPair<QByteArray, QByteArray>> chunks;
  for (qsizetype at = 8; at + 12 <= png.size();) {
    const qsizetype n = qFromBigEndian<quint32>(png.constData() + at);
    chunks.append({png.mid(at + 4, 4), png.mid(at + 8, n)});
    at += 12 + n;
  }
  return chunks;
}

// The scanlines of `image` as the encoder means them: each row with filter
// type 0 (none), then an index into `plte` per pixel or red, green and blue.
QByteArray UnfilteredScanlines(const QImage& source, const QByteArray& plte) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  QHash<QRgb, int> index;
  for (int i = 0; i * 3 + 2 < plte.size(); ++i)
    index.insert(qRgb(uchar(plte[i * 3]), uchar(plte[i * 3 + 1]), uchar(plte[i * 3 + 2])), i);
  QByteArray rows;
  for (int y = 0; y < image.height(); ++y) {
    rows.append('\0');
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y) | 0xFF000000u;
      if (!plte.isEmpty()) {
        rows.append(char(index.value(c, -1)));
      } else {
        rows.append(char(qRed(c)));
        rows.append(char(qGreen(c)));
        rows.append(char(qBlue(c)));
      }
    }
  }
  return rows;
}

}  // namespace

void TestPicture::samePixelsReadBack_data() {
  QTest::addColumn<QImage>("image");
  QTest::addColumn<bool>("palette");  // written with a palette
  QTest::newRow("one colour") << Picture(40, 30, 1, QImage::Format_RGB32) << true;
  QTest::newRow("one pixel") << Picture(1, 1, 1, QImage::Format_RGB32) << true;
  QTest::newRow("256 colours") << Picture(300, 200, 256, QImage::Format_RGB32) << true;
  QTest::newRow("257 colours: full colour") << Picture(300, 200, 257, QImage::Format_RGB32) << false;
  QTest::newRow("many colours, odd width") << Picture(333, 97, 5000, QImage::Format_RGB32) << false;
  QTest::newRow("opaque ARGB32") << Picture(64, 48, 20, QImage::Format_ARGB32_Premultiplied) << true;
  QTest::newRow("RGB16") << Picture(64, 48, 3000, QImage::Format_RGB16) << false;
  QTest::newRow("2 colours") << Picture(100, 50, 2, QImage::Format_RGB32) << true;
  QTest::newRow("5000 colours") << Picture(400, 300, 5000, QImage::Format_RGB32) << false;
  QTest::newRow("all white") << Flat(2227, 1140, 0xFFFFFFFFu) << true;
  QTest::newRow("flat, odd size") << Flat(301, 7, qRgb(12, 200, 77)) << true;
  const QTransform quarterTurn = QTransform().rotate(90);
  QTest::newRow("width 1") << Noise(1, 300, 0) << false;
  QTest::newRow("width 1, runs, full colour")
      << Picture(900, 1, 5000, QImage::Format_RGB32).transformed(quarterTurn) << false;
  QTest::newRow("width 1, runs, indexed")
      << Picture(301, 1, 40, QImage::Format_RGB32).transformed(quarterTurn) << true;
  QTest::newRow("height 1") << Picture(777, 1, 700, QImage::Format_RGB32) << false;
  QTest::newRow("two equal pixels") << Flat(1, 2, qRgb(1, 2, 3)) << true;
  QTest::newRow("noise, any colour") << Noise(257, 131, 0) << false;
  QTest::newRow("noise, 3 colours") << Noise(255, 129, 3) << true;
  QTest::newRow("noise, 256 colours") << Noise(97, 89, 256) << true;
  QTest::newRow("rows repeated, full colour") << RepeatedRows(Noise(1000, 1, 0), 100) << false;
  QTest::newRow("rows repeated, indexed") << RepeatedRows(Noise(999, 1, 200), 101) << true;
  QTest::newRow("runs over 65535 bytes, no copy from above")
      << Flat(30000, 3, qRgb(200, 100, 50)) << true;
  QImage longRun = Flat(100000, 2, qRgb(9, 8, 7));  // runs of more than 2^16 pixels
  QTest::newRow("runs over 2^16 pixels, indexed") << longRun << true;
  for (int x = 0; x < 300; ++x) longRun.setPixel(x, 1, qRgb(x & 0xFF, x >> 8, 1));
  QTest::newRow("runs over 2^16 pixels, full colour") << longRun << false;
  QTest::newRow("rows too long to copy, full colour") << Noise(11000, 3, 0) << false;
  QTest::newRow("rows too long to copy, indexed") << Noise(40000, 2, 5) << true;
  QTest::newRow("rows just short enough to copy") << RepeatedRows(Noise(10922, 1, 0), 3) << false;
  QTest::newRow("copies from the farthest distance, indexed")
      << RepeatedRows(Noise(32767, 1, 200), 3) << true;
  QTest::newRow("skewed bytes") << SkewedBytes() << false;
  QTest::newRow("drawing") << Drawing(1003, 611) << false;
  QTest::newRow("drawing, premultiplied")
      << Drawing(640, 480).convertToFormat(QImage::Format_ARGB32_Premultiplied) << false;
}

void TestPicture::samePixelsReadBack() {
  QFETCH(QImage, image);
  QFETCH(bool, palette);
  QTemporaryDir dir;
  const QString file = dir.filePath("p.png");
  QVERIFY(WritePng(image, file));
  QImageReader reader(file, "png");
  QImage back = reader.read();
  QVERIFY2(!back.isNull(), qPrintable(reader.errorString()));
  QCOMPARE(back.format() == QImage::Format_Indexed8, palette);
  QCOMPARE(back.convertToFormat(QImage::Format_RGB32),
           image.convertToFormat(QImage::Format_RGB32));

  // The compressed stream (zlib, checked by its Adler-32) inflates to
  // exactly the unfiltered scanlines: qUncompress takes the expected length
  // in four bytes before the stream.
  QFile in(file);
  QVERIFY(in.open(QIODevice::ReadOnly));
  QByteArray plte, idat;
  for (const auto& [type, data] : Chunks(in.readAll())) {
    if (type == "PLTE") plte = data;
    if (type == "IDAT") idat += data;
  }
  const QByteArray rows = UnfilteredScanlines(image, plte);
  QByteArray packed(4, Qt::Uninitialized);
  qToBigEndian<quint32>(quint32(rows.size()), packed.data());
  const QByteArray inflated = qUncompress(packed + idat);
  QCOMPARE(inflated.size(), rows.size());
  QVERIFY(inflated == rows);
}

void TestPicture::transparencyKept() {
  QImage image(20, 10, QImage::Format_ARGB32);
  image.fill(qRgba(10, 20, 30, 255));
  image.setPixel(3, 4, qRgba(200, 0, 0, 128));
  QBuffer buffer;
  QVERIFY(buffer.open(QIODevice::WriteOnly));
  QVERIFY(WritePng(image, buffer));
  const QImage back = QImage::fromData(buffer.data(), "PNG");
  QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), image);
}

void TestPicture::errors() {
  QBuffer closed;
  QVERIFY(!WritePng(Picture(4, 4, 2, QImage::Format_RGB32), closed));
  QBuffer open;
  QVERIFY(open.open(QIODevice::WriteOnly));
  QVERIFY(!WritePng(QImage(), open));
  QTemporaryDir dir;
  QVERIFY(!WritePng(Picture(4, 4, 2, QImage::Format_RGB32), dir.filePath("no/such/folder/p.png")));
}

void TestPicture::grabShowsPendingChange_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::newRow("zoom in") << QStringList{"MMkrupnee"};
  QTest::newRow("zoom out after zooming in") << QStringList{"MMkrupnee", "MMmelche"};
  QTest::newRow("1:1 after zooming in twice") << QStringList{"MMkrupnee", "MMkrupnee", "MM11"};
}

// The picture grabbed right after a change (the diagram's drawing waiting
// for the next paint) has the drawing of the new state in its drawing panel,
// and is the picture grabbed once the window has caught up.
void TestPicture::grabShowsPendingChange() {
  QFETCH(QStringList, actions);
  QTemporaryDir dir;
  Model model;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  DiagramSettings settings;
  IniStore ini(dir.filePath("movarex.ini"), &messages);
  auto stage = NewShablon(KindEllipse);
  auto* e = dynamic_cast<TShablonEllipse*>(stage.get());
  e->Zust = 10;
  e->Fmch = 90;
  e->Ksgat = 1;
  e->Krassh = 1;
  model.AddZashita(ShablonZashitaName(KindEllipse), "1", std::move(stage));
  model.ZashitaList[0]->Fmch = 90;
  CalcHkiGeometry(model, messages);
  TFris ris(model, settings, ini, messages, dialogs);
  ris.resize(900, 700);
  ris.show();
  QVERIFY(QTest::qWaitForWindowExposed(&ris));
  QApplication::processEvents();
  // The first steps caught up with, so that the last one is what waits.
  for (qsizetype i = 0; i + 1 < actions.size(); ++i) ris.Action(actions[i])->trigger();
  QApplication::processEvents();
  const QImage before = GrabClientArea(&ris);
  const int draws = ris.DrawCount();
  ris.Action(actions.last())->trigger();
  QCOMPARE(ris.DrawCount(), draws);  // not drawn yet
  const QImage grabbed = GrabClientArea(&ris).convertToFormat(QImage::Format_RGB32);
  // The drawing is made at the size of the drawing panel and shown by the
  // image widget inside it, left of and above the scroll bars.
  auto* panel = ris.findChild<QWidget*>(QStringLiteral("PanelRis"));
  auto* shown = ris.findChild<QWidget*>(QStringLiteral("ImageRis"));
  QVERIFY(panel && shown);
  QRect visible = QRect(QPoint(0, 0), panel->size()) & shown->geometry();
  for (QWidget* bar : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (bar == shown || bar->isHidden()) continue;
    if (bar->x() > 0) visible.setRight(std::min(visible.right(), bar->x() - 1));
    if (bar->y() > 0) visible.setBottom(std::min(visible.bottom(), bar->y() - 1));
  }
  DiagramState st = ris.State();
  st.PanelWidth = panel->width();
  st.PanelHeight = panel->height();
  QImage drawing(ris.Image().size(), QImage::Format_RGB32);  // drawn already, by the grab
  drawing.fill(Qt::black);
  RenderDiagram(drawing, st, model, settings);
  const int top = ris.height() - grabbed.height();  // the client area begins under the menu bar
  const QPoint at = panel->mapTo(&ris, QPoint(0, 0)) - QPoint(0, top);
  QVERIFY(visible.width() > 100 && visible.height() > 100);
  QVERIFY(grabbed.copy(visible.translated(at)) == drawing.copy(visible.translated(-shown->pos())));
  QApplication::processEvents();
  QTest::qWait(20);
  const QImage settled = GrabClientArea(&ris).convertToFormat(QImage::Format_RGB32);
  QVERIFY(grabbed == settled);
  QVERIFY(grabbed != before);
  QCOMPARE(messages.count(), 0);
}

QTEST_MAIN(TestPicture)
#include "test_picture.moc"
