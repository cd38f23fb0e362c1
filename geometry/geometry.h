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
// copies and their outline kinds (one per copy, the same for all three).
//
// What each kind leaves in a copy (X and Rн are the copy's own lengths; the
// polygon orders are those of the drawing; −P is P mirrored through the
// origin; O the origin):
// - Simple: A, TR, TL, and the lower corners BL in P2, BR in P1; the lower
//   edge lies at height Yb and the sides are parallel to the F line.
//   Polygon BL, TL, (A, X), TR, BR.
// - FullDirectional: A; TL on the top at height X (or where the F2 line cuts
//   it, or (0, X)); TR on the top edge (through (A, X) tilted by F3), where the
//   right side or the F1 line ends it; P2 on the F2 line (equal to TL when the
//   F2 line ends the top); P1 on the F1 line where it meets the right side
//   (equal to TR when it cuts the top; (R, 0) without F1).
//   Polygon O, P2, TL, (A, X), TR, P1.
// - FullNonDir: A, TR, TL (left side at height X); P1, P2 are not written.
//   Polygon (A, X), TR, −TL, −(A, X), −TR, TL.
// - FullDirLoad: as FullDirectional plus Yн, Mн, Q (on the load line, at the
//   right side or on the top; TR equals Q in the latter case) and L (at R = Rн
//   on the lower boundary, or where the mirrored load line meets the right
//   side). When L lies on the F1 line or on the R axis, P1 equals L; when it
//   lies on the right side, P1 keeps the corner of the F1 line and the right
//   side. Polygon O, P2, TL, (A, X), TR, Q, (Rн, Yн), (Rн, Mн), L, P1.
// - FullNonDirLoad: as FullNonDir plus Yн, Mн, Q, L. L lies at R = Rн on the
//   right side, or where the mirrored load line meets the right side, or,
//   when that line leaves through the lower edge first, where it crosses that
//   edge: (X / tan FL, −X), left of −TL. Polygon (A, X), TR, Q, (Rн, Yн),
//   (Rн, Mн), L, −TL, −(A, X), −TR, −Q, −(Rн, Yн), −(Rн, Mн), −L, TL; when L
//   lies on the lower edge left of −TL, that corner is cut away and the
//   polygon leaves out −TL and TL.
// Every kind starts from the zone as the intersection of its half-planes: an
// empty F2 (or one not above 90) is the X axis and an empty F1 the R axis, so
// a left side crossing the X axis below the top ends there, and a tilted top
// reaching the R axis (directional) or the lower edge (non-directional; TR on
// that edge and TL its mirror) before the right side ends there. With a load
// cut whose notch leaves through such a tilted top, the corner where the top
// met the right side follows L (CR, CY, Corner).
// A setting or a vertex that is not finite makes the stage impossible. After
// the construction an extended or compressed copy whose edges have crossed
// (no zone) is marked not drawable (ValidRassh, ValidSgat); a main outline
// without a zone makes the stage impossible.
// Fields a kind does not use keep their previous content. Reverse stages are
// built as forward ones; the drawing mirrors them. `smeshMicro` is the unit of Xsm12/Xsm34
// (1 ohms, otherwise percent of X). Sets Valid and returns it.
bool CalcMicro(TShablonMicro& stage, int smeshMicro);

// True when the microprocessor stage takes the full construction (rather than
// the simple parallelogram).
bool MicroUsesFullConstruction(const TShablonMicro& stage);
