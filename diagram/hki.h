#pragma once
// The characteristics layer: every valid stage's main, extended and
// compressed outline with its line of maximum sensitivity and its label.

#include "diagram/risettings.h"
#include "diagram/scale.h"
#include "model/graphprim.h"

class Model;
class TBaseStupenData;

// Sets the target's pen from a line style: colour, width, style by VidStyle.
void SetHkiPen(const RisContext& ctx, const GraphPrimStyle& style);

// The layer; the three flags say which outlines are drawn.
void RisHki(const RisContext& ctx, const Model& model, const DiagramSettings& s, bool main,
            bool rassh, bool sgat);

// The label of stage `stageIndex` of protection `zashitaIndex` (both 0-based).
QString HkiLabel(std::size_t zashitaIndex, std::size_t stageIndex, std::size_t stageCount);
