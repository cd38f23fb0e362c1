#pragma once
// Where a point lies against an outline: inside or outside, and its signed
// distance to the boundary (negative inside, positive outside, zero on it).
// Polygons are tested exactly against their edges; an ellipse against the
// exact curve, not a sampled polygon.

#include "geometry/outline.h"

// True when p lies inside the outline or on its boundary. False for an
// outline of shape None.
bool OutlineContains(const StageOutline& o, const RPoint& p);

// Signed distance in ohms from p to the boundary of the outline; NaN for an
// outline of shape None.
double SignedDistance(const StageOutline& o, const RPoint& p);

// Distance from (u, v) to the ellipse u²/a² + v²/b² = 1 (a, b > 0), exact to
// rounding: the nearest point is found by bisection on the one root of the
// normal condition.
double DistanceToEllipse(double a, double b, double u, double v);
