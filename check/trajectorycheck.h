#pragma once
// The check of trajectories from recordings: for each trajectory and each
// stage, when the measured impedance entered and left the main, extended
// and compressed outlines, and the longest time it stayed inside, in ms
// from the recording's trigger.
//
// A point on the boundary is inside, as in the check of points. A stay
// begins at the first point inside and ends at the first point outside
// after it (the time the relay would see the impedance leave); a stay that
// lasts to the last point ends there and has no leaving time.

#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <vector>

#include "check/proverka.h"

class Model;

struct ZoneStay {
  double enterMs = 0;
  double leaveMs = 0;  // NaN while still inside at the last point
  double durationMs = 0;
};

struct TrajectoryZone {
  bool built = false;
  std::vector<ZoneStay> stays;
  double longestMs = 0;   // 0 when it never entered
  int firstInside = -1;   // index of the first point inside, -1 when none
};

// Outlines in the order main, extended, compressed.
inline constexpr int kTrajectoryZones = 3;

struct TrajectoryStageCheck {
  std::size_t trajectory = 0;
  std::size_t stage = 0;  // into CheckResult::stages
  std::array<TrajectoryZone, kTrajectoryZones> zones;
};

// Every trajectory of the model against every stage of `stages` (those of
// a check result, outlines prepared), trajectory by trajectory.
std::vector<TrajectoryStageCheck> CheckTrajectories(const Model& model, const std::vector<CheckStage>& stages);

// The listing of the result: per trajectory and stage, per outline its
// stays ("вход 12.5 мс, выход 40 мс") and the longest one; "не входила"
// when it never entered, "не построена" for an outline not built.
QStringList TrajectoryCheckLines(const Model& model, const std::vector<CheckStage>& stages,
                                 const std::vector<TrajectoryStageCheck>& result);
