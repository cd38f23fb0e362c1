#pragma once
// Texts of files that other programs wrote: UTF-8, or the single-byte
// Cyrillic code page Windows-1251 of older Windows programs.

#include <QByteArray>
#include <QString>

// True when `bytes` is UTF-8 without a fault (an empty text is).
bool IsValidUtf8(const QByteArray& bytes);
// `bytes` read as Windows-1251 (the unassigned 0x98 becomes U+FFFD).
QString DecodeWindows1251(const QByteArray& bytes);
// The same, each byte one character, 0x98 kept as U+0098: what
// EncodeWindows1251 writes back byte for byte.
QString DecodeWindows1251Exact(const QByteArray& bytes);
// `text` in Windows-1251 into `out`; false when a character has no place
// in it.
bool EncodeWindows1251(const QString& text, QByteArray* out);
