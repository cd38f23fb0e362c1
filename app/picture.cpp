#include "app/picture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <cstring>
#include <vector>

#include "app/bmp16.h"
#include "core/messages.h"
#include "ui/dialogs.h"

// BMP first, as the program always wrote; PNG beside it.
QString PictureFilter() { return QStringLiteral("bmp|*.bmp|png|*.png"); }

QString PictureStartDir(const QString& lastDir) {
  if (!lastDir.isEmpty() && QFileInfo(lastDir).isDir()) return lastDir;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
  return QDir::homePath();
}

bool IsPngName(const QString& fileName) {
  return QFileInfo(fileName).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0;
}

QString PictureDefaultSuffix() { return QStringLiteral("bmp"); }

QString PictureOverwriteText(const QString& fileName) {
  return QStringLiteral("Файл с именем") + QChar(13) + fileName + QChar(13) +
         QStringLiteral("уже существует! Записать поверх?");
}

QString PictureWriteErrorText(const QString& fileName, const QString& reason) {
  QString text = QStringLiteral("Не удалось записать файл") + QChar(13) + fileName;
  if (!reason.isEmpty()) text += QChar(13) + reason;
  return text;
}

bool WritePicture(const QImage& image, const QString& fileName, QString* reason,
                  const SafeFileOps& ops) {
  if (!IsPngName(fileName)) return WriteBmp16(image, fileName, reason, ops);
  // The PNG is encoded in memory, so that only complete bytes reach the
  // file, and written like every other file.
  QByteArray bytes;
  bool encoded = false;
  if (!image.isNull()) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    encoded = WritePng(image, buffer);
  }
  if (!encoded) {
    if (reason) *reason = NoPictureReason();
    return false;
  }
  return SafeWriteFile(fileName, bytes, reason, ops);
}

QImage GrabClientArea(QWidget* window) {
  if (!window) return {};
  QRect area = window->rect();
  // The menu bar of a main window is not part of its client area.
  if (auto* main = qobject_cast<QMainWindow*>(window)) {
    QWidget* menu = main->menuWidget();
    if (menu && menu->isVisible()) area.setTop(menu->geometry().bottom() + 1);
  }
  if (area.isEmpty()) return {};
  window->repaint();
  QImage image = window->grab(area).toImage();
  // One bitmap pixel per device pixel, whatever the screen's scale.
  image.setDevicePixelRatio(1.0);
  return image;
}

namespace {

// CRC-32 of the PNG chunks (polynomial 0xEDB88320).
quint32 Crc32(quint32 crc, const uchar* data, qsizetype n) {
  static const auto table = [] {
    std::array<quint32, 256> t{};
    for (quint32 i = 0; i < 256; ++i) {
      quint32 c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (qsizetype i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBE32(uchar* p, quint32 v) {
  p[0] = uchar(v >> 24);
  p[1] = uchar(v >> 16);
  p[2] = uchar(v >> 8);
  p[3] = uchar(v);
}

bool WriteChunk(QIODevice& device, const char* type, const uchar* data, qsizetype n) {
  uchar head[8];
  PutBE32(head, quint32(n));
  std::memcpy(head + 4, type, 4);
  uchar tail[4];
  PutBE32(tail, Crc32(Crc32(0, head + 4, 4), data, n));
  return device.write(reinterpret_cast<const char*>(head), 8) == 8 &&
         (n == 0 || device.write(reinterpret_cast<const char*>(data), n) == n) &&
         device.write(reinterpret_cast<const char*>(tail), 4) == 4;
}

// The rows of the picture as PNG scanlines without filtering: one index per
// pixel when the picture has at most 256 colours (a diagram nearly always
// has), else red, green and blue. Fills `palette` in the first case.
QByteArray Scanlines(const QImage& image, std::vector<QRgb>& palette) {
  const int w = image.width(), h = image.height();
  palette.clear();
  // Indexed: a small open hash of the colours met, the last colour kept.
  std::array<QRgb, 1024> keys{};
  std::array<int, 1024> slots;
  slots.fill(-1);
  QByteArray out(qsizetype(h) * (1 + qsizetype(w)), Qt::Uninitialized);
  bool indexed = true;
  uchar* o = reinterpret_cast<uchar*>(out.data());
  QRgb last = 0;
  int lastIndex = -1;
  for (int y = 0; y < h && indexed; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    *o++ = 0;
    for (int x = 0; x < w; ++x) {
      const QRgb c = line[x] | 0xFF000000u;
      if (c != last || lastIndex < 0) {
        std::size_t k = ((c * 2654435761u) >> 22) & 1023;
        while (slots[k] >= 0 && keys[k] != c) k = (k + 1) & 1023;
        if (slots[k] < 0) {
          if (palette.size() == 256) {
            indexed = false;
            break;
          }
          keys[k] = c;
          slots[k] = int(palette.size());
          palette.push_back(c);
        }
        last = c;
        lastIndex = slots[k];
      }
      *o++ = uchar(lastIndex);
    }
  }
  if (indexed) return out;
  palette.clear();
  out = QByteArray(qsizetype(h) * (1 + 3 * qsizetype(w)), Qt::Uninitialized);
  o = reinterpret_cast<uchar*>(out.data());
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    *o++ = 0;
    for (int x = 0; x < w; ++x) {
      *o++ = uchar(qRed(line[x]));
      *o++ = uchar(qGreen(line[x]));
      *o++ = uchar(qBlue(line[x]));
    }
  }
  return out;
}

}  // namespace

// An opaque picture written by hand rather than through the image writer:
// the writer tries every row filter on every row and compresses hard, five
// to six times the drawing itself for a full-HD diagram. Unfiltered rows,
// indexed when the colours allow it, and the fastest zlib level give a file
// of the same pixels several times faster, and about as small.
bool WritePng(const QImage& source, QIODevice& device) {
  if (source.isNull()) return false;
  QImage image = source.format() == QImage::Format_RGB32 ? source
                                                         : source.convertToFormat(QImage::Format_ARGB32);
  if (image.format() != QImage::Format_RGB32) {
    // A picture that is not wholly opaque keeps its transparency through
    // the image writer.
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(line[x]) != 255) return source.save(&device, "PNG");
    }
  }
  std::vector<QRgb> palette;
  const QByteArray rows = Scanlines(image, palette);
  const QByteArray packed = qCompress(rows, 1);  // 4 bytes of length, then the zlib stream
  if (packed.size() <= 4) return false;
  static const uchar signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  uchar header[13];
  PutBE32(header, quint32(image.width()));
  PutBE32(header + 4, quint32(image.height()));
  header[8] = 8;                         // bits per sample
  header[9] = palette.empty() ? 2 : 3;   // truecolour or indexed
  header[10] = header[11] = header[12] = 0;  // deflate, no filter method, not interlaced
  if (device.write(reinterpret_cast<const char*>(signature), 8) != 8 ||
      !WriteChunk(device, "IHDR", header, 13))
    return false;
  if (!palette.empty()) {
    std::vector<uchar> plte;
    for (QRgb c : palette) plte.insert(plte.end(), {uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c))});
    if (!WriteChunk(device, "PLTE", plte.data(), qsizetype(plte.size()))) return false;
  }
  return WriteChunk(device, "IDAT", reinterpret_cast<const uchar*>(packed.constData()) + 4,
                    packed.size() - 4) &&
         WriteChunk(device, "IEND", nullptr, 0);
}

bool WritePng(const QImage& image, const QString& fileName) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  return WritePng(image, buffer) && SafeWriteFile(fileName, bytes);
}

bool SavePicture(QWidget* window, Dialogs& dialogs, Messages& messages,
                 const QString& initialDir, QString* chosen) {
  if (!window) return false;
  const QString name =
      dialogs.saveFileName(window, PictureFilter(), initialDir, PictureDefaultSuffix());
  if (name.isEmpty()) return false;
  if (chosen) *chosen = name;
  if (QFileInfo::exists(name) &&
      messages.show(MsgKind::Warning, PictureOverwriteText(name), MsgYes | MsgNo) != MsgYes)
    return false;
  const QImage image = GrabClientArea(window);
  QString reason;
  if (!WritePicture(image, name, &reason)) {
    messages.error(PictureWriteErrorText(name, reason));
    return false;
  }
  return true;
}
