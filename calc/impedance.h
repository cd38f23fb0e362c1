#pragma once
// The impedance calculation: one pass over every measurement list and the
// formulas of the line load and of the kinds given by voltage, current and
// angle. The conversions between rectangular and polar form and the parse
// of the coefficient edits are in calcbase.h. Results go into the records
// only (R, X, Z, Fz, Calculated, Shown).

#include <QString>
#include <cstdint>

#include "calc/calcbase.h"
#include "calc/calcio.h"
#include "core/messages.h"
#include "model/zamer.h"

class Model;

// Detuning, sensitivity and swings given by U, I, F: Z = U / I, Fz = −F.
CalcResult CalcVoltageCurrent(TZamer& z);
// Self-start given by U, I, F with the coefficient ksz:
// Z = U / (√3 · ksz · I), Fz = −F. A ksz of 7e-5 or less clears the results.
CalcResult CalcSelfStart(TZamer& z, float ksz);
// Line load given by "U, P, Q" (flagNagrVid 0) or "U, I, F" (otherwise),
// turned by 180 degrees when flagNapr is 8.
CalcResult CalcLineLoad(TZamerNagrVL& z, std::uint8_t flagNagrVid, std::uint8_t flagNapr);

// The whole pass ("Расчет"): reads the K зам. edits into ZamerListParams,
// lets the window finish a cell being edited, then computes every record of
// the load list in use (by model.FlagAT), self-start, detuning, sensitivity
// and swings. Unknown Priznak, FlagSUM or FlagShZam values are reported once
// per record. The autotransformer parameters and "К самоз." read from the
// edits are stored into the lists; an unreadable "К самоз." leaves the
// self-start points as they were.
void CalculateAll(Model& model, CalcEdits& edits, Messages& msg);

// The silent calculation after an edit: the records computed again from
// their inputs and the coefficients the lists hold ("Кт" as entered, Xв, Хс,
// К самоз.), with no message, leaving the lists' settings as they are. A
// record that cannot be computed gets empty results (also for a "К самоз."
// not given); the result says why.
CalcResult RecalculateRecord(ZamerLists& lists, int kind, std::size_t index);
void RecalculateList(ZamerLists& lists, int kind);
// Why the silent calculation cannot compute the record (worked out on a
// copy; the record and the lists stay as they are). None when it can.
CalcResult RecordFault(const ZamerLists& lists, int kind, const TZamer& z);
