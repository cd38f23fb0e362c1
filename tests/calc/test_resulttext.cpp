#include <QtTest>

#include <cmath>
#include <random>

#include "calc/resulttext.h"
#include "core/numtext.h"

// The result text must read exactly as the general fixed form.
class TestResultText : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void samples_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0.00";
    QTest::newRow("negative zero") << -0.0 << "0.00";
    QTest::newRow("small negative") << -0.004 << "0.00";
    QTest::newRow("half a hundredth") << 0.005 << "0.01";
    // Rounded once from the value itself: 1.005 is stored just below its
    // tie, 1000.125 is a tie and goes up, and 721.5046 does not carry a 5
    // from its fourth decimal into its second.
    QTest::newRow("1.005 lies below the tie") << 1.005 << "1.00";
    QTest::newRow("exact tie goes up") << 1000.125 << "1000.13";
    QTest::newRow("negative exact tie") << -0.375 << "-0.38";
    QTest::newRow("no carry from the fourth decimal") << 721.5046 << "721.50";
    QTest::newRow("single-precision load impedance") << double(721.5046f) << "721.50";
    QTest::newRow("one decimal at five integer digits") << 12345.649 << "12345.60";
    QTest::newRow("five integer digits") << 12345.678 << "12345.70";
    QTest::newRow("six integer digits") << -123456.7 << "-123457.00";
    QTest::newRow("exponent form") << 1234567.0 << "1.23457E6";
    QTest::newRow("empty") << double(EmptyValue) << "";
    QTest::newRow("rounds to a new digit") << 99999.96 << "100000.00";
    QTest::newRow("angle") << -126.869897 << "-126.87";
  }
  void samples() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ResultText(value), FormatValue2(value));
    QCOMPARE(ResultText(value), text);
  }

  // Single-precision results over the whole range, both signs, and the
  // values next to the rounding boundaries of every decade.
  void agreesWithFixedForm() {
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> expo(-6.0, 7.5);
    int mismatches = 0;
    QString first;
    auto check = [&](double v) {
      const QString a = ResultText(v), b = FormatValue2(v);
      if (a != b && mismatches++ == 0) first = QStringLiteral("%1: %2 vs %3").arg(v, 0, 'g', 17).arg(a, b);
    };
    for (int n = 0; n < 300000; ++n) {
      const float f = static_cast<float>(std::pow(10.0, expo(gen)));
      check(f);
      check(-f);
    }
    for (int e = -3; e <= 6; ++e) {
      const double p = std::pow(10.0, e);
      for (double v : {p, p * 0.99999949, p * 0.9999995, p * 0.99999951, p * 1.0000005})
        for (float f : {std::nextafter(float(v), 0.0f), float(v), std::nextafter(float(v), 1e9f)}) {
          check(f);
          check(-f);
        }
    }
    for (int k = 0; k < 20000; ++k) {
      check(k * 0.005);
      check(k + 0.125);
      check(k * 1.1 + 0.005);
    }
    QVERIFY2(mismatches == 0, qPrintable(first));
  }
};

QTEST_APPLESS_MAIN(TestResultText)
#include "test_resulttext.moc"
