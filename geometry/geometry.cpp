#include "geometry/geometry.h"

#include <QPointF>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/outline.h"

namespace {

constexpr double kEps = kGeomEps;

double Rad(double deg) { return deg * (std::numbers::pi / 180.0); }
double SinDeg(double deg) { return std::sin(Rad(deg)); }
double CosDeg(double deg) { return std::cos(Rad(deg)); }
double TanDeg(double deg) { return std::tan(Rad(deg)); }

// Where the line through p at angle a meets the line through q at angle b.
QPointF Meet(QPointF p, double a, QPointF q, double b) {
  const double ar = CosDeg(a), ax = SinDeg(a), br = CosDeg(b), bx = SinDeg(b);
  const double det = br * ax - ar * bx;
  const double dr = q.x() - p.x(), dx = q.y() - p.y();
  const double t = (br * dx - bx * dr) / det;
  return QPointF(p.x() + t * ar, p.y() + t * ax);
}

// K отст. and K чувств. are 1 when left empty; a coefficient that was never
// entered must not scale (or divide) an outline.

// ---------------------------------------------------------------- ellipse

void EllipseOffset(TShablonEllipse& s, bool ohms) {
  const double F = s.Fmch;
  if ((s.Sm1 < kEps && s.Sm3 < kEps) || s.Napr == NaprNonDir) {
    s.OffR = 0;
    s.OffX = 0;
    return;
  }
  // An offset into quadrant 3 points away from the tip, into quadrant 1
  // toward it; the quadrant-3 offset wins when both are given.
  const double sm = s.Sm3 > kEps ? -double(s.Sm3) : double(s.Sm1);
  if (ohms) {
    s.OffX = float(sm * SinDeg(F));
    s.OffR = 90.0 - F < kEps ? 0.0f : float(sm * CosDeg(F));
  } else {
    s.OffX = float(sm * s.TipX / 100.0);
    s.OffR = float(sm * s.TipR / 100.0);
  }
}

void EllipseCentre(TShablonEllipse& s) {
  s.CenterR = float((double(s.TipR) + s.OffR) / 2.0);
  s.CenterX = float((double(s.TipX) + s.OffX) / 2.0);
  s.Radius = float(std::hypot(double(s.TipR) - s.CenterR, double(s.TipX) - s.CenterX));
}

// -------------------------------------------------------------------- PDE

void PDEUpperEdge(PDECopy& c, double t, bool tilted) {
  if (tilted) {
    c.Y1 = float(c.TipX - (double(c.R1) - c.TipR) * t);
    c.Y2 = float(c.TipX + (double(c.TipR) - c.R2) * t);
  } else {
    c.Y1 = c.TipX;
    c.Y2 = c.TipX;
  }
}

void PDELowerEdge(PDECopy& c, double t, bool tilted) {
  if (tilted) {
    c.Y4 = float(c.OffX - (double(c.R4) - c.OffR) * t);
    c.Y3 = float(c.OffX + (double(c.OffR) - c.R3) * t);
  } else {
    c.Y3 = c.OffX;
    c.Y4 = c.OffX;
  }
}

// ------------------------------------------------------------------ micro

// Lengths of one copy: the settings, times K отст., or divided by K чувств.
struct MicroLengths {
  double X, R, RL;
};

void SimpleCopy(double F, const MicroLengths& len, double yb, MicroCopy& c) {
  const bool vert = std::fabs(90.0 - F) < kEps;
  const double tanF = TanDeg(F);
  c.A = vert ? 0.0f : float(len.X / tanF);
  c.TRR = float(double(c.A) + len.R);
  c.TRY = float(len.X);
  c.TLR = float(double(c.A) - len.R);
  c.TLY = float(len.X);
  const double shift = vert ? 0.0 : yb / tanF;  // R of the F line at height Yb
  c.P2R = float(shift - len.R);                 // lower left (BL)
  c.P2Y = float(yb);
  c.P1R = float(shift + len.R);                 // lower right (BR)
  c.P1Y = float(yb);
}

// The boundary of a copy right of (A, X), clockwise, as four points: the top
// to the corner `tr0` where it met the right side (or the F1 line, or the
// lower edge), then the right side down to P1 (directional) or −TL
// (non-directional), then the F1 line to the origin or the lower edge level
// at −X to −(A, X).
using Chain = std::array<QPointF, 4>;

// Height at which the line R = Rн, dropping from below `from`, leaves the
// zone; −infinity when it does not cross the chain.
double VerticalExit(const Chain& chain, double Rn, double from) {
  double exitY = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < 3; ++i) {
    const QPointF a = chain[i], b = chain[i + 1];
    if (Rn < std::min(a.x(), b.x()) || Rn > std::max(a.x(), b.x())) continue;
    const double dr = b.x() - a.x();
    const double y = std::fabs(dr) > 0 ? a.y() + (Rn - a.x()) * (b.y() - a.y()) / dr
                                       : std::min(a.y(), b.y());
    if (y < from) exitY = std::max(exitY, y);
  }
  return exitY;
}

// L where the mirrored load line (through the origin, falling at FL) leaves
// the zone. When it leaves through the tilted top, the corner `tr0` below it
// stays on the outline after L. False when the line meets no segment.
bool MirroredExit(const Chain& chain, double tn, MicroCopy& c) {
  const double dr = 1.0, dx = -tn;
  for (int i = 0; i < 3; ++i) {
    const QPointF a = chain[i], b = chain[i + 1];
    const double er = b.x() - a.x(), ex = b.y() - a.y();
    const double den = er * dx - ex * dr;
    if (den == 0) continue;
    const double u = (dr * a.y() - dx * a.x()) / den;  // along the segment, 0..1
    if (u < -1e-12 || u > 1 + 1e-12) continue;
    if ((a.x() + u * er) * dr + (a.y() + u * ex) * dx <= 0) continue;  // behind the origin
    c.LR = float(a.x() + u * er);
    c.LY = float(a.y() + u * ex);
    if (i == 0 && chain[1] != chain[0]) {
      c.CR = float(chain[1].x());
      c.CY = float(chain[1].y());
      c.Corner = 1;
    }
    return true;
  }
  return false;
}

// Lower load point L and notch end Mн of a non-directional stage. The line
// R = Rн drops from (Rн, Yн) until it leaves the zone or reaches the mirrored
// load line; in the latter case the notch follows that line out.
void NonDirLowerLoadPoint(MicroCopy& c, double X, double Rn, QPointF tr0, double tn, bool atR) {
  const Chain chain{QPointF(c.A, X), tr0, QPointF(-c.TLR, -c.TLY), QPointF(-c.A, -X)};
  // Rн at R (within ε): the right side's foot on the R axis, however steep
  // the side (its slope would throw L far below the outline).
  const double exitY = atR ? 0.0 : VerticalExit(chain, Rn, c.YL);
  if (exitY >= -double(c.YL)) {
    c.LR = float(Rn);
    c.LY = float(exitY);
    c.ML = c.LY;
    return;
  }
  c.ML = -c.YL;
  MirroredExit(chain, tn, c);
}

// The full construction of one copy. Returns false when the outline is
// impossible; `cut` tells whether the load cut-out was made.
bool FullCopy(const TShablonMicro& s, const MicroLengths& len, MicroCopy& c, bool& cut) {
  const double F = s.Fmch;
  const double X = len.X, R = len.R, Rn = len.RL;
  const double Fr = s.F4 >= kEps ? double(s.F4) : F;  // angle of the right side
  const bool frVert = std::fabs(90.0 - Fr) < kEps;
  const double tanFr = TanDeg(Fr);
  const bool tilt = -s.F3 >= kEps;
  const double t3 = tilt ? TanDeg(-s.F3) : 0.0;
  const bool dir = s.Napr != NaprNonDir;
  cut = false;

  // A: where the maximum-sensitivity line reaches height X.
  c.A = 90.0 - F < kEps ? 0.0f : float(X / TanDeg(F));
  if (c.A > R && s.F4 > F) {
    // The right side is steeper than the F line and meets it at the distance
    // R·sin(180 − F4)/sin(F4 − F) from the origin (the angle of that triangle
    // at the meeting point is F4 − F). Beyond it, (A, X) lies right of the
    // right side.
    const double meet = R * SinDeg(180.0 - s.F4) / SinDeg(double(s.F4) - F);
    if (X / SinDeg(F) > meet) return false;
  }

  // Upper right corner height: the top edge through (A, X), tilted by F3.
  if (tilt) {
    c.TRY = frVert ? float(X - (R - c.A) * t3)
                   : float(((double(c.A) - R) * t3 + X) / (t3 / tanFr + 1.0));
  } else {
    c.TRY = float(X);
  }
  c.TLY = float(X);

  // Right side through (R, 0), left side parallel to it through (−R, 0).
  if (!frVert) {
    c.TRR = float(c.TRY / tanFr + R);
    c.TLR = float(X / tanFr - R);
    if (c.A <= c.TLR) return false;
  } else {
    c.TRR = float(R);
    c.TLR = float(-R);
  }

  if (dir) {
    // Left boundary: the F2 line through the origin.
    // An empty F2 (or one not above 90) is the X axis itself, and takes the
    // same rule as any other F2: the left side may cross it below the top.
    {
      const double t2 = s.F2 - 90.0 >= kEps ? TanDeg(s.F2 - 90.0) : 0.0;
      const double w = t2 * X;  // how far left of the X axis the F2 line is at height X
      if (-c.TLR < w) {
        // It meets the left side below the top.
        if (frVert) {
          c.P2R = c.TLR;
          c.P2Y = float(std::fabs(double(c.P2R)) / t2);
        } else {
          c.P2Y = float((X - c.TLR * tanFr) / (t2 * tanFr + 1.0));
          c.P2R = float(-c.P2Y * t2);
        }
      } else {
        // It meets the top first: the top ends there.
        c.TLR = float(-w);
        c.P2R = c.TLR;
        c.P2Y = float(X);
      }
    }

    // Lower right boundary: the F1 line through the origin.
    // An empty F1 is the R axis. The line passes above the upper right
    // corner when that corner lies below it (judged by the side of the line,
    // so that a corner below the R axis or left of the X axis is judged
    // right as well).
    const double f1 = std::fabs(s.F1) >= kEps ? double(s.F1) : 0.0;
    if (CosDeg(f1) * c.TRY - SinDeg(f1) * c.TRR < 0) {
      // It cuts the top: the top ends there.
      if (f1 > F) return false;
      const QPointF p = tilt ? Meet(QPointF(c.A, X), double(s.F3), QPointF(0, 0), f1)
                             : QPointF(X / TanDeg(f1), X);
      c.P1R = float(p.x());
      c.P1Y = float(p.y());
      c.TRR = c.P1R;
      c.TRY = c.P1Y;
    } else if (f1 != 0.0) {
      const double t1 = TanDeg(f1);
      c.P1R = frVert ? float(R) : float(R / (1.0 - t1 / tanFr));
      c.P1Y = float(t1 * c.P1R);
    } else {
      c.P1R = float(R);
      c.P1Y = 0;
    }
  } else if (tilt && c.TRY < -X) {
    // The tilted top reaches the lower edge (the top mirrored, level at −X
    // there) before the right side: it ends on that edge, and by symmetry the
    // mirrored top cuts the corner TL off the top in the same way.
    c.TRR = float(c.A + 2.0 * X / t3);
    c.TRY = float(-X);
    c.TLR = -c.TRR;
    c.TLY = float(X);
  }

  // Load cut-out: the wedge between the lines at ±FL right of R = Rн.
  if (s.FL <= kEps || Rn <= kEps || s.R + kEps <= s.RL || F <= s.FL || s.F1 >= 0) return true;
  const double tn = TanDeg(s.FL);
  c.YL = float(tn * Rn);
  if (c.YL >= X) return false;
  if (-s.F3 > kEps && c.TRY < c.YL) {
    // The load point (Rн, Yн) must not lie above the tilted part of the top
    // edge. Left of A the top is level at X, above Yн, so only a point right
    // of A can be outside (the slope test would divide by Rн − A ≤ 0 there).
    const double d = Rn - c.A;
    if (d > 0 && (X - c.YL) / d < TanDeg(-s.F3)) return false;
  }

  // Upper load point Q. The corner TR as built so far is kept for the
  // lower boundary of a non-directional stage below.
  const QPointF tr0(c.TRR, c.TRY);
  if (c.TRY / c.TRR < tn) {
    c.QY = tilt ? float((c.A * t3 + X) / (t3 / tn + 1.0)) : float(X);
    c.QR = float(c.QY / tn);
    c.TRR = c.QR;
    c.TRY = c.QY;
  } else {
    c.QR = frVert ? float(R) : float(R / (1.0 - tn / tanFr));
    c.QY = float(c.QR * tn);
  }

  // Lower load point L and the lower end Mн of the notch. The right side ends
  // below at P1 for a directional stage and at −TL for a non-directional one
  // (whose P1 is not part of its outline). A non-directional stage leaves the
  // notch along its boundary chain; so does a directional one whose notch
  // ends on the mirrored load line.
  const double lowR = double(c.P1R);
  c.Corner = 0;
  if (!dir) {
    NonDirLowerLoadPoint(c, X, Rn, tr0, tn, std::fabs(R - Rn) < kEps);
  } else if (std::fabs(R - Rn) >= kEps && -s.F1 <= s.FL) {
    // The lower boundary at R = Rн lies above the mirrored load line.
    bool onRightSide = false;
    double y;
    if (-s.F1 < kEps) {
      y = 0;
    } else if (c.P1R < Rn) {
      y = (Rn - R) * tanFr;
      onRightSide = true;
    } else {
      y = TanDeg(s.F1) * Rn;
    }
    c.LR = float(Rn);
    c.LY = float(y);
    c.ML = c.LY;
    // L replaces the lower right vertex when it lies on the F1 line or on the
    // R axis. When it lies on the right side, the corner P1 between the F1
    // line and the right side is still part of the outline and stays.
    if (!onRightSide) {
      c.P1R = c.LR;
      c.P1Y = c.LY;
    }
  } else if (std::fabs(R - Rn) < kEps || (lowR < Rn && tanFr <= c.YL / (R - Rn))) {
    // L on the right side at R = Rн. With Rн at R (within ε) L is the side's
    // foot on the R axis: an upright or steep side would otherwise throw L
    // out by (Rн − R)·tan Fr, up to 1e16 times the gap, below the outline.
    c.LR = float(Rn);
    c.LY = (frVert || std::fabs(R - Rn) < kEps) ? 0.0f : float((Rn - R) * tanFr);
    c.ML = c.LY;
  } else {
    // L where the mirrored load line meets the right side, or the tilted
    // top when that reaches the right side below the mirrored load line.
    c.ML = -c.YL;
    c.LR = float(R / (tn / tanFr + 1.0));
    c.LY = float(-c.LR * tn);
    MirroredExit(Chain{QPointF(c.A, X), tr0, QPointF(c.P1R, c.P1Y), QPointF(0, 0)}, tn, c);
  }
  cut = true;
  return true;
}

MicroOutline FullKind(bool dir, bool cut) {
  if (dir) return cut ? MicroOutline::FullDirLoad : MicroOutline::FullDirectional;
  return cut ? MicroOutline::FullNonDirLoad : MicroOutline::FullNonDir;
}

}  // namespace

bool MicroUsesFullConstruction(const TShablonMicro& s) {
  return s.F2 >= 90 || s.F1 <= 0 || s.Napr == NaprNonDir;
}

namespace {

bool EllipseCore(TShablonEllipse& s, int smeshEllipse, Messages& msg) {
  s.Valid = 1;
  const double F = s.Fmch;
  const double Z = s.Zust;
  const bool nonDir = s.Napr == NaprNonDir;
  if (Z <= kEps || (F <= kEps && !nonDir)) {
    s.Valid = 0;
    return false;
  }
  s.TipX = F >= kEps ? float(SinDeg(F) * Z) : 0.0f;
  s.TipR = (90.0 - F < kEps || F < kEps) ? 0.0f : float(CosDeg(F) * Z);
  EllipseOffset(s, smeshEllipse == SmeshOhm);

  switch (s.Napr) {
    case NaprForward:
      EllipseCentre(s);
      break;
    case NaprReverse:
      s.TipR = -s.TipR;
      s.TipX = -s.TipX;
      s.OffR = -s.OffR;
      s.OffX = -s.OffX;
      EllipseCentre(s);
      break;
    case NaprNonDir:
      s.CenterR = 0;
      s.CenterX = 0;
      s.Radius = s.Zust;
      break;
    default:
      msg.error(QStringLiteral("Неизвестное значение направленности"));
      break;
  }
  return true;
}

bool PDECore(TShablonPDE& s, int smeshPDE, int smeshPDEb) {
  s.Valid = 1;
  const double F = s.Fmch;
  const double Z = s.Zust;
  if (Z <= kEps || F <= kEps) {
    s.Valid = 0;
    return false;
  }
  const double Ko = s.RasshCoef();
  const double Ks = s.SgatCoef();
  PDECopy& m = s.Main;
  PDECopy& e = s.Rassh;
  PDECopy& c = s.Sgat;

  // Tip: Zust along the maximum-sensitivity line.
  m.TipX = float(SinDeg(F) * Z);
  m.TipR = 90.0 - F < kEps ? 0.0f : float(CosDeg(F) * Z);
  e.TipR = float(Ko * m.TipR);
  e.TipX = float(Ko * m.TipX);
  c.TipR = float(m.TipR / Ks);
  c.TipX = float(m.TipX / Ks);

  // Offset point. Behind the origin (Sm34) the extended copy moves it further
  // out; in front of it (Sm12) the extended copy moves it toward the origin.
  // Either way the extended copy grows and the compressed one shrinks.
  if (s.Sm12 < kEps && s.Sm34 < kEps) {
    for (PDECopy* p : {&m, &e, &c}) {
      p->OffR = 0;
      p->OffX = 0;
    }
  } else {
    const bool behind = s.Sm34 > kEps;
    const double sm = behind ? -double(s.Sm34) : double(s.Sm12);
    if (smeshPDE == SmeshOhm) {
      m.OffX = float(sm * SinDeg(F));
      m.OffR = 90.0 - F < kEps ? 0.0f : float(sm * CosDeg(F));
    } else {
      m.OffX = float(sm * m.TipX / 100.0);
      m.OffR = float(sm * m.TipR / 100.0);
    }
    const double ke = behind ? Ko : 1.0 / Ko;
    const double kc = behind ? 1.0 / Ks : Ks;
    e.OffR = float(ke * m.OffR);
    e.OffX = float(ke * m.OffX);
    c.OffR = float(kc * m.OffR);
    c.OffX = float(kc * m.OffX);
  }

  // Corner abscissae.
  double k;
  switch (smeshPDEb) {
    case SmeshPercent: k = Z / 100.0; break;
    case SmeshOhm: k = 1.0; break;
    default: k = Z; break;
  }
  m.R1 = float(s.b1 * k);
  m.R2 = float(-s.b2 * k);
  m.R3 = float(-s.b3 * k);
  m.R4 = float(s.b4 * k);
  e.R1 = float(Ko * m.R1);
  e.R2 = float(Ko * m.R2);
  e.R3 = float(Ko * m.R3);
  e.R4 = float(Ko * m.R4);
  c.R1 = float(m.R1 / Ks);
  c.R2 = float(m.R2 / Ks);
  c.R3 = float(m.R3 / Ks);
  c.R4 = float(m.R4 / Ks);

  // The upper right corner must not lie left of the tip.
  if (m.R1 < m.TipR) {
    s.Valid = 0;
    return false;
  }

  // Upper edge: through the tip at the angle Fb2b1.
  const bool upTilt = -s.Fb2b1 >= kEps;
  const double tUp = upTilt ? TanDeg(-s.Fb2b1) : 0.0;
  for (PDECopy* p : {&m, &e, &c}) PDEUpperEdge(*p, tUp, upTilt);

  // Lower edge: through the offset point at the angle Fb3b4. Behind the
  // origin the lower left corner must lie left of the offset point.
  if (s.Sm34 >= kEps && m.R3 >= m.OffR) {
    s.Valid = 0;
    return false;
  }
  const bool lowTilt = -s.Fb3b4 >= kEps;
  const double tLow = lowTilt ? TanDeg(-s.Fb3b4) : 0.0;
  for (PDECopy* p : {&m, &e, &c}) PDELowerEdge(*p, tLow, lowTilt);
  return true;
}

bool MicroCore(TShablonMicro& s, int smeshMicro) {
  s.Valid = 1;
  const double F = s.Fmch;
  if (s.X <= kEps || s.R <= kEps || F <= kEps) {
    s.Valid = 0;
    return false;
  }
  const double Ko = s.RasshCoef();
  const double Ks = s.SgatCoef();
  s.RasshX = float(Ko * s.X);
  s.RasshR = float(Ko * s.R);
  s.RasshRL = float(Ko * s.RL);
  s.SgatX = float(s.X / Ks);
  s.SgatR = float(s.R / Ks);
  s.SgatRL = float(s.RL / Ks);
  const MicroLengths lenMain{s.X, s.R, s.RL};
  const MicroLengths lenRassh{s.RasshX, s.RasshR, s.RasshRL};
  const MicroLengths lenSgat{s.SgatX, s.SgatR, s.SgatRL};

  if (!MicroUsesFullConstruction(s)) {
    // Parallelogram: sides parallel to the F line, lower edge at Yb.
    const double X = s.X;
    const bool ohms = smeshMicro == SmeshOhm;
    const double sm12 = ohms ? double(s.Xsm12) : s.Xsm12 * X / 100.0;
    const double sm34 = ohms ? double(s.Xsm34) : s.Xsm34 * X / 100.0;
    if (!(sm12 < X) || !(sm34 < X)) {
      s.Valid = 0;
      return false;
    }
    const double yb = s.Xsm12 > kEps ? sm12 : (s.Xsm34 > kEps ? -sm34 : 0.0);
    // Above the R axis the lower edge moves toward the origin in the extended
    // copy, below it away from the origin; the compressed copy the other way.
    const double ybRassh = yb > 0 ? yb / Ko : yb * Ko;
    const double ybSgat = yb > 0 ? yb * Ks : yb / Ks;
    SimpleCopy(F, lenMain, yb, s.Main);
    SimpleCopy(F, lenRassh, ybRassh, s.Rassh);
    SimpleCopy(F, lenSgat, ybSgat, s.Sgat);
    s.MainKind = s.RasshKind = s.SgatKind = MicroOutline::Simple;
    return true;
  }

  const bool dir = s.Napr != NaprNonDir;
  bool cut = false;
  if (!FullCopy(s, lenMain, s.Main, cut)) {
    s.Valid = 0;
    return false;
  }
  s.MainKind = FullKind(dir, cut);
  if (!FullCopy(s, lenRassh, s.Rassh, cut)) {
    s.Valid = 0;
    return false;
  }
  s.RasshKind = FullKind(dir, cut);
  if (!FullCopy(s, lenSgat, s.Sgat, cut)) {
    s.Valid = 0;
    return false;
  }
  s.SgatKind = FullKind(dir, cut);
  return true;
}

bool Finite(std::initializer_list<float> v) {
  for (float f : v)
    if (!std::isfinite(f)) return false;
  return true;
}

// After the construction: a stage whose main outline has no zone (a vertex
// that came out non-finite, edges that crossed) is impossible; an extended
// or compressed copy without a zone is marked as not drawable while the rest
// of the stage stays.
bool MarkCopies(TBaseStupenData& s, int kind, bool built) {
  s.ValidRassh = 1;
  s.ValidSgat = 1;
  if (!built || !OutlineHasZone(BuildStageOutline(s, kind, StageCopy::Main))) {
    s.Valid = 0;
    return false;
  }
  s.ValidRassh = OutlineHasZone(BuildStageOutline(s, kind, StageCopy::Rassh)) ? 1 : 0;
  s.ValidSgat = OutlineHasZone(BuildStageOutline(s, kind, StageCopy::Sgat)) ? 1 : 0;
  return true;
}

}  // namespace

// A setting that is not a finite number (NaN or infinite, as a damaged file
// may hold) makes the stage impossible: every threshold test below would be
// false for NaN and let it through.
bool CalcEllipse(TShablonEllipse& s, int smeshEllipse, Messages& msg) {
  const bool ok = Finite({s.Krassh, s.Ksgat, s.Fmch, s.Zust, s.Sm1, s.Sm3, s.Ksg}) &&
                  EllipseCore(s, smeshEllipse, msg);
  return MarkCopies(s, KindEllipse, ok);
}

bool CalcPDE(TShablonPDE& s, int smeshPDE, int smeshPDEb) {
  const bool ok = Finite({s.Krassh, s.Ksgat, s.Fmch, s.Zust, s.Sm12, s.Sm34, s.b1, s.b2, s.b3, s.b4,
                          s.Fb2b1, s.Fb3b4}) &&
                  PDECore(s, smeshPDE, smeshPDEb);
  return MarkCopies(s, KindPDE, ok);
}

bool CalcMicro(TShablonMicro& s, int smeshMicro) {
  const bool ok = Finite({s.Krassh, s.Ksgat, s.Fmch, s.X, s.R, s.RL, s.F1, s.F2, s.F3, s.F4, s.FL,
                          s.Xsm12, s.Xsm34}) &&
                  MicroCore(s, smeshMicro);
  return MarkCopies(s, KindMicro, ok);
}

void CalcHkiGeometry(Model& model, Messages& msg) {
  for (const auto& z : model.ZashitaList) {
    for (StupenEntry& entry : z->Stupeni) {
      TBaseStupenData* stage = entry.Stage.get();
      if (!stage) continue;
      stage->Valid = 1;
      switch (KindFromCode(entry.KindCode)) {
        case KindEllipse:
          if (auto* s = dynamic_cast<TShablonEllipse*>(stage)) CalcEllipse(*s, model.SmeshEllipse, msg);
          break;
        case KindPDE:
          if (auto* s = dynamic_cast<TShablonPDE*>(stage)) CalcPDE(*s, model.SmeshPDE, model.SmeshPDEb);
          break;
        case KindMicro:
          if (auto* s = dynamic_cast<TShablonMicro*>(stage)) CalcMicro(*s, model.SmeshMicro);
          break;
        default:
          break;
      }
    }
  }
}
