/*
 * Checks the measurement lists a window works on: the records a first fill creates, adding and
 * removing at the tail, the label chosen by kind and form, the stored Kzam and the resets. Each
 * test builds its own lists or record, so no state passes between slots and their order does not
 * matter. CreateLists has to run before records are touched, and its flag decides which of the two
 * load lists is filled. RealsOf flattens a record into plain floats, so that one loop can check
 * records of different kinds.
 */
#include <QtTest>

#include "model/model.h"
#include "model/zamer.h"

namespace {

// Every real value of a record of the kind, base fields first.
std::vector<float> RealsOf(const ZamerLists& lists, int kind, std::size_t i) {
  const TZamer* z = lists.At(kind, i);
  std::vector<float> v{z->U, z->I, z->F, z->R, z->X, z->Z, z->Fz};
  if (kind == KindAhK) v.push_back(static_cast<const TZamerAhK*>(z)->T);
  // An autotransformer record goes through the line cast as well, so TZamerNagrATG must stay
  // derived from TZamerNagrVL. The lengths follow from the branches: 7 base values, 8 with T, 9
  // for a line load and 7 + 2 + 6 = 15 for an autotransformer.
  if (kind == KindNagrVL || kind == KindNagrATG) {
    auto* vl = static_cast<const TZamerNagrVL*>(z);
    v.insert(v.end(), {vl->P, vl->Q});
  }
  if (kind == KindNagrATG) {
    auto* a = static_cast<const TZamerNagrATG*>(z);
    v.insert(v.end(), {a->Us, a->Ps, a->Qs, a->Fv, a->Fs, a->Is});
  }
  return v;
}

}  // namespace

class TestZamer : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void firstFill_data() {
    QTest::addColumn<int>("flagAT");
    QTest::addColumn<int>("loadKind");
    QTest::addColumn<int>("unusedKind");
    QTest::newRow("autotransformer") << 1 << int(KindNagrATG) << int(KindNagrVL);
    QTest::newRow("line") << 2 << int(KindNagrVL) << int(KindNagrATG);
  }
  void firstFill() {
    QFETCH(int, flagAT);
    QFETCH(int, loadKind);
    QFETCH(int, unusedKind);
    Model model;
    ZamerLists& lists = model.Zameri;
    // The label of a load record depends on FlagNagrVid, so it goes back to 0 before the fill;
    // with 100 the load row below would have to expect U,I,F.
    lists.ResetWindowSettings();
    lists.CreateLists(static_cast<std::uint8_t>(flagAT));
    QVERIFY(lists.Exist);
    QCOMPARE(lists.Count(unusedKind), std::size_t(0));

    struct Expect { int kind; std::uint8_t priznak; const char* label; std::uint8_t marker; std::size_t reals; };
    // The last number is the length RealsOf must return. Without that check a field left out of
    // RealsOf would escape the emptiness loop unnoticed.
    const Expect expects[] = {
        {loadKind, 1, "U,P,Q", 0, std::size_t(loadKind == KindNagrATG ? 15 : 9)},
        {KindSZ, 1, "Самоз.", 1, 7},
        {KindKZ, 3, "Zз,Fз", 2, 7},
        {KindCh, 3, "Z,F", 4, 7},
        {KindAhK, 2, "R,X", 6, 8},
    };
    for (const Expect& e : expects) {
      QCOMPARE(lists.Count(e.kind), std::size_t(10));
      for (std::size_t i = 0; i < 10; ++i) {
        const TZamer* z = lists.At(e.kind, i);
        QCOMPARE(z->Priznak, e.priznak);
        QCOMPARE(z->PriznakText, QString::fromUtf8(e.label));
        QCOMPARE(z->Enabled, std::uint8_t(1));
        QCOMPARE(z->Calculated, std::uint8_t(0));
        QCOMPARE(z->Shown, std::uint8_t(0));
        QCOMPARE(z->MarkerKind, e.marker);
        QCOMPARE(z->MarkerSize, std::uint8_t(3));
        QCOMPARE(z->MarkerColor, 0);
        QVERIFY(z->Comment.isEmpty());
        const auto reals = RealsOf(lists, e.kind, i);
        QCOMPARE(reals.size(), e.reals);
        for (float v : reals) QVERIFY(IsEmptyValue(v));
      }
    }
    // Ten records take indexes 0 to 9, so 10 is the first one past the end and has to give null.
    QVERIFY(lists.At(KindSZ, 10) == nullptr);
  }

  // A second window after the first was destroyed starts from a fresh fill.
  void freeAndRecreate() {
    ZamerLists lists;
    lists.CreateLists(1);
    // This value and the appended eleventh record are there to be lost: after the refill the list
    // is back to ten and the value is empty.
    lists.ListKZ[0]->U = 3;
    lists.AppendNew(KindKZ);
    lists.FreeLists();
    QVERIFY(!lists.Exist);
    for (int k = 0; k < ZamerKindCount; ++k) QCOMPARE(lists.Count(k), std::size_t(0));
    lists.CreateLists(2);
    QCOMPARE(lists.Count(KindKZ), std::size_t(10));
    QVERIFY(IsEmptyValue(lists.ListKZ[0]->U));
    QCOMPARE(lists.Count(KindNagrATG), std::size_t(0));
    QCOMPARE(lists.Count(KindNagrVL), std::size_t(10));
  }

  void appendAndRemoveLast() {
    ZamerLists lists;
    lists.CreateLists(2);
    // Set after the fill, so the U,I,F label of the added record shows that AppendNew reads the
    // flag at the moment of the call.
    lists.FlagNagrVid = NagrVidUIF;
    TZamer* added = lists.AppendNew(KindNagrVL);
    QVERIFY(added == lists.At(KindNagrVL, 10));
    QCOMPARE(added->PriznakText, QStringLiteral("U,I,F"));
    TZamer* kz = lists.AppendNew(KindKZ);
    QCOMPARE(kz->Priznak, std::uint8_t(3));
    QCOMPARE(kz->PriznakText, QStringLiteral("Zз,Fз"));

    lists.ListSZ[2]->U = 7;
    // Ten less seven leaves three, and the marked record at index 2 is then the last one. Its
    // survival shows that removal works from the tail.
    for (int n = 0; n < 7; ++n) QVERIFY(lists.RemoveLast(KindSZ));
    QCOMPARE(lists.Count(KindSZ), std::size_t(3));
    QCOMPARE(lists.ListSZ[2]->U, 7.0f);
    while (lists.RemoveLast(KindSZ)) {
    }
    QCOMPARE(lists.Count(KindSZ), std::size_t(0));
    QVERIFY(!lists.RemoveLast(KindSZ));
    QVERIFY(lists.AppendNew(ZamerKindCount) == nullptr);
  }

  void labels_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("priznak");
    QTest::addColumn<int>("vid");
    // The load form, 0 or 100, changes the label of a load record with form 1 and nothing else,
    // which is why the other rows mix both values.
    QTest::addColumn<QString>("label");
    QTest::newRow("atg 1 upq") << int(KindNagrATG) << 1 << 0 << "U,P,Q";
    QTest::newRow("atg 1 uif") << int(KindNagrATG) << 1 << 100 << "U,I,F";
    QTest::newRow("atg 2") << int(KindNagrATG) << 2 << 0 << "Rн,Xн";
    QTest::newRow("atg 3") << int(KindNagrATG) << 3 << 100 << "Zн,Fн";
    QTest::newRow("vl 1 upq") << int(KindNagrVL) << 1 << 0 << "U,P,Q";
    QTest::newRow("vl 1 uif") << int(KindNagrVL) << 1 << 100 << "U,I,F";
    QTest::newRow("vl 2") << int(KindNagrVL) << 2 << 100 << "Rн,Xн";
    QTest::newRow("vl 3") << int(KindNagrVL) << 3 << 0 << "Zн,Fн";
    QTest::newRow("sz 1") << int(KindSZ) << 1 << 100 << "Самоз.";
    QTest::newRow("sz 2") << int(KindSZ) << 2 << 0 << "Rсз,Xсз";
    QTest::newRow("sz 3") << int(KindSZ) << 3 << 0 << "Zсз,Fсз";
    QTest::newRow("kz 1 latin p") << int(KindKZ) << 1 << 0 << "Up,Ip,Fp";
    QTest::newRow("kz 2") << int(KindKZ) << 2 << 0 << "Rз,Xз";
    QTest::newRow("kz 3") << int(KindKZ) << 3 << 100 << "Zз,Fз";
    QTest::newRow("ch 1") << int(KindCh) << 1 << 0 << "Up,Ip,Fp";
    QTest::newRow("ch 2") << int(KindCh) << 2 << 0 << "R,X";
    QTest::newRow("ch 3") << int(KindCh) << 3 << 0 << "Z,F";
    QTest::newRow("ahk 1") << int(KindAhK) << 1 << 100 << "Up,Ip,Fp";
    QTest::newRow("ahk 2") << int(KindAhK) << 2 << 0 << "R,X";
    QTest::newRow("ahk 3") << int(KindAhK) << 3 << 0 << "Z,F";
    // A form outside 1 to 3 gives an empty label, yet the number itself is still stored as passed.
    QTest::newRow("priznak 0") << int(KindCh) << 0 << 0 << "";
    QTest::newRow("priznak 4") << int(KindSZ) << 4 << 0 << "";
  }
  void labels() {
    QFETCH(int, kind);
    QFETCH(int, priznak);
    QFETCH(int, vid);
    QFETCH(QString, label);
    TZamer z;
    SetPriznak(z, kind, static_cast<std::uint8_t>(priznak), static_cast<std::uint8_t>(vid));
    QCOMPARE(z.Priznak, std::uint8_t(priznak));
    QCOMPARE(z.PriznakText, label);
    // The "p" of the measured label is Latin.
    if (label.startsWith(QLatin1Char('U'))) QCOMPARE(label.at(1).unicode(), label.at(1).toLatin1());
  }

  void kzam_data() {
    QTest::addColumn<float>("entered");
    // Kzam is kept as the entered factor less one, so 1.25 is stored as 0.25 and an entered 1 as
    // 0, which is a real value and not the empty one.
    QTest::addColumn<float>("stored");
    QTest::addColumn<QString>("text");
    QTest::newRow("one stores zero") << 1.0f << 0.0f << "1";
    QTest::newRow("below one is empty") << 0.5f << EmptyValue << "";
    QTest::newRow("1.25") << 1.25f << 0.25f << "1.25";
    QTest::newRow("as many digits as it needs") << 2.123456f << 1.123456f << "2.123456";
    // Subtracting 1 from a float this close to it is exact, so adding 1 back gives the same float
    // and the text keeps its digits.
    QTest::newRow("1.2345678") << 1.2345678f << 1.2345678f - 1.0f << "1.2345678";
  }
  void kzam() {
    QFETCH(float, entered);
    QFETCH(float, stored);
    QFETCH(QString, text);
    ZamerListParam p;
    // A fresh parameter is already empty, so a number is put in first; otherwise the row for 0.5
    // would pass even if the call did nothing.
    p.Kzam = 3;
    p.SetKzamEntered(entered);
    QCOMPARE(p.Kzam, stored);
    QCOMPARE(p.KzamText(), text);
  }

  void resets() {
    ZamerLists lists;
    for (auto& p : lists.ZamerListParams) {
      QVERIFY(IsEmptyValue(p.Kzam));
      QCOMPARE(p.OkrStyle, std::uint8_t(LineDash));
      QCOMPARE(p.OkrWidth, std::uint8_t(1));
      QCOMPARE(p.OkrColor, 0);
    }
    lists.ZamerListParams[3] = {0.5f, 3, 4, 255};
    lists.ResetListParams();
    QVERIFY(lists.ZamerListParams[3] == ZamerListParam{});

    lists.Ksz = 2;
    lists.Kt = 2;
    lists.Xv = 1;
    lists.Xs = 1;
    lists.FlagNagrVid = 100;
    lists.FlagNapr = 8;
    lists.FlagStorona = 50;
    lists.FlagTT = 2;
    lists.FlagTN = 19;
    lists.FlagSum = 171;
    lists.FlagShZam = 2;
    lists.ResetWindowSettings();
    for (float v : {lists.Ksz, lists.Kt, lists.Xv, lists.Xs}) QVERIFY(IsEmptyValue(v));
    QCOMPARE(lists.FlagNagrVid, std::uint8_t(0));
    QCOMPARE(lists.FlagNapr, std::uint8_t(4));
    QCOMPARE(lists.FlagStorona, std::uint8_t(30));
    QCOMPARE(lists.FlagTT, std::uint8_t(1));
    QCOMPARE(lists.FlagTN, std::uint8_t(11));
    // The sum is rebuilt from the default parts: 0 for the load form + 30 + 11 + 1 = 42. FlagNapr
    // is not part of it.
    QCOMPARE(lists.FlagSum, std::uint8_t(42));
    QCOMPARE(lists.FlagShZam, std::uint8_t(2));  // belongs to the settings store
  }
};

QTEST_APPLESS_MAIN(TestZamer)
#include "test_zamer.moc"
