/*
 * Lets the user choose what is printed on the diagram and in the tables, working on the Print part
 * of a shared DiagramSettings. The check boxes are loaded once, at construction, and "Да" copies
 * them back, while "По умолчанию" only changes the boxes. The table boxes are built, loaded and
 * stored in loops over kTableBoxes, whose row number is also the index in chTables_. The
 * destructor writes to the settings file however the dialog was closed.
 */
#include "ui/unastrprint.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "settings/inistore.h"

namespace {

// One row ties a check box to its setting through a pointer to member, so loading and storing need
// no code for single boxes.
struct TableBox {
  const char* Name;
  const char* Caption;  // empty: the kind's caption
  bool NastrPrintSettings::*Flag;
};
// Rows 0 to 2 carry their own captions. Rows 3 to 7 are the kinds and take kZamerKindCaptions[row
// - 3], so ChBoxTxtKZ in row 5 gets caption 2. Moving or adding a row means changing the 3 and the
// 8 in the loops too.
const std::array<TableBox, 8> kTableBoxes{{
    {"ChBoxTxtALLText", "Текст", &NastrPrintSettings::TText},
    {"ChBoxTxtHki", "Характеристики", &NastrPrintSettings::THki},
    {"ChBoxTxtZameri", "Замеры", &NastrPrintSettings::TZameri},
    {"ChBoxTxtNagr", nullptr, &NastrPrintSettings::TZNagr},
    {"ChBoxTxtSZ", nullptr, &NastrPrintSettings::TZSZ},
    {"ChBoxTxtKZ", nullptr, &NastrPrintSettings::TZKZ},
    {"ChBoxTxtCh", nullptr, &NastrPrintSettings::TZCh},
    {"ChBoxTxtAhK", nullptr, &NastrPrintSettings::TZAhK},
}};

}  // namespace

TFNastrPrint::TFNastrPrint(DiagramSettings& settings, IniStore& ini, QWidget* parent)
    : TNastrDialog(ini, QStringLiteral("FNastrPrint"), FormRect{174, 0, 505, 527}, parent),
      s_(settings) {
  setObjectName(QStringLiteral("FNastrPrint"));
  setProperty("helpContext", HelpContext());
  FormCreate();
}

TFNastrPrint::~TFNastrPrint() {
  // FormDestroy: the position, "Remember", and the print keys when remembered.
  writeForm();
  if (mustWriteAll() && !s_.Print.Remember) {
    // Unchecked now, checked before: the file takes what was committed.
    DiagramSettings all = s_;
    // Set in a copy, so that s_ keeps the user's unchecked flag. This write carries the flag as
    // set, and the write below then puts the unset flag into the file, so the order of the two
    // matters.
    all.Print.Remember = true;
    WritePrintSettings(ini_, all);
  }
  WritePrintSettings(ini_, s_);
}

// Both pages have to be built before the settings are loaded at the end, since loading goes into
// their check boxes.
void TFNastrPrint::FormCreate() {
  setWindowTitle(QStringLiteral("Настройки печати"));
  auto* ris = new QWidget;
  ris->setObjectName(QStringLiteral("TabSheetRis"));
  chRisoonok_ = new QCheckBox(QStringLiteral("Диаграмму"), ris);
  chRisoonok_->setObjectName(QStringLiteral("ChBoxRisoonok"));
  buildFlagsPage(ris, true, chRisoonok_)->addStretch(1);
  tabs_->addTab(ris, QStringLiteral("Печатать на диаграмме"));
  tabs_->addTab(buildTablesPage(), QStringLiteral("Печать таблиц и характеристик"));
  finishFrame();

  connect(btnYes_, &QPushButton::clicked, this, &TFNastrPrint::BitBtnYesClick);
  connect(btnDefault_, &QPushButton::clicked, this, &TFNastrPrint::BitBtnDefaultClick);

  const NastrPrintSettings& p = s_.Print;
  chRisoonok_->setChecked(p.GRisoonok);
  loadFlags(p.G);
  for (int i = 0; i < 8; ++i) chTables_[i]->setChecked(p.*kTableBoxes[i].Flag);
  chProverka_->setChecked(p.TProverka);
  chProverkaAll_->setChecked(p.TProverkaAll);
  // Set directly, because toggled comes only with a change: when TProverka is false the new box is
  // already unchecked, no signal is sent, and the box below would stay enabled.
  chProverkaAll_->setEnabled(p.TProverka);
  chRemember_->setChecked(p.Remember);
  // Kept apart from the settings, as "Да" may overwrite p.Remember before the destructor runs.
  rememberedAtOpen_ = p.Remember;
}

QWidget* TFNastrPrint::buildTablesPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheetTxt"));
  auto* lay = new QVBoxLayout(page);
  auto* kinds = new QGroupBox(QStringLiteral("Печатать замеры вида"), page);
  kinds->setObjectName(QStringLiteral("GroupBoxTxtZamVid"));
  auto* kindsLay = new QVBoxLayout(kinds);
  for (int i = 0; i < 8; ++i) {
    const TableBox& b = kTableBoxes[i];
    // The first three boxes go straight onto the page, the kinds into the group box, which is
    // added to the page below them.
    const bool kind = i >= 3;
    chTables_[i] = addBox(kind ? static_cast<QWidget*>(kinds) : page, kind ? kindsLay : lay,
                          QLatin1String(b.Name),
                          QString::fromUtf8(kind ? kZamerKindCaptions[i - 3] : b.Caption));
  }
  auto* row = new QHBoxLayout;
  row->addWidget(kinds);
  row->addStretch(1);
  lay->addLayout(row);
  chProverka_ = addBox(page, lay, QStringLiteral("ChBoxTxtProverka"),
                       QStringLiteral("Проверка отстройки и чувствительности"));
  // Under the check: every cell instead of the failing ones, which can run
  // to thousands of sheets.
  auto* all = new QHBoxLayout;
  all->addSpacing(20);
  lay->addLayout(all);
  chProverkaAll_ = new QCheckBox(QStringLiteral("Все ячейки проверки"), page);
  chProverkaAll_->setObjectName(QStringLiteral("ChBoxTxtProverkaAll"));
  all->addWidget(chProverkaAll_);
  all->addStretch(1);
  connect(chProverka_, &QCheckBox::toggled, chProverkaAll_, &QWidget::setEnabled);
  lay->addStretch(1);
  return page;
}

// chProverkaAll_ is stored as marked even while it is disabled, so its mark is not lost when the
// check above it is switched off.
void TFNastrPrint::BitBtnYesClick() {
  NastrPrintSettings& p = s_.Print;
  p.GRisoonok = chRisoonok_->isChecked();
  storeFlags(p.G);
  for (int i = 0; i < 8; ++i) p.*kTableBoxes[i].Flag = chTables_[i]->isChecked();
  p.TProverka = chProverka_->isChecked();
  p.TProverkaAll = chProverkaAll_->isChecked();
  p.Remember = chRemember_->isChecked();
  accept();
}

// Checking chProverka_ also enables chProverkaAll_ through the toggled connection.
void TFNastrPrint::BitBtnDefaultClick() {
  chRisoonok_->setChecked(true);
  defaultFlags();
  for (QCheckBox* b : chTables_) b->setChecked(true);
  chProverka_->setChecked(true);
  chProverkaAll_->setChecked(false);
  chRemember_->setChecked(false);
}
