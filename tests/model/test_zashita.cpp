/*
 * Checks the default field values of the template types, the lookups from a kind code to its
 * number, name, help context and object, and how Model keeps its list and current index in step.
 * Each slot builds its own objects, so the slots share no state and do not depend on their order.
 */
#include <QtTest>

#include "model/model.h"

class TestZashita : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void baseDefaults() {
    TShablonPDE s;
    QCOMPARE(int(s.Napr), int(NaprForward));
    QVERIFY(IsEmptyValue(s.Ksgat));
    QVERIFY(IsEmptyValue(s.Krassh));
    QCOMPARE(int(s.Valid), 1);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    QCOMPARE(s.MainStyle, (GraphPrimStyle{LineSolid, 1, 0}));
    QCOMPARE(s.RasshStyle, (GraphPrimStyle{LineDash, 1, 0}));
    QCOMPARE(s.SgatStyle, (GraphPrimStyle{LineDot, 1, 0}));
    QVERIFY(s.Name.isEmpty());
    QVERIFY(s.Comment.isEmpty());
  }

  void templateDefaults() {
    TShablonEllipse e;
    QVERIFY(IsEmptyValue(e.Fmch) && IsEmptyValue(e.Zust));
    QCOMPARE(e.Sm1, 0.0f);
    QCOMPARE(e.Sm3, 0.0f);
    QCOMPARE(e.Ksg, 1.0f);
    QCOMPARE(e.Radius, 0.0f);

    TShablonPDE p;
    QVERIFY(IsEmptyValue(p.Fmch) && IsEmptyValue(p.Zust));
    for (float b : {p.b1, p.b2, p.b3, p.b4}) QVERIFY(IsEmptyValue(b));
    for (float z : {p.Sm12, p.Sm34, p.Fb2b1, p.Fb3b4, p.Main.R1, p.Sgat.Y4}) QCOMPARE(z, 0.0f);

    TShablonMicro m;
    for (float v : {m.Fmch, m.X, m.R, m.F1, m.F2}) QVERIFY(IsEmptyValue(v));
    for (float z : {m.RL, m.F3, m.F4, m.FL, m.Xsm12, m.Xsm34, m.RasshX, m.Sgat.LY}) QCOMPARE(z, 0.0f);
  }

  void kinds_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("help");
    QTest::newRow("1") << "1" << 1 << "Окружность (эллипс)" << 122;
    QTest::newRow("2") << "2" << 2 << "4-угольник ПДЭ" << 123;
    QTest::newRow("3") << "3" << 3 << "4-угольник микропроц." << 124;
    // Code 4 and a code that is not a number both fall back to kind 0, an empty name and help
    // context 101.
    QTest::newRow("4") << "4" << 0 << "" << 101;
    QTest::newRow("text") << "x" << 0 << "" << 101;
  }
  void kinds() {
    QFETCH(QString, code);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(int, help);
    QCOMPARE(KindFromCode(code), kind);
    QCOMPARE(ShablonZashitaName(kind), name);
    QCOMPARE(ShablonHelpContext(kind), help);
    auto s = NewShablon(kind);
    // A null object counts as kind 0, so this one comparison also covers the codes that have no
    // template.
    QCOMPARE(s ? s->Kind() : 0, kind);
  }

  void addAndRemove() {
    Model m;
    QCOMPARE(m.CurZashita, std::size_t(0));
    QVERIFY(m.Current() == nullptr);
    for (int k = 1; k <= 3; ++k)
      m.AddZashita(ShablonZashitaName(k), QString::number(k), NewShablon(k));
    QCOMPARE(m.ZashitaList.size(), std::size_t(3));
    QCOMPARE(m.CurZashita, std::size_t(2));
    QVERIFY(IsEmptyValue(m.ZashitaList[0]->Fmch));
    QCOMPARE(m.ZashitaList[0]->Stupeni.size(), std::size_t(1));
    QCOMPARE(m.ZashitaList[1]->Stupeni[0].KindCode, QStringLiteral("2"));
    QCOMPARE(ZashitaItemText(0, m.ZashitaList[0]->Name), QStringLiteral("1. Окружность (эллипс)"));

    // The index follows a removal: dropping item 2, the last and current one, moves it from 2 to
    // 1. Index 5 is past the two items left and must return false.
    QVERIFY(m.RemoveZashita(2));
    QCOMPARE(m.CurZashita, std::size_t(1));
    QVERIFY(!m.RemoveZashita(5));
    QVERIFY(m.RemoveZashita(0));
    QVERIFY(m.RemoveZashita(0));
    QVERIFY(m.ZashitaList.empty());
    QCOMPARE(m.CurZashita, std::size_t(0));
  }

  void indexDoesNotWrapPast256() {
    Model m;
    // Kept in eight bits, index 299 would come back as 43, so 300 additions show a narrowed index.
    for (int i = 0; i < 300; ++i) m.AddZashita(QStringLiteral("z"), QStringLiteral("1"), NewShablon(1));
    QCOMPARE(m.CurZashita, std::size_t(299));
    QCOMPARE(m.Current(), m.ZashitaList[299].get());
    m.FreeZashitaList();
    QVERIFY(m.ZashitaList.empty());
  }
};

QTEST_APPLESS_MAIN(TestZashita)
#include "test_zashita.moc"
