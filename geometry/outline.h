#pragma once
// The outline of one copy of a stage in ohms, as the diagram draws it and as
// the check of detuning and sensitivity tests it: one source for both.
//
// A circle or an ellipse is kept as its exact curve (centre, semi-axes,
// direction of the major axis); the drawing samples it. Every quadrilateral
// kind is a polygon whose vertices are the construction's points in the
// drawing order, with the reverse and non-directional mirrors applied. The
// polygon runs clockwise (y up) and may repeat a vertex where two named points
// of the construction coincide.

#include <cstdint>
#include <vector>

class TBaseStupenData;

struct RPoint {
  double r = 0;
  double x = 0;
  bool operator==(const RPoint&) const = default;
};

// The three outlines of a stage.
enum class StageCopy : std::uint8_t { Main = 0, Rassh = 1, Sgat = 2 };

enum class OutlineShape : std::uint8_t { None, Ellipse, Polygon };

struct StageOutline {
  OutlineShape shape = OutlineShape::None;
  // Ellipse: centre, semi-axis along `angleDeg` (major) and across it
  // (minor); a circle has both equal.
  RPoint centre;
  double semiMajor = 0;
  double semiMinor = 0;
  double angleDeg = 0;
  bool circle = false;  // drawn as a circle (|1 − Kсж.эл.| ≤ ε or non-directional)
  // Polygon: the vertices in the drawing order, clockwise.
  std::vector<RPoint> vertices;
  // End of the line of maximum sensitivity.
  RPoint ref;
};

// The outline of `copy` of a stage of kind 1..3 whose construction has run.
// Shape None for an unknown kind, an invalid stage or a copy that cannot be
// drawn. The extended and compressed copies are returned whatever their
// coefficients; whether they are drawn at all is the drawing's rule.
StageOutline BuildStageOutline(const TBaseStupenData& stage, int kind, StageCopy copy);

// Scale of a circle/ellipse copy: 1, K отст. or 1 / K чувств.
double EllipseCopyScale(const TBaseStupenData& stage, StageCopy copy);

// Points of an ellipse outline (not a circle): four quarter arcs from the
// minor end left of the major direction, clockwise, each quarter holding the
// same number of points with both its ends, the last point equal to the
// first. `unitsPerOhm` is the drawing scale (pixels per ohm at the current
// zoom, or the page's units per ohm): the arcs are sampled so that no chord
// deviates from the true ellipse by more than half a unit, and never with
// fewer than 200 points. Point n/4 is the major end in the direction of the
// major axis, point 3n/4 the far one.
std::vector<RPoint> SampleEllipse(const StageOutline& e, double unitsPerOhm);

// Largest distance of any chord of `points` (a closed run, last = first) from
// the ellipse, in ohms. For tests of the sampling and for the check.
double MaxChordDeviation(const StageOutline& e, const std::vector<RPoint>& points);

// Signed area (positive counter-clockwise) of a closed polygon.
double SignedArea(const std::vector<RPoint>& poly);

// True when the polygon (consecutive repeats ignored) has at least three
// distinct vertices and no two edges meet except neighbours at their common
// vertex. `tol` is the distance under which points count as touching.
bool IsSimplePolygon(const std::vector<RPoint>& poly, double tol);

// True when the copy has a zone: a polygon that is simple and clockwise with
// a positive area, or an ellipse with positive semi-axes. A copy whose edges
// have crossed (the upper edge below the lower) runs counter-clockwise or
// crosses itself and fails.
bool OutlineHasZone(const StageOutline& o);
