// "Импорт осциллограммы" driven through its widgets: the channels found by
// their phase and unit fields, the loop and the side chosen, the
// trajectories built on OK; a damaged file, a bad number and a missing
// channel each give an error box and leave the dialog open.

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <numbers>

#include "core/messages.h"
#include "recording/comtradewriter.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "geometry/geometry.h"
#include "model/model.h"
#include "ui/uimportosc.h"
#include "ui/uproverka.h"
#include "ui/uris.h"
#include "ui/uwaveform.h"
#include "settings/inistore.h"
#include "diagram/risettings.h"
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>
#include <QUndoStack>
#include <functional>
#include <memory>

#include "edit/edit.h"
#include "ui/ugraphprim.h"

namespace {

// 0.2 s at 2 kHz: healthy voltages, then from 0.1 s a phase A fault
// through 10 + j40 ohms secondary (1000/1 A, 1100/1 V).
TestRecording Recorded() {
  TestRecording w;
  // 400 samples at 2000 per second make 0.2 s, one every 0.5 ms and 40 to a 50 Hz period.
  const double rate = 2000, wn = 2 * std::numbers::pi * 50;
  const int n = 400;
  w.rates = {{rate, n}};
  // The trigger is 0.1 s after the start, the same moment as sample 200, where the fault begins.
  w.start = "24/12/2026,10:00:00.000000";
  w.trigger = "24/12/2026,10:00:00.100000";
  const char* names[7] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic", "3I0"};
  const char* phases[7] = {"A", "B", "C", "A", "B", "C", "N"};
  for (int c = 0; c < 7; ++c) {
    // Voltages carry the ratio 1100 to 1 and currents 1000 to 1, with the samples given as
    // secondary values in steps of 0.01. The dialog's ratio fields and its primary results are
    // checked against these numbers.
    TestAnalog a{QLatin1String(names[c]), QLatin1String(phases[c]), QLatin1String(c < 3 ? "V" : "A"),
                 0.01, 0.0, 0.0, c < 3 ? 1100.0 : 1000.0, 1.0, 'S', {}};
    for (int k = 0; k < n; ++k) {
      const double t = k / rate;
      // Phases B and C lag A by 120 and 240 degrees. Only the healthy voltages use the shift.
      const double shift = 2 * std::numbers::pi / 3 * (c % 3);
      const bool fault = t >= 0.1;
      // Channels that no branch below fills stay at zero: Ib and Ic throughout, Ia and 3I0 until
      // the fault.
      double v = 0;
      if (c < 3) v = 57.7 * std::sqrt(2.0) * std::sin(wn * t - shift);
      // 2 A rms lagging the voltage by atan2(40, 10), about 75.96 degrees. 3I0 equals Ia because
      // phase A alone carries current.
      if (fault && (c == 3 || c == 6)) v = 2.0 * std::sqrt(2.0) * std::sin(wn * t - std::atan2(40.0, 10.0));
      // The voltage is the current times |10 + j40|: 2 * 41.23 = 82.46 V rms. Dividing it by Ia
      // gives 10 + j40 again, the value the trajectories are checked against.
      if (fault && c == 0) v = 2.0 * std::sqrt(2.0) * std::hypot(10.0, 40.0) * std::sin(wn * t);
      // Stored as whole steps, so the reading is off by at most half a step, 0.005; the tolerances
      // in the tests leave room for this.
      a.raw.push_back(std::round(v / a.a));
    }
    w.analog.push_back(a);
  }
  return w;
}

struct Fixture {
  QTemporaryDir dir;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  QString cfg;

  // Both files share the base name, as a COMTRADE pair does, and are closed when the constructor
  // ends, before a dialog reads them. A failed open is passed over here and shows up as a failed
  // LoadFile in the test.
  Fixture() {
    const TestRecording w = Recorded();
    cfg = dir.filePath(QStringLiteral("fault.cfg"));
    QFile c(cfg), d(dir.filePath(QStringLiteral("fault.dat")));
    if (c.open(QIODevice::WriteOnly)) c.write(w.Cfg());
    if (d.open(QIODevice::WriteOnly)) d.write(w.Dat());
  }
};

// Null if no child has both this name and this type. Callers use the result at once, so the name
// has to match the widget.
template <class T>
T* Child(QObject& parent, const char* name) {
  return parent.findChild<T*>(QLatin1String(name));
}

// Answers the modal dialogs as they come up, one step each in turn; a
// dialog past the script is cancelled, so that a test cannot hang on it.
class ModalScript {
 public:
  // Has to exist before the action that opens a dialog: trigger() does not return while the dialog
  // runs, and it is the dialog's own event loop that lets this timer fire.
  explicit ModalScript(std::vector<std::function<void(QDialog&)>> steps) : steps_(std::move(steps)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // The timer goes on ticking while a dialog is up, so the one already answered is skipped;
      // otherwise it would use up the steps meant for the dialogs after it.
      if (!d || d == last_) return;
      // Noted before the step runs, and `next_` moves on before the call too: a step may itself
      // run an event loop, in which this handler is entered again.
      last_ = d;
      seen << d->objectName();
      if (next_ < steps_.size())
        steps_[next_++](*d);
      else
        d->reject();
    });
    timer_.start();
  }
  // Object names of the dialogs met, in order, those past the script included. An empty list
  // proves that nothing was asked.
  QStringList seen;

 private:
  std::vector<std::function<void(QDialog&)>> steps_;
  std::size_t next_ = 0;
  // A QPointer, so that it clears when the dialog is destroyed; a later dialog created at the same
  // address is then not taken for the old one.
  QPointer<QDialog> last_;
  QTimer timer_;
};

// Picks row `row` of the trajectory choice.
std::function<void(QDialog&)> Choose(int row) {
  // `row` counts from 0, in the order of Model::Trajectories. The step fits the trajectory choice
  // only, as it uses the list without a check.
  return [row](QDialog& d) {
    d.findChild<QListWidget*>(QStringLiteral("ListTrajectories"))->setCurrentRow(row);
    d.accept();
  };
}

// The trajectories of every loop of the fixture's recording.
std::vector<Trajectory> Imported(Fixture& f) {
  TFImportOsc dlg(f.messages, f.dialogs, 0);
  // A recording that does not load gives an empty list, which the callers notice by its size or by
  // the missing trajectory.
  if (!dlg.LoadFile(f.cfg)) return {};
  // With k0 at 0 the earth-current part drops out, and the AN loop is plainly Ua / Ia.
  Child<QLineEdit>(dlg, "EdtK0")->setText(QStringLiteral("0"));
  // Entry 6 stands for all six loops. In the result AN is at index 0, BN at 1 and AB at 3, which
  // the tests below rely on when they choose by row.
  Child<QComboBox>(dlg, "CBoxLoop")->setCurrentIndex(6);
  QTest::mouseClick(Child<QPushButton>(dlg, "BitBtnOK"), Qt::LeftButton);
  return dlg.Result();
}

// The diagram window over `model`, shown.
struct Window {
  // `w` is built from `ini` and `settings`, and members are set up in the order they are declared,
  // so these two must stay above it.
  IniStore ini;
  DiagramSettings settings;
  TFris w;
  Window(Fixture& f, Model& model)
      : ini(f.dir.filePath(QStringLiteral("movarex.ini")), &f.messages),
        w(model, settings, ini, f.messages, f.dialogs) {
    // A fixed size, so that the picture does not depend on a size stored or worked out elsewhere.
    w.resize(900, 700);
    w.show();
  }
};

}  // namespace

class TestImportOsc : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void findsChannelsAndBuilds_data() {
    QTest::addColumn<int>("loop");
    QTest::addColumn<bool>("secondary");
    QTest::addColumn<int>("count");
    QTest::newRow("AN primary") << 0 << false << 1;
    QTest::newRow("AN secondary") << 0 << true << 1;
    QTest::newRow("all six") << 6 << false << 6;
  }
  void findsChannelsAndBuilds() {
    QFETCH(int, loop);
    QFETCH(bool, secondary);
    QFETCH(int, count);
    Fixture f;
    f.dialogs.fileNames = {f.cfg};
    TFImportOsc dlg(f.messages, f.dialogs, 0);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Импорт осциллограммы"));
    QTest::mouseClick(Child<QPushButton>(dlg, "BtnFile"), Qt::LeftButton);
    QCOMPARE(f.messages.count(), 0);
    QCOMPARE(Child<QLineEdit>(dlg, "EdtFile")->text(), f.cfg);
    // In the order in which Recorded() adds its channels, so each box must have settled on the
    // channel with its own number: CBoxIa on 3, CBox3I0 on 6.
    const char* boxes[7] = {"CBoxUa", "CBoxUb", "CBoxUc", "CBoxIa", "CBoxIb", "CBoxIc", "CBox3I0"};
    for (int c = 0; c < 7; ++c) QCOMPARE(Child<QComboBox>(dlg, boxes[c])->currentData().toInt(), c);
    QCOMPARE(Child<QLineEdit>(dlg, "EdtCt")->text(), QStringLiteral("1000"));
    QCOMPARE(Child<QLineEdit>(dlg, "EdtVt")->text(), QStringLiteral("1100"));
    // 5 % of the rated 1 A, primary 50 A
    QCOMPARE(Child<QLineEdit>(dlg, "EdtThreshold")->text(), QStringLiteral("50"));
    // Switching to secondary converts the threshold already in the field: 50 A / 1000 = 0.05 A.
    if (secondary) {
      Child<QRadioButton>(dlg, "RBtnSecondary")->setChecked(true);
      QCOMPARE(Child<QLineEdit>(dlg, "EdtThreshold")->text(), QStringLiteral("0.05"));
    }
    Child<QComboBox>(dlg, "CBoxLoop")->setCurrentIndex(loop);
    Child<QLineEdit>(dlg, "EdtK0")->setText(QStringLiteral("0"));
    // The angle of 10 + j40 in degrees, so the line set here runs along the fault impedance.
    Child<QLineEdit>(dlg, "EdtLineAngle")->setText(QStringLiteral("75.96"));
    // The style is stored as its list index, 2 for 2, while the width is the index plus one: entry
    // 1 is width 2.
    Child<QComboBox>(dlg, "CBoxStyle")->setCurrentIndex(2);
    Child<QComboBox>(dlg, "CBoxWidth")->setCurrentIndex(1);
    QTest::mouseClick(Child<QPushButton>(dlg, "BitBtnOK"), Qt::LeftButton);
    QVERIFY2(f.messages.count() == 0, qPrintable(f.messages.texts().join(QChar('|'))));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(int(dlg.Result().size()), count);
    // The first result is AN in all three rows, since "all six" starts with it as well.
    const Trajectory& t = dlg.Result()[0];
    QCOMPARE(t.Loop, QStringLiteral("AN"));
    QCOMPARE(t.Channels, (QStringList{"Ua", "Ia", "3I0"}));
    QCOMPARE(t.Primary, !secondary);
    QCOMPARE(t.LabelStepMs, 10.0f);
    QCOMPARE(t.Style, 2);
    QCOMPARE(t.Width, 2);
    QVERIFY(!t.Points.empty());
    // settled on the fault loop: 10 + j40 secondary, times 1.1 primary
    const double k = secondary ? 1.0 : 1.1;
    const TrajectoryPoint& last = t.Points.back();
    QVERIFY2(std::abs(last.R - 10 * k) < 0.05 * k && std::abs(last.X - 40 * k) < 0.2 * k,
             qPrintable(QStringLiteral("%1 %2").arg(last.R).arg(last.X)));
    QVERIFY(t.Points.front().TimeMs >= 0.0f);
  }

  void refusals_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("k0") << "EdtK0" << "abc" << "Недопустимое значение «abc» поля «k0»";
    QTest::newRow("line angle") << "EdtLineAngle" << "90" << "поля «угол линии»";
    QTest::newRow("ratio") << "EdtCt" << "0" << "поля «коэффициент ТТ»";
    // The field is a combo box, so the text column is not used for this row: the test picks entry
    // 0, which leaves the voltage unchosen.
    QTest::newRow("no voltage") << "CBoxUa" << "" << "Не выбраны напряжение и ток фазы A.";
  }
  void refusals() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Fixture f;
    TFImportOsc dlg(f.messages, f.dialogs, 0);
    QVERIFY(dlg.LoadFile(f.cfg));
    // The kind of widget with this name decides how the fault is entered. Only this one field is
    // changed; the others keep what LoadFile found, which is why exactly one message is expected.
    if (auto* box = dlg.findChild<QComboBox*>(field))
      box->setCurrentIndex(0);
    else
      dlg.findChild<QLineEdit*>(field)->setText(text);
    QTest::mouseClick(Child<QPushButton>(dlg, "BitBtnOK"), Qt::LeftButton);
    QCOMPARE(f.messages.count(), 1);
    QVERIFY2(f.messages.texts()[0].contains(message), qPrintable(f.messages.texts()[0]));
    // A refused OK must leave neither a part of the result nor an accepted dialog.
    QVERIFY(dlg.Result().empty());
    QVERIFY(dlg.result() != int(QDialog::Accepted));
  }

  // The check panel lists when a trajectory entered and left the stages.
  void checkPanelLists() {
    Model model;
    auto st = NewShablon(KindEllipse);
    auto& e = static_cast<TShablonEllipse&>(*st);
    e.Fmch = 90;
    e.Zust = 10;
    e.Krassh = 1.2f;
    e.Ksgat = 2;
    model.AddZashita(QStringLiteral("Окружность"), QStringLiteral("1"), std::move(st));
    MessageRecorder messages;
    // The outlines of the stages have to be worked out before the panel can tell whether a point
    // lies inside.
    CalcHkiGeometry(model, messages);
    ScriptedDialogs dialogs;
    TProverkaPanel panel(model, messages, dialogs);
    panel.Refresh();
    // The panel itself is not shown, so isVisible() would be false either way; isHidden() tells
    // whether the memo was hidden on purpose.
    QVERIFY(panel.TrajectoryMemo()->isHidden());
    Trajectory t;
    t.Name = QStringLiteral("fault AN");
    // Each point is time, R, X. On the X axis 20 lies outside the circle and 5 inside, so the
    // trajectory is inside from 10 ms to 20 ms, 10 ms in all, and its first inside point has index
    // 1.
    t.Points = {{0, 0, 20}, {10, 0, 5}, {20, 0, 20}};
    model.Trajectories.push_back(t);
    panel.Refresh();
    QVERIFY(!panel.TrajectoryMemo()->isHidden());
    const QString text = panel.TrajectoryMemo()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("основная: вход 10.0 мс, выход 20.0 мс; дольше всего 10.0 мс")), qPrintable(text));
    QCOMPARE(panel.TrajectoryResult().size(), std::size_t(1));
    QCOMPARE(panel.TrajectoryResult()[0].zones[0].firstInside, 1);
  }

  // The waveform window of a trajectory: its cursor puts a marker on the
  // trajectory point of that time, and a click on a trajectory point puts
  // the cursor at its time.
  void waveformLinksToTrajectory() {
    Fixture f;
    TFImportOsc dlg(f.messages, f.dialogs, 0);
    QVERIFY(dlg.LoadFile(f.cfg));
    Child<QLineEdit>(dlg, "EdtK0")->setText(QStringLiteral("0"));
    QTest::mouseClick(Child<QPushButton>(dlg, "BitBtnOK"), Qt::LeftButton);
    QCOMPARE(int(dlg.Result().size()), 1);
    Model model;
    // The recording is read again from its file when the waveform opens, so `f`, which owns the
    // folder, has to live through the whole test.
    model.Trajectories = dlg.Result();
    IniStore ini(f.dir.filePath(QStringLiteral("movarex.ini")), &f.messages);
    DiagramSettings settings;
    TFris w(model, settings, ini, f.messages, f.dialogs);
    w.resize(900, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Action(QStringLiteral("MWaveform"))->trigger();
    QVERIFY2(w.Waveform(), qPrintable(f.messages.texts().join(QChar('|'))));
    TWaveView* view = w.Waveform()->View();
    const Trajectory& t = model.Trajectories[0];
    const TrajectoryPoint& last = t.Points.back();
    // Slightly past the last point rather than on it: the marker still has to go to that point.
    view->SetCursorMs(last.TimeMs + 0.1);
    QCOMPARE(w.Waveform()->findChild<QLabel*>(QStringLiteral("LblCursor"))->text().left(7), QStringLiteral("Курсор:"));
    // the marker's fill where the last point is drawn
    QWidget* image = w.findChild<QWidget*>(QStringLiteral("ImageRis"));
    const DiagramState& st = w.State();
    // Pixels per ohm at the present zoom. With radius 300, MaxOm 60 and scale 1 it is 5, so 11 +
    // j44 lies 55 pixels right of the centre and 220 above it. Screen y grows downwards, hence the
    // minus for X, and SdvigX and SdvigY take off the shift of the view.
    const double perOhm = double(st.RisRadius) / st.MaxOm * st.Masshtab;
    const QPoint at(st.RisCenterX + int(std::lround(last.R * perOhm)) - st.SdvigX,
                    st.RisCenterY - int(std::lround(last.X * perOhm)) - st.SdvigY);
    // Checked before the pixel is read, since a position outside the image has no colour to
    // compare.
    QVERIFY2(image->rect().contains(at), "the trajectory's end lies off the diagram");
    QCOMPARE(image->grab().toImage().pixelColor(at), QColor(255, 200, 0));
    // back: a click on the first point moves the cursor to its time
    const TrajectoryPoint& first = t.Points.front();
    const QPoint p0(st.RisCenterX + int(std::lround(first.R * perOhm)) - st.SdvigX,
                    st.RisCenterY - int(std::lround(first.X * perOhm)) - st.SdvigY);
    QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, p0);
    // the nearest point to the click, which is the first or one drawn on it
    QVERIFY(view->CursorMs() < last.TimeMs);
    // Many points can share a pixel, so the test does not ask for the first one; it asks that the
    // cursor stands exactly at the time of some point, not between two.
    bool onPoint = false;
    for (const TrajectoryPoint& q : t.Points) onPoint = onPoint || double(q.TimeMs) == view->CursorMs();
    QVERIFY(onPoint);
    w.Waveform()->close();
  }

  // An import from the diagram window is an undo step: unsaved, and not
  // hidden by another edit undone.
  void importIsAnEdit() {
    Fixture f;
    Model model;
    // Starts the undo history from this empty model, so that undoing everything must bring
    // FlagModified back to false.
    Edit::Reset(model);
    Window win(f, model);
    // The step runs while trigger() below is still waiting in the dialog. Its click on OK closes
    // the dialog and lets the import go on.
    ModalScript script({[&](QDialog& d) {
      auto& dlg = static_cast<TFImportOsc&>(d);
      dlg.LoadFile(f.cfg);
      Child<QLineEdit>(dlg, "EdtK0")->setText(QStringLiteral("0"));
      QTest::mouseClick(Child<QPushButton>(dlg, "BitBtnOK"), Qt::LeftButton);
    }});
    win.w.Action(QStringLiteral("MImportOsc"))->trigger();
    QCOMPARE(script.seen, QStringList{QStringLiteral("FImportOsc")});
    QCOMPARE(model.Trajectories.size(), std::size_t(1));
    QVERIFY(model.FlagModified);
    // A second edit on top, then undone: the model has to stay modified, because the import below
    // it is still unsaved. Only the second undo reaches the starting state.
    Edit::AddProtection(model, QStringLiteral("Защита"), QStringLiteral("1"), NewShablon(1));
    Edit::Of(model).Undo();
    QVERIFY(model.FlagModified);
    Edit::Of(model).Undo();
    QVERIFY(model.Trajectories.empty());
    QVERIFY(!model.FlagModified);
  }

  // "Стиль траектории..." and "Удалить траекторию" on the trajectory
  // chosen, each one undo step; a deletion is confirmed first.
  void styleAndDelete() {
    Fixture f;
    Model model;
    Edit::Reset(model);
    Window win(f, model);
    // With no trajectory in the model both actions give a notice and open no dialog, so no script
    // is needed here.
    win.w.Action(QStringLiteral("MTrajectoryStyle"))->trigger();
    win.w.Action(QStringLiteral("MTrajectoryDelete"))->trigger();
    QCOMPARE(f.messages.count(), 2);
    QCOMPARE(f.messages.entries[0].kind, MsgKind::Information);
    f.messages.clear();
    Edit::AddTrajectories(model, Imported(f));
    QCOMPARE(model.Trajectories.size(), std::size_t(6));
    // Marks the six trajectories as the saved state; an undo back to this point must clear
    // FlagModified, though the history is not empty.
    Edit::MarkSaved(model);
    const std::vector<Trajectory> before = model.Trajectories;
    {
      // Two dialogs in turn: the choice of index 2, then its style. Each script sits in a block of
      // its own, so that its timer stops before the next script starts; two at once would both
      // answer the same dialog.
      ModalScript script({Choose(2), [](QDialog& d) {
                            QCOMPARE(d.windowTitle(), QStringLiteral("Стиль траектории"));
                            d.findChild<QListWidget*>(QStringLiteral("ListBoxVid"))->setCurrentRow(3);
                            d.findChild<QSpinBox*>(QStringLiteral("SpnEdtWidth"))->setValue(4);
                            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BitBtnYes")), Qt::LeftButton);
                          }});
      win.w.Action(QStringLiteral("MTrajectoryStyle"))->trigger();
      QCOMPARE(script.seen, (QStringList{QStringLiteral("FChooseTrajectory"), QStringLiteral("FGraphPrim")}));
    }
    QCOMPARE(model.Trajectories[2].Style, 3);
    QCOMPARE(model.Trajectories[2].Width, 4);
    // Style and width were changed, so the colour must be the old one, and the neighbour at index
    // 1 must be untouched.
    QCOMPARE(model.Trajectories[2].Color, before[2].Color);
    QVERIFY(model.Trajectories[1] == before[1]);
    QVERIFY(model.FlagModified);
    Edit::Of(model).Undo();
    QVERIFY(model.Trajectories == before);
    QVERIFY(!model.FlagModified);
    // "Для всех": the whole style, colour included, to every trajectory in
    // one step
    {
      ModalScript script({Choose(0), [](QDialog& d) {
                            d.findChild<QListWidget*>(QStringLiteral("ListBoxVid"))->setCurrentRow(2);
                            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BitBtnAll")), Qt::LeftButton);
                          }});
      win.w.Action(QStringLiteral("MTrajectoryStyle"))->trigger();
    }
    // Taken after the change: a single undo has to bring back all six trajectories and move the
    // index down by exactly one.
    const int steps = Edit::Of(model).Stack().index();
    for (std::size_t i = 0; i < before.size(); ++i) {
      QCOMPARE(model.Trajectories[i].Style, 2);
      // The colour comes from trajectory 0, the one chosen, although the dialog step set the style
      // only.
      QCOMPARE(model.Trajectories[i].Color, before[0].Color);
    }
    Edit::Of(model).Undo();
    QVERIFY(model.Trajectories == before);
    QCOMPARE(Edit::Of(model).Stack().index(), steps - 1);
    // the choice cancelled: nothing
    {
      // An empty script cancels whatever dialog comes, here the choice of trajectory; the deletion
      // must then stop without its question.
      ModalScript script({});
      win.w.Action(QStringLiteral("MTrajectoryDelete"))->trigger();
    }
    QCOMPARE(f.messages.count(), 0);
    // "Нет": nothing; "Да": gone, and back with an undo
    f.messages.answers = {MsgNo, MsgYes};
    // Two rounds, one answer each: No leaves the list as it is, Yes removes index 4. The choice
    // dialog comes up again each time, so each round has its own script.
    for (int i = 0; i < 2; ++i) {
      ModalScript script({Choose(4)});
      win.w.Action(QStringLiteral("MTrajectoryDelete"))->trigger();
    }
    QCOMPARE(f.messages.count(), 2);
    QCOMPARE(f.messages.entries[0].kind, MsgKind::Confirmation);
    QCOMPARE(f.messages.texts()[0], QStringLiteral("Удалить траекторию «%1»?").arg(before[4].Name));
    QCOMPARE(model.Trajectories.size(), std::size_t(5));
    // The one behind the gap moves up: the old index 5 is now at 4.
    QVERIFY(model.Trajectories[4] == before[5]);
    QVERIFY(model.FlagModified);
    // The text is refilled later, from the event loop, so the check waits for it instead of
    // looking at once.
    QTRY_VERIFY(!win.w.findChild<QPlainTextEdit*>(QStringLiteral("MemoId"))->toPlainText().contains(before[4].Name));
    Edit::Of(model).Undo();
    QVERIFY(model.Trajectories == before);
    QTRY_VERIFY(win.w.findChild<QPlainTextEdit*>(QStringLiteral("MemoId"))->toPlainText().contains(before[4].Name));
  }

  // The source-data text's context menu over a trajectory's lines works on
  // that trajectory, without asking which.
  void memoMenu() {
    Fixture f;
    Model model;
    Edit::Reset(model);
    Window win(f, model);
    Edit::AddTrajectories(model, Imported(f));
    auto* memo = win.w.findChild<QPlainTextEdit*>(QStringLiteral("MemoId"));
    // The middle of the line's start, in the coordinates MemoMenu takes, or (-1, -1) while the
    // text does not hold the line. The wait below relies on this, as the memo fills in after the
    // edit.
    const auto at = [&](const QString& line) {
      const QTextBlock b = memo->document()->find(line).block();
      return b.isValid() ? memo->cursorRect(QTextCursor(b)).center() : QPoint(-1, -1);
    };
    QTRY_VERIFY(at(QStringLiteral("fault BN")).y() >= 0);
    {
      // The first line of the text belongs to no trajectory, so the menu there must not offer a
      // deletion.
      std::unique_ptr<QMenu> menu(win.w.MemoMenu(memo->cursorRect(QTextCursor(memo->document()->begin())).center()));
      QVERIFY(!menu->findChild<QAction*>(QStringLiteral("MemoTrajectoryDelete")));
    }
    // Copied before the deletion, after which index 1 holds another trajectory.
    const QString name = model.Trajectories[1].Name;
    // A line further down in the BN block, not its title, so the menu has to find the trajectory
    // that the line belongs to.
    std::unique_ptr<QMenu> menu(win.w.MemoMenu(at(QStringLiteral("  петля BN"))));
    auto* remove = menu->findChild<QAction*>(QStringLiteral("MemoTrajectoryDelete"));
    QVERIFY(remove && menu->findChild<QAction*>(QStringLiteral("MemoTrajectoryStyle")) &&
            menu->findChild<QAction*>(QStringLiteral("MemoWaveform")));
    f.messages.answers = {MsgYes};
    // Its use here is to catch a choice dialog: one that came up would be cancelled and named in
    // `seen`.
    ModalScript script({});
    remove->trigger();
    QVERIFY(script.seen.isEmpty());
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Удалить траекторию «%1»?").arg(name)});
    QCOMPARE(model.Trajectories.size(), std::size_t(5));
    QVERIFY(model.Trajectories[1].Name != name);
    // the same action again: its trajectory is gone, nothing happens
    remove->trigger();
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(model.Trajectories.size(), std::size_t(5));
  }

  // The check panel's first points inside a stage, drawn between a
  // trajectory's removal and the panel's next run: the entries still name
  // the old places, which the drawing must not read past.
  void highlightAfterRemoval() {
    Fixture f;
    Model model;
    auto st = NewShablon(KindEllipse);
    auto& e = static_cast<TShablonEllipse&>(*st);
    e.Fmch = 90;
    e.Zust = 10;
    e.Krassh = 1.2f;
    e.Ksgat = 2;
    model.AddZashita(QStringLiteral("Окружность"), QStringLiteral("1"), std::move(st));
    CalcHkiGeometry(model, f.messages);
    Edit::Reset(model);
    Trajectory inside, outside;
    inside.Name = QStringLiteral("inside");
    // 60 points 1 ms apart: 0 to 49 at X = 30, outside the circle, and from 50 on at X = 5,
    // inside. The first inside point is therefore number 50, far beyond the two points of
    // `outside`.
    for (int k = 0; k < 60; ++k) inside.Points.push_back({float(k), 0.0f, k < 50 ? 30.0f : 5.0f});
    outside.Name = QStringLiteral("outside");
    outside.Points = {{0, 30, 30}, {1, 31, 30}};
    Edit::AddTrajectories(model, {inside, outside});
    Window win(f, model);
    win.w.ShowProverka();
    QCOMPARE(win.w.Proverka()->TrajectoryResult().size(), std::size_t(2));
    QCOMPARE(win.w.Proverka()->TrajectoryResult()[0].zones[0].firstInside, 50);
    QWidget* image = win.w.findChild<QWidget*>(QStringLiteral("ImageRis"));
    // grab() paints at once, so the highlight is drawn here with panel entries that match the
    // model.
    image->grab();
    // Now `outside`, with two points, has index 0, while the panel's entry 0 still names point 50.
    // The grab that follows paints before the event loop has let the panel catch up.
    Edit::RemoveTrajectory(model, 0);
    image->grab();  // before the panel follows
    QTRY_COMPARE(win.w.Proverka()->TrajectoryResult().size(), std::size_t(1));
    image->grab();
  }

  // The waveform of the trajectory chosen, read again from its file.
  void waveformOfChosen() {
    Fixture f;
    Model model;
    model.Trajectories = Imported(f);
    Window win(f, model);
    // Row 3 of the six is the AB loop, which the window title then has to name.
    ModalScript script({Choose(3)});
    win.w.Action(QStringLiteral("MWaveform"))->trigger();
    QVERIFY2(win.w.Waveform(), qPrintable(f.messages.texts().join(QChar('|'))));
    QCOMPARE(win.w.Waveform()->windowTitle(), QStringLiteral("Осциллограмма — fault AB"));
    // the trajectory it follows going, the window goes with it
    Edit::RemoveTrajectory(model, 0);
    QTRY_VERIFY(!win.w.Waveform());
  }

  // The recording gone or no longer the one imported: a message naming the
  // file, and no waveform window.
  void waveformRefusals_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("file gone") << "remove" << "не найден";
    QTest::newRow("damaged") << "damage" << "не удалось прочитать";
    QTest::newRow("channel renamed") << "rename" << "нет канала «Ia»";
    QTest::newRow("other station") << "station" << "подстанция «Другая»";
    QTest::newRow("other sampling rate") << "rate" << "нет отсчёта";
  }
  void waveformRefusals() {
    QFETCH(QString, change);
    QFETCH(QString, message);
    Fixture f;
    Model model;
    // Imported while the files are still good; the changes to them come after, so the model
    // remembers a recording that no longer matches.
    model.Trajectories = Imported(f);
    // With a single trajectory the action does not ask which one is meant, so no script is needed.
    model.Trajectories.resize(1);
    TestRecording w = Recorded();
    // Channel 3 is Ia, which the AN trajectory names among its channels. Only the name changes;
    // its phase and samples stay.
    if (change == QLatin1String("rename")) w.analog[3].id = QStringLiteral("Ia1");
    if (change == QLatin1String("station")) w.station = "Другая";
    // Still 0.2 s long, but with samples about 0.417 ms apart instead of 0.5 ms, so the times kept
    // in the trajectory no longer all fall on a sample. The channels are lengthened to the same
    // 480 below, to keep the two files in step.
    if (change == QLatin1String("rate")) w.rates = {{2400.0, 480}};
    if (change == QLatin1String("rate"))
      for (TestAnalog& a : w.analog) a.raw.resize(480, 0.0);
    QFile c(f.cfg), d(f.dir.filePath(QStringLiteral("fault.dat")));
    if (change == QLatin1String("remove")) {
      QVERIFY(c.remove());
    } else if (change == QLatin1String("damage")) {
      QVERIFY(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
      d.write("1,0,zz\r\n");
    } else {
      QVERIFY(c.open(QIODevice::WriteOnly | QIODevice::Truncate) && d.open(QIODevice::WriteOnly | QIODevice::Truncate));
      c.write(w.Cfg());
      d.write(w.Dat());
    }
    // Closed by hand, since `c` and `d` live to the end of the test and what was written has to be
    // in the files before the window reads them.
    c.close();
    d.close();
    Window win(f, model);
    win.w.Action(QStringLiteral("MWaveform"))->trigger();
    QVERIFY(!win.w.Waveform());
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(f.messages.entries[0].kind, MsgKind::Error);
    const QString text = f.messages.texts()[0];
    // The message has to give the full path of the .cfg as well as the reason, whichever of the
    // two files was changed.
    QVERIFY2(text.contains(QStringLiteral("«%1»").arg(f.cfg)) && text.contains(message), qPrintable(text));
  }

  void damagedFile() {
    Fixture f;
    QFile d(f.dir.filePath(QStringLiteral("fault.dat")));
    QVERIFY(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
    d.write("1,0,zz\r\n");
    d.close();
    TFImportOsc dlg(f.messages, f.dialogs, 0);
    QVERIFY(!dlg.LoadFile(f.cfg));
    QCOMPARE(f.messages.count(), 1);
    QVERIFY2(f.messages.texts()[0].contains(QStringLiteral("«fault.dat», строка 1")), qPrintable(f.messages.texts()[0]));
    // A file that failed to load must not appear as the chosen one.
    QVERIFY(Child<QLineEdit>(dlg, "EdtFile")->text().isEmpty());
  }
};

QTEST_MAIN(TestImportOsc)
#include "test_importosc.moc"
