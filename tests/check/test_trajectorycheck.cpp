// The check of trajectories: when a trajectory entered and left each outline
// of a stage worked by hand, the longest stay, the first point inside, and
// the listing.

#include <QtTest>
#include <cmath>

#include "check/trajectorycheck.h"
#include "core/messages.h"
#include "geometry/geometry.h"
#include "model/model.h"
#include "tests/common/messagerecorder.h"

namespace {

// A forward circle on the diameter from the origin to (0, 10): main radius
// 5 about (0, 5) from X = 0 to 10, extended (K 1.2) radius 6 up to X = 11,
// compressed (K 2) radius 2.5 from X = 2.5 to 7.5; and a stage that cannot
// be built.
struct Fixture {
  Model m;
  Fixture() {
    auto st = NewShablon(KindEllipse);
    auto& e = static_cast<TShablonEllipse&>(*st);
    e.Fmch = 90;
    e.Zust = 10;
    e.Krassh = 1.2f;
    e.Ksgat = 2;
    m.AddZashita(QStringLiteral("Окружность"), QStringLiteral("1"), std::move(st));
    m.AddZashita(QStringLiteral("Микро"), QStringLiteral("3"), NewShablon(KindMicro));
    MessageRecorder msg;
    CalcHkiGeometry(m, msg);
  }
  // Points on the X axis, 10 ms apart from 0.
  void trajectory(const std::vector<float>& xs) {
    Trajectory t;
    t.Name = QStringLiteral("rec AB");
    for (std::size_t i = 0; i < xs.size(); ++i) t.Points.push_back({10.0f * float(i), 0.0f, xs[i]});
    m.Trajectories.push_back(t);
  }
};

const std::vector<float> kThrough = {20, 12, 10.5f, 9, 7, 5, 7, 9, 10.5f, 12, 20};

}  // namespace

class TestTrajectoryCheck : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void stays_data() {
    QTest::addColumn<std::vector<float>>("xs");
    QTest::addColumn<int>("zone");
    QTest::addColumn<std::vector<double>>("enterLeave");  // pairs; NaN leave: still inside
    QTest::addColumn<double>("longest");
    QTest::addColumn<int>("first");
    const double nan = std::nan("");
    QTest::newRow("main") << kThrough << 0 << std::vector<double>{30, 80} << 50.0 << 3;
    QTest::newRow("extended") << kThrough << 1 << std::vector<double>{20, 90} << 70.0 << 2;
    QTest::newRow("compressed") << kThrough << 2 << std::vector<double>{40, 70} << 30.0 << 4;
    QTest::newRow("ends inside") << std::vector<float>{20, 12, 10.5f, 9, 7, 5} << 0 << std::vector<double>{30, nan}
                                 << 20.0 << 3;
    QTest::newRow("boundary is inside") << std::vector<float>{20, 10, 20} << 0 << std::vector<double>{10, 20} << 10.0
                                        << 1;
    QTest::newRow("two stays, the longer second")
        << std::vector<float>{20, 5, 20, 5, 5, 5, 20} << 0 << std::vector<double>{10, 20, 30, 60} << 30.0 << 1;
    QTest::newRow("never") << std::vector<float>{20, 15, 12} << 0 << std::vector<double>{} << 0.0 << -1;
  }
  void stays() {
    QFETCH(std::vector<float>, xs);
    QFETCH(int, zone);
    QFETCH(std::vector<double>, enterLeave);
    QFETCH(double, longest);
    QFETCH(int, first);
    Fixture f;
    f.trajectory(xs);
    const CheckResult res = RunCheck(f.m);
    const auto checks = CheckTrajectories(f.m, res.stages);
    QCOMPARE(checks.size(), res.stages.size());
    const TrajectoryZone& z = checks[0].zones[std::size_t(zone)];
    QVERIFY(z.built);
    QCOMPARE(z.stays.size() * 2, enterLeave.size());
    for (std::size_t i = 0; i < z.stays.size(); ++i) {
      QCOMPARE(z.stays[i].enterMs, enterLeave[2 * i]);
      if (std::isnan(enterLeave[2 * i + 1]))
        QVERIFY(std::isnan(z.stays[i].leaveMs));
      else
        QCOMPARE(z.stays[i].leaveMs, enterLeave[2 * i + 1]);
    }
    QCOMPARE(z.longestMs, longest);
    QCOMPARE(z.firstInside, first);
    // the stage that is not built has no zone
    QVERIFY(!checks[1].zones[0].built);
  }

  void listing() {
    Fixture f;
    f.trajectory(kThrough);
    f.trajectory({20, 5});
    const CheckResult res = RunCheck(f.m);
    const QStringList lines = TrajectoryCheckLines(f.m, res.stages, CheckTrajectories(f.m, res.stages));
    const QString text = lines.join(QChar('\n'));
    QVERIFY2(text.contains(QStringLiteral("Траектория rec AB\n  Ступень 1")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("    основная: вход 30.0 мс, выход 80.0 мс; дольше всего 50.0 мс")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("    суженная: вход 40.0 мс, выход 70.0 мс; дольше всего 30.0 мс")));
    QVERIFY(text.contains(QStringLiteral("    основная: не построена")));
    QVERIFY(text.contains(QStringLiteral("    основная: вход 10.0 мс, до конца; дольше всего 0.0 мс")));
    QCOMPARE(lines.count(QStringLiteral("Траектория rec AB")), 2);
  }
};

QTEST_GUILESS_MAIN(TestTrajectoryCheck)
#include "test_trajectorycheck.moc"
