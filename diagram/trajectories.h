#pragma once
// The trajectories layer: each impedance trajectory of a recording as a
// polyline in its own line style, colour and width, a dot at every step,
// time labels (ms from the trigger) at the trajectory's label step and an
// arrow at its end showing the direction of travel.

#include <QStringList>

#include "diagram/risettings.h"
#include "diagram/scale.h"

class Model;

void RisTrajectories(const RisContext& ctx, const Model& model, const DiagramSettings& s, const DrawFlags& f);

// The indexes of the points that get a time label for `stepMs`: the first
// point at or after each multiple of the step, from the first point on.
std::vector<std::size_t> TrajectoryLabelPoints(const std::vector<float>& timesMs, float stepMs);

// The lines of the source-data text for the trajectories: a heading and
// the name, source and time span of each; nothing without trajectories.
void InfoTrajectories(const Model& model, QStringList& lines);

// The trajectory whose lines in the source-data text `lines` (as
// InfoTrajectories wrote them for `model`) include line `line`; -1 for a
// line of none.
int TrajectoryAtInfoLine(const Model& model, const QStringList& lines, int line);
