// The offset units dialog: conversions through "Да", the panel following them,
// the defaults and the keys written on closing.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/messages.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/stagepanel.h"
#include "ui/unastrhka.h"

namespace {

// Radio buttons and check boxes take a click on their indicator or caption
// only, so click near their left edge rather than in the middle.
void clickBox(QAbstractButton* b) {
  // A null pointer fails the check and returns from this helper only; the calling test carries on.
  QVERIFY(b);
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
}

// Members are destroyed in reverse order, so the panel goes before the window that holds its page,
// and the store goes before the recorder and the temporary directory it was given. Keep that order
// when adding a member.
struct Fixture {
  QTemporaryDir dir;
  Model model;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  std::unique_ptr<IniStore> ini;
  QWidget window;
  // Owned by window through the Qt parent link, so it must not be deleted here.
  QWidget* page;
  std::unique_ptr<StagePanel> panel;

  explicit Fixture(int kind) {
    ini = std::make_unique<IniStore>(dir.filePath("movarex.ini"), &messages);
    // The model gets one entry with a new stage of the given kind; as() relies on it being at
    // index 0.
    model.AddZashita(ShablonZashitaName(kind), QString::number(kind), NewShablon(kind));
    page = new QWidget(&window);
    page->resize(800, 420);
    panel = std::make_unique<StagePanel>(model, messages, dialogs);
    panel->Build(kind, page);
  }
  // Gives null when T does not match the kind passed to the constructor. The tests dereference the
  // result directly, so the two must agree.
  template <class T>
  T* as() { return dynamic_cast<T*>(model.ZashitaList[0]->Stupeni[0].Stage.get()); }
  QString text(const char* edit) { return panel->Edt(QLatin1String(edit))->text(); }

  // Opens the dialog, chooses item `index` of `group`, presses "Да".
  bool choose(const char* group, int index) {
    // The dialog is shown, not executed, so the clicks run synchronously and result() can be read
    // straight after them. The button name is put together from its parts: "RadioGroupEllipse" and
    // 0 give "RadioGroupEllipseItem0".
    TFNastrHka dlg(model, *ini, messages, panel.get());
    dlg.show();
    // The spy has to be connected before the click, or the signal would go uncounted.
    QSignalSpy spy(&dlg, &TFNastrHka::unitsChanged);
    auto* rb = dlg.findChild<QRadioButton*>(QLatin1String(group) + "Item" + QString::number(index));
    if (!rb) return false;
    clickBox(rb);
    QTest::mouseClick(dlg.findChild<QPushButton*>("BitBtnYes"), Qt::LeftButton);
    // Accepting is not enough: picking the unit already in force emits no signal, so it returns
    // false here.
    return dlg.result() == QDialog::Accepted && spy.count() == 1;
  }
  // Reads the raw file, because the order of keys and the absence of a key do not show through the
  // store's read calls.
  QString iniText() {
    QFile f(ini->fileName());
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
  }
};

}  // namespace

// Qt Test runs the private slots in the order they are declared. Each one builds its own Fixture,
// so no test sees the model or the settings file of another.
class TestNastrHka : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void ellipseOhmsPercentRoundTrip();
  void pdeFractionsWithoutZust();
  void pdeFractionsToPercent();
  void microToPercent();
  void unchangedIsNotModified();
  void defaultsAndKeys();
  void cancelKeepsSettings();
};

void TestNastrHka::ellipseOhmsPercentRoundTrip() {
  Fixture f(KindEllipse);
  auto* e = f.as<TShablonEllipse>();
  // Percent are taken of Zust: 2 of 10 gives 20, and the way back gives 2 again.
  e->Zust = 10;
  e->Sm1 = 2;
  f.panel->FillPanel();
  QVERIFY(f.choose("RadioGroupEllipse", SmeshPercent));
  QCOMPARE(f.model.SmeshEllipse, int(SmeshPercent));
  QCOMPARE(e->Sm1, 20.0f);
  // Zero is a real value and is shown as "0"; only an empty value leaves the edit blank.
  QCOMPARE(e->Sm3, 0.0f);
  QCOMPARE(f.text("EdtSm1"), QStringLiteral("20"));
  QCOMPARE(f.text("EdtSm3"), QStringLiteral("0"));
  QCOMPARE(f.panel->Lbl("LblSm1")->text(), QStringLiteral("Смещ. в 1 кв., % ="));
  QVERIFY(f.model.FlagModified);
  QVERIFY(f.choose("RadioGroupEllipse", SmeshOhm));
  QCOMPARE(e->Sm1, 2.0f);
  QCOMPARE(f.text("EdtSm1"), QStringLiteral("2"));
  QCOMPARE(f.panel->Lbl("LblSm3")->text(), QStringLiteral("Смещ. в 3 кв., ОМ/Ф ="));
  QCOMPARE(f.messages.count(), 0);
}

void TestNastrHka::pdeFractionsWithoutZust() {
  Fixture f(KindPDE);
  auto* p = f.as<TShablonPDE>();
  // Turning a fraction into ohms needs Zust, which this stage does not have. The value therefore
  // becomes empty instead of keeping 0.5 under the new unit, while the caption still changes.
  p->b1 = 0.5f;
  f.panel->FillPanel();
  QCOMPARE(f.text("Edtb1"), QStringLiteral("0.5"));
  QVERIFY(f.choose("RadioGroupPDEb", SmeshOhm));
  QVERIFY(IsEmptyValue(p->b1));
  QCOMPARE(f.text("Edtb1"), QString());
  QCOMPARE(f.panel->Lbl("Lblb1")->text(), QStringLiteral("b1, ОМ/Ф ="));
  // The b edits stand 10 right of the longer caption.
  QCOMPARE(f.panel->Edt("Edtb1")->x(), f.panel->Lbl("Lblb4")->geometry().right() + 1 + 10);
}

void TestNastrHka::pdeFractionsToPercent() {
  Fixture f(KindPDE);
  auto* p = f.as<TShablonPDE>();
  p->b1 = 0.5f;  // no Zust needed between fractions and percent
  p->b3 = 0.25f;
  QVERIFY(f.choose("RadioGroupPDEb", SmeshPercent));
  QCOMPARE(p->b1, 50.0f);
  QCOMPARE(p->b3, 25.0f);
  QVERIFY(IsEmptyValue(p->b2));
  // FillPanel is not called in this test, so the text shows that the dialog itself made the panel
  // refresh.
  QCOMPARE(f.text("Edtb1"), QStringLiteral("50"));
  QCOMPARE(f.panel->Lbl("Lblb4")->text(), QStringLiteral("b4, % ="));
}

void TestNastrHka::microToPercent() {
  Fixture f(KindMicro);
  auto* m = f.as<TShablonMicro>();
  // Here the base is X, not Zust: 2 of 8 gives 25 percent. The empty Xsm12 stays empty and its
  // edit blank.
  m->X = 8;
  m->Xsm34 = 2;
  m->Xsm12 = EmptyValue;
  QVERIFY(f.choose("RadioGroupMicro", SmeshPercent));
  QCOMPARE(m->Xsm34, 25.0f);
  QCOMPARE(f.text("EdtXsm34"), QStringLiteral("25"));
  QCOMPARE(f.text("EdtXsm12"), QString());
  QCOMPARE(f.panel->Lbl("LblXsm12")->text(), QStringLiteral("Хсм. в 1,2 кв., % ="));
  // The panel of another kind does not follow a change of the ellipse units.
  QVERIFY(f.choose("RadioGroupEllipse", SmeshPercent));
  // Converting a second time against X = 8 would have shown 312.5.
  QCOMPARE(f.text("EdtXsm34"), QStringLiteral("25"));
}

void TestNastrHka::unchangedIsNotModified() {
  Fixture f(KindEllipse);
  f.as<TShablonEllipse>()->Zust = 10;
  f.as<TShablonEllipse>()->Sm1 = 2;
  // Cleared after the stage is set up, so a flag found set later can only come from the dialog.
  f.model.FlagModified = false;
  {
    TFNastrHka dlg(f.model, *f.ini, f.messages, f.panel.get());
    QSignalSpy spy(&dlg, &TFNastrHka::unitsChanged);
    QTest::mouseClick(dlg.findChild<QPushButton*>("BitBtnYes"), Qt::LeftButton);
    QCOMPARE(spy.count(), 0);
  }
  QVERIFY(!f.model.FlagModified);
  QCOMPARE(f.as<TShablonEllipse>()->Sm1, 2.0f);
}

void TestNastrHka::defaultsAndKeys() {
  Fixture f(KindEllipse);
  // Start from units unlike the defaults, so that the reset has something to change.
  f.model.SmeshEllipse = SmeshPercent;
  f.model.SmeshPDEb = SmeshOhm;
  f.model.NastrHkaRemember = true;
  {
    TFNastrHka dlg(f.model, *f.ini, f.messages, f.panel.get());
    dlg.show();
    // A fixed border: the dialog cannot be sized by the user.
    QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
    QVERIFY(dlg.width() >= 495 && dlg.height() >= 390);
    QVERIFY(dlg.findChild<QCheckBox*>("ChBoxRemember")->isChecked());
    // The reset touches the controls only; the model is checked below to be still as it was.
    QTest::mouseClick(dlg.findChild<QPushButton*>("BitBtnDefault"), Qt::LeftButton);
    QCOMPARE(dlg.findChild<TRadioGroup*>("RadioGroupEllipse")->ItemIndex(), 1);
    QCOMPARE(dlg.findChild<TRadioGroup*>("RadioGroupPDE")->ItemIndex(), 1);
    QCOMPARE(dlg.findChild<TRadioGroup*>("RadioGroupPDEb")->ItemIndex(), 2);
    QCOMPARE(dlg.findChild<TRadioGroup*>("RadioGroupMicro")->ItemIndex(), 1);
    QVERIFY(!dlg.findChild<QCheckBox*>("ChBoxRemember")->isChecked());
    // Nothing stored yet.
    QCOMPARE(f.model.SmeshEllipse, int(SmeshPercent));
    QVERIFY(f.model.NastrHkaRemember);
    // Remember again, then "Да".
    clickBox(dlg.findChild<QCheckBox*>("ChBoxRemember"));
    // The slot is called directly here, without a mouse click.
    dlg.BitBtnYesClick();
  }
  // The item index is also the stored number: 1 is SmeshOhm and 2 is SmeshFraction.
  QCOMPARE(f.model.SmeshEllipse, int(SmeshOhm));
  QCOMPARE(f.model.SmeshPDEb, int(SmeshFraction));
  // The fallback passed to each read differs from the expected value, so a missing key fails the
  // check.
  QCOMPARE(f.ini->IniReadBool("NastrHka", "Remember", false), true);
  QCOMPARE(f.ini->IniReadInteger("NastrHka", "SmeshEllipse", -1), 1);
  QCOMPARE(f.ini->IniReadInteger("NastrHka", "SmeshPDEb", -1), 2);
  QCOMPARE(f.ini->IniReadInteger("NastrHka", "SmeshMicro", -1), 1);
  QVERIFY(f.ini->IniReadInteger("FNastrHka", "FWidth", 0) >= 495);
  const QString text = f.iniText();
  QVERIFY(text.indexOf("Remember") < text.indexOf("SmeshEllipse"));

  // Without remembering only the flag is written; the stored units stay as they were.
  {
    TFNastrHka dlg(f.model, *f.ini, f.messages, f.panel.get());
    dlg.show();
    // The previous "Да" left the box ticked, so this click clears it.
    clickBox(dlg.findChild<QCheckBox*>("ChBoxRemember"));
    clickBox(dlg.findChild<QRadioButton*>("RadioGroupMicroItem0"));
    dlg.BitBtnYesClick();
  }
  QCOMPARE(f.model.SmeshMicro, int(SmeshPercent));
  QCOMPARE(f.ini->IniReadBool("NastrHka", "Remember", true), false);
  QCOMPARE(f.ini->IniReadInteger("NastrHka", "SmeshMicro", -1), 1);
}

void TestNastrHka::cancelKeepsSettings() {
  Fixture f(KindEllipse);
  f.as<TShablonEllipse>()->Zust = 10;
  f.as<TShablonEllipse>()->Sm1 = 2;
  {
    TFNastrHka dlg(f.model, *f.ini, f.messages, f.panel.get());
    dlg.show();
    // A position that is easy to recognise in the file afterwards.
    dlg.move(200, 100);
    clickBox(dlg.findChild<QRadioButton*>("RadioGroupEllipseItem0"));
    QTest::mouseClick(dlg.findChild<QPushButton*>("BitBtnCancel"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
  }
  QCOMPARE(f.model.SmeshEllipse, int(SmeshOhm));
  QCOMPARE(f.as<TShablonEllipse>()->Sm1, 2.0f);
  // Geometry and the flag are written in every case.
  QCOMPARE(f.ini->IniReadInteger("FNastrHka", "FLeft", -1), 200);
  QCOMPARE(f.ini->IniReadBool("NastrHka", "Remember", true), false);
  QVERIFY(!f.iniText().contains("SmeshEllipse"));
  // A stored geometry is used next time.
  TFNastrHka again(f.model, *f.ini, f.messages, nullptr);
  QCOMPARE(again.x(), 200);
}

// The class is defined in this .cpp file, so its moc output has to be included below.
QTEST_MAIN(TestNastrHka)
#include "test_nastrhka.moc"
