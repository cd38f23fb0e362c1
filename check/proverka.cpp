#include "check/proverka.h"

#include <QStringList>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <limits>
#include <utility>

#include "model/model.h"

namespace {

QString StageNumber(std::size_t zi, std::size_t si, std::size_t count) {
  QString t = QString::number(zi + 1);
  if (count > 1) t += QLatin1Char('.') + QString::number(si + 1);
  return t;
}

}  // namespace

CheckRule RuleOf(int kind) { return kind == KindCh ? CheckRule::Sensitive : CheckRule::Detune; }

QString CheckNumber(double v) {
  if (!std::isfinite(v)) return QString();
  QString t = QString::number(v, 'f', 2);
  if (t == QLatin1String("-0.00")) t = QStringLiteral("0.00");
  return t;
}

namespace {

QString SummaryText(int tested, int failed, int noCopy, int noStage, const QString& met,
                    const QString& notMet, const QString& copyMissing) {
  if (tested == 0 && noCopy == 0 && noStage == 0) return QString();
  if (failed == 0 && noCopy == 0 && noStage == 0) return met;
  QStringList why;
  if (noCopy > 0) why << copyMissing;
  if (noStage > 0) why << QStringLiteral("ступень не построена");
  return why.isEmpty() ? notMet : notMet + QStringLiteral(": ") + why.join(QStringLiteral(", "));
}

}  // namespace

QString CheckSummary::DetuneText() const {
  return SummaryText(detuneTested, detuneFailed, detuneNoCopy, detuneNoStage, QStringLiteral("отстроена"),
                     QStringLiteral("не отстроена"),
                     QStringLiteral("расширенная характеристика не построена"));
}

QString CheckSummary::SensText() const {
  return SummaryText(sensTested, sensFailed, sensNoCopy, sensNoStage, QStringLiteral("чувствительна"),
                     QStringLiteral("не чувствительна"), QStringLiteral("сжатая характеристика не построена"));
}

QString CheckShortVerdict(bool pass, CheckRule rule) {
  return rule == CheckRule::Detune ? (pass ? QStringLiteral("отстр.") : QStringLiteral("не отстр."))
                                   : (pass ? QStringLiteral("чувств.") : QStringLiteral("не чувств."));
}

QString CheckCoefText(const CheckCoef& k, CheckRule rule) {
  if (!k.known) return QString();
  if (!(k.reach > 0)) return QStringLiteral("не охватывает");
  return (rule == CheckRule::Detune ? QStringLiteral("K отс. ") : QStringLiteral("K ч. ")) + CheckNumber(k.value) +
         QStringLiteral(" (треб. ") + CheckNumber(k.required) + QLatin1Char(')');
}

QString CheckCellText(const CheckCell& c, const CheckCoef& k, CheckRule rule) {
  if (c.verdict == CheckVerdict::NotBuilt) return QStringLiteral("не построена");
  if (c.verdict == CheckVerdict::NotAssigned) return QStringLiteral("не проверяется");
  const bool pass = c.verdict == CheckVerdict::Pass;
  QString t = CheckShortVerdict(pass, rule) + QLatin1Char(' ') + CheckNumber(c.margin) + QStringLiteral(" Ом");
  const QString coef = CheckCoefText(k, rule);
  if (!coef.isEmpty()) t += QStringLiteral("; ") + coef;
  if (k.known && k.pass != pass)
    t += QStringLiteral("; по коэффициенту ") + CheckShortVerdict(k.pass, rule);
  return t;
}

namespace {

// The words of the cells not built and not assigned: NaNs that no margin
// takes. A margin is worked out from single-precision records, whose NaNs
// (and every NaN an operation makes of them) have the low 29 bits of the
// payload clear.
constexpr std::uint64_t kNotBuiltBits = 0x7ff8000000000001ull;
constexpr std::uint64_t kNotAssignedBits = 0x7ff8000000000002ull;

}  // namespace

double CheckCells::NotBuiltWord() { return std::bit_cast<double>(kNotBuiltBits); }
double CheckCells::NotAssignedWord() { return std::bit_cast<double>(kNotAssignedBits); }

CheckCell CheckCells::operator[](std::size_t i) const {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const double m = margin_[i];
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(m);
  if (bits == kNotBuiltBits) return {nan, CheckVerdict::NotBuilt};
  if (bits == kNotAssignedBits) return {nan, CheckVerdict::NotAssigned};
  const bool detune = i % points_ < detune_;
  const bool fail = detune ? !(m > 0) : !(m >= 0);
  return {m, fail ? CheckVerdict::Fail : CheckVerdict::Pass};
}

void CheckCells::Set(std::size_t i, const CheckCell& c) {
  margin_[i] = c.verdict == CheckVerdict::NotBuilt      ? NotBuiltWord()
               : c.verdict == CheckVerdict::NotAssigned ? NotAssignedWord()
                                                        : c.margin;
}

void CheckCells::Resize(std::size_t stages, std::size_t points, std::size_t detune) {
  margin_.resize(stages * points);
  points_ = points;
  detune_ = detune;
}

CheckCoef CheckResult::Coef(std::size_t point, std::size_t stage) const {
  CheckCoef k;
  const CheckStage& st = stages[stage];
  const CheckPoint& p = points[point];
  const bool detune = p.rule == CheckRule::Detune;
  k.required = detune ? st.rasshCoef : st.sgatCoef;
  if (!st.built || !(p.Z > 0)) return k;
  k.known = true;
  k.reach = st.main.RayReach({p.R, p.X});
  if (!(k.reach > 0)) {
    // The ray misses the zone: nothing to detune from, nothing covered.
    k.pass = detune;
    return k;
  }
  k.value = detune ? p.Z / k.reach : k.reach / p.Z;
  // A coefficient within rounding of the required one is on the boundary.
  const double gap = k.value - k.required;
  const bool equal = std::fabs(gap) <= 1e-9 * k.required;
  k.pass = detune ? (!equal && gap > 0) : (equal || gap > 0);
  return k;
}

namespace {

// Four cells at a time in GCC's vector types: every operation is the scalar
// one lane by lane, a mask selects.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double V4 __attribute__((vector_size(32)));
typedef long long M4 __attribute__((vector_size(32)));
typedef int I4 __attribute__((vector_size(16)));

// The verdicts of a group's points against one outline, from their signed
// distances: positive outside for detuning, inside for sensitivity, less
// the K зам. circle; a margin within rounding of the point is 0; on the
// boundary a detuned point fails, a sensitive one passes. The margins are
// written into row[] in group order (the verdict is read from them), the failures of each point added to fails[] (only
// where assigned, when some points are meant for some stages only);
// returns the failures counted. Without branches on the verdict, which the
// points change at random.
typedef double V2 __attribute__((vector_size(16)));

template <bool kDetune, bool kRestricted, bool kStream>
[[gnu::always_inline]] inline int Judge(const double* dist, const double* rho, const double* tol,
                                        const double* assigned, std::size_t n, double* row, double* fails) {
  V4 sum = {0, 0, 0, 0};
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    V4 d, r, t;
    std::memcpy(&d, dist + j, sizeof d);
    std::memcpy(&r, rho + j, sizeof r);
    std::memcpy(&t, tol + j, sizeof t);
    V4 margin = (kDetune ? d : -d) - r;
    const V4 size = margin < 0 ? -margin : margin;
    margin = size <= t ? V4{0, 0, 0, 0} : margin;
    const M4 fail = kDetune ? ~(margin > 0) : ~(margin >= 0);
    if constexpr (kStream) {
#if defined(__SSE2__)
      // Aligned 16-byte stores past the caches: the rows of a large model
      // outgrow them, and the cells are not read back here.
      _mm_stream_pd(row + j, (__m128d)__builtin_shufflevector(margin, margin, 0, 1));
      _mm_stream_pd(row + j + 2, (__m128d)__builtin_shufflevector(margin, margin, 2, 3));
#endif
    } else {
      std::memcpy(row + j, &margin, sizeof margin);
    }
    V4 counted;
    if constexpr (kRestricted) {
      V4 a;
      std::memcpy(&a, assigned + j, sizeof a);
      counted = fail ? a : V4{0, 0, 0, 0};
    } else {
      counted = fail ? V4{1, 1, 1, 1} : V4{0, 0, 0, 0};
    }
    V4 f;
    std::memcpy(&f, fails + j, sizeof f);
    f += counted;
    std::memcpy(fails + j, &f, sizeof f);
    sum += counted;
  }
  int failed = int(sum[0] + sum[1] + sum[2] + sum[3]);
  for (; j < n; ++j) {
    double margin = (kDetune ? dist[j] : -dist[j]) - rho[j];
    margin = std::fabs(margin) <= tol[j] ? 0.0 : margin;
    const bool fail = kDetune ? !(margin > 0) : !(margin >= 0);
    row[j] = margin;
    const double counted = fail ? (kRestricted ? assigned[j] : 1.0) : 0.0;
    failed += int(counted);
    fails[j] += counted;
  }
  return failed;
}

template <bool kDetune, bool kRestricted>
[[gnu::always_inline]] inline int JudgeRow(const double* dist, const double* rho, const double* tol,
                                           const double* assigned, std::size_t n, double* row, double* fails) {
#if defined(__SSE2__)
  // The streaming stores go in aligned pairs of cells: a row that starts
  // between two takes its first cell alone.
  if (n > 0 && reinterpret_cast<std::uintptr_t>(row) % 16 != 0) {
    const int first = Judge<kDetune, kRestricted, false>(dist, rho, tol, assigned, 1, row, fails);
    return first + Judge<kDetune, kRestricted, true>(dist + 1, rho + 1, tol + 1, assigned + (kRestricted ? 1 : 0),
                                                     n - 1, row + 1, fails + 1);
  }
  return Judge<kDetune, kRestricted, true>(dist, rho, tol, assigned, n, row, fails);
#else
  return Judge<kDetune, kRestricted, false>(dist, rho, tol, assigned, n, row, fails);
#endif
}

[[gnu::always_inline]] inline int JudgeCellsBody(bool detune, bool restricted, const double* dist,
                                                 const double* rho, const double* tol, const double* assigned,
                                                 std::size_t n, double* row, double* fails) {
  if (detune)
    return restricted ? JudgeRow<true, true>(dist, rho, tol, assigned, n, row, fails)
                      : JudgeRow<true, false>(dist, rho, tol, assigned, n, row, fails);
  return restricted ? JudgeRow<false, true>(dist, rho, tol, assigned, n, row, fails)
                    : JudgeRow<false, false>(dist, rho, tol, assigned, n, row, fails);
}

// The loop built for AVX2 and for the baseline, as the distances are (the
// same switch picks the build); neither contracts to fused multiply-add.
int JudgeCellsBase(bool detune, bool restricted, const double* dist, const double* rho, const double* tol,
                   const double* assigned, std::size_t n, double* row, double* fails) {
  return JudgeCellsBody(detune, restricted, dist, rho, tol, assigned, n, row, fails);
}

#if defined(__GNUC__) && defined(__x86_64__)
#define MOVAREX_AVX2_BUILD 1
[[gnu::target("avx2")]] int JudgeCellsAvx2(bool detune, bool restricted, const double* dist, const double* rho,
                                           const double* tol, const double* assigned, std::size_t n,
                                           double* row, double* fails) {
  return JudgeCellsBody(detune, restricted, dist, rho, tol, assigned, n, row, fails);
}
#endif

int JudgeCells(bool detune, bool restricted, const double* dist, const double* rho, const double* tol,
               const double* assigned, std::size_t n, double* row, double* fails) {
#if defined(MOVAREX_AVX2_BUILD)
  if (Avx2PointLoops()) return JudgeCellsAvx2(detune, restricted, dist, rho, tol, assigned, n, row, fails);
#endif
  return JudgeCellsBase(detune, restricted, dist, rho, tol, assigned, n, row, fails);
}

// The point of record `i` of the list `kind`, as the check takes it, into
// `p`: a label at the same list and number is kept rather than built again.
void FillCheckPoint(CheckPoint& p, const ZamerLists& zl, int kind, std::size_t i, const TZamer& r,
                    const QString& prefix) {
  const ZamerListParam& par = zl.ZamerListParams[std::size_t(kind)];
  const bool circle = std::isfinite(par.Kzam) && par.Kzam > KzamSetThreshold;
  if (p.kind != kind || p.index != i || p.label.isEmpty()) p.label = prefix + QString::number(i + 1);
  p.kind = kind;
  p.index = i;
  p.comment = r.Comment;
  p.R = r.R;
  p.X = r.X;
  p.Z = std::hypot(p.R, p.X);
  p.F = r.Fz;
  p.rho = circle ? double(par.Kzam * std::hypot(r.R, r.X)) : 0.0;
  p.rule = RuleOf(kind);
  p.checkAll = r.CheckAll;
  if (r.CheckAll)
    p.checkStages.clear();
  else
    p.checkStages = r.CheckStages;
}

CheckPoint MakeCheckPoint(const ZamerLists& zl, int kind, std::size_t i, const TZamer& r,
                          const QString& prefix) {
  CheckPoint p;
  FillCheckPoint(p, zl, kind, i, r, prefix);
  return p;
}

// Whether the list's points are checked at all: the lists in use.
bool ListChecked(const Model& model, int kind) {
  if (model.FlagAT == FlagATNone || !model.Zameri.Exist) return false;
  if (kind == KindNagrATG) return model.FlagAT == FlagATATG;
  if (kind == KindNagrVL) return model.FlagAT != FlagATATG;
  return kind >= 0 && kind < ZamerKindCount;
}

}  // namespace

CheckResult RunCheck(const Model& model) {
  CheckResult res;
  RunCheck(model, res);
  return res;
}

void RunCheck(const Model& model, CheckResult& res) {
  // The stages and points of the last run are rewritten in place: their
  // outlines' storage is reused, and a text that cannot have changed (a
  // stage's number at the same place, a point's label at the same list
  // and number) is kept rather than built again.
  std::size_t ns = 0;
  // Stages, in list order.
  for (std::size_t zi = 0; zi < model.ZashitaList.size(); ++zi) {
    const TZashita& z = *model.ZashitaList[zi];
    for (std::size_t si = 0; si < z.Stupeni.size(); ++si) {
      const TBaseStupenData* st = z.Stupeni[si].Stage.get();
      const int kind = KindFromCode(z.Stupeni[si].KindCode);
      if (!st || kind == 0) continue;  // not a stage kind that has an outline
      if (ns == res.stages.size()) res.stages.emplace_back();
      CheckStage& cs = res.stages[ns++];
      const bool same = cs.zashita == zi && cs.stage == si && !cs.number.isEmpty() &&
                        cs.number.contains(QLatin1Char('.')) == (z.Stupeni.size() > 1);
      cs.zashita = zi;
      cs.stage = si;
      if (!same) cs.number = StageNumber(zi, si, z.Stupeni.size());
      cs.name = z.Name;
      if (!st->Name.isEmpty()) cs.name += QStringLiteral(", ") + st->Name;
      const StageOutline m = BuildStageOutline(*st, kind, StageCopy::Main);
      cs.built = m.shape != OutlineShape::None;
      cs.rasshCoef = st->RasshCoef();
      cs.sgatCoef = st->SgatCoef();
      cs.rasshBuilt = cs.sgatBuilt = false;
      if (cs.built) {
        cs.main.Assign(m);
        cs.rassh.Assign(BuildStageOutline(*st, kind, StageCopy::Rassh));
        cs.sgat.Assign(BuildStageOutline(*st, kind, StageCopy::Sgat));
        cs.rasshBuilt = !cs.rassh.Empty();
        cs.sgatBuilt = !cs.sgat.Empty();
      } else {
        cs.main.Assign(StageOutline{});
        cs.rassh.Assign(StageOutline{});
        cs.sgat.Assign(StageOutline{});
      }
    }
  }
  res.stages.resize(ns);

  // Shown points of the lists in use, in the listing's order.
  std::size_t np = 0;
  const ZamerLists& zl = model.Zameri;
  if (model.FlagAT != FlagATNone && zl.Exist) {
    const int load = model.FlagAT == FlagATATG ? KindNagrATG : KindNagrVL;
    for (int kind : {load, int(KindSZ), int(KindKZ), int(KindCh), int(KindAhK)}) {
      const QString prefix = ZamerPrefix(kind);
      for (std::size_t i = 0; i < zl.Count(kind); ++i) {
        const TZamer* r = zl.At(kind, i);
        if (!r || !ZamerIsDrawn(*r)) continue;
        if (np == res.points.size()) res.points.emplace_back();
        FillCheckPoint(res.points[np++], zl, kind, i, *r, prefix);
      }
    }
  }
  res.points.resize(np);

  // The places of the last run's points, which give the order again when
  // the points are the same.
  const bool lastPos = res.cellPos.size() == np;
  res.cellPos.resize(np);
  res.perStage.assign(ns, CheckSummary{});
  res.perList.assign(ZamerKindCount, CheckSummary{});
  // The points by columns, those to be detuned and the sensitivity points
  // apart, so that each outline takes all its points in one run, and the
  // cells of a stage are written in that order.
  struct Group {
    std::vector<std::size_t> idx;
    std::vector<double> r, x, rho, tol, dist;
    std::vector<int> perKind;  // points of each list in the group
    std::size_t first = 0;     // place of its first cell within a stage
    bool restricted = false;   // some point is meant for some stages only
    bool byX = true;           // in ascending X (every X finite)
    std::vector<double> assigned;  // 1 or 0 for the stage at hand, when restricted
    std::vector<int> assignedPerKind;
    std::vector<double> fails;  // failed cells of each point of the group (whole numbers)
  };
  Group grp[2];
  for (Group& g : grp) g.perKind.assign(ZamerKindCount, 0);
  for (std::size_t i = 0; i < np; ++i) {
    const CheckPoint& p = res.points[i];
    Group& g = grp[p.rule == CheckRule::Detune ? 0 : 1];
    g.idx.push_back(i);
    ++g.perKind[std::size_t(p.kind)];
    if (!p.checkAll) g.restricted = true;
    if (!std::isfinite(p.X)) g.byX = false;
  }
  for (Group& g : grp) {
    // Each group runs in ascending X (then list order), so that a polygon
    // counts edge crossings for the run of points within its heights only.
    // The last run's order is taken when it is still the ascending order of
    // (X, place in the listing): that order is unique, so it is the order a
    // sort would give.
    const std::size_t first = &g == &grp[1] ? grp[0].idx.size() : 0;
    const std::size_t n = g.idx.size();
    bool kept = g.byX && lastPos && n > 0;
    if (kept) {
      constexpr std::size_t none = std::size_t(-1);
      std::vector<std::size_t> order(n, none);
      for (std::size_t i : g.idx) {
        const std::size_t at = std::size_t(res.cellPos[i]) - first;
        if (at >= n || order[at] != none) {
          kept = false;
          break;
        }
        order[at] = i;
      }
      for (std::size_t j = 1; kept && j < n; ++j) {
        const double a = res.points[order[j - 1]].X, b = res.points[order[j]].X;
        kept = a < b || (a == b && order[j - 1] < order[j]);
      }
      if (kept) g.idx.swap(order);
    }
    if (g.byX && !kept) {
      std::vector<std::pair<double, std::size_t>> key(g.idx.size());
      for (std::size_t j = 0; j < key.size(); ++j) key[j] = {res.points[g.idx[j]].X, g.idx[j]};
      std::sort(key.begin(), key.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
      });
      for (std::size_t j = 0; j < key.size(); ++j) g.idx[j] = key[j].second;
    }
    for (std::size_t i : g.idx) {
      const CheckPoint& p = res.points[i];
      g.r.push_back(p.R);
      g.x.push_back(p.X);
      g.rho.push_back(p.rho);
      // A margin at the rounding level of the point is the boundary.
      g.tol.push_back(1e-9 * std::max(1.0, p.Z));
    }
  }
  grp[1].first = grp[0].idx.size();
  res.cells.Resize(ns, np, grp[0].idx.size());
  for (Group& g : grp) {
    g.dist.resize(g.idx.size());
    g.fails.assign(g.idx.size(), 0);
    for (std::size_t j = 0; j < g.idx.size(); ++j) res.cellPos[g.idx[j]] = std::uint32_t(g.first + j);
  }
  for (std::size_t s = 0; s < ns; ++s) {
    const CheckStage& cs = res.stages[s];
    for (int gi = 0; gi < 2; ++gi) {
      Group& g = grp[gi];
      const std::size_t n = g.idx.size();
      if (n == 0) continue;
      double* row = res.cells.data() + s * np + g.first;
      const bool detune = gi == 0;
      // Points meant for other stages only: their cells are marked and left
      // out of every count.
      const std::vector<int>* perKind = &g.perKind;
      int count = int(n);
      if (g.restricted) {
        g.assigned.resize(n);
        g.assignedPerKind.assign(ZamerKindCount, 0);
        count = 0;
        for (std::size_t j = 0; j < n; ++j) {
          const CheckPoint& p = res.points[g.idx[j]];
          const bool a = p.Assigned(cs.zashita, cs.stage);
          g.assigned[j] = a ? 1.0 : 0.0;
          if (a) {
            ++g.assignedPerKind[std::size_t(p.kind)];
            ++count;
          }
        }
        perKind = &g.assignedPerKind;
      }
      auto markUnassigned = [&] {
        if (!g.restricted) return;
        for (std::size_t j = 0; j < n; ++j)
          if (!g.assigned[j]) row[j] = CheckCells::NotAssignedWord();
      };
      const PreparedOutline& o = detune ? cs.rassh : cs.sgat;
      const bool tested = cs.built && !o.Empty();
      if (!tested) {
        std::fill(row, row + n, CheckCells::NotBuiltWord());
        markUnassigned();
        // Not checked is not met: the summaries say so, with the reason.
        CheckSummary& st = res.perStage[s];
        (detune ? (cs.built ? st.detuneNoCopy : st.detuneNoStage)
                : (cs.built ? st.sensNoCopy : st.sensNoStage)) += count;
        for (std::size_t k = 0; k < ZamerKindCount; ++k) {
          CheckSummary& l = res.perList[k];
          (detune ? (cs.built ? l.detuneNoCopy : l.detuneNoStage)
                  : (cs.built ? l.sensNoCopy : l.sensNoStage)) += (*perKind)[k];
        }
        continue;
      }
      if (g.byX)
        o.SignedDistancesByX(g.r.data(), g.x.data(), n, g.dist.data());
      else
        o.SignedDistances(g.r.data(), g.x.data(), n, g.dist.data());
      // In group order, so that the cells and the counts of failures by
      // point are written in sequence.
      const double* dist = g.dist.data();
      const double* rho = g.rho.data();
      const double* tol = g.tol.data();
      double* fails = g.fails.data();
      const int failed = JudgeCells(detune, g.restricted, dist, rho, tol, g.assigned.data(), n, row, fails);
      markUnassigned();
      CheckSummary& st = res.perStage[s];
      (detune ? st.detuneTested : st.sensTested) += count;
      (detune ? st.detuneFailed : st.sensFailed) += failed;
      for (std::size_t k = 0; k < ZamerKindCount; ++k)
        (detune ? res.perList[k].detuneTested : res.perList[k].sensTested) += (*perKind)[k];
    }
  }
#if defined(__SSE2__)
  // The cells were stored past the caches: ordered before whatever follows.
  _mm_sfence();
#endif
  for (const Group& g : grp)
    for (std::size_t j = 0; j < g.idx.size(); ++j) {
      const CheckPoint& p = res.points[g.idx[j]];
      CheckSummary& l = res.perList[std::size_t(p.kind)];
      (p.rule == CheckRule::Detune ? l.detuneFailed : l.sensFailed) += int(g.fails[j]);
    }
}

bool CheckResult::InMain(std::size_t point, std::size_t stage) const {
  const CheckStage& st = stages[stage];
  const CheckPoint& p = points[point];
  return st.built && st.main.Contains({p.R, p.X});
}

namespace {

// The cell of one point in one stage, as the whole check judges it.
CheckCell JudgeCell(const CheckPoint& p, const CheckStage& cs) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  if (!p.Assigned(cs.zashita, cs.stage)) return {nan, CheckVerdict::NotAssigned};
  const bool detune = p.rule == CheckRule::Detune;
  const PreparedOutline& o = detune ? cs.rassh : cs.sgat;
  if (!cs.built || o.Empty()) return {nan, CheckVerdict::NotBuilt};
  double dist = 0;
  o.SignedDistances(&p.R, &p.X, 1, &dist);
  double margin = (detune ? dist : -dist) - p.rho;
  const double tol = 1e-9 * std::max(1.0, p.Z);
  margin = std::fabs(margin) <= tol ? 0.0 : margin;
  const bool fail = detune ? !(margin > 0) : !(margin >= 0);
  return {margin, fail ? CheckVerdict::Fail : CheckVerdict::Pass};
}

// What point `pi` counts in the summaries of stage `s`, added (`sign` 1) or
// taken away (−1).
void CountCell(CheckResult& res, std::size_t pi, std::size_t s, int sign) {
  const CheckPoint& p = res.points[pi];
  const CheckStage& cs = res.stages[s];
  if (!p.Assigned(cs.zashita, cs.stage)) return;
  const bool detune = p.rule == CheckRule::Detune;
  const PreparedOutline& o = detune ? cs.rassh : cs.sgat;
  CheckSummary& st = res.perStage[s];
  CheckSummary& l = res.perList[std::size_t(p.kind)];
  int CheckSummary::*field = nullptr;
  if (!cs.built || o.Empty()) {
    field = detune ? (cs.built ? &CheckSummary::detuneNoCopy : &CheckSummary::detuneNoStage)
                   : (cs.built ? &CheckSummary::sensNoCopy : &CheckSummary::sensNoStage);
    st.*field += sign;
    l.*field += sign;
    return;
  }
  field = detune ? &CheckSummary::detuneTested : &CheckSummary::sensTested;
  st.*field += sign;
  l.*field += sign;
  if (res.Cell(pi, s).verdict != CheckVerdict::Fail) return;
  field = detune ? &CheckSummary::detuneFailed : &CheckSummary::sensFailed;
  st.*field += sign;
  l.*field += sign;
}

}  // namespace

bool RecheckRecords(const Model& model, CheckResult& res,
                    const std::vector<std::pair<int, std::size_t>>& records,
                    std::vector<std::size_t>* rows) {
  // First which points the records are, so that nothing changes when the
  // whole check has to run.
  std::vector<std::pair<std::size_t, const TZamer*>> found;
  for (const auto& [kind, index] : records) {
    const TZamer* r = model.Zameri.At(kind, index);
    const bool drawn = r && ListChecked(model, kind) && ZamerIsDrawn(*r);
    std::size_t pi = res.points.size();
    for (std::size_t k = 0; k < res.points.size(); ++k)
      if (res.points[k].kind == kind && res.points[k].index == index) {
        pi = k;
        break;
      }
    const bool listed = pi < res.points.size();
    if (drawn != listed) return false;
    if (drawn) found.push_back({pi, r});
  }
  const std::size_t ns = res.stages.size();
  for (const auto& [pi, r] : found) {
    for (std::size_t s = 0; s < ns; ++s) CountCell(res, pi, s, -1);
    CheckPoint& p = res.points[pi];
    p = MakeCheckPoint(model.Zameri, p.kind, p.index, *r, ZamerPrefix(p.kind));
    const std::size_t np = res.points.size();
    for (std::size_t s = 0; s < ns; ++s) {
      res.cells.Set(s * np + res.cellPos[pi], JudgeCell(p, res.stages[s]));
      CountCell(res, pi, s, 1);
    }
    if (rows) rows->push_back(pi);
  }
  return true;
}
