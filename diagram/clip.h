#pragma once
// Liang–Barsky clipping of a segment to an axis-aligned box, in the
// parameter of the segment: the part of p(t) = (x0, y0) + t·(dx, dy),
// 0 ≤ t ≤ 1, that lies in xmin ≤ x ≤ xmax, ymin ≤ y ≤ ymax is t0 ≤ t ≤ t1.

#include <algorithm>

struct ClipRange {
  double t0 = 0;
  double t1 = 1;
};

// False when no part of the segment lies in the box.
inline bool ClipSegment(double x0, double y0, double dx, double dy, double xmin, double xmax,
                        double ymin, double ymax, ClipRange& range) {
  auto edge = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) {
      if (r > range.t1) return false;
      range.t0 = std::max(range.t0, r);
    } else {
      if (r < range.t0) return false;
      range.t1 = std::min(range.t1, r);
    }
    return true;
  };
  return edge(-dx, x0 - xmin) && edge(dx, xmax - x0) && edge(-dy, y0 - ymin) &&
         edge(dy, ymax - y0);
}
