// Trajectories of recordings in the edit layer: an import, a restyle and a
// removal are one undo step each, mark the work modified, and what undo
// gives back is the trajectory as it was, bit for bit; the results file
// carries what the model holds.

#include <QUndoStack>
#include <QtTest>
#include <cstring>

#include "edit/edit.h"
#include "model/rezfile.h"

namespace {

Trajectory Sample(int n) {
  Trajectory t;
  t.Name = QStringLiteral("fault%1 AN").arg(n);
  t.Station = QStringLiteral("Подстанция");
  t.Device = QStringLiteral("Регистратор");
  t.FileName = QStringLiteral("/records/fault%1.cfg").arg(n);
  t.Loop = QStringLiteral("AN");
  t.Channels = {QStringLiteral("UA"), QStringLiteral("IA"), QStringLiteral("ΣI")};
  t.K0Magnitude = 0.65f;
  t.K0AngleDeg = -3.25f;
  t.Style = 1;
  t.Width = 2;
  t.Color = 0x00C00000 + n;
  t.LabelStepMs = 5.0f;
  // a negative zero and values with no short decimal form, which a lossy
  // copy would change
  t.Points = {{0.25f, -0.0f, 20.1f}, {0.5f, 1.0f / 3.0f, 19.99f}, {0.75f, 2.0f, 1e-7f * float(n + 1)}};
  return t;
}

bool SameBits(const Trajectory& a, const Trajectory& b) {
  return a == b && a.Points.size() == b.Points.size() &&
         std::memcmp(a.Points.data(), b.Points.data(), a.Points.size() * sizeof(TrajectoryPoint)) == 0 &&
         std::memcmp(&a.K0Magnitude, &b.K0Magnitude, sizeof(float)) == 0;
}

// A model holding three trajectories, put in by one import, saved.
struct Fixture {
  Model model;
  Fixture() {
    Edit::Reset(model);
    QVERIFY(Edit::AddTrajectories(model, {Sample(0), Sample(1), Sample(2)}));
    Edit::MarkSaved(model);
  }
  QUndoStack& stack() { return Edit::Of(model).Stack(); }
};

}  // namespace

class TestTrajectoryEdit : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void importIsOneStep() {
    Model model;
    Edit::Reset(model);
    QVERIFY(!Edit::AddTrajectories(model, {}));
    QCOMPARE(Edit::Of(model).Stack().count(), 0);
    QVERIFY(Edit::AddTrajectories(model, {Sample(0), Sample(1)}));
    QCOMPARE(model.Trajectories.size(), std::size_t(2));
    QVERIFY(model.FlagModified);
    QCOMPARE(Edit::Of(model).Stack().count(), 1);
    // An import is unsaved work that another edit and its undo do not hide.
    Edit::AddProtection(model, QStringLiteral("Защита"), QStringLiteral("1"), NewShablon(1));
    Edit::Of(model).Undo();
    QVERIFY(model.FlagModified);
    Edit::Of(model).Undo();
    QVERIFY(model.Trajectories.empty());
    QVERIFY(!model.FlagModified);
    Edit::Of(model).Redo();
    QVERIFY(SameBits(model.Trajectories[1], Sample(1)));
  }

  // The style goes into the results file and back out with an undo.
  void restyle() {
    Fixture f;
    const QByteArray saved = RezToJson(f.model);
    QVERIFY(!Edit::SetTrajectoryStyle(f.model, 1, 1, 2, 0x00C00001));  // as it is
    QVERIFY(!Edit::SetTrajectoryStyle(f.model, 3, 0, 1, 0));          // no such one
    QCOMPARE(f.stack().count(), 1);
    QVERIFY(!f.model.FlagModified);
    QVERIFY(Edit::SetTrajectoryStyle(f.model, 1, 4, 7, 0x00123456));
    QVERIFY(f.model.FlagModified);
    QCOMPARE(f.stack().count(), 2);
    const QByteArray text = RezToJson(f.model);
    const qsizetype at = text.indexOf("\"Name\": \"fault1 AN\"");
    QVERIFY(at > 0);
    const QByteArray one = text.mid(at, text.indexOf("\"points\"", at) - at);
    QVERIFY2(one.contains("\"Style\": 4,") && one.contains("\"Width\": 7,") &&
                 one.contains("\"Color\": " + QByteArray::number(0x00123456) + ","),
             one.constData());
    // the others keep theirs
    QVERIFY(text.contains("\"Color\": " + QByteArray::number(0x00C00000) + ","));
    QVERIFY(text.contains("\"Color\": " + QByteArray::number(0x00C00002) + ","));
    RezData back;
    QString fault;
    QVERIFY2(RezFromJson(text, back, fault), qPrintable(fault));
    QCOMPARE(back.Trajectories[1].Style, 4);
    QCOMPARE(back.Trajectories[1].Width, 7);
    QCOMPARE(back.Trajectories[1].Color, 0x00123456);
    Edit::Of(f.model).Undo();
    QCOMPARE(RezToJson(f.model), saved);
    QVERIFY(!f.model.FlagModified);
    Edit::Of(f.model).Redo();
    QCOMPARE(RezToJson(f.model), text);
  }

  void remove_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("first") << 0;
    QTest::newRow("middle") << 1;
    QTest::newRow("last") << 2;
  }
  void remove() {
    QFETCH(int, index);
    Fixture f;
    const std::vector<Trajectory> before = f.model.Trajectories;
    const QByteArray saved = RezToJson(f.model);
    QVERIFY(!Edit::RemoveTrajectory(f.model, 3));
    QVERIFY(Edit::RemoveTrajectory(f.model, std::size_t(index)));
    QVERIFY(f.model.FlagModified);
    QCOMPARE(f.model.Trajectories.size(), std::size_t(2));
    for (std::size_t i = 0, j = 0; i < 3; ++i)
      if (int(i) != index) QVERIFY(SameBits(f.model.Trajectories[j++], before[i]));
    QVERIFY(!RezToJson(f.model).contains(before[std::size_t(index)].Name.toUtf8()));
    Edit::Of(f.model).Undo();
    QVERIFY(!f.model.FlagModified);
    QCOMPARE(f.model.Trajectories.size(), std::size_t(3));
    for (std::size_t i = 0; i < 3; ++i) QVERIFY(SameBits(f.model.Trajectories[i], before[i]));
    QCOMPARE(RezToJson(f.model), saved);
    // redone and undone again: the command hands the same one back each time
    Edit::Of(f.model).Redo();
    QCOMPARE(f.model.Trajectories.size(), std::size_t(2));
    Edit::Of(f.model).Undo();
    QVERIFY(SameBits(f.model.Trajectories[std::size_t(index)], before[std::size_t(index)]));
  }

  // The last trajectory removed: the file falls back to version 1 (no
  // trajectories, no chosen check stages), and undo makes it version 2.
  void removeAll() {
    Fixture f;
    const QByteArray saved = RezToJson(f.model);
    {
      const Edit::Group group(f.model, QStringLiteral("удаление траекторий"));
      for (int i = 0; i < 3; ++i) QVERIFY(Edit::RemoveTrajectory(f.model, 0));
    }
    QCOMPARE(f.stack().count(), 2);
    QVERIFY(f.model.Trajectories.empty());
    QVERIFY(RezToJson(f.model).contains("\"version\": 1,"));
    Edit::Of(f.model).Undo();
    QCOMPARE(RezToJson(f.model), saved);
  }
};

QTEST_GUILESS_MAIN(TestTrajectoryEdit)
#include "test_trajectoryedit.moc"
