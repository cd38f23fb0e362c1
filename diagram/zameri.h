#pragma once
// The measurements layer: markers, vectors, K зам. circles and labels of the
// shown points of the chosen element.

#include "diagram/risettings.h"
#include "diagram/scale.h"

#include <QString>
#include <cstddef>

class Model;

// Whether the list of `kind` is shown under the flags `f`; `loadKind` is the
// chosen element's load list.
bool ZamerListShown(const DrawFlags& f, int kind, int loadKind);

// A point's label: the list's prefix and, when numbered, its number.
QString ZamerLabelText(const QString& prefix, bool numbered, std::size_t index);

// The gap between a point's marker and its label.
inline int ZamerLabelGap(bool printer) { return printer ? 20 : 2; }

// The radius of a point's K зам. circle, Kzam·|Z| mapped to the target, in
// the target's units before rounding.
double ZamerCircleRadius(const RisContext& ctx, float kzam, float r, float x);

// The layer under the flags `f` (the screen flags or their print twins).
void RisZameri(const RisContext& ctx, const Model& model, const DiagramSettings& s,
               const DrawFlags& f);
