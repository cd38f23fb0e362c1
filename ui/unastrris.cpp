/*
 * Edits what the diagram and the initial data panel show on screen, with their fonts and colours.
 * FormCreate loads the check boxes and copies the colours and fonts into colors_ and fonts_; the
 * row buttons change these copies, showSamples redraws the samples from them, and "Да" writes all
 * of it to the shared settings. Two buttons do not wait for "Да": "По умолчанию" puts its three
 * colours in force at once, and the print button copies the diagram flags into the print settings.
 * The destructor writes to the settings file however the dialog was closed.
 */
#include "ui/unastrris.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "diagram/colors.h"
#include "settings/inistore.h"
#include "ui/dialogs.h"
#include "ui/unastrhka.h"

namespace {

// The system's window colour (the background of edits and text panels).
constexpr std::int32_t ColorSystemWindow = std::int32_t(0x80000005u);

// This table, kTxtKindFlags and kZamerKindCaptions are read with the same index, so their order
// must agree: index 2 is ChBoxTxtKZ here and IZKZ in the flags.
const char* const kTxtKindNames[5] = {"ChBoxTxtNagr", "ChBoxTxtSZ", "ChBoxTxtKZ", "ChBoxTxtCh",
                                      "ChBoxTxtAhK"};
bool NastrRisSettings::*const kTxtKindFlags[5] = {
    &NastrRisSettings::IZNagr, &NastrRisSettings::IZSZ, &NastrRisSettings::IZKZ,
    &NastrRisSettings::IZCh, &NastrRisSettings::IZAhK};

// The row number is also the index in fonts_, fontSamples_ and fontColorButtons_, and it is what
// FontClick and FontColorClick receive. A new order here needs the same order in the list that
// fills fonts_.
const char* const kFontRowNames[5] = {"Hki", "Zameri", "Axis", "Comment", "Id"};
const char* const kFontRowCaptions[5] = {"Характеристики:", "Замеры:", "Оси:", "Комментарий:",
                                         "Исходные данные:"};
// Same rule for the colours: axes, diagram background, data background, as in colors_ and
// colorSamples_.
const char* const kColorRowNames[3] = {"Axis", "Fon", "Id"};
const char* const kColorRowCaptions[3] = {"Оси:", "Фон диаграммы:", "Фон исх. данных:"};

// palette() is changed as a copy and takes effect through setPalette. The background shows because
// the sample labels are created with autoFillBackground on; without it a label would not paint its
// Window colour.
void Paint(QLabel* label, std::int32_t background, std::int32_t text) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, ToQColor(background));
  pal.setColor(QPalette::WindowText, ToQColor(text));
  label->setPalette(pal);
}

}  // namespace

TFNastrRis::TFNastrRis(DiagramSettings& settings, IniStore& ini, Dialogs& dialogs, QWidget* parent)
    : TNastrDialog(ini, QStringLiteral("FNastrRis"), FormRect{174, 0, 525, 527}, parent),
      s_(settings),
      dialogs_(dialogs) {
  setObjectName(QStringLiteral("FNastrRis"));
  setProperty("helpContext", HelpContext());
  FormCreate();
}

TFNastrRis::~TFNastrRis() {
  // FormDestroy: the position, "Remember", and the rest when remembered.
  writeForm();
  if (mustWriteAll() && !s_.Ris.Remember) {
    // Unchecked now, checked before: the file held remembered values that
    // would come back at the next start; it takes what was committed.
    DiagramSettings all = s_;
    // Set in a copy, so that s_ keeps the user's unchecked flag while the values are written as
    // remembered ones.
    all.Ris.Remember = true;
    WriteRisSettings(ini_, all);
  }
  // Must stay the last write, so that the flag in the file ends as the user left it and not as set
  // in the copy above.
  WriteRisSettings(ini_, s_);
}

// The order matters: the pages create the controls, then the settings are loaded into them, and
// showSamples comes last because it needs the samples as well as filled colors_ and fonts_.
void TFNastrRis::FormCreate() {
  setWindowTitle(QStringLiteral("Настройки диаграммы"));

  auto* ris = new QWidget;
  ris->setObjectName(QStringLiteral("TabSheetRisCheck"));
  QVBoxLayout* risLay = buildFlagsPage(ris, false, nullptr);
  auto* forPrint = new QPushButton(QStringLiteral("Установить в настройках печати"), ris);
  forPrint->setObjectName(QStringLiteral("BitBtnForPrint"));
  // Push buttons in a dialog are auto-default, so without this Enter with the focus here would
  // press the button and change the print settings.
  forPrint->setAutoDefault(false);
  auto* forPrintRow = new QHBoxLayout;
  forPrintRow->addStretch(1);
  forPrintRow->addWidget(forPrint);
  risLay->addLayout(forPrintRow);
  risLay->addStretch(1);
  tabs_->addTab(ris, QStringLiteral("Отображать на диаграмме"));
  tabs_->addTab(buildInfoPage(), QStringLiteral("Отображать на панели исх. данных"));
  tabs_->addTab(buildFontColorPage(), QStringLiteral("Шрифт, цвет"));
  finishFrame();

  connect(btnYes_, &QPushButton::clicked, this, &TFNastrRis::BitBtnYesClick);
  connect(btnDefault_, &QPushButton::clicked, this, &TFNastrRis::BitBtnDefaultClick);
  connect(forPrint, &QPushButton::clicked, this, &TFNastrRis::BitBtnForPrintClick);

  // Every control from the settings in force.
  const NastrRisSettings& r = s_.Ris;
  loadFlags(r.Flags);
  chTxtHki_->setChecked(r.IHki);
  chTxtZameri_->setChecked(r.IZameri);
  for (int i = 0; i < 5; ++i) chTxtKinds_[i]->setChecked(r.*kTxtKindFlags[i]);
  // Values other than 1 are shown as item 0, "R, X", so one of the two items is checked whatever
  // was stored.
  rgZameri_->SetItemIndex(r.IZameriIN == 1 ? 1 : 0);
  chRemember_->setChecked(r.Remember);
  // "Да" may change r.Remember, so the state at opening is kept separately for the destructor's
  // decision.
  rememberedAtOpen_ = r.Remember;
  // Working copies: the row buttons change these and not s_, which lets a cancel drop the choices.
  // The order must match ColorAxis, ColorFon and ColorId, by which BitBtnYesClick reads them back.
  colors_ = {s_.AxisColor, s_.DiagrammaBrush, s_.IdColor};
  fonts_ = {s_.FontHkiRis, s_.FontZameriRis, s_.FontAxisRis, s_.FontCommentRis, s_.FontMemoId};
  showSamples();
}

// The boxes are added in the order of the kind tables, and the item index of rgZameri_ is what
// IZameriIN stores: 0 for "R, X", 1 for "Z, F".
QWidget* TFNastrRis::buildInfoPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheetIdCheck"));
  auto* lay = new QVBoxLayout(page);
  chTxtHki_ = addBox(page, lay, QStringLiteral("ChBoxTxtHki"), QStringLiteral("Характеристики"));
  chTxtZameri_ = addBox(page, lay, QStringLiteral("ChBoxTxtZameri"), QStringLiteral("Замеры"));
  auto* kinds = new QGroupBox(QStringLiteral("Отображать замеры вида"), page);
  kinds->setObjectName(QStringLiteral("GroupBoxTxtZamVid"));
  auto* kindsLay = new QVBoxLayout(kinds);
  for (int i = 0; i < 5; ++i)
    chTxtKinds_[i] = addBox(kinds, kindsLay, QLatin1String(kTxtKindNames[i]),
                            QString::fromUtf8(kZamerKindCaptions[i]));
  rgZameri_ = new TRadioGroup(QStringLiteral("RadioGroupZameri"), QStringLiteral("Замеры в виде"),
                              {QStringLiteral("R, X"), QStringLiteral("Z, F")}, page);
  auto* row = new QHBoxLayout;
  row->addWidget(kinds);
  row->addWidget(rgZameri_);
  row->addStretch(1);
  lay->addLayout(row);
  lay->addStretch(1);
  return page;
}

// Builds the rows empty of settings: the samples and the colour buttons are only kept in arrays
// here, and showSamples gives them their fonts and colours later.
QWidget* TFNastrRis::buildFontColorPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheetFontColor"));
  auto* lay = new QVBoxLayout(page);

  auto* fonts = new QGroupBox(QStringLiteral("Шрифт"), page);
  fonts->setObjectName(QStringLiteral("GroupBoxFont"));
  auto* fontGrid = new QGridLayout(fonts);
  for (int i = 0; i < 5; ++i) {
    const QString n = QLatin1String(kFontRowNames[i]);
    auto* caption = new QLabel(QString::fromUtf8(kFontRowCaptions[i]), fonts);
    caption->setObjectName(QStringLiteral("LblFontCaption") + n);
    auto* sample = new TSampleLabel(QStringLiteral("Шрифт"), fonts);
    sample->setObjectName(QStringLiteral("LblFont") + n);
    sample->setAutoFillBackground(true);
    sample->setMargin(3);
    sample->setMinimumWidth(140);
    auto* button = new QPushButton(QStringLiteral("..."), fonts);
    button->setObjectName(QStringLiteral("BtnFont") + n);
    button->setAutoDefault(false);
    button->setFixedWidth(32);
    button->setToolTip(QStringLiteral("Шрифт"));
    // The font dialog has no colour: the text colour has its own button,
    // which shows it.
    auto* color = new QPushButton(fonts);
    color->setObjectName(QStringLiteral("BtnFontColor") + n);
    color->setAutoDefault(false);
    color->setFixedWidth(32);
    color->setToolTip(QStringLiteral("Цвет шрифта"));
    caption->setBuddy(button);
    fontGrid->addWidget(caption, i, 0);
    fontGrid->addWidget(sample, i, 1);
    fontGrid->addWidget(button, i, 2);
    fontGrid->addWidget(color, i, 3);
    fontSamples_[i] = sample;
    fontColorButtons_[i] = color;
    // The row number is captured by value, so each button keeps its own row after the loop has
    // moved on; a reference to i would be dangling by the time of the click.
    connect(button, &QPushButton::clicked, this, [this, i] { FontClick(i); });
    connect(color, &QPushButton::clicked, this, [this, i] { FontColorClick(i); });
  }
  // Spare width goes to the sample, so the buttons stay at the right edge of the group.
  fontGrid->setColumnStretch(1, 1);

  auto* colors = new QGroupBox(QStringLiteral("Цвет"), page);
  colors->setObjectName(QStringLiteral("GroupBoxColor"));
  auto* colorGrid = new QGridLayout(colors);
  for (int i = 0; i < 3; ++i) {
    const QString n = QLatin1String(kColorRowNames[i]);
    auto* caption = new QLabel(QString::fromUtf8(kColorRowCaptions[i]), colors);
    caption->setObjectName(QStringLiteral("LblColorCaption") + n);
    auto* sample = new TSampleLabel(colors);
    sample->setObjectName(QStringLiteral("LblColor") + n);
    sample->setAutoFillBackground(true);
    sample->setFixedSize(20, 20);
    auto* button = new QPushButton(QStringLiteral("..."), colors);
    button->setObjectName(QStringLiteral("BtnColor") + n);
    button->setAutoDefault(false);
    button->setFixedWidth(32);
    button->setToolTip(QStringLiteral("Цвет"));
    caption->setBuddy(button);
    colorGrid->addWidget(caption, i, 0);
    colorGrid->addWidget(sample, i, 1);
    colorGrid->addWidget(button, i, 2);
    colorSamples_[i] = sample;
    connect(button, &QPushButton::clicked, this, [this, i] { ColorClick(i); });
  }
  // Column 3 holds no widgets; its stretch takes the spare width and keeps the caption, sample and
  // button together at the left.
  colorGrid->setColumnStretch(3, 1);

  lay->addWidget(fonts);
  lay->addWidget(colors);
  lay->addStretch(1);
  return page;
}

// Redraws every sample after any change, because one colour can affect several: a new diagram
// background also changes the background of the four font samples that are not FontId.
void TFNastrRis::showSamples() {
  // These labels have no text to show, so the same colour serves as background and text.
  for (int i = 0; i < 3; ++i) Paint(colorSamples_[i], colors_[i], colors_[i]);
  for (int i = 0; i < 5; ++i) {
    fontSamples_[i]->setFont(ToQFont(fonts_[i]));
    // The diagram's fonts on the diagram background, the panel's on the panel.
    Paint(fontSamples_[i], colors_[i == FontId ? ColorId : ColorFon], fonts_[i].Color);
    QPixmap swatch(16, 16);
    swatch.fill(ToQColor(fonts_[i].Color));
    {
      // The painter has its own block so that it is finished with the pixmap before the icon is
      // made from it.
      QPainter p(&swatch);
      p.setPen(TSampleLabel::ContrastTo(ToQColor(fonts_[i].Color)));
      // A one pixel outline is drawn one pixel beyond the rectangle's width and height. The 16 by
      // 16 swatch is therefore cut to 15 by 15, which puts the right and bottom lines on pixel 15,
      // still inside.
      p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    }
    fontColorButtons_[i]->setIcon(QIcon(swatch));
  }
}

// A cancelled colour dialog returns no value and leaves the row as it was. The choice goes into
// fonts_ and reaches the settings with "Да".
void TFNastrRis::FontColorClick(int row) {
  if (row < 0 || row >= 5) return;
  const std::optional<QColor> chosen = dialogs_.color(this, ToQColor(fonts_[row].Color));
  if (!chosen) return;
  fonts_[row].Color = FromQColor(*chosen);
  showSamples();
}

void TFNastrRis::FontClick(int row) {
  if (row < 0 || row >= 5) return;
  const std::optional<QFont> chosen = dialogs_.font(this, ToQFont(fonts_[row]));
  if (!chosen) return;
  // A QFont carries no colour, so the row's present spec is passed along with the chosen font.
  fonts_[row] = FontSpecFromQFont(*chosen, fonts_[row]);
  showSamples();
}

// Changes the working copy only. The bound is 3 here, not 5 as for the fonts, since colors_ has
// three rows.
void TFNastrRis::ColorClick(int row) {
  if (row < 0 || row >= 3) return;
  const std::optional<QColor> chosen = dialogs_.color(this, ToQColor(colors_[row]));
  if (!chosen) return;
  colors_[row] = FromQColor(*chosen);
  showSamples();
}

void TFNastrRis::BitBtnYesClick() {
  NastrRisSettings& r = s_.Ris;
  storeFlags(r.Flags);
  r.IHki = chTxtHki_->isChecked();
  r.IZameri = chTxtZameri_->isChecked();
  for (int i = 0; i < 5; ++i) r.*kTxtKindFlags[i] = chTxtKinds_[i]->isChecked();
  // An index of 0 or -1 is stored as 0, so the setting takes no other values than 0 and 1.
  r.IZameriIN = rgZameri_->ItemIndex() == 1 ? 1 : 0;
  r.Remember = chRemember_->isChecked();
  // From here the working copies replace the colours and fonts in the shared settings; the
  // constants pick the same rows that FormCreate filled.
  s_.AxisColor = colors_[ColorAxis];
  s_.DiagrammaBrush = colors_[ColorFon];
  s_.IdColor = colors_[ColorId];
  s_.FontHkiRis = fonts_[FontHki];
  s_.FontZameriRis = fonts_[FontZameri];
  s_.FontAxisRis = fonts_[FontAxis];
  s_.FontCommentRis = fonts_[FontComment];
  s_.FontMemoId = fonts_[FontId];
  accept();
}

// The check boxes and fonts wait for "Да", while the colours are set in both colors_ and s_. After
// this button and then "Отмена", the settings hold the three default colours but their former
// fonts and flags.
void TFNastrRis::BitBtnDefaultClick() {
  defaultFlags();
  chTxtHki_->setChecked(true);
  chTxtZameri_->setChecked(true);
  for (QCheckBox* b : chTxtKinds_) b->setChecked(true);
  rgZameri_->SetItemIndex(0);
  chRemember_->setChecked(false);
  // In row order: axes, diagram background, data background. The last one is a system colour, not
  // a fixed one.
  colors_ = {ColorBlack, ColorWhite, ColorSystemWindow};
  // The fonts of a fresh installation: the stored font's defaults (the
  // system's window text colour among them), whatever font the dialog has.
  fonts_.fill(FontSpec{});
  showSamples();
  // The three colours are in force at once, whatever closes the dialog.
  s_.AxisColor = ColorBlack;
  s_.DiagrammaBrush = ColorWhite;
  s_.IdColor = ColorSystemWindow;
}

// Copies the diagram flags as they are checked now, whether or not "Да" has stored them. The print
// settings keep them even if this dialog is then cancelled, while s_.Ris stays unchanged.
void TFNastrRis::BitBtnForPrintClick() { storeFlags(s_.Print.G); }
