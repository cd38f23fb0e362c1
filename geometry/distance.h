#pragma once
// Where a point lies against an outline: inside or outside, and its signed
// distance to the boundary (negative inside, positive outside, zero on it).
// Polygons are tested exactly against their edges; an ellipse against the
// exact curve, not a sampled polygon.

#include <vector>

#include "geometry/outline.h"

// An outline made ready for many points: edge vectors and their lengths, or
// the ellipse frame, worked out once.
class PreparedOutline {
 public:
  PreparedOutline() = default;
  explicit PreparedOutline(const StageOutline& o);
  // Made ready for `o` again, in the storage it holds.
  void Assign(const StageOutline& o);
  bool Empty() const { return shape_ == OutlineShape::None; }
  bool Contains(const RPoint& p) const;
  // Negative inside, positive outside; NaN when empty.
  double SignedDistance(const RPoint& p) const;
  // The same for n points given by columns r[] and x[], into out[]; the
  // loops run over the points, several at a time.
  void SignedDistances(const double* r, const double* x, std::size_t n, double* out) const;
  // The same for points given in ascending order of x[] (finite): a polygon
  // then counts edge crossings only for the run of points within the span
  // of its heights, the others lying outside it with none to count. The
  // same bits as SignedDistances.
  void SignedDistancesByX(const double* r, const double* x, std::size_t n, double* out) const;
  // Containment of n points into out[] (1 inside, 0 outside).
  void ContainsMany(const double* r, const double* x, std::size_t n, unsigned char* out) const;
  // The reach of the zone along the ray from the origin through dir (not
  // the origin itself): the farthest distance from the origin of a point of
  // that ray inside the zone or on its boundary, in ohms; 0 when the ray
  // misses the zone (and for an empty outline). Exact intersections of the
  // ray with the edges, or with the ellipse in closed form.
  double RayReach(const RPoint& dir) const;

 private:
  // Distance to the boundary and whether p is inside (or on it).
  double PolygonDistance(const RPoint& p, bool& inside) const;
  bool PolygonContains(const RPoint& p) const;
  void ToFrame(const RPoint& p, double& u, double& v) const;

  OutlineShape shape_ = OutlineShape::None;
  struct Edge {
    double r, x;    // start
    double dr, dx;  // to the end
    double inv;     // 1 / length², 0 for a repeated vertex
  };
  std::vector<Edge> edges_;
  // The same by columns, for the loop of the distances: starts r, x, then
  // the vectors r, x, then 1 / length², edges_.size() values each.
  std::vector<double> cols_;
  // What the loop over the points needs of each edge, each value four times
  // over (one register's worth): start, vector, 1 / length², the span of its
  // heights, and the vector signed by the direction it runs in.
  std::vector<double> lanes_;
  // The span of the edges' heights as the crossing test takes them: no edge
  // counts a point below spanLo_ or at or above spanHi_.
  double spanLo_ = 1e308, spanHi_ = -1e308;
  double minR_ = 1e308, maxR_ = -1e308, minX_ = 1e308, maxX_ = -1e308;  // bounding box
  double cr_ = 0, cx_ = 0, cos_ = 1, sin_ = 0, a_ = 0, b_ = 0;
};

// True when p lies inside the outline. A point exactly on a polygon's edge
// may fall to either side (SignedDistance is 0 there). False for an outline
// of shape None.
bool OutlineContains(const StageOutline& o, const RPoint& p);

// Signed distance in ohms from p to the boundary of the outline; NaN for an
// outline of shape None.
double SignedDistance(const StageOutline& o, const RPoint& p);

// Distance from (u, v) to the ellipse u²/a² + v²/b² = 1 (a, b > 0), exact to
// rounding: the nearest point on the curve itself, not on a sampling.
double DistanceToEllipse(double a, double b, double u, double v);

// The loops over many points (SignedDistances, SignedDistancesByX,
// ContainsMany, and the check's judging of its cells) are built for AVX2 and
// for the baseline x86-64 instruction set; the AVX2 build runs where the
// processor has it. Both do the same operations in the same order, without
// fused multiply-add, so they give the same bits: forcing the baseline lets
// a test compare the two on one machine.
void ForceBaselinePointLoops(bool force);
// Whether the AVX2 build runs: the processor has AVX2 and the baseline is
// not forced.
bool Avx2PointLoops();
