// The input window and the element choice: the choice and the switching
// rule through the shell, the settings strips, the refill of the window from
// a replaced model, the settings of section "Fvvod" and the command hooks.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/tempshell.h"
#include "core/messages.h"
#include "core/numtext.h"
#include "diagram/risettings.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/atscheme.h"
#include "ui/formgeometry.h"
#include "ui/stagepanel.h"
#include "ui/uhka.h"
#include "ui/uris.h"
#include "ui/zamertable.h"
#include "ui/uvibor.h"
#include "ui/uvvod.h"

namespace {

// A window over its own model, settings file and program folder.
struct Window {
  // Declared first so that it is destroyed last: the window writes its settings file on
  // destruction, and the folder must still exist then.
  QTemporaryDir dir;
  Model model;
  DiagramSettings settings;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  std::unique_ptr<IniStore> ini;
  // Declared last so that it goes first, while the model, the settings store and the recorders it
  // was built from are still alive.
  std::unique_ptr<TFvvod> w;

  // Sets up the program folder, the settings file and the element before the window is built. An
  // empty `iniText` writes no file, which gives a window with default settings.
  explicit Window(int flagAT, const QByteArray& iniText = QByteArray()) {
    model.ProgDir = dir.path();
    model.IniFileName = dir.filePath("movarex.ini");
    if (!iniText.isEmpty()) {
      // The file object ends with this block, which closes and flushes the file before IniStore
      // opens it below.
      QFile f(model.IniFileName);
      f.open(QIODevice::WriteOnly);
      f.write(iniText);
    }
    model.FlagAT = static_cast<std::uint8_t>(flagAT);
    ini = std::make_unique<IniStore>(model.IniFileName, &messages);
    // The tests use the measurement lists right after construction and nothing else here creates
    // them, so FlagAT has to be set before this line.
    w = std::make_unique<TFvvod>(model, settings, *ini, messages, dialogs);
  }
  // Both the type and the object name must match; otherwise the result is null, and most callers
  // use it without a check.
  template <typename T>
  T* child(const char* name) const {
    return w->findChild<T*>(QString::fromLatin1(name));
  }
  QRadioButton* rb(const char* name) const { return child<QRadioButton>(name); }
  QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
};

// Sends every character to `w`, even if the first one moves the focus to an editor; callers that
// type into a cell pass the new focus widget themselves. Cyrillic letters have no Latin-1 code, so
// they go as an unknown key that carries the letter as its text.
void TypeText(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 128)
      QTest::keyClick(w, c.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Runs `act` on the modal dialog that the next exec() opens.
void OnModal(std::function<void(QWidget*)> act) {
  // Call this before the action that opens the dialog: exec() blocks the caller, and the zero
  // timer fires inside its event loop. `act` is captured by value because it runs after this
  // function has returned. It has to close the dialog, or exec() does not come back.
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    // A failure here leaves only the lambda. The test is marked as failed, but the dialog stays
    // open and the calling test does not stop at this point.
    QVERIFY(modal);
    act(modal);
  });
}

// A started shell with its real windows, for the tests about switching between them; Window above
// is enough where only the input window matters.
struct ShellFixture : TempShell {
  ShellFixture() { start(); }
  Model& model() { return shell->model(); }
  // Null as long as the shell has no input window, which elementChoice relies on for the row
  // closed without a choice.
  TFvvod* input() const { return qobject_cast<TFvvod*>(shell->InputWindow()); }
  // "Замеры" of the characteristics window, with `button` ("BitBtnAT",
  // "BitBtnVL" or empty for closing) pressed in the element choice.
  void zamery(const char* button) {
    // The lambda keeps only the pointer, so the characters must stay alive until HkiZam() returns;
    // callers pass a literal or a local byte array.
    OnModal([button](QWidget* modal) {
      QCOMPARE(modal->windowTitle(), QStringLiteral("Выберите элемент"));
      // Tests the first character: an empty name means closing the dialog by its window instead of
      // pressing a button.
      if (*button)
        QTest::mouseClick(modal->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
      else
        modal->close();
    });
    // Runs the dialog to its end, so the choice is already made when zamery() returns.
    shell->HkiZam();
  }
  // Gives the first visible window in this fixed order, not the topmost one on the screen. It
  // names the window in front only while the shell keeps a single one of them visible.
  QWidget* front() const {
    for (QWidget* w : {static_cast<QWidget*>(&shell->hka()), shell->DiagramWindow(), shell->InputWindow()})
      if (w && w->isVisible()) return w;
    return nullptr;
  }
};

}  // namespace

// Tests on Window look at the input window alone, those on ShellFixture at its place among the
// other windows. A slot ending in `_data` supplies the rows of the slot it is named after, so the
// two must be renamed together.
class TestUvvod : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void elementChoice_data();
  void elementChoice();
  void switchingByLastForm_data();
  void switchingByLastForm();
  void commandHooks_data();
  void commandHooks();
  void printSettingsFromTheWindow();
  void printFromTheWindow();
  void openAsksAboutUnsavedWork_data();
  void openAsksAboutUnsavedWork();
  void hookThatFreesTheWindow();
  void fixedStripIsDisabled();
  void tableHasTheFocus();
  void keyboardThroughTheTable();
  void schemeBitmap();
  void schemeClicksDriveThePage();
  void circleSampleStyle_data();
  void circleSampleStyle();
  void coefficientEdits_data();
  void coefficientEdits();
  void coefficientPaste_data();
  void coefficientPaste();
  void kzamShownAndReadBack();
  void coefficientCheckedAtCalculation_data();
  void coefficientCheckedAtCalculation();
  void refillAtgSettings_data();
  void refillAtgSettings();
  void refillLineSettings();
  void atgParamsAsEntered_data();
  void atgParamsAsEntered();
  void padLists();
  void countDialogOnTheActivePage();
  void refillCellTexts();
  void settingsOfTheWindow();
  void lineLoadPointOnTheDiagram();
  void screenshots();
};

// ---------------------------------------------------------------- element choice

void TestUvvod::elementChoice_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("flagAT");
  // The last column doubles as the expected outcome: FlagATNone means that no window opens.
  QTest::newRow("АТГ") << "BitBtnAT" << int(FlagATATG);
  QTest::newRow("ВЛ") << "BitBtnVL" << int(FlagATVL);
  QTest::newRow("closed without a choice") << "" << int(FlagATNone);
}

void TestUvvod::elementChoice() {
  QFETCH(QString, button);
  QFETCH(int, flagAT);
  ShellFixture f;
  // A named copy, because zamery() keeps the raw pointer until the dialog has closed.
  const QByteArray name = button.toLatin1();
  f.zamery(name.constData());
  QCOMPARE(int(f.model().FlagAT), flagAT);
  TFvvod* w = f.input();
  if (flagAT == FlagATNone) {
    // Nothing opens; the characteristics window stays in front.
    QVERIFY(!w);
    QCOMPARE(f.front(), static_cast<QWidget*>(&f.shell->hka()));
    return;
  }
  QVERIFY(w);
  QCOMPARE(f.front(), static_cast<QWidget*>(w));
  QCOMPARE(int(f.model().LastForm), 1);
  QVERIFY(f.model().Zameri.Exist);
  QTabWidget* pages = w->PageControl();
  // Only the load page of the chosen element may be shown; the same caption stands on either one,
  // so the page index is checked as well.
  QCOMPARE(pages->isTabVisible(KindNagrATG), flagAT == FlagATATG);
  QCOMPARE(pages->isTabVisible(KindNagrVL), flagAT == FlagATVL);
  QCOMPARE(w->ActivePage(), flagAT == FlagATATG ? int(KindNagrATG) : int(KindNagrVL));
  QCOMPARE(pages->tabText(w->ActivePage()), QStringLiteral("Отстройка от нагр."));
  QVERIFY(w->windowTitle().startsWith(QStringLiteral("Ввод исходных данных ")));
  QCOMPARE(w->property("helpContext").toInt(), 141);
  // The load list of the element and the four others hold ten records.
  const int load = flagAT == FlagATATG ? KindNagrATG : KindNagrVL;
  for (int kind = 0; kind < TFvvod::PageCount; ++kind) {
    // The load list of the other element must stay empty, while the kinds from KindSZ on are
    // filled for both elements.
    const int expected = kind == load || kind >= KindSZ ? 10 : 0;
    QCOMPARE(int(f.model().Zameri.Count(kind)), expected);
  }
  // Ten records and the header row.
  QCOMPARE(w->Table(load)->RowCount(), 11);

  // The second "Замеры" asks nothing and shows the same window.
  w->close();
  QVERIFY(!w->isVisible());
  // No OnModal is armed here, so an element choice opened by mistake would block the test. Closing
  // only hid the window, hence the same pointer below.
  f.shell->HkiZam();
  QCOMPARE(f.input(), w);
  QVERIFY(w->isVisible());
}

// ---------------------------------------------------------------- switching

void TestUvvod::switchingByLastForm_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<int>("lastFormBefore");  // 1 opened from the characteristics, 3 from the diagram
  QTest::addColumn<int>("front");           // MainForm
  QTest::addColumn<int>("lastFormAfter");
  // "MHki" and "MRis" go to their own window whatever opened the input window. "MExit" goes back
  // to where it came from: 1 leads to the characteristics, 3 to the diagram. Afterwards LastForm
  // names the window shown, 1 or 2.
  QTest::newRow("Характеристики from hka") << "MHki" << 1 << int(MainForm::Hki) << 1;
  QTest::newRow("Характеристики from diagram") << "MHki" << 3 << int(MainForm::Hki) << 1;
  QTest::newRow("Диаграмма from hka") << "MRis" << 1 << int(MainForm::Diagram) << 2;
  QTest::newRow("Диаграмма from diagram") << "MRis" << 3 << int(MainForm::Diagram) << 2;
  QTest::newRow("Выход from hka") << "MExit" << 1 << int(MainForm::Hki) << 1;
  QTest::newRow("Выход from diagram") << "MExit" << 3 << int(MainForm::Diagram) << 2;
}

void TestUvvod::switchingByLastForm() {
  QFETCH(QString, command);
  QFETCH(int, lastFormBefore);
  QFETCH(int, front);
  QFETCH(int, lastFormAfter);
  ShellFixture f;
  f.zamery("BitBtnVL");
  TFvvod* w = f.input();
  QVERIFY(w);
  if (lastFormBefore == 3) {
    // Opened from the diagram window.
    w->close();
    // The diagram has to be in front before DiagramZam(), so that the input window is entered from
    // there and LastForm becomes 3.
    QVERIFY(f.shell->ShowForm(MainForm::Diagram));
    f.shell->DiagramZam();
    QCOMPARE(f.front(), static_cast<QWidget*>(w));
  }
  QCOMPARE(int(f.model().LastForm), lastFormBefore);
  // Cleared after the preparation, so that only the command under test can set it again.
  f.model().FlagModified = false;
  w->Action(command)->trigger();
  QVERIFY(!w->isVisible());
  QCOMPARE(f.front(), f.shell->Form(static_cast<MainForm>(front)));
  QCOMPARE(int(f.model().LastForm), lastFormAfter);
  // The switching commands calculate first and count as a change.
  QCOMPARE(f.model().FlagModified, command != "MExit");
  QCOMPARE(f.messages.count(), 0);
}

// ---------------------------------------------------------------- command hooks

void TestUvvod::commandHooks_data() {
  QTest::addColumn<QString>("command");
  // The numbers follow the order Open, Save, SaveAs in `all`; changing one list means changing the
  // other.
  QTest::addColumn<int>("hook");  // index into the hooks below
  QTest::newRow("Открыть...") << "MOpen" << 0;
  QTest::newRow("Сохранить") << "MSave" << 1;
  QTest::newRow("Сохранить как...") << "MSaveAs" << 2;
}

void TestUvvod::commandHooks() {
  QFETCH(QString, command);
  QFETCH(int, hook);
  ShellFixture f;
  f.zamery("BitBtnAT");
  TFvvod* w = f.input();
  QVERIFY(w);
  // With unsaved work "MOpen" would ask first, and this test is not about the question.
  f.model().FlagModified = false;

  // Without hooks every command does nothing, and nothing breaks.
  w->Action(command)->trigger();
  QCoreApplication::processEvents();
  QVERIFY(w->isVisible());

  // One list per hook, so that a command that reaches the wrong hook, or two of them, is noticed
  // as well.
  QList<QWidget*> calls[3];
  TShell::CommandHooks& h = f.shell->Hooks();
  std::function<void(QWidget*)>* all[] = {&h.Open, &h.Save, &h.SaveAs};
  // `i` is copied because the loop variable is gone when the hook runs; `calls` is a local of this
  // test and outlives the triggers below.
  for (int i = 0; i < 3; ++i) *all[i] = [&calls, i](QWidget* from) { calls[i] << from; };
  w->Action(command)->trigger();
  // The hook may run only after the window's handler has returned, so the event loop gets a turn
  // before the calls are counted.
  QCoreApplication::processEvents();
  for (int i = 0; i < 3; ++i) QCOMPARE(calls[i].size(), i == hook ? 1 : 0);
  QCOMPARE(calls[hook].first(), static_cast<QWidget*>(w));
}

void TestUvvod::printSettingsFromTheWindow() {
  ShellFixture f;
  f.zamery("BitBtnVL");
  TFvvod* w = f.input();
  QString title;
  QWidget* owner = nullptr;
  // The lambda only records what it sees and closes the dialog; the comparisons stay outside,
  // where a failure ends the test itself.
  OnModal([&title, &owner](QWidget* modal) {
    title = modal->windowTitle();
    owner = modal->parentWidget();
    modal->close();
  });
  w->Action(QStringLiteral("MNastrPrint"))->trigger();
  QCoreApplication::processEvents();
  QCOMPARE(title, QStringLiteral("Настройки печати"));
  // The dialog must belong to the input window, not to the window that opened it.
  QCOMPARE(owner, static_cast<QWidget*>(w));
  QVERIFY(w->isVisible());
}

void TestUvvod::printFromTheWindow() {
  ShellFixture f;
  f.zamery("BitBtnVL");
  TFvvod* w = f.input();
  auto* r = static_cast<TZamerNagrVL*>(f.model().Zameri.At(KindNagrVL, 0));
  r->U = 110;
  r->P = 300;
  r->Q = 400;
  // Calculated before printing, so that the first load record has its results. This is the 110,
  // 300, 400 point worked out in lineLoadPointOnTheDiagram.
  w->Calculate();
  const QString pdf = f.dir.filePath("vvod.pdf");
  // The scripted dialogs supply the answer and the file name, so the result ends up in the test's
  // own folder.
  f.dialogs.printAnswers = {true};
  f.dialogs.printFile = pdf;
  w->Action(QStringLiteral("MPrint"))->trigger();
  QCoreApplication::processEvents();
  QCOMPARE(f.messages.texts(), QStringList());
  // Only a non-empty file is asked for; the contents are not looked at here.
  QVERIFY(QFileInfo(pdf).size() > 0);
  QVERIFY(w->isVisible());
}

void TestUvvod::openAsksAboutUnsavedWork_data() {
  QTest::addColumn<bool>("modified");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("opens");
  QTest::newRow("unchanged") << false << int(MsgNone) << true;
  // The question is whether to cancel the opening, so Yes keeps the work and No goes on to the
  // hook. The answers are easy to swap by mistake.
  QTest::newRow("changed, Yes keeps everything") << true << int(MsgYes) << false;
  QTest::newRow("changed, No opens") << true << int(MsgNo) << true;
}

void TestUvvod::openAsksAboutUnsavedWork() {
  QFETCH(bool, modified);
  QFETCH(int, answer);
  QFETCH(bool, opens);
  ShellFixture f;
  f.zamery("BitBtnVL");
  int opened = 0;
  f.shell->Hooks().Open = [&opened](QWidget*) { ++opened; };
  f.model().FlagModified = modified;
  f.messages.clear();
  // An answer is scripted only where a question is expected.
  if (answer != MsgNone) f.messages.answers = {static_cast<MsgButton>(answer)};
  f.input()->MOpenClick();
  QCoreApplication::processEvents();
  QCOMPARE(opened, opens ? 1 : 0);
  // Counted for unchanged work too: there the hook must run without any question.
  QCOMPARE(f.messages.count(), modified ? 1 : 0);
  if (modified) {
    QCOMPARE(f.messages.entries[0].kind, MsgKind::Warning);
    QCOMPARE(f.messages.entries[0].buttons, int(MsgYes | MsgNo));
    QCOMPARE(f.messages.entries[0].text, QStringLiteral("Вы не записали результаты работы!") +
                                             QChar(13) + QStringLiteral("Отменить открытие файла?"));
  }
  // Neither answer clears the mark. Even after No the command itself leaves it alone, since the
  // hook here does nothing with the model.
  QCOMPARE(f.model().FlagModified, modified);
}

void TestUvvod::hookThatFreesTheWindow() {
  // An open that brings another element frees the input window from within
  // the hook; the window's handler has returned by then.
  ShellFixture f;
  f.zamery("BitBtnAT");
  // A QPointer turns null when the window is destroyed, which makes the check below possible
  // without touching freed memory.
  QPointer<TFvvod> w = f.input();
  f.shell->Hooks().Open = [&f](QWidget* from) {
    QCOMPARE(from, f.shell->InputWindow());
    // The window that sent the command is freed here, so nothing may use `from` or the window
    // afterwards. The characteristics window is then shown to have something in front.
    f.shell->FreeInputWindow();
    f.shell->ShowForm(MainForm::Hki);
  };
  // Prevents the question about unsaved work, so the hook is reached directly.
  f.model().FlagModified = false;
  w->Action(QStringLiteral("MOpen"))->trigger();
  QCoreApplication::processEvents();
  QVERIFY(!w);
  // The lists go together with the window that filled them.
  QVERIFY(!f.model().Zameri.Exist);
  QCOMPARE(f.front(), static_cast<QWidget*>(&f.shell->hka()));
}

// ---------------------------------------------------------------- strips

// At every show and after a page change the active page's table has the
// keyboard focus, so typed digits go into its current cell.
void TestUvvod::tableHasTheFocus() {
  Window f(FlagATVL);
  f.w->resize(900, 650);
  f.w->show();
  // focusWidget() reports a widget only in the active window, so the window is activated and
  // waited for before any check.
  QApplication::setActiveWindow(f.w.get());
  QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.w->Table(KindNagrVL)));
  // The Kind constants serve as tab indexes too: a page and its record list share one number.
  f.w->findChild<QTabWidget*>()->setCurrentIndex(KindKZ);
  TZamerTable* kz = f.w->Table(KindKZ);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(kz));
  QTest::keyClick(kz, '7');
  // The digit opened an editor inside the table and moved the focus there, so Return goes to the
  // focus widget, not to `kz`. It stores the text as U of the first record.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(f.model.Zameri.At(KindKZ, 0)->U, 7.0f);

  // The focus is put into another edit first; otherwise the last check could pass on a focus that
  // simply stayed where it was.
  f.edit("EdtKzz")->setFocus();
  f.w->hide();
  f.w->show();
  QApplication::setActiveWindow(f.w.get());
  QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(kz));
}

// In the window, Tab walks a table's row through every column, "Вид"
// included, and leaves the table from the comment; the comment's editor
// keeps Home and Left for its caret.
void TestUvvod::keyboardThroughTheTable() {
  Window f(FlagATVL);
  f.w->resize(900, 650);
  f.w->show();
  QApplication::setActiveWindow(f.w.get());
  QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
  f.w->findChild<QTabWidget*>()->setCurrentIndex(KindKZ);
  TZamerTable* kz = f.w->Table(KindKZ);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(kz));
  QCOMPARE(kz->CurrentCol(), 2);
  QList<int> cols;
  for (int i = 0; i < 8; ++i) {
    // The target is looked up again for every key, because an editor in a cell may hold the focus
    // instead of the table.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    cols << kz->CurrentCol();
  }
  // Eight steps from column 2 end at column 10, the comment. A skipped column would shift the
  // whole list.
  QCOMPARE(cols, (QList<int>{3, 4, 5, 6, 7, 8, 9, 10}));
  // The first letter goes to the table and opens the editor. The text then grows as "b", "bc",
  // after Home "abc", and after End and Left "ab-c". If the table took Home or Left for itself,
  // the letters would land elsewhere.
  TypeText(kz, QStringLiteral("b"));
  TypeText(QApplication::focusWidget(), QStringLiteral("c"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
  TypeText(QApplication::focusWidget(), QStringLiteral("a"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  TypeText(QApplication::focusWidget(), QStringLiteral("-"));
  auto* le = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  // The focus must be on a line edit inside the table, which shows that the keys above edited the
  // cell and did not move the selection.
  QVERIFY(le && kz->isAncestorOf(le));
  QCOMPARE(le->text(), QStringLiteral("ab-c"));
  QTest::keyClick(le, Qt::Key_Tab);
  QWidget* next = QApplication::focusWidget();
  // Tab in the last column leaves the table altogether, and the check below shows that the comment
  // was stored on the way out.
  QVERIFY(next && next != kz && !kz->isAncestorOf(next));
  QCOMPARE(f.model.Zameri.At(KindKZ, 0)->Comment, QStringLiteral("ab-c"));
  QCOMPARE(f.messages.count(), 0);
}

void TestUvvod::fixedStripIsDisabled() {
  Window atg(FlagATATG);
  auto* fix = atg.child<QPushButton>("SpBtnFix");
  // The groups that one press of the button must disable together and a second press must enable
  // again.
  const char* fixedOnAtg[] = {"GroupBox1", "GroupBox2", "GroupBoxATG"};
  QTest::mouseClick(fix, Qt::LeftButton);
  QVERIFY(fix->isChecked());
  for (const char* g : fixedOnAtg) QVERIFY2(!atg.child<QGroupBox>(g)->isEnabled(), g);
  // The scheme button is checked separately, since it too must not change a fixed configuration.
  QVERIFY(!atg.child<QPushButton>("BtnShZam")->isEnabled());
  QTest::mouseClick(fix, Qt::LeftButton);
  QVERIFY(!fix->isChecked());
  for (const char* g : fixedOnAtg) QVERIFY2(atg.child<QGroupBox>(g)->isEnabled(), g);
  QVERIFY(atg.child<QPushButton>("BtnShZam")->isEnabled());

  Window vl(FlagATVL);
  // The line element has its own button and its own groups, so the rule is checked a second time
  // for them.
  auto* fixVL = vl.child<QPushButton>("SpBtnFix_VL");
  QTest::mouseClick(fixVL, Qt::LeftButton);
  QVERIFY(!vl.child<QGroupBox>("GroupBox3")->isEnabled());
  QVERIFY(!vl.child<QGroupBox>("GroupBox4")->isEnabled());
  QTest::mouseClick(fixVL, Qt::LeftButton);
  QVERIFY(vl.child<QGroupBox>("GroupBox3")->isEnabled());
  QVERIFY(vl.child<QGroupBox>("GroupBox4")->isEnabled());
}

void TestUvvod::schemeBitmap() {
  // "Kts.bmp" is there, "Ktv.bmp" is missing.
  Window f(FlagATATG);
  QImage kts(161, 153, QImage::Format_RGB32);
  // A plain red picture is recognised by one pixel in its middle: 161 by 153 has its centre at
  // (80, 76).
  kts.fill(Qt::red);
  QVERIFY(kts.save(f.dir.filePath("Kts.bmp"), "BMP"));
  auto* shown = f.child<QLabel>("ImageShZam");
  auto picture = [shown] { return shown->pixmap().toImage(); };

  // The flag is set to match the file loaded next, so that the button click below starts from the
  // medium scheme and switches to the high one.
  f.model.Zameri.FlagShZam = ShZamKtMedium;
  f.w->LoadSchemeBitmap(QStringLiteral("Kts.bmp"));
  QCOMPARE(picture().pixelColor(80, 76), QColor(Qt::red));

  // Reset because the click itself must count as a change.
  f.model.FlagModified = false;
  f.w->BtnShZamClick();
  QCOMPARE(int(f.model.Zameri.FlagShZam), int(ShZamKtHigh));
  QVERIFY(f.model.FlagModified);
  // The missing file is written into the picture: white with dark text in
  // the two lines at y 10 and 40, nothing below.
  const QImage missing = picture();
  QCOMPARE(missing.size(), QSize(161, 153));
  // Counts dark pixels in the rows from `top` up to but not including `bottom`. Text is recognised
  // only as ink in the expected bands, which keeps the test independent of the font.
  auto inkIn = [&missing](int top, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < missing.width(); ++x) ink += qGray(missing.pixel(x, y)) < 128;
    return ink;
  };
  QVERIFY(inkIn(10, 30) > 20);
  QVERIFY(inkIn(40, 60) > 20);
  // Nothing may be drawn below the two lines, so leftovers of the red picture or a third line
  // would fail; pure red has a grey value below 128 and counts as ink.
  QCOMPARE(inkIn(70, 153), 0);

  // The second click goes back to the file that exists, so the error text must give way to the
  // picture.
  f.w->BtnShZamClick();
  QCOMPARE(int(f.model.Zameri.FlagShZam), int(ShZamKtMedium));
  QCOMPARE(picture().pixelColor(80, 76), QColor(Qt::red));
  QCOMPARE(f.messages.count(), 0);
}

void TestUvvod::schemeClicksDriveThePage() {
  Window f(FlagATATG);
  // Does the work of the first show by a direct call, so the page is set up before the first
  // click.
  f.w->RunFirstShow();
  ZamerLists& z = f.model.Zameri;
  TAtScheme* scheme = f.w->SchemePicture();
  auto click = [scheme](int x, int y) { QTest::mouseClick(scheme, Qt::LeftButton, {}, QPoint(x, y)); };
  // isHidden() reads the widget's own state and works without the window on the screen, where
  // isVisible() would be false for every child.
  auto shown = [&f](const char* name) { return !f.child<QWidget>(name)->isHidden(); };
  // Both transformers on the HV side: no parameters, no both-sides choice.
  QCOMPARE(int(z.FlagSum), 42);
  QVERIFY(!shown("GroupBoxATG"));
  QVERIFY(!shown("RBUobe"));

  // The current transformer to the MV lead: all three parameters, and the
  // load may be given on both sides.
  f.model.FlagModified = false;
  // The position in the picture decides which transformer is moved and where. The clicks go
  // through the mouse events, so a changed drawing needs new coordinates here.
  click(90, 150);
  QCOMPARE(int(z.FlagTT), int(TTMediumLead));
  QCOMPARE(int(z.FlagSum), 43);
  QVERIFY(f.model.FlagModified);
  for (const char* name : {"GroupBoxATG", "EdtKt", "EdtXv", "EdtXs", "RBUobe"}) QVERIFY2(shown(name), name);

  QTest::mouseClick(f.rb("RBUobe"), Qt::LeftButton);
  // The side choice alone takes the code from 43 to 63, and the load table grows from 11 to 14
  // columns for the values of the second side.
  QCOMPARE(int(z.FlagSum), 63);
  QCOMPARE(f.w->Table(KindNagrATG)->ColCount(), 14);
  QVERIFY(shown("EdtKt"));
  QVERIFY(!shown("EdtXv"));
  QVERIFY(!shown("EdtXs"));

  // The voltage transformer to the LV bus ends the both-sides choice.
  click(17, 100);
  QCOMPARE(int(z.FlagTN), int(TNLowBus));
  // Once the both-sides choice disappears, a checked but hidden button would leave a state that
  // cannot be seen. The choice therefore falls back to "RBUv", and code and columns follow.
  QVERIFY(f.rb("RBUv")->isChecked());
  QVERIFY(!shown("RBUobe"));
  QCOMPARE(int(z.FlagSum), 51);
  QCOMPARE(f.w->Table(KindNagrATG)->ColCount(), 11);

  // While fixed, clicks change nothing.
  QTest::mouseClick(f.child<QPushButton>("SpBtnFix"), Qt::LeftButton);
  // Kept for a comparison pixel by pixel, so even a marker that moves without a change of the
  // flags is found.
  const QImage before = scheme->Picture();
  click(90, 17);
  // The handler is also called directly, past the picture, because it must respect the fixed state
  // by itself.
  f.w->ImageMouseUp(90, 183);
  QCOMPARE(int(z.FlagTN), int(TNLowBus));
  QCOMPARE(int(z.FlagSum), 51);
  QCOMPARE(scheme->Picture(), before);
  QCOMPARE(f.messages.count(), 0);
}

void TestUvvod::circleSampleStyle_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<bool>("clickedChanges");
  QTest::addColumn<bool>("othersChange");
  // The three buttons differ in reach: only the clicked sample, every sample, or none.
  QTest::newRow("Да") << "BitBtnYes" << true << false;
  QTest::newRow("Для всех") << "BitBtnAll" << true << true;
  QTest::newRow("Отмена") << "BitBtnCancel" << false << false;
}

void TestUvvod::circleSampleStyle() {
  QFETCH(QString, button);
  QFETCH(bool, clickedChanges);
  QFETCH(bool, othersChange);
  Window f(FlagATVL);
  // Renders the sample as an image, so the test sees what is drawn and not only the stored width.
  auto sample = [&f](int page) { return f.w->CircleSample(page)->pixmap().toImage(); };
  const QImage detuning = sample(KindKZ), swings = sample(KindAhK);
  f.model.FlagModified = false;
  // Armed before the click on the sample, which opens the dialog and returns only when it has
  // closed.
  OnModal([button](QWidget* modal) {
    // The width starts at 1, so 5 gives a visibly different circle. It is set in all rows, so
    // Cancel has something to throw away.
    modal->findChild<QSpinBox*>(QStringLiteral("SpnEdtWidth"))->setValue(5);
    QTest::mouseClick(modal->findChild<QPushButton*>(button), Qt::LeftButton);
  });
  QTest::mouseClick(f.w->CircleSample(KindKZ), Qt::LeftButton);
  QCOMPARE(int(f.model.Zameri.ZamerListParams[KindKZ].OkrWidth), clickedChanges ? 5 : 1);
  QCOMPARE(sample(KindKZ) != detuning, clickedChanges);
  // The swings page stands for the samples that were not clicked.
  QCOMPARE(sample(KindAhK) != swings, othersChange);
  QCOMPARE(f.model.FlagModified, clickedChanges);
}

void TestUvvod::coefficientEdits_data() {
  QTest::addColumn<QString>("edit");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("text");
  QTest::newRow("K зам. decimal comma") << "EdtKza" << "1,5" << "1.5";
  // Comma, slash and the Cyrillic letters б and ю are all taken as a decimal point. In "2б5ю" the
  // first letter gives "2.", the digit "2.5", and ю is dropped as a second separator.
  QTest::newRow("K зам. Cyrillic б and ю") << "EdtKza" << "2б5ю" << "2.5";
  QTest::newRow("K зам. takes no minus") << "EdtKza" << "-2" << "2";
  QTest::newRow("K зам. drops letters") << "EdtKza" << "1x2" << "12";
  QTest::newRow("K зам. five characters") << "EdtKza" << "1234567" << "12345";
  QTest::newRow("Кт takes no minus") << "EdtKt" << "-3" << "3";
  QTest::newRow("Xв is signed") << "EdtXv" << "-12.5" << "-12.5";
  QTest::newRow("Хс is signed") << "EdtXs" << "-0/7" << "-0.7";
  QTest::newRow("К самоз. takes no minus") << "EdtKsz" << "-1,2" << "1.2";
  QTest::newRow("Хс takes one separator") << "EdtXs" << "1.2.3" << "1.23";
  // The second comma is dropped but the digit after it is kept, so "1,2,5" becomes "1.25".
  QTest::newRow("K зам. one separator, comma") << "EdtKza" << "1,2,5" << "1.25";
}

// A paste into a coefficient edit is a number as a whole, or it is refused
// with the message of its caption and the edit keeps its text.
void TestUvvod::coefficientPaste_data() {
  QTest::addColumn<QString>("edit");
  QTest::addColumn<QString>("clip");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("message");
  QTest::newRow("Xв exponent") << "EdtXv" << "1.5e3" << "1.5e3" << "";
  // A trailing line break, as copied from a table cell, is removed and the comma becomes a point.
  QTest::newRow("Хс decimal comma") << "EdtXs" << "-0,75\n" << "-0.75" << "";
  // A readable number, but this edit takes no minus. The message is therefore the one about
  // negative values and not the one about unreadable ones.
  QTest::newRow("К самоз. negative") << "EdtKsz" << "-40" << "7"
                                     << StagePanel::NonNegativeText(QStringLiteral("К самоз. ="));
  QTest::newRow("Кт with a unit") << "EdtKt" << "2 о.е." << "7"
                                  << StagePanel::InvalidValueText(QStringLiteral("Кт ="),
                                                                  QStringLiteral("2 о.е."));
  // Seven characters do not fit into five. The paste is refused as a whole, since a shortened
  // number would look valid and be wrong.
  QTest::newRow("K зам. too long") << "EdtKza" << "1.23456" << "7"
                                   << StagePanel::InvalidValueText(QStringLiteral("K зам. ="),
                                                                   QStringLiteral("1.23456"));
}

void TestUvvod::coefficientPaste() {
  QFETCH(QString, edit);
  QFETCH(QString, clip);
  QFETCH(QString, text);
  QFETCH(QString, message);
  Window f(FlagATATG);
  QLineEdit* e = f.edit(edit.toLatin1().constData());
  QVERIFY(e);
  e->setText(QStringLiteral("7"));
  // With everything selected an accepted paste replaces the 7, so a remaining "7" can only mean
  // that the paste was refused.
  e->selectAll();
  QApplication::clipboard()->setText(clip);
  // The paste goes in by the keyboard shortcut, the way a user does it, and not by setting the
  // text.
  QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(e->text(), text);
  QCOMPARE(f.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

void TestUvvod::coefficientEdits() {
  QFETCH(QString, edit);
  QFETCH(QString, typed);
  QFETCH(QString, text);
  Window f(FlagATATG);
  QLineEdit* e = f.edit(edit.toLatin1().constData());
  QVERIFY(e);
  e->clear();
  // Reset after clear(), so that the mark checked at the end can come only from the typing.
  f.model.FlagModified = false;
  TypeText(e, typed);
  QCOMPARE(e->text(), text);
  QVERIFY(f.model.FlagModified);
}

// "Расчет" with a coefficient edit that cannot be read, or K зам. below 1:
// a message names it, the focus is on it, and nothing is calculated.
void TestUvvod::coefficientCheckedAtCalculation_data() {
  QTest::addColumn<int>("page");     // the K зам. edit of this page, or -1
  QTest::addColumn<QString>("edit");  // else the edit of this name
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("message");
  const QString again = QStringLiteral("\rВводите внимательнее!");
  // The lower limit is 1, and the message repeats the caption with the value. The row with "1"
  // below checks that the limit itself is accepted.
  QTest::newRow("K зам. below 1") << int(KindKZ) << "" << "0.5"
                                  << QStringLiteral("Величина может принимать значения не меньше 1 "
                                                    "\rK зам. =0.5") + again;
  QTest::newRow("K зам. no number") << int(KindSZ) << "" << "."
                                    << StagePanel::InvalidValueText(QStringLiteral("K зам. ="), ".");
  // This edit is found by name and has no page number in the row; the test expects it on the page
  // KindSZ.
  QTest::newRow("К самоз. no number") << -1 << "EdtKsz" << "."
                                      << StagePanel::InvalidValueText(QStringLiteral("К самоз. ="), ".");
  QTest::newRow("K зам. of 1 is good") << int(KindKZ) << "" << "1" << "";
}

void TestUvvod::coefficientCheckedAtCalculation() {
  QFETCH(int, page);
  QFETCH(QString, edit);
  QFETCH(QString, text);
  QFETCH(QString, message);
  Window f(FlagATVL);
  f.w->show();
  // The window has to be on the screen, because the test checks the focus after the message.
  QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
  QLineEdit* e = page >= 0 ? f.w->KzamEdit(page) : f.edit(edit.toLatin1().constData());
  QVERIFY(e);
  // setText() bypasses the key filter, so the edit can hold a text that is refused only when the
  // calculation reads it.
  e->setText(text);
  // Another page is brought to the front first. The failed calculation must then switch to the
  // page with the bad edit by itself, or the focus would go to a field that cannot be seen.
  f.w->PageControl()->setCurrentIndex(KindNagrVL);
  f.messages.clear();
  f.w->Action(QStringLiteral("MRas"))->trigger();
  QCOMPARE(f.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
  if (message.isEmpty()) return;
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e));
  QCOMPARE(f.w->PageControl()->currentIndex(), page >= 0 ? page : int(KindSZ));
}

void TestUvvod::kzamShownAndReadBack() {
  Window f(FlagATVL);
  ZamerLists& z = f.model.Zameri;
  // The model holds the part above 1, the edit the whole coefficient: 0.25 is shown as 1.25, and
  // the calculation subtracts the 1 again when it reads the edit.
  z.ZamerListParams[KindSZ].Kzam = 0.25f;
  f.w->ShowKzamEdits();
  // Shown as 1 + 0.25. The other pages hold 0 and therefore show a plain "1".
  QCOMPARE(f.w->KzamEdit(KindSZ)->text(), QStringLiteral("1.25"));
  for (int page : {int(KindNagrVL), int(KindKZ), int(KindAhK)})
    QCOMPARE(f.w->KzamEdit(page)->text(), QStringLiteral("1"));
  // A "1" left unchanged is a coefficient of 1: Kzam 0 after the calculation.
  f.w->Calculate();
  QCOMPARE(z.ZamerListParams[KindNagrVL].Kzam, 0.0f);
  QCOMPARE(z.ZamerListParams[KindSZ].Kzam, 0.25f);
}

// ---------------------------------------------------------------- refill

void TestUvvod::refillAtgSettings_data() {
  QTest::addColumn<int>("flagSum");
  QTest::addColumn<int>("flagShZam");
  QTest::addColumn<QString>("side");  // radio button checked afterwards
  QTest::addColumn<QString>("form");
  QTest::addColumn<QString>("filled");  // which of Kt, Xv, Xs get their values
  // Codes 50 and 61 stand here twice, because the parameters shown there also depend on the
  // scheme.
  const struct {
    int code;
    const char* side;
    const char* filled;
    int shZam;
  } rows[] = {
      {42, "RBUv", "", 1},     {43, "RBUv", "KtXvXs", 1}, {46, "RBUv", "KtXvXs", 1},
      {47, "RBUv", "KtXvXs", 1}, {50, "RBUv", "Xv", 1},   {50, "RBUv", "KtXv", 2},
      {51, "RBUv", "KtXvXs", 1}, {52, "RBUs", "KtXvXs", 1}, {53, "RBUs", "KtXvXs", 1},
      {56, "RBUs", "KtXvXs", 1}, {57, "RBUs", "", 1},     {60, "RBUs", "KtXvXs", 1},
      {61, "RBUs", "KtXs", 1}, {61, "RBUs", "Xs", 2},     {63, "RBUobe", "Kt", 1},
      {66, "RBUobe", "Kt", 2},
  };
  // Every row runs in both load forms. Adding 100 to the code selects "RBIFU", so 43 becomes 143
  // with the same side and the same parameters.
  for (int form : {0, 100})
    for (const auto& r : rows) {
      const int code = r.code + form;
      // The scheme is part of the row name, as the code alone would name two rows alike.
      QTest::addRow("%d scheme %d", code, r.shZam)
          << code << r.shZam << QString::fromLatin1(r.side)
          << QString::fromLatin1(form ? "RBIFU" : "RBPQU") << QString::fromLatin1(r.filled);
    }
}

void TestUvvod::refillAtgSettings() {
  QFETCH(int, flagSum);
  QFETCH(int, flagShZam);
  QFETCH(QString, side);
  QFETCH(QString, form);
  QFETCH(QString, filled);
  Window f(FlagATATG);
  // Start from the other side and form, so that every check is a change.
  f.rb(form == "RBPQU" ? "RBIFU" : "RBPQU")->setChecked(true);
  // For "RBUs" the test starts from "RBUv", for the other two from "RBUs".
  f.rb(side == "RBUs" ? "RBUv" : "RBUs")->setChecked(true);
  ZamerLists& z = f.model.Zameri;
  z.FlagSum = static_cast<std::uint8_t>(flagSum);
  z.FlagShZam = static_cast<std::uint8_t>(flagShZam);
  z.Xv = 12.5f;
  z.Xs = -3.25f;
  // KtEntered is the value as typed and Kt its reciprocal, 1 / 2 = 0.5. Showing the wrong one
  // would give "0.5" in the edit.
  z.KtEntered = 2.0f;
  z.Kt = 0.5f;  // the working reciprocal is never shown
  // The button changes above may have set the mark; the refill has to set it again by itself.
  f.model.FlagModified = false;
  f.w->RefillAtgSettings();

  QCOMPARE(f.messages.count(), 0);
  QVERIFY(f.rb(side.toLatin1().constData())->isChecked());
  QVERIFY(f.rb(form.toLatin1().constData())->isChecked());
  QCOMPARE(int(z.FlagSum), flagSum);  // recomputed from the decoded parts
  // The hundreds of the code are the load form: 143 gives 100, 43 gives 0.
  QCOMPARE(int(z.FlagNagrVid), flagSum >= 100 ? 100 : 0);
  QVERIFY(f.model.FlagModified);
  // Giving the load on both sides needs three more columns than one side.
  QCOMPARE(f.w->Table(KindNagrATG)->ColCount(), side == "RBUobe" ? 14 : 11);
  // Every edit holds its stored value, also those the scheme hides (the
  // `filled` ones are those it shows): a hidden blank edit would be read back
  // as no value and lose the parameter at the next save.
  Q_UNUSED(filled);
  QCOMPARE(f.edit("EdtKt")->text(), QStringLiteral("2"));
  QCOMPARE(f.edit("EdtXv")->text(), QStringLiteral("12.5"));
  QCOMPARE(f.edit("EdtXs")->text(), QStringLiteral("-3.25"));
  // The loaded configuration is fixed against stray clicks.
  QVERIFY(f.child<QPushButton>("SpBtnFix")->isChecked());
  QVERIFY(!f.child<QGroupBox>("GroupBox1")->isEnabled());
}

void TestUvvod::atgParamsAsEntered_data() {
  QTest::addColumn<QString>("kt");
  QTest::addColumn<QString>("xv");
  QTest::addColumn<QString>("xs");
  QTest::newRow("four decimals") << "2.2222" << "12.345" << "-3.1416";
  QTest::newRow("ordinary") << "2" << "40" << "0.5";
}

// What "Расчет" read from "Кт =", "Xв =", "Хс =" comes back into the edits as
// typed (a file opened later shows these values), and the next calculation
// gives the very same point.
void TestUvvod::atgParamsAsEntered() {
  QFETCH(QString, kt);
  QFETCH(QString, xv);
  QFETCH(QString, xs);
  Window f(FlagATATG);
  ZamerLists& z = f.model.Zameri;
  // Set before the first show, which works out the code from it. At 43 all three parameters are
  // shown, so each of them is covered by this test.
  z.FlagTT = TTMediumLead;
  f.w->show();
  QCOMPARE(int(z.FlagSum), 43);
  auto* a = static_cast<TZamerNagrATG*>(z.At(KindNagrATG, 0));
  a->U = 220, a->P = 100, a->Q = 50;
  f.edit("EdtKt")->setText(kt);
  f.edit("EdtXv")->setText(xv);
  f.edit("EdtXs")->setText(xs);
  f.w->Calculate();
  QVERIFY(a->Calculated);
  // Copied before the second calculation, which overwrites the results in the same record.
  const float r = a->R, x = a->X;
  // Compared with the parsed text and not with 1 / Kt, since going through the reciprocal could
  // lose the last digits of a value such as 2.2222.
  QCOMPARE(z.KtEntered, ParseFloatText(kt).value);

  // Emptied so that the texts below must come from the model and not from what is still in the
  // edits.
  for (const char* e : {"EdtKt", "EdtXv", "EdtXs"}) f.edit(e)->clear();
  f.w->ShowAtgParamEdits();
  QCOMPARE(f.edit("EdtKt")->text(), kt);
  QCOMPARE(f.edit("EdtXv")->text(), xv);
  QCOMPARE(f.edit("EdtXs")->text(), xs);
  f.w->Calculate();
  // Entering the shown texts again must not move the point, so repeated save, open and calculate
  // steps cannot make it drift.
  QCOMPARE(a->R, r);
  QCOMPARE(a->X, x);
  QCOMPARE(f.messages.count(), 0);
}

void TestUvvod::refillLineSettings() {
  Window f(FlagATVL);
  ZamerLists& z = f.model.Zameri;
  // Only the model is changed here, as after opening a file; the controls learn of it through the
  // refill alone.
  z.FlagNapr = NaprIntoNetwork;
  z.FlagNagrVid = NagrVidUIF;
  f.w->RefillLineSettings();
  QVERIFY(f.rb("RBinSet")->isChecked());
  QVERIFY(f.rb("RBIFU_VL")->isChecked());
  QVERIFY(f.child<QPushButton>("SpBtnFix_VL")->isChecked());
  QVERIFY(!f.child<QGroupBox>("GroupBox4")->isEnabled());
  // Records in form 1 follow the load form.
  QCOMPARE(z.At(KindNagrVL, 0)->PriznakText, QStringLiteral("U,I,F"));

  // A wrong code leaves the autotransformer controls as they were.
  Window atg(FlagATATG);
  // 44 is not among the codes the refill accepts. Xv gets a value so that a refill that goes on
  // after the message would show up in the edit.
  atg.model.Zameri.FlagSum = 44;
  atg.model.Zameri.Xv = 1.0f;
  atg.w->RefillAtgSettings();
  QCOMPARE(atg.messages.texts(), QStringList{QStringLiteral("Неверное значение FlagSum")});
  QVERIFY(atg.rb("RBUv")->isChecked());
  QVERIFY(atg.edit("EdtXv")->text().isEmpty());
}

void TestUvvod::padLists() {
  Window f(FlagATVL);
  ZamerLists& z = f.model.Zameri;
  while (z.Count(KindSZ) > 3) z.RemoveLast(KindSZ);
  while (z.Count(KindKZ) < 25) z.AppendNew(KindKZ);
  // The autotransformer list of a line file stays as it is, with its rows.
  for (int i = 0; i < 12; ++i) z.AppendNew(KindNagrATG);
  // Short lists are filled up to ten and longer ones are not cut: 3 becomes 10, while 25 stays 25.
  // The records were changed past the tables, so this call also has to bring the row counts into
  // line.
  f.w->PadLists();
  QCOMPARE(int(z.Count(KindSZ)), 10);
  // The last appended record already carries the label of its kind.
  QCOMPARE(z.At(KindSZ, 9)->PriznakText, QStringLiteral("Самоз."));
  QCOMPARE(f.w->Table(KindSZ)->RowCount(), 11);
  QCOMPARE(int(z.Count(KindKZ)), 25);
  QCOMPARE(f.w->Table(KindKZ)->RowCount(), 26);
  QCOMPARE(int(z.Count(KindNagrATG)), 12);
  // A list that is not padded still gets its rows: twelve records and the header.
  QCOMPARE(f.w->Table(KindNagrATG)->RowCount(), 13);
  QCOMPARE(int(z.Count(KindNagrVL)), 10);
  // Every table keeps one row per record.
  for (int page = 0; page < TFvvod::PageCount; ++page)
    QCOMPARE(f.w->Table(page)->RowCount(), int(z.Count(page)) + 1);
}

void TestUvvod::countDialogOnTheActivePage() {
  Window f(FlagATVL);
  f.w->show();
  // The dialog takes its list from the page in front at the moment of the command.
  f.w->PageControl()->setCurrentIndex(KindCh);
  OnModal([](QWidget* modal) {
    auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("EdtNz"));
    QVERIFY(edit);
    // The text is set directly; the key filter of this edit has its own test.
    edit->setText(QStringLiteral("25"));
    QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("BitBtnYes")), Qt::LeftButton);
  });
  f.w->Action(QStringLiteral("MNz"))->trigger();
  QCOMPARE(int(f.model.Zameri.Count(KindCh)), 25);
  QCOMPARE(f.w->Table(KindCh)->RowCount(), 26);
  // The list of another page keeps its ten records.
  QCOMPARE(int(f.model.Zameri.Count(KindKZ)), 10);
}

void TestUvvod::refillCellTexts() {
  Window f(FlagATATG);
  ZamerLists& z = f.model.Zameri;
  auto* atg = static_cast<TZamerNagrATG*>(z.At(KindNagrATG, 0));
  atg->U = 500.0f;
  atg->Us = 220.5f;
  atg->Is = 0.25f;
  atg->F = -30.0f;
  atg->Comment = QStringLiteral("зима");
  // Index 2 is table row 3, as row 0 holds the headers.
  auto* ahk = static_cast<TZamerAhK*>(z.At(KindAhK, 2));
  ahk->T = 1.5f;
  ahk->Comment = QStringLiteral("качания");

  // Load on the MV side, both transformers on MV: column 2 is the MV voltage.
  z.FlagSum = 57;
  // The settings come first because they decide which value stands in which column; texts written
  // before them would end up under the wrong headers.
  f.w->RefillAtgSettings();
  f.w->RefillCellTexts();
  TZamerTable* t = f.w->Table(KindNagrATG);
  // The table shows two decimals, so 220.5 becomes "220.50".
  QCOMPARE(t->CellText(2, 1), QStringLiteral("220.50"));
  QCOMPARE(t->CellText(10, 1), QStringLiteral("зима"));
  QCOMPARE(t->CellText(5, 1), QString());  // R not computed: empty text
  QCOMPARE(t->CellText(1, 1), QString());  // "Призн." gets no text
  TZamerTable* swings = f.w->Table(KindAhK);
  QCOMPARE(swings->CellText(9, 3), QStringLiteral("1.50"));
  QCOMPARE(swings->CellText(11, 3), QStringLiteral("качания"));

  // Form U,I,F on both sides with the current transformer on the MV lead:
  // 14 columns, the MV current in column 6, and 14 again after the next show.
  f.child<QPushButton>("SpBtnFix")->click();  // released, as the engineer would
  z.FlagSum = 163;
  f.w->RefillAtgSettings();
  f.w->RefillCellTexts();
  QCOMPARE(t->ColCount(), 14);
  // With both sides shown the two voltages stand in columns 2 and 4, and the comment moves from
  // column 10 to 13.
  QCOMPARE(t->CellText(2, 1), QStringLiteral("500.00"));
  QCOMPARE(t->CellText(4, 1), QStringLiteral("220.50"));
  QCOMPARE(t->CellText(6, 1), QStringLiteral("0.25"));
  QCOMPARE(t->CellText(7, 1), QStringLiteral("-30.00"));
  QCOMPARE(t->CellText(13, 1), QStringLiteral("зима"));
  // Makes the next show run like a first one. Its setup must keep the loaded code and columns and
  // not return to the starting state.
  f.w->ClearShownMark();
  f.w->show();
  QCOMPARE(t->ColCount(), 14);
  QCOMPARE(int(z.FlagSum), 163);
  QCOMPARE(f.messages.count(), 0);
}

// ---------------------------------------------------------------- settings

void TestUvvod::settingsOfTheWindow() {
  const QSize screen = ScreenSize();
  QString iniFile;
  // A second folder, because the first window's folder is deleted with it at the end of the block
  // and the settings file has to outlive it.
  QTemporaryDir keep;
  {
    // Without a settings file: the whole screen at (0, 0), with the tool bar.
    Window f(FlagATATG);
    QCOMPARE(f.w->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(f.w->size(), screen);
    QVERIFY(f.w->Action(QStringLiteral("MToolBar"))->isChecked());
    QVERIFY(!f.child<QToolBar>("ToolBar")->isHidden());
    // Changes the scheme from its default, so that the value 2 read below was really written by
    // this window.
    f.w->BtnShZamClick();
    f.w->Action(QStringLiteral("MToolBar"))->trigger();
    QVERIFY(f.child<QToolBar>("ToolBar")->isHidden());
    // Only the window is destroyed. The model and the folder remain, so what the destruction wrote
    // and freed can be examined.
    f.w.reset();
    // Destruction writes the section and frees the lists.
    QVERIFY(!f.model.Zameri.Exist);
    IniStore ini(f.model.IniFileName);
    QCOMPARE(ini.IniReadInteger(QStringLiteral("Fvvod"), QStringLiteral("FlagShZam"), 0), 2);
    // The default passed is true, so false can come only from the file.
    QCOMPARE(ini.IniReadBool(QStringLiteral("Fvvod"), QStringLiteral("ToolBar"), true), false);
    iniFile = keep.filePath("movarex.ini");
    QVERIFY(QFile::copy(f.model.IniFileName, iniFile));
  }
  QFile in(iniFile);
  QVERIFY(in.open(QIODevice::ReadOnly));
  // A new window in a new folder that shares nothing with the first one but the text of the
  // settings file.
  Window again(FlagATATG, in.readAll());
  QCOMPARE(int(again.model.Zameri.FlagShZam), 2);
  QVERIFY(!again.w->Action(QStringLiteral("MToolBar"))->isChecked());
  QVERIFY(again.child<QToolBar>("ToolBar")->isHidden());
}

// ---------------------------------------------------------------- the road

namespace {

// Types `text` into the table's current cell: the first key opens the
// in-cell editor, the rest go to it.
void TypeIntoCell(TZamerTable* table, const QString& text) {
  // The focus is read again for each character: the first key goes to the table and opens the
  // editor, and the next ones must go there. If the focus is outside the table, the table gets the
  // key. toLatin1() limits this helper to Latin characters, which is enough for numbers.
  for (const QChar c : text) {
    QWidget* target = QApplication::focusWidget();
    if (!target || (target != table && !table->isAncestorOf(target))) target = table;
    QTest::keyClick(target, c.toLatin1());
  }
}

}  // namespace

void TestUvvod::lineLoadPointOnTheDiagram() {
  // "Замеры" -> "ВЛ" -> U, P, Q of a load point typed into row 1 ->
  // "Диаграмма" from the tool bar, with the last entry still in its editor.
  ShellFixture f;
  f.shell->hka().resize(900, 700);
  OnModal([](QWidget* modal) {
    QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("BitBtnVL")), Qt::LeftButton);
  });
  QTest::mouseClick(f.shell->hka().findChild<QToolButton*>(QStringLiteral("TBtnZam")), Qt::LeftButton);
  TFvvod* w = f.input();
  QVERIFY(w);
  QVERIFY(w->isVisible());
  w->resize(900, 650);
  // Without an active window there is no focus widget, and the keys typed below would not follow
  // the cell editor.
  QApplication::setActiveWindow(w);
  TZamerTable* table = w->Table(KindNagrVL);
  QCOMPARE(table->objectName(), QStringLiteral("StringGridNagVL"));
  table->setFocus();
  // The typing relies on starting at column 2, the U of the first record; the two Tabs then lead
  // on to P and Q.
  QCOMPARE(table->CurrentCol(), 2);
  QCOMPARE(table->CurrentRow(), 1);
  TypeIntoCell(table, QStringLiteral("110"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // stores, goes right
  TypeIntoCell(table, QStringLiteral("300"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // stores, goes right
  TypeIntoCell(table, QStringLiteral("400"));
  const auto* rec = static_cast<const TZamerNagrVL*>(f.model().Zameri.At(KindNagrVL, 0));
  QCOMPARE(rec->U, 110.0f);
  QCOMPARE(rec->P, 300.0f);
  // Tab stored U and P, but nothing has closed the editor of Q yet.
  QVERIFY(IsEmptyValue(rec->Q));  // still in the editor
  // The command has to store the open editor before it calculates. Otherwise the point would be
  // worked out without Q and the last entry would be lost.
  QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("TBtnRis")), Qt::LeftButton);
  QCOMPARE(f.messages.texts(), QStringList());
  QCOMPARE(rec->Q, 400.0f);

  // By hand: S = 500, Z = 110² / 500 = 24.2, F = atan(400 / 300) = 53.13°,
  // R = 14.52, X = 19.36; the result cells hold the texts.
  QVERIFY(std::fabs(rec->Z - 24.2f) < 1e-4f);
  // With P = 300, Q = 400 and S = 500 the cosine is 0.6 and the sine 0.8, so R = 24.2 * 0.6 and X
  // = 24.2 * 0.8.
  QVERIFY(std::fabs(rec->R - 14.52f) < 1e-4f);
  QVERIFY(std::fabs(rec->X - 19.36f) < 1e-4f);
  QCOMPARE(table->CellText(5, 1), QStringLiteral("14.52"));
  QCOMPARE(table->CellText(8, 1), QStringLiteral("53.13"));

  auto* ris = qobject_cast<TFris*>(f.shell->DiagramWindow());
  QVERIFY(ris);
  QVERIFY(ris->isVisible());
  QVERIFY(!w->isVisible());
  QCOMPARE(int(f.model().LastForm), 2);
  const DiagramState& st = ris->State();
  // The scale must reach beyond X = 19.36, or the marker would lie outside the diagram and the
  // pixel check would mean nothing.
  QVERIFY2(st.MaxOm >= 20, qPrintable(QString::number(st.MaxOm)));
  // Turns R and X into a pixel by the scale of the diagram, radius over largest value. The
  // vertical part is subtracted because image rows count downwards while X grows upwards.
  auto pixel = [&st](double r, double x) {
    const double k = double(st.RisRadius) / st.MaxOm;
    return QPoint(st.RisCenterX + int(std::nearbyint(r * k)),
                  st.RisCenterY - int(std::nearbyint(x * k)));
  };
  // The panel is painted into an image, and a fixed pixel format makes the grey values below
  // comparable on every platform.
  const QImage img = ris->findChild<QWidget*>(QStringLiteral("PanelRis"))
                         ->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Looks at 5 by 5 pixels around the centre, which allows for small rounding differences. The
  // bounds are tested first, so no pixel outside the image is read.
  auto inkAround = [&img](QPoint c) {
    int ink = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        ink += img.valid(c.x() + dx, c.y() + dy) && qGray(img.pixel(c.x() + dx, c.y() + dy)) < 100;
    return ink;
  };
  // The marker is at the point's pixel, and not at its mirror image.
  QVERIFY(inkAround(pixel(14.52, 19.36)) > 0);
  // A dark line of the diagram crossing that area could also leave ink. The empty mirror position
  // makes this unlikely and catches a wrong sign of R.
  QCOMPARE(inkAround(pixel(-14.52, 19.36)), 0);

  // The source-data panel lists the point under its kind.
  const QString info = ris->findChild<QPlainTextEdit*>(QStringLiteral("MemoId"))->toPlainText();
  QVERIFY2(info.contains(QStringLiteral("Отстройка от нагрузок ВЛ")), qPrintable(info));
  // The panel shows the same rounded values as the table cells checked above.
  QVERIFY2(info.contains(QStringLiteral("R=14.52  X=19.36")), qPrintable(info));
}

// With MOVAREX_SHOTS_DIR set, writes vvod-atg.png and vvod-vl.png into that
// folder; run it on the large offscreen screen, from the source folder:
//   QT_QPA_PLATFORM=offscreen:configfile=docs/screen.json
//   MOVAREX_SHOTS_DIR=docs <build>/tests/test_uvvod screenshots
void TestUvvod::screenshots() {
  // Writes pictures and is not a check of behaviour, so an ordinary run skips it.
  const QString out = qEnvironmentVariable("MOVAREX_SHOTS_DIR");
  if (out.isEmpty()) QSKIP("MOVAREX_SHOTS_DIR is not set");
  const QSize size(1200, 800);
  {
    Window f(FlagATATG);
    // The window looks for the scheme pictures in its program folder, which is a fresh temporary
    // one here; they are copied before the page is set up.
    for (const char* name : {"Kts.bmp", "Ktv.bmp"})
      QFile::copy(QStringLiteral(MOVAREX_RUNTIME_DIR "/") + QLatin1String(name),
                  f.dir.filePath(QLatin1String(name)));
    ZamerLists& z = f.model.Zameri;
    z.FlagTT = TTMediumLead;
    // The flag was changed directly in the model, so the page has to be set up again to show the
    // controls that belong to it.
    f.w->SetupElementPage();
    f.w->resize(size);
    f.w->show();
    const float points[][3] = {{225, 180, 60}, {228, 150, -40}, {221, -90, 35}};
    for (int i = 0; i < 3; ++i) {
      auto* a = static_cast<TZamerNagrATG*>(z.At(KindNagrATG, i));
      a->U = points[i][0];
      a->P = points[i][1];
      a->Q = points[i][2];
    }
    z.At(KindNagrATG, 0)->Comment = QStringLiteral("зимний максимум");
    // The parameters are entered before Calculate(), which reads them from the edits.
    f.edit("EdtKt")->setText("2");
    f.edit("EdtXv")->setText("12.5");
    f.edit("EdtXs")->setText("-1.8");
    f.w->KzamEdit(KindNagrATG)->setText("1.2");
    f.w->Calculate();
    // Lets pending layout and paint events finish, so that the picture shows the calculated state.
    QApplication::processEvents();
    QCOMPARE(f.messages.texts(), QStringList());
    // Saving fails if the folder does not exist; the test does not create it.
    QVERIFY(f.w->grab().save(QDir(out).filePath("vvod-atg.png")));
  }
  {
    Window f(FlagATVL);
    f.w->resize(size);
    f.w->show();
    ZamerLists& z = f.model.Zameri;
    // The first point is the one worked out by hand in lineLoadPointOnTheDiagram, so the picture
    // can be compared with known results.
    const float points[][3] = {{110, 300, 400}, {115, 120, -60}, {112, -80, 40}, {108, 45, 15}};
    for (int i = 0; i < 4; ++i) {
      auto* r = static_cast<TZamerNagrVL*>(z.At(KindNagrVL, i));
      r->U = points[i][0];
      r->P = points[i][1];
      r->Q = points[i][2];
    }
    z.At(KindNagrVL, 1)->Comment = QStringLiteral("ремонтная схема");
    f.w->Calculate();
    QApplication::processEvents();
    QCOMPARE(f.messages.texts(), QStringList());
    QVERIFY(f.w->grab().save(QDir(out).filePath("vvod-vl.png")));
  }
}

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because the test class is declared in this source file and not in a header.
QTEST_MAIN(TestUvvod)
#include "test_uvvod.moc"
