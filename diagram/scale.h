#pragma once
// The R-X plane of the diagram: its extent from the data, the zoom and scroll
// state, and the mapping from ohms to the drawing target. The layers drawn
// in these coordinates build on it; their composition is in render.h.

#include <QPoint>
#include <QPointF>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "diagram/canvas.h"
#include "diagram/risettings.h"

class Model;
class Messages;

// Zoom, scroll and extent of the diagram, and the sizes of the window parts
// the numbers are computed from. The window copies the scroll bar numbers to
// its widgets.
struct DiagramState {
  float Masshtab = 1.0f;
  std::int16_t RisCenterX = 0;
  std::int16_t RisCenterY = 0;
  std::int16_t RisRadius = 0;
  std::int32_t MaxOm = 0;
  std::int32_t SdvigX = 0;
  std::int32_t SdvigY = 0;
  QString GlobalComment;

  // Sizes of the drawing panel and its scroll bars, in pixels.
  int PanelWidth = 0;
  int PanelHeight = 0;
  int ScrollBarVerWidth = 16;
  int PanelDecorHeight = 18;

  // Horizontal bar (shown with PanelDecor) and vertical bar.
  bool HorVisible = false;
  int HorMax = 0;
  int HorPos = 0;
  bool VerVisible = false;
  int VerMax = 0;
  int VerPos = 0;

  // Text of the zoom panel of the status bar.
  QString ZoomText = QStringLiteral("M=1.0");
};

// What every drawing routine of the diagram works with: the target's canvas,
// the scroll offsets, the radius of the half axes and the extent.
struct RisContext {
  Canvas& canvas;
  bool printer = false;
  float masshtab = 1.0f;
  int sdvigX = 0;
  int sdvigY = 0;
  int radius = 0;  // pixels on the screen, 0.01 mm on the printer
  int maxOm = 0;
  Messages* messages = nullptr;
  // While only parts of the screen image are drawn: the box of target
  // coordinates (as Snap gives them, y up) those parts lie in. A layer may
  // then pass over a figure that cannot reach the box; without it every
  // figure is drawn.
  bool partial = false;
  int areaX0 = 0, areaX1 = -1, areaY0 = 0, areaY1 = -1;

  // False only while parts are drawn and the box x0..x1, y0..y1 of target
  // coordinates, widened by `margin`, lies wholly beside their box.
  bool Reaches(long long x0, long long x1, long long y0, long long y1, long long margin) const {
    return Reaches(x0, x1, y0, y1, margin, margin);
  }
  // The same with margins of their own across (x) and along (y).
  bool Reaches(long long x0, long long x1, long long y0, long long y1, long long mx, long long my) const {
    return !partial || !(x1 + mx < areaX0 || x0 - mx > areaX1 || y1 + my < areaY0 || y0 - my > areaY1);
  }
  // The same for the segment between two points of ToPointF (Line's
  // figure, however far its ends lie), widened by `margin` pixels.
  bool SegmentReaches(QPointF a, QPointF b, double margin) const;

  // Logical length -> logical coordinate of the target.
  int ToScreenX(float v) const;
  int ToScreenY(float v) const;
  // Ohms -> point of the target.
  QPoint ToPoint(float r, float x) const;
  // Ohms -> logical length (unzoomed, unscrolled origin).
  float ToLength(float ohms) const {
    if (maxOm == 0) return 0.0f;
    // The quotient is worked in a wider type and rounded to single
    // precision before the zoom applies.
    return float(double(radius) * double(ohms) / double(maxOm));
  }
  // The world origin on the target.
  QPoint Origin() const { return QPoint(ToScreenX(0), ToScreenY(0)); }

  // Ohms -> point of the target before rounding and scrolling, without the
  // limit the integer coordinates have; Snap turns such a point into
  // ToPoint's integer point (the same point for every value ToPoint can
  // hold).
  QPointF ToPointF(float r, float x) const {
    // As ToLength, but in the wider type when single precision overflows.
    auto length = [&](float ohms) {
      const float f = ToLength(ohms);
      if (std::isfinite(f) || maxOm == 0) return double(f);
      return double(radius) * double(ohms) / double(maxOm);
    };
    const double z = printer ? 1.0 : double(masshtab);
    return QPointF(Finite(length(r) * z), Finite(length(x) * z));
  }
  QPoint Snap(QPointF p) const {
    if (printer) return QPoint(RoundPixel(p.x()), RoundPixel(p.y()));
    return QPoint(RoundPixel(p.x()) - sdvigX, RoundPixel(p.y()) + sdvigY);
  }
  // A segment, an open line and a closed outline between such points,
  // clipped to the box the integer coordinates can hold, so that a line
  // toward a far point keeps its direction instead of bending at the box.
  void Line(QPointF a, QPointF b) const;
  void Polyline(std::span<const QPointF> points) const;
  void Polygon(std::span<const QPointF> points) const;

  // Coordinates (before the scroll) are held within ±kLimit, well inside
  // the int range whatever value is drawn.
  static constexpr double kLimit = 1.0e8;
  // The nearest whole number, halves to even (as the default rounding mode
  // rounds), of a coordinate held to ±kLimit (NaN to −kLimit). Adding and
  // taking away 2^52 leaves the nearest whole number of a magnitude below
  // 2^52 in that mode, without the library call.
  static int RoundPixel(double v) {
    if (!(v > -kLimit)) v = -kLimit;  // NaN too
    if (v > kLimit) v = kLimit;
    const double t = std::fabs(v);
    const double r = (t + 0x1p52) - 0x1p52;
    return v < 0 ? -int(r) : int(r);
  }
  // A coordinate of any size made finite (infinities kept at a far finite
  // value on their side), so that the clipping can work with it.
  static double Finite(double v) {
    constexpr double kFar = 1e300;
    return std::isnan(v) ? v : std::clamp(v, -kFar, kFar);
  }
};

// A context for the screen image from the diagram state.
RisContext ScreenContext(Canvas& c, const DiagramState& st, Messages* messages = nullptr);
// A context for a printer page: no zoom, no scroll, radius in 0.01 mm.
RisContext PrinterContext(Canvas& c, const DiagramState& st, int radius,
                          Messages* messages = nullptr);

// Cursor position in pixels of the screen image -> ohms. False (and nothing
// computed) while the diagram is empty or the panel has no size.
bool FromScreen(const DiagramState& st, int x, int y, double& r, double& xOhm);

// Centre and radius from the panel sizes and the visible scroll bars.
void CalcCenter(DiagramState& st);
// Extent of the plane from the shown measurements and the valid stages.
void CalcMaxOm(DiagramState& st, const Model& model);
// The contribution of one absolute value to the extent.
long MaxOmContribution(double v);
// Back to 1:1 with both scroll bars hidden.
void ResetMasshtab(DiagramState& st);
// Zoom steps; both do nothing (and return false) while MaxOm <= 0.
bool ZoomSmaller(DiagramState& st);
bool ZoomLarger(DiagramState& st);
// Both scroll bars for the current zoom; every update re-centres the view.
void UpdateScrollBars(DiagramState& st);
// A scroll event of the horizontal or the vertical bar.
void ScrollHor(DiagramState& st, int position);
void ScrollVer(DiagramState& st, int position);

// Tick step and count for an extent; for extents 1 to 6 `fifths` is set and
// the ticks are at fifths of the half axis.
struct TickStep {
  int step = 0;
  int count = 0;
  bool fifths = false;
};
TickStep TickStepFor(int maxOm);
