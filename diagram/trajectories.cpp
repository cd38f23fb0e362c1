/*
 * Draws recorded trajectories on the diagram and lists them as text in the information panel.
 * RisTrajectories lays down line, dots, arrow and time labels for each one in turn, with
 * TrajectoryLabelPoints choosing the labelled points. InfoTrajectories and TrajectoryAtInfoLine
 * share InfoTrajectory and the heading, so a panel line can be traced back to its trajectory; the
 * lines must come from the same model contents.
 */
#include "diagram/trajectories.h"

#include <QPointF>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/numtext.h"
#include "diagram/canvas.h"
#include "diagram/styles.h"
#include "model/model.h"

// Picks the first point at or after each multiple of the step, for times in ascending order. Times
// 0, 7, 14, 21, 28 with step 10 give the points 0, 2 and 3.
std::vector<std::size_t> TrajectoryLabelPoints(const std::vector<float>& timesMs, float stepMs) {
  std::vector<std::size_t> out;
  // The negated test turns away a NaN step as well as zero and negative ones.
  if (!(stepMs > 0) || timesMs.empty()) return out;
  double next = std::ceil(double(timesMs.front()) / stepMs) * stepMs;
  for (std::size_t i = 0; i < timesMs.size(); ++i) {
    // The small allowance lets a time that falls just short of a multiple through rounding count
    // as having reached it.
    if (double(timesMs[i]) + 1e-6 < next) continue;
    out.push_back(i);
    // the next multiple after this point's time
    next = (std::floor(double(timesMs[i]) / stepMs + 1e-9) + 1) * stepMs;
  }
  return out;
}

void RisTrajectories(const RisContext& ctx, const Model& model, const DiagramSettings& s, const DrawFlags& f) {
  if (model.Trajectories.empty()) return;
  Canvas& c = ctx.canvas;
  const CanvasPen savedPen = c.Pen();
  const CanvasBrush savedBrush = c.Brush();
  const bool labels = f.ALLText;
  if (labels)
    c.SetFont(CanvasFont{ctx.printer ? ToPrinterQFont(s.FontZameriRis) : ToQFont(s.FontZameriRis),
                         s.FontZameriRis.Color});
  // Printer units are hundredths of a millimetre, so the dot's radius is 0.15 mm, the arrow's
  // sides 1.5 mm and the label gap 0.3 mm; the screen values are pixels.
  const int dot = ctx.printer ? 15 : 2;
  const int arrow = ctx.printer ? 150 : 12;
  const int gap = ctx.printer ? 30 : 3;
  for (const Trajectory& t : model.Trajectories) {
    if (t.Points.empty()) continue;
    std::vector<QPointF> pts;
    pts.reserve(t.Points.size());
    // One entry per recorded point, in the same order, because the labels below use one index for
    // both lists.
    for (const TrajectoryPoint& p : t.Points) pts.push_back(ctx.ToPointF(p.R, p.X));
    // A fresh pen for each trajectory: with an unknown style SetLinePen keeps the style it finds,
    // which must not be the one left by the trajectory before.
    c.SetPen(CanvasPen{0, 1, 0, savedPen.Mode});
    SetLinePen(c, t.Style, t.Width, t.Color, ctx.messages, QStringLiteral("Неизвестное значение стиля траектории"));
    if (pts.size() > 1) {
      ctx.Polyline(pts);
      // The polyline leaves its last point out; the dot covers it.
    }
    // A dot at every step, in the trajectory's colour.
    const CanvasPen linePen = c.Pen();
    c.SetPen(CanvasPen{t.Color, 1, 0, savedPen.Mode});
    c.SetBrush(CanvasBrush{false, t.Color});
    // No snapped point can equal this start value, as coordinates are held to ±kLimit before the
    // scroll, so the first dot is drawn.
    QPoint last(INT_MIN, INT_MIN);
    for (const QPointF& pf : pts) {
      const QPoint p = ctx.Snap(pf);
      if (p == last) continue;  // points on one pixel make one dot
      last = p;
      c.Ellipse(QPoint(p.x() - dot, p.y() - dot), QPoint(p.x() + dot, p.y() + dot));
    }
    c.SetBrush(savedBrush);
    // The arrow at the end, along the last step that moved.
    const QPoint tip = ctx.Snap(pts.back());
    // Walks back from the point before the last to one on another pixel. A single point, or a
    // trajectory that stays on one pixel, gets no arrow.
    for (std::size_t i = pts.size() - 1; i-- > 0;) {
      const QPoint from = ctx.Snap(pts[i]);
      if (from == tip) continue;
      const double a = std::atan2(double(tip.y() - from.y()), double(tip.x() - from.x()));
      c.SetPen(CanvasPen{t.Color, linePen.Width, 0, savedPen.Mode});
      for (const double side : {-1.0, 1.0}) {
        // Each side points backwards, turned by a seventh of pi. For a step to the right on the
        // screen, the ends lie 11 pixels behind the tip and 5 above or below it.
        const double b = a + std::numbers::pi + side * std::numbers::pi / 7;
        const QPoint end(tip.x() + int(std::lround(arrow * std::cos(b))), tip.y() + int(std::lround(arrow * std::sin(b))));
        c.Line(end, tip);
      }
      break;
    }
    if (labels && t.LabelStepMs > 0) {
      std::vector<float> times;
      times.reserve(t.Points.size());
      for (const TrajectoryPoint& p : t.Points) times.push_back(p.TimeMs);
      c.SetBrush(CanvasBrush{true, savedBrush.Color});
      for (std::size_t i : TrajectoryLabelPoints(times, t.LabelStepMs)) {
        const QPoint p = ctx.Snap(pts[i]);
        // The time is rounded to a tenth, so 12.34 is shown as 12.3.
        c.TextOut(QPoint(p.x() + gap, p.y() - gap), FormatGeneral(std::round(t.Points[i].TimeMs * 10) / 10, 6) + QStringLiteral(" мс"));
      }
      c.SetBrush(savedBrush);
    }
  }
  c.SetPen(savedPen);
  c.SetBrush(savedBrush);
}

namespace {

// Also the key by which TrajectoryAtInfoLine finds the section, so both have to use this one
// string.
const QString kInfoHeading = QStringLiteral("     ТРАЕКТОРИИ");

// The lines of one trajectory, ending with a blank one.
void InfoTrajectory(const Trajectory& t, QStringList& lines) {
  lines << t.Name;
  lines << QStringLiteral("  %1, %2").arg(t.Station, t.Device);
  lines << QStringLiteral("  петля %1, каналы %2%3, %4")
               .arg(t.Loop, t.Channels.join(QStringLiteral(", ")),
                    t.Loop.endsWith(QLatin1Char('N'))
                        ? QStringLiteral(", k0 = %1∠%2°").arg(FormatGeneral(t.K0Magnitude, 4), FormatGeneral(t.K0AngleDeg, 4))
                        : QString(),
                    t.Primary ? QStringLiteral("первичные Ом") : QStringLiteral("вторичные Ом"));
  if (!t.Points.empty())
    lines << QStringLiteral("  точек: %1, %2 … %3 мс")
                 .arg(t.Points.size())
                 .arg(FormatGeneral(t.Points.front().TimeMs, 6), FormatGeneral(t.Points.back().TimeMs, 6));
  lines << QString();
}

}  // namespace

void InfoTrajectories(const Model& model, QStringList& lines) {
  if (model.Trajectories.empty()) return;
  // One blank line follows the heading, so the first block starts two lines after it;
  // TrajectoryAtInfoLine counts on that.
  lines << QString() << kInfoHeading << QString();
  for (const Trajectory& t : model.Trajectories) InfoTrajectory(t, lines);
}

int TrajectoryAtInfoLine(const Model& model, const QStringList& lines, int line) {
  const int heading = int(lines.lastIndexOf(kInfoHeading));
  if (heading < 0 || line <= heading + 1) return -1;
  int start = heading + 2;
  QStringList one;
  for (std::size_t i = 0; i < model.Trajectories.size(); ++i) {
    one.clear();
    InfoTrajectory(model.Trajectories[i], one);
    // the block of its lines, the blank one after them left out
    if (line < start + int(one.size()) - 1) return line >= start ? int(i) : -1;
    start += int(one.size());
  }
  return -1;
}
