#pragma once
// The axes layer and the comment of the diagram, drawn in the coordinates of
// the R-X plane.

#include <QString>

#include "diagram/risettings.h"
#include "diagram/scale.h"

// The axes, arrows, names, ticks and numbers.
void RisAxis(const RisContext& ctx, const DiagramSettings& s);
// The comment in the top-left corner of the axes' square.
void RisComment(const RisContext& ctx, const DiagramSettings& s, const QString& comment);
