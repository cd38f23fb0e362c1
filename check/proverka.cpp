#include "check/proverka.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/model.h"

namespace {

// The list's K зам. counts as set above this stored value (K − 1), as the
// drawing of the circles has it.
constexpr float kKzamSet = 1.2e-4f;

QString StageNumber(std::size_t zi, std::size_t si, std::size_t count) {
  QString t = QString::number(zi + 1);
  if (count > 1) t += QLatin1Char('.') + QString::number(si + 1);
  return t;
}

}  // namespace

CheckRule RuleOf(int kind) { return kind == KindCh ? CheckRule::Sensitive : CheckRule::Detune; }

QString CheckListTitle(int kind, std::uint8_t flagAT) {
  switch (kind) {
    case KindNagrATG: return QStringLiteral("Отстройка от нагрузок АТГ");
    case KindNagrVL:
      return flagAT == FlagATATG ? QStringLiteral("Отстройка от нагрузок АТГ")
                                 : QStringLiteral("Отстройка от нагрузок ВЛ");
    case KindSZ: return QStringLiteral("Отстройка от самозапуска");
    case KindKZ: return QStringLiteral("Отстройка от замера");
    case KindCh: return QStringLiteral("Чувствительность");
    case KindAhK: return QStringLiteral("А. х. и качания");
    default: return QString();
  }
}

QString CheckNumber(double v) {
  if (!std::isfinite(v)) return QString();
  QString t = QString::number(v, 'f', 2);
  if (t == QLatin1String("-0.00")) t = QStringLiteral("0.00");
  return t;
}

QString CheckSummary::DetuneText() const {
  if (detuneTested == 0) return QString();
  return detuneFailed == 0 ? QStringLiteral("отстроена") : QStringLiteral("не отстроена");
}

QString CheckSummary::SensText() const {
  if (sensTested == 0) return QString();
  return sensFailed == 0 ? QStringLiteral("чувствительна") : QStringLiteral("не чувствительна");
}

double CheckResult::MarginPct(std::size_t point, std::size_t stage) const {
  const double z = points[point].Z;
  const double m = Cell(point, stage).margin;
  return z > 0 ? m / z * 100.0 : std::numeric_limits<double>::quiet_NaN();
}

QString CheckCellText(const CheckCell& c, double pct, CheckRule rule) {
  if (c.verdict == CheckVerdict::NotBuilt) return QStringLiteral("не построена");
  const bool pass = c.verdict == CheckVerdict::Pass;
  QString t = rule == CheckRule::Detune ? (pass ? QStringLiteral("отстр.") : QStringLiteral("не отстр."))
                                        : (pass ? QStringLiteral("чувств.") : QStringLiteral("не чувств."));
  t += QLatin1Char(' ') + CheckNumber(c.margin) + QStringLiteral(" Ом");
  if (std::isfinite(pct)) t += QStringLiteral(" (") + CheckNumber(pct) + QStringLiteral(" %)");
  return t;
}

CheckResult RunProverka(const Model& model) {
  CheckResult res;
  RunProverka(model, res);
  return res;
}

void RunProverka(const Model& model, CheckResult& res) {
  res.stages.clear();
  res.points.clear();
  // Stages, in list order.
  for (std::size_t zi = 0; zi < model.ZashitaList.size(); ++zi) {
    const TZashita& z = *model.ZashitaList[zi];
    for (std::size_t si = 0; si < z.Stupeni.size(); ++si) {
      const TBaseStupenData* st = z.Stupeni[si].Stage.get();
      const int kind = KindFromCode(z.Stupeni[si].KindCode);
      if (!st || kind == 0) continue;  // not a stage kind that has an outline
      CheckStage cs;
      cs.zashita = zi;
      cs.stage = si;
      cs.number = StageNumber(zi, si, z.Stupeni.size());
      cs.name = z.Name;
      if (!st->Name.isEmpty()) cs.name += QStringLiteral(", ") + st->Name;
      const StageOutline m = BuildStageOutline(*st, kind, StageCopy::Main);
      cs.built = m.shape != OutlineShape::None;
      if (cs.built) {
        cs.main = PreparedOutline(m);
        cs.rassh = PreparedOutline(BuildStageOutline(*st, kind, StageCopy::Rassh));
        cs.sgat = PreparedOutline(BuildStageOutline(*st, kind, StageCopy::Sgat));
        cs.rasshBuilt = !cs.rassh.Empty();
        cs.sgatBuilt = !cs.sgat.Empty();
      }
      res.stages.push_back(std::move(cs));
    }
  }

  // Shown points of the lists in use, in the listing's order.
  const ZamerLists& zl = model.Zameri;
  if (model.FlagAT != FlagATNone && zl.Exist) {
    const int load = model.FlagAT == FlagATATG ? KindNagrATG : KindNagrVL;
    for (int kind : {load, int(KindSZ), int(KindKZ), int(KindCh), int(KindAhK)}) {
      const ZamerListParam& par = zl.ZamerListParams[std::size_t(kind)];
      const bool circle = std::isfinite(par.Kzam) && par.Kzam > kKzamSet;
      const QString prefix = ZamerPrefix(kind);
      for (std::size_t i = 0; i < zl.Count(kind); ++i) {
        const TZamer* r = zl.At(kind, i);
        if (!r || !ZamerIsDrawn(*r)) continue;
        CheckPoint p;
        p.kind = kind;
        p.index = i;
        p.label = prefix + QString::number(i + 1);
        p.comment = r->Comment;
        p.R = r->R;
        p.X = r->X;
        p.Z = std::hypot(p.R, p.X);
        p.F = r->Fz;
        p.rho = circle ? double(par.Kzam * std::hypot(r->R, r->X)) : 0.0;
        p.rule = RuleOf(kind);
        res.points.push_back(std::move(p));
      }
    }
  }

  const std::size_t ns = res.stages.size(), np = res.points.size();
  res.cells.resize(np * ns);
  res.perStage.assign(ns, CheckSummary{});
  res.perList.assign(ZamerKindCount, CheckSummary{});
  // The points by columns, those to be detuned and the sensitivity points
  // apart, so that each outline takes all its points in one run.
  struct Group {
    std::vector<std::size_t> idx;
    std::vector<double> r, x, rho, tol, dist;
    std::vector<unsigned char> inMain;
    std::vector<int> perKind;  // points of each list in the group
  };
  Group grp[2];
  std::vector<int> pointFails;
  for (Group& g : grp) g.perKind.assign(ZamerKindCount, 0);
  for (std::size_t i = 0; i < np; ++i) {
    const CheckPoint& p = res.points[i];
    Group& g = grp[p.rule == CheckRule::Detune ? 0 : 1];
    g.idx.push_back(i);
    g.r.push_back(p.R);
    g.x.push_back(p.X);
    g.rho.push_back(p.rho);
    // A margin at the rounding level of the point is the boundary.
    g.tol.push_back(1e-9 * std::max(1.0, p.Z));
    ++g.perKind[std::size_t(p.kind)];
  }
  for (Group& g : grp) {
    g.dist.resize(g.idx.size());
    g.inMain.resize(g.idx.size());
  }
  pointFails.assign(np, 0);
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t s = 0; s < ns; ++s) {
    const CheckStage& cs = res.stages[s];
    CheckCell* row = res.cells.data() + s * np;
    for (int gi = 0; gi < 2; ++gi) {
      Group& g = grp[gi];
      const std::size_t n = g.idx.size();
      if (n == 0) continue;
      const bool detune = gi == 0;
      const PreparedOutline& o = detune ? cs.rassh : cs.sgat;
      const bool tested = cs.built && !o.Empty();
      if (cs.built)
        cs.main.ContainsMany(g.r.data(), g.x.data(), n, g.inMain.data());
      else
        std::fill(g.inMain.begin(), g.inMain.end(), 0);
      if (!tested) {
        for (std::size_t j = 0; j < n; ++j)
          row[g.idx[j]] = CheckCell{nan, CheckVerdict::NotBuilt, g.inMain[j] != 0};
        continue;
      }
      o.SignedDistances(g.r.data(), g.x.data(), n, g.dist.data());
      // Positive outside for detuning, inside for sensitivity, less the
      // K зам. circle; on the boundary a detuned point fails, a sensitive
      // one passes.
      const double side = detune ? 1.0 : -1.0;
      int failed = 0;
      for (std::size_t j = 0; j < n; ++j) {
        double margin = side * g.dist[j] - g.rho[j];
        if (std::fabs(margin) <= g.tol[j]) margin = 0;
        const bool pass = detune ? margin > 0 : margin >= 0;
        const std::size_t i = g.idx[j];
        row[i] = CheckCell{margin, pass ? CheckVerdict::Pass : CheckVerdict::Fail, g.inMain[j] != 0};
        failed += pass ? 0 : 1;
        pointFails[i] += pass ? 0 : 1;
      }
      CheckSummary& st = res.perStage[s];
      (detune ? st.detuneTested : st.sensTested) += int(n);
      (detune ? st.detuneFailed : st.sensFailed) += failed;
      for (std::size_t k = 0; k < ZamerKindCount; ++k)
        (detune ? res.perList[k].detuneTested : res.perList[k].sensTested) += g.perKind[k];
    }
  }
  for (std::size_t i = 0; i < np; ++i) {
    CheckSummary& l = res.perList[std::size_t(res.points[i].kind)];
    (res.points[i].rule == CheckRule::Detune ? l.detuneFailed : l.sensFailed) += pointFails[i];
  }
}
