// The information panel text, line by line.

#include <QtTest>
#include <limits>

#include "core/messages.h"
#include "diagram/infotext.h"
#include "diagram/notbuilt.h"
#include "geometry/geometry.h"
#include "diagramfixture.h"
#include "tests/common/messagerecorder.h"

class TestInfoText : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void noElementChosen();
  void selfStartLinesRX();
  void kzamLine_data();
  void kzamLine();
  void zfFormAndSwingTime();
  void kindsInOrderAndFilters();
  void protectionsListing();
  void sectionsSwitchedOff();
  void notBuiltMarksAndSummary();
  void onlyCalculatedPointsListed_data();
  void onlyCalculatedPointsListed();
};

namespace {

// InfoText adds to the list it is given; starting from an empty one for each call makes line
// indexes count from the top of the panel.
QStringList Text(const Model& m, const DiagramSettings& s) {
  QStringList l;
  InfoText(m, s, l);
  return l;
}

// Settings for the point tests: without the protections listing the output holds nothing but the
// points part, so whole-list comparisons stay short.
DiagramSettings NoHki() {
  DiagramSettings s;
  s.Ris.IHki = false;
  return s;
}

}  // namespace

void TestInfoText::onlyCalculatedPointsListed_data() {
  QTest::addColumn<bool>("calculated");
  QTest::addColumn<float>("r");
  QTest::addColumn<float>("x");
  QTest::addColumn<bool>("listed");
  const float inf = std::numeric_limits<float>::infinity();
  // The first row is the good case; each later row spoils one condition, so a failure points at
  // the check that is missing.
  QTest::newRow("calculated") << true << 1.5f << 2.0f << true;
  QTest::newRow("never calculated") << false << 1.5f << 2.0f << false;
  QTest::newRow("no R") << true << EmptyValue << 2.0f << false;
  QTest::newRow("no X") << true << 1.5f << EmptyValue << false;
  QTest::newRow("X infinite") << true << 1.5f << inf << false;
  QTest::newRow("R NaN") << true << std::numeric_limits<float>::quiet_NaN() << 2.0f << false;
}

// A point is listed only when it was calculated and has finite R and X; a
// list with no such point has no section.
void TestInfoText::onlyCalculatedPointsListed() {
  QFETCH(bool, calculated);
  QFETCH(float, r);
  QFETCH(float, x);
  QFETCH(bool, listed);
  Model m;
  m.FlagAT = FlagATVL;
  // The helper yields a point that counts as calculated, so the flag is overwritten here, after
  // the call, for the "never calculated" row to mean anything.
  fixture::ShowPoint(m, KindKZ, 0, 1, 1).Calculated = calculated;
  m.Zameri.At(KindKZ, 0)->R = r;
  m.Zameri.At(KindKZ, 0)->X = x;
  const QStringList t = Text(m, NoHki());
  QCOMPARE(t.join(QLatin1Char('|')).contains(QStringLiteral("з1.")), listed);
  // The bare head is three lines long, so more than three means that a section title was written,
  // even if no point followed it.
  QCOMPARE(t.size() > 3, listed);
}

void TestInfoText::noElementChosen() {
  Model m;
  // With no element chosen the head still appears, but no section follows.
  QCOMPARE(Text(m, NoHki()), (QStringList{"", "     ЗАМЕРЫ", ""}));
}

void TestInfoText::selfStartLinesRX() {
  Model m;
  m.FlagAT = FlagATVL;
  fixture::ShowPoint(m, KindSZ, 0, 1.5f, -2.25f).Comment = QStringLiteral("пуск");
  // Index 2 with index 1 left unshown: the line must read с3, because the number is the place in
  // the list plus one, not a running count of listed points.
  fixture::ShowPoint(m, KindSZ, 2, 10, 20);
  QCOMPARE(Text(m, NoHki()),
           (QStringList{"", "     ЗАМЕРЫ", "", "Отстройка от самозапуска", "",
                        "с1. R=1.50  X=-2.25  пуск", "с3. R=10.00  X=20.00  ", ""}));
  DiagramSettings s = NoHki();
  // Without the prefix the kind's letter goes and the number stays: "с1." becomes "1.".
  s.Ris.Flags.ZamerPrefix = false;
  QCOMPARE(Text(m, s)[5], QStringLiteral("1. R=1.50  X=-2.25  пуск"));
}

void TestInfoText::kzamLine_data() {
  QTest::addColumn<float>("entered");
  QTest::addColumn<bool>("flag");
  QTest::addColumn<QString>("line");
  QTest::newRow("1.15") << 1.15f << true << "Кзам=1.150";
  // Three decimals are shown, rounded: 1.2345 becomes 1.235.
  QTest::newRow("1.2345") << 1.2345f << true << "Кзам=1.235";
  // An empty expected string stands for "no such line": a coefficient of exactly 1 is left out
  // even with the flag on.
  QTest::newRow("exactly 1") << 1.0f << true << QString();
  QTest::newRow("flag off") << 1.15f << false << QString();
}

void TestInfoText::kzamLine() {
  QFETCH(float, entered);
  QFETCH(bool, flag);
  QFETCH(QString, line);
  Model m;
  m.FlagAT = FlagATVL;
  fixture::ShowPoint(m, KindKZ, 0, 1, 1);
  m.Zameri.ZamerListParams[KindKZ].SetKzamEntered(entered);
  DiagramSettings s = NoHki();
  s.Ris.Flags.ZamerKzam = flag;
  const QStringList t = Text(m, s);
  QCOMPARE(t[3], QStringLiteral("Отстройка от замера"));
  // The coefficient line stands between the blank line after the title and the first point, so the
  // point moves from index 5 to 6 when it is present.
  if (line.isEmpty()) {
    QCOMPARE(t[5], QStringLiteral("з1. R=1.00  X=1.00  "));
  } else {
    QCOMPARE(t[5], line);
    QCOMPARE(t[6], QStringLiteral("з1. R=1.00  X=1.00  "));
  }
}

void TestInfoText::zfFormAndSwingTime() {
  Model m;
  m.FlagAT = FlagATVL;
  TZamer& z = fixture::ShowPoint(m, KindAhK, 1, 3, 4);
  // R = 3 and X = 4 give Z = 5 and an angle of 53.13°; the angle is stored by hand since the
  // helper is passed just R and X.
  z.Fz = 53.13f;
  z.Comment = QStringLiteral("кач.");
  // The swing time belongs to the derived type, so the cast is valid only for a point from the
  // KindAhK list.
  static_cast<TZamerAhK&>(z).T = 0.5f;
  DiagramSettings s = NoHki();
  QCOMPARE(Text(m, s)[5], QStringLiteral("а2. R=3.00  X=4.00  t=0.50  кач."));
  // The other form replaces R and X with Z and F, while the time and the comment keep their
  // places.
  s.Ris.IZameriIN = 1;
  QCOMPARE(Text(m, s)[5], QStringLiteral("а2. Z=5.00  F=53.13  t=0.50  кач."));
}

void TestInfoText::kindsInOrderAndFilters() {
  Model m;
  m.FlagAT = FlagATATG;
  // The swing point is added first but expected last: the sections follow the order of kinds, not
  // the order of filling.
  fixture::ShowPoint(m, KindAhK, 0, 1, 1);
  fixture::ShowPoint(m, KindCh, 0, 1, 1);
  fixture::ShowPoint(m, KindNagrATG, 0, 1, 1);
  fixture::ShowPoint(m, KindNagrVL, 0, 1, 1);  // not the chosen element's list
  DiagramSettings s = NoHki();
  QStringList titles;
  // Point lines contain "R=", so dropping empty lines and lines with '=' leaves the titles.
  for (const QString& l : Text(m, s))
    if (!l.isEmpty() && !l.contains(QLatin1Char('='))) titles << l;
  QCOMPARE(titles, (QStringList{"     ЗАМЕРЫ", "Отстройка от нагрузок АТГ", "Чувствительность",
                                "А. х. и качания"}));
  s.Ris.IZCh = false;
  s.Ris.IZNagr = false;
  // A swing point without a time keeps its "t=" label with nothing after it.
  QCOMPARE(Text(m, s), (QStringList{"", "     ЗАМЕРЫ", "", "А. х. и качания", "",
                                    "а1. R=1.00  X=1.00  t=  ", ""}));
  // The same model with the other element chosen now shows the load list that was filled but
  // passed over before.
  m.FlagAT = FlagATVL;
  s.Ris.IZNagr = true;
  QCOMPARE(Text(m, s)[3], QStringLiteral("Отстройка от нагрузок ВЛ"));
}

void TestInfoText::protectionsListing() {
  Model m;
  // The ellipse and the PDE shape have separate offset units, so one listing must show "%" for the
  // first and "ОМ/Ф" for the second.
  m.SmeshEllipse = SmeshPercent;
  m.SmeshPDEb = SmeshFraction;
  auto& e = fixture::AddStage<TShablonEllipse>(m, QStringLiteral("1"), 75);
  m.ZashitaList.back()->Name = QStringLiteral("Окружность (эллипс)");
  e.Zust = 12.5f;
  e.Sm3 = 10;
  e.Ksg = 0.5f;
  e.Krassh = 1.2f;
  e.Comment = QStringLiteral("ДЗ-1");
  auto& p = fixture::AddStage<TShablonPDE>(m, QStringLiteral("2"), 80);
  m.ZashitaList.back()->Name = QStringLiteral("4-угольник ПДЭ");
  p.Napr = NaprReverse;
  p.Zust = 20;
  p.b1 = 0.5f;
  p.Fb2b1 = -10;
  auto& mi = fixture::AddStage<TShablonMicro>(m, QStringLiteral("3"), 65);
  // Set by hand, as no construction runs here; the other two stages keep their initial state and
  // must stay unmarked.
  mi.Valid = 0;
  mi.X = 30;
  mi.R = 12;
  DiagramSettings s;
  s.Ris.IZameri = false;
  // Numbers carry no padding zeros (12.5, 20), a zero is written as 0, and a value never entered
  // leaves its label with nothing after it, as b2 does. The third protection is given no name and
  // is headed "Защита".
  const QStringList expected{
      "",
      "     ЗАЩИТЫ",
      "",
      "1. Окружность (эллипс)",
      "   F м. ч., град. = 75",
      "   Ступень 1: Окружность (эллипс), вперед",
      "      Z уст., ОМ/Ф = 12.5",
      "      Смещ. в 1 кв., % = 0",
      "      Смещ. в 3 кв., % = 10",
      "      Kсж.эл. = 0.5",
      "      K отст. (расшир.) = 1.2",
      "      K чувств. (сжат.) = 1",
      "      Комментарий: ДЗ-1",
      "2. 4-угольник ПДЭ",
      "   F м. ч., град. = 80",
      "   Ступень 1: 4-угольник ПДЭ, назад",
      "      Z уст., ОМ/Ф = 20",
      "      Смещ. в 1,2 кв., ОМ/Ф = 0",
      "      Смещ. в 3,4 кв., ОМ/Ф = 0",
      "      b1 = 0.5",
      "      b2 = ",
      "      b3 = ",
      "      b4 = ",
      "      Fb2b1, град. = -10",
      "      Fb3b4, град. = 0",
      "      K отст. (расшир.) = 1",
      "      K чувств. (сжат.) = 1",
      "3. Защита",
      "   F м. ч., град. = 65",
      "   (не построена) Ступень 1: 4-угольник микропроц., вперед",
      "      R, ОМ/Ф = 12",
      "      X, ОМ/Ф = 30",
      "      Rн, ОМ/Ф = 0",
      "      Хсм. в 1,2 кв., ОМ/Ф = 0",
      "      Хсм. в 3,4 кв., ОМ/Ф = 0",
      "      F1, град. = ",
      "      F2, град. = ",
      "      F3, град. = 0",
      "      F4, град. = 0",
      "      Fн, град. = 0",
      "      K отст. (расшир.) = 1",
      "      K чувств. (сжат.) = 1",
  };
  QCOMPARE(Text(m, s), expected);
}

void TestInfoText::sectionsSwitchedOff() {
  Model m;
  m.FlagAT = FlagATVL;
  fixture::ShowPoint(m, KindSZ, 0, 1, 1);
  fixture::AddCircle90(m, 10);
  DiagramSettings s;
  s.Ris.IZameri = false;
  s.Ris.IHki = false;
  // With both parts off even the head disappears, although the model has a point and a stage to
  // show.
  QVERIFY(Text(m, s).isEmpty());
}


// Built by the construction: a PDE stage whose compressed copy turns inside
// out (its upper edge at 4.83 below its lower edge at 5.80), an impossible
// stage, and a protection of two stages whose second is impossible. The
// listing marks each at the start of its line; the summary counts and names
// them; a copy that is not drawn because its coefficient is 1 is not counted.
void TestInfoText::notBuiltMarksAndSummary() {
  Model m;
  m.SmeshPDEb = SmeshFraction;
  auto& p = fixture::AddStage<TShablonPDE>(m, QStringLiteral("2"), 75);
  p.Zust = 10;
  p.Sm12 = 3;
  p.b1 = p.b4 = 0.5f;
  p.b2 = p.b3 = 0.3f;
  p.Ksgat = 2;
  auto& bad = fixture::AddStage<TShablonMicro>(m, QStringLiteral("3"), 70);
  bad.R = 5;  // X left empty
  auto& two = fixture::AddStage<TShablonMicro>(m, QStringLiteral("3"), 70);
  two.X = 10;
  two.R = 5;
  // The helper adds a new protection per call, so a second stage is made separately and moved into
  // the last protection, which then owns it.
  auto second = NewShablon(KindMicro);
  static_cast<TShablonMicro&>(*second).Fmch = 70;
  m.ZashitaList.back()->Stupeni.push_back({QStringLiteral("3"), std::move(second)});
  MessageRecorder msg;
  // Must precede the listing and the summary: it sets the validity flags that the marks and counts
  // reflect.
  CalcHkiGeometry(m, msg);
  // The stage itself is built and only its compressed copy fails, so the mark belongs on the
  // coefficient line, not on the stage line.
  QCOMPARE(int(p.Valid), 1);
  QCOMPARE(int(p.ValidSgat), 0);

  DiagramSettings s;
  s.Ris.IZameri = false;
  const QStringList text = Text(m, s);
  const QString mark = QStringLiteral("(не построена) ");
  QVERIFY(text.contains(QStringLiteral("      ") + mark + QStringLiteral("K чувств. (сжат.) = 2")));
  QVERIFY(text.contains(QStringLiteral("      K отст. (расшир.) = 1")));
  QCOMPARE(text.filter(QStringLiteral("   ") + mark + QStringLiteral("Ступень 1:")).size(), 1);
  QCOMPARE(text.filter(QStringLiteral("   ") + mark + QStringLiteral("Ступень 2:")).size(), 1);
  // Three marks in total: one coefficient line and two stage lines, which proves that nothing else
  // was marked.
  QCOMPARE(text.filter(mark).size(), 3);

  const NotBuiltSummary nb = NotBuilt(m);
  QCOMPARE(nb.count, 3);
  // Numbers are places in the protection list, not shape codes: the PDE stage of code "2" is
  // protection 1. The stage number is added for the protection with two stages, giving 3.2.
  QCOMPARE(nb.numbers, (QStringList{QStringLiteral("1 (сжат.)"), QStringLiteral("2"),
                                    QStringLiteral("3.2")}));
  QCOMPARE(nb.Text(), QStringLiteral("Не построено: 3"));
  QVERIFY(nb.ToolTip().contains(QStringLiteral("1 (сжат.), 2, 3.2")));
  // With no protections left the summary text is empty instead of reporting zero.
  m.FreeZashitaList();
  QCOMPARE(NotBuilt(m).Text(), QString());
}

QTEST_MAIN(TestInfoText)
#include "test_infotext.moc"
