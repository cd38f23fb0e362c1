// The number key filter without widgets: which characters each filter takes,
// and the judgement of a pasted text as a whole.

#include <QtTest>

#include "core/numfilter.h"

// Checks the rules for number input at two levels: one character at a time, and a pasted text
// judged whole after it has been normalised. Qt Test runs each slot once per row of its _data
// partner, and QFETCH finds a column by name, so the variable names must equal the column names.
// Filters and faults travel through the rows as int.
class TestNumFilter : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void chars_data() {
    QTest::addColumn<QString>("c");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("out");  // empty: discarded
    // Each of these characters becomes a decimal point. The Cyrillic ones take two bytes each in
    // UTF-8, so they must go through fromUtf8 to arrive as one QChar.
    for (const char* k : {",", "/", "Б", "Ю", "б", "ю"})
      QTest::newRow(k) << QString::fromUtf8(k) << int(KeyFilter::Unsigned) << ".";
    QTest::newRow("digit") << "0" << int(KeyFilter::Unsigned) << "0";
    QTest::newRow("minus, unsigned") << "-" << int(KeyFilter::Unsigned) << "";
    QTest::newRow("minus, signed") << "-" << int(KeyFilter::Signed) << "-";
    // A single e is dropped even by the signed filter, while judge() accepts a pasted 1.5e3 with
    // its exponent.
    QTest::newRow("exponent letter") << "e" << int(KeyFilter::Signed) << "";
    QTest::newRow("blank") << " " << int(KeyFilter::Signed) << "";
    QTest::newRow("none takes all") << "ж" << int(KeyFilter::None) << "ж";
  }
  void chars() {
    QFETCH(QString, c);
    QFETCH(int, filter);
    QFETCH(QString, out);
    const QChar r = FilterNumberChar(c[0], static_cast<KeyFilter>(filter));
    QCOMPARE(r.isNull() ? QString() : QString(r), out);
  }

  void judge_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("text");
    const int none = int(PasteFault::None);
    QTest::newRow("comma") << "2,5" << int(KeyFilter::Unsigned) << 0 << none << "2.5";
    QTest::newRow("exponent kept whole") << "1.5e3" << int(KeyFilter::Unsigned) << 0 << none << "1.5e3";
    QTest::newRow("blanks and line end around") << " 7\r\n" << int(KeyFilter::Signed) << 0 << none << "7";
    QTest::newRow("negative, signed") << "-40" << int(KeyFilter::Signed) << 0 << none << "-40";
    QTest::newRow("negative, unsigned") << "-40" << int(KeyFilter::Unsigned) << 0
                                        << int(PasteFault::Negative) << "-40";
    // The minus sign alone decides: -0 is not below zero, yet it gets the Negative fault.
    QTest::newRow("minus zero, unsigned") << "-0" << int(KeyFilter::Unsigned) << 0
                                          << int(PasteFault::Negative) << "-0";
    // The comma turns into a point and the plus after E goes; the final zero, the capital E and
    // the 03 stay.
    QTest::newRow("spreadsheet exponent with its sign")
        << "1,50E+03" << int(KeyFilter::Unsigned) << 0 << none << "1.50E03";
    // A minus in the exponent makes the number small, not negative, so the unsigned filter lets it
    // pass.
    QTest::newRow("negative exponent") << "2,5e-3" << int(KeyFilter::Unsigned) << 0 << none
                                       << "2.5e-3";
    QTest::newRow("plus") << "+1" << int(KeyFilter::Signed) << 0 << int(PasteFault::NotANumber)
                          << "+1";
    QTest::newRow("a block is no number") << "2\t3" << int(KeyFilter::Signed) << 0
                                          << int(PasteFault::NotANumber) << "2\t3";
    QTest::newRow("two points") << "1.2.3" << int(KeyFilter::Signed) << 0
                                << int(PasteFault::NotANumber) << "1.2.3";
    QTest::newRow("too large") << "1e40" << int(KeyFilter::Signed) << 0
                               << int(PasteFault::TooLarge) << "1e40";
    // Six characters against a limit of 5: the text comes back uncut along with the fault. A limit
    // of 0, as in the rows above, means no limit.
    QTest::newRow("too long") << "123456" << int(KeyFilter::Unsigned) << 5
                              << int(PasteFault::TooLong) << "123456";
    QTest::newRow("text, none") << "abc" << int(KeyFilter::None) << 3 << none << "abc";
  }
  void judge() {
    QFETCH(QString, pasted);
    QFETCH(int, filter);
    QFETCH(int, maxLength);
    QFETCH(int, fault);
    QFETCH(QString, text);
    const PastedNumber r =
        JudgePastedNumber(NormalizePastedNumber(pasted), static_cast<KeyFilter>(filter), maxLength);
    QCOMPARE(int(r.fault), fault);
    QCOMPARE(r.text, text);
  }
};

QTEST_MAIN(TestNumFilter)
#include "test_numfilter.moc"
