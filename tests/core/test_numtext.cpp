/*
 * Pins down how numbers turn into text and back: the band of values that counts as empty,
 * formatting with a set count of decimals or in a general form, parsing text to a float with a
 * status, and rounding to a long with ties to even. Tables of rows drive most slots, and no row
 * depends on another. The last slot checks the MessageRecorder helper instead, which answers
 * questions from a script and keeps what it was told.
 */
#include <QtTest>
#include <limits>

#include "core/messages.h"
#include "core/numtext.h"
#include "tests/common/messagerecorder.h"

class TestNumText : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The two predicates are not opposites. The band from 3e-5 to 7e-5, ends included, is empty;
  // above it a value is present; below it, zero and negatives included, a value is neither.
  void emptiness_data() {
    QTest::addColumn<double>("v");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("present");
    QTest::newRow("EmptyValue") << double(EmptyValue) << true << false;
    QTest::newRow("lower bound") << 3e-5 << true << false;
    QTest::newRow("upper bound") << 7e-5 << true << false;
    QTest::newRow("below empty band") << 2.9e-5 << false << false;
    QTest::newRow("just present") << 7.1e-5 << false << true;
    QTest::newRow("zero") << 0.0 << false << false;
    QTest::newRow("negative") << -5.0 << false << false;
    QTest::newRow("ordinary") << 12.5 << false << true;
  }
  void emptiness() {
    QFETCH(double, v);
    QFETCH(bool, empty);
    QFETCH(bool, present);
    QCOMPARE(IsEmptyValue(v), empty);
    QCOMPARE(IsPresent(v), present);
  }

  // The precision caps the significant digits, and digits sets the decimals shown. When the
  // integer part alone needs more digits than the precision allows, the result switches to
  // exponent form.
  void fixed_data() {
    QTest::addColumn<double>("v");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("text");
    QTest::newRow("two decimals") << 12.345 << 6 << 2 << "12.35";
    QTest::newRow("pads zeros") << 3.0 << 6 << 2 << "3.00";
    QTest::newRow("negative") << -0.5 << 6 << 2 << "-0.50";
    QTest::newRow("negative zero after rounding") << -0.001 << 6 << 2 << "0.00";
    QTest::newRow("carry into integer") << 9.999 << 6 << 2 << "10.00";
    QTest::newRow("six integer digits") << 123456.0 << 6 << 2 << "123456.00";
    // Six significant digits leave one decimal, 12345.7; the second place is filled with a zero.
    QTest::newRow("precision limits decimals") << 12345.678 << 6 << 2 << "12345.70";
    QTest::newRow("exponent fallback") << 1234567.0 << 6 << 2 << "1.23457E6";
    QTest::newRow("exponent fallback negative") << -25000000.0 << 6 << 2 << "-2.5E7";
    QTest::newRow("zero") << 0.0 << 6 << 2 << "0.00";
    QTest::newRow("small") << 0.004 << 6 << 2 << "0.00";
    QTest::newRow("no decimals") << 2.5 << 6 << 0 << "3";
    // One rounding, to the nearer of the two limits, from the value itself.
    QTest::newRow("no carry from past the decimals") << 721.5046 << 6 << 2 << "721.50";
    // Rounding first to seven digits would give 100.0050 and then 100.01; one rounding from the
    // value gives 100.00.
    QTest::newRow("no carry at precision 7") << 100.00499 << 7 << 2 << "100.00";
    QTest::newRow("three decimals at precision 5") << 1.23449 << 5 << 3 << "1.234";
    QTest::newRow("exact tie away from zero") << -2.125 << 6 << 2 << "-2.13";
    // The double nearest to 2.675 lies slightly below it, so this is no tie, unlike -2.125, which
    // is stored exactly.
    QTest::newRow("binary just below a tie") << 2.675 << 6 << 2 << "2.67";
    // Six integer digits would fit, but rounding carries to 1000000, which has seven, so the
    // choice of form must follow the rounded value.
    QTest::newRow("carry to the precision") << 999999.7 << 6 << 2 << "1E6";
  }
  void fixed() {
    QFETCH(double, v);
    QFETCH(int, precision);
    QFETCH(int, digits);
    QFETCH(QString, text);
    QCOMPARE(FormatFixed(v, precision, digits), text);
  }

  void general_data() {
    QTest::addColumn<double>("v");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 90.0 << "90";
    QTest::newRow("fraction") << 0.5 << "0.5";
    QTest::newRow("float noise is cut") << double(12.3f) << "12.3";
    QTest::newRow("six significant") << 3.14159265 << "3.14159";
    QTest::newRow("negative") << -45.25 << "-45.25";
    QTest::newRow("too many integer digits") << 12345678.0 << "1.23457E7";
    QTest::newRow("tiny") << 0.0000012 << "1.2E-6";
    QTest::newRow("small but fixed") << 0.0001 << "0.0001";
    QTest::newRow("zero") << 0.0 << "0";
  }
  void general() {
    QFETCH(double, v);
    QFETCH(QString, text);
    QCOMPARE(FormatGeneral(v, 6), text);
  }

  // An empty value gives empty text in both formats. For 220 FormatValue2 pads to two decimals,
  // while FormatSetting adds none.
  void emptyTexts() {
    QCOMPARE(FormatValue2(EmptyValue), QString());
    QCOMPARE(FormatSetting(EmptyValue), QString());
    QCOMPARE(FormatValue2(220.0), QStringLiteral("220.00"));
    QCOMPARE(FormatSetting(220.0), QStringLiteral("220"));
  }

  void parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<float>("value");
    const int ok = int(ParseStatus::Ok), nan = int(ParseStatus::NotANumber),
              big = int(ParseStatus::TooLarge);
    QTest::newRow("integer") << "12" << ok << 12.0f;
    QTest::newRow("decimal") << "12.5" << ok << 12.5f;
    QTest::newRow("blanks") << "  -3.25 " << ok << -3.25f;
    QTest::newRow("leading point") << ".5" << ok << 0.5f;
    QTest::newRow("exponent") << "1e3" << ok << 1000.0f;
    QTest::newRow("float max") << "3.4e38" << ok << 3.4e38f;
    QTest::newRow("empty") << "" << nan << 0.0f;
    QTest::newRow("letters") << "abc" << nan << 0.0f;
    QTest::newRow("comma") << "1,5" << nan << 0.0f;
    QTest::newRow("two points") << "1.2.3" << nan << 0.0f;
    QTest::newRow("lone minus") << "-" << nan << 0.0f;
    // The C function strtod accepts inf and, in the next row, 0x10; here both must be refused.
    QTest::newRow("inf word") << "inf" << nan << 0.0f;
    QTest::newRow("hex") << "0x10" << nan << 0.0f;
    QTest::newRow("beyond float") << "1e39" << big << 0.0f;
    QTest::newRow("beyond double") << "1e400" << big << 0.0f;
    QTest::newRow("negative beyond float") << "-5e38" << big << 0.0f;
    // Too small for a float, or for a double: reads as zero, not as too large.
    QTest::newRow("below float") << "1e-50" << ok << 0.0f;
    QTest::newRow("below double") << "1e-400" << ok << 0.0f;
    QTest::newRow("below double, written out") << "0." + QString(400, '0') + "1" << ok << 0.0f;
    QTest::newRow("negative below double") << "-0." + QString(400, '0') + "1" << ok << -0.0f;
  }
  void parse() {
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(float, value);
    const ParsedFloat p = ParseFloatText(text);
    QCOMPARE(int(p.status), status);
    // The value is compared only on success, so the 0.0f in the failing rows is a filler.
    if (p.status == ParseStatus::Ok) QCOMPARE(p.value, value);
  }

  // Ties go to the even neighbour: 2.5 gives 2 and -3.5 gives -4. FormatFixed differs, as it turns
  // 2.5 into 3.
  void roundHalfEven_data() {
    QTest::addColumn<double>("v");
    QTest::addColumn<int>("r");
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("1.5") << 1.5 << 2;
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("-2.5") << -2.5 << -2;
    QTest::newRow("-3.5") << -3.5 << -4;
    QTest::newRow("2.6") << 2.6 << 3;
    QTest::newRow("-0.4") << -0.4 << 0;
  }
  void roundHalfEven() {
    QFETCH(double, v);
    QFETCH(int, r);
    QCOMPARE(RoundHalfEven(v), long(r));
  }

  // A defined answer where no whole number of the range fits: NaN reads as
  // 0, the rest is held at the end of the range.
  void roundHalfEvenBeyondRange_data() {
    QTest::addColumn<double>("v");
    QTest::addColumn<qlonglong>("r");
    const qlonglong top = std::numeric_limits<long>::max(), bottom = std::numeric_limits<long>::min();
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0LL;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << top;
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << bottom;
    QTest::newRow("1e300") << 1e300 << top;
    QTest::newRow("-1e300") << -1e300 << bottom;
    // 2^63 is one more than the largest 64-bit long. Converted to double, that maximum itself
    // rounds up to 2^63, so a plain greater-than test against it would miss this value.
    QTest::newRow("2^63") << 9223372036854775808.0 << top;
    QTest::newRow("-2^63 fits") << -9223372036854775808.0 << bottom;
    // Doubles just below 2^63 are 1024 apart, so this is 2^63 - 1024. It must come back exact,
    // which needs a 64-bit long.
    QTest::newRow("largest double below 2^63") << 9223372036854774784.0 << 9223372036854774784LL;
  }
  void roundHalfEvenBeyondRange() {
    QFETCH(double, v);
    QFETCH(qlonglong, r);
    QCOMPARE(qlonglong(RoundHalfEven(v)), r);
  }

  void recorderAnswersFromScript() {
    MessageRecorder rec;
    rec.answers = {MsgNo};
    QCOMPARE(rec.confirm(QStringLiteral("a"), MsgYes | MsgNo | MsgCancel), MsgNo);
    // Script used up: the first offered button answers.
    QCOMPARE(rec.confirm(QStringLiteral("b"), MsgYes | MsgNo), MsgYes);
    rec.error(MsgLines({QStringLiteral("x"), QStringLiteral("Вводите внимательнее!")}));
    // Both questions and the error go into one list, so the error is the third entry, at index 2.
    QCOMPARE(rec.count(), 3);
    QCOMPARE(rec.entries[2].kind, MsgKind::Error);
    QCOMPARE(rec.entries[2].text, QStringLiteral("x\rВводите внимательнее!"));
  }
};

QTEST_APPLESS_MAIN(TestNumText)
#include "test_numtext.moc"
