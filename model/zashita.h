#pragma once
// Protections, their stages and the three stage templates.

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/numtext.h"
#include "model/graphprim.h"

// Template kind codes as stored with each stage.
enum ShablonKind : int { KindEllipse = 1, KindPDE = 2, KindMicro = 3 };

// Stage directions.
enum NaprCode : std::uint8_t { NaprForward = 1, NaprReverse = 2, NaprNonDir = 3 };

// Outline kinds of a microprocessor stage, kept for the drawing.
enum class MicroOutline : std::uint8_t {
  Simple = 0,           // parallelogram (simple construction)
  FullDirectional = 1,  // full construction, directional
  FullNonDir = 2,       // full construction, non-directional
  FullDirLoad = 3,      // full directional with the load cut-out
  FullNonDirLoad = 4,   // full non-directional with the load cut-out
};

// Common part of every stage.
class TBaseStupenData {
 public:
  TBaseStupenData() = default;
  virtual ~TBaseStupenData() = default;
  virtual int Kind() const = 0;

  QString Name;
  std::uint8_t Napr = NaprForward;
  float Ksgat = EmptyValue;   // K чувств. (сжат.), divisor of the compressed outline
  float Krassh = EmptyValue;  // K отст. (расшир.), multiplier of the extended outline
  // The coefficients as the copies and the check use them: the value, or
  // 1 when it is empty (or not positive), for every template alike.
  double RasshCoef() const { return CoefOrOne(Krassh); }
  double SgatCoef() const { return CoefOrOne(Ksgat); }
  static double CoefOrOne(float k) { return IsPresent(k) ? double(k) : 1.0; }
  std::uint8_t Valid = 1;     // set by the construction
  // Whether the extended and the compressed copy could be drawn: a copy
  // whose edges have crossed has no zone, while the main outline and the
  // other copy stay. Set by the construction; meaningful when Valid is 1.
  std::uint8_t ValidRassh = 1;
  std::uint8_t ValidSgat = 1;
  GraphPrimStyle MainStyle{LineSolid, 1, 0};
  GraphPrimStyle RasshStyle{LineDash, 1, 0};
  GraphPrimStyle SgatStyle{LineDot, 1, 0};
  QString Comment;
};

// Kind "1": circle or ellipse on the diameter from the tip to the offset point.
class TShablonEllipse : public TBaseStupenData {
 public:
  TShablonEllipse();
  int Kind() const override { return KindEllipse; }

  float Fmch = EmptyValue;
  float Zust = EmptyValue;
  float Sm1 = 0;   // offset into quadrant 1 (ohms or % of Zust)
  float Sm3 = 0;   // offset into quadrant 3
  float Ksg = 1;   // minor / major axis
  // Derived.
  float TipR = 0, TipX = 0;
  float OffR = 0, OffX = 0;
  float CenterR = 0, CenterX = 0;
  float Radius = 0;
};

// One outline copy of a PDE stage: tip, offset point, four corners.
struct PDECopy {
  float TipR = 0, TipX = 0;
  float OffR = 0, OffX = 0;
  float R1 = 0, Y1 = 0;  // upper right
  float R2 = 0, Y2 = 0;  // upper left
  float R3 = 0, Y3 = 0;  // lower left
  float R4 = 0, Y4 = 0;  // lower right
};

// Kind "2": quadrilateral of the PDE type.
class TShablonPDE : public TBaseStupenData {
 public:
  TShablonPDE();
  int Kind() const override { return KindPDE; }

  float Fmch = EmptyValue;
  float Zust = EmptyValue;
  float Sm12 = 0;
  float Sm34 = 0;
  float b1 = EmptyValue, b2 = EmptyValue, b3 = EmptyValue, b4 = EmptyValue;
  float Fb2b1 = 0;
  float Fb3b4 = 0;
  // Derived: main, extended, compressed.
  PDECopy Main, Rassh, Sgat;
};

// One outline copy of a microprocessor stage (15 values).
struct MicroCopy {
  float A = 0;               // R of the max-sensitivity line at height X
  float TRR = 0, TRY = 0;    // upper right corner
  float TLR = 0, TLY = 0;    // upper left corner
  float P2R = 0, P2Y = 0;    // lower left vertex
  float P1R = 0, P1Y = 0;    // lower right vertex
  float YL = 0;              // Yн: height of the load line at Rн
  float ML = 0;              // Mн: height of the lower end of the load notch
  float QR = 0, QY = 0;      // upper load point
  float LR = 0, LY = 0;      // lower load point
  // With a load cut: the corner where a steeply tilted top meets the right
  // side below the mirrored load line. The notch leaves through that top, so
  // the corner follows L on the outline; Corner says whether it is there.
  float CR = 0, CY = 0;
  std::uint8_t Corner = 0;
};

// Kind "3": quadrilateral of microprocessor relays.
class TShablonMicro : public TBaseStupenData {
 public:
  TShablonMicro();
  int Kind() const override { return KindMicro; }

  float Fmch = EmptyValue;
  float X = EmptyValue;
  float R = EmptyValue;
  float RL = 0;   // Rн
  float F1 = EmptyValue;
  float F2 = EmptyValue;
  float F3 = 0;
  float F4 = 0;
  float FL = 0;   // Fн
  MicroCopy Main;
  float Xsm12 = 0;
  float Xsm34 = 0;
  float RasshX = 0, RasshR = 0, RasshRL = 0;
  MicroCopy Rassh;
  float SgatX = 0, SgatR = 0, SgatRL = 0;
  MicroCopy Sgat;
  // Outline kind of each copy, set by the construction.
  MicroOutline MainKind = MicroOutline::Simple;
  MicroOutline RasshKind = MicroOutline::Simple;
  MicroOutline SgatKind = MicroOutline::Simple;
};

// A stage with its kind code string ("1", "2" or "3").
struct StupenEntry {
  QString KindCode;
  std::unique_ptr<TBaseStupenData> Stage;
};

// One protection (a "characteristic" in the user interface).
class TZashita {
 public:
  QString Name;
  float Fmch = EmptyValue;
  std::vector<StupenEntry> Stupeni;
};

using ZashitaListType = std::vector<std::unique_ptr<TZashita>>;

// Protection name given at creation, per kind code 1..3; empty otherwise.
QString ShablonZashitaName(int kind);
// Help context of a stage panel of the kind 1..3 (122, 123, 124); 101 otherwise.
int ShablonHelpContext(int kind);
// Kind code text -> integer; 0 for anything but "1", "2", "3".
int KindFromCode(const QString& code);

// A new stage of the kind 1..3 with the template defaults; null otherwise.
std::unique_ptr<TBaseStupenData> NewShablon(int kind);

// Combo text of the protection at 0-based index i: "i+1. Name".
QString ZashitaItemText(std::size_t index, const QString& name);
