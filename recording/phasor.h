#pragma once
// Phasors of a recorded channel by a full-cycle Fourier filter at the
// nominal frequency, the window sliding one sample at a time, as relays
// measure. The phasor at a sample is that of the cycle ending there (RMS,
// against the common time origin of the recording, so that phasors of
// different channels divide into impedances). A window that would reach
// across a change of the sampling rate, or holds a missing sample, gives
// no phasor.
//
// The full-cycle filter passes a decaying DC offset partly. Three remedies:
//
// - a least-squares fit over the cycle of a sine of the nominal frequency
//   and an offset decaying with a given time constant τ
//   (DcRemoval::Fit): exact for such an offset, and the least noisy of the
//   three, about 1.3 times the plain filter's noise; a τ that differs from
//   the offset's leaves a small part of it. It needs no sample beyond the
//   cycle.
// - the mimic filter of relays, y = x + τ·dx/dt (by the backward
//   difference), whose zero cancels an offset decaying with the time
//   constant τ exactly; τ is that of the protected line, L/R = tan φ / ω,
//   and the filter's gain and phase at the nominal frequency are divided
//   out again. Noise near the fundamental passes as through the plain filter.
// - an estimate of the offset (DcRemoval::Estimate): over one cycle
// the fundamental sums to zero, so the plain sums of two windows one
// sample apart are the offset's alone, and their ratio is its decay per
// sample; from that its share of the Fourier sum is known in closed form
// and subtracted. It needs no time constant, but noise on the two samples
// in which the windows differ moves the decay estimate, so the result is
// noisier by about τ / T than the plain filter's.
//
// These two need one sample more than a cycle, and both take their
// result from the difference of the first and last samples, so that noise
// on those two comes through much amplified.

#include <complex>
#include <vector>

#include "recording/comtrade.h"

using Phasor = std::complex<double>;

// The rotating factor e^(-jωt) of every sample, shared by all channels.
struct PhasorBasis {
  double frequency = 0.0;
  std::vector<Phasor> turn;
  // Samples per cycle in each segment of the recording (0: too few).
  std::vector<int> window;
};

PhasorBasis MakePhasorBasis(const Recording& rec, double frequency);

// One phasor per sample of `values` (of `rec`), NaN where there is none.
// `skew` (seconds) is the channel's lag behind the sample time.
enum class DcRemoval { None, Fit, Mimic, Estimate };

struct DcFilter {
  DcRemoval kind = DcRemoval::None;
  double tau = 0.0;  // seconds, for the fit and the mimic filter
};

std::vector<Phasor> CyclePhasors(const Recording& rec, const PhasorBasis& basis,
                                 const std::vector<double>& values, double skew, const DcFilter& dc);

inline bool IsPhasor(const Phasor& p) { return !std::isnan(p.real()); }
