// The characteristics window on its own: templates, numbering, choosing and
// removing protections, the top panel, the hints and the switching commands.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "model/limits.h"
#include "core/messages.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/uhka.h"
#include "ui/unastrhka.h"

namespace {

// Drives one characteristics window through its tool buttons, menu actions, combo box and edits,
// then checks what reached the model, the message recorder and the window's signals. Fixture
// builds the model and the settings store in a temporary folder first and the window last, and
// shows it, since the tests ask about visibility and send real clicks and keys. A typical test
// adds templates, types values, then moves on with another command, because moving on is what
// reads the panel back into the model. The layout test builds its own objects, as its setting must
// be stored before the window exists.
struct Fixture {
  QTemporaryDir dir;
  Model model;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  std::unique_ptr<IniStore> ini;
  std::unique_ptr<TFHk> w;

  Fixture() {
    model.ProgDir = dir.path();
    model.IniFileName = dir.filePath("movarex.ini");
    ini = std::make_unique<IniStore>(model.IniFileName, &messages);
    w = std::make_unique<TFHk>(model, *ini, messages, dialogs);
    w->show();
  }
  // A missing button fails with its name in the report, but the QVERIFY2 returns from this helper
  // only; the calling test goes on.
  void click(const char* button) {
    auto* b = w->findChild<QToolButton*>(QString::fromLatin1(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
  }
  QComboBox* combo() { return w->findChild<QComboBox*>("CBoxVibHki"); }
  QLineEdit* fmch() { return w->findChild<QLineEdit*>("EdtFmch"); }
  QTabWidget* pages() { return w->findChild<QTabWidget*>("PageControlHka"); }
  QStringList items() {
    QStringList l;
    for (int i = 0; i < combo()->count(); ++i) l << combo()->itemText(i);
    return l;
  }
  // Null when the panel now shown has no such edit, which the tests use to tell the template
  // panels apart. Ask again after a switch of template: the old panel's edits are destroyed.
  QLineEdit* edit(const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
  // The user picks item `index` of the combo box with the keyboard.
  void choose(int index) {
    QComboBox* c = combo();
    c->setFocus();
    // One key press per item, so the items between are chosen on the way: from 2 to 0 is two
    // presses of Up, through item 1. If the window refuses a step, the combo box stays where it
    // was and the next press starts from there.
    const int steps = index - c->currentIndex();
    for (int i = 0; i < qAbs(steps); ++i)
      QTest::keyClick(c, steps < 0 ? Qt::Key_Up : Qt::Key_Down);
  }
  // Two templates by tool button and one by menu action, so both routes are used. The
  // microprocessor one, added last, is left current at index 2.
  void addThree() {
    click("TBtnShEllipse");
    click("TBtnShPDE");
    w->findChild<QAction*>("MShMicro")->trigger();
  }
};

// The names as the combo box shows them after the number, so an expected item is written "1. " +
// kE.
const QString kE = QStringLiteral("Окружность (эллипс)");
const QString kP = QStringLiteral("4-угольник ПДЭ");
const QString kM = QStringLiteral("4-угольник микропроц.");

}  // namespace

class TestHka : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void emptyWindow() {
    Fixture f;
    // windowTitle() still holds Qt's "[*]" modified-mark placeholder, so it is taken out before
    // comparing. The space at the end belongs to the title.
    QCOMPARE(f.w->windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Выбор характеристик "));
    QVERIFY(!f.fmch()->isVisible());
    QVERIFY(!f.w->findChild<QLabel*>("LblFmch")->isVisible());
    QCOMPARE(f.pages()->count(), 0);
    QCOMPARE(f.w->HelpContext(), 101);
    f.click("TBtnVigr");  // nothing to remove
    QCOMPARE(f.combo()->count(), 0);
    QCOMPARE(f.messages.count(), 0);
    QVERIFY(!f.model.FlagModified);
  }

  void threeTemplatesNumbered() {
    Fixture f;
    f.addThree();
    QCOMPARE(f.items(), (QStringList{"1. " + kE, "2. " + kP, "3. " + kM}));
    QCOMPARE(f.combo()->currentIndex(), 2);
    QCOMPARE(f.model.CurZashita, std::size_t(2));
    QCOMPARE(f.model.ZashitaList.size(), std::size_t(3));
    QCOMPARE(f.model.ZashitaList[1]->Stupeni.at(0).KindCode, QStringLiteral("2"));
    QCOMPARE(f.pages()->count(), 1);
    QCOMPARE(f.pages()->tabText(0), QStringLiteral("Ступень 1"));  // a stage without a name
    QVERIFY(f.edit("EdtXsm12"));  // the microprocessor panel
    // EdtZust exists on the ellipse and PDE panels, so its absence shows that no earlier panel was
    // left behind.
    QVERIFY(!f.edit("EdtZust"));
    QCOMPARE(f.w->HelpContext(), 124);
    QVERIFY(f.fmch()->isVisible());
    QVERIFY(f.model.FlagModified);
    QCOMPARE(f.messages.count(), 0);
  }

  // The template commands stop at the count of characteristics a results
  // file holds, with a message, and the model stays as it was.
  void templatesStopAtTheLimit() {
    Fixture f;
    // Filled straight in the model, as clicking this often is not the point here: 254 records this
    // way, the 255th by the accepted click, and the 256th is the one refused.
    for (int i = 0; i < MaxProtections - 1; ++i)
      f.model.AddZashita(QStringLiteral("Э"), QStringLiteral("1"), NewShablon(KindEllipse));
    f.click("TBtnShPDE");  // the 255th
    QCOMPARE(f.model.ZashitaList.size(), std::size_t(MaxProtections));
    QCOMPARE(f.messages.count(), 0);
    f.click("TBtnShEllipse");
    QCOMPARE(f.model.ZashitaList.size(), std::size_t(MaxProtections));
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Характеристик может быть не больше 255.")});
  }

  void removeRenumbers_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("selected");
    // After a removal the selection keeps its index, so the next protection moves under it; only
    // when the last one goes does it step back, from 2 to 1. The numbers in front of the names
    // close up again.
    QTest::newRow("middle of three") << 1 << QStringList{"1. " + kE, "2. " + kM} << 1;
    QTest::newRow("last of three") << 2 << QStringList{"1. " + kE, "2. " + kP} << 1;
    QTest::newRow("first of three") << 0 << QStringList{"1. " + kP, "2. " + kM} << 0;
  }
  void removeRenumbers() {
    QFETCH(int, current);
    QFETCH(QStringList, left);
    QFETCH(int, selected);
    Fixture f;
    f.addThree();
    // addThree leaves index 2 current, so this presses Up once, twice or not at all, depending on
    // the row.
    f.choose(current);
    QCOMPARE(f.model.CurZashita, std::size_t(current));
    f.click("TBtnVigr");
    QCOMPARE(f.items(), left);
    QCOMPARE(f.combo()->currentIndex(), selected);
    QCOMPARE(f.model.CurZashita, std::size_t(selected));
    QCOMPARE(f.pages()->count(), 1);
    // The panel is that of the selected protection's template.
    const int kind = KindFromCode(f.model.ZashitaList[std::size_t(selected)]->Stupeni[0].KindCode);
    QCOMPARE(f.w->HelpContext(), ShablonHelpContext(kind));
    // Asked first, naming the protection; the recorder answers "Да".
    QCOMPARE(f.messages.texts(), QStringList{TFHk::UnloadQuestionText(std::size_t(current))});
  }

  void removeTheOnlyOne() {
    Fixture f;
    f.click("TBtnShPDE");
    f.w->findChild<QAction*>("MVigr")->trigger();
    QCOMPARE(f.combo()->count(), 0);
    QVERIFY(f.model.ZashitaList.empty());
    QCOMPARE(f.pages()->count(), 0);
    QCOMPARE(f.w->HelpContext(), 101);
    QVERIFY(!f.fmch()->isVisible());
    // Hiding the field is not enough: a new characteristic takes over this text, so a value left
    // here would pass into the next one added.
    QVERIFY(f.fmch()->text().isEmpty());
  }

  // The values on screen are stored when the user moves on, and the next
  // characteristic takes over the F м.ч. text unless it is retyped.
  void choosingReadsBackAndRefills() {
    Fixture f;
    f.click("TBtnShEllipse");
    QTest::keyClicks(f.fmch(), "60");
    QTest::keyClicks(f.edit("EdtZust"), "12,5");  // "," becomes "."
    // Adding a second ellipse reads the first one back: 60 and 12.5 go into record 0. The new one
    // keeps the 60 on screen but starts with an empty EdtZust.
    f.click("TBtnShEllipse");
    const auto* first = static_cast<TShablonEllipse*>(f.model.ZashitaList[0]->Stupeni[0].Stage.get());
    QCOMPARE(f.model.ZashitaList[0]->Fmch, 60.0f);
    QCOMPARE(first->Zust, 12.5f);
    QCOMPARE(f.fmch()->text(), QStringLiteral("60"));
    QVERIFY(f.edit("EdtZust")->text().isEmpty());
    // Back to the first: same template, the panel is refilled from the record.
    f.choose(0);
    // Leaving the second record stored the 60 it had taken over, although nobody typed it there.
    QCOMPARE(f.model.ZashitaList[1]->Fmch, 60.0f);
    QCOMPARE(f.edit("EdtZust")->text(), QStringLiteral("12.5"));
    QCOMPARE(f.messages.count(), 0);
  }

  // Between two protections of one template the panel stays and is only
  // refilled (a typed value stored as an undo step); another template
  // rebuilds the tab and the panel and marks the model modified.
  void switchKeepsOrRebuildsThePanel() {
    Fixture f;
    f.click("TBtnShEllipse");
    f.click("TBtnShEllipse");
    f.click("TBtnShPDE");
    f.choose(1);  // PDE -> ellipse: rebuilt
    QCOMPARE(f.w->HelpContext(), 122);
    // A QPointer turns null when its object is destroyed, so these two show whether the switch
    // kept the controls or built new ones, which a lookup by name could not tell.
    QPointer<QLineEdit> zust = f.edit("EdtZust");
    QPointer<QWidget> tab = f.pages()->widget(0);
    QVERIFY(zust && tab);
    QTest::keyClicks(zust, "7");
    // Cleared so that the check below can only see a change made by the switch itself; the
    // templates added above had already set it.
    f.model.FlagModified = false;
    f.choose(0);  // ellipse -> ellipse: the same controls, refilled
    QCOMPARE(f.edit("EdtZust"), zust.data());
    QCOMPARE(f.pages()->widget(0), tab.data());
    QCOMPARE(zust->text(), QString());
    QCOMPARE(static_cast<TShablonEllipse*>(f.model.ZashitaList[1]->Stupeni[0].Stage.get())->Zust,
             7.0f);
    // The typed value was stored as an undo step of its own.
    QVERIFY(f.model.FlagModified);
    // The undo text counts from 1: index 1 in the model is characteristic 2 here.
    QCOMPARE(f.w->findChild<QAction*>("MUndo")->text(),
             QStringLiteral("Отменить: изменение уставок характеристики 2"));
    f.model.FlagModified = false;
    // Two presses of Down: 0 to 1 keeps the ellipse panel, 1 to 2 replaces it.
    f.choose(2);  // on to the PDE: rebuilt
    QVERIFY(zust.isNull());
    QVERIFY(tab.isNull());
    QVERIFY(f.edit("EdtSm12"));
    QVERIFY(!f.edit("EdtSm1"));
    QCOMPARE(f.w->HelpContext(), 123);
    QVERIFY(f.model.FlagModified);
    QCOMPARE(f.messages.count(), 0);
  }

  void badValueKeepsTheCurrentOne() {
    Fixture f;
    f.click("TBtnShEllipse");
    f.click("TBtnShPDE");
    // keyClicks types into the text already there, so the field is emptied to make the value
    // exactly 95.
    f.fmch()->clear();
    QTest::keyClicks(f.fmch(), "95");
    f.choose(0);
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(f.messages.entries[0].kind, MsgKind::Error);
    QCOMPARE(f.combo()->currentIndex(), 1);
    QCOMPARE(f.model.CurZashita, std::size_t(1));
    // Nor does a template command, "Диаграмма" or "Замеры" go on.
    QSignalSpy diagram(f.w.get(), &TFHk::showDiagramRequested);
    QSignalSpy input(f.w.get(), &TFHk::showInputRequested);
    // Each of the three commands reads the panel back first and meets the same 95, so each adds an
    // error: 1 + 3 = 4 messages, no third protection and no signal.
    f.click("TBtnShMicro");
    f.click("TBtnRis");
    f.click("TBtnZam");
    QCOMPARE(f.model.ZashitaList.size(), std::size_t(2));
    QCOMPARE(diagram.count(), 0);
    QCOMPARE(input.count(), 0);
    QCOMPARE(f.messages.count(), 4);
  }

  void diagramAndInputCommands() {
    Fixture f;
    f.click("TBtnShPDE");
    QTest::keyClicks(f.fmch(), "75");
    QTest::keyClicks(f.edit("EdtZust"), "10");
    // Any value other than 1 would do; it shows that the command itself wrote the 1 checked below.
    f.model.LastForm = 3;
    QSignalSpy diagram(f.w.get(), &TFHk::showDiagramRequested);
    f.click("TBtnRis");
    QCOMPARE(diagram.count(), 1);
    QCOMPARE(int(f.model.LastForm), 1);
    // The panel was read back before the hand-over.
    const auto* s = static_cast<TShablonPDE*>(f.model.ZashitaList[0]->Stupeni[0].Stage.get());
    QCOMPARE(s->Zust, 10.0f);
    // The top panel's F м.ч. reaches the stage too, not only the protection record.
    QCOMPARE(s->Fmch, 75.0f);

    QSignalSpy input(f.w.get(), &TFHk::showInputRequested);
    // A value the command does not know: it reports this and sends no signal. With FlagATVL the
    // same command goes through, and no second message is expected.
    f.model.FlagAT = 7;
    f.w->findChild<QAction*>("MZam")->trigger();
    QCOMPARE(input.count(), 0);
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Неизвестное значение FlagAT")});
    f.model.FlagAT = FlagATVL;
    f.click("TBtnZam");
    QCOMPARE(input.count(), 1);
  }

  // "Настройки характеристик..." reads the panel back first and opens the
  // offset units dialog only when every value was accepted.
  void offsetUnitsDialogAfterReadBack() {
    Fixture f;
    f.click("TBtnShEllipse");
    QTest::keyClicks(f.edit("EdtZust"), "20");
    int opened = 0;
    // The click below does not return while the modal dialog is open, so the closing has to be
    // queued before it and run from the dialog's own event loop. If no such dialog is up, the call
    // does nothing and `opened` keeps its value.
    auto closeDialog = [&] {
      if (auto* d = qobject_cast<TFNastrHka*>(QApplication::activeModalWidget())) {
        ++opened;
        d->reject();
      }
    };
    QTimer::singleShot(0, closeDialog);
    f.click("TBtnNastrHk");
    QCOMPARE(opened, 1);
    const auto* s = static_cast<TShablonEllipse*>(f.model.ZashitaList[0]->Stupeni[0].Stage.get());
    QCOMPARE(s->Zust, 20.0f);

    // The field already holds "0", so typing gives "025", read as 25, which is not below the 20 in
    // EdtZust; the read-back refuses it and the dialog must stay shut.
    QTest::keyClicks(f.edit("EdtSm1"), "25");  // "025" >= Zust
    QTimer::singleShot(0, closeDialog);
    f.w->findChild<QAction*>("MNastrHk")->trigger();
    // No dialog ran an event loop this time, so the queued closeDialog is run here. It refers to
    // the local `opened` and must not be left to fire after the test returns.
    QCoreApplication::processEvents();
    QCOMPARE(opened, 1);
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(f.messages.entries[0].kind, MsgKind::Error);
  }

  void helpAndPictureSignals() {
    Fixture f;
    QSignalSpy help(f.w.get(), &TFHk::helpRequested);
    QSignalSpy picture(f.w.get(), &TFHk::savePictureRequested);
    f.click("TBtnHelp");
    f.click("TBtnShEllipse");
    f.w->findChild<QAction*>("MHelp")->trigger();
    f.click("TBtnSavePicture");
    QCOMPARE(help.count(), 2);
    // The topic follows the window's state at the moment of asking: 101 with nothing chosen, 122
    // once an ellipse is current.
    QCOMPARE(help.at(0).at(0).toInt(), 101);
    QCOMPARE(help.at(1).at(0).toInt(), 122);
    QCOMPARE(picture.count(), 1);
    QCOMPARE(picture.at(0).at(0).value<QWidget*>(), static_cast<QWidget*>(f.w.get()));
  }

  // The hints name the shortcut of the menu item.
  void toolButtonHints() {
    Fixture f;
    // Kept in toolbar order, because the loop below compares by position: a button added to the
    // bar needs its row at the same place here.
    const QList<QPair<const char*, QString>> hints = {
        {"TBtnOpen", "Открыть... (Ctrl+O)"},
        {"TBtnSave", "Сохранить (Ctrl+S)"},
        {"TBtnSaveAs", "Сохранить как... (Ctrl+Shift+S)"},
        {"TBtnSavePicture", "Сохранить картинку"},
        {"TBtnVigr", "Выгрузить характеристику"},
        {"TBtnShEllipse", "Выбрать окружность (эллипс)"},
        {"TBtnShPDE", "Выбрать четырехугольник ПДЭ"},
        {"TBtnShMicro", "Выбрать микропроцессорную характеристику"},
        {"TBtnAddStage", "Добавить ступень"},
        {"TBtnDelStage", "Удалить ступень"},
        {"TBtnNastrPrint", "Настройки печати..."},
        {"TBtnPrint", "Печать... (Ctrl+P)"},
        {"TBtnZam", "Замеры"},
        {"TBtnRis", "Диаграмма"},
        {"TBtnNastrHk", "Настройки характеристик..."},
        {"TBtnHelp", "Помощь"},
    };
    auto* bar = f.w->findChild<QToolBar*>("ToolBar");
    QList<QToolButton*> order;
    // Separators and other widgets on the bar fail the cast and are left out. The sizes are
    // compared before the loop, so that `order[i]` stays in range.
    for (QAction* a : bar->actions())
      if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) order << b;
    QCOMPARE(order.size(), hints.size());
    for (int i = 0; i < hints.size(); ++i) {
      QCOMPARE(order[i]->objectName(), QString::fromLatin1(hints[i].first));
      QCOMPARE(order[i]->toolTip(), hints[i].second);
      QVERIFY(!order[i]->icon().isNull());
    }
  }

  void topPanelLayout_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("caption");
    QTest::newRow("narrow") << 700 << QStringLiteral("Выбранные х-ки:");
    QTest::newRow("wide") << 1000 << QStringLiteral("Выбранные характеристики:");
  }
  void topPanelLayout() {
    QFETCH(int, width);
    QFETCH(QString, caption);
    QTemporaryDir dir;
    Model model;
    MessageRecorder messages;
    ScriptedDialogs dialogs;
    IniStore ini(dir.filePath("movarex.ini"));
    // The window takes its width from the store, so the value has to be written before the window
    // is constructed. This is why Fixture, which builds its window at once, is not used.
    ini.IniWriteInteger("FHk", "FWidth", width);
    TFHk w(model, ini, messages, dialogs);
    w.show();
    auto* lbl = w.findChild<QLabel*>("LblVibHki");
    auto* combo = w.findChild<QComboBox*>("CBoxVibHki");
    auto* lblFmch = w.findChild<QLabel*>("LblFmch");
    auto* fmch = w.findChild<QLineEdit*>("EdtFmch");
    QCOMPARE(lbl->text(), caption);
    // 177 wide, or as wide as the longest name needs in the window's font.
    QVERIFY(combo->width() >= 177);
    QVERIFY(combo->width() >= combo->fontMetrics().horizontalAdvance("99. 4-угольник микропроц."));
    QCOMPARE(fmch->width(), 57);
    // QRect::right() is x + width - 1, so the + 1 gives the first free pixel and the last number
    // is the gap. A label at x 8, 100 wide, has right() 107, and the combo box starts at 118.
    QCOMPARE(combo->x(), lbl->geometry().right() + 1 + 10);
    QCOMPARE(lblFmch->x(), combo->geometry().right() + 1 + 20);
    QCOMPARE(fmch->x(), lblFmch->geometry().right() + 1 + 10);
  }
};

QTEST_MAIN(TestHka)
#include "test_hka.moc"
