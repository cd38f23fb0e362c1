#pragma once
// Impedance trajectories taken from recordings: where the measured loop
// impedance went during a fault or a swing, point by point, with the
// recording and the loop it came from. Kept in the results file (from
// version 2) with its computed points, not the recording's samples.

#include <QString>
#include <QStringList>
#include <vector>

struct TrajectoryPoint {
  float TimeMs = 0.0f;  // from the recording's trigger
  float R = 0.0f;       // ohms
  float X = 0.0f;

  bool operator==(const TrajectoryPoint&) const = default;
};

struct Trajectory {
  QString Name;      // shown in the source-data panel
  QString Station;   // of the recording
  QString Device;
  QString FileName;  // the recording's file as it was opened
  QString Loop;      // "AN", "BN", "CN", "AB", "BC" or "CA"
  // The channels the loop was built from, by their names in the recording:
  // the voltages, the currents and the residual current (or "ΣI" when it
  // was summed).
  QStringList Channels;
  float K0Magnitude = 0.0f;
  float K0AngleDeg = 0.0f;
  bool Primary = true;  // primary ohms, or secondary
  // Drawing: the line style code, width and colour (0x00BBGGRR) of the
  // polyline, and the step of its time labels in ms (0: none).
  int Style = 0;
  int Width = 1;
  int Color = 0x000000FF;
  float LabelStepMs = 10.0f;
  std::vector<TrajectoryPoint> Points;

  bool operator==(const Trajectory&) const = default;
};

// Limits of the results file.
inline constexpr int RezMaxTrajectories = 255;
inline constexpr int RezMaxTrajectoryPoints = 1000000;
