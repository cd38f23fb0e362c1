// What every window and dialog shares on the desktop: the program's icon,
// fixed dialogs without a maximise button and wide enough for their
// captions, the stored frame placed on the screen.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QGroupBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QTest>
#include <functional>
#include <memory>

#include "app/shell.h"
#include "core/messages.h"
#include "diagram/risettings.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/accelerators.h"
#include "ui/desktoplook.h"
#include "ui/dialogs.h"
#include "ui/formgeometry.h"
#include "ui/stagepanel.h"
#include "ui/uabout.h"
#include "ui/uhka.h"
#include "ui/ucomment.h"
#include "ui/ugraphprim.h"
#include "ui/unastrhka.h"
#include "ui/unastrprint.h"
#include "ui/unastrris.h"
#include "ui/unz.h"
#include "ui/uvibor.h"

namespace {

// Every dialog that can be made without a main window.
struct DialogFixture {
  // Members are destroyed in reverse order, so the store goes first, while the recorder it points
  // to and the directory holding its file still exist. Keep the store last.
  QTemporaryDir dir;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  DiagramSettings settings;
  Model model;
  QString comment;
  std::unique_ptr<IniStore> ini;

  DialogFixture() { ini = std::make_unique<IniStore>(dir.filePath("movarex.ini"), &messages); }

  // The dialogs are built on the fixture's own members, so a test declares the fixture before the
  // dialog, which is then destroyed first. A name with no branch here gives null.
  std::unique_ptr<QDialog> make(const QString& which) {
    if (which == "ris") return std::make_unique<TFNastrRis>(settings, *ini, dialogs);
    if (which == "print") return std::make_unique<TFNastrPrint>(settings, *ini);
    if (which == "units") return std::make_unique<TFNastrHka>(model, *ini, messages, nullptr);
    if (which == "vibor") return std::make_unique<TFvibor>(model);
    if (which == "nz") return std::make_unique<TFNz>(0, model, nullptr, messages);
    if (which == "comment") return std::make_unique<TFComment>(comment);
    // One class serves three of the names; only the fourth argument differs: 0 here, 10 for the
    // line and 13 for the circle.
    if (which == "marker")
      return std::make_unique<TFGraphPrim>(model, messages, dialogs, 0, 0, 0, ColorWhite);
    if (which == "line")
      return std::make_unique<TFGraphPrim>(model, messages, dialogs, 10, 0, 0, ColorWhite);
    if (which == "circle")
      return std::make_unique<TFGraphPrim>(model, messages, dialogs, 13, 0, 0, ColorWhite);
    if (which == "about") return std::make_unique<TAboutBox>();
    return nullptr;
  }
};

// Each name is both a branch in make() and the name of a test row, so a new dialog has to be added
// in both places.
const char* const kDialogs[] = {"ris",    "print",   "units",  "vibor",  "nz",
                                "comment", "marker", "line", "circle", "about"};

}  // namespace

class TestWindowLook : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Qt Test runs this slot once before the test functions, so the look is installed on the
  // application before any window exists.
  void initTestCase() { InstallDesktopLook(*qApp); }
  void fixedDialog_data();
  void fixedDialog();
  void storedFrameKeptOnTheScreen_data();
  void storedFrameKeptOnTheScreen();
  void acceleratorChoice_data();
  void acceleratorChoice();
  void mainWindowMenus();
  void altLetterOpensFile();
  void dialogAccelerators_data();
  void dialogAccelerators();
  void lineSampleFromTheKeyboard_data();
  void lineSampleFromTheKeyboard();
};

void TestWindowLook::fixedDialog_data() {
  QTest::addColumn<QString>("dialog");
  // Naming the row after the dialog makes a failure report say which dialog broke.
  for (const char* d : kDialogs) QTest::newRow(d) << d;
}

void TestWindowLook::fixedDialog() {
  QFETCH(QString, dialog);
  DialogFixture f;
  auto dlg = f.make(dialog);
  QVERIFY(dlg);
  dlg->show();
  QVERIFY(!dlg->windowIcon().isNull());
  // QIcon has no equality operator. Equal cache keys mean that the dialog shows the application's
  // own icon; a separately loaded icon would fail here even with the same picture.
  QCOMPARE(dlg->windowIcon().cacheKey(), qApp->windowIcon().cacheKey());
  const Qt::WindowFlags flags = dlg->windowFlags();
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(flags & Qt::MSWindowsFixedSizeDialogHint);
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  // Equal limits leave no size to drag to, whatever the window manager makes of the flags above.
  QCOMPARE(dlg->minimumSize(), dlg->maximumSize());
  // The caption whole beside the title bar's buttons.
  QVERIFY2(dlg->width() >= CaptionMinWidth(*dlg), qPrintable(dlg->windowTitle()));
  dlg->close();
}

void TestWindowLook::storedFrameKeptOnTheScreen_data() {
  QTest::addColumn<QString>("dialog");
  QTest::addColumn<QString>("section");
  QTest::addColumn<int>("left");
  QTest::addColumn<int>("top");
  // The off-screen rows are worked out from the real screen. On one 1920 wide, "past the right"
  // stores a left of 1910, leaving 10 pixels for the frame.
  const QSize scr = ScreenSize();
  // These are the dialogs that make() hands the store to, each with the section its frame is
  // stored under. The pairs deduce to const char*, so literals of different lengths still form one
  // list.
  for (const auto& [d, s] : {std::pair{"ris", "FNastrRis"}, std::pair{"print", "FNastrPrint"},
                             std::pair{"units", "FNastrHka"}}) {
    // The test recognises this row by the values 20 and 30. Change them in both places, or the
    // exact position is no longer checked.
    QTest::addRow("%s inside", d) << d << s << 20 << 30;
    QTest::addRow("%s past the right", d) << d << s << scr.width() - 10 << 30;
    QTest::addRow("%s past the bottom", d) << d << s << 20 << scr.height() - 10;
    QTest::addRow("%s negative", d) << d << s << -50 << -50;
  }
}

void TestWindowLook::storedFrameKeptOnTheScreen() {
  QFETCH(QString, dialog);
  QFETCH(QString, section);
  QFETCH(int, left);
  QFETCH(int, top);
  DialogFixture f;
  // The frame has to be in the store before the dialog is made, or there would be no stored
  // position to restore.
  IniWriteForm(*f.ini, section, "F", FormRect{left, top, 100, 100});
  FormRect written;
  {
    // The inner block destroys the dialog before the store is read back. Nothing calls close(), so
    // the frame has to be written by the time the destructor is done.
    auto dlg = f.make(dialog);
    dlg->show();
    const QRect frame = dlg->frameGeometry();
    const QSize scr = ScreenSize();
    QVERIFY(frame.left() >= 0);
    QVERIFY(frame.top() >= 0);
    // QRect::right() is left + width - 1, so the strict comparison still allows a frame that
    // touches the edge: on a 1920 wide screen the last pixel is 1919.
    QVERIFY(frame.right() < scr.width());
    QVERIFY(frame.bottom() < scr.height());
    // Only a position that already fits must be kept exactly; the other rows may land anywhere on
    // the screen.
    if (left == 20 && top == 30) QCOMPARE(frame.topLeft(), QPoint(20, 30));
    written = FrameRectOf(*dlg);
  }
  // What goes back to the file is the frame.
  const FormRect back = IniReadForm(*f.ini, section, "F", 0, 0, 0, 0);
  QCOMPARE(back.Left, written.Left);
  QCOMPARE(back.Top, written.Top);
  QCOMPARE(back.Width, written.Width);
  QCOMPARE(back.Height, written.Height);
}

namespace {

// Digits count too, so "1:1" needs an accelerator while "..." and an empty caption do not.
bool HasLetter(const QString& s) {
  for (QChar c : s)
    if (c.isLetterOrNumber()) return true;
  return false;
}

// Every caption in `captions` (named by `where`) has an accelerator, each
// letter once.
void CheckUnique(const QStringList& captions, const QString& where) {
  // Maps each letter to the caption that took it, so that a clash can name both. A failing
  // QVERIFY2 returns from this helper only: the test is marked failed, but its caller carries on.
  QHash<QChar, QString> seen;
  for (const QString& c : captions) {
    if (!HasLetter(c)) continue;
    const QChar a = AcceleratorOf(c);
    QVERIFY2(!a.isNull(), qPrintable(where + ": no accelerator on " + c));
    QVERIFY2(!seen.contains(a),
             qPrintable(where + ": " + c + " and " + seen.value(a) + " share " + QString(a)));
    seen.insert(a, c);
  }
}

void CheckMenu(QMenu* menu, const QString& where) {
  QVERIFY2(!menu->menuAction()->statusTip().isEmpty(), qPrintable(where + ": no status tip"));
  QStringList captions;
  for (QAction* a : menu->actions()) {
    // A hidden item cannot be picked by its letter, so it takes no part in the comparison.
    if (a->isSeparator() || !a->isVisible()) continue;
    captions << a->text();
    QVERIFY2(!a->statusTip().isEmpty(), qPrintable(where + " / " + a->text() + ": no status tip"));
    // A submenu's own caption competes with its neighbours here, while its items are compared only
    // among themselves in the nested call.
    if (a->menu()) CheckMenu(a->menu(), where + " / " + a->text());
  }
  CheckUnique(captions, where);
}

// The shell is given plain pointers to the recorder and the dialogs, so it is declared last and
// destroyed before them.
struct ShellFixture {
  QTemporaryDir dir;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  std::unique_ptr<TShell> shell;
  ShellFixture() {
    ShellOptions o;
    o.progDir = dir.path();
    o.iniFileName = dir.filePath("movarex.ini");
    o.messages = &messages;
    o.dialogs = &dialogs;
    shell = std::make_unique<TShell>(o);
    shell->Start();
    shell->ShowForm(MainForm::Diagram);
    shell->ShowForm(MainForm::Input);
  }
  // The casts give null for a form that is absent or is not a QMainWindow, so callers check each
  // entry before using it.
  QList<QMainWindow*> windows() {
    return {&shell->hka(), qobject_cast<QMainWindow*>(shell->DiagramWindow()),
            qobject_cast<QMainWindow*>(shell->InputWindow())};
  }
};

}  // namespace

void TestWindowLook::acceleratorChoice_data() {
  QTest::addColumn<QStringList>("captions");
  QTest::addColumn<QStringList>("marked");
  QTest::newRow("first letters") << QStringList{"Файл", "Правка", "Вид"}
                                 << QStringList{"&Файл", "&Правка", "&Вид"};
  // The first caption takes "С". The second finds it taken and moves to the start of its next
  // word, "к", rather than to the "о" beside it.
  QTest::newRow("a later word") << QStringList{"Сохранить", "Сохранить как..."}
                                << QStringList{"&Сохранить", "Сохранить &как..."};
  // The second needs the first's letter: the first moves on.
  QTest::newRow("moved aside") << QStringList{"Аб", "А"} << QStringList{"А&б", "&А"};
  // The mark already on "ы" stays, which leaves "В" free for the first caption.
  QTest::newRow("a mark kept") << QStringList{"Вид", "В&ыход"} << QStringList{"&Вид", "В&ыход"};
  // Two different letters serve three captions: the first takes "Д", the second "а", and the third
  // stays unmarked rather than repeat one.
  QTest::newRow("no letter left") << QStringList{"Да", "Да", "Да"}
                                  << QStringList{"&Да", "Д&а", "Да"};
  QTest::newRow("no letters at all") << QStringList{"...", "1:1"} << QStringList{"...", "&1:1"};
  // Qt shows "&&" as a plain ampersand, so the pair is left alone and the mark goes on "R".
  QTest::newRow("a literal ampersand") << QStringList{"R && X"} << QStringList{"&R && X"};
  // "в" and "В" are one key, so the second caption moves on to "е".
  QTest::newRow("case does not matter") << QStringList{"вид", "Вектор"}
                                        << QStringList{"&вид", "В&ектор"};
}

void TestWindowLook::acceleratorChoice() {
  QFETCH(QStringList, captions);
  QFETCH(QStringList, marked);
  QCOMPARE(WithAccelerators(captions), marked);
}

void TestWindowLook::mainWindowMenus() {
  ShellFixture f;
  for (QMainWindow* w : f.windows()) {
    QVERIFY(w);
    QVERIFY(!w->windowIcon().isNull());
    QStringList titles;
    for (QAction* a : w->menuBar()->actions()) {
      titles << a->text();
      QVERIFY2(!a->statusTip().isEmpty(), qPrintable(w->objectName() + ": " + a->text()));
      if (a->menu()) CheckMenu(a->menu(), w->objectName() + " / " + a->text());
    }
    // The menu bar's titles form one set of their own; the items were compared menu by menu above.
    CheckUnique(titles, w->objectName());
    // The captions stay as they were, apart from the mark.
    QCOMPARE(QString(titles.value(0)).remove('&'), QStringLiteral("Файл"));
    QCOMPARE(titles.value(0), QStringLiteral("&Файл"));
    // An item renamed later (the undo item names its step) gets its letter
    // back when its menu opens.
    {
      auto* edit = w->findChild<QMenu*>("MEdit");
      QVERIFY(edit);
      QAction* undo = w->findChild<QAction*>("MUndo");
      QVERIFY(undo);
      undo->setText(QStringLiteral("Отменить: ввод"));
      // Emitting the signal by hand runs the handlers connected to it without popping the menu up.
      Q_EMIT edit->aboutToShow();
      QCOMPARE(undo->text(), QStringLiteral("&Отменить: ввод"));
    }
    for (QToolBar* tb : w->findChildren<QToolBar*>())
      for (QAction* a : tb->actions()) {
        if (a->isSeparator()) continue;
        QVERIFY2(!a->statusTip().isEmpty(), qPrintable(a->objectName()));
      }
  }
}

void TestWindowLook::altLetterOpensFile() {
  ShellFixture f;
  QMainWindow* w = &f.shell->hka();
  w->show();
  w->activateWindow();
  // Menu letters work as window shortcuts, which Qt matches only in the active window, so the key
  // must not be sent earlier.
  QVERIFY(QTest::qWaitForWindowActive(w));
  QMenu* file = w->menuBar()->actions().value(0)->menu();
  QVERIFY(file);
  // 0x0424 is the Unicode code of the capital "Ф", the letter marked in the menu's title.
  QCOMPARE(QKeySequence::mnemonic(file->title()), QKeySequence(Qt::ALT | Qt::Key(0x0424)));
  QTest::sendKeyEvent(QTest::Press, w, Qt::Key(0x0424), QStringLiteral("ф"), Qt::AltModifier);
  QTest::sendKeyEvent(QTest::Release, w, Qt::Key(0x0424), QStringLiteral("ф"), Qt::AltModifier);
  QTRY_VERIFY(file->isVisible());
  file->close();
}

void TestWindowLook::dialogAccelerators_data() {
  QTest::addColumn<QString>("dialog");
  for (const char* d : kDialogs) QTest::newRow(d) << d;
}

// The dialog is never shown here, so its letters must already be in place when the constructor
// returns.
void TestWindowLook::dialogAccelerators() {
  QFETCH(QString, dialog);
  DialogFixture f;
  auto dlg = f.make(dialog);
  // The controls outside the tab pages, and those of each page.
  // The items of a radio group within their group, its title on the page.
  QStringList outside;
  QHash<QWidget*, QStringList> pages;
  QHash<QWidget*, QStringList> groups;
  // Only captions whose letter does something are collected: buttons, labels with a buddy to pass
  // the focus to, and group boxes that hold radio buttons.
  for (QWidget* w : dlg->findChildren<QWidget*>()) {
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      text = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
      text = l->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w); g && !g->findChildren<QRadioButton*>().isEmpty())
      text = g->title();
    else
      continue;
    if (text.isEmpty()) continue;
    // A radio button directly inside a group box is compared only with its own group, so it may
    // share a letter with a control elsewhere in the dialog.
    if (qobject_cast<QRadioButton*>(w) && qobject_cast<QGroupBox*>(w->parentWidget())) {
      groups[w->parentWidget()] << text;
      continue;
    }
    QWidget* page = nullptr;
    // QTabWidget keeps its pages in an inner QStackedWidget, so a page is a widget with that
    // parent and grandparent. The walk goes on to the dialog, so with nested tabs the outermost
    // page wins.
    for (QWidget* p = w; p && p != dlg.get(); p = p->parentWidget())
      if (qobject_cast<QStackedWidget*>(p->parentWidget()) &&
          qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget()))
        page = p;
    (page ? pages[page] : outside) << text;
  }
  QVERIFY(!outside.isEmpty());
  CheckUnique(outside, dialog);
  // Controls outside the tabs are visible beside each page, so they are checked together with it.
  // Two pages are not shown at once and may use the same letter.
  for (auto it = pages.cbegin(); it != pages.cend(); ++it)
    CheckUnique(outside + it.value(), dialog + " / " + it.key()->objectName());
  for (auto it = groups.cbegin(); it != groups.cend(); ++it)
    CheckUnique(it.value(), dialog + " / " + it.key()->objectName());
  // A page enters the hash only when a captioned control is found on it, so the count also shows
  // that the search above recognised the tabs.
  if (dialog == "ris") QCOMPARE(pages.size(), 3);
  if (dialog == "units") QCOMPARE(groups.size(), 4);
}

void TestWindowLook::lineSampleFromTheKeyboard_data() {
  QTest::addColumn<int>("tabs");  // Tab presses from the last edit
  // Kept as int in the table and cast back to Qt::Key when the key is sent.
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("sample");
  // The counts 1, 2 and 3 fix the tab order after the edit: ImgRis, ImgRisRassh, ImgRisSgat.
  QTest::newRow("stage, Enter") << 1 << int(Qt::Key_Return) << "ImgRis";
  QTest::newRow("extended, keypad Enter") << 2 << int(Qt::Key_Enter) << "ImgRisRassh";
  QTest::newRow("compressed, Space") << 3 << int(Qt::Key_Space) << "ImgRisSgat";
}

void TestWindowLook::lineSampleFromTheKeyboard() {
  QFETCH(int, tabs);
  QFETCH(int, key);
  QFETCH(QString, sample);
  Model model;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  model.AddZashita(ShablonZashitaName(KindEllipse), "1", NewShablon(KindEllipse));
  QWidget window;
  auto* lblFmch = new QLabel(QStringLiteral("F м.ч., град. ="), &window);
  auto* edtFmch = new QLineEdit(&window);
  auto* page = new QWidget(&window);
  // The page starts at 30 and is 330 high, which exactly fills the 360 of the window below the F
  // row.
  page->setGeometry(0, 30, 800, 330);
  window.resize(800, 360);
  // Declared after the window, so the panel is destroyed while the widgets it was attached to
  // still exist.
  StagePanel panel(model, messages, dialogs);
  panel.AttachFmch(lblFmch, edtFmch);
  panel.Build(KindEllipse, page);
  window.show();
  QApplication::setActiveWindow(&window);
  QVERIFY(QTest::qWaitForWindowActive(&window));
  page->findChild<QLineEdit*>("EdtKsgat")->setFocus();
  // Each Tab goes to whichever widget has the focus at that moment, so the presses walk along the
  // tab order.
  for (int i = 0; i < tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QLabel* img = panel.Img(sample);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(img));
  // The focused sample is framed.
  QVERIFY(img->frameShape() != QFrame::NoFrame);
  QString title;
  // Queued before the key is sent, because the modal dialog holds up keyClick() until it closes.
  // The dialog's own event loop fires the timer, which notes the title and closes it. If no dialog
  // opens, the title stays empty and the comparison fails.
  QTimer::singleShot(0, [&] {
    QWidget* d = QApplication::activeModalWidget();
    QVERIFY(d);
    title = d->windowTitle();
    d->close();
  });
  QTest::keyClick(img, Qt::Key(key));
  QCOMPARE(title, QStringLiteral("Вид характеристики"));
  // Another key does not open it.
  QTest::keyClick(img, Qt::Key_A);
  QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestWindowLook)
#include "test_windowlook.moc"
