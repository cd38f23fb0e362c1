#pragma once
// Measurement records ("замеры") and the six measurement lists with their
// list-wide settings.

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/numtext.h"
#include "model/graphprim.h"

// The six measurement kinds, in the fixed order of the lists, of the pages of
// the input window and of the per-list settings.
enum ZamerKind : int {
  KindNagrATG = 0,  // load of an autotransformer group
  KindNagrVL = 1,   // load of an overhead line
  KindSZ = 2,       // motor self-start
  KindKZ = 3,       // detuning from a measured fault point
  KindCh = 4,       // sensitivity
  KindAhK = 5,      // asynchronous running and swings
};
inline constexpr int ZamerKindCount = 6;

// How a point is given.
enum PriznakCode : std::uint8_t {
  PriznakMeasured = 1,  // by the measured quantities of its kind
  PriznakRX = 2,        // by R and X
  PriznakZF = 3,        // by Z and F
};

// Load forms (FlagNagrVid).
enum NagrVidCode : std::uint8_t { NagrVidUPQ = 0, NagrVidUIF = 100 };
// Direction of the protection (FlagNapr).
enum NaprZamCode : std::uint8_t { NaprIntoElement = 4, NaprIntoNetwork = 8 };
// Side the autotransformer load is given on (FlagStorona).
enum StoronaCode : std::uint8_t { StoronaHigh = 30, StoronaMedium = 40, StoronaBoth = 50 };
// Place of the current transformer (FlagTT).
enum TTCode : std::uint8_t { TTHighLead = 1, TTMediumLead = 2 };
// Place of the voltage transformer (FlagTN).
enum TNCode : std::uint8_t { TNHighBus = 11, TNMediumBus = 15, TNLowBus = 19 };
// Equivalent scheme of the autotransformer (FlagShZam).
enum ShZamCode : std::uint8_t { ShZamKtMedium = 1, ShZamKtHigh = 2 };

// Base record of every kind. Plain data: the classes have no virtual
// operations; each list owns records of its own class.
// A stage of the check: protection and stage, 0-based.
struct StageRef {
  std::uint16_t zashita = 0;
  std::uint16_t stage = 0;
  friend bool operator==(const StageRef&, const StageRef&) = default;
};

class TZamer {
 public:
  TZamer() = default;
  explicit TZamer(std::uint8_t markerKind) : MarkerKind(markerKind) {}

  std::uint8_t Priznak = 0;   // 1, 2 or 3; set by the creator
  QString PriznakText;        // label of the "Призн." column, follows Priznak
  std::uint8_t Enabled = 1;   // point switched on
  std::uint8_t Calculated = 0;
  std::uint8_t Shown = 0;     // drawn on the diagram and listed
  float U = EmptyValue;       // kV
  float I = EmptyValue;       // kA
  float F = EmptyValue;       // phase angle of the current, degrees
  float R = EmptyValue;       // ohm
  float X = EmptyValue;       // ohm
  float Z = EmptyValue;       // ohm
  float Fz = EmptyValue;      // degrees
  std::uint8_t MarkerKind = 0;
  std::uint8_t MarkerSize = 3;
  std::int32_t MarkerColor = 0;  // 0x00BBGGRR
  QString Comment;
  // The stages the check judges the point against: every stage (CheckAll,
  // the default) or those listed.
  bool CheckAll = true;
  std::vector<StageRef> CheckStages;
  bool ChecksStage(std::size_t zashita, std::size_t stage) const {
    if (CheckAll) return true;
    for (const StageRef& r : CheckStages)
      if (r.zashita == zashita && r.stage == stage) return true;
    return false;
  }
};

class TZamerSZ : public TZamer {
 public:
  TZamerSZ() : TZamer(1) {}
};

class TZamerKZ : public TZamer {
 public:
  TZamerKZ() : TZamer(2) {}
};

class TZamerCh : public TZamer {
 public:
  TZamerCh() : TZamer(4) {}
};

class TZamerAhK : public TZamer {
 public:
  TZamerAhK() : TZamer(6) {}
  float T = EmptyValue;  // time of the point, s
};

class TZamerNagrVL : public TZamer {
 public:
  TZamerNagrVL() : TZamer(0) {}
  float P = EmptyValue;  // MW
  float Q = EmptyValue;  // Mvar
};

// For the autotransformer group U, I, P, Q are the high-voltage side values.
class TZamerNagrATG : public TZamerNagrVL {
 public:
  TZamerNagrATG() = default;
  float Us = EmptyValue;  // medium-side voltage, kV
  float Ps = EmptyValue;  // medium-side active power, MW
  float Qs = EmptyValue;  // medium-side reactive power, Mvar
  float Fv = EmptyValue;  // phase angle of the high-side voltage, degrees
  float Fs = EmptyValue;  // phase angle of the medium-side voltage, degrees
  float Is = EmptyValue;  // medium-side current, kA
};

template <class T>
using ZamerList = std::vector<std::unique_ptr<T>>;

// A stored K зам. − 1 above this counts as set: the list's points get their
// circles on the diagram and in the check, and the coefficient is printed.
inline constexpr float KzamSetThreshold = 1.2e-4f;

// Per-kind settings: the measurement coefficient and the style of its circles.
struct ZamerListParam {
  // K зам. − 1; empty when never set or when the entered value was below 1.
  float Kzam = EmptyValue;
  std::uint8_t OkrStyle = LineDash;
  std::uint8_t OkrWidth = 1;
  std::int32_t OkrColor = 0;

  // Stores an entered K зам.: value − 1, or empty when that is below 0.
  void SetKzamEntered(float kzam);
  // The value the page's edit shows: stored + 1 in general format with at
  // most 5 significant digits; the empty text when Kzam is empty.
  QString KzamText() const;

  bool operator==(const ZamerListParam&) const = default;
};

// The "Призн." label of `priznak` for a kind; `flagNagrVid` chooses the load
// label ("U,P,Q" for 0, "U,I,F" otherwise). Empty for an invalid priznak or kind.
QString PriznakLabel(int kind, std::uint8_t priznak, std::uint8_t flagNagrVid);
// Priznak of a new record of the kind (load 1, self-start 1, detuning 3,
// sensitivity 3, swings 2); 0 for an unknown kind.
std::uint8_t NewRecordPriznak(int kind);
// Sets Priznak and its label together.
void SetPriznak(TZamer& z, int kind, std::uint8_t priznak, std::uint8_t flagNagrVid);
// The display name of a kind's page ("Отстройка от нагр." ...).
QString ZamerPageCaption(int kind);
// The title of a kind's list in the listings, the check and the print
// ("Отстройка от нагрузок АТГ", "Отстройка от самозапуска" ...); empty for
// an unknown kind.
QString ZamerListTitle(int kind);
// The label prefix of a kind's points ("н", "с", "з", "ч", "а"); empty for
// an unknown kind.
QString ZamerPrefix(int kind);

// Whether the record has an impedance point: R and X finite and not empty.
bool ZamerHasPoint(const TZamer& z);
// Whether the point is drawn on the diagram, listed and checked: calculated,
// shown, and with a point.
bool ZamerIsDrawn(const TZamer& z);

// The six lists and the list-wide settings.
struct ZamerLists {
  // False while the lists do not exist (no input window yet, or freed).
  bool Exist = false;

  ZamerList<TZamerNagrATG> ListNagrATG;
  ZamerList<TZamerNagrVL> ListNagrVL;
  ZamerList<TZamerSZ> ListSZ;
  ZamerList<TZamerKZ> ListKZ;
  ZamerList<TZamerCh> ListCh;
  ZamerList<TZamerAhK> ListAhK;

  // Per-kind settings in kind order; live for the whole run.
  std::array<ZamerListParam, ZamerKindCount> ZamerListParams{};

  // Self-start coefficient "К самоз.", parsed by the calculation.
  float Ksz = EmptyValue;

  // Load form, direction and the autotransformer scheme settings.
  std::uint8_t FlagNagrVid = NagrVidUPQ;
  std::uint8_t FlagNapr = NaprIntoElement;
  std::uint8_t FlagStorona = StoronaHigh;
  std::uint8_t FlagTT = TTHighLead;
  std::uint8_t FlagTN = TNHighBus;
  std::uint8_t FlagSum = 42;  // 0 + 30 + 1 + 11, the sum of the defaults
  std::uint8_t FlagShZam = ShZamKtMedium;  // from the settings store
  // Last values parsed from "Кт =", "Xв =", "Хс ="; the calculation may
  // leave Kt as the reciprocal of the entered ratio.
  float Kt = EmptyValue;
  float Xv = EmptyValue;
  float Xs = EmptyValue;
  // The ratio as the engineer entered it in "Кт =" (last parsed text, never
  // the working reciprocal): what a results file keeps and the edit shows
  // again after an open.
  float KtEntered = EmptyValue;

  // Creates the six empty lists and makes the first fill: ten passes, each
  // appending one new record to the load list in use (autotransformer when
  // flagAT is 1, line otherwise), then self-start, detuning, sensitivity
  // and swings. Records get the label of the current load form.
  void CreateLists(std::uint8_t flagAT);
  // Frees every record of every list (from index 0 up) and marks the lists
  // as not existing.
  void FreeLists();
  // Resets the six per-kind settings to their defaults.
  void ResetListParams();
  // The settings reset when the input window is created: Ksz, Kt, Xv, Xs
  // and the load and scheme flags (FlagShZam is left to the settings store).
  void ResetWindowSettings();
  // FlagNagrVid + FlagStorona + FlagTT + FlagTN.
  std::uint8_t ComposeFlagSum() const;

  // Creates a new record of the kind with the Priznak and label of a new
  // record (the load label after FlagNagrVid) and appends it. Returns it, or
  // null for an unknown kind.
  TZamer* AppendNew(int kind);
  // Frees the last record of the kind's list; false when it is empty.
  bool RemoveLast(int kind);

  // Uniform access to a kind's list.
  std::size_t Count(int kind) const;
  TZamer* At(int kind, std::size_t index) const;  // null when out of range
};
