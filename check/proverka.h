#pragma once
// The check of detuning and sensitivity: every shown point of every list in
// use against every stage it is meant for (all by default), with its
// verdict and its margin.
//
// A load, self-start, detuning or swing point passes when it lies outside
// the stage's extended outline (and so does its whole K зам. circle, where
// the list has one); a sensitivity point passes when it lies inside the
// compressed outline (with its whole circle). The margin is the signed
// distance in ohms from the point to that outline's boundary, positive on the
// passing side, less the circle's radius; beside it the coefficient of the
// setting rules (CheckCoef). The outlines are those the diagram draws (one outline
// routine); stages and copies that are not built are listed as such.
//
// The boundary belongs to the zone: a point on the extended outline is not
// detuned, a point on the compressed outline is sensitive.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/distance.h"
#include "model/zamer.h"

class Model;

// NotAssigned: the point is not meant for the stage (it is checked against
// other stages only); such a cell counts nowhere.
enum class CheckVerdict : std::uint8_t { Pass, Fail, NotBuilt, NotAssigned };

// What a list's points must do.
enum class CheckRule : std::uint8_t { Detune, Sensitive };

struct CheckStage {
  std::size_t zashita = 0;  // 0-based
  std::size_t stage = 0;
  QString number;           // "2" or "2.1", as the diagram labels it
  QString name;             // the protection's name, and the stage's when it has one
  bool built = false;       // the stage's outline was built
  bool rasshBuilt = false;  // its extended copy
  bool sgatBuilt = false;   // its compressed copy
  double rasshCoef = 1, sgatCoef = 1;  // K отст., K чувств. (1 when empty)
  PreparedOutline main, rassh, sgat;
};

struct CheckPoint {
  int kind = 0;           // list (ZamerKind)
  std::size_t index = 0;  // 0-based position in its list
  QString label;          // prefix and number, "н1"
  QString comment;
  double R = 0, X = 0, Z = 0, F = 0;
  double rho = 0;  // radius of the K зам. circle, 0 without one
  CheckRule rule = CheckRule::Detune;
  bool checkAll = true;              // checked against every stage
  std::vector<StageRef> checkStages;  // otherwise against these
  bool Assigned(std::size_t zashita, std::size_t stage) const {
    if (checkAll) return true;
    for (const StageRef& r : checkStages)
      if (r.zashita == zashita && r.stage == stage) return true;
    return false;
  }
};

struct CheckCell {
  double margin = 0;       // ohms, positive on the passing side; NaN when not built
  CheckVerdict verdict = CheckVerdict::NotBuilt;
};

// The cells of a check, stage by stage, each stored as its margin alone (a
// million cells and more are written on every run): the verdict of a
// checked cell is the margin's side under its point's rule (the points to
// be detuned come first in every stage), and a cell not built or not
// assigned holds a NaN of its own that reads back as the quiet NaN.
class CheckCells {
 public:
  std::size_t size() const { return margin_.size(); }
  bool empty() const { return margin_.empty(); }
  CheckCell operator[](std::size_t i) const;
  // The margins, cell by cell.
  const double* data() const { return margin_.data(); }
  double* data() { return margin_.data(); }
  void Set(std::size_t i, const CheckCell& c);
  // Cells of `stages` stages of `points` points, the first `detune` of
  // each stage those to be detuned; the storage is kept.
  void Resize(std::size_t stages, std::size_t points, std::size_t detune);
  // The stored word of a cell not built, not assigned.
  static double NotBuiltWord();
  static double NotAssignedWord();

 private:
  std::vector<double> margin_;
  std::size_t points_ = 0, detune_ = 0;
};

// The coefficient a setting rule is written in, measured along the ray from
// the origin through the point: K отс. = |Z| / Z ср.(φ) for a point to be
// detuned, K ч. = Z ср.(φ) / |Z| for a sensitivity point, where Z ср.(φ) is
// the reach of the stage's main outline at the point's angle. It needs the
// stage's K отст. (K чувств.), the required value. A verdict by it can
// differ from the cell's (the point and its K зам. circle against the drawn
// copy): the copies are not a scaling about the origin, and the circle.
struct CheckCoef {
  bool known = false;    // the stage is built and the point is not the origin
  double reach = 0;      // Z ср.(φ), ohms; 0 when the ray misses the zone
  double value = 0;      // K отс. or K ч.; meaningful when known and reach > 0
  double required = 1;   // K отст. or K чувств. of the stage (1 when empty)
  bool pass = false;     // K отс. > required (the boundary is not detuned), K ч. ≥ required
};

// Totals of one stage, or of one list over all stages. A cell that cannot
// be checked (its stage or the copy its rule needs is not built) counts as
// not met, with the reason.
struct CheckSummary {
  int detuneTested = 0, detuneFailed = 0;
  int sensTested = 0, sensFailed = 0;
  int detuneNoCopy = 0, detuneNoStage = 0;  // cells not checked: no extended copy, no stage
  int sensNoCopy = 0, sensNoStage = 0;      // no compressed copy, no stage
  // "отстроена" / "не отстроена", "чувствительна" / "не чувствительна",
  // the latter followed by what was not built ("не чувствительна: сжатая
  // характеристика не построена"); empty when the rule has no cells.
  QString DetuneText() const;
  QString SensText() const;
  bool DetuneMet() const { return detuneFailed == 0 && detuneNoCopy == 0 && detuneNoStage == 0; }
  bool SensMet() const { return sensFailed == 0 && sensNoCopy == 0 && sensNoStage == 0; }
};

struct CheckResult {
  std::vector<CheckStage> stages;
  std::vector<CheckPoint> points;
  // Stage by stage; within a stage the points to be detuned first, then the
  // sensitivity points, each in ascending X, ties in list order (the order
  // the check runs them); Cell() finds a point's cell.
  CheckCells cells;
  std::vector<std::uint32_t> cellPos;  // a point's place within a stage's cells
  std::vector<CheckSummary> perStage;
  std::vector<CheckSummary> perList;  // indexed by ZamerKind

  CheckCell Cell(std::size_t point, std::size_t stage) const {
    return cells[stage * points.size() + cellPos[point]];
  }
  // Whether the point lies inside the stage's main outline (for
  // information; worked out when asked, not by the check).
  bool InMain(std::size_t point, std::size_t stage) const;
  // The cell's coefficient (worked out when asked).
  CheckCoef Coef(std::size_t point, std::size_t stage) const;
};

// Runs the check over the model as it is (outlines built, points computed).
CheckResult RunCheck(const Model& model);
// The same into `out`, reusing its storage (the window keeps one result and
// runs the check after every change).
void RunCheck(const Model& model, CheckResult& out);

// The check in `res` (run over the model before) brought up to date after
// the records `records` ((list, index) pairs) changed and nothing else did:
// the rows of their points and the summaries; the stages and the other
// points are kept. The rows changed go to `rows` (indexes into res.points).
// False, with `res` as it was, when a record would come into or go out of
// the points (shown or hidden, calculated or not): the whole check runs
// again then.
bool RecheckRecords(const Model& model, CheckResult& res,
                    const std::vector<std::pair<int, std::size_t>>& records,
                    std::vector<std::size_t>* rows = nullptr);

// The list's rule: sensitivity points must lie inside, all others outside.
CheckRule RuleOf(int kind);
// The text of a cell: the verdict word and the margin in ohms, then the
// coefficient and the required value ("отстр. 1.00 Ом; K отс. 1.09 (треб.
// 1.20)", "не охватывает" when the ray misses the zone), and where the
// coefficient's verdict differs, that one too; "не построена" for a stage or
// copy not built, "не проверяется" for a stage the point is not meant for.
QString CheckCellText(const CheckCell& c, const CheckCoef& k, CheckRule rule);
// The coefficient part alone: "K отс. 1.09 (треб. 1.20)", "не охватывает"
// or empty when not known.
QString CheckCoefText(const CheckCoef& k, CheckRule rule);
// The short verdict word of a cell's rule: "отстр.", "не отстр.", "чувств.",
// "не чувств.".
QString CheckShortVerdict(bool pass, CheckRule rule);
// A number of the check in the form of the results: fixed, 2 decimals.
QString CheckNumber(double v);
