// The check of detuning and sensitivity over a small model worked by hand.

#include <QtTest>
#include <limits>

#include <cmath>
#include <cstring>
#include <random>

#include "check/proverka.h"
#include "core/messages.h"
#include "geometry/geometry.h"
#include "model/model.h"
#include "tests/common/messagerecorder.h"

namespace {

// Protection 1: a forward circle on the diameter from the origin to (0, 10),
// K отст. 1.2 (radius 6 about (0, 5), reaching 11), K чувств. 2 (radius 2.5,
// from 2.5 to 7.5). Protection 2: a stage that cannot be built.
struct CheckFixture {
  Model m;
  CheckFixture() {
    auto st = NewShablon(KindEllipse);
    auto& e = static_cast<TShablonEllipse&>(*st);
    e.Fmch = 90;
    e.Zust = 10;
    e.Krassh = 1.2f;
    e.Ksgat = 2;
    m.AddZashita(QStringLiteral("Окружность (эллипс)"), QStringLiteral("1"), std::move(st));
    m.AddZashita(QStringLiteral("4-угольник микропроц."), QStringLiteral("3"), NewShablon(KindMicro));
    MessageRecorder msg;
    CalcHkiGeometry(m, msg);
    m.FlagAT = FlagATVL;
    m.Zameri.CreateLists(FlagATVL);
  }
  TZamer& point(int kind, std::size_t i, float r, float x) {
    while (m.Zameri.Count(kind) <= i) m.Zameri.AppendNew(kind);
    TZamer& z = *m.Zameri.At(kind, i);
    z.R = r;
    z.X = x;
    z.Z = std::hypot(r, x);
    z.Fz = float(std::atan2(x, r) * 180 / M_PI);
    z.Calculated = z.Shown = 1;
    return z;
  }
};

}  // namespace

class TestProverka : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void cleanup() { ForceBaselinePointLoops(false); }

  void cells_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<float>("r");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("kzam");  // K зам. as entered; 1 for none
    QTest::addColumn<bool>("pass");
    QTest::addColumn<double>("margin");
    QTest::addColumn<bool>("inMain");
    // 12 − 11 outside the extended circle; 1/12 of |Z|.
    QTest::newRow("load point outside the extended circle")
        << int(KindNagrVL) << 0.f << 12.f << 1.f << true << 1.0 << false;
    // The circle of radius 0.15 · 12 = 1.8 reaches into it by 0.8.
    QTest::newRow("its K зам. circle reaches in")
        << int(KindNagrVL) << 0.f << 12.f << 1.15f << false << -0.8 << false;
    // The largest entry, 99999: radius 99998 · 12, the margin still exact.
    QTest::newRow("a five-digit K зам. circle")
        << int(KindNagrVL) << 0.f << 12.f << 99999.f << false << -1199975.0 << false;
    QTest::newRow("self-start point inside the extended but outside the main circle")
        << int(KindSZ) << 0.f << 10.5f << 1.f << false << -0.5 << false;
    QTest::newRow("on the extended circle is not detuned")
        << int(KindKZ) << 0.f << 11.f << 1.f << false << 0.0 << false;
    QTest::newRow("swing point beside the circle") << int(KindAhK) << 8.f << 5.f << 1.f << true
                                                   << 2.0 << false;
    QTest::newRow("sensitivity point at the centre") << int(KindCh) << 0.f << 5.f << 1.f << true
                                                     << 2.5 << true;
    QTest::newRow("sensitivity point in the main but outside the compressed circle")
        << int(KindCh) << 0.f << 8.f << 1.f << false << -0.5 << true;
    QTest::newRow("on the compressed circle is sensitive")
        << int(KindCh) << 0.f << 7.5f << 1.f << true << 0.0 << true;
    // Circle of radius 0.2 · 5 = 1 well inside the compressed circle.
    QTest::newRow("sensitivity circle inside") << int(KindCh) << 0.f << 5.f << 1.2f << true << 1.5
                                               << true;
  }

  void cells() {
    QFETCH(int, kind);
    QFETCH(float, r);
    QFETCH(float, x);
    QFETCH(float, kzam);
    QFETCH(bool, pass);
    QFETCH(double, margin);
    QFETCH(bool, inMain);
    CheckFixture f;
    f.m.Zameri.ZamerListParams[std::size_t(kind)].SetKzamEntered(kzam);
    f.point(kind, 0, r, x);
    const CheckResult res = RunCheck(f.m);
    QCOMPARE(res.stages.size(), std::size_t(2));
    QCOMPARE(res.points.size(), std::size_t(1));
    const CheckCell& c = res.Cell(0, 0);
    QCOMPARE(c.verdict, pass ? CheckVerdict::Pass : CheckVerdict::Fail);
    QVERIFY2(std::fabs(c.margin - margin) < 1e-5, qPrintable(QString::number(c.margin)));
    QCOMPARE(res.InMain(0, 0), inMain);
    // The stage that could not be built is listed as such.
    QCOMPARE(res.Cell(0, 1).verdict, CheckVerdict::NotBuilt);
    QCOMPARE(CheckCellText(res.Cell(0, 1), res.Coef(0, 1), RuleOf(kind)), QStringLiteral("не построена"));
  }

  // A cell is stored as its margin: the verdict read back is the margin's
  // side under the rule of the cell's place (detuned points first in each
  // stage), the marks of cells not built or not assigned are told apart
  // from any margin, a NaN margin among them, and read back as the quiet NaN.
  void storedCells_data() {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<bool>("detune");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<double>("margin");
    QTest::newRow("detuned") << true << int(CheckVerdict::Pass) << 0.5;
    QTest::newRow("on the extended outline") << true << int(CheckVerdict::Fail) << 0.0;
    QTest::newRow("inside the extended outline") << true << int(CheckVerdict::Fail) << -3.25;
    QTest::newRow("sensitive on the compressed outline") << false << int(CheckVerdict::Pass) << 0.0;
    QTest::newRow("not sensitive") << false << int(CheckVerdict::Fail) << -1e-7;
    QTest::newRow("a margin not worked out, to be detuned") << true << int(CheckVerdict::Fail) << -nan;
    QTest::newRow("a margin not worked out, sensitivity") << false << int(CheckVerdict::Fail) << nan;
    QTest::newRow("copy not built") << true << int(CheckVerdict::NotBuilt) << nan;
    QTest::newRow("stage not meant") << false << int(CheckVerdict::NotAssigned) << nan;
  }
  void storedCells() {
    QFETCH(bool, detune);
    QFETCH(int, verdict);
    QFETCH(double, margin);
    // Two stages of three points, two of them to be detuned.
    CheckCells cells;
    cells.Resize(2, 3, 2);
    const std::size_t i = detune ? 4 : 5;
    cells.Set(i, CheckCell{margin, CheckVerdict(verdict)});
    const CheckCell c = cells[i];
    QCOMPARE(int(c.verdict), verdict);
    const bool marked = verdict == int(CheckVerdict::NotBuilt) || verdict == int(CheckVerdict::NotAssigned);
    const double want = marked ? std::numeric_limits<double>::quiet_NaN() : margin;
    QVERIFY(std::memcmp(&c.margin, &want, sizeof want) == 0);
  }

  // Points not shown and lists of the other element are left out; the
  // summaries count per stage and per list.
  void pointsAndSummaries() {
    CheckFixture f;
    f.point(KindNagrVL, 0, 0, 12);            // н1 passes
    f.point(KindNagrVL, 2, 0, 10.5f);         // н3 fails
    f.point(KindNagrVL, 1, 0, 3).Shown = 0;   // н2 hidden
    f.point(KindNagrVL, 3, 0, 3).Calculated = 0;                // н4 never calculated
    f.point(KindNagrVL, 4, EmptyValue, 3);                      // н5 without R
    f.point(KindNagrVL, 5, 0, std::numeric_limits<float>::infinity());  // н6 without a finite X
    f.point(KindNagrATG, 0, 0, 5);            // list of the other element
    f.point(KindCh, 0, 0, 5);                 // ч1 passes
    const CheckResult res = RunCheck(f.m);
    QCOMPARE(res.points.size(), std::size_t(3));
    QCOMPARE(res.points[0].label, QStringLiteral("н1"));
    QCOMPARE(res.points[1].label, QStringLiteral("н3"));
    QCOMPARE(res.points[2].label, QStringLiteral("ч1"));
    QCOMPARE(res.stages[0].number, QStringLiteral("1"));
    QVERIFY(!res.stages[1].built);
    const CheckSummary& s0 = res.perStage[0];
    QCOMPARE(s0.detuneTested, 2);
    QCOMPARE(s0.detuneFailed, 1);
    QCOMPARE(s0.DetuneText(), QStringLiteral("не отстроена"));
    QCOMPARE(s0.SensText(), QStringLiteral("чувствительна"));
    // The stage that is not built checks nothing, and that is not met.
    QCOMPARE(res.perStage[1].detuneNoStage, 2);
    QCOMPARE(res.perStage[1].DetuneText(), QStringLiteral("не отстроена: ступень не построена"));
    QCOMPARE(res.perList[KindNagrVL].detuneFailed, 1);
    QCOMPARE(res.perList[KindCh].SensText(), QStringLiteral("не чувствительна: ступень не построена"));
    // н3 at 10.5 on the ray at 90°: the main circle reaches 10 there.
    QCOMPARE(CheckCellText(res.Cell(1, 0), res.Coef(1, 0), CheckRule::Detune),
             QStringLiteral("не отстр. -0.50 Ом; K отс. 1.05 (треб. 1.20)"));
    // н1 at 12: K отс. 1.2 is the required value itself, not above it, while
    // the extended circle (scaled about its centre, not the origin) leaves
    // it 1 ohm outside: the cell says both.
    QCOMPARE(CheckCellText(res.Cell(0, 0), res.Coef(0, 0), CheckRule::Detune),
             QStringLiteral("отстр. 1.00 Ом; K отс. 1.20 (треб. 1.20); по коэффициенту не отстр."));
    QCOMPARE(CheckCellText(res.Cell(2, 0), res.Coef(2, 0), CheckRule::Sensitive),
             QStringLiteral("чувств. 2.50 Ом; K ч. 2.00 (треб. 2.00)"));
  }

  // The coefficient along the ray from the origin through the point, against
  // the main outline's reach worked by hand: a circle through the origin,
  // offset circles, the quadrilateral's edges, rays that miss.
  void coefficients_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<float>("r");
    QTest::addColumn<float>("x");
    QTest::addColumn<double>("reach");  // Z ср.(φ), 0 when the ray misses
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("pass");
    // The circle of diameter 10 on the X axis reaches 10·sin φ at φ.
    QTest::newRow("load point on the diameter") << int(KindNagrVL) << 0.f << 13.f << 10.0 << 1.3 << true;
    QTest::newRow("load point at 30°") << int(KindNagrVL) << 6.f << 3.4641016f << 5.0 << 1.3856406 << true;
    QTest::newRow("load point under the circle's reach")
        << int(KindSZ) << 0.f << 11.5f << 10.0 << 1.15 << false;
    QTest::newRow("ray below the R axis misses the zone") << int(KindKZ) << 3.f << -4.f << 0.0 << 0.0 << true;
    QTest::newRow("sensitivity point at a fifth of the reach")
        << int(KindCh) << 0.f << 2.f << 10.0 << 5.0 << true;
    QTest::newRow("sensitivity point covered 1.25 times")
        << int(KindCh) << 0.f << 8.f << 10.0 << 1.25 << false;
    QTest::newRow("sensitivity ray misses the zone") << int(KindCh) << -3.f << -4.f << 0.0 << 0.0 << false;
  }

  void coefficients() {
    QFETCH(int, kind);
    QFETCH(float, r);
    QFETCH(float, x);
    QFETCH(double, reach);
    QFETCH(double, value);
    QFETCH(bool, pass);
    CheckFixture f;
    f.point(kind, 0, r, x);
    const CheckResult res = RunCheck(f.m);
    const CheckCoef k = res.Coef(0, 0);
    QVERIFY(k.known);
    QVERIFY2(std::fabs(k.reach - reach) < 1e-5, qPrintable(QString::number(k.reach, 'g', 9)));
    if (reach > 0) QVERIFY2(std::fabs(k.value - value) < 1e-5, qPrintable(QString::number(k.value, 'g', 9)));
    QCOMPARE(k.required, RuleOf(kind) == CheckRule::Detune ? double(1.2f) : 2.0);
    QCOMPARE(k.pass, pass);
    if (reach == 0) QVERIFY(CheckCoefText(k, RuleOf(kind)) == QStringLiteral("не охватывает"));
    // The stage that is not built has none.
    QVERIFY(!res.Coef(0, 1).known);
  }

  // A copy that cannot be built leaves its rule unchecked, and the stage's
  // summary and the list's say it is not met, and why; the other rule of
  // the same stage is checked as usual.
  void copyNotBuiltIsNotMet() {
    Model m;
    auto st = NewShablon(KindMicro);
    auto& s = static_cast<TShablonMicro&>(*st);
    s.Fmch = 70;
    s.X = 10;
    s.R = 5;
    s.Xsm12 = 6;  // lower edge at 6: compressed by 2 its top at 5 lies below it
    s.Krassh = 1;
    s.Ksgat = 2;
    m.AddZashita(QStringLiteral("4-угольник микропроц."), QStringLiteral("3"), std::move(st));
    MessageRecorder msg;
    CalcHkiGeometry(m, msg);
    m.FlagAT = FlagATVL;
    m.Zameri.CreateLists(FlagATVL);
    for (int kind : {int(KindCh), int(KindNagrVL)}) {
      m.Zameri.AppendNew(kind);
      TZamer& z = *m.Zameri.At(kind, 0);
      z.R = kind == KindCh ? 3.f : 0.f;
      z.X = kind == KindCh ? 8.f : 30.f;
      z.Calculated = z.Shown = 1;
    }
    const CheckResult res = RunCheck(m);
    QCOMPARE(res.stages.size(), std::size_t(1));
    QVERIFY(res.stages[0].built);
    QVERIFY(!res.stages[0].sgatBuilt);
    QCOMPARE(res.Cell(0, 0).verdict, CheckVerdict::Pass);      // н1 far above
    QCOMPARE(res.Cell(1, 0).verdict, CheckVerdict::NotBuilt);  // ч1
    QCOMPARE(res.perStage[0].DetuneText(), QStringLiteral("отстроена"));
    QCOMPARE(res.perStage[0].SensText(), QStringLiteral("не чувствительна: сжатая характеристика не построена"));
    QCOMPARE(res.perList[KindCh].SensText(), QStringLiteral("не чувствительна: сжатая характеристика не построена"));
    QVERIFY(!res.perStage[0].SensMet());
  }

  // A point checked against chosen stages only: its other cells are marked
  // and counted nowhere.
  void assignedStagesOnly() {
    CheckFixture f;
    f.point(KindNagrVL, 0, 0, 12);                // н1 passes the circle
    TZamer& n2 = f.point(KindNagrVL, 1, 0, 10.5f);  // н2 would fail it
    n2.CheckAll = false;
    n2.CheckStages = {{1, 0}};  // the stage that is not built
    const CheckResult res = RunCheck(f.m);
    QCOMPARE(res.Cell(1, 0).verdict, CheckVerdict::NotAssigned);
    QCOMPARE(CheckCellText(res.Cell(1, 0), CheckCoef{}, CheckRule::Detune), QStringLiteral("не проверяется"));
    QCOMPARE(res.Cell(1, 1).verdict, CheckVerdict::NotBuilt);
    QCOMPARE(res.Cell(0, 1).verdict, CheckVerdict::NotBuilt);
    QCOMPARE(res.perStage[0].detuneTested, 1);
    QCOMPARE(res.perStage[0].DetuneText(), QStringLiteral("отстроена"));
    QCOMPARE(res.perStage[1].detuneNoStage, 2);
    QCOMPARE(res.perList[KindNagrVL].detuneTested, 1);
    QCOMPARE(res.perList[KindNagrVL].detuneFailed, 0);
    // With no stage at all the point counts nowhere.
    n2.CheckStages.clear();
    const CheckResult none = RunCheck(f.m);
    QCOMPARE(none.perStage[1].detuneNoStage, 1);
    QCOMPARE(none.Cell(1, 1).verdict, CheckVerdict::NotAssigned);
  }

  // The window runs the check into the result it keeps: a run after the
  // model changed (points hidden, moved between lists, meant for some
  // stages only, a stage renamed, one fewer protection) gives what a fresh
  // run gives, texts, flags and cells alike.
  void rerunIntoTheSameResult() {
    CheckFixture f;
    f.point(KindNagrVL, 0, 0, 12);
    TZamer& n2 = f.point(KindNagrVL, 1, 0, 10.5f);
    n2.CheckAll = false;
    n2.CheckStages = {{0, 0}};
    f.point(KindCh, 0, 0, 5);
    f.point(KindSZ, 0, 3, 3);
    CheckResult kept = RunCheck(f.m);
    QCOMPARE(kept.points.size(), std::size_t(4));
    // Then: н1 hidden, so every later point moves up a place; н2 meant for
    // every stage; a new ч2; the first stage named.
    f.m.Zameri.At(KindNagrVL, 0)->Shown = 0;
    n2.CheckAll = true;
    n2.CheckStages.clear();
    f.point(KindCh, 1, 1, 4);
    f.m.ZashitaList[0]->Stupeni[0].Stage->Name = QStringLiteral("I ст.");
    auto same = [](const CheckResult& a, const CheckResult& b) {
      QCOMPARE(a.stages.size(), b.stages.size());
      for (std::size_t s = 0; s < a.stages.size(); ++s) {
        const CheckStage& x = a.stages[s];
        const CheckStage& y = b.stages[s];
        QCOMPARE(x.number, y.number);
        QCOMPARE(x.name, y.name);
        QCOMPARE(x.built, y.built);
        QCOMPARE(x.rasshBuilt, y.rasshBuilt);
        QCOMPARE(x.sgatBuilt, y.sgatBuilt);
        QCOMPARE(x.main.Empty(), y.main.Empty());
      }
      QCOMPARE(a.points.size(), b.points.size());
      for (std::size_t i = 0; i < a.points.size(); ++i) {
        const CheckPoint& x = a.points[i];
        const CheckPoint& y = b.points[i];
        QCOMPARE(x.label, y.label);
        QCOMPARE(x.kind, y.kind);
        QCOMPARE(x.index, y.index);
        QCOMPARE(x.checkAll, y.checkAll);
        QCOMPARE(x.checkStages.size(), y.checkStages.size());
        for (std::size_t s = 0; s < a.stages.size(); ++s) {
          QCOMPARE(a.Cell(i, s).verdict, b.Cell(i, s).verdict);
          const double m1 = a.Cell(i, s).margin, m2 = b.Cell(i, s).margin;
          QVERIFY(std::memcmp(&m1, &m2, sizeof m1) == 0);
          QCOMPARE(a.InMain(i, s), b.InMain(i, s));
        }
      }
      for (std::size_t s = 0; s < a.stages.size(); ++s) {
        QCOMPARE(a.perStage[s].detuneTested, b.perStage[s].detuneTested);
        QCOMPARE(a.perStage[s].detuneFailed, b.perStage[s].detuneFailed);
        QCOMPARE(a.perStage[s].sensTested, b.perStage[s].sensTested);
        QCOMPARE(a.perStage[s].sensFailed, b.perStage[s].sensFailed);
        QCOMPARE(a.perStage[s].detuneNoStage, b.perStage[s].detuneNoStage);
      }
    };
    RunCheck(f.m, kept);
    same(kept, RunCheck(f.m));
    QCOMPARE(kept.points[0].label, QStringLiteral("н2"));
    QCOMPARE(kept.stages[0].name, QStringLiteral("Окружность (эллипс), I ст."));
    // One fewer protection: the stage that could not be built goes.
    f.m.ZashitaList.erase(f.m.ZashitaList.begin() + 1);
    RunCheck(f.m, kept);
    same(kept, RunCheck(f.m));
    QCOMPARE(kept.stages.size(), std::size_t(1));
  }

  // A model of random stages of every template and random points of every
  // list, some meant for chosen stages only, K зам. circles on: each cell
  // is, bit for bit, the one-point signed distance to the copy its rule
  // needs taken through the rule, and the summaries count the same cells;
  // in the AVX2 build of the loops over the points (where the processor has
  // AVX2) and in the baseline build.
  void randomModelAgainstOnePointRoutines_data() {
    QTest::addColumn<bool>("baseline");
    QTest::newRow("avx2") << false;
    QTest::newRow("baseline") << true;
  }
  void randomModelAgainstOnePointRoutines() {
    QFETCH(bool, baseline);
    if (!baseline && !Avx2PointLoops()) QSKIP("the processor has no AVX2");
    ForceBaselinePointLoops(baseline);
    std::mt19937 rng(0x63686563);
    auto uni = [&](double lo, double hi) { return float(std::uniform_real_distribution<>(lo, hi)(rng)); };
    Model m;
    for (int i = 0; i < 36; ++i) {
      std::unique_ptr<TBaseStupenData> st;
      const float k = uni(1, 1.6);
      switch (i % 3) {
        case 0: {
          auto e = std::make_unique<TShablonEllipse>();
          e->Napr = std::uint8_t(1 + i % 3);
          e->Fmch = uni(40, 90);
          e->Zust = uni(2, 25);
          e->Sm3 = uni(0, 3);
          e->Ksg = i % 4 == 0 ? 1.f : uni(0.01f, 1);
          st = std::move(e);
          break;
        }
        case 1: {
          auto q = std::make_unique<TShablonPDE>();
          q->Fmch = uni(60, 89);
          q->Zust = uni(3, 25);
          q->Sm34 = uni(0, 3);
          q->b1 = uni(0.5, 1);
          q->b2 = uni(0.1, 0.5);
          q->b3 = uni(0.1, 0.5);
          q->b4 = uni(0.5, 1);
          q->Fb2b1 = -uni(0, 20);
          q->Fb3b4 = -uni(0, 10);
          st = std::move(q);
          break;
        }
        default: {
          auto q = std::make_unique<TShablonMicro>();
          q->Napr = i % 4 == 2 ? NaprNonDir : NaprForward;
          q->Fmch = uni(55, 85);
          q->X = uni(3, 25);
          q->R = uni(2, 12);
          if (i % 7 == 5) {
            // A parallelogram whose compressed copy cannot be built.
            q->Xsm12 = q->X * 0.6f;
          } else {
            q->F1 = -uni(0, 25);
            q->F2 = uni(95, 125);
            if (i % 2) {
              q->RL = uni(0.5, 4);
              q->FL = uni(15, 40);
            }
          }
          st = std::move(q);
          break;
        }
      }
      st->Krassh = k;
      st->Ksgat = i % 5 == 0 ? 2.5f : k;
      const char* code = st->Kind() == KindEllipse ? "1" : st->Kind() == KindPDE ? "2" : "3";
      m.AddZashita(QStringLiteral("З%1").arg(i + 1), QLatin1String(code), std::move(st));
    }
    MessageRecorder msg;
    CalcHkiGeometry(m, msg);
    m.FlagAT = FlagATVL;
    m.Zameri.CreateLists(FlagATVL);
    const int kinds[] = {int(KindNagrVL), int(KindSZ), int(KindKZ), int(KindCh), int(KindAhK)};
    for (int kind : kinds) {
      m.Zameri.ZamerListParams[std::size_t(kind)].SetKzamEntered(kind == KindKZ ? 1.f : uni(1.01, 1.3));
      while (m.Zameri.Count(kind) < 301) m.Zameri.AppendNew(kind);
      for (std::size_t i = 0; i < 301; ++i) {
        TZamer& z = *m.Zameri.At(kind, i);
        z.R = uni(-30, 30);
        z.X = uni(-30, 30);
        z.Z = std::hypot(z.R, z.X);
        z.Fz = float(std::atan2(z.X, z.R) * 180 / M_PI);
        z.Calculated = 1;
        z.Shown = i % 50 == 7 ? 0 : 1;
        if (i % 9 == 4) {
          z.CheckAll = false;
          for (std::uint16_t s = 0; s < 36; ++s)
            if (rng() % 3 == 0) z.CheckStages.push_back({s, 0});
        }
      }
    }
    // Into one kept result, as the window runs it: first over the points
    // mirrored (their heights in the reverse order), then twice over the
    // points as they are. The second run must not take the first's order of
    // the points; the third takes the second's.
    auto mirror = [&] {
      for (int kind : kinds)
        for (std::size_t i = 0; i < 301; ++i) m.Zameri.At(kind, i)->X *= -1;
    };
    mirror();
    CheckResult res;
    RunCheck(m, res);
    mirror();
    for (int run = 0; run < 2; ++run) {
      RunCheck(m, res);
      QCOMPARE(res.stages.size(), std::size_t(36));
      QVERIFY(res.points.size() > 1400);
      std::vector<CheckSummary> perStage(res.stages.size()), perList(ZamerKindCount);
      int notBuilt = 0, cells = 0;
      for (std::size_t s = 0; s < res.stages.size(); ++s) {
        const CheckStage& cs = res.stages[s];
        const TBaseStupenData& st = *m.ZashitaList[cs.zashita]->Stupeni[cs.stage].Stage;
        const int kind = st.Kind();
        for (std::size_t i = 0; i < res.points.size(); ++i) {
          const CheckPoint& p = res.points[i];
          const TZamer& z = *m.Zameri.At(p.kind, p.index);
          const ZamerListParam& par = m.Zameri.ZamerListParams[std::size_t(p.kind)];
          const double rho = par.Kzam > KzamSetThreshold ? double(par.Kzam * std::hypot(z.R, z.X)) : 0.0;
          const bool detune = p.kind != KindCh;
          const CheckCell& c = res.Cell(i, s);
          CheckSummary& a = perStage[s];
          CheckSummary& b = perList[std::size_t(p.kind)];
          if (!z.ChecksStage(cs.zashita, cs.stage)) {
            QCOMPARE(c.verdict, CheckVerdict::NotAssigned);
            continue;
          }
          const StageOutline main = BuildStageOutline(st, kind, StageCopy::Main);
          const StageOutline copy =
              main.shape == OutlineShape::None ? StageOutline{}
                                               : BuildStageOutline(st, kind, detune ? StageCopy::Rassh : StageCopy::Sgat);
          if (copy.shape == OutlineShape::None) {
            QCOMPARE(c.verdict, CheckVerdict::NotBuilt);
            QVERIFY(std::isnan(c.margin));
            const bool stage = main.shape != OutlineShape::None;
            for (CheckSummary* t : {&a, &b})
              ++(detune ? (stage ? t->detuneNoCopy : t->detuneNoStage) : (stage ? t->sensNoCopy : t->sensNoStage));
            ++notBuilt;
            continue;
          }
          const double d = SignedDistance(copy, {double(z.R), double(z.X)});
          double margin = (detune ? d : -d) - rho;
          if (std::fabs(margin) <= 1e-9 * std::max(1.0, std::hypot(double(z.R), double(z.X)))) margin = 0;
          const bool pass = detune ? margin > 0 : margin >= 0;
          QVERIFY2(std::memcmp(&c.margin, &margin, sizeof margin) == 0,
                   qPrintable(QStringLiteral("stage %1, point %2: %3 against %4")
                                  .arg(s).arg(p.label).arg(c.margin, 0, 'g', 17).arg(margin, 0, 'g', 17)));
          QCOMPARE(c.verdict, pass ? CheckVerdict::Pass : CheckVerdict::Fail);
          for (CheckSummary* t : {&a, &b}) {
            ++(detune ? t->detuneTested : t->sensTested);
            if (!pass) ++(detune ? t->detuneFailed : t->sensFailed);
          }
          ++cells;
        }
      }
      QVERIFY(cells > 40000);
      QVERIFY(notBuilt > 0);
      auto same = [](const CheckSummary& x, const CheckSummary& y) {
        return x.detuneTested == y.detuneTested && x.detuneFailed == y.detuneFailed &&
               x.sensTested == y.sensTested && x.sensFailed == y.sensFailed && x.detuneNoCopy == y.detuneNoCopy &&
               x.detuneNoStage == y.detuneNoStage && x.sensNoCopy == y.sensNoCopy && x.sensNoStage == y.sensNoStage;
      };
      for (std::size_t s = 0; s < perStage.size(); ++s) QVERIFY2(same(res.perStage[s], perStage[s]), qPrintable(QString::number(s)));
      for (int kind : kinds) QVERIFY2(same(res.perList[std::size_t(kind)], perList[std::size_t(kind)]), qPrintable(QString::number(kind)));
    }
  }

  // Without an element chosen there are no points; the stages still are.
  void noElement() {
    CheckFixture f;
    f.point(KindSZ, 0, 0, 12);
    f.m.FlagAT = FlagATNone;
    const CheckResult res = RunCheck(f.m);
    QCOMPARE(res.points.size(), std::size_t(0));
    QCOMPARE(res.stages.size(), std::size_t(2));
  }
};

QTEST_APPLESS_MAIN(TestProverka)
#include "test_proverka.moc"
