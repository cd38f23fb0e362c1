// The autotransformer scheme table: a code of either form finds its scheme,
// and only the 14 schemes are codes.
#include <QtTest>

#include "model/schemecodes.h"

class TestSchemeCodes : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void find_data() {
    QTest::addColumn<int>("flagSum");
    QTest::addColumn<int>("code");  // 0: no scheme
    QTest::newRow("42 U,P,Q") << 42 << 42;
    QTest::newRow("142 U,I,F") << 142 << 42;
    QTest::newRow("both sides 66") << 66 << 66;
    QTest::newRow("both sides 163") << 163 << 63;
    QTest::newRow("both sides, TT and TN on HV") << 62 << 0;
    QTest::newRow("both sides, TN on LV") << 170 << 0;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative") << -58 << 0;
    QTest::newRow("above both forms") << 242 << 0;
  }
  void find() {
    QFETCH(int, flagSum);
    QFETCH(int, code);
    const AtgSchemeCode* c = FindAtgSchemeCode(flagSum);
    if (code == 0) {
      QVERIFY(c == nullptr);
      return;
    }
    QVERIFY(c != nullptr);
    QCOMPARE(int(c->code), code);
    QCOMPARE(int(c->storona + c->tn + c->tt + AtgCodeNagrVid(flagSum)), flagSum);
  }

  // Every combination of the parts that the window can make is a scheme,
  // except "both sides" with both transformers on one winding or the voltage
  // transformer on the LV bus.
  void everyCombination() {
    int found = 0;
    for (int vid : {0, 100})
      for (int storona : {StoronaHigh, StoronaMedium, StoronaBoth})
        for (int tn : {TNHighBus, TNMediumBus, TNLowBus})
          for (int tt : {TTHighLead, TTMediumLead}) {
            const AtgSchemeCode* c = FindAtgSchemeCode(vid + storona + tn + tt);
            const bool both = storona == StoronaBoth;
            const bool allowed = !both || (tn == TNHighBus && tt == TTMediumLead) ||
                                 (tn == TNMediumBus && tt == TTHighLead);
            QCOMPARE(c != nullptr, allowed);
            if (!c) continue;
            ++found;
            QCOMPARE(int(c->storona), storona);
            QCOMPARE(int(c->tn), tn);
            QCOMPARE(int(c->tt), tt);
          }
    QCOMPARE(found, 28);
  }
};

QTEST_GUILESS_MAIN(TestSchemeCodes)
#include "test_schemecodes.moc"
