#pragma once
// Results files (*.rez): the protections with every stage setting, the
// element, the six measurement lists with every record field and the
// list-wide settings, as a versioned JSON document:
//
//   { "format": "movarex-results", "version": 1,
//     "offsetUnits": { "SmeshEllipse", "SmeshPDE", "SmeshPDEb", "SmeshMicro" },
//     "protections": [ { "Name", "Fmch", "stages": [ { "kind": "1" | "2" | "3",
//         "Name", "Napr", "Ksgat", "Krassh", "MainStyle", "RasshStyle",
//         "SgatStyle", "Comment", <settings of the template> } ] } ],
//     "FlagAT": 0 | 1 | 2,
//     "measurements": { "FlagShZam", "FlagSum", "FlagNagrVid", "FlagNapr",
//         "Ksz", "Kt", "Xv", "Xs", "ZamerListParams": [6 objects],
//         "lists": { "NagrATG", "NagrVL", "SZ", "KZ", "Ch", "AhK":
//             { "fields": [column names], "records": [[values of a record]] } } },
//     "checkStages": [ { "list", "record", "stages": [[protection, stage]] } ] }
//   (version 2 only, see WriteCheckStages)
//
// A list is a table: its "fields" name the record fields once, and each
// record is a row of values in that order (the reader goes by the names, so
// a script may reorder the columns). Besides being easy to read, this keeps
// the largest file small and quick to parse: a key per value made up half of
// the text.
//
// Reals are written as the shortest decimal text that reads back as the same
// single-precision value; the empty value is written as null. The outlines
// are not stored: they follow from the settings and are built again after an
// open. "Kt" is the ratio as the engineer typed it, never the working
// reciprocal the calculation may leave behind.
//
// Reading checks the whole document into a separate RezData; the open model
// is touched only by ApplyRezData, after everything was accepted. A file past
// the limits of model/limits.h is refused, most of them before the text is
// parsed, and so is a stage the stage panel could not read back (its value
// rules are those of model/stagerules.h). The keys of the stage settings
// and their order are those of the field rows of model/stagefields.h.
// docs/results-format.md describes every key.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "core/safefile.h"
#include "model/limits.h"
#include "model/model.h"

// The newest version read. A document is written as version 1 unless it
// needs version 2: some point is checked against chosen stages only
// ("checkStages") or the model holds impedance trajectories, written as a
// list "trajectories" after "measurements":
//
//   "trajectories": [ { "Name", "Station", "Device", "FileName", "Loop",
//       "Channels": [texts], "K0Magnitude", "K0AngleDeg", "Primary": 0 | 1,
//       "Style", "Width", "Color", "LabelStepMs",
//       "points": [[TimeMs, R, X], ...] } ]
//
// so that older programs still open every file that uses neither.
inline constexpr int RezFileVersion = 2;

// Everything a results file gives back.
struct RezData {
  // The units the stored offsets and b values are in.
  int SmeshEllipse = SmeshOhm;
  int SmeshPDE = SmeshOhm;
  int SmeshPDEb = SmeshFraction;
  int SmeshMicro = SmeshOhm;
  ZashitaListType ZashitaList;
  std::uint8_t FlagAT = FlagATNone;
  ZamerLists Zameri;
  std::vector<Trajectory> Trajectories;
};

// The document of `model`, as UTF-8 JSON text.
QByteArray RezToJson(const Model& model);

// Checks `model` against the limits a results file can hold and makes its
// document into `text`. Returns the Russian sentence naming the limit the
// model goes beyond (nothing is written then), or an empty text.
QString RezContentFault(const Model& model, QByteArray& text);

// Reads and checks a whole document into `out`. On a fault returns false
// with `fault` set to a Russian description of what is wrong (without the
// file name) and `out` in an unspecified state.
bool RezFromJson(const QByteArray& text, RezData& out, QString& fault);

// Puts the data into the model: the protections (their offsets converted
// from the file's units into the model's, as the offset units dialog does),
// CurZashita 0, FlagAT and the measurement lists with their settings. The
// outlines are left to the construction; RezFileName and FlagModified to the
// caller.
void ApplyRezData(Model& model, RezData&& data);

// The calls that put the bytes on the disk; the seam a test replaces to make
// a write or the flush to the disk fail (see SafeWriteFile).
using RezWriteStep = SafeFileOps;

// Writes the model to `fileName` atomically (SafeWriteFile): a temporary file
// in the same folder, renamed over the old one only when every write and the
// flush succeeded. A model past a limit of model/limits.h is not written. A
// link to a regular file is followed; a folder, a device or a link to one is
// refused. On failure returns false with `error` set to the Russian message
// naming the file and the reason; an old file stays as it was.
bool SaveRezData(const Model& model, const QString& fileName, QString& error,
                 const RezWriteStep& write = {});

// Reads `fileName` into `out`. On failure returns false with `error` set to
// the Russian message naming the file and the fault.
bool LoadRezData(const QString& fileName, RezData& out, QString& error);
