// The diagram and print settings dialogs: every check box to its key and
// back, the samples, the buttons that act at once, what is written on
// closing, the diagram window following a change; and Enter / Escape in the
// four dialogs that have "По умолчанию".

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/shell.h"
#include "core/messages.h"
#include "diagram/colors.h"
#include "diagram/risettings.h"
#include "geometry/geometry.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/desktoplook.h"
#include "ui/dialogs.h"
#include "ui/ugraphprim.h"
#include "ui/uhka.h"
#include "ui/unastrhka.h"
#include "ui/unastrprint.h"
#include "ui/unastrris.h"
#include "ui/uris.h"

namespace {

// Dialogs opened one after another in a test share settings, so a later one starts from what an
// earlier one committed. ini is declared after dir and messages and is destroyed before them.
struct Fixture {
  QTemporaryDir dir;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  DiagramSettings settings;
  std::unique_ptr<IniStore> ini;

  Fixture() { ini = std::make_unique<IniStore>(dir.filePath("movarex.ini"), &messages); }

  // Any name other than "ris" gives the print dialog. The common base type lets a data-driven test
  // handle both dialogs with the same code.
  std::unique_ptr<TNastrDialog> open(const QString& which) {
    if (which == "ris") return std::make_unique<TFNastrRis>(settings, *ini, dialogs);
    return std::make_unique<TFNastrPrint>(settings, *ini);
  }
  // The keys of `section` in the settings file, in file order.
  QStringList keys(const QString& section) const {
    // Reads the raw text, since the store's read calls show neither the order nor the number of
    // keys. A missing file and a missing section both give an empty list.
    QFile f(ini->fileName());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    bool in = false;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
      const QString t = line.trimmed();
      // Every header line sets the flag anew, so collecting stops where the next section begins.
      // Section names are compared without regard to case.
      if (t.startsWith('[')) {
        in = t.compare('[' + section + ']', Qt::CaseInsensitive) == 0;
      } else if (in && t.contains('=')) {
        // Only the text before the first '=' is taken, so a value that itself holds '=' does no
        // harm.
        out << t.section('=', 0, 0);
      }
    }
    return out;
  }
};

// A wrong name is logged before null is returned, because many callers dereference the result at
// once and the log then tells which name was at fault.
template <class T = QCheckBox>
T* child(QWidget* w, const QString& name) {
  T* c = w->findChild<T*>(name);
  if (!c) qWarning("no child %s", qPrintable(name));
  return c;
}

// click() needs no visible widget, so the dialogs can be driven without being shown. A failed
// check leaves this helper only, not the calling test.
void press(QWidget* w, const char* button) {
  auto* b = child<QPushButton>(w, QLatin1String(button));
  QVERIFY(b);
  b->click();
}

// The same box names occur in both dialogs, so a row is identified by dialog and box together. The
// "Remember" boxes are not in the table; the tests handle them separately.
struct BoxRow {
  const char* dialog;
  const char* box;
  const char* section;
  // Cannot be worked out from the box name: ChBoxLineMCh is stored as HkiZust, and ChBoxTxtHki as
  // IHki in one dialog and THki in the other.
  const char* key;
  // The state the box shows when the dialog is opened on fresh settings.
  bool def;
};

// Every check box of the two dialogs with the key of its setting.
const BoxRow kBoxes[] = {
    {"ris", "ChBoxALLText", "NastrRis", "ALLText", true},
    {"ris", "ChBoxGlobalComment", "NastrRis", "Comment", true},
    {"ris", "ChBoxAxis", "NastrRis", "Axis", true},
    {"ris", "ChBoxAxisText", "NastrRis", "AxisText", true},
    {"ris", "ChBoxALLHki", "NastrRis", "ALLHki", true},
    {"ris", "ChBoxHkiText", "NastrRis", "HkiText", true},
    {"ris", "ChBoxALLOsnHki", "NastrRis", "ALLOsnHki", true},
    {"ris", "ChBoxALLRasshHki", "NastrRis", "ALLRasshHki", true},
    {"ris", "ChBoxALLSgatHki", "NastrRis", "ALLSgatHki", true},
    {"ris", "ChBoxLineMCh", "NastrRis", "HkiZust", true},
    {"ris", "ChBoxALLZameri", "NastrRis", "ALLZameri", true},
    {"ris", "ChBoxZamerText", "NastrRis", "ZamerText", true},
    {"ris", "ChBoxZamerPrefix", "NastrRis", "ZamerPrefix", true},
    {"ris", "ChBoxZamerNumber", "NastrRis", "ZamerNumber", true},
    {"ris", "ChBoxVektora", "NastrRis", "ZamerVektor", false},
    {"ris", "ChBoxKzam", "NastrRis", "ZamerKzam", true},
    {"ris", "ChBoxNagr", "NastrRis", "ZNagr", true},
    {"ris", "ChBoxSZ", "NastrRis", "ZSZ", true},
    {"ris", "ChBoxKZ", "NastrRis", "ZKZ", true},
    {"ris", "ChBoxCh", "NastrRis", "ZCh", true},
    {"ris", "ChBoxAhK", "NastrRis", "ZAhK", true},
    {"ris", "ChBoxTxtHki", "NastrRis", "IHki", true},
    {"ris", "ChBoxTxtZameri", "NastrRis", "IZameri", true},
    {"ris", "ChBoxTxtNagr", "NastrRis", "IZNagr", true},
    {"ris", "ChBoxTxtSZ", "NastrRis", "IZSZ", true},
    {"ris", "ChBoxTxtKZ", "NastrRis", "IZKZ", true},
    {"ris", "ChBoxTxtCh", "NastrRis", "IZCh", true},
    {"ris", "ChBoxTxtAhK", "NastrRis", "IZAhK", true},
    {"print", "ChBoxRisoonok", "NastrPrint", "GRisoonok", true},
    {"print", "ChBoxALLText", "NastrPrint", "GALLText", true},
    {"print", "ChBoxGlobalComment", "NastrPrint", "GComment", true},
    {"print", "ChBoxAxis", "NastrPrint", "GAxis", true},
    {"print", "ChBoxAxisText", "NastrPrint", "GAxisText", true},
    {"print", "ChBoxALLHki", "NastrPrint", "GALLHki", true},
    {"print", "ChBoxHkiText", "NastrPrint", "GHkiText", true},
    {"print", "ChBoxALLOsnHki", "NastrPrint", "GALLOsnHki", true},
    {"print", "ChBoxALLRasshHki", "NastrPrint", "GALLRasshHki", true},
    {"print", "ChBoxALLSgatHki", "NastrPrint", "GALLSgatHki", true},
    {"print", "ChBoxLineMCh", "NastrPrint", "GHkiZust", true},
    {"print", "ChBoxALLZameri", "NastrPrint", "GALLZameri", true},
    {"print", "ChBoxZamerText", "NastrPrint", "GZamerText", true},
    {"print", "ChBoxZamerPrefix", "NastrPrint", "GZamerPrefix", true},
    {"print", "ChBoxZamerNumber", "NastrPrint", "GZamerNumber", true},
    {"print", "ChBoxVektora", "NastrPrint", "GZamerVektor", false},
    {"print", "ChBoxKzam", "NastrPrint", "GZamerKzam", true},
    {"print", "ChBoxNagr", "NastrPrint", "GZNagr", true},
    {"print", "ChBoxSZ", "NastrPrint", "GZSZ", true},
    {"print", "ChBoxKZ", "NastrPrint", "GZKZ", true},
    {"print", "ChBoxCh", "NastrPrint", "GZCh", true},
    {"print", "ChBoxAhK", "NastrPrint", "GZAhK", true},
    {"print", "ChBoxTxtALLText", "NastrPrint", "TText", true},
    {"print", "ChBoxTxtHki", "NastrPrint", "THki", true},
    {"print", "ChBoxTxtZameri", "NastrPrint", "TZameri", true},
    {"print", "ChBoxTxtNagr", "NastrPrint", "TZNagr", true},
    {"print", "ChBoxTxtSZ", "NastrPrint", "TZSZ", true},
    {"print", "ChBoxTxtKZ", "NastrPrint", "TZKZ", true},
    {"print", "ChBoxTxtCh", "NastrPrint", "TZCh", true},
    {"print", "ChBoxTxtAhK", "NastrPrint", "TZAhK", true},
    {"print", "ChBoxTxtProverka", "NastrPrint", "TProverka", true},
    {"print", "ChBoxTxtProverkaAll", "NastrPrint", "TProverkaAll", false},
};

}  // namespace

// A slot with a _data twin runs once for each row of its table. A new test needs its slot declared
// here, or Qt Test will not run it.
class TestNastrRis : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void checkBoxLandsInItsKeyAndBack_data();
  void checkBoxLandsInItsKeyAndBack();
  void frame_data();
  void frame();
  void samplesCommittedOnlyByYes();
  void defaultThenCancelKeepsBoxesButSetsColours();
  void printDefaultChecksAllButVectorsAndRemember();
  void forPrintThenCancelStillSetsPrintTwins();
  void rememberDecidesWhatIsWritten_data();
  void rememberDecidesWhatIsWritten();
  void committedFontWrittenCancelledNot();
  void diagramWindowFollowsKeepingZoom();
  void printSettingsFromTheMainWindows();
  void enterIsYesEscapeIsCancel_data();
  void enterIsYesEscapeIsCancel();
  void fontColourChosenBesideTheSample();
  void yesAfterUncheckingRememberWritesTheScreen_data();
  void yesAfterUncheckingRememberWritesTheScreen();
  void colourSampleFramedInContrast_data();
  void colourSampleFramedInContrast();
  void focusedButtonFramed();
};

void TestNastrRis::checkBoxLandsInItsKeyAndBack_data() {
  QTest::addColumn<int>("row");
  // Only the index travels through the test data, because a column type must be known to Qt's
  // meta-type system and BoxRow is not registered.
  for (int i = 0; i < int(std::size(kBoxes)); ++i)
    QTest::addRow("%s %s", kBoxes[i].dialog, kBoxes[i].key) << i;
}

void TestNastrRis::checkBoxLandsInItsKeyAndBack() {
  QFETCH(int, row);
  const BoxRow& r = kBoxes[row];
  Fixture f;
  {
    auto dlg = f.open(r.dialog);
    QCheckBox* box = child(dlg.get(), r.box);
    QVERIFY(box);
    // Checked before the click, so the table's default is tested as well as the round trip.
    QCOMPARE(box->isChecked(), r.def);
    box->click();
    // Without "Remember" only the flag would reach the file, and the keys below would be missing.
    child(dlg.get(), "ChBoxRemember")->click();
    press(dlg.get(), "BitBtnYes");
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
  }
  // Written under its own key, every other key of the dialog at its default.
  for (const BoxRow& other : kBoxes) {
    // Compared as strings, since comparing the two char pointers would compare addresses.
    if (QLatin1String(other.dialog) != QLatin1String(r.dialog)) continue;
    // The address tells the clicked row from the others. For ChBoxVektora, whose default is false,
    // want is true in its own row, and every other row keeps its default.
    const bool want = &other == &r ? !r.def : other.def;
    // The opposite of the expected value is passed as the fallback, so a key that was never
    // written fails the check.
    QVERIFY2(f.ini->IniReadBool(other.section, other.key, !want) == want, other.key);
  }
  // And shown again by the next dialog.
  auto again = f.open(r.dialog);
  QCOMPARE(child(again.get(), r.box)->isChecked(), !r.def);
}

void TestNastrRis::frame_data() {
  QTest::addColumn<QString>("dialog");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("help");
  QTest::addColumn<QStringList>("tabs");
  QTest::newRow("ris") << "ris" << "Настройки диаграммы" << 107
                       << QStringList{"Отображать на диаграмме", "Отображать на панели исх. данных",
                                      "Шрифт, цвет"};
  QTest::newRow("print") << "print" << "Настройки печати" << 108
                         << QStringList{"Печатать на диаграмме", "Печать таблиц и характеристик"};
}

void TestNastrRis::frame() {
  QFETCH(QString, dialog);
  QFETCH(QString, caption);
  QFETCH(int, help);
  QFETCH(QStringList, tabs);
  Fixture f;
  // Stored before the dialog is created, so that the position check below sees a value read from
  // the file. For "ris" the section is "FNastrRis".
  f.ini->IniWriteInteger("F" + QString(dialog == "ris" ? "NastrRis" : "NastrPrint"), "FLeft", 40);
  auto dlg = f.open(dialog);
  QCOMPARE(dlg->windowTitle(), caption);
  QCOMPARE(dlg->property("helpContext").toInt(), help);
  // Compared as a whole list, so the number and the order of the tabs count too.
  QStringList shown;
  for (int i = 0; i < dlg->PageControl()->count(); ++i) shown << dlg->PageControl()->tabText(i);
  QCOMPARE(shown, tabs);
  QCOMPARE(dlg->x(), 40);
  QCOMPARE(dlg->minimumSize(), dlg->maximumSize());
  QVERIFY(dlg->width() >= 527);
  // The print captions differ from the screen ones.
  const bool print = dialog == "print";
  // The '&' that marks a keyboard shortcut is removed, so moving a shortcut to another letter does
  // not break the check.
  QCOMPARE(child(dlg.get(), "ChBoxAxis")->text().remove('&'), QString(print ? "Печатать" : "Отображать"));
  QCOMPARE(child(dlg.get(), "ChBoxKzam")->text().remove('&'), QString(print ? "Окружность" : "Окружности"));
}

void TestNastrRis::samplesCommittedOnlyByYes() {
  Fixture f;
  const QColor red(255, 0, 0), blue(0, 0, 255);
  QFont chosen(QStringLiteral("DejaVu Serif"));
  chosen.setPointSize(14);
  chosen.setBold(true);
  // The cancelled pass comes first and must leave the settings at their defaults; the "Да" pass
  // then starts from the same state.
  for (bool yes : {false, true}) {
    // The scripted answers are used up in the order of the presses: red goes to the background,
    // blue to the panel colour. Both queues are filled again for each pass.
    f.dialogs.colors = {red, blue};
    f.dialogs.fonts = {chosen};
    TFNastrRis dlg(f.settings, *f.ini, f.dialogs);
    press(&dlg, "BtnColorFon");
    press(&dlg, "BtnColorId");
    press(&dlg, "BtnFontHki");
    press(&dlg, "BtnFontAxis");  // cancelled: the queue is empty
    child<QRadioButton>(&dlg, "RadioGroupZameriItem1")->click();
    // The background recolours the four diagram font samples, the panel
    // colour the panel's font sample.
    auto bg = [&dlg](const char* n) {
      return child<QLabel>(&dlg, QLatin1String(n))->palette().color(QPalette::Window);
    };
    QCOMPARE(bg("LblColorFon"), red);
    for (const char* n : {"LblFontHki", "LblFontZameri", "LblFontAxis", "LblFontComment"})
      QCOMPARE(bg(n), red);
    QCOMPARE(bg("LblFontId"), blue);
    // No colour was chosen for the axis, so its sample stays black.
    QCOMPARE(bg("LblColorAxis"), QColor(Qt::black));
    QCOMPARE(child<QLabel>(&dlg, "LblFontHki")->font().family(), chosen.family());
    QVERIFY(child<QLabel>(&dlg, "LblFontHki")->font().bold());
    press(&dlg, yes ? "BitBtnYes" : "BitBtnCancel");
    if (!yes) QCOMPARE(f.settings, DiagramSettings());
  }
  QCOMPARE(f.settings.DiagrammaBrush, FromQColor(red));
  QCOMPARE(f.settings.IdColor, FromQColor(blue));
  QCOMPARE(f.settings.AxisColor, ColorBlack);
  // The index of the chosen radio button is what gets stored.
  QCOMPARE(f.settings.Ris.IZameriIN, 1);
  QCOMPARE(f.settings.FontHkiRis.Name, chosen.family());
  QCOMPARE(f.settings.FontHkiRis.Size, 14);
  QCOMPARE(f.settings.FontHkiRis.Style, int(FontBold));
  // A QFont carries no colour, so choosing a font changes name, size and style but leaves the
  // colour of the spec alone.
  QCOMPARE(f.settings.FontHkiRis.Color, FontSpec().Color);
  QCOMPARE(f.settings.FontAxisRis, FontSpec());
}

// "По умолчанию" has two kinds of effect. Boxes, radio buttons and fonts change in the dialog only
// and are lost on cancel, while the three colours go into the settings at once and survive it.
void TestNastrRis::defaultThenCancelKeepsBoxesButSetsColours() {
  Fixture f;
  DiagramSettings& s = f.settings;
  // Each value set here differs from its default, so a reset that misses one of them is noticed.
  s.Ris.Flags.ALLText = false;
  s.Ris.Flags.ZamerVektor = true;
  s.Ris.IZNagr = false;
  s.Ris.IZameriIN = 1;
  s.Ris.Remember = true;
  s.AxisColor = 0x0000FF;
  s.DiagrammaBrush = 0xFF0000;
  s.IdColor = 0x00FF00;
  s.FontAxisRis.Name = QStringLiteral("DejaVu Serif");
  const DiagramSettings before = s;
  {
    TFNastrRis dlg(s, *f.ini, f.dialogs);
    dlg.show();
    press(&dlg, "BitBtnDefault");
    QVERIFY(dlg.isVisible());  // "По умолчанию" does not close
    QVERIFY(child(&dlg, "ChBoxALLText")->isChecked());
    QVERIFY(!child(&dlg, "ChBoxVektora")->isChecked());
    QVERIFY(child(&dlg, "ChBoxTxtNagr")->isChecked());
    QVERIFY(!child(&dlg, "ChBoxRemember")->isChecked());
    QVERIFY(child<QRadioButton>(&dlg, "RadioGroupZameriItem0")->isChecked());
    // The fonts of a fresh installation, not the dialog's own.
    for (int row = 0; row < 5; ++row) QCOMPARE(dlg.SampleFont(row), FontSpec());
    QCOMPARE(child<QLabel>(&dlg, "LblFontAxis")->font().family(), ToQFont(FontSpec()).family());
    // As a signed 32-bit number this is negative, -2147483643, which keeps it apart from the plain
    // colours set above. ToQColor turns it into the palette's Base colour.
    QCOMPARE(dlg.SampleColor(TFNastrRis::ColorId), std::int32_t(0x80000005u));
    press(&dlg, "BitBtnCancel");
  }
  // The boxes and the fonts are back at their values from before the dialog, including Remember,
  // which the reset had unticked on the screen.
  QCOMPARE(s.Ris, before.Ris);
  QCOMPARE(s.FontAxisRis, before.FontAxisRis);
  QCOMPARE(s.AxisColor, ColorBlack);
  QCOMPARE(s.DiagrammaBrush, ColorWhite);
  QCOMPARE(ToQColor(s.IdColor), QApplication::palette().color(QPalette::Base));
  QVERIFY(s.IdColor < 0);  // the system colour itself, not its value today
}

void TestNastrRis::printDefaultChecksAllButVectorsAndRemember() {
  Fixture f;
  // Starts with values on the wrong side of their defaults in both directions, so the reset has to
  // tick some boxes and untick others.
  NastrPrintSettings off;
  off.Remember = true;
  off.GRisoonok = false;
  off.G = DrawFlags{};
  off.G.Axis = false;
  off.G.ZamerVektor = true;
  off.TText = off.TZAhK = false;
  off.TProverkaAll = true;
  f.settings.Print = off;
  TFNastrPrint dlg(f.settings, *f.ini);
  press(&dlg, "BitBtnDefault");
  press(&dlg, "BitBtnYes");
  NastrPrintSettings expected;  // the defaults
  // The whole structure is compared. After the reset ChBoxVektora, ChBoxTxtProverkaAll and
  // ChBoxRemember are unticked and the other boxes are ticked.
  QCOMPARE(f.settings.Print, expected);
  // The print dialog must leave the screen settings alone.
  QCOMPARE(f.settings.Ris, NastrRisSettings());
}

void TestNastrRis::forPrintThenCancelStillSetsPrintTwins() {
  Fixture f;
  DiagramSettings& s = f.settings;
  s.Ris.Flags.Axis = false;
  s.Ris.Flags.ZamerVektor = true;
  // These two have no twin in the diagram dialog, so the button must leave them as they are.
  s.Print.GRisoonok = false;
  s.Print.TText = false;
  const NastrRisSettings ris = s.Ris;
  {
    TFNastrRis dlg(s, *f.ini, f.dialogs);
    // What the boxes show now, not what was committed before.
    child(&dlg, "ChBoxHkiText")->click();
    // Copies the drawing flags into the print settings immediately, so the cancel that follows
    // does not take them back.
    press(&dlg, "BitBtnForPrint");
    press(&dlg, "BitBtnCancel");
  }
  // The expected flags are the committed ones with HkiText turned off, since that box was clicked
  // before the button was pressed.
  DrawFlags twins = ris.Flags;
  twins.HkiText = false;
  QCOMPARE(s.Print.G, twins);
  QVERIFY(!s.Print.GRisoonok);
  QVERIFY(!s.Print.TText);
  // The same click is dropped for the screen settings, because the dialog was cancelled.
  QCOMPARE(s.Ris, ris);
}

void TestNastrRis::rememberDecidesWhatIsWritten_data() {
  QTest::addColumn<QString>("dialog");
  QTest::addColumn<bool>("remember");
  QTest::newRow("ris, not remembered") << "ris" << false;
  QTest::newRow("ris, remembered") << "ris" << true;
  QTest::newRow("print, not remembered") << "print" << false;
  QTest::newRow("print, remembered") << "print" << true;
}

void TestNastrRis::rememberDecidesWhatIsWritten() {
  QFETCH(QString, dialog);
  QFETCH(bool, remember);
  Fixture f;
  const bool ris = dialog == "ris";
  {
    auto dlg = f.open(dialog);
    // Gives both dialogs a real change to save, so that the missing keys are due to "Remember" and
    // not to unchanged settings.
    child(dlg.get(), "ChBoxALLText")->click();
    if (remember) child(dlg.get(), "ChBoxRemember")->click();
    press(dlg.get(), "BitBtnYes");
  }
  const QString section = ris ? "NastrRis" : "NastrPrint";
  const QStringList keys = f.keys(section);
  // value(0) gives an empty string for an empty list, so a missing section fails the check without
  // stopping the program.
  QCOMPARE(keys.value(0), QString("Remember"));
  QCOMPARE(f.ini->IniReadBool(section, "Remember", !remember), remember);
  // Not remembered leaves one key, the flag itself. Remembered gives 30 for "ris": 28 boxes of the
  // table, the flag and the radio group. The print dialog has 32 boxes and the flag, which makes
  // 33. A new box changes these totals.
  if (!remember) {
    QCOMPARE(keys.size(), 1);
    QVERIFY(f.keys("FRis").isEmpty());
  } else {
    // The print settings hold "TProverka" and "TProverkaAll" beside the
    // table keys.
    QCOMPARE(keys.size(), ris ? 30 : 33);
    // The fonts and colours belong to the diagram dialog: 3 single keys and 7 for each of the 5
    // fonts, 38 in all. The print dialog writes none of them.
    QCOMPARE(f.keys("FRis").size(), ris ? 3 + 5 * 7 : 0);
  }
  // The position is written either way.
  QCOMPARE(f.keys(ris ? "FNastrRis" : "FNastrPrint"),
           (QStringList{"FLeft", "FTop", "FHeight", "FWidth"}));
}

void TestNastrRis::committedFontWrittenCancelledNot() {
  Fixture f;
  QFont committed(QStringLiteral("DejaVu Serif"));
  QFont cancelled(QStringLiteral("DejaVu Sans Mono"));
  {
    f.dialogs.fonts = {committed};
    TFNastrRis dlg(f.settings, *f.ini, f.dialogs);
    press(&dlg, "BtnFontComment");
    // Ticked here and committed by "Да", so the second dialog opens with it ticked. The cancelled
    // font is then kept out of the file by the cancel, not by a cleared flag.
    child(&dlg, "ChBoxRemember")->click();
    press(&dlg, "BitBtnYes");
  }
  QCOMPARE(f.ini->IniReadString("FRis", "FontCommentRisName", ""), committed.family());
  {
    f.dialogs.fonts = {cancelled};
    TFNastrRis dlg(f.settings, *f.ini, f.dialogs);
    press(&dlg, "BtnFontComment");
    press(&dlg, "BitBtnCancel");
  }
  QCOMPARE(f.ini->IniReadString("FRis", "FontCommentRisName", ""), committed.family());
  // Beyond the name, every part of the font must read back equal to the one in force.
  QCOMPARE(IniReadFont(*f.ini, "FRis", "FontCommentRis"), f.settings.FontCommentRis);
}

void TestNastrRis::diagramWindowFollowsKeepingZoom() {
  Fixture f;
  Model model;
  auto stage = NewShablon(KindEllipse);
  auto* e = dynamic_cast<TShablonEllipse*>(stage.get());
  e->Zust = 10;
  e->Fmch = 90;
  model.AddZashita(ShablonZashitaName(KindEllipse), "1", std::move(stage));
  // The geometry is calculated before the window is created, so the window has a finished
  // characteristic to show.
  CalcHkiGeometry(model, f.messages);
  TFris ris(model, f.settings, *f.ini, f.messages, f.dialogs);
  ris.resize(800, 600);
  ris.show();
  QVERIFY(QTest::qWaitForWindowExposed(&ris));
  // Two zoom steps take the view away from its starting state; otherwise a change of settings that
  // reset the zoom would go unnoticed.
  ris.MMkrupneeClick();
  ris.MMkrupneeClick();
  auto* memo = child<QPlainTextEdit>(&ris, "MemoId");
  QVERIFY(memo->toPlainText().contains("1"));
  const QString textBefore = memo->toPlainText();
  const DiagramState st = ris.State();

  const QColor green(0, 128, 0);
  // Only the "Да" branch below opens the colour dialog, so the cancelled run leaves both answers
  // in the queue.
  f.dialogs.colors = {green, QColor(255, 255, 0)};
  // trigger() does not return until the modal dialog closes, so the answer has to be queued before
  // it. The zero timer fires inside the dialog's own event loop, where the dialog is the active
  // modal widget.
  auto answer = [&](const char* button) {
    QTimer::singleShot(0, [&f, button] {
      auto* d = qobject_cast<TFNastrRis*>(QApplication::activeModalWidget());
      QVERIFY(d);
      if (QLatin1String(button) == QLatin1String("BitBtnYes")) {
        child(d, "ChBoxTxtHki")->click();
        press(d, "BtnColorFon");
        press(d, "BtnColorId");
      } else {
        // Changes a box, so that the cancel has something to throw away.
        child(d, "ChBoxALLText")->click();
      }
      press(d, button);
    });
  };
  // "Отмена" with nothing in force changes nothing on the screen.
  answer("BitBtnCancel");
  ris.Action("MNastrRis")->trigger();
  QCOMPARE(memo->toPlainText(), textBefore);

  answer("BitBtnYes");
  ris.Action("MNastrRis")->trigger();
  // The box was ticked by default, so one click turns the setting off and the panel loses that
  // text.
  QVERIFY(!f.settings.Ris.IHki);
  QVERIFY(memo->toPlainText() != textBefore);
  QCOMPARE(memo->palette().color(QPalette::Base), QColor(255, 255, 0));
  // A pixel near the corner, where the picture shows plain background.
  QCOMPARE(ris.Image().pixelColor(2, 2), green);
  // Scale and shift must equal the values taken after zooming, so the window redraws without
  // fitting the diagram anew.
  QCOMPARE(ris.State().Masshtab, st.Masshtab);
  QCOMPARE(ris.State().MaxOm, st.MaxOm);
  QCOMPARE(ris.State().SdvigX, st.SdvigX);
  QCOMPARE(ris.State().SdvigY, st.SdvigY);
}

void TestNastrRis::printSettingsFromTheMainWindows() {
  // The objects passed to the shell by pointer are declared before it, so they outlive it.
  QTemporaryDir dir;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  ShellOptions o;
  o.progDir = dir.path();
  o.iniFileName = dir.filePath("movarex.ini");
  o.messages = &messages;
  o.dialogs = &dialogs;
  TShell shell(o);
  int opened = 0;
  // Despite its name the helper flips the box. Over the three calls TText goes from true to false,
  // back to true and to false again, so each step shows that its own dialog was committed.
  auto untickText = [&opened](QWidget* owner) {
    QTimer::singleShot(0, [&opened, owner] {
      auto* d = qobject_cast<TFNastrPrint*>(QApplication::activeModalWidget());
      QVERIFY(d);
      // The dialog must belong to the window it was opened from, or to none when the owner is
      // null.
      QCOMPARE(d->parentWidget(), owner);
      // Counted because a timer that found no dialog would only leave the lambda; the comparisons
      // of opened show that each dialog was really reached.
      ++opened;
      QCheckBox* box = child(d, "ChBoxTxtALLText");
      box->setChecked(!box->isChecked());
      press(d, "BitBtnYes");
    });
  };
  shell.Start();
  untickText(&shell.hka());
  shell.hka().findChild<QAction*>("MNastrPrint")->trigger();
  QCOMPARE(opened, 1);
  QVERIFY(!shell.diagramSettings().Print.TText);
  QVERIFY(shell.ShowForm(MainForm::Diagram));
  auto* ris = qobject_cast<TFris*>(shell.DiagramWindow());
  untickText(ris);
  ris->Action("MNastrPrint")->trigger();
  QCOMPARE(opened, 2);
  QVERIFY(shell.diagramSettings().Print.TText);
  // The input window reaches the same dialog through the shell.
  untickText(nullptr);
  shell.NastrPrint(nullptr);
  QCOMPARE(opened, 3);
  QVERIFY(!shell.diagramSettings().Print.TText);
}

void TestNastrRis::enterIsYesEscapeIsCancel_data() {
  QTest::addColumn<QString>("dialog");
  QTest::addColumn<int>("key");
  // Four dialogs with three keys each make 12 rows.
  for (const char* d : {"ris", "print", "units", "style"}) {
    QTest::addRow("%s Enter", d) << d << int(Qt::Key_Return);
    QTest::addRow("%s keypad Enter", d) << d << int(Qt::Key_Enter);
    QTest::addRow("%s Escape", d) << d << int(Qt::Key_Escape);
  }
}

void TestNastrRis::enterIsYesEscapeIsCancel() {
  QFETCH(QString, dialog);
  QFETCH(int, key);
  const bool yes = key != Qt::Key_Escape;
  Fixture f;
  Model model;
  model.AddZashita(ShablonZashitaName(KindEllipse), "1", NewShablon(KindEllipse));
  TBaseStupenData& stage = *model.ZashitaList[0]->Stupeni[0].Stage;
  // The starting line width of 2 tells a cancelled change from an accepted 5.
  stage.MainStyle = GraphPrimStyle{LineDash, 2, 0};
  // Set to ohms so that choosing item 0, percent, is a real change.
  model.SmeshEllipse = SmeshOhm;

  std::unique_ptr<QDialog> dlg;
  QWidget* typed = nullptr;  // where the key goes: the control just changed
  if (dialog == "ris" || dialog == "print") {
    dlg = f.open(dialog);
    typed = child(dlg.get(), "ChBoxVektora");
    // Off by default, so after the click the setting is true if the key accepted the dialog and
    // false if it cancelled it. The checks below can therefore compare it with yes directly.
    static_cast<QCheckBox*>(typed)->click();
  } else if (dialog == "units") {
    dlg = std::make_unique<TFNastrHka>(model, *f.ini, f.messages, nullptr);
    typed = child<QRadioButton>(dlg.get(), "RadioGroupEllipseItem0");
    static_cast<QRadioButton*>(typed)->click();
  } else {
    dlg = std::make_unique<TFGraphPrim>(model, f.messages, f.dialogs, 10, 0, 0, ColorWhite);
    auto* spin = child<QSpinBox>(dlg.get(), "SpnEdtWidth");
    // The spin box takes its typing in an inner line edit, so the keys must be sent there.
    typed = spin->findChild<QLineEdit*>();
    dlg->show();
    // With the old text selected, typing 5 replaces the 2; otherwise the two digits would stand
    // side by side.
    static_cast<QLineEdit*>(typed)->selectAll();
    QTest::keyClick(typed, Qt::Key_5);
    // The dialog's working copy already follows the typing, while the stage changes only on
    // acceptance.
    QCOMPARE(static_cast<TFGraphPrim*>(dlg.get())->Working().Size, std::uint8_t(5));
  }
  dlg->show();
  typed->setFocus();
  // Sent to the control that was just changed and not to a button, since the key has to work from
  // wherever the user is.
  QTest::keyClick(typed, Qt::Key(key));
  QVERIFY(!dlg->isVisible());
  // The style dialog ends with its own code for "yes", while Escape gives Rejected in all four.
  const int accepted = dialog == "style" ? int(GraphPrimYes) : int(QDialog::Accepted);
  QCOMPARE(dlg->result(), yes ? accepted : int(QDialog::Rejected));
  if (dialog == "ris") QCOMPARE(f.settings.Ris.Flags.ZamerVektor, yes);
  if (dialog == "print") QCOMPARE(f.settings.Print.G.ZamerVektor, yes);
  if (dialog == "units") QCOMPARE(model.SmeshEllipse, yes ? int(SmeshPercent) : int(SmeshOhm));
  if (dialog == "style")
    QCOMPARE(stage.MainStyle, (GraphPrimStyle{LineDash, std::uint8_t(yes ? 5 : 2), 0}));
}

// The list of tests comes from the slots declared in the class, so the functions defined below
// this line are run as well.
QTEST_MAIN(TestNastrRis)
#include "test_nastrris.moc"

void TestNastrRis::fontColourChosenBesideTheSample() {
  Fixture f;
  const QColor green(0, 128, 0);
  // As with the samples above, the cancelled pass runs first and must leave the font untouched.
  for (bool yes : {false, true}) {
    // One answer for two presses: the first button gets green, the second finds the queue empty
    // and keeps its colour.
    f.dialogs.colors = {green};
    TFNastrRis dlg(f.settings, *f.ini, f.dialogs);
    press(&dlg, "BtnFontColorZameri");
    press(&dlg, "BtnFontColorId");  // cancelled: the queue is empty
    // The font colour is shown as the text colour of the sample, not as its background.
    QCOMPARE(child<QLabel>(&dlg, "LblFontZameri")->palette().color(QPalette::WindowText), green);
    QCOMPARE(dlg.SampleFont(TFNastrRis::FontZameri).Color, FromQColor(green));
    QCOMPARE(dlg.SampleFont(TFNastrRis::FontId).Color, FontSpec().Color);
    // The face stays what it was.
    QCOMPARE(dlg.SampleFont(TFNastrRis::FontZameri).Name, FontSpec().Name);
    press(&dlg, yes ? "BitBtnYes" : "BitBtnCancel");
    if (!yes) QCOMPARE(f.settings.FontZameriRis, FontSpec());
  }
  QCOMPARE(f.settings.FontZameriRis.Color, FromQColor(green));
  QCOMPARE(f.settings.FontMemoId, FontSpec());
  {
    // Green is now committed, and the reset must still take the sample back to the default colour.
    TFNastrRis dlg(f.settings, *f.ini, f.dialogs);
    press(&dlg, "BitBtnDefault");
    QCOMPARE(dlg.SampleFont(TFNastrRis::FontZameri).Color, FontSpec().Color);
  }
}

void TestNastrRis::yesAfterUncheckingRememberWritesTheScreen_data() {
  QTest::addColumn<QString>("dialog");
  QTest::addColumn<bool>("rememberedBefore");
  QTest::addColumn<bool>("byDefault");  // "По умолчанию", else the box by hand
  // Three rows for each dialog. Unchecking by hand is not combined with "not remembered", because
  // the box would start unticked and the click would tick it.
  for (const char* d : {"ris", "print"}) {
    QTest::addRow("%s remembered, reset", d) << d << true << true;
    QTest::addRow("%s remembered, box unchecked", d) << d << true << false;
    QTest::addRow("%s not remembered, reset", d) << d << false << true;
  }
}

void TestNastrRis::yesAfterUncheckingRememberWritesTheScreen() {
  QFETCH(QString, dialog);
  QFETCH(bool, rememberedBefore);
  QFETCH(bool, byDefault);
  Fixture f;
  DiagramSettings& s = f.settings;
  // Remembered values unlike the defaults, in the file and in force.
  s.Ris.Remember = s.Print.Remember = rememberedBefore;
  // Chosen so that both ways through the test change something: the reset alters all of these
  // values, and the click by hand alters ZamerVektor.
  s.Ris.Flags.ALLText = s.Print.G.ALLText = false;
  s.Ris.Flags.ZamerVektor = s.Print.G.ZamerVektor = true;
  s.Ris.IZameriIN = 1;
  s.Print.TText = false;
  s.AxisColor = 0x0000FF;
  s.FontAxisRis.Name = QStringLiteral("DejaVu Serif");
  s.FontAxisRis.Color = 0x00FF00;
  {
    // Written from a copy with "Remember" on, since otherwise the writers would store the flag
    // alone. The real flag is then put over it, so the file holds full old values even in the "not
    // remembered" rows.
    DiagramSettings stored = s;
    stored.Ris.Remember = stored.Print.Remember = true;
    WriteRisSettings(*f.ini, stored);
    WritePrintSettings(*f.ini, stored);
    f.ini->IniWriteBool("NastrRis", "Remember", rememberedBefore);
    f.ini->IniWriteBool("NastrPrint", "Remember", rememberedBefore);
  }
  const DiagramSettings before = s;
  {
    auto dlg = f.open(dialog);
    if (byDefault) {
      press(dlg.get(), "BitBtnDefault");
    } else {
      // The vectors are on at this point, so the click turns them off, which is also what the
      // reset does.
      child(dlg.get(), "ChBoxVektora")->click();
      child(dlg.get(), "ChBoxRemember")->click();
    }
    QVERIFY(!child(dlg.get(), "ChBoxRemember")->isChecked());
    press(dlg.get(), "BitBtnYes");
  }
  // The next start: what the file gives back.
  DiagramSettings next;
  // Read into a fresh object, so only what is in the file can differ from the defaults.
  ReadRisSettings(*f.ini, next);
  ReadPrintSettings(*f.ini, next);
  ReadDiagrammaBrush(*f.ini, next);
  QVERIFY(!(dialog == "ris" ? next.Ris.Remember : next.Print.Remember));
  if (dialog == "ris") {
    QVERIFY(!s.Ris.Flags.ZamerVektor);
    // If the settings were remembered before, "Да" writes the screen once more along with the
    // cleared flag: after a reset ALLText reads back true instead of the old false. If they were
    // not, only the flag is written and the file keeps its old values.
    const bool committed = rememberedBefore;
    QCOMPARE(next.Ris.Flags, committed ? s.Ris.Flags : before.Ris.Flags);
    QCOMPARE(next.Ris.IZameriIN, committed ? s.Ris.IZameriIN : before.Ris.IZameriIN);
    QCOMPARE(next.FontAxisRis, committed ? s.FontAxisRis : before.FontAxisRis);
    QCOMPARE(next.AxisColor, committed ? s.AxisColor : before.AxisColor);
    // The print keys are not the ris dialog's business.
    QCOMPARE(next.Print.G, before.Print.G);
  } else {
    // The dialog's own change is in force in every row, whatever the file received.
    QVERIFY(!s.Print.G.ZamerVektor);
    QCOMPARE(next.Print.G, rememberedBefore ? s.Print.G : before.Print.G);
    QCOMPARE(next.Print.TText, rememberedBefore ? s.Print.TText : before.Print.TText);
    // Likewise, the print dialog leaves the keys of the screen settings alone.
    QCOMPARE(next.Ris.Flags, before.Ris.Flags);
  }
}

// Light and dark fills are both needed, because no single frame colour would stand out from all of
// them.
void TestNastrRis::colourSampleFramedInContrast_data() {
  QTest::addColumn<QColor>("colour");
  QTest::newRow("white") << QColor(Qt::white);
  QTest::newRow("black") << QColor(Qt::black);
  QTest::newRow("light grey") << QColor(230, 230, 230);
  QTest::newRow("yellow") << QColor(255, 255, 0);
}

void TestNastrRis::colourSampleFramedInContrast() {
  QFETCH(QColor, colour);
  Fixture f;
  // One setting fills both samples tested below, as the font samples show the diagram background.
  f.settings.DiagrammaBrush = FromQColor(colour);
  TFNastrRis dlg(f.settings, *f.ini, f.dialogs);
  for (const char* n : {"LblColorFon", "LblFontHki"}) {
    auto* sample = child<QLabel>(&dlg, QLatin1String(n));
    // grab() renders the label into a picture, so the dialog need not be on the screen.
    const QImage img = sample->grab().toImage();
    const QColor inside = img.pixelColor(img.width() / 2, img.height() / 2);
    // The frame, one pixel in, stands out from the fill.
    const QColor edge = img.pixelColor(1, img.height() / 2);
    // The sum of the three channel differences runs from 0 to 765. On yellow a white frame gives
    // only 255 and fails the limit of 300, while a black one gives 510 and passes.
    const int diff = std::abs(edge.red() - colour.red()) + std::abs(edge.green() - colour.green()) +
                     std::abs(edge.blue() - colour.blue());
    QVERIFY2(diff > 300, n);
    // The fourth letter picks LblColorFon. In the middle of LblFontHki the sample text may cover
    // the fill, so its centre is not compared.
    if (n[3] == 'C') QCOMPARE(inside, colour);
  }
}

void TestNastrRis::focusedButtonFramed() {
  Fixture f;
  // setStyle() does not take ownership, so the style is declared before the dialog and outlives
  // it.
  FocusFrameStyle style;
  TFNastrRis dlg(f.settings, *f.ini, f.dialogs);
  auto* cancel = child<QPushButton>(&dlg, "BitBtnCancel");
  cancel->setStyle(&style);
  dlg.show();
  // A widget has the keyboard focus only while its window is active, so the test waits for
  // activation before it compares anything.
  QApplication::setActiveWindow(&dlg);
  QVERIFY(QTest::qWaitForWindowActive(&dlg));
  // Counts the pixels of the button that have exactly the highlight colour.
  auto highlighted = [&] {
    const QImage img = cancel->grab().toImage();
    const QColor h = cancel->palette().color(QPalette::Active, QPalette::Highlight);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == h;
    return n;
  };
  // The focus is first put on another button, which gives the number of such pixels present
  // without a focus frame.
  child<QPushButton>(&dlg, "BitBtnDefault")->setFocus();
  const int unfocused = highlighted();
  cancel->setFocus();
  // Confirms that the focus has really moved. The count must then grow by more than two thirds of
  // the button's width: for a width of 90, by more than 60 pixels.
  QVERIFY(cancel->hasFocus());
  // A frame round the caption: many pixels, not a corner.
  QVERIFY2(highlighted() > unfocused + 2 * cancel->width() / 3, "no focus frame");
  // Puts the button back on the application's style before the local one goes out of scope.
  cancel->setStyle(nullptr);
}
