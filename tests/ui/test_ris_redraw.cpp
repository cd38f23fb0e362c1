// When the diagram window draws its image: once for its first showing,
// whatever resizes the showing brings, once for a burst of changes, and the
// image always the drawing of the latest state.

#include <QApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <cmath>
#include <memory>

#include "core/messages.h"
#include "diagram/render.h"
#include "diagram/risettings.h"
#include "edit/edit.h"
#include "geometry/geometry.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/uris.h"

namespace {

struct Fixture {
  QTemporaryDir dir;
  Model model;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  DiagramSettings settings;
  std::unique_ptr<IniStore> ini;

  Fixture() {
    ini = std::make_unique<IniStore>(dir.filePath("movarex.ini"), &messages);
    auto stage = NewShablon(KindEllipse);
    auto* e = dynamic_cast<TShablonEllipse*>(stage.get());
    e->Zust = 10;
    e->Fmch = 90;
    e->Ksgat = 1;
    e->Krassh = 1;
    model.AddZashita(ShablonZashitaName(KindEllipse), "1", std::move(stage));
    model.ZashitaList[0]->Fmch = 90;
    CalcHkiGeometry(model, messages);
  }

  std::unique_ptr<TFris> window() {
    return std::make_unique<TFris>(model, settings, *ini, messages, dialogs);
  }
};

// The image the window shows, against a drawing of its state made apart.
void VerifyCurrent(TFris& ris, const Fixture& f) {
  QWidget* panel = ris.findChild<QWidget*>("PanelRis");
  DiagramState st = ris.State();
  // The image covers the whole panel, whatever the screen's size.
  QVERIFY(QRect(QPoint(), ris.Image().size()).contains(QRect(QPoint(), panel->size())));
  QImage expected(ris.Image().size(), QImage::Format_RGB32);
  expected.fill(Qt::black);
  st.PanelWidth = panel->width();
  st.PanelHeight = panel->height();
  RenderDiagram(expected, st, f.model, f.settings);
  const QRect area(0, 0, panel->width(), panel->height());
  QCOMPARE(ris.Image().copy(area), expected.copy(area));
}

}  // namespace

class TestRisRedraw : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void firstShowDrawsOnce_data();
  void firstShowDrawsOnce();
  void burstOfChangesDrawsOnce();
  void panelLargerThanTheScreen();
  void pointEditsDrawTheirParts_data();
  void pointEditsDrawTheirParts();
};

void TestRisRedraw::firstShowDrawsOnce_data() {
  QTest::addColumn<bool>("textPanel");
  QTest::addColumn<bool>("toolBar");
  QTest::newRow("as made") << true << true;
  QTest::newRow("without the text panel and the tool bar") << false << false;
}

void TestRisRedraw::firstShowDrawsOnce() {
  QFETCH(bool, textPanel);
  QFETCH(bool, toolBar);
  Fixture f;
  f.ini->IniWriteBool("FRis", "PanelId", textPanel);
  f.ini->IniWriteBool("FRis", "ToolBar", toolBar);
  auto ris = f.window();
  QCOMPARE(ris->DrawCount(), 0);
  ris->show();
  QVERIFY(QTest::qWaitForWindowExposed(ris.get()));
  QApplication::processEvents();
  QTest::qWait(20);
  QCOMPARE(ris->DrawCount(), 1);
  VerifyCurrent(*ris, f);
  // Shown again after hiding: drawn once more.
  ris->hide();
  ris->show();
  QVERIFY(QTest::qWaitForWindowExposed(ris.get()));
  QApplication::processEvents();
  QCOMPARE(ris->DrawCount(), 2);
  QCOMPARE(f.messages.count(), 0);
}

void TestRisRedraw::burstOfChangesDrawsOnce() {
  Fixture f;
  auto ris = f.window();
  ris->show();
  QVERIFY(QTest::qWaitForWindowExposed(ris.get()));
  QApplication::processEvents();
  const int before = ris->DrawCount();
  // Two zoom steps and a resize before the window paints again.
  ris->Action("MMkrupnee")->trigger();
  ris->Action("MMkrupnee")->trigger();
  ris->resize(ris->width() + 40, ris->height() + 30);
  QApplication::processEvents();
  QTest::qWait(20);
  QCOMPARE(ris->DrawCount(), before + 1);
  VerifyCurrent(*ris, f);
  // Read right after a change, the image is already the new drawing.
  ris->Action("MM11")->trigger();
  VerifyCurrent(*ris, f);
  QCOMPARE(ris->DrawCount(), before + 2);
  QApplication::processEvents();
  QCOMPARE(ris->DrawCount(), before + 2);
}

// A window larger than the primary screen (a larger second screen, or one
// across two): the diagram is drawn over the whole panel, not cut at the
// primary screen's size with the background colour beyond.
void TestRisRedraw::panelLargerThanTheScreen() {
  Fixture f;
  auto ris = f.window();
  ris->show();
  QVERIFY(QTest::qWaitForWindowExposed(ris.get()));
  QApplication::processEvents();
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  ris->resize(screen.width() + 700, screen.height() + 400);
  QApplication::processEvents();
  QWidget* panel = ris->findChild<QWidget*>("PanelRis");
  QVERIFY(panel->width() > screen.width());
  QVERIFY(panel->height() > screen.height());
  VerifyCurrent(*ris, f);
  // The widget showing the image covers the panel too.
  QWidget* image = ris->findChild<QWidget*>("ImageRis");
  QVERIFY(image->geometry().contains(QRect(QPoint(), panel->size())));
  // Back to a small window: the drawing follows, the larger image is kept.
  ris->resize(500, 400);
  QApplication::processEvents();
  VerifyCurrent(*ris, f);
  QCOMPARE(f.messages.count(), 0);
}

void TestRisRedraw::pointEditsDrawTheirParts_data() {
  QTest::addColumn<bool>("vectors");
  QTest::addColumn<bool>("labels");
  QTest::addColumn<float>("kzam");  // as entered; 0 none
  // Of the 60 turns, those drawn by parts at least (long vectors and large
  // circles make parts too large, and the whole image is drawn).
  QTest::addColumn<int>("minParts");
  QTest::newRow("markers and labels") << false << true << 0.0f << 30;
  QTest::newRow("K зам. circles") << false << true << 1.15f << 25;
  QTest::newRow("vectors, no labels") << true << false << 0.0f << 25;
  QTest::newRow("everything") << true << true << 1.1f << 15;
}

// Random edits of points (moved, shown or hidden, other markers), their
// undos and redos through the edit layer, with the diagram shown: after
// every turn of the event loop the kept image must be the drawing of the
// model as it is now, wherever the points were before.
void TestRisRedraw::pointEditsDrawTheirParts() {
  QFETCH(bool, vectors);
  QFETCH(bool, labels);
  QFETCH(float, kzam);
  QFETCH(int, minParts);
  Fixture f;
  f.model.FlagAT = FlagATVL;
  f.model.Zameri.CreateLists(FlagATVL);
  QRandomGenerator rnd(7);
  auto uniform = [&](double lo, double hi) { return float(lo + (hi - lo) * rnd.generateDouble()); };
  const int kinds[] = {KindNagrVL, KindKZ, KindCh};
  for (int kind : kinds) {
    if (kzam > 0) f.model.Zameri.ZamerListParams[std::size_t(kind)].SetKzamEntered(kzam);
    while (f.model.Zameri.Count(kind) < 40) f.model.Zameri.AppendNew(kind);
    for (std::size_t i = 0; i < 40; ++i) {
      TZamer& z = *f.model.Zameri.At(kind, i);
      SetPriznak(z, kind, PriznakRX, f.model.Zameri.FlagNagrVid);
      z.R = uniform(-12, 12);
      z.X = uniform(-12, 12);
      z.Z = std::hypot(z.R, z.X);
      z.MarkerKind = std::uint8_t(rnd.bounded(7));
      z.MarkerSize = std::uint8_t(1 + rnd.bounded(6));
      z.Calculated = z.Shown = 1;
    }
  }
  auto ris = f.window();
  // The window reads the settings when it is made.
  f.settings.Ris.Flags.ZamerVektor = vectors;
  f.settings.Ris.Flags.ZamerText = labels;
  ris->show();
  QVERIFY(QTest::qWaitForWindowExposed(ris.get()));
  QApplication::processEvents();
  QUndoStack& stack = Edit::Of(f.model).Stack();
  auto verifyWhole = [&](int turn) {
    DiagramState st = ris->State();
    QImage expected(ris->Image().size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    RenderDiagram(expected, st, f.model, f.settings);
    if (ris->Image() != expected) {
      const QImage& image = ris->Image();
      QPoint first;
      for (int y = 0; y < image.height() && first.isNull(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixel(x, y) != expected.pixel(x, y)) {
            first = QPoint(x, y);
            break;
          }
      return QStringLiteral("turn %1: the image differs from the drawing, first at (%2, %3)")
          .arg(turn).arg(first.x()).arg(first.y());
    }
    return QString();
  };
  const int partsBefore = ris->PartDrawCount();
  for (int turn = 0; turn < 60; ++turn) {
    const int action = rnd.bounded(10);
    if (action < 2 && stack.canUndo()) {
      stack.undo();
    } else if (action < 3 && stack.canRedo()) {
      stack.redo();
    } else {
      // One point or two of one list in a turn.
      const int kind = kinds[rnd.bounded(3)];
      for (int n = 1 + rnd.bounded(2); n-- > 0;) {
        const std::size_t i = rnd.bounded(40);
        auto r = Edit::CloneRecord(kind, *f.model.Zameri.At(kind, i));
        switch (rnd.bounded(4)) {
          case 0:
          case 1:
            r->R = uniform(-14, 14);
            r->X = uniform(-14, 14);
            break;
          case 2: r->Shown = r->Shown ? 0 : 1; break;
          default:
            r->MarkerKind = std::uint8_t(rnd.bounded(7));
            r->MarkerSize = std::uint8_t(1 + rnd.bounded(8));
            r->MarkerColor = std::int32_t(rnd.bounded(0x1000000));
        }
        Edit::SetRecord(f.model, kind, i, *r, QStringLiteral("ввод значения"));
      }
    }
    QApplication::processEvents();
    const QString differs = verifyWhole(turn);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
  }
  // The edits were drawn by their parts.
  QVERIFY2(ris->PartDrawCount() - partsBefore >= minParts,
           qPrintable(QString::number(ris->PartDrawCount() - partsBefore)));
  QCOMPARE(f.messages.count(), 0);
}

QTEST_MAIN(TestRisRedraw)
#include "test_ris_redraw.moc"
