#pragma once
// The limits of what a model may hold: how many protections, stages and
// records, and how long each text may be. The editors refuse or cut what
// goes beyond them (with a message), the results file's writer refuses to
// write a model past them and its reader refuses a file past them, so that
// everything the program saves can be opened again.

#include <QString>
#include <QtGlobal>

class Model;

// Protections in a model (the current protection was once an 8-bit index).
inline constexpr int MaxProtections = 255;
// Stages of one protection's characteristic.
inline constexpr int MaxStagesPerProtection = 10;
// Records of one measurement list (the count dialog takes three digits).
inline constexpr int MaxRecordsPerList = 999;

// Characters of the texts, each field on its own.
inline constexpr int MaxProtectionNameLength = 255;  // TZashita::Name
inline constexpr int MaxStageNameLength = 255;       // TBaseStupenData::Name
inline constexpr int MaxStageCommentLength = 255;    // the stage panel's "Комментарий:"
inline constexpr int MaxPriznakTextLength = 255;     // TZamer::PriznakText
inline constexpr int MaxZamerCommentLength = 1000;   // a measurement's "Комментарий"
// The texts of a trajectory's source: its name, the recording's station,
// device, file name and channel names.
inline constexpr int MaxTrajectoryTextLength = 1000;

// The largest results file the reader takes. The largest model the limits
// allow, every text at its full length in three-byte UTF-8 characters, is
// written in about 27 MB; a file beyond this is refused before it is read.
inline constexpr qint64 MaxRezFileBytes = 32LL * 1024 * 1024;
inline constexpr int MaxRezFileMegabytes = int(MaxRezFileBytes / (1024 * 1024));

// The first limit `model` goes beyond, as a Russian sentence that names the
// limit and where it is broken ("Характеристика 3: комментарий ступени 1
// длиннее 255 символов."); empty when the model is within every limit.
QString ModelLimitFault(const Model& model);

// Russian sentences of a text too long and a count too large, shared by the
// editors and the file.
QString TextTooLongText(const QString& what, int limit);
QString TooManyText(const QString& what, int limit);
