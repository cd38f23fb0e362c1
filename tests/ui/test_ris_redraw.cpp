// When the diagram window draws its image: once for its first showing,
// whatever resizes the showing brings, once for a burst of changes, and the
// image always the drawing of the latest state.

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/messages.h"
#include "diagram/render.h"
#include "diagram/risettings.h"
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

QTEST_MAIN(TestRisRedraw)
#include "test_ris_redraw.moc"
