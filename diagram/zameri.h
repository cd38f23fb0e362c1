#pragma once
// The measurements layer: markers, vectors, K зам. circles and labels of the
// shown points of the chosen element.

#include "diagram/risettings.h"
#include "diagram/scale.h"

class Model;

// The layer under the flags `f` (the screen flags or their print twins).
void RisZameri(const RisContext& ctx, const Model& model, const DiagramSettings& s,
               const DrawFlags& f);
