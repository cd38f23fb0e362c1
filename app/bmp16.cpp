/*
 * Builds a complete BMP file in memory, then hands it to SafeWriteFile. The encoder appends each
 * field in file order through two little-endian helpers, so the order of the calls is the file
 * layout. An empty result stands for a null picture, which the writer turns into the reason text.
 */
#include "app/bmp16.h"

#include <QFile>
#include <QImage>
#include <cstdint>

namespace {

// The shifts put the low byte first on any host: 0xF800 is written as 00 F8.
void put16(QByteArray& out, std::uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}

void put32(QByteArray& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kMasksSize = 12;
constexpr std::uint32_t kBiBitfields = 3;

}  // namespace

QByteArray EncodeBmp16(const QImage& source) {
  if (source.isNull()) return {};
  // Qt's own conversion rounds each channel to 5, 6 and 5 bits.
  const QImage image = source.convertToFormat(QImage::Format_RGB16);
  const std::uint32_t width = static_cast<std::uint32_t>(image.width());
  const std::uint32_t height = static_cast<std::uint32_t>(image.height());
  // Rounds up to a multiple of four: width 3 gives (6 + 3) / 4 * 4 = 8, two bytes of padding;
  // width 4 gives 8 and none.
  const std::uint32_t rowBytes = (width * 2 + 3) / 4 * 4;
  const std::uint32_t dataOffset = kFileHeaderSize + kInfoHeaderSize + kMasksSize;
  const std::uint32_t dataSize = rowBytes * height;

  QByteArray out;
  out.reserve(static_cast<qsizetype>(dataOffset + dataSize));
  // BITMAPFILEHEADER
  out.append("BM", 2);
  put32(out, dataOffset + dataSize);
  put32(out, 0);
  put32(out, dataOffset);
  // BITMAPINFOHEADER; a positive height means the rows run bottom-up.
  put32(out, kInfoHeaderSize);
  put32(out, width);
  put32(out, height);
  put16(out, 1);   // planes
  put16(out, 16);  // bits per pixel
  put32(out, kBiBitfields);
  put32(out, dataSize);
  put32(out, 3780);  // 96 dpi in pixels per metre
  put32(out, 3780);
  put32(out, 0);
  put32(out, 0);
  // Channel masks: red, green, blue.
  put32(out, 0xF800);
  put32(out, 0x07E0);
  put32(out, 0x001F);

  // y is signed so that the loop can end: an unsigned one would wrap after row 0.
  for (int y = static_cast<int>(height) - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const std::uint16_t*>(image.constScanLine(y));
    for (std::uint32_t x = 0; x < width; ++x) put16(out, line[x]);
    for (std::uint32_t pad = width * 2; pad < rowBytes; ++pad) out.append('\0');
  }
  return out;
}

QString NoPictureReason() { return QStringLiteral("нет изображения для записи"); }

bool WriteBmp16(const QImage& image, const QString& fileName, QString* reason,
                const SafeFileOps& ops) {
  const QByteArray bytes = EncodeBmp16(image);
  // The headers and masks alone take 66 bytes, so only a null image gives an empty array.
  if (bytes.isEmpty()) {
    if (reason) *reason = NoPictureReason();
    return false;
  }
  return SafeWriteFile(fileName, bytes, reason, ops);
}
