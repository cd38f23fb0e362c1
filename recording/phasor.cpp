#include "recording/phasor.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

const Phasor kNone(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());

// Least-squares weights over a window of n samples for the model
// x[k] = a·cos(θk) + b·sin(θk) + c·r^k: row w with a − jb = Σ w[k]·x[k].
std::vector<Phasor> FitWeights(int n, double theta, double r) {
  std::vector<double> f[3];
  for (int k = 0; k < n; ++k) {
    f[0].push_back(std::cos(theta * k));
    f[1].push_back(std::sin(theta * k));
    f[2].push_back(std::pow(r, k));
  }
  double g[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < n; ++k) s += f[i][std::size_t(k)] * f[j][std::size_t(k)];
      g[i][j] = s;
    }
  // the inverse of the 3×3 normal matrix by cofactors
  const double c00 = g[1][1] * g[2][2] - g[1][2] * g[2][1];
  const double c01 = g[1][2] * g[2][0] - g[1][0] * g[2][2];
  const double c02 = g[1][0] * g[2][1] - g[1][1] * g[2][0];
  const double det = g[0][0] * c00 + g[0][1] * c01 + g[0][2] * c02;
  std::vector<Phasor> w(static_cast<std::size_t>(n));
  if (!(std::abs(det) > 1e-300)) return {};
  double inv[3][3];
  inv[0][0] = c00 / det;
  inv[1][0] = c01 / det;
  inv[2][0] = c02 / det;
  inv[0][1] = (g[0][2] * g[2][1] - g[0][1] * g[2][2]) / det;
  inv[1][1] = (g[0][0] * g[2][2] - g[0][2] * g[2][0]) / det;
  inv[2][1] = (g[0][1] * g[2][0] - g[0][0] * g[2][1]) / det;
  inv[0][2] = (g[0][1] * g[1][2] - g[0][2] * g[1][1]) / det;
  inv[1][2] = (g[0][2] * g[1][0] - g[0][0] * g[1][2]) / det;
  inv[2][2] = (g[0][0] * g[1][1] - g[0][1] * g[1][0]) / det;
  for (int k = 0; k < n; ++k) {
    double a = 0, b = 0;
    for (int j = 0; j < 3; ++j) {
      a += inv[0][j] * f[j][std::size_t(k)];
      b += inv[1][j] * f[j][std::size_t(k)];
    }
    w[std::size_t(k)] = Phasor(a, -b);
  }
  return w;
}

}  // namespace

PhasorBasis MakePhasorBasis(const Recording& rec, double frequency) {
  PhasorBasis b;
  b.frequency = frequency;
  const double w = 2.0 * std::numbers::pi * frequency;
  b.turn.resize(rec.times.size());
  for (std::size_t k = 0; k < rec.times.size(); ++k) b.turn[k] = std::polar(1.0, -w * rec.times[k]);
  for (const SampleSegment& s : rec.segments) {
    const double n = frequency > 0 ? s.rate / frequency : 0.0;
    b.window.push_back(n >= 4.0 && n < 1e6 ? int(std::lround(n)) : 0);
  }
  return b;
}

std::vector<Phasor> CyclePhasors(const Recording& rec, const PhasorBasis& basis,
                                 const std::vector<double>& values, double skew, const DcFilter& dc) {
  const bool removeDecayingDc = dc.kind == DcRemoval::Estimate;
  const bool mimic = dc.kind == DcRemoval::Mimic && dc.tau > 0;
  const bool extra = dc.kind == DcRemoval::Mimic || dc.kind == DcRemoval::Estimate;
  const bool fit = dc.kind == DcRemoval::Fit && dc.tau > 0;
  std::vector<Phasor> out(values.size(), kNone);
  const double w = 2.0 * std::numbers::pi * basis.frequency;
  const Phasor unskew = std::polar(1.0, -w * skew);
  // Prefix sums over each segment: of x·e^(-jωt), of x, and of the missing
  // samples, so that every window is a difference of two entries.
  std::vector<Phasor> fourier;
  std::vector<double> plain;
  std::vector<int> missing;
  for (std::size_t s = 0; s < rec.segments.size(); ++s) {
    const SampleSegment& seg = rec.segments[s];
    const int n = basis.window[s];
    if (n == 0 || seg.count < n + (extra ? 1 : 0)) continue;
    const std::size_t m = std::size_t(seg.count);
    if (fit) {
      const double theta = w / seg.rate;
      const std::vector<Phasor> weights = FitWeights(n, theta, std::exp(-1.0 / (dc.tau * seg.rate)));
      if (weights.empty()) continue;
      const double* x = values.data() + seg.first;
      for (std::size_t i = std::size_t(n) - 1; i < m; ++i) {
        const std::size_t lo = i + 1 - std::size_t(n);
        Phasor sum;
        bool gone = false;
        for (std::size_t k = 0; k < std::size_t(n); ++k) {
          const double v = x[lo + k];
          gone |= std::isnan(v);
          sum += weights[k] * v;
        }
        // a − jb is the peak phasor at the window's first sample
        if (!gone) out[std::size_t(seg.first) + i] = sum * basis.turn[std::size_t(seg.first) + lo] * unskew / std::numbers::sqrt2;
      }
      continue;
    }
    fourier.assign(m + 1, Phasor());
    plain.assign(m + 1, 0.0);
    missing.assign(m + 1, 0);
    // The mimic filter y[k] = (1 + τ/Δt)·x[k] − (τ/Δt)·x[k−1]; its first
    // sample has no predecessor and is left out.
    const double q = mimic ? dc.tau * seg.rate : 0.0;
    for (std::size_t i = 0; i < m; ++i) {
      const std::size_t k = std::size_t(seg.first) + i;
      const double x = !mimic ? values[k] : i == 0 ? std::nan("") : (1 + q) * values[k] - q * values[k - 1];
      const bool gone = std::isnan(x);
      fourier[i + 1] = fourier[i] + (gone ? Phasor() : x * basis.turn[k]);
      plain[i + 1] = plain[i] + (gone ? 0.0 : x);
      missing[i + 1] = missing[i] + (gone ? 1 : 0);
    }
    const double theta = w / seg.rate;
    const Phasor step = std::polar(1.0, -theta);
    const double scale = std::numbers::sqrt2 / n;
    const std::size_t first = std::size_t(n) - 1 + (extra ? 1 : 0);
    // the mimic filter's gain at the nominal frequency
    const Phasor gain = mimic ? (1 + q) - q * step : Phasor(1.0);
    const Phasor correction = unskew / gain;
    for (std::size_t i = first; i < m; ++i) {
      // the window of the cycle ending at sample i: i+1-n .. i
      const std::size_t lo = i + 1 - std::size_t(n);
      const std::size_t from = removeDecayingDc ? lo - 1 : lo;
      if (missing[i + 1] - missing[from] != 0) continue;
      Phasor sum = fourier[i + 1] - fourier[lo];
      if (removeDecayingDc) {
        const double later = plain[i + 1] - plain[lo];
        const double earlier = plain[i] - plain[lo - 1];
        if (earlier != 0.0) {
          const double r = later / earlier;
          // A decay outside 0..1 is no offset but noise or a change
          // inside the window; such a window is left as it is.
          if (r >= 0.0 && r < 1.0) {
            const double start = later * (1.0 - r) / (1.0 - std::pow(r, n));
            const Phasor ratio = r * step;
            const Phasor offset =
                start * basis.turn[std::size_t(seg.first) + lo] * (1.0 - std::pow(ratio, n)) / (1.0 - ratio);
            sum -= offset;
          }
        }
      }
      out[std::size_t(seg.first) + i] = scale * sum * correction;
    }
  }
  return out;
}
