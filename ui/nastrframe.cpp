/*
 * Builds the frame shared by two settings dialogs and moves their draw flags between check boxes
 * and a DrawFlags value. One table ties each box to its flag through a member pointer, so
 * building, loading, storing and resetting all walk it by the same index. The constructor creates
 * the tab control and buttons without a layout; a derived dialog then builds its pages and calls
 * finishFrame, which lays everything out and places the window. The flag methods need
 * buildFlagsPage to have run, since the box pointers are null until then.
 */
#include "ui/nastrframe.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "settings/inistore.h"
#include "ui/accelerators.h"
#include "ui/formgeometry.h"

// The row number is also the index into kFlagGroup and flagBoxes_, so a row that is moved or
// inserted needs the same change in kFlagGroup. Row 14, for example, is "Вектора" and
// kFlagGroup[14] is 3, which puts it under "Замеры".
const std::array<DrawFlagBox, kDrawFlagCount> kDrawFlagBoxes{{
    {"ChBoxALLText", "Текст", "Текст", &DrawFlags::ALLText},
    {"ChBoxGlobalComment", "Комментарий", "Комментарий", &DrawFlags::Comment},
    {"ChBoxAxis", "Отображать", "Печатать", &DrawFlags::Axis},
    {"ChBoxAxisText", "Текст", "Текст", &DrawFlags::AxisText},
    {"ChBoxALLHki", "Отображать", "Печатать", &DrawFlags::ALLHki},
    {"ChBoxHkiText", "Текст", "Текст", &DrawFlags::HkiText},
    {"ChBoxALLOsnHki", "Основные", "Основные", &DrawFlags::ALLOsnHki},
    {"ChBoxALLRasshHki", "Расширенные", "Расширенные", &DrawFlags::ALLRasshHki},
    {"ChBoxALLSgatHki", "Сжатые", "Сжатые", &DrawFlags::ALLSgatHki},
    {"ChBoxLineMCh", "Линию F м. ч.", "Линию F м. ч.", &DrawFlags::HkiZust},
    {"ChBoxALLZameri", "Отображать", "Печатать", &DrawFlags::ALLZameri},
    {"ChBoxZamerText", "Текст", "Текст", &DrawFlags::ZamerText},
    {"ChBoxZamerPrefix", "Префиксы", "Префиксы", &DrawFlags::ZamerPrefix},
    {"ChBoxZamerNumber", "Номера", "Номера", &DrawFlags::ZamerNumber},
    {"ChBoxVektora", "Вектора", "Вектора", &DrawFlags::ZamerVektor},
    {"ChBoxKzam", "Окружности", "Окружность", &DrawFlags::ZamerKzam},
    {"ChBoxNagr", "Отстройка от нагрузки", "Отстройка от нагрузки", &DrawFlags::ZNagr},
    {"ChBoxSZ", "Отстройка от самозапуска", "Отстройка от самозапуска", &DrawFlags::ZSZ},
    {"ChBoxKZ", "Отстройка от замера", "Отстройка от замера", &DrawFlags::ZKZ},
    {"ChBoxCh", "Чувствительность", "Чувствительность", &DrawFlags::ZCh},
    {"ChBoxAhK", "А. х. и качания", "А. х. и качания", &DrawFlags::ZAhK},
}};

// Same texts and order as the captions of the last five rows of kDrawFlagBoxes; a change of
// wording has to be made in both.
const std::array<const char*, 5> kZamerKindCaptions{
    "Отстройка от нагрузки", "Отстройка от самозапуска", "Отстройка от замера",
    "Чувствительность", "А. х. и качания"};

namespace {

// Where each draw flag box sits: 0 the top row, 1 "Оси", 2 "Характеристики",
// 3 "Замеры", 4 the kinds.
constexpr std::array<int, kDrawFlagCount> kFlagGroup{0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 3,
                                                     3, 3, 3, 3, 3, 4, 4, 4, 4, 4};

}  // namespace

FontSpec FontSpecFromQFont(const QFont& font, const FontSpec& keep) {
  FontSpec f;
  f.Charset = keep.Charset;
  f.Color = keep.Color;
  f.Name = font.family();
  const QFontInfo info(font);
  // pointSizeF() is -1 for a font whose size was set in pixels; QFontInfo then supplies the size
  // of the font really used.
  const double points = font.pointSizeF() > 0 ? font.pointSizeF() : info.pointSizeF();
  f.Size = std::max(1, int(std::lround(points)));
  // A character height in pixels, negative as the stored fonts keep it.
  const int pixels = font.pixelSize() > 0 ? font.pixelSize() : int(std::lround(points * 96.0 / 72.0));
  // At 10 points with no pixel size, 10 * 96 / 72 = 13.33 rounds to 13 and is stored as -13. The
  // lower bound of 1 keeps the height from becoming 0.
  f.Height = -std::max(1, pixels);
  f.Pitch = font.fixedPitch() ? PitchFixed : PitchDefault;
  f.Style = (font.bold() ? FontBold : 0) | (font.italic() ? FontItalic : 0) |
            (font.underline() ? FontUnderline : 0) | (font.strikeOut() ? FontStrikeOut : 0);
  return f;
}

// The weights sum to 1, so y runs from 0 to 1. Pure green gives 0.7152 and a black frame, pure red
// 0.2126 and a white one; exactly 0.5 counts as dark.
QColor TSampleLabel::ContrastTo(const QColor& background) {
  // Relative luminance by the Rec. 709 weights.
  const double y = 0.2126 * background.redF() + 0.7152 * background.greenF() +
                   0.0722 * background.blueF();
  return y > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

// The label paints first, so that its background cannot cover the two frames.
void TSampleLabel::paintEvent(QPaintEvent* e) {
  QLabel::paintEvent(e);
  QPainter p(this);
  const QColor fill = palette().color(QPalette::Window);
  // Outside the dialog's text colour, inside the contrast to the sample.
  p.setPen(QPen(palette().color(QPalette::Dark), 1));
  p.setBrush(Qt::NoBrush);
  // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size;
  // without the -1 they would be clipped.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setPen(QPen(ContrastTo(fill), 1));
  p.drawRect(rect().adjusted(1, 1, -2, -2));
}

TNastrDialog::TNastrDialog(IniStore& ini, const QString& formSection, const FormRect& def,
                           QWidget* parent)
    : QDialog(parent), ini_(ini), formSection_(formSection), def_(def) {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("PageControl"));
  btnYes_ = new QPushButton(QStringLiteral("Да"), this);
  btnYes_->setObjectName(QStringLiteral("BitBtnYes"));
  btnCancel_ = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel_->setObjectName(QStringLiteral("BitBtnCancel"));
  btnDefault_ = new QPushButton(QStringLiteral("По умолчанию"), this);
  btnDefault_->setObjectName(QStringLiteral("BitBtnDefault"));
  chRemember_ = new QCheckBox(QStringLiteral("Запоминать настройки"), this);
  chRemember_->setObjectName(QStringLiteral("ChBoxRemember"));
  // Enter is "Да" wherever the focus is; no button takes it over by having
  // the focus. Escape rejects the dialog, which is "Отмена".
  for (QPushButton* b : {btnYes_, btnCancel_, btnDefault_}) b->setAutoDefault(false);
  btnYes_->setDefault(true);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QCheckBox* TNastrDialog::addBox(QWidget* parent, QVBoxLayout* lay, const QString& name,
                                const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  lay->addWidget(box);
  return box;
}

// Call once per dialog: flagBoxes_ holds a single set of boxes, and a second page would take over
// its pointers.
QVBoxLayout* TNastrDialog::buildFlagsPage(QWidget* page, bool print, QCheckBox* top) {
  const QString show = print ? QStringLiteral("Печатать") : QStringLiteral("Отображать");
  auto* pageLay = new QVBoxLayout(page);
  auto* topRow = new QHBoxLayout;
  auto* topBox = new QVBoxLayout;
  // Added before the loop below, which appends the two group 0 boxes to this same layout.
  if (top) topBox->addWidget(top);
  topRow->addLayout(topBox);
  topRow->addStretch(1);
  pageLay->addLayout(topRow);

  std::array<QGroupBox*, 5> groups{};
  std::array<QVBoxLayout*, 5> lays{};
  lays[0] = topBox;
  const QString captions[5] = {QString(), QStringLiteral("Оси"), QStringLiteral("Характеристики"),
                               QStringLiteral("Замеры"), show + QStringLiteral(" замеры вида")};
  const char* names[5] = {"", "GroupBoxAxis", "GroupBoxHki", "GroupBoxZameri", "GroupBoxZamVid"};
  for (int g = 1; g < 5; ++g) {
    groups[g] = new QGroupBox(captions[g], page);
    groups[g]->setObjectName(QLatin1String(names[g]));
    lays[g] = new QVBoxLayout(groups[g]);
  }
  for (int i = 0; i < kDrawFlagCount; ++i) {
    const DrawFlagBox& b = kDrawFlagBoxes[i];
    // groups[0] stays null because the top row has no group box; its check boxes belong to the
    // page itself.
    QWidget* owner = kFlagGroup[i] == 0 ? page : groups[kFlagGroup[i]];
    flagBoxes_[i] = addBox(owner, lays[kFlagGroup[i]], QLatin1String(b.Name),
                           QString::fromUtf8(print ? b.PrintCaption : b.Caption));
  }
  // The stretch has to follow the last box: it takes up the spare height when the neighbour in the
  // grid row is taller.
  for (int g = 1; g < 5; ++g) lays[g]->addStretch(1);
  // "Характеристики" under "Оси" on the left, "Замеры" over the kinds on the
  // right.
  auto* grid = new QGridLayout;
  grid->addWidget(groups[1], 0, 0);
  grid->addWidget(groups[2], 1, 0);
  grid->addWidget(groups[3], 0, 1);
  grid->addWidget(groups[4], 1, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  pageLay->addLayout(grid);
  return pageLay;
}

void TNastrDialog::loadFlags(const DrawFlags& f) {
  for (int i = 0; i < kDrawFlagCount; ++i) flagBoxes_[i]->setChecked(f.*kDrawFlagBoxes[i].Flag);
}

// Writes just the flags listed in the table; other fields of `f` keep their values.
void TNastrDialog::storeFlags(DrawFlags& f) const {
  for (int i = 0; i < kDrawFlagCount; ++i) f.*kDrawFlagBoxes[i].Flag = flagBoxes_[i]->isChecked();
}

// Changes the boxes alone; a DrawFlags value follows at the next storeFlags. The exception is
// found by its member pointer, so it survives a reordering of the table.
void TNastrDialog::defaultFlags() {
  for (int i = 0; i < kDrawFlagCount; ++i)
    flagBoxes_[i]->setChecked(kDrawFlagBoxes[i].Flag != &DrawFlags::ZamerVektor);
}

// A widget takes one top-level layout, so a second call would not lay the dialog out again.
void TNastrDialog::finishFrame() {
  AssignDialogAccelerators(this);
  // Three buttons of one width, 40 apart; wider when "По умолчанию" needs it.
  int bw = 90;
  const int captionW = QFontMetrics(btnDefault_->font()).horizontalAdvance(btnDefault_->text());
  // A caption of 74 pixels keeps the width at 90; one of 75 gives 91, over the limit, and the
  // width becomes 95.
  if (captionW + 16 > bw) bw = captionW + 20;
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(40);
  for (QPushButton* b : {btnYes_, btnCancel_, btnDefault_}) {
    b->setFixedWidth(bw);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  // Every tab's caption in view: the dialog grows to the whole tab row.
  tabs_->setUsesScrollButtons(false);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(tabs_, 1);
  lay->addLayout(buttons);
  lay->addWidget(chRemember_);

  // The stored frame, fitted to the screen; never smaller than the pages
  // need nor than the caption, never taller than the screen less the window
  // manager's title bar and border. The border is fixed.
  MakeFixedDialog(*this);
  // sizeHint() is read last because it depends on the layout, the button widths and the full tab
  // row set above.
  PlaceFixedDialog(*this, ini_, formSection_, def_, sizeHint());
}

// result() is meaningful only after the dialog has closed.
bool TNastrDialog::mustWriteAll() const {
  return rememberedAtOpen_ && result() == QDialog::Accepted;
}

// Uses the section that finishFrame passes for placing, so the next opening finds this position.
void TNastrDialog::writeForm() {
  IniWriteForm(ini_, formSection_, QStringLiteral("F"), FrameRectOf(*this));
}
