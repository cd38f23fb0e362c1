// The trajectories layer on a recording canvas: the polyline through every
// point, a dot at each, the arrow at the end along the last step, the time
// labels at the label step, and the source-data lines.

#include <QtTest>

#include "core/messages.h"
#include "diagram/recordcanvas.h"
#include "diagram/trajectories.h"
#include "model/model.h"
#include "tests/common/messagerecorder.h"

using Op = RecordingCanvas::Op;
using Pts = std::vector<QPoint>;

namespace {

// Three points at 0, 2.5 and 5 ms with a label step of 5 ms, so the first and last points get
// labels and the middle one does not. The last step goes right and down, which gives the arrow a
// slanted direction to check.
Trajectory Three() {
  Trajectory t;
  t.Name = QStringLiteral("rec AN");
  t.Station = QStringLiteral("ПС");
  t.Device = QStringLiteral("РАС");
  t.Loop = QStringLiteral("AN");
  t.Channels = {QStringLiteral("UA"), QStringLiteral("IA"), QStringLiteral("3I0")};
  t.Color = 0x0000FF;
  t.Width = 2;
  t.LabelStepMs = 5;
  t.Points = {{0.0f, 1, 1}, {2.5f, 2, 2}, {5.0f, 3, 1}};
  return t;
}

}  // namespace

// Checks which points get a time label, then what one trajectory draws, then the text lines
// written for trajectories and the way back from such a line to its trajectory. The drawing and
// text slots start from Three(), so a change to its points, names or label step alters their
// expected values.
class TestTrajectories : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void labelPoints_data() {
    QTest::addColumn<std::vector<float>>("times");
    QTest::addColumn<float>("step");
    QTest::addColumn<std::vector<std::size_t>>("expected");
    // A label goes to the first point at or after each multiple of the step, starting from 0: 0.25
    // for 0, 5.0 for 5 and 10.1 for 10. The jump to 30 passes several multiples but gets one
    // label, and the point before 0 gets none.
    QTest::newRow("from before the trigger") << std::vector<float>{-1.0f, 0.25f, 4.9f, 5.0f, 9.9f, 10.1f, 30.0f}
                                             << 5.0f << std::vector<std::size_t>{1, 3, 5, 6};
    QTest::newRow("every point") << std::vector<float>{0, 1, 2} << 0.5f << std::vector<std::size_t>{0, 1, 2};
    // A step of 0 means no labels, so it must not be divided by or stepped through.
    QTest::newRow("no step") << std::vector<float>{0, 1, 2} << 0.0f << std::vector<std::size_t>{};
  }
  void labelPoints() {
    QFETCH(std::vector<float>, times);
    QFETCH(float, step);
    QFETCH(std::vector<std::size_t>, expected);
    QCOMPARE(TrajectoryLabelPoints(times, step), expected);
  }

  void drawsLineDotsArrowAndLabels() {
    Model m;
    m.Trajectories.push_back(Three());
    RecordingCanvas c;
    MessageRecorder msg;
    // A radius of 100 for an extent of 10 makes ten pixels per ohm.
    RisContext ctx{c, false, 1.0f, 0, 0, 100, 10, &msg};
    DiagramSettings s;
    RisTrajectories(ctx, m, s, s.Ris.Flags);
    QCOMPARE(msg.count(), 0);
    const auto lines = c.of(Op::Polyline);
    QCOMPARE(lines.size(), std::size_t(1));
    QCOMPARE(lines[0]->points, (Pts{{10, 10}, {20, 20}, {30, 10}}));
    QCOMPARE(lines[0]->pen.Color, 0x0000FF);
    QCOMPARE(lines[0]->pen.Width, 2);
    const auto dots = c.of(Op::Ellipse);
    QCOMPARE(dots.size(), std::size_t(3));
    // A dot reaches two pixels to each side of its point, here (30, 10).
    QCOMPARE(dots[2]->points, (Pts{{28, 8}, {32, 12}}));
    // the arrow's two strokes end at the tip and come from behind it,
    // against the last step (10, −10)
    const auto arrow = c.of(Op::Line);
    QCOMPARE(arrow.size(), std::size_t(2));
    for (const auto* l : arrow) {
      QCOMPARE(l->points[1], QPoint(30, 10));
      QVERIFY(l->points[0].x() < 30 && l->points[0].y() > 10);
    }
    const auto texts = c.of(Op::Text);
    QCOMPARE(texts.size(), std::size_t(2));
    QCOMPARE(texts[0]->text, QStringLiteral("0 мс"));
    QCOMPARE(texts[1]->text, QStringLiteral("5 мс"));
  }

  void infoLines() {
    Model m;
    QStringList none;
    // Without trajectories not even the heading is written.
    InfoTrajectories(m, none);
    QVERIFY(none.isEmpty());
    m.Trajectories.push_back(Three());
    QStringList lines;
    InfoTrajectories(m, lines);
    QVERIFY(lines.contains(QStringLiteral("     ТРАЕКТОРИИ")));
    QVERIFY(lines.contains(QStringLiteral("rec AN")));
    // Joining the lines lets a part of one line be searched for, and the failure message shows the
    // whole text.
    QVERIFY2(lines.join(QChar('|')).contains(QStringLiteral("петля AN, каналы UA, IA, 3I0, k0 = 0∠0°, первичные Ом")),
             qPrintable(lines.join(QChar('|'))));
    QVERIFY(lines.contains(QStringLiteral("  точек: 3, 0 … 5 мс")));
  }

  // Which trajectory a line of the source-data text shows, behind other
  // text; one without points has a line less.
  void infoLineOwner() {
    Model m;
    m.Trajectories = {Three(), Three(), Three()};
    m.Trajectories[1].Name = QStringLiteral("empty");
    m.Trajectories[1].Points.clear();
    m.Trajectories[2].Name = QStringLiteral("last");
    // The text in front already holds the same heading, so the lookup must not settle on its first
    // occurrence.
    QStringList lines = {QStringLiteral("ХАРАКТЕРИСТИКИ"), QStringLiteral("     ТРАЕКТОРИИ"), QString()};
    QCOMPARE(TrajectoryAtInfoLine(m, lines, 0), -1);
    const int before = int(lines.size());
    InfoTrajectories(m, lines);
    const int first = before + 3;  // after the blank, heading and blank
    QCOMPARE(lines[first], QStringLiteral("rec AN"));
    QCOMPARE(lines[first + 5], QStringLiteral("empty"));
    QCOMPARE(lines[first + 9], QStringLiteral("last"));
    // A trajectory with points takes four lines and one without takes three, with a blank between
    // them that belongs to nobody. The last two entries lie behind the final block.
    const int owner[] = {0, 0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, 2, -1, -1};
    // The size must be cast to int: compared with an unsigned size, -3 would turn into a huge
    // number and the loop would never run. The negative steps cover the blank, heading and blank
    // above the first name.
    for (int k = -3; k < int(std::size(owner)); ++k)
      QCOMPARE(TrajectoryAtInfoLine(m, lines, first + k), k < 0 ? -1 : owner[k]);
  }
};

QTEST_MAIN(TestTrajectories)
#include "test_trajectories.moc"
