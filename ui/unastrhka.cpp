/*
 * Lets the user choose the units in which the offsets and b values are stored, and has the stored
 * values converted to a new choice. FormCreate builds the controls, loads them from the model and
 * keeps the opening units in old_. "Да" passes the chosen units to Edit::ConvertOffsets, then
 * tells the stage panel which of them differ from old_ and emits unitsChanged. "По умолчанию"
 * touches the controls alone, so the model stays as it is until "Да". The settings file is written
 * from the model, not from the controls, when the dialog is destroyed.
 */
#include "ui/unastrhka.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "edit/edit.h"
#include "core/messages.h"
#include "model/model.h"
#include "model/smesh_convert.h"
#include "settings/inistore.h"
#include "ui/accelerators.h"
#include "ui/formgeometry.h"
#include "ui/stagepanel.h"

namespace {

// The window's place goes into this section; the remember flag and the units go into kSection.
const QString kFormSection = QStringLiteral("FNastrHka");
const QString kSection = QStringLiteral("NastrHka");

}  // namespace

// Each button's id in the group is its position in `items`, so ItemIndex and SetItemIndex can use
// ids directly. Object names are built from the same number: the third item of RadioGroupPDEb is
// RadioGroupPDEbItem2.
TRadioGroup::TRadioGroup(const QString& name, const QString& caption, const QStringList& items,
                         QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  setObjectName(name);
  auto* lay = new QVBoxLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto* rb = new QRadioButton(items[i], this);
    rb->setObjectName(name + QStringLiteral("Item") + QString::number(i));
    group_->addButton(rb, i);
    lay->addWidget(rb);
  }
  lay->addStretch(1);
}

// checkedId() gives -1 when no button is checked; BitBtnYesClick relies on that.
int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

int TRadioGroup::Count() const { return static_cast<int>(group_->buttons().size()); }

// An index without a button, such as -1 or 2 in a group of two, ends with nothing checked.
void TRadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* b = group_->button(index)) {
    b->setChecked(true);
    return;
  }
  // No item: clear the exclusive group.
  group_->setExclusive(false);
  // An exclusive group does not let its checked button be unchecked, so exclusivity is off just
  // for this loop.
  for (QAbstractButton* b : group_->buttons()) b->setChecked(false);
  group_->setExclusive(true);
}

TFNastrHka::TFNastrHka(Model& model, IniStore& ini, Messages& messages, StagePanel* panel,
                       QWidget* parent)
    : QDialog(parent), model_(model), ini_(ini), messages_(messages), panel_(panel) {
  setObjectName(QStringLiteral("FNastrHka"));
  setProperty("helpContext", HelpContext());
  FormCreate();
}

// Runs after "Да" and after a cancel alike. The model and the settings store are still used here,
// so both must outlive the dialog.
TFNastrHka::~TFNastrHka() { FormDestroy(); }

void TFNastrHka::FormCreate() {
  setWindowTitle(QStringLiteral("Настройки характеристик"));
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("PageControl1"));
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheetSmesh"));
  tabs->addTab(page, QStringLiteral("Смещения"));

  // An item's position is the value kept in the model, so the order of these texts must not
  // change: 0 is "в %", 1 is "в ОМ/Ф", and the b group adds 2 for "в долях".
  const QStringList two{QStringLiteral("в %"), QStringLiteral("в ОМ/Ф")};
  rgEllipse_ = new TRadioGroup(QStringLiteral("RadioGroupEllipse"),
                               QStringLiteral("Смещения окружности"), two, page);
  rgPDE_ = new TRadioGroup(QStringLiteral("RadioGroupPDE"), QStringLiteral("Смещения ПДЭ"), two, page);
  rgPDEb_ = new TRadioGroup(QStringLiteral("RadioGroupPDEb"), QStringLiteral("b1,b2,b3,b4 ПДЭ"),
                            two + QStringList{QStringLiteral("в долях")}, page);
  rgMicro_ = new TRadioGroup(QStringLiteral("RadioGroupMicro"), QStringLiteral("Смещения микропр."),
                             two, page);
  chRemember_ = new QCheckBox(QStringLiteral("Запоминать настройки"), page);
  chRemember_->setObjectName(QStringLiteral("ChBoxRemember"));
  auto* grid = new QGridLayout(page);
  grid->addWidget(rgEllipse_, 0, 0);
  grid->addWidget(rgPDE_, 0, 1);
  grid->addWidget(rgPDEb_, 1, 0);
  grid->addWidget(rgMicro_, 1, 1);
  grid->addWidget(chRemember_, 2, 0, 1, 2);
  grid->setRowStretch(3, 1);

  btnYes_ = new QPushButton(QStringLiteral("Да"), this);
  btnYes_->setObjectName(QStringLiteral("BitBtnYes"));
  btnCancel_ = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel_->setObjectName(QStringLiteral("BitBtnCancel"));
  btnDefault_ = new QPushButton(QStringLiteral("По умолчанию"), this);
  btnDefault_->setObjectName(QStringLiteral("BitBtnDefault"));
  // Enter is "Да" wherever the focus is, Escape rejects ("Отмена");
  // "По умолчанию" is a plain button, so that Enter never resets the units
  // that a following "Да" would convert every stored value to.
  for (QPushButton* b : {btnYes_, btnCancel_, btnDefault_}) b->setAutoDefault(false);
  btnYes_->setDefault(true);
  // Three buttons of one width, 40 apart, wide enough for "По умолчанию".
  int bw = 90;
  // The width stays 90 while the caption and 16 pixels fit. A caption of 70 needs 86 and keeps 90;
  // one of 80 needs 96, so the buttons become 100 wide.
  const int captionW = QFontMetrics(btnDefault_->font()).horizontalAdvance(btnDefault_->text());
  if (captionW + 16 > bw) bw = captionW + 20;
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(40);
  for (QPushButton* b : {btnYes_, btnCancel_, btnDefault_}) {
    b->setFixedWidth(bw);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);

  auto* lay = new QVBoxLayout(this);
  lay->addWidget(tabs, 1);
  lay->addLayout(buttons);

  connect(btnYes_, &QPushButton::clicked, this, &TFNastrHka::BitBtnYesClick);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnDefault_, &QPushButton::clicked, this, &TFNastrHka::BitBtnDefaultClick);

  // Geometry, fitted to the screen; never smaller than the controls need.
  // The border is fixed: the user moves the dialog but does not size it.
  AssignDialogAccelerators(this);
  MakeFixedDialog(*this);
  // Comes after the layouts are filled, because sizeHint() is worked out from the controls they
  // hold.
  PlaceFixedDialog(*this, ini_, kFormSection, FormRect{180, 80, 390, 495}, sizeHint());

  // Copies of the units at opening, so that BitBtnYesClick can still tell what changed after the
  // conversion has been given the model.
  old_[0] = model_.SmeshEllipse;
  old_[1] = model_.SmeshPDE;
  old_[2] = model_.SmeshPDEb;
  old_[3] = model_.SmeshMicro;
  // A stored value that matches no item leaves its group unchecked, and "Да" then passes the
  // stored value on unchanged.
  rgEllipse_->SetItemIndex(old_[0]);
  rgPDE_->SetItemIndex(old_[1]);
  rgPDEb_->SetItemIndex(old_[2]);
  rgMicro_->SetItemIndex(old_[3]);
  chRemember_->setChecked(model_.NastrHkaRemember);
}

// Sets the controls only; the stored values are converted if "Да" follows.
void TFNastrHka::BitBtnDefaultClick() {
  rgEllipse_->SetItemIndex(SmeshOhm);
  rgPDE_->SetItemIndex(SmeshOhm);
  rgPDEb_->SetItemIndex(SmeshFraction);
  rgMicro_->SetItemIndex(SmeshOhm);
  chRemember_->setChecked(false);
}

// The remember flag is stored even when no unit changes, and the dialog closes with Accepted in
// both cases. Example: with old_ at {1, 1, 2, 1} and the ПДЭ group switched to "в %", now is {1,
// 0, 2, 1}, so FollowUnits gets true for the second flag only.
void TFNastrHka::BitBtnYesClick() {
  model_.NastrHkaRemember = chRemember_->isChecked();
  // A group without a checked item keeps its setting.
  auto pick = [](const TRadioGroup* g, int old) { return g->ItemIndex() >= 0 ? g->ItemIndex() : old; };
  const int now[4] = {pick(rgEllipse_, model_.SmeshEllipse), pick(rgPDE_, model_.SmeshPDE),
                      pick(rgPDEb_, model_.SmeshPDEb), pick(rgMicro_, model_.SmeshMicro)};
  if (Edit::ConvertOffsets(model_, now[0], now[1], now[2], now[3])) {
    if (panel_) {
      // Without an active stage there is nothing on the panel to follow, but unitsChanged is still
      // emitted.
      if (const TBaseStupenData* s = panel_->ActiveStage())
        panel_->FollowUnits(*s, now[0] != old_[0], now[1] != old_[1], now[2] != old_[2],
                            now[3] != old_[3]);
    }
    Q_EMIT unitsChanged();
  }
  accept();
}

// Takes the units from the model, so after a cancel the ones in force are written and not those
// left in the radio groups. The window rectangle is read here while the dialog still exists.
void TFNastrHka::FormDestroy() {
  IniWriteForm(ini_, kFormSection, QStringLiteral("F"), FrameRectOf(*this));
  ini_.IniWriteBool(kSection, QStringLiteral("Remember"), model_.NastrHkaRemember);
  if (model_.NastrHkaRemember) {
    ini_.IniWriteInteger(kSection, QStringLiteral("SmeshEllipse"), model_.SmeshEllipse);
    ini_.IniWriteInteger(kSection, QStringLiteral("SmeshPDE"), model_.SmeshPDE);
    ini_.IniWriteInteger(kSection, QStringLiteral("SmeshPDEb"), model_.SmeshPDEb);
    ini_.IniWriteInteger(kSection, QStringLiteral("SmeshMicro"), model_.SmeshMicro);
  }
}
