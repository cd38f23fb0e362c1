/*
 * Walks each trajectory point by point through a stage's three outlines and records the stays
 * inside, then lists them as text. CheckTrajectories produces one record per trajectory and stage
 * pair, holding indexes rather than copies, so TrajectoryCheckLines must be given the same model
 * and stages for the names to match. Times are those of recorded points; crossings between points
 * are not interpolated.
 */
#include "check/trajectorycheck.h"

#include <cmath>
#include <limits>

#include "core/numtext.h"
#include "model/model.h"

namespace {

TrajectoryZone Visit(const Trajectory& t, const PreparedOutline& outline, bool built) {
  TrajectoryZone z;
  z.built = built && !outline.Empty();
  if (!z.built) return z;
  // Starting outside makes a trajectory whose first point is already inside count as entering
  // there. With points at 0, 10, 20 and 30 ms of which only 10 and 20 are inside, the stay enters
  // at 10, leaves at 30 and lasts 20 ms.
  bool inside = false;
  ZoneStay stay;
  for (std::size_t i = 0; i < t.Points.size(); ++i) {
    const TrajectoryPoint& p = t.Points[i];
    const bool now = outline.Contains(RPoint{p.R, p.X});
    if (now && !inside) {
      stay.enterMs = p.TimeMs;
      if (z.firstInside < 0) z.firstInside = int(i);
    } else if (!now && inside) {
      stay.leaveMs = p.TimeMs;
      stay.durationMs = stay.leaveMs - stay.enterMs;
      z.stays.push_back(stay);
    }
    inside = now;
  }
  if (inside) {
    // The NaN marks a stay with no exit, which the listing tests for. Its duration runs to the
    // last point, and back() is valid because being inside requires at least one point.
    stay.leaveMs = std::numeric_limits<double>::quiet_NaN();
    stay.durationMs = double(t.Points.back().TimeMs) - stay.enterMs;
    z.stays.push_back(stay);
  }
  for (const ZoneStay& s : z.stays) z.longestMs = std::max(z.longestMs, s.durationMs);
  return z;
}

QString Ms(double v) { return FormatFixed(v, 8, 1); }

}  // namespace

std::vector<TrajectoryStageCheck> CheckTrajectories(const Model& model, const std::vector<CheckStage>& stages) {
  std::vector<TrajectoryStageCheck> out;
  for (std::size_t t = 0; t < model.Trajectories.size(); ++t) {
    const Trajectory& tr = model.Trajectories[t];
    for (std::size_t s = 0; s < stages.size(); ++s) {
      const CheckStage& st = stages[s];
      TrajectoryStageCheck c;
      c.trajectory = t;
      c.stage = s;
      c.zones[0] = Visit(tr, st.main, st.built);
      // A copy counts only if its stage was built too, so an unbuilt stage reports all three
      // outlines as not built.
      c.zones[1] = Visit(tr, st.rassh, st.built && st.rasshBuilt);
      c.zones[2] = Visit(tr, st.sgat, st.built && st.sgatBuilt);
      out.push_back(std::move(c));
    }
  }
  return out;
}

QStringList TrajectoryCheckLines(const Model& model, const std::vector<CheckStage>& stages,
                                 const std::vector<TrajectoryStageCheck>& result) {
  static const char* const kZoneNames[kTrajectoryZones] = {"основная", "расширенная", "суженная"};
  QStringList lines;
  // Matches no index that passes the range test below, so the first record listed always prints
  // its trajectory heading. Headings appear on a change of trajectory, which relies on the records
  // being grouped by trajectory.
  std::size_t shown = std::size_t(-1);
  for (const TrajectoryStageCheck& c : result) {
    if (c.trajectory >= model.Trajectories.size() || c.stage >= stages.size()) continue;
    if (c.trajectory != shown) {
      if (!lines.isEmpty()) lines << QString();
      lines << QStringLiteral("Траектория %1").arg(model.Trajectories[c.trajectory].Name);
      shown = c.trajectory;
    }
    const CheckStage& st = stages[c.stage];
    lines << QStringLiteral("  Ступень %1 %2").arg(st.number, st.name);
    for (int z = 0; z < kTrajectoryZones; ++z) {
      const TrajectoryZone& zone = c.zones[std::size_t(z)];
      QString text = QStringLiteral("    %1: ").arg(QString::fromUtf8(kZoneNames[z]));
      if (!zone.built) {
        text += QStringLiteral("не построена");
      } else if (zone.stays.empty()) {
        text += QStringLiteral("не входила");
      } else {
        QStringList parts;
        for (const ZoneStay& s : zone.stays)
          parts << (std::isnan(s.leaveMs) ? QStringLiteral("вход %1 мс, до конца").arg(Ms(s.enterMs))
                                          : QStringLiteral("вход %1 мс, выход %2 мс").arg(Ms(s.enterMs), Ms(s.leaveMs)));
        text += parts.join(QStringLiteral("; ")) + QStringLiteral("; дольше всего %1 мс").arg(Ms(zone.longestMs));
      }
      lines << text;
    }
  }
  return lines;
}
