#pragma once
// The impedance calculation: one pass over every measurement list and the
// formulas of the line load and of the kinds given by voltage, current and
// angle. The conversions between rectangular and polar form and the parse
// of the coefficient edits are in calcbase.h.

#include <QString>
#include <cstdint>

#include "calc/calcbase.h"
#include "calc/calcio.h"
#include "core/messages.h"
#include "model/zamer.h"

class Model;

// Detuning, sensitivity and swings given by U, I, F: Z = U / I, Fz = −F.
void CalcVoltageCurrent(TZamer& z, const ResultRow& row);
// Self-start given by U, I, F with the coefficient ksz:
// Z = U / (√3 · ksz · I), Fz = −F. A ksz of 7e-5 or less clears the results.
void CalcSelfStart(TZamer& z, float ksz, const ResultRow& row);
// Line load given by "U, P, Q" (flagNagrVid 0) or "U, I, F" (otherwise),
// turned by 180 degrees when flagNapr is 8.
void CalcLineLoad(TZamerNagrVL& z, std::uint8_t flagNagrVid, std::uint8_t flagNapr,
                  const ResultRow& row);

// The whole pass: reads the K зам. edits into ZamerListParams, lets the
// window finish a cell being edited, then computes every record of the load
// list in use (by model.FlagAT), self-start, detuning, sensitivity and swings.
// Unknown Priznak, FlagSUM or FlagShZam values are reported once per record.
void CalculateAll(Model& model, CalcEdits& edits, ResultCells& cells, Messages& msg);
