/*
 * Condenses a sampled signal into the lowest and highest value per column in a single pass over
 * the requested time window.
 */
#include "recording/waveform.h"

#include <algorithm>
#include <cmath>

void ReduceMinMax(const std::vector<double>& times, const std::vector<double>& values, double t0, double t1,
                  int columns, std::vector<ColumnRange>& out) {
  out.assign(std::size_t(std::max(columns, 0)), ColumnRange{});
  if (columns <= 0 || !(t1 > t0) || times.size() != values.size()) return;
  const double perColumn = double(columns) / (t1 - t0);
  auto k = std::size_t(std::lower_bound(times.begin(), times.end(), t0) - times.begin());
  for (; k < times.size() && times[k] < t1; ++k) {
    const double v = values[k];
    if (std::isnan(v)) continue;
    // Rounding can carry a time just below t1 up to `columns`, one past the end. With 10 columns
    // over 0..1 s, 0.35 s falls into column 3.
    const int c = std::min(columns - 1, int((times[k] - t0) * perColumn));
    ColumnRange& r = out[std::size_t(c)];
    const float f = float(v);
    if (r.Empty()) {
      r.lo = r.hi = f;
    } else {
      r.lo = std::min(r.lo, f);
      r.hi = std::max(r.hi, f);
    }
  }
}
