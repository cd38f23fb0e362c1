// The min/max reduction of a channel to pixel columns.

#include <QtTest>
#include <cmath>

#include "recording/waveform.h"

class TestWaveform : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void reduce_data() {
    QTest::addColumn<std::vector<double>>("values");
    QTest::addColumn<int>("columns");
    QTest::addColumn<std::vector<float>>("lohi");  // pairs; lo > hi for an empty column
    const double nan = std::nan("");
    // Ten samples in five columns make each column two time units wide. Column 1 takes samples 2
    // and 3, values 5 and -3, and gives -3, 5: the pair is ordered by value, not by time.
    QTest::newRow("two samples a column") << std::vector<double>{1, 2, 5, -3, 0, 0, 7, 7, 9, 8} << 5
                                          << std::vector<float>{1, 2, -3, 5, 0, 0, 7, 7, 8, 9};
    QTest::newRow("a spike survives") << std::vector<double>{0, 0, 0, 100, 0, 0, 0, 0, 0, -50} << 2
                                      << std::vector<float>{0, 100, -50, 0};
    // NaN marks a missing sample. Column 0 has one valid value and gives 1, 1; column 1 has only
    // NaN and gives the empty pair 1, 0.
    QTest::newRow("missing samples skipped") << std::vector<double>{nan, 1, nan, nan, 2, 3, 4, 5, 6, 7} << 5
                                             << std::vector<float>{1, 1, 1, 0, 2, 3, 4, 5, 6, 7};
    // Columns are half a time unit wide, so sample k falls into column 2k and the odd columns stay
    // empty. The empty pair must be exactly 1, 0, because reduce() compares the numbers and not
    // just their order.
    QTest::newRow("more columns than samples") << std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 20
                                               << std::vector<float>{1, 1, 1, 0, 2, 2, 1, 0, 3, 3, 1, 0, 4, 4, 1, 0,
                                                                     5, 5, 1, 0, 6, 6, 1, 0, 7, 7, 1, 0, 8, 8, 1, 0,
                                                                     9, 9, 1, 0, 10, 10, 1, 0};
  }
  void reduce() {
    QFETCH(std::vector<double>, values);
    QFETCH(int, columns);
    QFETCH(std::vector<float>, lohi);
    std::vector<double> times;
    // Sample k stands at time k, so the ten values of a row fill the window from 0 to 10.
    for (std::size_t k = 0; k < values.size(); ++k) times.push_back(double(k));
    std::vector<ColumnRange> out;
    ReduceMinMax(times, values, 0.0, 10.0, columns, out);
    QCOMPARE(out.size(), std::size_t(columns));
    for (int c = 0; c < columns; ++c) {
      QCOMPARE(out[std::size_t(c)].lo, lohi[std::size_t(2 * c)]);
      QCOMPARE(out[std::size_t(c)].hi, lohi[std::size_t(2 * c + 1)]);
    }
  }

  // Only the samples of [t0, t1) count.
  void window() {
    const std::vector<double> times = {0, 1, 2, 3, 4, 5};
    const std::vector<double> values = {9, 1, 2, 3, 4, 9};
    std::vector<ColumnRange> out;
    // Two columns of width 2 take the samples at 1 and 2, then 3 and 4. A nine counted from time 0
    // or 5 would show as the maximum.
    ReduceMinMax(times, values, 1.0, 5.0, 2, out);
    QCOMPARE(out[0].lo, 1.0f);
    QCOMPARE(out[0].hi, 2.0f);
    QCOMPARE(out[1].lo, 3.0f);
    QCOMPARE(out[1].hi, 4.0f);
  }
};

QTEST_GUILESS_MAIN(TestWaveform)
#include "test_waveform.moc"
