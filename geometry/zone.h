#pragma once
// The zone of a stage copy by its definition, independent of the vertex
// construction: the intersection of the half-planes that the settings' sides
// and lines define, less the notches of a load cut (and less the wedge outside
// F1 and F2 when they span more than a half turn); for a PDE stage the
// quadrilateral of its corners, each on its edge at its own abscissa; or the
// exact ellipse. It serves as the reference against which the outline
// construction and the point checks are tested.

#include <vector>

#include "geometry/outline.h"

class TBaseStupenData;

// a·r + b·x ≤ c.
struct HalfPlane {
  double a = 0, b = 0, c = 0;
  bool Contains(const RPoint& p, double tol = 0) const { return a * p.r + b * p.x <= c + tol; }
};

// Units of the stored offsets and b values (the offset unit settings).
struct OutlineUnits {
  int smeshEllipse = 1;
  int smeshPDE = 1;
  int smeshPDEb = 2;
  int smeshMicro = 1;
};

struct ReferenceZone {
  bool ellipse = false;
  // Ellipse: centre, semi-axes and direction of the major axis.
  RPoint centre;
  double semiMajor = 0, semiMinor = 0, angleDeg = 0;
  // Polygon kinds: the zone is every point inside all `planes` and inside
  // none of the `notches` (each notch itself an intersection of half-planes).
  std::vector<HalfPlane> planes;
  // A PDE quadrilateral is not always convex: its zone is the simple
  // polygon of its corners instead (clockwise), when this is not empty.
  std::vector<RPoint> polygon;
  std::vector<std::vector<HalfPlane>> notches;

  bool Contains(const RPoint& p) const;
  // The corner polygon bounds a zone when it runs clockwise without
  // crossing itself; upper and lower edges that have crossed leave none.
  bool PolygonIsZone() const;
  double Area() const;
};

// The zone of `copy` of a stage of kind 1..3 from its settings. Meant for
// stages whose construction found them possible.
ReferenceZone BuildReferenceZone(const TBaseStupenData& stage, int kind, StageCopy copy,
                                 const OutlineUnits& units);

// The convex polygon left of a clockwise box of half size `extent` after
// cutting it by every plane (Sutherland–Hodgman), clockwise.
std::vector<RPoint> ClipByPlanes(const std::vector<HalfPlane>& planes, double extent);
