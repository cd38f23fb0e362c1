// The stage settings panel driven through its real widgets.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QSet>
#include <memory>
#include <span>
#include <vector>

#include "core/messages.h"
#include "model/limits.h"
#include "model/model.h"
#include "model/rezfile.h"
#include "model/stagefields.h"
#include "model/stagerules.h"
#include "diagram/colors.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/stagepanel.h"
#include "ui/ugraphprim.h"

namespace {

// A panel of one kind on a page, with the F м.ч. pair of the top panel.
struct Fixture {
  // Members are destroyed from the last to the first: the panel goes before the window that owns
  // its widgets, and the window before the dialogs, messages and model.
  Model model;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  QWidget window;
  // This label, the edit and the page below are plain pointers to children of `window`, which
  // deletes them.
  QLabel* lblFmch;
  QLineEdit* edtFmch;
  QWidget* page;
  std::unique_ptr<StagePanel> panel;

  // Makes a model with one protection of one stage and builds the panel for it. The program
  // directory is set before the build because the template picture is looked for there. The F м.ч.
  // pair is made here and attached to the panel, while the other controls are created by Build on
  // the page.
  explicit Fixture(int kind, const QString& progDir = QString()) {
    model.ProgDir = progDir;
    model.AddZashita(ShablonZashitaName(kind), QString::number(kind), NewShablon(kind));
    lblFmch = new QLabel(QStringLiteral("F м.ч., град. ="), &window);
    lblFmch->setObjectName(QStringLiteral("LblFmch"));
    edtFmch = new QLineEdit(&window);
    edtFmch->setObjectName(QStringLiteral("EdtFmch"));
    edtFmch->setGeometry(120, 0, 57, 22);
    page = new QWidget(&window);
    page->setGeometry(0, 30, 800, 330);
    window.resize(800, 360);
    panel = std::make_unique<StagePanel>(model, messages, dialogs);
    panel->AttachFmch(lblFmch, edtFmch);
    panel->ShowFmch();
    panel->Build(kind, page);
    // Shown last: Qt shows existing children along with their window, but a child added to a
    // visible window stays hidden until it is shown itself.
    window.show();
  }

  // EdtFmch is a child of the window and not of the page, so a search of the page would miss it. A
  // name that is not found gives null, which set() would dereference.
  QLineEdit* edit(const QString& name) const {
    if (name == QLatin1String("EdtFmch")) return edtFmch;
    return page->findChild<QLineEdit*>(name);
  }
  // Puts the text in without key events, so a test can hand ReadPanel something typing would not
  // produce, such as "1e39" or a minus in an unsigned edit.
  void set(const QString& name, const QString& text) { edit(name)->setText(text); }
  // Looks the stage up anew at each call, so it stays right after a test has replaced the
  // protection list. A pointer kept from an earlier call would not.
  TBaseStupenData* stage() { return model.ZashitaList[0]->Stupeni[0].Stage.get(); }
  // Gives null when T is not the class of the kind the fixture was made with: TShablonEllipse,
  // TShablonPDE and TShablonMicro go with KindEllipse, KindPDE and KindMicro.
  template <class T>
  T* as() { return dynamic_cast<T*>(stage()); }
};

// Types `text` key by key; characters beyond ASCII go as key events that
// carry only their text, as a Cyrillic keyboard layout sends them.
void typeText(QWidget* w, const QString& text) {
  // A click is a press and a release, so each character passes through the edit's key handling
  // before the next one is sent, and the filter sees the text as it has grown so far.
  for (const QChar c : text) {
    if (c.unicode() < 128)
      QTest::keyClick(w, c.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// The tail shared by the refusal messages spelled out in rejected_data; the `\r` is part of the
// compared text.
const QString kRetype = QStringLiteral("\rВводите внимательнее!");

}  // namespace

// Qt Test runs each slot without the `_data` ending as a test, once per row where a `_data` slot
// exists. The tests build their own model and panel, so they do not depend on one another's order;
// the clipboard is shared, and a test that pastes fills it first.
class TestStagePanel : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void namesAndPlacement();
  void keyFilter_data();
  void keyFilter();
  void paste_data();
  void paste();
  void editShortcuts();
  void blankEdits();
  void rejected_data();
  void rejected();
  void rejectedStopsReading();
  void fillShowsRecord();
  void everyField_data();
  void everyField();
  void fileStagesReadBack_data();
  void commentPastTheLimit();
  void fileStagesReadBack();
  void templatePicture();
  void sampleOpensStyleDialog();
  void styleDialogDefault();
  void styleDialogForAll();
  void styleDialogSizeBox();
};

void TestStagePanel::namesAndPlacement() {
  Fixture f(KindPDE);
  // The panel's own lookup and Qt's search by object name must give the same widget, since the
  // tests use both ways to reach an edit. The second half of the condition rules out two nulls
  // comparing equal.
  for (const char* n : {"EdtZust", "EdtSm12", "EdtSm34", "EdtFb2b1", "EdtFb3b4", "Edtb1", "Edtb4",
                        "EdtKrassh", "EdtKsgat", "EdtComment"})
    QVERIFY2(f.panel->Edt(QLatin1String(n)) == f.page->findChild<QLineEdit*>(QLatin1String(n)) &&
                 f.panel->Edt(QLatin1String(n)),
             n);
  QCOMPARE(f.panel->CBox(QStringLiteral("CBoxNapr"))->count(), 2);
  QCOMPARE(f.panel->HelpContext(), 123);
  // b column right of the offsets column; rows in the table's order.
  QVERIFY(f.edit("Edtb1")->x() > f.edit("EdtZust")->geometry().right());
  QCOMPARE(f.edit("Edtb1")->y(), f.edit("EdtZust")->y());
  QVERIFY(f.edit("EdtSm12")->y() < f.edit("EdtSm34")->y());
  // Lengths differ by field: 5 characters for b1, 8 for Z уст. and 255 for the comment, the same
  // figure the message about an overlong comment names.
  QCOMPARE(TypingMaxLength(f.edit("Edtb1")), 5);
  QCOMPARE(TypingMaxLength(f.edit("EdtZust")), 8);
  QCOMPARE(TypingMaxLength(f.edit("EdtComment")), 255);
  QCOMPARE(f.panel->Lbl(QStringLiteral("Lblb1"))->text(), QStringLiteral("b1 ="));
  // The picture stands right of the samples.
  QVERIFY(f.panel->Img(QStringLiteral("ImgPicture"))->x() >
          f.panel->Img(QStringLiteral("ImgRis"))->geometry().right());
  // With a wide font and b in ohms the picture still covers no control, and
  // it makes room when the b edits move after a change of units.
  for (int unitB : {int(SmeshOhm), int(SmeshFraction)}) {
    // Building again on another page makes the panel's lookups give the new controls, while
    // f.edit() still searches the first page. That is why the checks in this loop go through the
    // panel. The page ends with the pass, and the next pass builds a fresh one.
    QWidget wide(&f.window);
    QFont font = wide.font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    wide.setFont(font);
    // The first pass builds in ohms from the start. The second builds in fractions and changes to
    // ohms afterwards, so the same layout is reached once by building and once by following a
    // change of units.
    f.model.SmeshPDEb = unitB;
    f.panel->Build(KindPDE, &wide);
    if (unitB == SmeshFraction) {
      // The model gets the new unit before the call, because FollowUnits is passed the stage and
      // flags but not the unit itself.
      f.model.SmeshPDEb = SmeshOhm;
      f.panel->FollowUnits(*f.stage(), false, false, true, false);
    }
    const QRect pic = f.panel->Img(QStringLiteral("ImgPicture"))->geometry();
    QVERIFY(pic.x() > f.panel->Img(QStringLiteral("ImgRisSgat"))->geometry().right());
    // Checked for all edits and labels, not just the b column, as a wider font moves everything
    // that stands beside the picture.
    for (const auto& [name, e] : f.panel->EdtList())
      QVERIFY2(!pic.intersects(e->geometry()), qPrintable(name));
    for (const auto& [name, l] : f.panel->LblList())
      QVERIFY2(!pic.intersects(l->geometry()), qPrintable(name));
  }
  Fixture m(KindMicro);
  QCOMPARE(m.panel->CBox(QStringLiteral("CBoxNapr"))->count(), 3);
  // A new micro stage shows both kinds of unset field: RL and F3 start as zero and are shown as
  // "0", while F1 holds the empty value and is shown blank.
  QCOMPARE(m.edit("EdtRL")->text(), QStringLiteral("0"));
  QCOMPARE(m.edit("EdtF1")->text(), QString());
  QCOMPARE(m.edit("EdtF3")->text(), QStringLiteral("0"));
}

void TestStagePanel::keyFilter_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("edit");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  // Whether the keys must mark the model as changed. In the rows where no key gets through it is
  // false, since a dropped key is not an edit.
  QTest::addColumn<bool>("modified");
  QTest::newRow("comma") << 1 << "EdtZust" << "1,5" << "1.5" << true;
  QTest::newRow("be") << 1 << "EdtZust" << QStringLiteral("2б5") << "2.5" << true;
  // The slash already gives the decimal point, so the Ю, which would give a second one, is
  // dropped: "1/2Ю" ends as "1.2".
  QTest::newRow("slash and yu") << 2 << "Edtb1" << QStringLiteral("1/2Ю") << "1.2" << true;
  QTest::newRow("capital be, yu") << 3 << "EdtX" << QStringLiteral("Б3ю") << ".3" << true;
  QTest::newRow("letters") << 1 << "EdtZust" << QStringLiteral("abцZ ") << "" << false;
  QTest::newRow("minus unsigned") << 1 << "EdtZust" << "-" << "" << false;
  QTest::newRow("minus Fmch") << 1 << "EdtFmch" << "-7" << "7" << true;
  // The edit starts with its default "1", which is why that is the text left after the minus is
  // dropped.
  QTest::newRow("minus Krassh") << 2 << "EdtKrassh" << "-" << "1" << false;
  // The edit starts as "0" and the cursor is put at its end, so typing "-5" gives "0-5". The
  // filter decides key by key whether a character is allowed in the field; it does not check that
  // the whole text is a number.
  QTest::newRow("minus PDE angle") << 2 << "EdtFb2b1" << "-5" << "0-5" << true;
  QTest::newRow("minus micro F1") << 3 << "EdtF1" << "-10" << "-10" << true;
  QTest::newRow("minus micro F4") << 3 << "EdtF4" << "-" << "0-" << true;
  // The edit takes four characters and starts as "1". Typing adds "0", "." and "1", which fills it
  // as "10.1", and the remaining "2345" is dropped.
  QTest::newRow("max length") << 1 << "EdtKsg" << "0.12345" << "10.1" << true;
  // Here "1" grows to "1234", and the point made from the comma finds no room: a mapped character
  // obeys the length limit like a typed one.
  QTest::newRow("max length, mapped") << 1 << "EdtKsg" << "234," << "1234" << true;
  // The comment is stored in the results file: typing it is unsaved work.
  QTest::newRow("comment unfiltered") << 1 << "EdtComment" << "a,b" << "a,b" << true;
}

void TestStagePanel::keyFilter() {
  QFETCH(int, kind);
  QFETCH(QString, edit);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QFETCH(bool, modified);
  Fixture f(kind);
  QLineEdit* e = f.edit(edit);
  QVERIFY(e);
  e->setFocus();
  // Puts the cursor at the end and drops the selection, so typing adds to the default text instead
  // of replacing it.
  e->end(false);
  // Cleared after the fixture is built, so that the flag checked below can come from the typing
  // alone.
  f.model.FlagModified = false;
  typeText(e, typed);
  QCOMPARE(e->text(), shown);
  QCOMPARE(f.model.FlagModified, modified);
}

// Every way of pasting, into the selection or at the cursor (the end).
void TestStagePanel::paste_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("edit");
  QTest::addColumn<QString>("before");
  QTest::addColumn<bool>("selectAll");
  QTest::addColumn<QString>("how");  // ctrl+v, shift+insert, menu, menu-ru, drop
  QTest::addColumn<QString>("clip");
  QTest::addColumn<QString>("after");
  QTest::addColumn<bool>("modified");
  QTest::addColumn<QString>("message");  // of a refused paste
  const QString zust = QStringLiteral("Z уст., ОМ/Ф =");
  // The expected message is made by the panel's own function, so these rows pin down which message
  // appears, with which label and which text. The wording itself is spelled out in rejected_data.
  auto invalid = [](const QString& label, const QString& text) {
    return StagePanel::InvalidValueText(label, text);
  };
  // A pasted text is a number as a whole or is refused with the message of
  // a typed value: it is never filtered into another number.
  QTest::newRow("ctrl+v spreadsheet cell") << 1 << "EdtZust" << "" << false << "ctrl+v"
                                           << QStringLiteral(" 1,5\r\n") << "1.5" << true << "";
  // The message quotes the clipboard text without the spaces and line end around it.
  QTest::newRow("ctrl+v with a unit") << 1 << "EdtZust" << "" << false << "ctrl+v"
                                      << QStringLiteral(" 1,5 Ом\n") << "" << false
                                      << invalid(zust, QStringLiteral("1,5 Ом"));
  // An exponent is accepted when pasted, because the text is judged as a number and not character
  // by character.
  QTest::newRow("exponent") << 1 << "EdtZust" << "" << false << "ctrl+v" << "1.5e3" << "1.5e3"
                            << true << "";
  QTest::newRow("shift+insert comma") << 2 << "Edtb1" << "" << false << "shift+insert"
                                      << QStringLiteral("2,5") << "2.5" << true << "";
  // Typed, "2б5" becomes "2.5", as the be stands for the key of the point. Pasted, it is refused:
  // the keyboard mapping does not apply to a pasted text.
  QTest::newRow("shift+insert be") << 2 << "Edtb1" << "" << false << "shift+insert"
                                   << QStringLiteral("2б5") << "" << false
                                   << invalid(QStringLiteral("b1="), QStringLiteral("2б5"));
  QTest::newRow("menu letters") << 1 << "EdtZust" << "" << false << "menu"
                                << QStringLiteral("abc12,5") << "" << false
                                << invalid(zust, QStringLiteral("abc12,5"));
  QTest::newRow("menu in Russian") << 1 << "EdtZust" << "" << false << "menu-ru"
                                   << QStringLiteral("7") << "7" << true << "";
  // The comma is turned into a point before the text goes in, so "12" and "3,4" make "123.4".
  QTest::newRow("drop at the end") << 1 << "EdtZust" << "12" << false << "drop"
                                   << QStringLiteral("3,4") << "123.4" << true << "";
  // The clipboard holds a number by itself, but "1.2" followed by "3.4" would read "1.23.4". What
  // is judged is the text the edit would end up with.
  QTest::newRow("drop makes a second point") << 1 << "EdtZust" << "1.2" << false << "drop"
                                             << QStringLiteral("3,4") << "1.2" << false
                                             << invalid(zust, QStringLiteral("3,4"));
  // "12" and "3456789" would make nine characters. Cutting the text to fit would leave a different
  // number, so the edit keeps "12" and the message tells why.
  QTest::newRow("too long is not cut") << 1 << "EdtSm1" << "12" << false << "ctrl+v" << "3456789"
                                       << "12" << false
                                       << invalid(QStringLiteral("Смещение в 1 кв.="), "3456789");
  // The edit is full at four characters with "0.25", but the selected text is replaced, so the
  // length that counts is the three characters of "0.5".
  QTest::newRow("selection makes room") << 1 << "EdtKsg" << "0.25" << true << "ctrl+v"
                                        << "0.5" << "0.5" << true << "";
  QTest::newRow("full edit") << 1 << "EdtKsg" << "0.25" << false << "ctrl+v" << "1" << "0.25"
                             << false << invalid(QStringLiteral("Kсж.эл. ="), "1");
  QTest::newRow("minus signed") << 3 << "EdtF1" << "" << false << "ctrl+v" << "-12,5"
                                << "-12.5" << true << "";
  // A typed minus is silently dropped in this edit, but a pasted "-40" is refused as a whole,
  // because dropping its minus would turn it into 40.
  QTest::newRow("minus unsigned") << 1 << "EdtZust" << "" << false << "menu" << "-40" << ""
                                  << false << StagePanel::NonNegativeText(zust);
  // 1e39 is a well-formed number beyond the largest float, about 3.4e38, so it gets a message of
  // its own.
  QTest::newRow("too large") << 1 << "EdtZust" << "" << false << "ctrl+v" << "1e39" << ""
                             << false << StagePanel::TooLargeText(zust, "1e39");
  // The "7" is selected when the paste is refused and must still be there: a refusal must not
  // delete the selection first.
  QTest::newRow("nothing usable") << 1 << "EdtZust" << "7" << true << "ctrl+v"
                                  << QStringLiteral("Ом") << "7" << false
                                  << invalid(zust, QStringLiteral("Ом"));
  QTest::newRow("comment unfiltered") << 1 << "EdtComment" << "" << false << "ctrl+v"
                                      << "a,b" << "a,b" << true << "";
}

void TestStagePanel::paste() {
  QFETCH(int, kind);
  QFETCH(QString, edit);
  QFETCH(QString, before);
  QFETCH(bool, selectAll);
  QFETCH(QString, how);
  QFETCH(QString, clip);
  QFETCH(QString, after);
  QFETCH(bool, modified);
  QFETCH(QString, message);
  QTranslator russian;
  // The Russian Qt translation is installed before the menu is opened, since its captions are
  // translated when its items are made.
  if (how == QLatin1String("menu-ru")) {
    QVERIFY(russian.load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&russian);
  }
  Fixture f(kind);
  QLineEdit* e = f.edit(edit);
  e->setText(before);
  e->setFocus();
  if (selectAll) e->selectAll();
  else e->end(false);
  QGuiApplication::clipboard()->setText(clip);
  // Cleared after the starting text and the selection are set, so that the flag shows the effect
  // of the paste.
  f.model.FlagModified = false;
  if (how == QLatin1String("ctrl+v")) {
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
  } else if (how == QLatin1String("shift+insert")) {
    QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
  } else if (how.startsWith(QLatin1String("menu"))) {
    const QPoint at(5, 5);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, at, e->mapToGlobal(at));
    // The menu is still open when the call returns, so it can be searched for among the edit's
    // children. Visibility picks out the one just opened.
    QApplication::sendEvent(e, &ev);
    QMenu* menu = nullptr;
    for (QMenu* m : e->findChildren<QMenu*>())
      if (m->isVisible()) menu = m;
    QVERIFY(menu);
    // The paste item is found by its caption, translated or not.
    const QString caption = how.endsWith(QLatin1String("-ru")) ? QStringLiteral("Вставить")
                                                                : QStringLiteral("Paste");
    QAction* pasteItem = nullptr;
    // The ampersand marking the mnemonic is taken out before comparing, and just the beginning is
    // compared, since a shortcut may follow the caption in the item's text.
    for (QAction* a : menu->actions())
      if (a->text().remove(QChar('&')).startsWith(caption)) pasteItem = a;
    QVERIFY(pasteItem);
    pasteItem->trigger();
    menu->close();
  } else {
    // Qt's drag events keep a pointer to the mime data and do not own it, so it has to outlive the
    // three events sent below.
    QMimeData mime;
    mime.setText(clip);
    // A drop arrives after the drag has entered the edit.
    const QPoint end(e->width() - 2, e->height() / 2);
    QDragEnterEvent enter(end, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e, &enter);
    QDragMoveEvent move(end, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e, &move);
    QDropEvent drop(end, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e, &drop);
  }
  // Taken out before the comparisons, which leave the function when they fail. For the other ways
  // of pasting it was not installed, and the call then does nothing.
  QCoreApplication::removeTranslator(&russian);
  QCOMPARE(e->text(), after);
  QCOMPARE(f.model.FlagModified, modified);
  // The whole list is compared: an accepted paste must give no message, and a refused one exactly
  // one.
  QCOMPARE(f.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

// The edit's own shortcuts pass the filter: select all, copy, cut, undo,
// and Delete with the text X11 sends for it.
void TestStagePanel::editShortcuts() {
  Fixture f(KindEllipse);
  QLineEdit* e = f.edit("EdtZust");
  e->setFocus();
  typeText(e, "12,5");
  QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(e->selectedText(), QStringLiteral("12.5"));
  // Emptied first, so that the text found after Ctrl+C can have come from the copy alone.
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(e, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("12.5"));
  f.model.FlagModified = false;
  QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
  QCOMPARE(e->text(), QString());
  QVERIFY(f.model.FlagModified);
  f.model.FlagModified = false;
  QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
  // Undoing the cut brings the old text back and still counts as a change, so the flag, cleared
  // just before, must be set again.
  QCOMPARE(e->text(), QStringLiteral("12.5"));
  QVERIFY(f.model.FlagModified);
  // A paste is one step to undo.
  QGuiApplication::clipboard()->setText(QStringLiteral("77"));
  // Drops any selection, so that the paste adds "77" to "12.5" instead of replacing it.
  e->end(false);
  QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(e->text(), QStringLiteral("12.577"));
  QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(e->text(), QStringLiteral("12.5"));
  // Selects "12", so that Delete leaves ".5". The event carries the character 0x7f as its text,
  // which must be neither inserted nor stop the deletion.
  e->setSelection(0, 2);
  f.model.FlagModified = false;
  QTest::sendKeyEvent(QTest::Click, e, Qt::Key_Delete, QString(QChar(0x7f)), Qt::NoModifier);
  QCOMPARE(e->text(), QStringLiteral(".5"));
  QVERIFY(f.model.FlagModified);
}

void TestStagePanel::blankEdits() {
  Fixture f(KindEllipse);
  auto* e = f.as<TShablonEllipse>();
  // The two fields get values other than their defaults, so the 0 and the 1 found after reading
  // must have been written by ReadPanel.
  e->Sm1 = 3;
  e->Ksg = 0.5f;
  f.set("EdtZust", "");
  f.set("EdtSm1", "");
  f.set("EdtKsg", "");
  f.set("EdtKsgat", "");
  f.set("EdtKrassh", "2");
  QVERIFY(f.panel->ReadPanel(0));
  QCOMPARE(f.messages.count(), 0);
  // What a blank means depends on the field. Z уст. has no default and stores the empty value,
  // offsets become 0, and the three K coefficients become 1. Where a default is stored, the
  // checked edits show it too, so the panel and the stage agree after reading.
  QVERIFY(IsEmptyValue(e->Zust));
  QCOMPARE(f.edit("EdtZust")->text(), QString());
  QCOMPARE(e->Sm1, 0.0f);
  QCOMPARE(f.edit("EdtSm1")->text(), QStringLiteral("0"));
  QCOMPARE(e->Ksg, 1.0f);
  QCOMPARE(f.edit("EdtKsg")->text(), QStringLiteral("1"));
  QCOMPARE(e->Ksgat, 1.0f);
  QCOMPARE(e->Krassh, 2.0f);
  // Blank F м.ч. stores the empty value in the protection and the stage.
  QVERIFY(IsEmptyValue(f.model.ZashitaList[0]->Fmch));
  QVERIFY(IsEmptyValue(e->Fmch));

  // Micro: blank offsets stay empty, blank F1 empty, blank F3 gets "0".
  Fixture m(KindMicro);
  // X is given while its offsets stay blank. Unlike the ellipse's offsets, which turn into 0, a
  // blank Xsm12 is kept as the empty value.
  m.set("EdtX", "5");
  m.set("EdtF3", "");
  m.edtFmch->setText("75");
  QVERIFY(m.panel->ReadPanel(0));
  auto* s = m.as<TShablonMicro>();
  QVERIFY(IsEmptyValue(s->Xsm12));
  QVERIFY(IsEmptyValue(s->F1));
  QCOMPARE(s->F3, 0.0f);
  QCOMPARE(m.edit("EdtF3")->text(), QStringLiteral("0"));
  QCOMPARE(s->Fmch, 75.0f);
  QCOMPARE(m.model.ZashitaList[0]->Fmch, 75.0f);
}

void TestStagePanel::rejected_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("unit");  // offset unit of the kind
  // Going by the row names, 0 is per cent and 1 is ohms.
  QTest::addColumn<QStringList>("edits");  // name=text pairs
  QTest::addColumn<QString>("message");    // empty: accepted
  const QString zust = QStringLiteral("Смещение не может быть больше Zуст") + kRetype;
  QTest::newRow("Fmch 95") << 1 << 1 << QStringList{"EdtFmch=95"}
                           << QStringLiteral("Величина может принимать значения в диапазоне \r"
                                             "F м. ч., град. =0..90") + kRetype;
  // An offset must be strictly below Z уст.: with Z уст. 10 an offset of 10 is refused, while 9.99
  // in the next row passes.
  QTest::newRow("ohm equal") << 1 << 1 << QStringList{"EdtZust=10", "EdtSm1=10"} << zust;
  QTest::newRow("ohm below") << 1 << 1 << QStringList{"EdtZust=10", "EdtSm3=9.99"} << QString();
  // The offsets are 0 by default, and 0 is not below a Z уст. of 0, so this is refused though no
  // offset was entered.
  QTest::newRow("ohm zero base") << 1 << 1 << QStringList{"EdtZust=0"} << zust;
  // With Z уст. blank there is no base to compare with, and the offset rule is not applied.
  QTest::newRow("ohm empty base") << 2 << 1 << QStringList{} << QString();
  QTest::newRow("both ellipse")
      << 1 << 0 << QStringList{"EdtZust=10", "EdtSm1=1", "EdtSm3=1"}
      << QStringLiteral("Не может быть одновременно смещение в 1 и 3 квадранты") + kRetype;
  QTest::newRow("both PDE")
      << 2 << 1 << QStringList{"EdtZust=10", "EdtSm12=1", "EdtSm34=1"}
      << QStringLiteral("Не может быть одновременно смещение в 12 и 34 квадранты") + kRetype;
  // In per cent the limit is 100 and not Z уст.: the next row accepts 99.9 although Z уст. is 10.
  QTest::newRow("percent 100")
      << 2 << 0 << QStringList{"EdtZust=10", "EdtSm12=100"}
      << QStringLiteral("Не может быть смещение больше или равно 100%") + kRetype;
  QTest::newRow("percent 99.9") << 2 << 0 << QStringList{"EdtZust=10", "EdtSm12=99.9"} << QString();
  QTest::newRow("micro blank offset") << 3 << 1 << QStringList{"EdtX=5"} << QString();
  QTest::newRow("micro offset equal X")
      << 3 << 1 << QStringList{"EdtX=5", "EdtXsm34=5"}
      << QStringLiteral("Смещение не может быть больше X") + kRetype;
  // Zero offset with zero X is accepted here, while the ellipse refuses Z уст. 0 with its zero
  // offsets.
  QTest::newRow("micro zero offset, zero X") << 3 << 1 << QStringList{"EdtX=0", "EdtXsm12=0"}
                                              << QString();
  QTest::newRow("Ksgat 0.5") << 1 << 1 << QStringList{"EdtKsgat=0.5"}
                             << QStringLiteral("Величина может принимать значения в диапазоне \r"
                                               "K чувств. (сжат.) =1..5") + kRetype;
  QTest::newRow("Fb2b1 positive") << 2 << 1 << QStringList{"EdtFb2b1=5"}
                                  << QStringLiteral("Величина может принимать значения в диапазоне \r"
                                                    "Fb2b1, град. =-89..0") + kRetype;
  QTest::newRow("Ksg range") << 1 << 1 << QStringList{"EdtKsg=0.001"}
                             << QStringLiteral("Величина может принимать значения в диапазоне \r"
                                               "Kсж.эл. =0.01..1") + kRetype;
  // Both ends of a range are allowed, as the message says.
  QTest::newRow("Ksg lower end") << 1 << 1 << QStringList{"EdtKsg=0.01"} << QString();
  QTest::newRow("Ksg upper end") << 1 << 1 << QStringList{"EdtKsg=1"} << QString();
  QTest::newRow("Ksg just below") << 1 << 1 << QStringList{"EdtKsg=0.0099"}
                                  << QStringLiteral("Величина может принимать значения в диапазоне \r"
                                                    "Kсж.эл. =0.01..1") + kRetype;
  QTest::newRow("negative b") << 2 << 2 << QStringList{"Edtb2=-1"}
                              << QStringLiteral("Величина b2= может принимать только положительные "
                                                "значения.") + kRetype;
  // Two points can stand in the edit when the text is not typed. It is then ReadPanel that refuses
  // it, quoting the text as it stands.
  QTest::newRow("not a number") << 3 << 1 << QStringList{"EdtR=1.2.3"}
                                << QStringLiteral("Введено недопустимое значение \rR, ОМ/Ф =1.2.3") +
                                       kRetype;
  QTest::newRow("too large") << 1 << 1 << QStringList{"EdtZust=1e39"}
                             << QStringLiteral("Введено слишком большое значение \r"
                                               "Z уст., ОМ/Ф =1e39") + kRetype;
  QTest::newRow("micro F2 range") << 3 << 1 << QStringList{"EdtF2=89"}
                                  << QStringLiteral("Величина может принимать значения в диапазоне \r"
                                                    "F2, град. =90..179") + kRetype;
}

void TestStagePanel::rejected() {
  QFETCH(int, kind);
  QFETCH(int, unit);
  QFETCH(QStringList, edits);
  QFETCH(QString, message);
  Fixture f(kind);
  // The unit goes to all three kinds at once; the panel shows one of them, so the other two
  // settings have no bearing on the result.
  f.model.SmeshEllipse = f.model.SmeshPDE = f.model.SmeshMicro = unit;
  for (const QString& pair : edits) {
    // Split at the first "=": "EdtSm3=9.99" gives the edit's name and its text. Edits not listed
    // keep the text the panel was built with.
    const int eq = pair.indexOf('=');
    f.set(pair.left(eq), pair.mid(eq + 1));
  }
  const bool ok = f.panel->ReadPanel(0);
  QCOMPARE(ok, message.isEmpty());
  if (message.isEmpty()) {
    QCOMPARE(f.messages.count(), 0);
  } else {
    // One refusal gives one message, an error with just the OK button. A further message for a
    // later field would mean that reading went on past the first fault.
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(f.messages.entries[0].kind, MsgKind::Error);
    QCOMPARE(f.messages.entries[0].buttons, int(MsgOk));
    QCOMPARE(f.messages.texts().first(), message);
  }
}

// ReadPanel stores each value as it goes and does not put anything back, so a refused panel leaves
// the stage partly updated. The fields read before the fault have their new values, the others
// their old ones.
void TestStagePanel::rejectedStopsReading() {
  Fixture f(KindEllipse);
  auto* e = f.as<TShablonEllipse>();
  // Differs both from the "0.8" entered below and from the default of 1, so any reading of the
  // edit would show.
  e->Ksg = 0.5f;
  f.set("EdtZust", "10");
  f.set("EdtSm1", "1.2.3");
  f.set("EdtKsg", "0.8");
  f.set("EdtComment", "к1");
  f.panel->CBox(QStringLiteral("CBoxNapr"))->setCurrentIndex(2);
  QVERIFY(!f.panel->ReadPanel(0));
  QCOMPARE(f.messages.count(), 1);
  QCOMPARE(e->Zust, 10.0f);             // read before: stored
  QCOMPARE(e->Comment, QStringLiteral("к1"));
  QCOMPARE(e->Napr, std::uint8_t(NaprNonDir));
  QCOMPARE(e->Sm1, 0.0f);               // the rejected one: unchanged
  QCOMPARE(e->Ksg, 0.5f);               // after it: not read
  // A blank K чувств. (сжат.) edit is read as 1, so the empty value here shows that reading did
  // not get that far.
  QVERIFY(IsEmptyValue(e->Ksgat));
  // An offset rule stops before Ksg as well.
  f.messages.clear();
  // 12 is a valid number and is stored. It is the comparison with Z уст. 10 afterwards that
  // refuses it, so Sm1 keeps the refused value and Ksg is still not read.
  f.set("EdtSm1", "12");
  QVERIFY(!f.panel->ReadPanel(0));
  QCOMPARE(e->Sm1, 12.0f);
  QCOMPARE(e->Ksg, 0.5f);
}

void TestStagePanel::fillShowsRecord() {
  Fixture f(KindPDE);
  auto* p = f.as<TShablonPDE>();
  // Set in the protection and not in the stage: the protection's value is the one FillPanel shows
  // in the top edit.
  f.model.ZashitaList[0]->Fmch = 65;
  p->Zust = 12.5f;
  p->Sm34 = 1.25f;
  p->b1 = 0.333333f;
  p->Fb2b1 = -10;
  p->Napr = NaprReverse;
  p->Comment = QStringLiteral("прим.");
  f.panel->FillPanel();
  QCOMPARE(f.edtFmch->text(), QStringLiteral("65"));
  QCOMPARE(f.edit("EdtZust")->text(), QStringLiteral("12.5"));
  QCOMPARE(f.edit("EdtSm12")->text(), QStringLiteral("0"));
  QCOMPARE(f.edit("EdtSm34")->text(), QStringLiteral("1.25"));
  QCOMPARE(f.edit("Edtb1")->text(), QStringLiteral("0.333333"));
  // Zero and empty are shown differently: Sm12, which is 0, gives "0", while b2, which holds the
  // empty value, gives a blank edit.
  QCOMPARE(f.edit("Edtb2")->text(), QString());
  QCOMPARE(f.edit("EdtFb2b1")->text(), QStringLiteral("-10"));
  QCOMPARE(f.edit("EdtKsgat")->text(), QString());  // empty until the first read-back
  QCOMPARE(f.edit("EdtComment")->text(), QStringLiteral("прим."));
  QCOMPARE(f.panel->CBox(QStringLiteral("CBoxNapr"))->currentIndex(), 1);
  // A round trip keeps the values.
  QVERIFY(f.panel->ReadPanel(0));
  // The values are chosen to survive the trip through text: 0.333333 has six digits and comes back
  // as the same float.
  QCOMPARE(p->Zust, 12.5f);
  QCOMPARE(p->b1, 0.333333f);
  // K чувств. (сжат.) was blank when shown, so reading the panel back stores its default of 1 in
  // the stage. Filling the panel alone does not.
  QCOMPARE(p->Ksgat, 1.0f);
  f.panel->HideFmch();
  QVERIFY(f.edtFmch->isHidden());
  QCOMPARE(f.edtFmch->text(), QString());
}

void TestStagePanel::everyField_data() {
  QTest::addColumn<int>("kind");
  QTest::newRow("окружность") << int(KindEllipse);
  QTest::newRow("ПДЭ") << int(KindPDE);
  QTest::newRow("микропроц.") << int(KindMicro);
}

// Every number edit of a template's panel is a described field, with its
// label captioned by the field's unit; and every described field is shown
// by the fill and read back into itself: each gets a value of its own
// within its rule, and the round trip keeps them all.
void TestStagePanel::everyField() {
  QFETCH(int, kind);
  Fixture f(kind);
  f.model.ZashitaList[0]->Fmch = 70;
  // The names are compared as sets in both directions, so an edit without a description fails the
  // test just as a described field without an edit does. The comment is left out because it is not
  // a number.
  QSet<QString> edits;
  for (const auto& [name, e] : f.panel->EdtList())
    if (name != QLatin1String("EdtComment")) edits.insert(name);
  QSet<QString> described;
  for (const StageField* field : StageShownFields(kind)) {
    described.insert(QString::fromUtf8(field->edit));
    const QLabel* l = f.panel->Lbl(QString::fromUtf8(field->labelControl));
    QVERIFY2(l, field->labelControl);
    QCOMPARE(l->text(), StageFieldCaption(*field, StageFieldUnitSetting(*field, kind, f.model)));
  }
  QCOMPARE(edits, described);

  TBaseStupenData& s = *f.stage();
  const std::span<const StageField* const> fields = StageShownFields(kind);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const StageField& field = *fields[i];
    // A field with a range gets its minimum plus a sixteenth per position, the others 10 plus the
    // index. A minimum of 90 at index 3 gives 90.25, and an unranged field at index 2 gives 12.
    // Neighbouring fields thus differ, and a value read into the wrong one would show.
    float v = field.check == StageCheck::Range ? float(field.min) + 0.0625f * float(i + 1)
                                               : 10.0f + float(i);
    // Two offsets at once are refused, so one of the pair gets 1 and the other 0.
    if (field.role == StageRole::OffsetA) v = 1;  // below its base, the other offset 0
    if (field.role == StageRole::OffsetB) v = 0;
    field.value(s) = v;
  }
  std::vector<float> expected;
  // Collected after all the values are set, through the same accessor that reads them back at the
  // end.
  for (const StageField* field : fields) expected.push_back(field->get(s));
  f.panel->FillPanel();
  // The stage is emptied after the panel is filled, so the values found later can have come only
  // from the edits.
  for (const StageField* field : fields) field->value(s) = EmptyValue;
  QVERIFY(f.panel->ReadPanel(0));
  QCOMPARE(f.messages.count(), 0);
  TBaseStupenData& read = *f.stage();
  for (std::size_t i = 0; i < fields.size(); ++i) QCOMPARE(fields[i]->get(read), expected[i]);
  // F м.ч. was set in the protection alone; reading the panel must also bring it into the stage.
  QCOMPARE(StageFmchField().get(read), 70.0f);
}

// The rows name no expected outcome. Each puts a value at or near a limit, and the test asks
// whether the file and the panel decide alike.
void TestStagePanel::fileStagesReadBack_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("unit");         // the template's offset unit
  QTest::addColumn<QString>("settings");  // field=value; ...
  const int ohm = SmeshOhm, pct = SmeshPercent;
  QTest::newRow("K чувств. 5") << int(KindEllipse) << ohm << "Ksgat=5";
  // This parses to the next float above 5, about 5.00000048. It is over the limit by one float
  // step, yet with six digits it would be shown as 5.
  QTest::newRow("K чувств. шесть знаков до 5") << int(KindEllipse) << ohm << "Ksgat=5.0000005";
  QTest::newRow("K чувств. 5.0001") << int(KindEllipse) << ohm << "Ksgat=5.0001";
  QTest::newRow("K чувств. 0") << int(KindPDE) << ohm << "Ksgat=0";
  // The largest float below 1, the lower-end counterpart of the 5.0000005 row.
  QTest::newRow("K отст. чуть меньше 1") << int(KindMicro) << ohm << "Krassh=0.99999994";
  // Negative zero equals zero in a comparison but keeps its sign, so a test for values below 0 and
  // a look at the minus in the text could disagree.
  QTest::newRow("Z уст. -0") << int(KindEllipse) << ohm << "Zust=-0";
  QTest::newRow("Z уст. отрицательное") << int(KindPDE) << ohm << "Zust=-0.001";
  QTest::newRow("Kсж 0.01") << int(KindEllipse) << ohm << "Ksg=0.01";
  QTest::newRow("Kсж 0.0099") << int(KindEllipse) << ohm << "Ksg=0.0099";
  QTest::newRow("Fb2b1 -89") << int(KindPDE) << ohm << "Fb2b1=-89";
  QTest::newRow("Fb2b1 -89.001") << int(KindPDE) << ohm << "Fb2b1=-89.001";
  QTest::newRow("F2 179") << int(KindMicro) << ohm << "F2=179";
  QTest::newRow("F2 89.9") << int(KindMicro) << ohm << "F2=89.9";
  QTest::newRow("F м. ч. 90") << int(KindMicro) << ohm << "Fmch=90";
  QTest::newRow("F м. ч. 91") << int(KindMicro) << ohm << "Fmch=91";
  QTest::newRow("оба смещения") << int(KindEllipse) << ohm << "Zust=10;Sm1=1;Sm3=2";
  QTest::newRow("смещение равно Z уст.") << int(KindEllipse) << ohm << "Zust=10;Sm3=10";
  // Six digits are enough to show 9.99999, so the text does not round up to the 10 it must stay
  // below.
  QTest::newRow("смещение меньше Z уст.") << int(KindPDE) << ohm << "Zust=10;Sm34=9.99999";
  QTest::newRow("Z уст. 0 и нулевые смещения") << int(KindPDE) << ohm << "Zust=0";
  QTest::newRow("99.99 %") << int(KindPDE) << pct << "Zust=10;Sm12=99.99";
  QTest::newRow("100 %") << int(KindPDE) << pct << "Zust=10;Sm12=100";
  QTest::newRow("Хсм без X") << int(KindMicro) << ohm << "Xsm12=5";
  QTest::newRow("Хсм не меньше X") << int(KindMicro) << ohm << "X=5;Xsm34=5";
}

// A stage the results file accepts is one the panel shows and reads back
// without a message, and a stage the file refuses is one the panel refuses
// too: the two apply the same rules.
void TestStagePanel::fileStagesReadBack() {
  QFETCH(int, kind);
  QFETCH(int, unit);
  QFETCH(QString, settings);
  Model written;
  written.SmeshEllipse = written.SmeshPDE = written.SmeshMicro = unit;
  written.AddZashita(ShablonZashitaName(kind), QString::number(kind), NewShablon(kind));
  TBaseStupenData& s = *written.ZashitaList[0]->Stupeni[0].Stage;
  for (const QString& item : settings.split(QLatin1Char(';'))) {
    const QString field = item.section(QLatin1Char('='), 0, 0);
    const float value = item.section(QLatin1Char('='), 1).toFloat();
    bool found = false;
    // A key may belong to the template's own fields or to the fields common to all kinds, so both
    // lists are searched.
    for (const auto part : {StageTemplateOf(kind)->fields, StageCommonFields()})
      for (const StageField& r : part)
        if (field == QLatin1String(r.key)) r.value(s) = value, found = true;
    // A misspelt key in a row fails here instead of leaving a default stage that would pass.
    QVERIFY2(found, qPrintable(field));
    // F м.ч. is held by the stage and by the protection, and the panel shows the protection's
    // value, so both have to be given the tested one.
    if (field == QLatin1String("Fmch")) written.ZashitaList[0]->Fmch = value;
  }
  RezData data;
  QString fault;
  // The file reader's verdict becomes the expected result for the panel below.
  const bool accepted = RezFromJson(RezToJson(written), data, fault);

  Fixture f(kind);
  f.model.SmeshEllipse = f.model.SmeshPDE = f.model.SmeshMicro = unit;
  if (accepted) {
    ApplyRezData(f.model, std::move(data));
  } else {
    // A refused file yields no data to apply, so the protection is moved over from the written
    // model as it is, and the panel is given the same values the file refused.
    f.model.ZashitaList.clear();
    f.model.ZashitaList.push_back(std::move(written.ZashitaList[0]));
  }
  f.panel->FillPanel();
  QCOMPARE(f.panel->ReadPanel(0), accepted);
  QCOMPARE(f.messages.count(), accepted ? 0 : 1);
}

// A pasted comment longer than a results file takes is cut at the limit
// with a message, not silently.
void TestStagePanel::commentPastTheLimit() {
  Fixture f(KindEllipse);
  QLineEdit* e = f.edit(QStringLiteral("EdtComment"));
  // A Cyrillic letter, which takes two bytes in UTF-8, so a limit counted in bytes would cut at a
  // different place than one counted in characters. With a limit of 255 the text is 300 letters
  // long.
  QApplication::clipboard()->setText(QString(MaxStageCommentLength + 45, QChar(0x0436)));
  e->setFocus();
  e->paste();
  QCOMPARE(e->text().size(), MaxStageCommentLength);
  // Waits with the event loop running, as the message may come after the paste has returned.
  QTRY_COMPARE(f.messages.count(), 1);
  QVERIFY2(f.messages.texts().value(0).contains(QStringLiteral("не длиннее 255 символов")),
           qPrintable(f.messages.texts().value(0)));
  QVERIFY(f.panel->ReadPanel(0));
  QCOMPARE(f.stage()->Comment.size(), MaxStageCommentLength);
}

void TestStagePanel::templatePicture() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // One solid colour, so any pixel of the shown picture tells whether the file was found and
  // drawn.
  QImage bmp(250, 290, QImage::Format_RGB32);
  bmp.fill(QColor(0, 0, 255));
  QVERIFY(bmp.save(dir.filePath("pPDE.bmp"), "BMP"));
  Fixture present(KindPDE, dir.path());
  const QImage shown = present.panel->Img("ImgPicture")->pixmap().toImage();
  QCOMPARE(shown.pixelColor(100, 100), QColor(0, 0, 255));

  // The directory holds no picture for this kind, so the panel has to draw its text in place of
  // one.
  Fixture missing(KindMicro, dir.path());
  const QImage text = missing.panel->Img("ImgPicture")->pixmap().toImage();
  QCOMPARE(text.pixelColor(5, 5), QColor(Qt::white));
  bool inked = false;  // the missing-file text begins at (10, 10)
  // Looks for any pixel that is not white, since the exact shapes of the letters depend on the
  // font.
  for (int y = 10; y < 30 && !inked; ++y)
    for (int x = 10; x < 60 && !inked; ++x) inked = text.pixelColor(x, y) != QColor(Qt::white);
  QVERIFY(inked);
  QCOMPARE(missing.panel->HelpContext(), 124);

  // The pictures the build puts beside the program fill the picture area.
  QTemporaryDir copies;
  for (const char* name : {"pEllipse.bmp", "pPDE.bmp", "pMicro.bmp"}) {
    const QString built = QDir(MOVAREX_RUNTIME_DIR).filePath(QLatin1String(name));
    QVERIFY2(QFile::copy(built, copies.filePath(QLatin1String(name))), name);
    QCOMPARE(QImage(copies.filePath(QLatin1String(name))).size(), QSize(250, 290));
  }
  // Counts through the kinds, which relies on their values following one another from KindEllipse
  // to KindMicro.
  for (int kind = KindEllipse; kind <= KindMicro; ++kind) {
    Fixture built(kind, copies.path());
    const QImage pic = built.panel->Img("ImgPicture")->pixmap().toImage();
    QCOMPARE(pic.size(), QSize(250, 290));
    // Drawn pictures carry colour; the missing-file text is black on white.
    bool coloured = false;
    // One pixel in nine is enough to find colour. A pixel is grey when its three components are
    // equal, so black text on white does not count, nor do the grey shades at its edges.
    for (int y = 0; y < pic.height() && !coloured; y += 3)
      for (int x = 0; x < pic.width() && !coloured; x += 3) {
        const QColor c = pic.pixelColor(x, y);
        coloured = c.red() != c.green() || c.green() != c.blue();
      }
    QVERIFY(coloured);
  }
}

void TestStagePanel::sampleOpensStyleDialog() {
  Fixture f(KindEllipse);
  f.panel->SetBackground(QColor(255, 255, 0));
  f.model.FlagModified = false;
  QLabel* img = f.panel->Img(QStringLiteral("ImgRisRassh"));
  bool seen = false;
  // The click below does not return while the modal dialog is open, so the work in the dialog is
  // queued beforehand and runs in the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TFGraphPrim*>(QApplication::activeModalWidget());
    QVERIFY(d);
    // A failed check inside the lambda leaves just the lambda. This flag lets the test tell that
    // the dialog was really found.
    seen = true;
    QCOMPARE(d->windowTitle(), QStringLiteral("Вид характеристики"));
    QCOMPARE(d->Working(), (GraphPrimStyle{LineDash, 1, 0}));
    d->findChild<QListWidget*>("ListBoxVid")->setCurrentRow(LineDashDot);
    QTest::mouseClick(d->findChild<QPushButton*>("BitBtnYes"), Qt::LeftButton);
  });
  QTest::mouseClick(img, Qt::LeftButton);
  QVERIFY(seen);
  QCOMPARE(f.stage()->RasshStyle, (GraphPrimStyle{LineDashDot, 1, 0}));
  // The sample that was clicked decides which of the stage's styles is edited; the main line must
  // keep its own.
  QCOMPARE(f.stage()->MainStyle, (GraphPrimStyle{LineSolid, 1, 0}));
  QVERIFY(f.model.FlagModified);
  // The sample is redrawn on the background with a black line across the middle.
  const QImage pic = img->pixmap().toImage();
  QCOMPARE(pic.pixelColor(2, 2), QColor(255, 255, 0));
  bool black = false;
  // A dash-dot line has gaps, so a stretch of the middle row is searched instead of one pixel.
  for (int x = pic.width() / 16; x < pic.width() / 4; ++x)
    black = black || pic.pixelColor(x, pic.height() / 2) == QColor(Qt::black);
  QVERIFY(black);

  // Cancel leaves the stage as it was.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TFGraphPrim*>(QApplication::activeModalWidget());
    QVERIFY(d);
    d->findChild<QListWidget*>("ListBoxVid")->setCurrentRow(LineSolid);
    QTest::mouseClick(d->findChild<QPushButton*>("BitBtnCancel"), Qt::LeftButton);
  });
  QTest::mouseClick(f.panel->Img(QStringLiteral("ImgRisSgat")), Qt::LeftButton);
  QCOMPARE(f.stage()->SgatStyle, (GraphPrimStyle{LineDot, 1, 0}));
}

void TestStagePanel::styleDialogDefault() {
  // Line mode 11: defaults are dash, width 1, black; the model waits for "Да".
  Model model;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  model.AddZashita(ShablonZashitaName(1), "1", NewShablon(1));
  TBaseStupenData& s = *model.ZashitaList[0]->Stupeni[0].Stage;
  // Differs from the default in kind, width and colour, so the default button has to change all
  // three.
  s.RasshStyle = GraphPrimStyle{LineDashDotDot, 5, 0x0000FF};
  {
    TFGraphPrim d(model, messages, dialogs, 11, 0, 0, ColorWhite);
    QCOMPARE(d.Working(), s.RasshStyle);
    QTest::mouseClick(d.findChild<QPushButton*>("BitBtnDefault"), Qt::LeftButton);
    QCOMPARE(d.Working(), (GraphPrimStyle{LineDash, 1, 0}));
    QCOMPARE(d.findChild<QListWidget*>("ListBoxVid")->currentRow(), int(LineDash));
    QCOMPARE(d.findChild<QSpinBox*>("SpnEdtWidth")->value(), 1);
    // The dialog edits a copy of the style: after "По умолчанию" the stage still has its own, and
    // leaving the block without "Да" discards the copy.
    QCOMPARE(s.RasshStyle, (GraphPrimStyle{LineDashDotDot, 5, 0x0000FF}));
  }
  // Marker mode on the sensitivity page: cross, size 3, black.
  model.Zameri.CreateLists(FlagATVL);
  model.Zameri.ListCh[0]->MarkerKind = 1;
  model.Zameri.ListCh[0]->MarkerSize = 7;
  // A second record of the same list, there to show that "Да" changes one record and not the whole
  // list.
  model.Zameri.ListCh[1]->MarkerSize = 7;
  // Mode 0 with index 0 on page 4 edits the first record of ListCh. For a marker the style's first
  // number is the marker kind and the second its size.
  TFGraphPrim m(model, messages, dialogs, 0, 0, 4, ColorWhite);
  QCOMPARE(m.windowTitle(), QStringLiteral("Вид замера"));
  QCOMPARE(m.Working(), (GraphPrimStyle{1, 7, 0}));
  m.BitBtnDefaultClick();
  QCOMPARE(m.Working(), (GraphPrimStyle{4, 3, 0}));
  QCOMPARE(model.Zameri.ListCh[0]->MarkerKind, std::uint8_t(1));
  QCOMPARE(messages.count(), 0);
  // "Да" stores into that one record and marks the model.
  model.FlagModified = false;
  m.BitBtnYesClick();
  QCOMPARE(model.Zameri.ListCh[0]->MarkerKind, std::uint8_t(4));
  QCOMPARE(model.Zameri.ListCh[0]->MarkerSize, std::uint8_t(3));
  QCOMPARE(model.Zameri.ListCh[1]->MarkerSize, std::uint8_t(7));  // the others stay
  QVERIFY(model.FlagModified);
}

void TestStagePanel::styleDialogForAll() {
  Model model;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  // A protection of two stages: "Для всех" gives both the compressed style.
  model.AddZashita(ShablonZashitaName(2), "2", NewShablon(2));
  model.ZashitaList[0]->Stupeni.push_back({"2", NewShablon(2)});
  {
    TFGraphPrim d(model, messages, dialogs, 12, 1, 0, ColorWhite);
    // Queued before the button is pressed: the scripted dialogs hand it over in place of a colour
    // the user would choose.
    dialogs.colors << QColor(255, 0, 0);
    QTest::mouseClick(d.findChild<QPushButton*>("SBtnColor"), Qt::LeftButton);
    d.findChild<QListWidget*>("ListBoxVid")->setCurrentRow(LineSolid);
    model.FlagModified = false;
    QTest::mouseClick(d.findChild<QPushButton*>("BitBtnAll"), Qt::LeftButton);
    QCOMPARE(d.result(), int(GraphPrimAll));
  }
  for (const auto& e : model.ZashitaList[0]->Stupeni) {
    // The dialog was opened on the second stage, yet the first has the style too. The colour is
    // stored with red in the low byte, so QColor(255, 0, 0) becomes 0x0000FF.
    QCOMPARE(e.Stage->SgatStyle, (GraphPrimStyle{LineSolid, 1, 0x0000FF}));
    QCOMPARE(e.Stage->MainStyle, (GraphPrimStyle{LineSolid, 1, 0}));
  }
  QVERIFY(model.FlagModified);

  // Circle mode: all six lists get the style, as one undo step that marks
  // the work.
  model.FlagModified = false;
  {
    TFGraphPrim d(model, messages, dialogs, 23, 0, 3, ColorWhite);
    QCOMPARE(d.windowTitle(), QStringLiteral("Вид окружности замера"));
    d.findChild<QListWidget*>("ListBoxVid")->setCurrentRow(LineDot);
    d.BitBtnAllClick();
  }
  for (const ZamerListParam& p : model.Zameri.ZamerListParams) {
    QCOMPARE(p.OkrStyle, std::uint8_t(LineDot));
    QCOMPARE(p.OkrWidth, std::uint8_t(1));
  }
  QVERIFY(model.FlagModified);

  // A line mode below the circle modes other than 10..12 is an unknown stage
  // line; the page is not looked at.
  for (int flag : {5, 13}) {
    // Cleared before each dialog is made, as the message comes from its constructor and each mode
    // must give it exactly once.
    messages.clear();
    TFGraphPrim d(model, messages, dialogs, flag, 0, 9, ColorWhite);
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Неизвестное значение линии характеристики")});
  }
  // An unknown mode stores nothing.
  {
    TFGraphPrim d(model, messages, dialogs, 30, 0, 9, ColorWhite);
    // Cleared after the construction, so that what is examined is the report made on pressing
    // "Да".
    messages.clear();
    d.BitBtnYesClick();
    QVERIFY(messages.texts().contains(QStringLiteral("Неизвестное значение FlagGraphPrim!")));
  }
}

void TestStagePanel::styleDialogSizeBox() {
  Model model;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  model.AddZashita(ShablonZashitaName(1), "1", NewShablon(1));
  TFGraphPrim d(model, messages, dialogs, 10, 0, 0, ColorWhite);
  d.show();
  auto* spin = d.findChild<QSpinBox*>("SpnEdtWidth");
  // The spin box's inner edit is driven directly, because the states in between, a zero or a
  // blank, arise while typing and not from the arrows.
  QLineEdit* le = spin->findChild<QLineEdit*>();
  le->setFocus();
  le->selectAll();
  // The old text is selected and would be replaced by an accepted digit. The ignored zero leaves
  // the size at 1.
  QTest::keyClicks(le, "0");  // ignored
  QCOMPARE(d.Working().Size, std::uint8_t(1));
  QTest::keyClick(le, Qt::Key_Backspace);  // empty: no message, size stays
  QCOMPARE(d.Working().Size, std::uint8_t(1));
  // The working size follows the typing at once, without Enter or a loss of focus, so "Да" below
  // stores 4.
  QTest::keyClicks(le, "4");
  QCOMPARE(d.Working().Size, std::uint8_t(4));
  QCOMPARE(messages.count(), 0);
  d.BitBtnYesClick();
  QCOMPARE(model.ZashitaList[0]->Stupeni[0].Stage->MainStyle.Size, std::uint8_t(4));
}

// Supplies main() with a QApplication, which the widgets and the clipboard need. The moc output
// follows because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestStagePanel)
#include "test_stagepanel.moc"
