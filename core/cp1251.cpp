/*
 * Converts between Windows-1251 bytes and QString through one table for 0x80 to 0xBF and plain
 * arithmetic for the letters above it, and tests whether bytes are valid UTF-8. Decoding accepts
 * every byte, while encoding can fail.
 */
#include "core/cp1251.h"

#include <QStringDecoder>

namespace {

// Windows-1251 from 0x80 to 0xBF; 0xC0..0xFF are U+0410..U+044F in order.
// The unassigned 0x98 stands as the C1 control of the same number, so that
// a text read exactly writes back byte for byte.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// Requires c of at least 0x80, or the table index goes negative. Byte 0xB9 reads entry 57, U+2116.
char16_t HighChar(unsigned char c) {
  return c < 0xC0 ? kCp1251High[c - 0x80] : char16_t(0x0410 + (c - 0xC0));
}

}  // namespace

bool IsValidUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  (void)QString(decoder(bytes));
  // Meaningful only after the conversion to QString above, because the decoder runs at that point.
  return !decoder.hasError();
}

QString DecodeWindows1251Exact(const QByteArray& bytes) {
  QString out;
  out.resize(bytes.size());
  QChar* dst = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // Plain char may be signed, which would make high bytes negative and pass the test for ASCII.
    const auto c = static_cast<unsigned char>(bytes[i]);
    dst[i] = QChar(c < 0x80 ? char16_t(c) : HighChar(c));
  }
  return out;
}

QString DecodeWindows1251(const QByteArray& bytes) {
  QString out = DecodeWindows1251Exact(bytes);
  // Only byte 0x98 decodes to U+0098, so no other character is replaced.
  out.replace(QChar(char16_t(0x0098)), QChar(char16_t(0xFFFD)));
  return out;
}

// On failure `out` keeps the bytes encoded before the rejected character.
bool EncodeWindows1251(const QString& text, QByteArray* out) {
  out->clear();
  out->reserve(text.size());
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u < 0x80) {
      out->append(static_cast<char>(u));
      continue;
    }
    int b = -1;
    // U+0430 gives 0xC0 + 0x20 = 0xE0, and the table search is then skipped.
    if (u >= 0x0410 && u <= 0x044F) b = 0xC0 + (u - 0x0410);
    for (int i = 0; i < 64 && b < 0; ++i)
      if (kCp1251High[i] == u) b = 0x80 + i;
    if (b < 0) return false;
    out->append(static_cast<char>(b));
  }
  return true;
}
