#include <QtTest>

#include "calc/impedance.h"
#include "calcfakes.h"
#include "core/messages.h"
#include "model/model.h"
#include "tests/common/messagerecorder.h"

namespace {

const QStringList kCleared{"", "", "", ""};

// A model with empty lists in use, ready for records added by a test.
struct Fixture {
  Model model;
  FakeEdits edits;
  MessageRecorder msg;
  ZamerLists& lists = model.Zameri;

  explicit Fixture(std::uint8_t flagAT = FlagATVL) {
    model.FlagAT = flagAT;
    lists.ResetWindowSettings();
    lists.Exist = true;
  }
  TZamer* add(int kind, std::uint8_t priznak) {
    TZamer* z = lists.AppendNew(kind);
    SetPriznak(*z, kind, priznak, lists.FlagNagrVid);
    return z;
  }
  void run() { CalculateAll(model, edits, msg); }
};

}  // namespace

class TestImpedance : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void parseReal_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<float>("value");
    QTest::newRow("plain") << "2.5" << true << 2.5f;
    QTest::newRow("blanks") << " 7 " << true << 7.0f;
    QTest::newRow("negative") << "-3" << true << -3.0f;
    QTest::newRow("exponent") << "1.5e2" << true << 150.0f;
    QTest::newRow("empty") << "" << false << EmptyValue;
    QTest::newRow("letters") << "abc" << false << EmptyValue;
    QTest::newRow("comma") << "1,5" << false << EmptyValue;
    QTest::newRow("overflow") << "1e39" << false << EmptyValue;
  }
  void parseReal() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(float, value);
    float v = 123;
    QCOMPARE(ParseReal(text, v), ok);
    QCOMPARE(v, value);
  }

  // Points given by R and X or by Z and F, for every kind.
  void givenPoint_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("priznak");
    QTest::addColumn<float>("a");  // R or Z
    QTest::addColumn<float>("b");  // X or Fz
    QTest::addColumn<QStringList>("cells");  // R, X, Z, F
    QTest::addColumn<int>("fault");          // CalcFault of the silent calculation
    QTest::addColumn<int>("missing");        // CalcInput bits
    QTest::newRow("origin") << int(KindCh) << 2 << 0.0f << 0.0f << QStringList{"old", "old", "0.00", "0.00"} << int(CalcFault::None) << int(0);
    QTest::newRow("down the X axis") << int(KindKZ) << 2 << 0.0f << -5.0f << QStringList{"old", "old", "5.00", "-90.00"} << int(CalcFault::None) << int(0);
    QTest::newRow("3-4-5") << int(KindAhK) << 2 << 3.0f << 4.0f << QStringList{"old", "old", "5.00", "53.13"} << int(CalcFault::None) << int(0);
    QTest::newRow("negative R") << int(KindNagrVL) << 2 << -2.0f << 0.0f << QStringList{"old", "old", "2.00", "180.00"} << int(CalcFault::None) << int(0);
    QTest::newRow("R empty") << int(KindSZ) << 2 << EmptyValue << 4.0f << QStringList{"old", "old", "", ""} << int(CalcFault::Inputs) << int(InputR);
    QTest::newRow("polar") << int(KindCh) << 3 << 2.0f << 90.0f << QStringList{"0.00", "2.00", "old", "old"} << int(CalcFault::None) << int(0);
    QTest::newRow("polar third quadrant") << int(KindSZ) << 3 << 10.0f << -150.0f << QStringList{"-8.66", "-5.00", "old", "old"} << int(CalcFault::None) << int(0);
    QTest::newRow("polar F empty") << int(KindKZ) << 3 << 2.0f << EmptyValue << QStringList{"", "", "old", "old"} << int(CalcFault::Inputs) << int(InputFz);
    QTest::newRow("autotransformer load, polar") << int(KindNagrATG) << 3 << 2.0f << 30.0f
                                                 << QStringList{"1.73", "1.00", "old", "old"} << int(CalcFault::None) << int(0);
    QTest::newRow("autotransformer load, rectangular") << int(KindNagrATG) << 2 << -1.0f << -1.0f
                                                       << QStringList{"old", "old", "1.41", "-135.00"} << int(CalcFault::None) << int(0);
    // A modulus past the single-precision range is no result.
    QTest::newRow("modulus overflows") << int(KindCh) << 2 << 3e38f << 3e38f << QStringList{"old", "old", "", ""} << int(CalcFault::OutOfRange) << int(0);
  }
  void givenPoint() {
    QFETCH(int, kind);
    QFETCH(int, priznak);
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(QStringList, cells);
    Fixture f(kind == KindNagrATG ? FlagATATG : FlagATVL);
    // A point given by its impedance is never turned, load points included.
    f.lists.FlagNapr = NaprIntoNetwork;
    TZamer* z = f.add(kind, static_cast<std::uint8_t>(priznak));
    if (priznak == 2) {
      z->R = a;
      z->X = b;
    } else {
      z->Z = a;
      z->Fz = b;
    }
    z->Shown = 1;
    f.run();
    // "old": the given pair, which the conversion does not write.
    QStringList expected = cells;
    for (int i = 0; i < 4; ++i)
      if (expected[i] == "old") expected[i] = FormatValue2(i % 2 == 0 ? a : b);
    QCOMPARE(Texts(*z), expected);
    const bool ok = !cells.contains("");
    QCOMPARE(z->Calculated, std::uint8_t(ok));
    QCOMPARE(z->Shown, std::uint8_t(ok));
    QCOMPARE(f.msg.count(), 0);
    // The silent calculation after an edit agrees, and says what is missing.
    QFETCH(int, fault);
    QFETCH(int, missing);
    QCOMPARE(int(RecordFault(f.lists, kind, *z).fault), fault);
    QCOMPARE(int(RecordFault(f.lists, kind, *z).missing), missing);
    bool same = false;
    RecalculatedAgrees(f.lists, kind, 0, same);
    QVERIFY(same);
  }

  // Detuning, sensitivity and swings given by U, I, F.
  void voltageCurrent_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<float>("U");
    QTest::addColumn<float>("I");
    QTest::addColumn<float>("F");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("fault");  // CalcFault of the silent calculation
    QTest::addColumn<int>("missing");  // CalcInput bits
    QTest::newRow("sensitivity") << int(KindCh) << 10.0f << 2.0f << 30.0f
                                 << QStringList{"4.33", "-2.50", "5.00", "-30.00"} << int(CalcFault::None) << int(0);
    QTest::newRow("detuning") << int(KindKZ) << 10.0f << 2.0f << -90.0f << QStringList{"0.00", "5.00", "5.00", "90.00"} << int(CalcFault::None) << int(0);
    QTest::newRow("swings, smallest current") << int(KindAhK) << 1.0f << 8e-5f << 90.0f
                                              << QStringList{"0.00", "-12500.00", "12500.00", "-90.00"} << int(CalcFault::None) << int(0);
    QTest::newRow("current counts as empty") << int(KindAhK) << 1.0f << 5e-5f << 10.0f << kCleared << int(CalcFault::Inputs) << int(InputI);
    QTest::newRow("zero current") << int(KindCh) << 1.0f << 0.0f << 10.0f << kCleared << int(CalcFault::ZeroCurrent) << int(0);
    QTest::newRow("no voltage") << int(KindKZ) << EmptyValue << 2.0f << 10.0f << kCleared << int(CalcFault::Inputs) << int(InputU);
    QTest::newRow("no angle") << int(KindCh) << 10.0f << 2.0f << EmptyValue << kCleared << int(CalcFault::Inputs) << int(InputF);
    // An impedance past the single-precision range is a failed calculation.
    QTest::newRow("impedance overflows") << int(KindKZ) << 1e38f << 1e-3f << 30.0f << kCleared << int(CalcFault::OutOfRange) << int(0);
  }
  void voltageCurrent() {
    QFETCH(int, kind);
    QFETCH(float, U);
    QFETCH(float, I);
    QFETCH(float, F);
    QFETCH(QStringList, cells);
    Fixture f;
    f.lists.FlagNapr = NaprIntoNetwork;  // turns load points only
    TZamer* z = f.add(kind, PriznakMeasured);
    z->U = U;
    z->I = I;
    z->F = F;
    z->R = z->X = z->Z = z->Fz = 1;  // a previous result
    f.run();
    QCOMPARE(Texts(*z), cells);
    if (cells == kCleared) {
      for (float v : {z->R, z->X, z->Z, z->Fz}) QVERIFY(IsEmptyValue(v));
      QCOMPARE(z->Calculated, std::uint8_t(0));
    } else {
      QCOMPARE(z->Calculated, std::uint8_t(1));
      QCOMPARE(z->Shown, std::uint8_t(1));
    }
    QFETCH(int, fault);
    QFETCH(int, missing);
    bool same = false;
    const CalcResult why = RecalculatedAgrees(f.lists, kind, 0, same);
    QVERIFY(same);
    QCOMPARE(int(why.fault), fault);
    QCOMPARE(int(why.missing), missing);
  }

  void selfStart_data() {
    QTest::addColumn<QString>("ksz");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<float>("storedKsz");
    QTest::addColumn<int>("fault");  // CalcFault of the silent calculation
    QTest::addColumn<int>("missing");  // CalcInput bits
    QTest::newRow("K 2") << "2" << QStringList{"0.87", "-1.50", "1.73", "-60.00"} << 2.0f << int(CalcFault::None) << int(0);
    QTest::newRow("K 1") << "1" << QStringList{"1.73", "-3.00", "3.46", "-60.00"} << 1.0f << int(CalcFault::None) << int(0);
    QTest::newRow("K 0 clears") << "0" << kCleared << 0.0f << int(CalcFault::KszNotPositive) << int(0);
    QTest::newRow("K negative clears") << "-1" << kCleared << -1.0f << int(CalcFault::KszNotPositive) << int(0);
    QTest::newRow("K unreadable keeps") << "" << QStringList{"old", "old", "old", "old"} << EmptyValue << int(CalcFault::NoKsz) << int(0);
  }
  void selfStart() {
    QFETCH(QString, ksz);
    QFETCH(QStringList, cells);
    QFETCH(float, storedKsz);
    Fixture f;
    f.lists.FlagNapr = NaprIntoNetwork;  // turns load points only
    f.edits.ksz = ksz;
    TZamer* z = f.add(KindSZ, PriznakMeasured);
    z->U = 6;
    z->I = 1;
    z->F = 60;
    z->R = z->X = z->Z = z->Fz = kOld;
    z->Calculated = z->Shown = 1;
    // A point given by R, X is recomputed whatever the coefficient.
    TZamer* rx = f.add(KindSZ, PriznakRX);
    rx->R = 3;
    rx->X = 4;
    f.run();
    QCOMPARE(Texts(*z), cells);
    QCOMPARE(f.lists.Ksz, storedKsz);
    QCOMPARE(FormatValue2(rx->Z), QStringLiteral("5.00"));
    if (cells.first() == "old") {
      QCOMPARE(z->Z, kOld);
      QCOMPARE(z->Calculated, std::uint8_t(1));
    }
    // After an edit the point is computed from the stored coefficient; one
    // that is not given clears it too, with the reason.
    QFETCH(int, fault);
    QCOMPARE(int(RecordFault(f.lists, KindSZ, *z).fault), fault);
    const CalcResult why = RecalculateRecord(f.lists, KindSZ, 0);
    QCOMPARE(int(why.fault), fault);
    if (why.Ok()) {
      QCOMPARE(Texts(*z), cells);
    } else {
      QCOMPARE(Texts(*z), kCleared);
      QCOMPARE(z->Calculated, std::uint8_t(0));
    }
    QCOMPARE(f.lists.Ksz, storedKsz);
  }

  void lineLoad_data() {
    QTest::addColumn<int>("vid");
    QTest::addColumn<int>("napr");
    QTest::addColumn<float>("U");
    QTest::addColumn<float>("P");
    QTest::addColumn<float>("Q");
    QTest::addColumn<float>("I");
    QTest::addColumn<float>("F");
    QTest::addColumn<QStringList>("cells");
    const float e = EmptyValue;
    QTest::newRow("reactive only") << 0 << 4 << 110.0f << 0.0f << 10.0f << e << e
                                   << QStringList{"0.00", "1210.00", "1210.00", "90.00"};
    QTest::newRow("reactive only, into the network") << 0 << 8 << 110.0f << 0.0f << 10.0f << e << e
                                                     << QStringList{"0.00", "-1210.00", "1210.00", "-90.00"};
    QTest::newRow("capacitive reactive only") << 0 << 4 << 110.0f << 0.0f << -10.0f << e << e
                                              << QStringList{"0.00", "-1210.00", "1210.00", "-90.00"};
    QTest::newRow("P and Q") << 0 << 4 << 100.0f << 30.0f << 40.0f << e << e
                             << QStringList{"120.00", "160.00", "200.00", "53.13"};
    QTest::newRow("P and Q, into the network") << 0 << 8 << 100.0f << 30.0f << 40.0f << e << e
                                               << QStringList{"-120.00", "-160.00", "200.00", "-126.87"};
    // Z = 721.5046 is rounded once: "721.50", not "721.51".
    QTest::newRow("P and Q, rounded once") << 0 << 4 << 220.0f << 60.0f << 30.0f << e << e
                                           << QStringList{"645.33", "322.67", "721.50", "26.57"};
    QTest::newRow("no power") << 0 << 4 << 110.0f << 0.0f << 0.0f << e << e << kCleared;
    QTest::newRow("no Q") << 0 << 4 << 110.0f << 10.0f << e << e << e << kCleared;
    QTest::newRow("U, I, F") << 100 << 4 << 110.0f << e << e << 1.0f << 30.0f
                             << QStringList{"55.00", "-31.75", "63.51", "-30.00"};
    QTest::newRow("U, I, F into the network") << 100 << 8 << 110.0f << e << e << 1.0f << 30.0f
                                              << QStringList{"-55.00", "31.75", "63.51", "150.00"};
    QTest::newRow("U, P, Q, impedance overflows") << 0 << 4 << 1e38f << 1e-3f << 0.0f << e << e << kCleared;
    QTest::newRow("U, I, F, impedance overflows") << 100 << 8 << 1e38f << e << e << 1e-3f << 30.0f << kCleared;
    QTest::newRow("U, I, F without current") << 100 << 4 << 110.0f << 5.0f << 5.0f << 5e-5f << 30.0f << kCleared;
  }
  void lineLoad() {
    QFETCH(int, vid);
    QFETCH(int, napr);
    QFETCH(float, U);
    QFETCH(float, P);
    QFETCH(float, Q);
    QFETCH(float, I);
    QFETCH(float, F);
    QFETCH(QStringList, cells);
    Fixture f;
    f.lists.FlagNagrVid = static_cast<std::uint8_t>(vid);
    f.lists.FlagNapr = static_cast<std::uint8_t>(napr);
    auto* z = static_cast<TZamerNagrVL*>(f.add(KindNagrVL, PriznakMeasured));
    z->U = U;
    z->P = P;
    z->Q = Q;
    z->I = I;
    z->F = F;
    z->Shown = 1;
    f.run();
    QCOMPARE(Texts(*z), cells);
    QCOMPARE(z->Calculated, std::uint8_t(cells != kCleared));
    if (cells == kCleared) QCOMPARE(z->Shown, std::uint8_t(0));
    bool same = false;
    QCOMPARE(RecalculatedAgrees(f.lists, KindNagrVL, 0, same).Ok(), cells != kCleared);
    QVERIFY(same);
  }

  // The first step of the pass: the K зам. edits of the pages in use.
  void kzamEdits_data() {
    QTest::addColumn<int>("flagAT");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("stored");
    QTest::newRow("one") << 2 << "1" << 0.0f;
    QTest::newRow("half") << 2 << "0.5" << EmptyValue;
    QTest::newRow("1.3") << 1 << "1.3" << 0.3f;
    QTest::newRow("unreadable") << 1 << "x" << EmptyValue;
  }
  void kzamEdits() {
    QFETCH(int, flagAT);
    QFETCH(QString, text);
    QFETCH(float, stored);
    Fixture f(static_cast<std::uint8_t>(flagAT));
    const int used = flagAT == 1 ? KindNagrATG : KindNagrVL;
    const int unused = flagAT == 1 ? KindNagrVL : KindNagrATG;
    for (auto& p : f.lists.ZamerListParams) p.Kzam = 9;
    for (auto& t : f.edits.kzam) t = text;
    f.run();
    for (int k : {used, int(KindSZ), int(KindKZ), int(KindCh), int(KindAhK)})
      QCOMPARE(f.lists.ZamerListParams[k].Kzam, stored);
    QCOMPARE(f.lists.ZamerListParams[unused].Kzam, 9.0f);
    QCOMPARE(f.edits.finished, 1);
  }

  // A value still being typed into a cell is stored before the lists are
  // gone through, so the pass computes with it.
  void editedCellCompletedFirst() {
    Fixture f;
    TZamer* z = f.add(KindCh, PriznakRX);
    z->R = 3;
    f.edits.onFinish = [z] { z->X = 4; };
    f.run();
    QCOMPARE(Texts(*z), QStringList({"3.00", "4.00", "5.00", "53.13"}));
    QCOMPARE(z->Calculated, std::uint8_t(1));
  }

  // A switched-off point is computed but stays off the diagram; a failed one
  // is neither calculated nor shown.
  void shownFollowsEnabled() {
    Fixture f;
    TZamer* off = f.add(KindCh, PriznakRX);
    off->R = 1;
    off->X = 1;
    off->Enabled = 0;
    off->Shown = 1;
    TZamer* on = f.add(KindCh, PriznakZF);
    on->Z = 1;
    on->Fz = 10;
    TZamer* failed = f.add(KindCh, PriznakMeasured);
    failed->Enabled = 1;
    failed->Shown = 1;
    failed->Calculated = 1;
    f.run();
    QCOMPARE(off->Calculated, std::uint8_t(1));
    QCOMPARE(off->Shown, std::uint8_t(0));
    QCOMPARE(on->Calculated, std::uint8_t(1));
    QCOMPARE(on->Shown, std::uint8_t(1));
    QCOMPARE(failed->Calculated, std::uint8_t(0));
    QCOMPARE(failed->Shown, std::uint8_t(0));
  }

  // An unknown Priznak is reported once per record; the record stays as it
  // was and the pass goes on.
  void unknownPriznak() {
    Fixture f(FlagATATG);
    TZamer* a = f.add(KindNagrATG, 0);
    a->Z = 4;
    TZamer* b = f.add(KindSZ, 4);
    TZamer* c = f.add(KindAhK, 9);
    TZamer* good = f.add(KindAhK, PriznakRX);
    good->R = 3;
    good->X = 4;
    f.run();
    const QString text = QStringLiteral("Неизвестное значение Priznak");
    QCOMPARE(f.msg.texts(), QStringList({text, text, text}));
    for (const auto& e : f.msg.entries) {
      QCOMPARE(e.kind, MsgKind::Error);
      QCOMPARE(e.buttons, int(MsgOk));
    }
    QCOMPARE(a->Z, 4.0f);
    for (TZamer* z : {b, c}) QVERIFY(IsEmptyValue(z->Z));
    QCOMPARE(Texts(*good), QStringList({"3.00", "4.00", "5.00", "53.13"}));
  }
};

QTEST_APPLESS_MAIN(TestImpedance)
#include "test_impedance.moc"
