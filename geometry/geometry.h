#pragma once
// Construction of the stage outlines in the R-X plane.
//
// From the settings of each stage the construction computes the outline
// points (in ohms per phase) and stores them in the stage record, or marks
// the outline as impossible (Valid = 0). Every derived value is kept in the
// single-precision field of the record; intermediate values are worked in
// double and later steps read the stored fields back, as the records hold
// them.

#include "core/messages.h"
#include "model/model.h"

// Threshold of the geometric tests (also the presence threshold).
inline constexpr double kGeomEps = 7.0e-5;

// Runs the construction for every stage of every protection, in list order.
// Each stage's Valid is set to 1 first; the construction of its kind may
// clear it. Stages whose kind code is not 1, 2 or 3 (or whose record does not
// match its code) are left as they are apart from Valid.
void CalcHkiGeometry(Model& model, Messages& msg);

// Circle or ellipse stage. `smeshEllipse` is the unit of Sm1/Sm3 (1 ohms,
// otherwise percent of Zust). Sets Valid and returns it. A direction outside
// 1..3 shows "Неизвестное значение направленности"; the stage then keeps what
// was computed up to that point (tip and offset point) and stays valid.
bool CalcEllipse(TShablonEllipse& stage, int smeshEllipse, Messages& msg);

// PDE quadrilateral: the main, extended and compressed copies. `smeshPDE` is
// the unit of Sm12/Sm34 (1 ohms, otherwise percent of Zust), `smeshPDEb` the
// unit of b1..b4 (0 percent of Zust, 1 ohms, otherwise fractions of Zust).
// Sets Valid and returns it.
bool CalcPDE(TShablonPDE& stage, int smeshPDE, int smeshPDEb);

// Microprocessor quadrilateral: scaled lengths of the two copies, the three
// copies and their outline kinds. `smeshMicro` is the unit of Xsm12/Xsm34
// (1 ohms, otherwise percent of X). Sets Valid and returns it.
bool CalcMicro(TShablonMicro& stage, int smeshMicro);

// True when the microprocessor stage takes the full construction (rather than
// the simple parallelogram).
bool MicroUsesFullConstruction(const TShablonMicro& stage);
