#include "recording/textcodec.h"

#include <QStringDecoder>

namespace {

// Windows-1251 from 0x80 to 0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

bool IsValidUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  (void)QString(decoder(bytes));
  return !decoder.hasError();
}

}  // namespace

RecordingCodec GuessRecordingCodec(const QByteArray& bytes) {
  if (IsValidUtf8(bytes)) return RecordingCodec::Utf8;
  // A high byte whose neighbour is a high byte too belongs to a word of a
  // single-byte Cyrillic page; a lone one among ASCII letters to a Latin
  // word with an accent.
  qsizetype high = 0;
  qsizetype inRuns = 0;
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0xC0) continue;  // the letters of both pages lie at 0xC0..0xFF
    ++high;
    const bool before = i > 0 && static_cast<unsigned char>(bytes[i - 1]) >= 0xC0;
    const bool after = i + 1 < n && static_cast<unsigned char>(bytes[i + 1]) >= 0xC0;
    if (before || after) ++inRuns;
  }
  return high > 0 && 2 * inRuns >= high ? RecordingCodec::Windows1251 : RecordingCodec::Latin1;
}

QString DecodeWindows1251(const QByteArray& bytes) {
  QString out;
  out.resize(bytes.size());
  QChar* dst = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80)
      dst[i] = QChar(c);
    else if (c < 0xC0)
      dst[i] = QChar(kCp1251High[c - 0x80]);
    else
      dst[i] = QChar(char16_t(0x0410 + (c - 0xC0)));
  }
  return out;
}

QString DecodeRecordingText(const QByteArray& bytes, RecordingCodec codec) {
  switch (codec) {
    case RecordingCodec::Utf8: return QString::fromUtf8(bytes);
    case RecordingCodec::Windows1251: return DecodeWindows1251(bytes);
    case RecordingCodec::Latin1: break;
  }
  return QString::fromLatin1(bytes);
}
