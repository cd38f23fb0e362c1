// The 16-bit BMP writer: header fields, padding of odd widths, row order and
// colours as a common reader (QImage) sees them.

#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "app/bmp16.h"
#include "app/picture.h"

#include <cerrno>

namespace {

quint32 u32(const QByteArray& b, int at) {
  return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData()) + at);
}
quint16 u16(const QByteArray& b, int at) {
  return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(b.constData()) + at);
}

// A reader expands the 5 and 6 bit channels again; a channel may come back
// lower by less than one step of its width (8 for red and blue, 4 for green).
bool Near565(QRgb a, QRgb b) {
  return qAbs(qRed(a) - qRed(b)) < 8 && qAbs(qGreen(a) - qGreen(b)) < 4 &&
         qAbs(qBlue(a) - qBlue(b)) < 8;
}

// A picture whose every pixel differs from its neighbours.
QImage Pattern(int w, int h) {
  const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                          qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 0),
                          qRgb(0, 255, 255)};
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, colours[(x + 3 * y) % 7]);
  return img;
}

}  // namespace

class TestBmp16 : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void headerAndReadBack_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("1x1") << 1 << 1;
    QTest::newRow("odd width pads rows") << 3 << 2;
    QTest::newRow("even width") << 4 << 5;
    QTest::newRow("wide") << 101 << 7;
  }
  void headerAndReadBack() {
    QFETCH(int, w);
    QFETCH(int, h);
    const QImage src = Pattern(w, h);
    const QByteArray bmp = EncodeBmp16(src);
    const int rowBytes = (w * 2 + 3) / 4 * 4;
    QCOMPARE(bmp.left(2), QByteArray("BM"));
    QCOMPARE(u32(bmp, 2), quint32(bmp.size()));
    QCOMPARE(u32(bmp, 10), quint32(66));          // pixels after the 3 masks
    QCOMPARE(u32(bmp, 14), quint32(40));          // BITMAPINFOHEADER
    QCOMPARE(int(u32(bmp, 18)), w);
    QCOMPARE(int(u32(bmp, 22)), h);               // positive: bottom-up
    QCOMPARE(u16(bmp, 28), quint16(16));          // bits per pixel
    QCOMPARE(u32(bmp, 30), quint32(3));           // BI_BITFIELDS
    QCOMPARE(u32(bmp, 54), quint32(0xF800));
    QCOMPARE(u32(bmp, 58), quint32(0x07E0));
    QCOMPARE(u32(bmp, 62), quint32(0x001F));
    QCOMPARE(bmp.size(), 66 + rowBytes * h);

    const QImage back = QImage::fromData(bmp, "BMP");
    QVERIFY(!back.isNull());
    QCOMPARE(back.size(), QSize(w, h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        QVERIFY2(Near565(back.pixel(x, y), src.pixel(x, y)),
                 qPrintable(QStringLiteral("(%1,%2): %3 -> %4")
                                .arg(x)
                                .arg(y)
                                .arg(QColor(src.pixel(x, y)).name(), QColor(back.pixel(x, y)).name())));
  }

  // Colours between the steps of 5-6-5 come back within one step too.
  void inBetweenColours() {
    QImage src(2, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(100, 150, 200));
    src.setPixel(1, 0, qRgb(13, 77, 250));
    const QImage back = QImage::fromData(EncodeBmp16(src), "BMP");
    QCOMPARE(back.size(), QSize(2, 1));
    for (int x = 0; x < 2; ++x) QVERIFY(Near565(back.pixel(x, 0), src.pixel(x, 0)));
  }

  void writeFailures() {
    QVERIFY(EncodeBmp16(QImage()).isEmpty());
    QTemporaryDir dir;
    QVERIFY(!WriteBmp16(QImage(), dir.filePath("null.bmp")));
    QVERIFY(!QFile::exists(dir.filePath("null.bmp")));
    // A folder in the way of the file.
    QVERIFY(QDir(dir.path()).mkdir("taken.bmp"));
    QVERIFY(!WriteBmp16(Pattern(2, 2), dir.filePath("taken.bmp")));
    QVERIFY(!WriteBmp16(Pattern(2, 2), dir.filePath("no/such/folder/x.bmp")));
    QVERIFY(WriteBmp16(Pattern(2, 2), dir.filePath("ok.bmp")));
    QCOMPARE(QImage(dir.filePath("ok.bmp")).size(), QSize(2, 2));
  }

  void pictureOverAFullDisk_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("bmp") << "old.bmp";
    QTest::newRow("png") << "old.PNG";
  }

  // A small picture reaches the disk only when it is flushed; a full disk
  // found there keeps the old file and gives the reason.
  void pictureOverAFullDisk() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QString reason;
    QVERIFY2(WritePicture(Pattern(3, 2), path, &reason), qPrintable(reason));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = f.readAll();
    f.close();
    QCOMPARE(QImage(path).size(), QSize(3, 2));
    SafeFileOps ops;
    ops.sync = [](int) {
      errno = ENOSPC;
      return -1;
    };
    QVERIFY(!WritePicture(Pattern(5, 5), path, &reason, ops));
    QCOMPARE(reason, QStringLiteral("нет места на диске"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), oldBytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    QCOMPARE(PictureWriteErrorText(path, reason),
             QStringLiteral("Не удалось записать файл\r") + path + QStringLiteral("\rнет места на диске"));
  }
};

QTEST_MAIN(TestBmp16)
#include "test_bmp16.moc"
