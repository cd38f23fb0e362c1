#pragma once
// Texts of recordings: the 2013 revision writes UTF-8; older recorders wrote
// their code page, which for the users' recordings is Windows-1251 and for
// others mostly ISO-8859-1. A text that is valid UTF-8 is read as UTF-8;
// otherwise Windows-1251 when its letters above 0x7F come in runs, as
// Cyrillic words do, and ISO-8859-1 when they stand alone among Latin
// letters, as accented letters do.

#include <QByteArray>
#include <QString>

#include "core/cp1251.h"

enum class RecordingCodec { Utf8, Windows1251, Latin1 };

RecordingCodec GuessRecordingCodec(const QByteArray& bytes);
QString DecodeRecordingText(const QByteArray& bytes, RecordingCodec codec);
