// The diagram window and the comment dialog driven through their widgets.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "core/messages.h"
#include "diagram/risettings.h"
#include "geometry/geometry.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/ucomment.h"
#include "ui/uris.h"

namespace {

// Each test builds its own Fixture, so no model, settings or stored options pass from one test to
// the next. A window made by window() works on these members, so the Fixture has to be declared
// before the window and outlive it.
struct Fixture {
  QTemporaryDir dir;
  Model model;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  DiagramSettings settings;
  std::unique_ptr<IniStore> ini;

  // The store is made in the body, when dir and messages already exist. Its file lies in the
  // temporary directory, so the positions and toggles a test saves vanish with it.
  Fixture() { ini = std::make_unique<IniStore>(dir.filePath("movarex.ini"), &messages); }

  // One circle through the origin: Zust 10 straight up, so the centre is
  // (0, 5) with radius 5 and the extent Round(10 * 1.1) + 1 = 12 ohms.
  void addCircle() {
    // Expects an empty model, because the angle below is set on ZashitaList[0]. After the move the
    // model owns the stage, so its values are filled in first. CalcHkiGeometry comes last, as it
    // computes from what was entered.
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

  // A second call gives another window over the same model and store, which is how togglesPersist
  // looks at what a new window restores.
  std::unique_ptr<TFris> window() {
    return std::make_unique<TFris>(model, settings, *ini, messages, dialogs);
  }
};

// Sizes the window so that its drawing panel is w x h pixels.
void sizePanel(TFris& ris, int w, int h) {
  QWidget* panel = ris.findChild<QWidget*>("PanelRis");
  for (int i = 0; i < 3 && panel->size() != QSize(w, h); ++i) {
    ris.resize(ris.width() + w - panel->width(), ris.height() + h - panel->height());
    QApplication::processEvents();
  }
}

}  // namespace

// Q_OBJECT in a .cpp file needs the moc output included at the end of the file. Qt Test runs the
// private slots in the order they are declared.
class TestRis : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void layoutAndHints();
  void zoomSequence();
  void scrollBarsAtZoom2();
  void cursorReadout();
  void togglesPersist();
  void comment();
  void hkiClosesWithLastForm();
  void notBuiltPanel();
};

void TestRis::layoutAndHints() {
  Fixture f;
  auto ris = f.window();
  ris->show();
  // windowTitle() gives back Qt's "[*]" placeholder for the modified mark as well, so it is taken
  // out before comparing. With no file name the title ends in a space.
  QCOMPARE(ris->windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Диаграмма "));
  auto* tb = ris->findChild<QToolBar*>("ToolBar");
  QVERIFY(tb);
  // The order matters: a name's position here is the imageIndex expected of its button. A new
  // button needs its place in this list and a higher loop bound below.
  const char* names[] = {"TBtnOpen", "TBtnSave", "TBtnSaveAs", "TBtnSavePicture", "TBtnNastrPrint",
                         "TBtnPrint", "TBtnZam", "TBtnHki", "TBtnM11", "TBtnMmelche",
                         "TBtnMkrupnee", "TBtnNastrRis", "TBtnComment", "TBtnHelp"};
  for (int i = 0; i < 14; ++i) {
    auto* b = ris->findChild<QToolButton*>(QLatin1String(names[i]));
    QVERIFY2(b, names[i]);
    QCOMPARE(b->property("imageIndex").toInt(), i);
    QVERIFY(!b->toolTip().isEmpty());
  }
  QCOMPARE(ris->findChild<QToolButton*>("TBtnMkrupnee")->toolTip(), QStringLiteral("Масштаб увеличить (Ctrl++)"));
  QCOMPARE(ris->findChild<QToolButton*>("TBtnNastrPrint")->toolTip(), QStringLiteral("Настройка печати..."));
  // The diagram left of the text, status panels 180 and 50 wide.
  QWidget* panelRis = ris->findChild<QWidget*>("PanelRis");
  QWidget* panelId = ris->findChild<QWidget*>("PanelId");
  // x() alone counts from a widget's own parent, so both positions are mapped to the window before
  // they are compared.
  QVERIFY(panelRis->mapTo(ris.get(), QPoint(0, 0)).x() < panelId->mapTo(ris.get(), QPoint(0, 0)).x());
  // At least 180 and 50 wide, and wide enough for the longest texts in the
  // window's font: the readout and the zoom at its largest, "M=10.0".
  QLabel* zoom = ris->StatusPanel(1);
  QVERIFY(ris->StatusPanel(0)->width() >= 180);
  QVERIFY(zoom->width() >= 50);
  QCOMPARE(zoom->text(), QStringLiteral("M=1.0"));
  // Only the label's text is set; the zoom itself stays at 1.0. The width is measured before any
  // event is processed, so the layout cannot widen the label in between: the room has to be
  // reserved beforehand.
  zoom->setText(QStringLiteral("M=10.0"));
  QVERIFY(zoom->contentsRect().width() >= zoom->fontMetrics().horizontalAdvance(zoom->text()));
  QLabel* readout = ris->StatusPanel(0);
  readout->setText(QStringLiteral("R=-12345.67 X=-12345.67"));
  QVERIFY(readout->contentsRect().width() >=
          readout->fontMetrics().horizontalAdvance(readout->text()));
  {
    // A large desktop font: the panels grow with it.
    const QFont normal = QApplication::font();
    QFont large = normal;
    large.setPointSize(normal.pointSize() * 2);
    QApplication::setFont(large);
    const auto big = f.window();
    // The application font is shared by the whole process. It is put back before the checks, since
    // a failing QVERIFY returns from the test at once and would leave the large font to the later
    // tests.
    QApplication::setFont(normal);
    QLabel* bigZoom = big->StatusPanel(1);
    bigZoom->setText(QStringLiteral("M=10.0"));
    QVERIFY(bigZoom->contentsRect().width() >=
            bigZoom->fontMetrics().horizontalAdvance(bigZoom->text()));
  }
  // isHidden() asks for the widget's own state, while isVisible() would also depend on its parents
  // being shown.
  QVERIFY(ris->findChild<QWidget*>("PanelDecor")->isHidden());
  QVERIFY(ris->findChild<QWidget*>("ScrollBarVer")->isHidden());
  // A help request carries the window's context.
  QSignalSpy help(ris.get(), &TFris::helpRequested);
  QTest::mouseClick(ris->findChild<QToolButton*>("TBtnHelp"), Qt::LeftButton);
  QCOMPARE(help.count(), 1);
  QCOMPARE(help.first().first().toInt(), 106);
}

void TestRis::zoomSequence() {
  Fixture f;
  f.addCircle();
  auto ris = f.window();
  ris->show();
  sizePanel(*ris, 400, 400);
  QCOMPARE(ris->State().MaxOm, 12);
  QStringList up;
  // A click adds 0.5, so the 18th one (index 17) reaches 1.0 + 18 * 0.5 = 10.0. The last two have
  // to stay at that limit.
  for (int i = 0; i < 20; ++i) {
    QTest::mouseClick(ris->findChild<QToolButton*>("TBtnMkrupnee"), Qt::LeftButton);
    up << ris->StatusPanel(1)->text();
  }
  QCOMPARE(up.mid(0, 4), (QStringList{"M=1.5", "M=2.0", "M=2.5", "M=3.0"}));
  QCOMPARE(up.at(17), QStringLiteral("M=10.0"));
  QCOMPARE(up.last(), QStringLiteral("M=10.0"));
  QVERIFY(!ris->findChild<QWidget*>("PanelDecor")->isHidden());
  // 17 steps down from 10.0 end at 1.5. Had the two clicks at the limit been counted, the result
  // would be 2.5.
  for (int i = 0; i < 17; ++i) ris->MMmelcheClick();
  QCOMPARE(ris->StatusPanel(1)->text(), QStringLiteral("M=1.5"));
  ris->MMmelcheClick();
  QCOMPARE(ris->StatusPanel(1)->text(), QStringLiteral("M=1.0"));
  QCOMPARE(ris->State().Masshtab, 1.0f);
  QVERIFY(ris->findChild<QWidget*>("PanelDecor")->isHidden());
  QVERIFY(ris->findChild<QWidget*>("ScrollBarVer")->isHidden());
  // "1:1" from a zoom; each showing starts at 1:1 again.
  ris->MMkrupneeClick();
  ris->MM11Click();
  QCOMPARE(ris->StatusPanel(1)->text(), QStringLiteral("M=1.0"));
  ris->MMkrupneeClick();
  ris->hide();
  ris->show();
  QCOMPARE(ris->StatusPanel(1)->text(), QStringLiteral("M=1.0"));

  // An empty diagram ignores the zoom.
  Fixture empty;
  auto e = empty.window();
  e->show();
  e->MMkrupneeClick();
  QCOMPARE(e->StatusPanel(1)->text(), QStringLiteral("M=1.0"));
}

void TestRis::scrollBarsAtZoom2() {
  Fixture f;
  f.addCircle();
  auto ris = f.window();
  ris->show();
  // 416 x 418: with both scroll bars (16 and 18 wide) the radius is 200.
  sizePanel(*ris, 416, 418);
  // Without scroll bars the radius is half of the panel's smaller side: 416 / 2 = 208.
  QCOMPARE(ris->State().RisRadius, 208);
  ris->MMkrupneeClick();  // M=1.5 shows both bars
  // The vertical bar leaves 416 - 16 = 400 pixels across and the horizontal one 418 - 18 = 400
  // down, so the radius is 200 either way.
  QCOMPARE(ris->State().RisRadius, 200);
  ris->MMkrupneeClick();
  auto* hor = ris->findChild<QScrollBar*>("ScrollBarHor");
  auto* ver = ris->findChild<QScrollBar*>("ScrollBarVer");
  QVERIFY(!ver->isHidden());
  QVERIFY(!ris->findChild<QWidget*>("PanelDecor")->isHidden());
  QCOMPARE(hor->maximum(), 420);
  // Both bars stand in the middle, 420 / 2 = 210, which goes with a shift of 0.
  QCOMPARE(hor->value(), 210);
  QCOMPARE(ver->maximum(), 420);
  QCOMPARE(ver->value(), 210);
  QCOMPARE(ris->State().SdvigX, 0);
  // Scrolling moves the view by the position's distance from the middle.
  hor->setValue(300);
  // 300 - 210 = 90; below, for the vertical bar, 100 - 210 = -110. Both axes use position minus
  // middle, with the same sign.
  QCOMPARE(ris->State().SdvigX, 90);
  ver->setValue(100);
  QCOMPARE(ris->State().SdvigY, -110);
  // The horizontal bar leaves room for the vertical one.
  QCOMPARE(hor->width(), ris->findChild<QWidget*>("PanelDecor")->width() - ver->width() - 2);
}

void TestRis::cursorReadout() {
  Fixture empty;
  auto e = empty.window();
  e->show();
  QWidget* img = e->findChild<QWidget*>("ImageRis");
  QTest::mouseMove(img, QPoint(50, 50));
  QCOMPARE(e->StatusPanel(0)->text(), QString());

  Fixture f;
  f.addCircle();
  auto ris = f.window();
  ris->show();
  sizePanel(*ris, 416, 418);
  QWidget* image = ris->findChild<QWidget*>("ImageRis");
  // sendEvent delivers the move before it returns, so the readout can be taken in the same call,
  // and the real pointer plays no part. No button is held, and Qt passes such moves only to a
  // widget with mouse tracking on.
  auto moveTo = [&](QPoint p) {
    QMouseEvent ev(QEvent::MouseMove, QPointF(p), image->mapToGlobal(QPointF(p)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(image, &ev);
    return ris->StatusPanel(0)->text();
  };
  // Centre (208, 209); a radius of 208 pixels stands for 12 ohms.
  QCOMPARE(moveTo(QPoint(208, 209)), QStringLiteral("R=0.00 X=0.00"));
  QCOMPARE(moveTo(QPoint(416, 209)), QStringLiteral("R=12.00 X=0.00"));
  // 156 - 208 = -52 pixels give -52 * 12 / 208 = -3 ohms. Screen y grows downwards but X upwards,
  // so 209 - 105 = 104 pixels give +6.
  QCOMPARE(moveTo(QPoint(156, 105)), QStringLiteral("R=-3.00 X=6.00"));
  // At M = 2, with both bars shown: centre (200, 200), radius 200, twice
  // as many pixels per ohm.
  ris->MMkrupneeClick();
  ris->MMkrupneeClick();
  // 200 pixels now stand for 12 / 2 = 6 ohms: 100 pixels to the right are 3 ohms, and 50 upwards
  // in the next check are 1.5.
  QCOMPARE(moveTo(QPoint(300, 200)), QStringLiteral("R=3.00 X=0.00"));
  QCOMPARE(moveTo(QPoint(200, 150)), QStringLiteral("R=0.00 X=1.50"));
  // The source data is listed beside the diagram.
  QVERIFY(ris->findChild<QPlainTextEdit*>("MemoId")->toPlainText().contains(
      QStringLiteral("1. Окружность (эллипс)")));
  // After a file was opened: shown anew at 1:1, the readout cleared.
  ris->FileOpened();
  QCOMPARE(ris->StatusPanel(0)->text(), QString());
  QCOMPARE(ris->StatusPanel(1)->text(), QStringLiteral("M=1.0"));
}

void TestRis::togglesPersist() {
  Fixture f;
  {
    // The block destroys this window before the store is read, so whatever is saved only on
    // closing is there too.
    auto ris = f.window();
    ris->show();
    ris->move(30, 40);
    QVERIFY(!ris->findChild<QWidget*>("PanelId")->isHidden());
    QVERIFY(!ris->findChild<QWidget*>("Splitter1")->isHidden());
    ris->MPanelIdClick();
    QTest::mouseClick(ris->findChild<QToolButton*>("TBtnOpen"), Qt::LeftButton);  // a button still there
    ris->MToolBarClick();
    QVERIFY(ris->findChild<QWidget*>("PanelId")->isHidden());
    QVERIFY(ris->findChild<QWidget*>("Splitter1")->isHidden());
    QVERIFY(ris->findChild<QToolBar*>("ToolBar")->isHidden());
  }
  // The defaults passed here, true and -1, differ from the expected values, so a key that was
  // never written fails the check.
  QCOMPARE(f.ini->IniReadBool("FRis", "PanelId", true), false);
  QCOMPARE(f.ini->IniReadBool("FRis", "ToolBar", true), false);
  QCOMPARE(f.ini->IniReadInteger("FRis", "FLeft", -1), 30);
  QCOMPARE(f.ini->IniReadInteger("FRis", "FTop", -1), 40);
  auto again = f.window();
  again->show();
  QVERIFY(again->findChild<QWidget*>("PanelId")->isHidden());
  QVERIFY(again->findChild<QWidget*>("Splitter1")->isHidden());
  // The menu check marks have to be restored along with the widgets, because the trigger below
  // flips the mark and the panel must follow it.
  QVERIFY(!again->Action("MPanelId")->isChecked());
  QVERIFY(again->findChild<QToolBar*>("ToolBar")->isHidden());
  QVERIFY(!again->Action("MToolBar")->isChecked());
  again->Action("MPanelId")->trigger();  // one click shows both again
  QVERIFY(!again->findChild<QWidget*>("PanelId")->isHidden());
  QVERIFY(!again->findChild<QWidget*>("Splitter1")->isHidden());
  QVERIFY(again->Action("MPanelId")->isChecked());
}

void TestRis::comment() {
  QString comment = QStringLiteral("старый");
  {
    TFComment dlg(comment);
    dlg.show();
    QCOMPARE(dlg.EditComment()->text(), QStringLiteral("старый"));
    dlg.EditComment()->setText(QStringLiteral("новый"));
    QTest::mouseClick(dlg.findChild<QPushButton*>("BitBtnCancel"), Qt::LeftButton);
  }
  QCOMPARE(comment, QStringLiteral("старый"));

  Fixture f;
  f.addCircle();
  auto ris = f.window();
  ris->show();
  // The dialog is modal, so trigger() returns only once it is closed. The timer is therefore set
  // beforehand; it fires in the dialog's own event loop, types the text and presses OK.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TFComment*>(QApplication::activeModalWidget());
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("Вводите комментарий"));
    d->EditComment()->setText(QStringLiteral("Вариант 2"));
    QTest::mouseClick(d->findChild<QPushButton*>("BitBtnOK"), Qt::LeftButton);
  });
  ris->Action("MComment")->trigger();
  QCOMPARE(ris->State().GlobalComment, QStringLiteral("Вариант 2"));
}

void TestRis::hkiClosesWithLastForm() {
  Fixture f;
  f.model.LastForm = 2;
  f.model.RezFileName = QStringLiteral("a.rez");
  auto ris = f.window();
  ris->show();
  QCOMPARE(ris->windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Диаграмма a.rez"));
  QSignalSpy closed(ris.get(), &TFris::closed);
  QTest::mouseClick(ris->findChild<QToolButton*>("TBtnHki"), Qt::LeftButton);
  QCOMPARE(f.model.LastForm, std::uint8_t(1));
  QCOMPARE(closed.count(), 1);
  QVERIFY(!ris->isVisible());
  // "Выход" closes as well, leaving LastForm to the shell.
  ris->show();
  // Set to 2 again, because the button above left 1 and a change made by the exit would otherwise
  // go unnoticed. The spy keeps counting across both closings, hence 2 below.
  f.model.LastForm = 2;
  ris->Action("MExit")->trigger();
  QCOMPARE(closed.count(), 2);
  QCOMPARE(f.model.LastForm, std::uint8_t(2));
}

// The status bar tells how many outlines were not built and which; it
// follows the model each time the window is shown.
void TestRis::notBuiltPanel() {
  Fixture f;
  f.addCircle();
  auto ris = f.window();
  ris->show();
  auto* panel = ris->findChild<QLabel*>("StatusPanelNotBuilt");
  QVERIFY(panel);
  QVERIFY(panel->isHidden());
  auto stage = NewShablon(KindMicro);
  f.model.AddZashita(ShablonZashitaName(KindMicro), "3", std::move(stage));  // nothing entered
  CalcHkiGeometry(f.model, f.messages);
  // The outlines changed while the window was open, and the panel is brought up to date on
  // showing, so the window is hidden and shown again.
  ris->hide();
  ris->show();
  QVERIFY(!panel->isHidden());
  QCOMPARE(panel->text(), QStringLiteral("Не построено: 1"));
  // The 2 is the place in the list, after the circle, and not the "3" given to AddZashita; the 1
  // in the panel's text is the number of outlines not built.
  QCOMPARE(panel->toolTip(), QStringLiteral("Не построены: 2"));
  QVERIFY(ris->findChild<QPlainTextEdit*>()->toPlainText().contains(
      QStringLiteral("   (не построена) Ступень 1: 4-угольник микропроц.")));
}

QTEST_MAIN(TestRis)
#include "test_ris.moc"
