#pragma once
// Changing the offset unit settings and converting the stored offsets and b
// values of every stage so that the characteristics keep their shape.

#include "model/model.h"

// Stores the four unit settings (SmeshEllipse, SmeshPDE, SmeshPDEb,
// SmeshMicro) and converts, for every stage of every protection in list
// order, the values whose unit changed from the model's previous setting:
// - offsets Sm1/Sm3 (ellipse), Sm12/Sm34 (PDE) and Xsm12/Xsm34 (micro)
//   between ohms and percent of Zust (ellipse, PDE) or of X (micro), each only
//   when both the value and its base are present; otherwise it stays;
// - b1..b4 of a PDE stage between percent, ohms and fractions of Zust, each
//   only when present; a conversion to or from ohms without a present Zust
//   makes the value empty (percent <-> fractions needs no base).
// Returns false, touching nothing else, when all four settings are unchanged;
// otherwise returns true. The edit layer makes it an undoable edit.
bool ConvertSmesh(Model& model, int newEllipse, int newPDE, int newPDEb, int newMicro);
