#pragma once
// The impedance calculation: one pass over every measurement list, the two
// conversions between rectangular and polar form, and the formulas of the
// line load and of the kinds given by voltage, current and angle.

#include <QString>
#include <cstdint>

#include "calc/calcio.h"
#include "core/messages.h"
#include "model/zamer.h"

class Model;

// Converts a coefficient text to a real, silently. False (and `value` set
// to the empty value) when the text is not a number or overflows a float.
bool ParseReal(const QString& text, float& value);

// R and X from Z and Fz; clears R and X when Z or Fz is empty.
void PolarToRect(TZamer& z, const ResultRow& row);
// Z and Fz from R and X; clears Z and Fz when R or X is empty.
void RectToPolar(TZamer& z, const ResultRow& row);
// Empties R, X, Z, Fz and their cells; clears Calculated and Shown.
void ClearResults(TZamer& z, const ResultRow& row);

// Turns a load point by 180 degrees (the protection directed into the network).
float TurnBy180(float fz);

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
