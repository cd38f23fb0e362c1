/*
 * Checks how ConvertSmesh rewrites the numbers stored in a model when its units change. A test
 * adds stages to a Model, keeps raw pointers to them, states the units its numbers are in,
 * converts, and reads the results back through the same pointers. The table-driven tests compare
 * single values with hand-calculated ones, while the last test rebuilds the geometry after each
 * conversion and compares the outlines. The units have to be set before converting, because the
 * old units are taken from the model itself.
 */
#include <QtTest>

#include <cmath>

#include "geometry/geometry.h"
#include "model/smesh_convert.h"
#include "tests/common/messagerecorder.h"

namespace {

const float E = EmptyValue;

// One full set of unit settings, in the argument order of ConvertSmesh. The b values of a PDE
// stage have their own unit, apart from that of its offsets.
struct Units {
  int ellipse, pde, pdeb, micro;
};

// Changes only the settings and leaves the stored numbers alone, so it declares what units the
// numbers written by a test are in.
void SetUnits(Model& m, const Units& u) {
  m.SmeshEllipse = u.ellipse;
  m.SmeshPDE = u.pde;
  m.SmeshPDEb = u.pdeb;
  m.SmeshMicro = u.micro;
}

// True means that some unit setting changed, not that a number did: stages without a base keep
// their offsets and the call still returns true.
bool Converts(Model& m, const Units& u) { return ConvertSmesh(m, u.ellipse, u.pde, u.pdeb, u.micro); }

template <class T>
T* Add(Model& m, const char* code) {
  // The address is taken before the move, which hands over ownership but leaves the object where
  // it is. The pointer is therefore usable only while the model keeps the stage.
  auto s = std::make_unique<T>();
  T* p = s.get();
  m.AddZashita(QStringLiteral("z"), QString::fromLatin1(code), std::move(s));
  return p;
}

// Compares a stored value with the expected one; EmptyValue expects empty.
bool Same(float got, double want) {
  // The exact comparison works because the tables write the empty value as double(E), the same
  // float widened.
  if (want == double(EmptyValue)) return IsEmptyValue(got);
  // The tolerance is absolute up to 1 and relative above it: 1e-5 for an expected 0.3, 5e-4 for
  // 50.
  return std::fabs(got - want) <= 1e-5 * std::max(1.0, std::fabs(want));
}

// The order within each list matters only for failure messages, which give the index of the value
// that differs.
QVector<float> Fields(const TShablonEllipse& s) {
  return {s.TipR, s.TipX, s.OffR, s.OffX, s.CenterR, s.CenterX, s.Radius};
}
QVector<float> Fields(const PDECopy& c) {
  return {c.TipR, c.TipX, c.OffR, c.OffX, c.R1, c.Y1, c.R2, c.Y2, c.R3, c.Y3, c.R4, c.Y4};
}
// The nine values of a parallelogram.
QVector<float> Fields(const MicroCopy& c) {
  return {c.A, c.TRR, c.TRY, c.TLR, c.TLY, c.P2R, c.P2Y, c.P1R, c.P1Y};
}

}  // namespace

// A macro and not a function, because QVERIFY2 returns from the function it stands in: here a
// failure ends the calling test. The length comes from the first list, so the second must be at
// least as long.
#define SameAll(got, want)                                                               \
  do {                                                                                   \
    const QVector<float> g_ = (got), w_ = (want);                                        \
    for (int i_ = 0; i_ < g_.size(); ++i_)                                               \
      QVERIFY2(Same(g_[i_], w_[i_]),                                                     \
               qPrintable(QStringLiteral("value %1: %2 vs %3").arg(i_).arg(g_[i_]).arg(w_[i_]))); \
  } while (0)

class TestSmeshConvert : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Offsets of every kind, between ohms and percent of their base.
  void offsets_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("toOhm");
    QTest::addColumn<float>("base");
    QTest::addColumn<float>("v1");
    QTest::addColumn<float>("v2");
    QTest::addColumn<double>("want1");
    QTest::addColumn<double>("want2");
    QTest::newRow("ellipse ohms to percent") << 1 << false << 10.f << 2.f << 0.f << 20.0 << 0.0;
    QTest::newRow("ellipse percent to ohms") << 1 << true << 10.f << 20.f << 5.f << 2.0 << 0.5;
    // With no base there is nothing to take a percentage of, so the number stays as it was
    // although the unit setting changes.
    QTest::newRow("ellipse without Zust stays") << 1 << false << E << 2.f << 3.f << 2.0 << 3.0;
    QTest::newRow("PDE ohms to percent") << 2 << false << 10.f << 1.f << 5.f << 10.0 << 50.0;
    QTest::newRow("PDE percent to ohms") << 2 << true << 8.f << 25.f << 0.f << 2.0 << 0.0;
    QTest::newRow("PDE without Zust stays") << 2 << true << E << 25.f << 10.f << 25.0 << 10.0;
    QTest::newRow("micro ohms to percent of X") << 3 << false << 8.f << 0.f << 2.f << 0.0 << 25.0;
    QTest::newRow("micro percent to ohms") << 3 << true << 8.f << 50.f << 0.f << 4.0 << 0.0;
    QTest::newRow("micro without X stays") << 3 << false << E << 1.f << 2.f << 1.0 << 2.0;
    QTest::newRow("an empty offset stays empty") << 3 << false << 8.f << E << 2.f << double(E)
                                                 << 25.0;
  }

  void offsets() {
    QFETCH(int, kind);
    QFETCH(bool, toOhm);
    QFETCH(float, base);
    QFETCH(float, v1);
    QFETCH(float, v2);
    QFETCH(double, want1);
    QFETCH(double, want2);
    const int from = toOhm ? SmeshPercent : SmeshOhm, to = toOhm ? SmeshOhm : SmeshPercent;
    Model m;
    float *a = nullptr, *b = nullptr, *other = nullptr;
    if (kind == 1) {
      auto* s = Add<TShablonEllipse>(m, "1");
      s->Zust = base;
      a = &s->Sm1;
      b = &s->Sm3;
    } else if (kind == 2) {
      auto* s = Add<TShablonPDE>(m, "2");
      s->Zust = base;
      a = &s->Sm12;
      b = &s->Sm34;
      // Only PDE sets this pointer; for the other kinds it stays null and the b check is skipped.
      other = &s->b1;  // the b units do not change: b stays
    } else {
      auto* s = Add<TShablonMicro>(m, "3");
      s->X = base;
      a = &s->Xsm12;
      b = &s->Xsm34;
    }
    *a = v1;
    *b = v2;
    if (other) *other = 0.5f;
    SetUnits(m, {from, from, SmeshFraction, from});
    QVERIFY(Converts(m, {to, to, SmeshFraction, to}));
    QVERIFY2(Same(*a, want1), qPrintable(QString::number(*a)));
    QVERIFY2(Same(*b, want2), qPrintable(QString::number(*b)));
    if (other) QCOMPARE(*other, 0.5f);
  }

  // b values between percent, ohms and fractions of Zust.
  void bValues_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<float>("zust");
    QTest::addColumn<float>("b");
    QTest::addColumn<double>("want");
    const int P = SmeshPercent, O = SmeshOhm, F = SmeshFraction;
    QTest::newRow("percent to ohms") << P << O << 10.f << 30.f << 3.0;
    QTest::newRow("fractions to ohms") << F << O << 10.f << .3f << 3.0;
    QTest::newRow("ohms to percent") << O << P << 10.f << 3.f << 30.0;
    QTest::newRow("ohms to fractions") << O << F << 10.f << 3.f << 0.3;
    QTest::newRow("fractions to percent") << F << P << 10.f << .5f << 50.0;
    QTest::newRow("percent to fractions") << P << F << 10.f << 50.f << 0.5;
    // Unlike an offset, a b value that needs Zust and has none becomes empty instead of keeping
    // its number.
    QTest::newRow("fractions to ohms without Zust") << F << O << E << .5f << double(E);
    QTest::newRow("percent to ohms without Zust") << P << O << E << 30.f << double(E);
    QTest::newRow("ohms to percent without Zust") << O << P << E << 3.f << double(E);
    QTest::newRow("ohms to fractions without Zust") << O << F << E << 3.f << double(E);
    // Fractions and percent differ by a factor of 100 alone, so this works without Zust: 0.5
    // becomes 50.
    QTest::newRow("fractions to percent without Zust") << F << P << E << .5f << 50.0;
    QTest::newRow("percent to fractions without Zust") << P << F << E << 50.f << 0.5;
    QTest::newRow("an empty b stays empty") << F << O << 10.f << E << double(E);
    QTest::newRow("zero is not present and stays") << F << O << E << 0.f << 0.0;
  }

  void bValues() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(float, zust);
    QFETCH(float, b);
    QFETCH(double, want);
    Model m;
    auto* s = Add<TShablonPDE>(m, "2");
    s->Zust = zust;
    // All four get the same number, so one expected value covers them and a field left out of the
    // conversion shows up.
    s->b1 = s->b2 = s->b3 = s->b4 = b;
    s->Sm12 = 4;  // offset units do not change: the offset stays
    SetUnits(m, {1, 1, from, 1});
    QVERIFY(Converts(m, {1, 1, to, 1}));
    QCOMPARE(m.SmeshPDEb, to);
    for (float v : {s->b1, s->b2, s->b3, s->b4}) QVERIFY2(Same(v, want), qPrintable(QString::number(v)));
    QCOMPARE(s->Sm12, 4.f);
  }

  void unchangedSettingsDoNothing() {
    Model m;
    auto* e = Add<TShablonEllipse>(m, "1");
    e->Zust = 10;
    e->Sm1 = 2;
    SetUnits(m, {1, 0, 2, 1});
    QVERIFY(!Converts(m, {1, 0, 2, 1}));
    QCOMPARE(e->Sm1, 2.f);
    // Only the ellipse unit differs now, from ohms to percent: 2 of a Zust of 10 becomes 20.
    QVERIFY(Converts(m, {0, 0, 2, 1}));
    QCOMPARE(e->Sm1, 20.f);
    QCOMPARE(m.SmeshEllipse, 0);
  }

  // Every stage of every protection is converted, and the outlines built
  // before and after a change of every unit are the same.
  void outlinesKeepTheirShape() {
    Model m;
    auto* e = Add<TShablonEllipse>(m, "1");
    e->Fmch = 60;
    e->Zust = 10;
    e->Sm3 = 2;
    e->Krassh = e->Ksgat = 1;
    auto* p = Add<TShablonPDE>(m, "2");
    p->Fmch = 70;
    p->Zust = 12;
    p->Sm34 = 3;
    p->b1 = .8f;
    p->b2 = .3f;
    p->b3 = .4f;
    p->b4 = .9f;
    p->Fb2b1 = -10;
    p->Krassh = 1.2f;
    p->Ksgat = 1.5f;
    // Built by hand because Add would start a new protection, and this stage has to go into the
    // existing PDE one, which is last in the list.
    auto micro = std::make_unique<TShablonMicro>();
    TShablonMicro* q = micro.get();
    q->Fmch = 70;
    q->X = 8;
    q->R = 4;
    q->Xsm34 = 2;
    q->Krassh = 1.2f;
    q->Ksgat = 1.5f;
    // A second stage of the PDE protection.
    m.ZashitaList.back()->Stupeni.push_back({QStringLiteral("3"), std::move(micro)});

    MessageRecorder msg;
    SetUnits(m, {1, 1, 2, 1});
    CalcHkiGeometry(m, msg);
    // Copies by value, since each later CalcHkiGeometry writes its results into these same stages.
    const TShablonEllipse e0 = *e;
    const PDECopy p0[3] = {p->Main, p->Rassh, p->Sgat};
    const MicroCopy q0[3] = {q->Main, q->Rassh, q->Sgat};

    // Each pass starts from the units the previous one left, and every unit changes in every pass.
    // The ellipse offset of 2 with Zust 10 goes to 20, back to 2 and to 20 again, so rounding
    // errors would add up.
    for (const Units& u : {Units{0, 0, 0, 0}, Units{1, 1, 1, 1}, Units{0, 0, 2, 0}}) {
      QVERIFY(Converts(m, u));
      CalcHkiGeometry(m, msg);
      // Checked separately because the field lists below do not include the Valid mark.
      QCOMPARE(int(e->Valid) + int(p->Valid) + int(q->Valid), 3);
      SameAll(Fields(*e), Fields(e0));
      const PDECopy* pc[3] = {&p->Main, &p->Rassh, &p->Sgat};
      const MicroCopy* qc[3] = {&q->Main, &q->Rassh, &q->Sgat};
      for (int k = 0; k < 3; ++k) {
        SameAll(Fields(*pc[k]), Fields(p0[k]));
        SameAll(Fields(*qc[k]), Fields(q0[k]));
      }
    }
    // One recorder serves all four builds, so none of them may have reported anything.
    QCOMPARE(msg.count(), 0);
  }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_APPLESS_MAIN(TestSmeshConvert)
#include "test_smesh_convert.moc"
