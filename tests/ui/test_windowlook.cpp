// What every window and dialog shares on the desktop: the program's icon,
// fixed dialogs without a maximise button and wide enough for their
// captions, the stored frame placed on the screen.

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "core/messages.h"
#include "diagram/risettings.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "ui/desktoplook.h"
#include "ui/dialogs.h"
#include "ui/formgeometry.h"
#include "ui/uabout.h"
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
  QTemporaryDir dir;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  DiagramSettings settings;
  Model model;
  QString comment;
  std::unique_ptr<IniStore> ini;

  DialogFixture() { ini = std::make_unique<IniStore>(dir.filePath("movarex.ini"), &messages); }

  std::unique_ptr<QDialog> make(const QString& which) {
    if (which == "ris") return std::make_unique<TFNastrRis>(settings, *ini, dialogs);
    if (which == "print") return std::make_unique<TFNastrPrint>(settings, *ini);
    if (which == "units") return std::make_unique<TFNastrHka>(model, *ini, messages, nullptr);
    if (which == "vibor") return std::make_unique<TFvibor>(model);
    if (which == "nz") return std::make_unique<TFNz>(0, model, nullptr, messages);
    if (which == "comment") return std::make_unique<TFComment>(comment);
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

const char* const kDialogs[] = {"ris",    "print",   "units",  "vibor",  "nz",
                                "comment", "marker", "line", "circle", "about"};

}  // namespace

class TestWindowLook : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { InstallDesktopLook(*qApp); }
  void fixedDialog_data();
  void fixedDialog();
  void storedFrameKeptOnTheScreen_data();
  void storedFrameKeptOnTheScreen();
};

void TestWindowLook::fixedDialog_data() {
  QTest::addColumn<QString>("dialog");
  for (const char* d : kDialogs) QTest::newRow(d) << d;
}

void TestWindowLook::fixedDialog() {
  QFETCH(QString, dialog);
  DialogFixture f;
  auto dlg = f.make(dialog);
  QVERIFY(dlg);
  dlg->show();
  QVERIFY(!dlg->windowIcon().isNull());
  QCOMPARE(dlg->windowIcon().cacheKey(), qApp->windowIcon().cacheKey());
  const Qt::WindowFlags flags = dlg->windowFlags();
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(flags & Qt::MSWindowsFixedSizeDialogHint);
  QVERIFY(flags & Qt::WindowCloseButtonHint);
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
  const QSize scr = ScreenSize();
  for (const auto& [d, s] : {std::pair{"ris", "FNastrRis"}, std::pair{"print", "FNastrPrint"},
                             std::pair{"units", "FNastrHka"}}) {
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
  IniWriteForm(*f.ini, section, "F", FormRect{left, top, 100, 100});
  FormRect written;
  {
    auto dlg = f.make(dialog);
    dlg->show();
    const QRect frame = dlg->frameGeometry();
    const QSize scr = ScreenSize();
    QVERIFY(frame.left() >= 0);
    QVERIFY(frame.top() >= 0);
    QVERIFY(frame.right() < scr.width());
    QVERIFY(frame.bottom() < scr.height());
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

QTEST_MAIN(TestWindowLook)
#include "test_windowlook.moc"
