// Impedance trajectories in the results file: a model with trajectories is
// written as version 2 and read back equal, a model without them is written
// as version 1 exactly as before, and damaged trajectory lists are refused
// with the path of the fault.

#include <QtTest>

#include "model/rezfile.h"

namespace {

// The parity of n picks the loop and the primary flag: n = 0 gives "AN" and true, n = 1 gives "AB"
// and false. The rows of refusals_data search for text made from Sample(0), so a change to its
// loop, width or first two times must be repeated there.
Trajectory Sample(int n) {
  Trajectory t;
  t.Name = QStringLiteral("Пуск %1, «AN»").arg(n);
  t.Station = QStringLiteral("Подстанция Южная");
  t.Device = QStringLiteral("Регистратор 1");
  t.FileName = QStringLiteral("/data/осц/rec%1.cfg").arg(n);
  t.Loop = n % 2 ? QStringLiteral("AB") : QStringLiteral("AN");
  t.Channels = {QStringLiteral("UA"), QStringLiteral("IA"), QStringLiteral("3I0")};
  t.K0Magnitude = 0.667f;
  t.K0AngleDeg = -1.25f;
  t.Primary = n % 2 == 0;
  t.Style = 2;
  t.Width = 3;
  t.Color = 0x00FF8000;
  t.LabelStepMs = 5.0f;
  // Times run from -12.5 in steps of 0.25 up to -0.25, all exact in binary and strictly rising, as
  // the reader demands. One third and the tiny X values have no short exact decimal form, so they
  // show whether the written digits bring back the same float.
  for (int k = 0; k < 50; ++k)
    t.Points.push_back({-12.5f + 0.25f * float(k), 1.0f / 3.0f + float(k), -7.038531e-26f * float(k + 1)});
  return t;
}

// Changes the first match only and works on its own copy. Text without a match comes back as it
// was, so the caller has to check for one beforehand.
QByteArray Replace(QByteArray text, const char* from, const char* to) {
  const qsizetype at = text.indexOf(from);
  if (at >= 0) text.replace(at, qsizetype(std::strlen(from)), to);
  return text;
}

}  // namespace

// Qt Test runs each private slot as a test, except refusals_data, which supplies the rows for
// refusals.
class TestRezfileTrajectory : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void versionOneWithout() {
    Model plain;
    const QByteArray before = RezToJson(plain);
    QVERIFY(before.contains("\"version\": 1,"));
    QVERIFY(!before.contains("trajectories"));
    Model withAndWithout;
    withAndWithout.Trajectories.push_back(Sample(0));
    QVERIFY(RezToJson(withAndWithout).contains("\"version\": 2,"));
    // The version must follow from what the model holds at the time of writing, so an emptied list
    // gives the version 1 text again.
    withAndWithout.Trajectories.clear();
    QCOMPARE(RezToJson(withAndWithout), before);
  }

  void roundTrip() {
    Model model;
    model.Trajectories = {Sample(0), Sample(1)};
    const QByteArray text = RezToJson(model);
    RezData data;
    QString fault;
    QVERIFY2(RezFromJson(text, data, fault), qPrintable(fault));
    Model back;
    ApplyRezData(back, std::move(data));
    QCOMPARE(back.Trajectories.size(), std::size_t(2));
    QVERIFY(back.Trajectories[0] == model.Trajectories[0]);
    QVERIFY(back.Trajectories[1] == model.Trajectories[1]);
    // Writing the read model again also compares what the two checks above do not look at.
    QCOMPARE(RezToJson(back), text);
  }

  // A recording of seconds gives tens of thousands of points: more than any
  // other list of the file holds, read back all the same; and a trajectory
  // beside chosen check stages in one version 2 document.
  void longTrajectoryBesideCheckStages() {
    Model model;
    Trajectory t = Sample(0);
    // Goes on from the 50 points of the sample to 40000 in all. The time steps from -0.25 to 50
    // and keeps rising.
    for (int k = 50; k < 40000; ++k) t.Points.push_back({float(k), 1.0f, 2.0f});
    model.Trajectories = {t};
    model.AddZashita(QStringLiteral("ДЗ"), QStringLiteral("2"), NewShablon(KindPDE));
    model.FlagAT = FlagATVL;
    model.Zameri.CreateLists(FlagATVL);
    model.Zameri.AppendNew(KindKZ);
    model.Zameri.At(KindKZ, 0)->CheckAll = false;
    const QByteArray text = RezToJson(model);
    RezData data;
    QString fault;
    QVERIFY2(RezFromJson(text, data, fault), qPrintable(fault));
    Model back;
    ApplyRezData(back, std::move(data));
    QCOMPARE(back.Trajectories.size(), std::size_t(1));
    QVERIFY(back.Trajectories[0] == t);
    QVERIFY(!back.Zameri.At(KindKZ, 0)->CheckAll);
    QCOMPARE(RezToJson(back), text);
  }

  void refusals_data() {
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("fault");
    QTest::newRow("newer version") << QByteArray("\"version\": 2") << QByteArray("\"version\": 3")
                                   << "поддерживается 2";
    // Only the number is lowered; the list stays in the text and is what gets refused.
    QTest::newRow("list in version 1") << QByteArray("\"version\": 2") << QByteArray("\"version\": 1")
                                       << "trajectories: траектории в файле версии 1";
    QTest::newRow("loop") << QByteArray("\"Loop\": \"AN\"") << QByteArray("\"Loop\": \"AX\"")
                          << "trajectories[0].Loop: недопустимая петля \"AX\"";
    // Dropping the time leaves a row of two numbers where three are expected.
    QTest::newRow("point row") << QByteArray("[-12.5, ") << QByteArray("[") << "trajectories[0].points[0]: ожидается [время, R, X]";
    // The second point moves from -12.25 to -13, before the first at -12.5.
    QTest::newRow("time goes back") << QByteArray("[-12.25, ") << QByteArray("[-13, ")
                                    << "trajectories[0].points[1]: время точки не больше предыдущего";
    QTest::newRow("width") << QByteArray("\"Width\": 3") << QByteArray("\"Width\": 0") << "trajectories[0].Width";
  }
  void refusals() {
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, fault);
    Model model;
    model.Trajectories = {Sample(0)};
    const QByteArray text = RezToJson(model);
    // Without this check, a change in the writer's spacing would leave the text undamaged and the
    // failure below would point at the reader.
    QVERIFY2(text.contains(from), from.constData());
    RezData data;
    QString message;
    QVERIFY(!RezFromJson(Replace(text, from.constData(), to.constData()), data, message));
    // A partial match is enough, so a row may give just the path, as the width row does.
    QVERIFY2(message.contains(fault), qPrintable(message));
  }
};

QTEST_GUILESS_MAIN(TestRezfileTrajectory)
#include "test_rezfile_trajectory.moc"
