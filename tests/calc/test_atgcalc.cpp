#include <QtTest>

#include <cmath>
#include <complex>
#include <numbers>

#include "calc/atgcalc.h"
#include "calc/impedance.h"
#include "calcfakes.h"
#include "core/messages.h"
#include "model/model.h"
#include "tests/common/messagerecorder.h"

namespace {

using C = std::complex<double>;
const double kSqrt3 = std::sqrt(3.0);
const C j(0, 1);

C Cis(double deg) { return std::polar(1.0, deg * std::numbers::pi / 180.0); }

// The load of the test points.
constexpr float U = 220, P = 120, Q = 40, I = 0.4f;          // high side
constexpr float Us = 110, Ps = -80, Qs = 30, Is = 0.7f;      // medium side
constexpr float Fi = 25, Fv = 10, Fs = -5;                   // angles
constexpr float Xv = 10, Xs = 4;

struct Fixture {
  Model model;
  FakeEdits edits;
  MessageRecorder msg;
  ZamerLists& lists = model.Zameri;

  Fixture() {
    model.FlagAT = FlagATATG;
    lists.ResetWindowSettings();
    lists.Exist = true;
    edits.xv = "10";
    edits.xs = "4";
  }
  TZamerNagrATG* add() {
    lists.AppendNew(KindNagrATG);
    TZamerNagrATG* z = lists.ListNagrATG.back().get();
    z->U = U; z->P = P; z->Q = Q; z->I = I;
    z->Us = Us; z->Ps = Ps; z->Qs = Qs; z->Is = Is;
    z->F = Fi; z->Fv = Fv; z->Fs = Fs;
    return z;
  }
  void setCode(int code) {
    lists.FlagSum = static_cast<std::uint8_t>(code);
    lists.FlagNagrVid = code >= 100 ? NagrVidUIF : NagrVidUPQ;
    lists.FlagStorona = static_cast<std::uint8_t>(code % 100 >= 63 ? 50 : code % 100 >= 52 ? 40 : 30);
  }
  void run() { CalculateAll(model, edits, msg); }
};

// What the protection sees: the voltage at the voltage transformer over the
// current in the current transformer's lead (the current follows from the
// power through that lead at that lead's voltage), times the ratio that
// refers it to the lead's side. Per phase: V·conj(Vct)/conj(Sct).
C Seen(C vt, C vct, C sct, double ratio) { return ratio * vt * std::conj(vct) / std::conj(sct); }

// Independent model of the scheme for every code: the ideal ratio k and the
// series reactance X between the buses, X0 from the given side's bus to the
// low-voltage point; fv and fs are the bus voltage angles of a load given on
// both sides.
C Expected(int code, double k, double X, double X0, double fv = Fv, double fs = Fs) {
  const bool uif = code >= 100;
  const int base = code % 100;
  if (base == 63 || base == 66) {
    const C vh = double(U) * Cis(fv), vm = double(Us) * Cis(fs);
    if (uif) {
      // The current leads its bus voltage by F.
      if (base == 63) return k * vh / (kSqrt3 * double(Is) * Cis(fs + Fi));
      return (1 / k) * vm / (kSqrt3 * double(I) * Cis(fv + Fi));
    }
    if (base == 63) return Seen(vh, vm, C(Ps, Qs), k);
    return Seen(vm, vh, C(P, Q), 1 / k);
  }
  const bool high = base <= 51;
  const C v1 = high ? U : Us;
  const double i1 = high ? I : Is;
  // S = √3·V·conj(I), with the current leading the voltage by F.
  const C s1 = uif ? kSqrt3 * v1 * std::conj(i1 * Cis(Fi)) : (high ? C(P, Q) : C(Ps, Qs));
  if (uif && (base == 42 || base == 57)) return v1 / (kSqrt3 * i1 * Cis(Fi));

  // Crossing the scheme: from the high side through X then the ratio, from
  // the medium side through the ratio then X; the power at the far end
  // loses the reactive power of X and is seen flowing the other way.
  C v2, s2;
  if (high) {
    const C drop = j * X * std::conj(s1) / std::conj(v1);
    v2 = k * (v1 - drop);
    s2 = -(s1 - j * X * std::norm(s1) / std::norm(v1));
  } else {
    const C vr = v1 / k;
    v2 = vr - j * X * std::conj(s1) / std::conj(vr);
    s2 = -(s1 - j * X * std::norm(s1) / std::norm(vr));
  }
  switch (base) {
    case 42: case 57: return Seen(v1, v1, s1, 1);
    case 43: return Seen(v1, v2, s2, k);
    case 46: return Seen(v2, v1, s1, 1 / k);
    case 47: case 52: return Seen(v2, v2, s2, 1);
    case 53: return Seen(v2, v1, s1, k);
    case 56: return Seen(v1, v2, s2, 1 / k);
    case 50: case 61: {
      const C v0 = v1 - j * X0 * std::conj(s1) / std::conj(v1);
      return Seen(v0, v1, s1, 1);
    }
    case 51: case 60: {
      const C v0 = v2 - j * X0 * std::conj(s2) / std::conj(v2);
      return Seen(v0, v2, s2, 1);
    }
  }
  return {};
}

}  // namespace

class TestAtgCalc : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Every code with both schemes and a ratio entered above and below 1.
  // k, X (between the buses) and X0 (to the low-voltage point) are worked
  // out by hand for Xв = 10, Хс = 4 and Кт = 2 or 0.5.
  void cases_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shZam");
    QTest::addColumn<QString>("kt");
    QTest::addColumn<double>("k");
    QTest::addColumn<double>("X");
    QTest::addColumn<double>("X0");
    QTest::addColumn<float>("ktAfter");  // 0 for "not read"
    QTest::addColumn<float>("fv");
    QTest::addColumn<float>("fs");
    struct Variant { int sh; const char* kt; double X; };
    const Variant variants[] = {
        {1, "2", 14},    // Кт > 1: ratio inverted, X = Xв + Хс
        {1, "0.5", 26},  // X = Xв + Хс/Кт²
        {2, "2", 26},    // ratio inverted, X = Xв + Хс/Кт² with Кт = 0.5
        {2, "0.5", 56},  // X = (Xв + Хс)/Кт²
    };
    for (int code : {42, 43, 46, 47, 50, 51, 52, 53, 56, 57, 60, 61, 63, 66}) {
      for (int twin : {0, 100}) {
        for (const Variant& v : variants) {
          const int c = code + twin;
          const bool ktHigh = QByteArray(v.kt) == "2";
          double x0 = 0;
          float ktAfter = 0.5f;
          switch (code) {
            case 42: case 57: ktAfter = 0; break;
            case 50:  // Xв; Кт only on the high-side scheme
              x0 = v.sh == 1 || ktHigh ? Xv : Xv / 0.25;
              ktAfter = v.sh == 1 ? 0 : (ktHigh ? 2.0f : 0.5f);
              break;
            case 61:  // Хс; Кт only on the medium-side scheme
              x0 = v.sh == 2 || !ktHigh ? Xs : Xs / 4;
              ktAfter = v.sh == 2 ? 0 : (ktHigh ? 2.0f : 0.5f);
              break;
            case 51: x0 = v.sh == 1 && ktHigh ? Xs / 4 : Xs; break;
            case 60: x0 = v.sh == 1 || ktHigh ? Xv : Xv / 0.25; break;
            default: break;
          }
          QTest::addRow("%d scheme %d Kt %s", c, v.sh, v.kt)
              << c << v.sh << QString(v.kt) << 0.5 << v.X << x0 << ktAfter << Fv << Fs;
        }
      }
    }
    // Bus voltage angles far apart: the reference angle plus the angle of
    // the power or current passes −180 or 180, and the result is still read
    // within −180 to 180.
    struct Wide { int code; float fv, fs; };
    for (const Wide& w : {Wide{63, -170, 175}, Wide{63, 150, -160}, Wide{66, 120, -100},
                          Wide{66, -150, 170}, Wide{163, -120, 100}, Wide{163, 170, -170},
                          Wide{166, 120, -100}, Wide{166, -170, 175}})
      QTest::addRow("%d angles %g and %g", w.code, double(w.fv), double(w.fs))
          << w.code << 1 << "2" << 0.5 << 0.0 << 0.0 << 0.5f << w.fv << w.fs;
  }
  void cases() {
    QFETCH(int, code);
    QFETCH(int, shZam);
    QFETCH(QString, kt);
    QFETCH(double, k);
    QFETCH(double, X);
    QFETCH(double, X0);
    QFETCH(float, ktAfter);
    QFETCH(float, fv);
    QFETCH(float, fs);
    Fixture f;
    f.setCode(code);
    f.lists.FlagShZam = static_cast<std::uint8_t>(shZam);
    f.edits.kt = ktAfter == 0 ? QStringLiteral("not read") : kt;
    TZamerNagrATG* z = f.add();
    z->Fv = fv;
    z->Fs = fs;
    if (code == 163) z->Us = EmptyValue;  // not used by this case
    f.run();
    QCOMPARE(f.msg.count(), 0);
    QCOMPARE(z->Calculated, std::uint8_t(1));
    const C e = Expected(code, k, X, X0, fv, fs);
    const double tol = 2e-4 * std::abs(e) + 1e-3;
    if (std::abs(C(z->R, z->X) - e) > tol)
      QFAIL(qPrintable(QStringLiteral("R, X = %1, %2; expected %3, %4")
                           .arg(z->R).arg(z->X).arg(e.real()).arg(e.imag())));
    QVERIFY(std::abs(z->Z - std::abs(e)) <= tol);
    // The angle the engineer reads is the argument itself, within −180 to 180.
    const double argDeg = std::arg(e) * 180 / std::numbers::pi;
    QVERIFY2(z->Fz >= -180.0f && z->Fz <= 180.0f, qPrintable(QString::number(z->Fz)));
    QVERIFY2(std::abs(std::remainder(z->Fz - argDeg, 360.0)) < 1e-2, qPrintable(QString::number(z->Fz)));
    // The working ratio may be the reciprocal; the entered one never is.
    bool same = false;
    QVERIFY(RecalculatedAgrees(f.lists, KindNagrATG, 0, same).Ok());
    QVERIFY(same);
    if (ktAfter == 0) {
      QVERIFY(IsEmptyValue(f.lists.Kt));
      QVERIFY(IsEmptyValue(f.lists.KtEntered));
    } else {
      QCOMPARE(f.lists.Kt, ktAfter);
      QCOMPARE(f.lists.KtEntered, kt.toFloat());
    }
  }

  void handWorked_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("napr");
    QTest::addColumn<float>("u");
    QTest::addColumn<float>("p");
    QTest::addColumn<float>("q");
    QTest::addColumn<float>("i");
    QTest::addColumn<float>("f");
    QTest::addColumn<QString>("zText");
    QTest::addColumn<QString>("fText");
    QTest::newRow("42") << 42 << 4 << 220.0f << 100.0f << 0.0f << 0.0f << 0.0f << "484.00" << "0.00";
    QTest::newRow("42 into the network") << 42 << 8 << 220.0f << 100.0f << 0.0f << 0.0f << 0.0f << "484.00" << "-180.00";
    QTest::newRow("57 from the medium side") << 57 << 4 << 220.0f << 100.0f << 0.0f << 0.0f << 0.0f << "484.00" << "0.00";
    QTest::newRow("142") << 142 << 4 << 110.0f << 0.0f << 0.0f << 1.0f << 30.0f << "63.51" << "-30.00";
    QTest::newRow("157 into the network") << 157 << 8 << 110.0f << 0.0f << 0.0f << 1.0f << 30.0f << "63.51" << "150.00";
  }
  void handWorked() {
    QFETCH(int, code);
    QFETCH(int, napr);
    QFETCH(float, u);
    QFETCH(float, p);
    QFETCH(float, q);
    QFETCH(float, i);
    QFETCH(float, f);
    QFETCH(QString, zText);
    QFETCH(QString, fText);
    Fixture fx;
    fx.setCode(code);
    fx.lists.FlagNapr = static_cast<std::uint8_t>(napr);
    TZamerNagrATG* z = fx.add();
    // The side not used holds other values.
    if (code % 100 == 42) {
      z->U = u; z->P = p; z->Q = q; z->I = i;
    } else {
      z->Us = u; z->Ps = p; z->Qs = q; z->Is = i;
    }
    z->F = f;
    fx.edits.kt = "junk";  // none of these reads the parameters
    fx.edits.xv = "junk";
    fx.run();
    QCOMPARE(Texts(*z).mid(2), QStringList({zText, fText}));
    QCOMPARE(fx.edits.ktReads, 0);
  }

  // Without reactances and with a ratio of 1 the far side sees the load
  // reversed: Z = U²/S, F = arg(−P − jQ).
  void code43WithoutScheme() {
    Fixture f;
    f.setCode(43);
    f.edits.kt = "1";
    f.edits.xv = "0";
    f.edits.xs = "0";
    TZamerNagrATG* z = f.add();
    f.run();
    const double s = std::hypot(double(P), double(Q));
    QCOMPARE(z->Z, float(U * U / s));
    QCOMPARE(z->Fz, float(std::atan2(-double(Q), -double(P)) * 180 / std::numbers::pi));
  }

  // Кт entered as 2 is kept as 0.5 while the edit still reads 2 and the
  // entered ratio stays 2; the next pass gives the same result from the
  // same text.
  void ratioKeptAsReciprocal() {
    Fixture f;
    f.setCode(43);
    f.edits.kt = "2";
    TZamerNagrATG* z = f.add();
    f.run();
    QCOMPARE(f.lists.Kt, 0.5f);
    QCOMPARE(f.lists.KtEntered, 2.0f);
    QCOMPARE(f.edits.kt, QStringLiteral("2"));
    const float r = z->R, x = z->X;
    f.run();
    QCOMPARE(f.lists.Kt, 0.5f);
    QCOMPARE(z->R, r);
    QCOMPARE(z->X, x);
  }

  // A ratio of 2 and of 0.5 is the same ratio when it is used alone, while
  // the scheme reactance depends on the entry.
  void ratioEntryAboveAndBelowOne_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("same");
    QTest::newRow("63 ratio alone") << 63 << true;
    QTest::newRow("166 ratio alone") << 166 << true;
    QTest::newRow("43 scheme reactance") << 43 << false;
  }
  void ratioEntryAboveAndBelowOne() {
    QFETCH(int, code);
    QFETCH(bool, same);
    float results[2][2];
    int n = 0;
    for (const char* kt : {"2", "0.5"}) {
      Fixture f;
      f.setCode(code);
      f.edits.kt = kt;
      TZamerNagrATG* z = f.add();
      f.run();
      QCOMPARE(z->Calculated, std::uint8_t(1));
      results[n][0] = z->R;
      results[n][1] = z->X;
      ++n;
    }
    QCOMPARE(results[0][0] == results[1][0] && results[0][1] == results[1][1], same);
  }

  // Every parameter a case shows is stored, even when one before it is
  // empty or the record lacks an input; a parameter the case does not show
  // keeps its earlier value. "-" marks an edit expected untouched (still
  // holding the earlier 7), "" one expected empty.
  void everyShownParameterStored_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shZam");
    QTest::addColumn<QString>("kt");
    QTest::addColumn<QString>("xv");
    QTest::addColumn<QString>("xs");
    QTest::addColumn<bool>("inputMissing");
    QTest::addColumn<QStringList>("stored");  // Kt, Xv, Xs
    QTest::newRow("61, Kt empty, Xs typed") << 61 << 1 << "" << "10" << "4" << false
                                            << QStringList{"", "-", "4"};
    QTest::newRow("43, Kt empty") << 43 << 1 << "" << "10" << "4" << false << QStringList{"", "10", "4"};
    QTest::newRow("146, Xv unreadable") << 146 << 2 << "2" << "x" << "4" << false
                                        << QStringList{"2", "", "4"};
    QTest::newRow("150 on the high scheme, Kt empty") << 150 << 2 << "" << "10" << "4" << false
                                                      << QStringList{"", "10", "-"};
    QTest::newRow("50 on the medium scheme") << 50 << 1 << "2" << "10" << "4" << false
                                             << QStringList{"-", "10", "-"};
    QTest::newRow("47, the record lacks Q") << 47 << 1 << "2" << "10" << "4" << true
                                            << QStringList{"2", "10", "4"};
    QTest::newRow("63, the record lacks Fv") << 63 << 1 << "2" << "10" << "4" << true
                                             << QStringList{"2", "-", "-"};
  }
  void everyShownParameterStored() {
    QFETCH(int, code);
    QFETCH(int, shZam);
    QFETCH(QString, kt);
    QFETCH(QString, xv);
    QFETCH(QString, xs);
    QFETCH(bool, inputMissing);
    QFETCH(QStringList, stored);
    Fixture f;
    f.setCode(code);
    f.lists.FlagShZam = static_cast<std::uint8_t>(shZam);
    f.lists.Kt = f.lists.Xv = f.lists.Xs = 7;
    f.edits.kt = kt;
    f.edits.xv = xv;
    f.edits.xs = xs;
    TZamerNagrATG* z = f.add();
    if (inputMissing) z->Q = z->Fv = EmptyValue;
    f.run();
    const float values[] = {f.lists.KtEntered, f.lists.Xv, f.lists.Xs};
    for (int i = 0; i < 3; ++i) {
      const float v = i == 0 && stored[0] == "-" ? f.lists.Kt : values[i];
      if (stored[i] == "-")
        QCOMPARE(v, 7.0f);
      else if (stored[i].isEmpty())
        QVERIFY2(IsEmptyValue(v), qPrintable(QString::number(i)));
      else
        QCOMPARE(v, stored[i].toFloat());
    }
    const bool computable = !inputMissing && !stored.contains(QString());
    QCOMPARE(z->Calculated, std::uint8_t(computable));
  }

  // What cannot be computed clears the record's results; only the unknown
  // scheme and code are reported.
  void failures_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shZam");
    QTest::addColumn<QString>("field");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("kt");
    QTest::addColumn<QString>("xs");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("fault");    // what the silent calculation says, CalcFault
    QTest::addColumn<int>("missing");  // with CalcFault::Inputs, CalcInput bits
    const float e = EmptyValue;
    QTest::newRow("43 no Q") << 43 << 1 << "Q" << e << "2" << "4" << "" << int(CalcFault::Inputs) << int(InputQ);
    QTest::newRow("52 no Us") << 52 << 1 << "Us" << e << "2" << "4" << "" << int(CalcFault::Inputs) << int(InputUs);
    QTest::newRow("143 current below the threshold") << 143 << 1 << "I" << 6.5e-5f << "2" << "4" << "" << int(CalcFault::Inputs) << int(InputI);
    QTest::newRow("157 no angle") << 157 << 1 << "F" << e << "2" << "4" << "" << int(CalcFault::Inputs) << int(InputF);
    // With Q = 0 as well.
    QTest::newRow("42 no power") << 42 << 1 << "P" << 0.0f << "2" << "4" << "" << int(CalcFault::ZeroPower) << int(0);
    QTest::newRow("43 zero voltage") << 43 << 1 << "U" << 0.0f << "2" << "4" << "" << int(CalcFault::ZeroVoltage) << int(0);
    QTest::newRow("43 unreadable Kt") << 43 << 1 << "" << 0.0f << "x" << "4" << "" << int(CalcFault::NoKt) << int(0);
    QTest::newRow("43 Kt zero") << 43 << 1 << "" << 0.0f << "0" << "4" << "" << int(CalcFault::KtNotPositive) << int(0);
    QTest::newRow("47 unreadable Xs") << 47 << 2 << "" << 0.0f << "2" << "" << "" << int(CalcFault::NoXs) << int(0);
    QTest::newRow("63 no Fv") << 63 << 1 << "Fv" << e << "2" << "4" << "" << int(CalcFault::Inputs) << int(InputFv);
    QTest::newRow("163 no medium current") << 163 << 1 << "Is" << 5e-5f << "2" << "4" << "" << int(CalcFault::Inputs) << int(InputIs);
    QTest::newRow("166 Kt negative") << 166 << 1 << "" << 0.0f << "-2" << "4" << "" << int(CalcFault::KtNotPositive) << int(0);
    QTest::newRow("150 Kt zero on the high scheme") << 150 << 2 << "" << 0.0f << "0" << "4" << "" << int(CalcFault::KtNotPositive) << int(0);
    QTest::newRow("61 Kt unreadable on the medium scheme") << 61 << 1 << "" << 0.0f << "" << "4" << "" << int(CalcFault::NoKt) << int(0);
    QTest::newRow("43 scheme unknown") << 43 << 3 << "" << 0.0f << "2" << "4" << "Неизвестное значение FlagShZam" << int(CalcFault::UnknownShZam) << int(0);
    QTest::newRow("50 scheme unknown") << 50 << 0 << "" << 0.0f << "2" << "4" << "Неизвестное значение FlagShZam" << int(CalcFault::UnknownShZam) << int(0);
    QTest::newRow("161 scheme unknown") << 161 << 7 << "" << 0.0f << "2" << "4" << "Неизвестное значение FlagShZam" << int(CalcFault::UnknownShZam) << int(0);
    // A current past the single-precision power range gives no finite angle.
    QTest::newRow("143 current overflows") << 143 << 1 << "I" << 1e38f << "2" << "4" << "" << int(CalcFault::OutOfRange) << int(0);
    QTest::newRow("code 44") << 44 << 1 << "" << 0.0f << "2" << "4" << "Неизвестное значение FlagSUM" << int(CalcFault::UnknownFlagSum) << int(0);
    QTest::newRow("code 167") << 167 << 1 << "" << 0.0f << "2" << "4" << "Неизвестное значение FlagSUM" << int(CalcFault::UnknownFlagSum) << int(0);
  }
  void failures() {
    QFETCH(int, code);
    QFETCH(int, shZam);
    QFETCH(QString, field);
    QFETCH(float, value);
    QFETCH(QString, kt);
    QFETCH(QString, xs);
    QFETCH(QString, message);
    QFETCH(int, fault);
    QFETCH(int, missing);
    Fixture f;
    f.setCode(code);
    f.lists.FlagShZam = static_cast<std::uint8_t>(shZam);
    f.edits.kt = kt;
    f.edits.xs = xs;
    // Two records, so that a message shows once per record.
    for (int n = 0; n < 2; ++n) {
      TZamerNagrATG* z = f.add();
      if (field == "Q") z->Q = value;
      if (field == "Us") z->Us = value;
      if (field == "I") z->I = value;
      if (field == "F") z->F = value;
      if (field == "P") z->P = z->Q = value;
      if (field == "U") z->U = value;
      if (field == "Fv") z->Fv = value;
      if (field == "Is") z->Is = value;
      z->R = z->X = z->Z = z->Fz = 1;
      z->Calculated = z->Shown = 1;
    }
    f.lists.KtEntered = 3;  // left by an earlier pass
    // A later list still gets its pass.
    TZamer* ch = f.lists.AppendNew(KindCh);
    ch->Z = 2;
    ch->Fz = 0;
    f.run();
    for (const auto& z : f.lists.ListNagrATG) {
      for (float v : {z->R, z->X, z->Z, z->Fz}) QVERIFY(IsEmptyValue(v));
      QCOMPARE(z->Calculated, std::uint8_t(0));
      QCOMPARE(z->Shown, std::uint8_t(0));
    }
    for (const auto& z : f.lists.ListNagrATG) QCOMPARE(Texts(*z), QStringList({"", "", "", ""}));
    if (message.isEmpty())
      QCOMPARE(f.msg.count(), 0);
    else
      QCOMPARE(f.msg.texts(), QStringList({message, message}));
    QCOMPARE(ch->Calculated, std::uint8_t(1));
    // After an edit the same records fail silently, for the reason the
    // cells' tooltip gives, and the hover that asks for it changes nothing.
    const int before = f.msg.count();
    for (std::size_t i = 0; i < 2; ++i) {
      const CalcResult why = RecordFault(f.lists, KindNagrATG, *f.lists.ListNagrATG[i]);
      QCOMPARE(int(why.fault), fault);
      QCOMPARE(int(why.missing), missing);
      bool same = false;
      QVERIFY(RecalculatedAgrees(f.lists, KindNagrATG, i, same) == why);
      QVERIFY(same);
    }
    QCOMPARE(f.msg.count(), before);
    if (kt == "x") {
      QVERIFY(IsEmptyValue(f.lists.Kt));
      QVERIFY(IsEmptyValue(f.lists.KtEntered));
    }
  }

  // The far-end voltage that vanishes in both components cannot give an
  // angle: U² = Q·X with P = 0 on the high side.
  void farEndVoltageVanishes() {
    VoltagePolar v;
    QVERIFY(!FarEndVoltage(FarEndOrder::ReactanceThenRatio, 14, 0.5f, 0, 14, 14, v));
    QVERIFY(FarEndVoltage(FarEndOrder::ReactanceThenRatio, 14, 0.5f, 1, 14, 14, v));
    QCOMPARE(v.Arg, -90.0f);
    Fixture f;
    f.setCode(43);
    f.edits.kt = "2";
    f.edits.xv = "10";
    f.edits.xs = "4";
    TZamerNagrATG* z = f.add();
    z->U = 14;
    z->P = 0;
    z->Q = 14;
    f.run();
    QCOMPARE(z->Calculated, std::uint8_t(0));
    QVERIFY(IsEmptyValue(z->Z));
  }

  // The primitives against a complex computation.
  void primitives() {
    const PowerPQ pq = PowerFromCurrent(100, 2, 30);
    const C s = kSqrt3 * 100.0 * std::conj(2.0 * Cis(30));
    QCOMPARE(pq.P, float(s.real()));
    QCOMPARE(pq.Q, float(s.imag()));
    QVERIFY(pq.Q < 0);

    float q2 = 0;
    QVERIFY(FarEndReactive(20, 2, 100, 30, 40, q2));
    // Reactive power at the far end of 20 Ω seen through the ratio 2.
    const C sFar = C(30, 40) - j * 20.0 * std::norm(C(30, 40)) / std::norm(C(100 / 2.0));
    QCOMPARE(q2, float(-sFar.imag()));
    QVERIFY(!FarEndReactive(20, 2, 7e-5f, 30, 40, q2));

    ImpedancePolar imp;
    QVERIFY(!ImpedanceFromPower(4e-5f, 4e-5f, 0, 1, 1, 1, imp));
    QVERIFY(ImpedanceFromPower(0, 0.1f, 170, 2, 3, 1, imp));
    QCOMPARE(imp.Fz, -100.0f);  // 170 + 90 taken back by 360
    QCOMPARE(imp.Z, 60.0f);
    QVERIFY(ImpedanceFromPower(2e-5f, -1, 0, 1, 1, 1, imp));
    QCOMPARE(imp.Fz, -90.0f);
    imp = ImpedanceFromCurrent(1, -100, 90, 10, 2);
    QCOMPARE(imp.Fz, -170.0f);
    // Below −180 the angle gains 360.
    QVERIFY(ImpedanceFromPower(0, -0.1f, -170, 2, 3, 1, imp));
    QCOMPARE(imp.Fz, 100.0f);
    imp = ImpedanceFromCurrent(1, 100, -90, 10, 2);
    QCOMPARE(imp.Fz, 170.0f);
    QCOMPARE(imp.Z, float(20 / kSqrt3));
  }
};

QTEST_APPLESS_MAIN(TestAtgCalc)
#include "test_atgcalc.moc"
