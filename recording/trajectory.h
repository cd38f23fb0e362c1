#pragma once
// Impedance trajectories of a recording: the loop impedance from the cycle
// phasors of its voltages and currents, one point per sample, in primary or
// secondary ohms.
//
//   phase to earth   Z = Uф / (Iф + k0·3I0)
//   phase to phase   Z = (Uф1 − Uф2) / (Iф1 − Iф2)
//
// 3I0 is the residual-current channel when one is chosen, or else the sum
// of the three phase currents. A point is left out while a phase current of
// the loop is below the threshold, so that the part without load or fault
// current does not run off to infinity.

#include <QString>
#include <array>
#include <vector>

#include "model/trajectory.h"
#include "recording/comtrade.h"
#include "recording/phasor.h"

enum class RecordingLoop { AN, BN, CN, AB, BC, CA };

constexpr std::array<RecordingLoop, 6> kAllRecordingLoops = {RecordingLoop::AN, RecordingLoop::BN,
                                                            RecordingLoop::CN, RecordingLoop::AB,
                                                            RecordingLoop::BC, RecordingLoop::CA};

// "AN", "BC" ...
QString RecordingLoopName(RecordingLoop loop);

// Analog channel indexes (into Recording::analog) of a loop's quantities;
// -1 where none is chosen.
struct LoopChannels {
  std::array<int, 3> voltage = {-1, -1, -1};  // A, B, C
  std::array<int, 3> current = {-1, -1, -1};
  int residual = -1;  // 3I0; -1: the sum of the phase currents
};

struct TrajectoryOptions {
  LoopChannels channels;
  std::vector<RecordingLoop> loops;
  double k0Magnitude = 0.0;
  double k0AngleDeg = 0.0;
  bool primary = true;  // primary ohms, or secondary
  // Transformer ratios primary/secondary; 0 takes each channel's factors
  // from the file.
  double ctRatio = 0.0;
  double vtRatio = 0.0;
  // Least phase current for a point, in amperes on the chosen side.
  double threshold = 0.0;
  double frequency = 0.0;  // 0: the line frequency of the file
  // Treatment of the decaying offset (see phasor.h). The fit and the mimic
  // filter take the line's time constant τ = tan φ / ω, φ the line angle
  // (or the loop's, for a phase-to-earth loop): an offset of a fault fed
  // through the line decays with it. The fit and the estimate work on every
  // channel; the mimic filter on the currents only, the voltages passing
  // the plain filter.
  DcRemoval dc = DcRemoval::Fit;
  double lineAngleDeg = 0.0;  // φ, degrees
};

struct TrajectorySample {
  double time = 0.0;  // seconds from the trigger (the newest sample of the cycle)
  double r = 0.0;     // ohms
  double x = 0.0;
};

struct LoopTrajectory {
  RecordingLoop loop = RecordingLoop::AN;
  std::vector<TrajectorySample> points;
};

// The voltages and currents of the three phases and the residual current
// found by the channels' phase and unit fields (and their names when the
// phase field is empty).
LoopChannels GuessLoopChannels(const Recording& rec);

// Whether a channel measures current (unit ending in A) or voltage (V).
bool IsCurrentChannel(const AnalogChannel& ch);
bool IsVoltageChannel(const AnalogChannel& ch);

// Five per cent of the rated current on the chosen side: the secondary
// factor of the phase current channels when it is a rated 1 A or 5 A,
// times the ratio for primary amperes. Without a rating, five per cent of
// the largest phase current of the recording.
double DefaultThreshold(const Recording& rec, const TrajectoryOptions& options);

// Builds one trajectory per loop of `options`. Refuses, with a Russian
// message, a loop whose channels are not chosen or a recording without a
// usable frequency.
bool BuildTrajectories(const Recording& rec, const TrajectoryOptions& options,
                       std::vector<LoopTrajectory>& out, QString& fault);

// The model's record of one loop's trajectory: its source (station, device,
// file, loop, channels by name, k0, side) and its points in ms from the
// trigger. The name is "<file> <loop>".
Trajectory MakeModelTrajectory(const Recording& rec, const TrajectoryOptions& options, const LoopTrajectory& loop);

// Whether `rec`, read again from the trajectory's file, still is the
// recording `t` was taken from: the same station and device, every channel
// the loop was built from, and a sample at the time of every point. Empty
// when it is; else what differs, in Russian, for a message.
QString RecordingMismatch(const Recording& rec, const Trajectory& t);
