// The stages each point is checked against, in the results file: written
// (as version 2) only when some point has chosen stages, read back the
// same; version 1 documents read as "every stage"; references to stages
// that do not exist refused; removing a protection keeps the rest right.

#include <QtTest>

#include "model/model.h"
#include "model/rezfile.h"

namespace {

// Two protections (the first with two stages) and three line load points.
void Fill(Model& m) {
  m.AddZashita(QStringLiteral("А"), QStringLiteral("1"), NewShablon(KindEllipse));
  m.ZashitaList[0]->Stupeni.push_back({QStringLiteral("3"), NewShablon(KindMicro)});
  m.AddZashita(QStringLiteral("Б"), QStringLiteral("2"), NewShablon(KindPDE));
  m.FlagAT = FlagATVL;
  m.Zameri.CreateLists(FlagATVL);
  while (m.Zameri.Count(KindNagrVL) < 3) m.Zameri.AppendNew(KindNagrVL);
}

QByteArray Replaced(QByteArray t, const char* from, const char* to) {
  const qsizetype at = t.indexOf(from);
  return at < 0 ? QByteArray() : t.replace(at, qsizetype(std::strlen(from)), to);
}

}  // namespace

class TestRezCheckStages : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void allStagesStaysVersionOne() {
    Model m;
    Fill(m);
    const QByteArray before = RezToJson(m);
    QVERIFY(before.contains("\"version\": 1,"));
    QVERIFY(!before.contains("checkStages"));
    // Every point explicitly back on all stages: the same bytes.
    m.Zameri.At(KindNagrVL, 1)->CheckAll = false;
    m.Zameri.At(KindNagrVL, 1)->CheckAll = true;
    QCOMPARE(RezToJson(m), before);
  }

  void chosenStagesRoundTrip() {
    Model m;
    Fill(m);
    TZamer& z = *m.Zameri.At(KindNagrVL, 1);
    z.CheckAll = false;
    z.CheckStages = {{0, 1}, {1, 0}};
    m.Zameri.At(KindNagrVL, 2)->CheckAll = false;  // no stage at all
    const QByteArray text = RezToJson(m);
    QVERIFY(text.contains("\"version\": 2,"));
    RezData d;
    QString fault;
    QVERIFY2(RezFromJson(text, d, fault), qPrintable(fault));
    QVERIFY(d.Zameri.At(KindNagrVL, 0)->CheckAll);
    const TZamer& back = *d.Zameri.At(KindNagrVL, 1);
    QVERIFY(!back.CheckAll);
    QCOMPARE(back.CheckStages, (std::vector<StageRef>{{0, 1}, {1, 0}}));
    QVERIFY(!d.Zameri.At(KindNagrVL, 2)->CheckAll);
    QVERIFY(d.Zameri.At(KindNagrVL, 2)->CheckStages.empty());
    // Written again, the same document.
    Model again;
    ApplyRezData(again, std::move(d));
    QCOMPARE(RezToJson(again), text);
  }

  // A version 1 document with the block is read as every stage: the block
  // belongs to version 2.
  void versionOneReadsAsAllStages() {
    Model m;
    Fill(m);
    m.Zameri.At(KindNagrVL, 0)->CheckAll = false;
    const QByteArray v1 = Replaced(RezToJson(m), "\"version\": 2,", "\"version\": 1,");
    RezData d;
    QString fault;
    QVERIFY2(RezFromJson(v1, d, fault), qPrintable(fault));
    QVERIFY(d.Zameri.At(KindNagrVL, 0)->CheckAll);
  }

  void refusal_data() {
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("fault");
    QTest::newRow("no such protection") << QByteArray("[[1, 2]]") << QByteArray("[[3, 1]]")
                                        << QStringLiteral("checkStages[0].stages[0]: недопустимое значение 3");
    QTest::newRow("no such stage") << QByteArray("[[1, 2]]") << QByteArray("[[2, 2]]")
                                   << QStringLiteral("checkStages[0].stages[0]: недопустимое значение 2");
    QTest::newRow("no such record") << QByteArray("\"record\": 1") << QByteArray("\"record\": 999")
                                    << QStringLiteral("checkStages[0].record: недопустимое значение 999");
    QTest::newRow("unknown list") << QByteArray("\"list\": \"NagrVL\"") << QByteArray("\"list\": \"X\"")
                                  << QStringLiteral("неизвестный список");
    QTest::newRow("not a pair") << QByteArray("[[1, 2]]") << QByteArray("[[1]]")
                                << QStringLiteral("ожидается пара номеров защиты и ступени");
  }

  void refusal() {
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, fault);
    Model m;
    Fill(m);
    m.Zameri.At(KindNagrVL, 0)->CheckAll = false;
    m.Zameri.At(KindNagrVL, 0)->CheckStages = {{0, 1}};
    const QByteArray text = Replaced(RezToJson(m), from.constData(), to.constData());
    QVERIFY(!text.isEmpty());
    RezData d;
    QString got;
    QVERIFY(!RezFromJson(text, d, got));
    QVERIFY2(got.contains(fault), qPrintable(got));
  }

  // Removing a protection drops its stages from the points and moves the
  // later ones up.
  void removedProtection() {
    Model m;
    Fill(m);
    m.AddZashita(QStringLiteral("В"), QStringLiteral("3"), NewShablon(KindMicro));
    TZamer& z = *m.Zameri.At(KindNagrVL, 0);
    z.CheckAll = false;
    z.CheckStages = {{0, 1}, {1, 0}, {2, 0}};
    QVERIFY(m.RemoveZashita(1));
    QCOMPARE(z.CheckStages, (std::vector<StageRef>{{0, 1}, {1, 0}}));
  }
};

QTEST_APPLESS_MAIN(TestRezCheckStages)
#include "test_rezcheckstages.moc"
