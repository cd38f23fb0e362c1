#pragma once
// The reduction of a channel to one vertical stroke per pixel column: the
// least and the greatest sample whose time falls into the column, so that
// 100 000 samples draw as a few hundred strokes and no peak is lost.

#include <vector>

struct ColumnRange {
  float lo = 1.0f;  // lo > hi: no sample in the column
  float hi = 0.0f;
  bool Empty() const { return lo > hi; }
};

// Columns of equal width over the times [t0, t1); `times` ascending,
// `values` NaN where missing (skipped). `out` is resized to `columns`.
void ReduceMinMax(const std::vector<double>& times, const std::vector<double>& values, double t0, double t1,
                  int columns, std::vector<ColumnRange>& out);
