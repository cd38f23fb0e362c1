#include "recording/textcodec.h"

#include "core/cp1251.h"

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

QString DecodeRecordingText(const QByteArray& bytes, RecordingCodec codec) {
  switch (codec) {
    case RecordingCodec::Utf8: return QString::fromUtf8(bytes);
    case RecordingCodec::Windows1251: return DecodeWindows1251(bytes);
    case RecordingCodec::Latin1: break;
  }
  return QString::fromLatin1(bytes);
}
