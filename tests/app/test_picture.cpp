// The PNG file of "Сохранить картинку": the same pixels read back through
// the image reader, with a palette and in full colour, from images of
// several formats; the errors of an empty image and of a closed device.

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include "app/picture.h"

class TestPicture : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void samePixelsReadBack_data();
  void samePixelsReadBack();
  void transparencyKept();
  void errors();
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

QTEST_MAIN(TestPicture)
#include "test_picture.moc"
