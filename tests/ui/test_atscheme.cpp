// The autotransformer scheme picture: the FlagSum visibility table, the
// both-sides rule, the direction arrow, the click zones and the scheme
// bitmaps beside the program.

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "core/messages.h"
#include "model/model.h"
#include "tests/common/messagerecorder.h"
#include "ui/atscheme.h"

namespace {

// What the scheme asked of the input window.
struct Seen {
  // Empty means the scheme never made that call, which a plain bool could not tell apart from a
  // call that hid the control.
  std::optional<bool> group, kt, xv, xs, obe;
  // Counted rather than flagged, so a test can tell exactly one request from none or several.
  int selectRBUv = 0;
  int repaint = 0;
  int focus = 0;
  // The one field that flows the other way: a test sets it and the scheme reads it through
  // IsFixed.
  bool fixed = false;
};

// The scheme is declared last, so it is destroyed first, while the model, the recorder and the
// Seen its callbacks write to still exist. Keep that order when adding members.
struct Fixture {
  Model model;
  MessageRecorder messages;
  Seen seen;
  std::unique_ptr<TAtScheme> scheme;

  // The callbacks capture this, so a Fixture has to stay where it was built; a moved one would
  // leave them writing into the old object.
  Fixture() {
    TAtSchemeHost host;
    host.ShowGroupATG = [this](bool on) { seen.group = on; };
    host.ShowKt = [this](bool on) { seen.kt = on; };
    host.ShowXv = [this](bool on) { seen.xv = on; };
    host.ShowXs = [this](bool on) { seen.xs = on; };
    host.ShowRBUobe = [this](bool on) { seen.obe = on; };
    host.SelectRBUv = [this] { ++seen.selectRBUv; };
    host.RepaintTable = [this] { ++seen.repaint; };
    host.FocusPage = [this] { ++seen.focus; };
    host.IsFixed = [this] { return seen.fixed; };
    scheme = std::make_unique<TAtScheme>(model, messages, host);
  }
  ZamerLists& z() { return model.Zameri; }
  // Takes tt before tn, while ObeStoronyAllowed takes tn first. It only writes the flags; FlagSum
  // and the window follow when the test calls UpdateFlagSum, CheckObeStorony or firstShow.
  void set(int tt, int tn, int storona = StoronaHigh, int napr = NaprIntoElement) {
    z().FlagTT = std::uint8_t(tt);
    z().FlagTN = std::uint8_t(tn);
    z().FlagStorona = std::uint8_t(storona);
    z().FlagNapr = std::uint8_t(napr);
  }
  // Shows the picture as the input window does the first time, then forgets
  // what that asked of the window.
  void firstShow() {
    scheme->FirstShow();
    seen = Seen{};
    messages.clear();
    // Cleared last, so that a true seen later can only come from what the test did after the first
    // show.
    model.FlagModified = false;
  }
  // Sends real mouse events to the widget. Tests that need to know which action was taken call
  // MouseUp themselves, since it returns the Click value.
  void click(int x, int y) { QTest::mouseClick(scheme.get(), Qt::LeftButton, {}, QPoint(x, y)); }
};

// "S" shown, "H" hidden, "-" left alone; "1"/"2": shown only when FlagShZam
// is that value, hidden otherwise.
QString Expected(int code) {
  // The remainder drops the 100 that FlagNagrVid may add, so 42 and 142 share a row. The four
  // characters stand for group, Kt, Xv and Xs, in the order Observed uses.
  switch (code % 100) {
    case 42: case 57: return "H---";
    case 50: return "S2SH";
    case 61: return "S1HS";
    case 63: case 66: return "SSHH";
    default: return "SSSS";
  }
}

// Puts the recorded calls in the same four-letter form as Expected, so a failed comparison prints
// both patterns. The both-sides button is left out because other tests check it through seen.obe.
QString Observed(const Seen& s) {
  auto one = [](const std::optional<bool>& v) { return !v ? QChar('-') : *v ? QChar('S') : QChar('H'); };
  return QString() + one(s.group) + one(s.kt) + one(s.xv) + one(s.xs);
}

// The mask drops the alpha byte, so white compares equal whatever alpha the image format reports.
bool IsWhite(QRgb c) { return (c & 0xFFFFFF) == 0xFFFFFF; }

}  // namespace

// Qt Test runs a slot once per row of the table filled by the slot of the same name with _data
// added. Tests that drive the scheme build a new Fixture, so no flags carry over from one row to
// the next.
class TestAtScheme : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void flagSumVisibility_data();
  void flagSumVisibility();
  void unknownFlagSumKeepsVisibility_data();
  void unknownFlagSumKeepsVisibility();
  void bothSidesRule_data();
  void bothSidesRule();
  void arrowDirection_data();
  void arrowDirection();
  void clickZones_data();
  void clickZones();
  void clickWhileFixedDoesNothing();
  void goingAndComingBackRestoresThePicture_data();
  void goingAndComingBackRestoresThePicture();
  void defaultsShowCode42WithTheGroupHidden();
  void schemeBitmapsBesideTheProgram();
  void missingSchemeBitmapShowsItsText_data();
  void missingSchemeBitmapShowsItsText();
};

void TestAtScheme::flagSumVisibility_data() {
  QTest::addColumn<int>("nagrVid");
  QTest::addColumn<int>("storona");
  QTest::addColumn<int>("tt");
  QTest::addColumn<int>("tn");
  QTest::addColumn<int>("shZam");
  QTest::addColumn<QString>("expected");
  // The 28 codes, each under both schemes.
  auto add = [](int nagr, int storona, int tt, int tn) {
    // The code is a plain sum: 0 + 30 + 1 + 11 gives 42, and 100 + 50 + 2 + 11 gives 163. The
    // values are spaced so that no two combinations in this table share a code.
    const int code = nagr + storona + tt + tn;
    for (int shZam : {1, 2}) {
      QString exp = Expected(code);
      // Resolves the digits left by Expected. For code 50, "S2SH", scheme 1 turns the 2 into H and
      // gives SHSH; scheme 2 turns it into S and gives SSSH.
      exp.replace(QChar('0' + shZam), QChar('S'));
      exp.replace(QChar('0' + 3 - shZam), QChar('H'));
      QTest::addRow("%d scheme %d", code, shZam) << nagr << storona << tt << tn << shZam << exp;
    }
  };
  for (int nagr : {0, 100}) {
    for (int storona : {30, 40})
      for (int tt : {1, 2})
        for (int tn : {11, 15, 19}) add(nagr, storona, tt, tn);
    // With storona 50 just two placements are valid: tt 2 with tn 11 (63) and tt 1 with tn 15
    // (66). Together with the twelve codes above that makes 14 for each nagr value.
    add(nagr, 50, 2, 11);
    add(nagr, 50, 1, 15);
  }
}

void TestAtScheme::flagSumVisibility() {
  QFETCH(int, nagrVid);
  QFETCH(int, storona);
  QFETCH(int, tt);
  QFETCH(int, tn);
  QFETCH(int, shZam);
  QFETCH(QString, expected);
  Fixture f;
  f.set(tt, tn, storona);
  f.z().FlagNagrVid = std::uint8_t(nagrVid);
  f.z().FlagShZam = std::uint8_t(shZam);
  // The flags were written directly, so this call has to both work out the sum and report the
  // visibility checked below.
  f.scheme->UpdateFlagSum();
  QCOMPARE(int(f.z().FlagSum), nagrVid + storona + tt + tn);
  QCOMPARE(Observed(f.seen), expected);
  QCOMPARE(f.messages.count(), 0);
  QCOMPARE(f.seen.repaint, 1);
}

void TestAtScheme::unknownFlagSumKeepsVisibility_data() {
  QTest::addColumn<int>("nagrVid");
  QTest::addColumn<int>("storona");
  QTest::addColumn<int>("tt");
  QTest::addColumn<int>("tn");
  // Both sides with placements that do not allow it, and flags never set.
  QTest::newRow("62: both, TN HV, TT HV") << 0 << 50 << 1 << 11;
  QTest::newRow("70: both, TN LV, TT HV") << 0 << 50 << 1 << 19;
  // Adding 100 does not make a bad placement known: 100 + 50 + 2 + 15 is 167, and 67 has no row
  // either.
  QTest::newRow("167: both, TN MV, TT MV") << 100 << 50 << 2 << 15;
  QTest::newRow("0: nothing set") << 0 << 0 << 0 << 0;
}

void TestAtScheme::unknownFlagSumKeepsVisibility() {
  QFETCH(int, nagrVid);
  QFETCH(int, storona);
  QFETCH(int, tt);
  QFETCH(int, tn);
  Fixture f;
  f.set(tt, tn, storona);
  f.z().FlagNagrVid = std::uint8_t(nagrVid);
  f.scheme->UpdateFlagSum();
  // Must come before the checks on entries[0]: a failed QCOMPARE leaves the function, so the index
  // is used only when one message was recorded.
  QCOMPARE(f.messages.texts(), QStringList{"Неизвестное значение FlagSUM"});
  QVERIFY(f.messages.entries[0].kind == MsgKind::Error);
  QCOMPARE(f.messages.entries[0].buttons, int(MsgOk));
  // Four dashes mean that no visibility callback ran at all, which is stricter than finding the
  // controls still shown.
  QCOMPARE(Observed(f.seen), QString("----"));
  // The table is repainted once here too, just as for a known code.
  QCOMPARE(f.seen.repaint, 1);
}

// The columns run tn, tt, the reverse of Fixture::set, so take care when adding rows.
void TestAtScheme::bothSidesRule_data() {
  QTest::addColumn<int>("tn");
  QTest::addColumn<int>("tt");
  QTest::addColumn<int>("storona");
  QTest::addColumn<bool>("allowed");
  QTest::addColumn<int>("storonaAfter");
  QTest::addColumn<int>("flagSum");
  QTest::newRow("TN HV, TT MV: both kept") << 11 << 2 << 50 << true << 50 << 63;
  QTest::newRow("TN MV, TT HV: both kept") << 15 << 1 << 50 << true << 50 << 66;
  // Dropping both sides moves storona from 50 to 30, so the sum becomes 30 + 1 + 11 = 42 instead
  // of 62.
  QTest::newRow("TN HV, TT HV: both dropped") << 11 << 1 << 50 << false << 30 << 42;
  QTest::newRow("TN MV, TT MV: both dropped") << 15 << 2 << 50 << false << 30 << 47;
  QTest::newRow("TN LV, TT HV: both dropped") << 19 << 1 << 50 << false << 30 << 50;
  QTest::newRow("TN LV, TT MV: both dropped") << 19 << 2 << 50 << false << 30 << 51;
  QTest::newRow("TN HV, TT MV, MV side: allowed") << 11 << 2 << 40 << true << 40 << 53;
  // The placement forbids both sides, but storona is already 40, so nothing has to be dropped and
  // the sum stays 40 + 2 + 19 = 61.
  QTest::newRow("TN LV, TT MV, MV side: kept") << 19 << 2 << 40 << false << 40 << 61;
}

void TestAtScheme::bothSidesRule() {
  QFETCH(int, tn);
  QFETCH(int, tt);
  QFETCH(int, storona);
  QFETCH(bool, allowed);
  QFETCH(int, storonaAfter);
  QFETCH(int, flagSum);
  QCOMPARE(ObeStoronyAllowed(tn, tt), allowed);
  Fixture f;
  f.set(tt, tn, storona);
  f.scheme->CheckObeStorony();
  QCOMPARE(f.seen.obe, std::optional<bool>(allowed));
  QCOMPARE(int(f.z().FlagStorona), storonaAfter);
  // The window is told to select the other radio button only when 50 really had to be given up,
  // not whenever the placement forbids it.
  QCOMPARE(f.seen.selectRBUv, storona == 50 && !allowed ? 1 : 0);
  // The test never calls UpdateFlagSum, so this shows that CheckObeStorony brings the sum up to
  // date itself.
  QCOMPARE(int(f.z().FlagSum), flagSum);
  QCOMPARE(f.messages.count(), 0);
}

void TestAtScheme::arrowDirection_data() {
  QTest::addColumn<int>("tt");
  QTest::addColumn<int>("napr");
  QTest::addColumn<int>("direction");  // 1 down, -1 up, 0 none
  // The number in a row's name is tt + napr, here 1 + 4 = 5. The same napr points opposite ways on
  // the two leads: 4 is down for tt 1 and up for tt 2.
  QTest::newRow("HV lead, into the group: 5") << 1 << 4 << 1;
  QTest::newRow("HV lead, into the network: 9") << 1 << 8 << -1;
  QTest::newRow("MV lead, into the group: 6") << 2 << 4 << -1;
  QTest::newRow("MV lead, into the network: 10") << 2 << 8 << 1;
  QTest::newRow("HV lead, unknown direction: 1") << 1 << 0 << 0;
  // 5 is neither 4 nor 8, so no arrow may be drawn although the flag is not zero.
  QTest::newRow("MV lead, unknown direction: 7") << 2 << 5 << 0;
}

void TestAtScheme::arrowDirection() {
  QFETCH(int, tt);
  QFETCH(int, napr);
  QFETCH(int, direction);
  Fixture f;
  f.set(tt, TNLowBus, StoronaHigh, napr);
  f.firstShow();
  const QImage& img = f.scheme->Picture();
  // The left edge of the shaft. It is measured from the scheme's own half width, so the sampled
  // pixels move with the mark.
  const int d = f.scheme->TTHalfWidth() + 102;
  const int y = tt == 1 ? TAtScheme::kTTHighY : TAtScheme::kTTMediumY;
  // The shaft runs from d to d + 4, the head from d - 2 to d + 6 narrowing
  // to its point at d + 2: 7 pixels from the centre the shaft's end has ink
  // at d, the point's end has not; 3 pixels from it only the head reaches
  // d + 5.
  const bool inkBelow = !IsWhite(img.pixel(d, y + 7));
  const bool inkAbove = !IsWhite(img.pixel(d, y - 7));
  const bool headWideBelow = !IsWhite(img.pixel(d + 5, y + 3));
  const bool headWideAbove = !IsWhite(img.pixel(d + 5, y - 3));
  switch (direction) {
    // Pointing down, the shaft's end lies above the centre (ink at y - 7) and the wide head below
    // it (ink at y + 3). The two missing-ink checks rule out the opposite arrow drawn over this
    // one.
    case 1:
      QVERIFY(inkAbove);
      QVERIFY(!inkBelow);
      QVERIFY(headWideBelow);
      QVERIFY(!headWideAbove);
      break;
    case -1:
      QVERIFY(inkBelow);
      QVERIFY(!inkAbove);
      QVERIFY(headWideAbove);
      QVERIFY(!headWideBelow);
      break;
    default:
      // Goes over the arrow's whole box, 9 pixels wide and 17 high, so that a stray piece of shaft
      // or head is found too.
      for (int yy = y - 8; yy <= y + 8; ++yy)
        for (int xx = d - 2; xx <= d + 6; ++xx) QVERIFY(IsWhite(img.pixel(xx, yy)));
  }
}

void TestAtScheme::clickZones_data() {
  QTest::addColumn<int>("tt");
  QTest::addColumn<int>("tn");
  QTest::addColumn<int>("storona");
  QTest::addColumn<QPoint>("at");   // a w + offset x when negative: -offset
  QTest::addColumn<int>("ttAfter");
  QTest::addColumn<int>("tnAfter");
  QTest::addColumn<int>("naprAfter");
  QTest::addColumn<int>("storonaAfter");
  QTest::addColumn<bool>("modified");
  // The arrow zone lies right of the mark; its x is given as -(x - w).
  QTest::newRow("HV bus") << 1 << 19 << 30 << QPoint(90, 17) << 1 << 11 << 4 << 30 << true;
  // This row and the next click two opposite corners of the HV bus zone, so x 67 to 113 and y 14
  // to 20 count as inside; x 66 in a later row is already outside.
  QTest::newRow("HV bus, corner 67,14") << 1 << 15 << 30 << QPoint(67, 14) << 1 << 11 << 4 << 30 << true;
  QTest::newRow("HV bus, corner 113,20") << 1 << 15 << 30 << QPoint(113, 20) << 1 << 11 << 4 << 30 << true;
  // Clicking where the TN already is changes nothing, so the model must not become modified.
  QTest::newRow("HV bus, TN already there") << 1 << 11 << 30 << QPoint(90, 17) << 1 << 11 << 4 << 30 << false;
  QTest::newRow("left of the HV bus") << 1 << 15 << 30 << QPoint(66, 17) << 1 << 15 << 4 << 30 << false;
  QTest::newRow("MV bus") << 1 << 11 << 30 << QPoint(90, 183) << 1 << 15 << 4 << 30 << true;
  QTest::newRow("LV bus") << 1 << 11 << 30 << QPoint(17, 100) << 1 << 19 << 4 << 30 << true;
  QTest::newRow("HV lead") << 2 << 11 << 30 << QPoint(90, 40) << 1 << 11 << 4 << 30 << true;
  QTest::newRow("HV lead, TT already there") << 1 << 11 << 30 << QPoint(90, 40) << 1 << 11 << 4 << 30 << false;
  QTest::newRow("MV lead") << 1 << 11 << 30 << QPoint(90, 150) << 2 << 11 << 4 << 30 << true;
  QTest::newRow("arrow on the HV lead") << 1 << 11 << 30 << QPoint(-104, 44) << 1 << 11 << 8 << 30 << true;
  QTest::newRow("arrow on the MV lead") << 2 << 11 << 30 << QPoint(-104, 152) << 2 << 11 << 8 << 30 << true;
  // The arrow can be clicked only on the lead that carries the TT: with tt 1 the place at y 152
  // does nothing.
  QTest::newRow("arrow place of the other lead") << 1 << 11 << 30 << QPoint(-104, 152) << 1 << 11 << 4 << 30 << false;
  // w + 96 is the edge itself and does not count as a hit, while w + 100 and w + 104 in other rows
  // do.
  QTest::newRow("arrow zone's open left edge") << 1 << 11 << 30 << QPoint(-96, 44) << 1 << 11 << 4 << 30 << false;
  // Starts from the valid 63. Moving the TT leaves tn 11 with tt 1, where both sides are
  // forbidden, so storona falls to 30 and the sum to 42.
  QTest::newRow("both sides, TT to the HV lead") << 2 << 11 << 50 << QPoint(90, 40) << 1 << 11 << 4 << 30 << true;
  QTest::newRow("both sides, TN to the LV bus") << 1 << 15 << 50 << QPoint(17, 100) << 1 << 19 << 4 << 30 << true;
  // Starts from 62, which the visibility table does not know; firstShow clears any message about
  // it. The move gives 50 + 1 + 15 = 66, which is valid, so both sides stay.
  QTest::newRow("both sides, TN to the MV bus") << 1 << 11 << 50 << QPoint(90, 183) << 1 << 15 << 4 << 50 << true;
  QTest::newRow("empty corner") << 1 << 11 << 30 << QPoint(160, 100) << 1 << 11 << 4 << 30 << false;
}

void TestAtScheme::clickZones() {
  QFETCH(int, tt);
  QFETCH(int, tn);
  QFETCH(int, storona);
  QFETCH(QPoint, at);
  QFETCH(int, ttAfter);
  QFETCH(int, tnAfter);
  QFETCH(int, naprAfter);
  QFETCH(int, storonaAfter);
  QFETCH(bool, modified);
  Fixture f;
  f.set(tt, tn, storona);
  f.firstShow();
  // Negative x marks an offset from the half width, which is known only once a scheme exists: -104
  // becomes w + 104.
  if (at.x() < 0) at.setX(f.scheme->TTHalfWidth() - at.x());
  f.click(at.x(), at.y());
  // Focus is requested once for each click, even one that hits no zone.
  QCOMPARE(f.seen.focus, 1);
  QCOMPARE(int(f.z().FlagTT), ttAfter);
  QCOMPARE(int(f.z().FlagTN), tnAfter);
  QCOMPARE(int(f.z().FlagNapr), naprAfter);
  QCOMPARE(int(f.z().FlagStorona), storonaAfter);
  QCOMPARE(f.model.FlagModified, modified);
  QCOMPARE(int(f.z().FlagSum), f.z().FlagNagrVid + storonaAfter + ttAfter + tnAfter);
  QCOMPARE(f.seen.selectRBUv, storona != storonaAfter ? 1 : 0);
  // A move runs the both-sides rule; the arrow and a click that does nothing
  // leave the radio button alone.
  if (tt != ttAfter || tn != tnAfter)
    QCOMPARE(f.seen.obe, std::optional<bool>(ObeStoronyAllowed(tnAfter, ttAfter)));
  else
    QVERIFY(!f.seen.obe);
  QCOMPARE(f.messages.count(), 0);
}

// Uses the model's default flags. The three points would move the TN, move the TT and turn the
// arrow if the scheme were not fixed, so an ignored click cannot be mistaken for a miss.
void TestAtScheme::clickWhileFixedDoesNothing() {
  Fixture f;
  f.firstShow();
  // Held by value, so later drawing on the scheme's picture cannot change the copy it is compared
  // with.
  const QImage before = f.scheme->Picture();
  f.seen.fixed = true;
  for (QPoint p : {QPoint(90, 183), QPoint(90, 150), QPoint(f.scheme->TTHalfWidth() + 104, 44)})
    f.click(p.x(), p.y());
  QCOMPARE(f.seen.focus, 0);
  QCOMPARE(int(f.z().FlagTN), 11);
  QCOMPARE(int(f.z().FlagTT), 1);
  QCOMPARE(int(f.z().FlagNapr), 4);
  QVERIFY(!f.model.FlagModified);
  QCOMPARE(f.scheme->Picture(), before);
  // Released again, the same click acts.
  f.seen.fixed = false;
  // Shows that the first point was a real hit and that the fixed state is asked for again at each
  // click.
  QCOMPARE(f.scheme->MouseUp(90, 183, false), TAtScheme::Click::MoveTN);
  QCOMPARE(int(f.z().FlagTN), 15);
}

void TestAtScheme::goingAndComingBackRestoresThePicture_data() {
  QTest::addColumn<int>("tt");
  QTest::addColumn<int>("tn");
  QTest::addColumn<QPoint>("there");
  QTest::addColumn<QPoint>("back");
  // The voltage transformer's connection is drawn and removed in not-xor;
  // across the LV bus it leaves a gap in the bar while it is there.
  QTest::newRow("TN HV -> LV -> HV") << 1 << 11 << QPoint(17, 100) << QPoint(90, 17);
  QTest::newRow("TN MV -> HV -> MV") << 2 << 15 << QPoint(90, 17) << QPoint(90, 183);
  QTest::newRow("TN LV -> MV -> LV") << 1 << 19 << QPoint(90, 183) << QPoint(17, 100);
  QTest::newRow("TT HV -> MV -> HV") << 1 << 11 << QPoint(90, 150) << QPoint(90, 40);
  QTest::newRow("TT MV -> HV -> MV") << 2 << 19 << QPoint(90, 40) << QPoint(90, 150);
  // One arrow zone serves both directions, so a second click on the same spot turns napr from 8
  // back to 4.
  QTest::newRow("arrow twice, HV") << 1 << 11 << QPoint(-104, 44) << QPoint(-104, 44);
  // The two clicks fall on different points of the same zone, which shows that the exact spot does
  // not matter.
  QTest::newRow("arrow twice, MV") << 2 << 15 << QPoint(-100, 150) << QPoint(-110, 155);
}

void TestAtScheme::goingAndComingBackRestoresThePicture() {
  QFETCH(int, tt);
  QFETCH(int, tn);
  QFETCH(QPoint, there);
  QFETCH(QPoint, back);
  Fixture f;
  f.set(tt, tn);
  f.firstShow();
  const QImage before = f.scheme->Picture();
  const int w = f.scheme->TTHalfWidth();
  auto x = [w](QPoint p) { return p.x() < 0 ? w - p.x() : p.x(); };
  QVERIFY(f.scheme->MouseUp(x(there), there.y(), false) != TAtScheme::Click::None);
  // Without this check a scheme that never redrew would pass the final comparison.
  QVERIFY(f.scheme->Picture() != before);
  QVERIFY(f.scheme->MouseUp(x(back), back.y(), false) != TAtScheme::Click::None);
  QCOMPARE(int(f.z().FlagTT), tt);
  QCOMPARE(int(f.z().FlagTN), tn);
  QCOMPARE(int(f.z().FlagNapr), 4);
  // Compares the whole image, so a mark or connection that was not fully undone shows up as
  // leftover pixels.
  QCOMPARE(f.scheme->Picture(), before);
}

void TestAtScheme::defaultsShowCode42WithTheGroupHidden() {
  Fixture f;
  // Calls the scheme directly, because firstShow would wipe the recorded calls that are checked
  // next.
  f.scheme->FirstShow();
  QCOMPARE(int(f.z().FlagSum), 42);
  QCOMPARE(Observed(f.seen), QString("H---"));
  QCOMPARE(f.seen.obe, std::optional<bool>(false));
  // Drawn: the HV bus bar, the common winding's outline, the green TN mark
  // and the yellow TT mark.
  const QImage& img = f.scheme->Picture();
  // Searches a 9 by 9 block for the exact colour, so the test depends on roughly where a mark lies
  // and not on its precise outline.
  auto colourNear = [&img](int cx, int cy, QColor c) {
    for (int y = cy - 4; y <= cy + 4; ++y)
      for (int x = cx - 4; x <= cx + 4; ++x)
        if (QColor(img.pixel(x, y)) == c) return true;
    return false;
  };
  QCOMPARE(QColor(img.pixel(100, 17)), QColor(Qt::black));
  QCOMPARE(QColor(img.pixel(70, 100)), QColor(Qt::black));
  QVERIFY(colourNear(45, 27, QColor(0, 128, 0)));
  QVERIFY(colourNear(90, 44, QColor(255, 255, 0)));
  // The same colours must be absent at two other places, so each mark is not drawn a second time
  // there.
  QVERIFY(!colourNear(27, 145, QColor(0, 128, 0)));
  QVERIFY(!colourNear(90, 152, QColor(255, 255, 0)));
}

void TestAtScheme::schemeBitmapsBesideTheProgram() {
  // The folder comes from the build as a macro and has to hold both bitmap files when the test
  // runs.
  const QDir bin(QStringLiteral(MOVAREX_RUNTIME_DIR));
  QImage kts, ktv;
  for (int flag : {1, 2}) {
    const QString name = SchemeBitmapFileName(flag);
    QImage img = SchemeBitmapImage(bin.path(), name, flag, QSize(161, 153), QApplication::font());
    // Loads the file on its own first. A missing or unreadable file gives a null image with
    // another size, so the failure names the file.
    QVERIFY2(QImage(bin.filePath(name)).size() == QSize(161, 153), qPrintable(name));
    QCOMPARE(img, QImage(bin.filePath(name)));
    (flag == 1 ? kts : ktv) = img;
  }
  // Catches both flags leading to the same picture, which the comparison of each image with its
  // own file would not notice.
  QVERIFY(kts != ktv);
  QCOMPARE(SchemeBitmapFileName(0), QString());
}

void TestAtScheme::missingSchemeBitmapShowsItsText_data() {
  QTest::addColumn<int>("flag");
  QTest::addColumn<QString>("second");
  QTest::newRow("Кт на средней") << 1 << "Схема: Кт на средней";
  QTest::newRow("Кт на высокой") << 2 << "Схема: Кт на высокой";
  QTest::newRow("unknown scheme") << 7 << "Схема: Кт ?";
}

void TestAtScheme::missingSchemeBitmapShowsItsText() {
  QFETCH(int, flag);
  QFETCH(QString, second);
  QCOMPARE(SchemeMissingLines(flag), (QStringList{"Файл схемы отсутствует!", second}));
  QTemporaryDir empty;
  // An unreadable file counts as missing.
  QFile bad(QDir(empty.path()).filePath("Kts.bmp"));
  QVERIFY(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  // Closing writes out the buffered bytes, so the loader meets the bad content and not an empty
  // file.
  bad.close();
  const QImage img = SchemeBitmapImage(empty.path(), SchemeBitmapFileName(flag), flag,
                                       QSize(161, 153), QApplication::font());
  QCOMPARE(img.size(), QSize(161, 153));
  // Text in the two lines' bands, white elsewhere.
  auto inkIn = [&img](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < img.width(); ++x)
        if (!IsWhite(img.pixel(x, y))) return true;
    return false;
  };
  // The upper bound is excluded, so this covers pixel rows 10 to 29. The bands are wide because
  // the text's exact height depends on the application font.
  QVERIFY(inkIn(10, 30));
  QVERIFY(inkIn(40, 60));
  QVERIFY(!inkIn(0, 9));
  QVERIFY(!inkIn(70, 153));
}

QTEST_MAIN(TestAtScheme)
#include "test_atscheme.moc"
