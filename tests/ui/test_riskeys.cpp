// The diagram window from the keyboard and Ctrl+wheel: the keys scroll by an
// arrow step, a page and to the ends; the wheel zooms about the point under
// the cursor while "Крупнее" and "Мельче" re-centre.

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "geometry/geometry.h"
#include "core/messages.h"
#include "diagram/risettings.h"
#include "diagram/scale.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/uris.h"

namespace {

// Builds a shown 800 by 600 diagram window over a model holding one ellipse stage. Members are
// destroyed in reverse order, so the window goes before the ini store, the model, the settings and
// the recorders it was made from; keep `ris` below them. `image` is a child widget of the window
// and lives no longer than it does.
struct RisFixture {
  QTemporaryDir dir;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  DiagramSettings settings;
  Model model;
  std::unique_ptr<IniStore> ini;
  std::unique_ptr<TFris> ris;
  QWidget* image = nullptr;

  // The diagram of one circle, zoomed `steps` times by "Крупнее".
  explicit RisFixture(int steps) {
    ini = std::make_unique<IniStore>(dir.filePath("movarex.ini"), &messages);
    auto stage = NewShablon(KindEllipse);
    auto* e = dynamic_cast<TShablonEllipse*>(stage.get());
    e->Zust = 10;
    e->Fmch = 90;
    model.AddZashita(ShablonZashitaName(KindEllipse), "1", std::move(stage));
    CalcHkiGeometry(model, messages);
    ris = std::make_unique<TFris>(model, settings, *ini, messages, dialogs);
    ris->resize(800, 600);
    ris->show();
    QVERIFY(QTest::qWaitForWindowExposed(ris.get()));
    // Each step adds 0.5 to the zoom, which starts at 1:1, so 2 steps give 2 and 4 steps give 3.
    // The test rows named "at 2" and "from 3" count on this.
    for (int i = 0; i < steps; ++i) ris->MMkrupneeClick();
    image = ris->findChild<QWidget*>("ImageRis");
    QVERIFY(image);
  }
  QScrollBar* bar(const char* name) const { return ris->findChild<QScrollBar*>(name); }
};

// Qt counts a wheel turn in eighths of a degree, 120 to a notch, so -1 notch is sent as -120. The
// event is delivered synchronously and the state can be read as soon as this returns.
void CtrlWheel(QWidget* w, QPoint at, int notches) {
  QWheelEvent ev(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                 Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &ev);
}

}  // namespace

// Qt Test runs each private slot as a test, calling the slot of the same name with `_data` first
// to fill its rows.
class TestRisKeys : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void keysScroll_data();
  void keysScroll();
  void keysWithoutScrollBarsChangeNothing();
  void ctrlWheelKeepsThePointUnderTheCursor_data();
  void ctrlWheelKeepsThePointUnderTheCursor();
  void menuZoomRecentres();
};

void TestRisKeys::keysScroll_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  // The expected move of each bar: 1 an arrow step, 2 a page, 0 none;
  // 9 to the start and 8 to the end.
  QTest::addColumn<int>("hor");
  QTest::addColumn<int>("ver");
  QTest::addColumn<int>("sign");
  QTest::newRow("Right") << int(Qt::Key_Right) << 0 << 1 << 0 << 1;
  QTest::newRow("Left") << int(Qt::Key_Left) << 0 << 1 << 0 << -1;
  QTest::newRow("Down") << int(Qt::Key_Down) << 0 << 0 << 1 << 1;
  QTest::newRow("Up") << int(Qt::Key_Up) << 0 << 0 << 1 << -1;
  QTest::newRow("PgDn") << int(Qt::Key_PageDown) << 0 << 0 << 2 << 1;
  QTest::newRow("PgUp") << int(Qt::Key_PageUp) << 0 << 0 << 2 << -1;
  QTest::newRow("Shift+PgDn") << int(Qt::Key_PageDown) << int(Qt::ShiftModifier) << 2 << 0 << 1;
  QTest::newRow("Shift+PgUp") << int(Qt::Key_PageUp) << int(Qt::ShiftModifier) << 2 << 0 << -1;
  // Home and End move both bars to one end, so the sign plays no part in these two rows.
  QTest::newRow("Home") << int(Qt::Key_Home) << 0 << 9 << 9 << 0;
  QTest::newRow("End") << int(Qt::Key_End) << 0 << 8 << 8 << 0;
}

void TestRisKeys::keysScroll() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, hor);
  QFETCH(int, ver);
  QFETCH(int, sign);
  // Four steps zoom to 3, where both bars are visible and stand off their start, so a move to the
  // left or up can be told from no move at all.
  RisFixture f(4);
  QScrollBar* h = f.bar("ScrollBarHor");
  QScrollBar* v = f.bar("ScrollBarVer");
  QVERIFY(f.ris->State().HorVisible && f.ris->State().VerVisible);
  const int h0 = h->value(), v0 = v->value();
  QVERIFY(h0 > 0 && v0 > 0);
  // The expected value is clamped as a scroll bar clamps its own: with a minimum of 0, a page of
  // 80 up from 50 gives 0 and not -30.
  auto expected = [sign](QScrollBar* b, int start, int how) {
    switch (how) {
      case 1: return std::clamp(start + sign * b->singleStep(), b->minimum(), b->maximum());
      case 2: return std::clamp(start + sign * b->pageStep(), b->minimum(), b->maximum());
      case 9: return b->minimum();
      case 8: return b->maximum();
      default: return start;
    }
  };
  f.image->setFocus();
  QTest::keyClick(f.image, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QCOMPARE(h->value(), expected(h, h0, hor));
  QCOMPARE(v->value(), expected(v, v0, ver));
  // The picture follows the bars.
  QCOMPARE(f.ris->State().HorPos, h->value());
  QCOMPARE(f.ris->State().VerPos, v->value());
  // The shift is measured from the middle of the bar: with HorMax 400, a bar at 250 means a shift
  // of 50, and a bar at 200 a centred picture.
  QCOMPARE(f.ris->State().SdvigX, h->value() - f.ris->State().HorMax / 2);
  // The window takes the keys too when nothing else has the focus.
  f.image->clearFocus();
  QTest::keyClick(f.ris.get(), Qt::Key_Home);
  QCOMPARE(h->value(), h->minimum());
}

void TestRisKeys::keysWithoutScrollBarsChangeNothing() {
  RisFixture f(0);
  f.image->setFocus();
  // Taken as a copy, so that the keys pressed below cannot change what the state is compared with.
  const DiagramState before = f.ris->State();
  for (Qt::Key k : {Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End})
    QTest::keyClick(f.image, k);
  QCOMPARE(f.ris->State().SdvigX, before.SdvigX);
  QCOMPARE(f.ris->State().SdvigY, before.SdvigY);
  QCOMPARE(f.ris->State().Masshtab, before.Masshtab);
}

void TestRisKeys::ctrlWheelKeepsThePointUnderTheCursor_data() {
  QTest::addColumn<int>("steps");    // zoom before
  QTest::addColumn<int>("notches");  // wheel turn, positive zooms in
  QTest::addColumn<QPoint>("at");
  QTest::newRow("in from 1:1, upper left") << 0 << 1 << QPoint(200, 150);
  QTest::newRow("in from 1:1, lower right") << 0 << 1 << QPoint(380, 420);
  QTest::newRow("in twice at 2") << 2 << 2 << QPoint(150, 300);
  QTest::newRow("out from 3") << 4 << -1 << QPoint(250, 200);
}

void TestRisKeys::ctrlWheelKeepsThePointUnderTheCursor() {
  QFETCH(int, steps);
  QFETCH(int, notches);
  QFETCH(QPoint, at);
  RisFixture f(steps);
  double r0 = 0, x0 = 0, r1 = 0, x1 = 0;
  // The plane point under the cursor has to be taken before the wheel turns, as the zoom changes
  // the mapping.
  QVERIFY(FromScreen(f.ris->State(), at.x(), at.y(), r0, x0));
  const float m0 = f.ris->State().Masshtab;
  CtrlWheel(f.image, at, notches);
  const DiagramState& st = f.ris->State();
  // Half a unit of zoom per notch, either way: from 2 two notches in give 3, from 3 one notch out
  // gives 2.5.
  QCOMPARE(st.Masshtab, m0 + 0.5f * notches);
  QVERIFY(FromScreen(st, at.x(), at.y(), r1, x1));
  // Within a pixel of the plane at the new zoom for each notch (each step
  // rounds the scroll to a whole pixel).
  const double pixel = std::abs(notches) * double(st.MaxOm) / st.RisRadius / st.Masshtab;
  QVERIFY2(std::abs(r1 - r0) <= pixel && std::abs(x1 - x0) <= pixel,
           qPrintable(QString("(%1, %2) became (%3, %4)").arg(r0).arg(x0).arg(r1).arg(x1)));
}

void TestRisKeys::menuZoomRecentres() {
  RisFixture f(2);
  CtrlWheel(f.image, QPoint(150, 150), 1);
  // The wheel must have moved the picture off centre first, or the zero shifts below would prove
  // nothing.
  QVERIFY(f.ris->State().SdvigX != 0);
  f.ris->MMkrupneeClick();
  QCOMPARE(f.ris->State().SdvigX, 0);
  QCOMPARE(f.ris->State().SdvigY, 0);
}

// Supplies main() with a QApplication. The moc output is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestRisKeys)
#include "test_riskeys.moc"
