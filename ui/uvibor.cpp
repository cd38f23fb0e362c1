/*
 * Shows a fixed dialog of two stacked panels with one button each and turns the button pressed
 * into an element code. Both click handlers go through choose, which passes the code to
 * Edit::ElementChosen before accept() ends the dialog, so a caller that gets Accepted finds the
 * choice already made. Closing the dialog in another way never reaches choose.
 */
#include "ui/uvibor.h"

#include <QFrame>
#include <QPushButton>
#include <algorithm>

#include "edit/edit.h"
#include "model/model.h"
#include "ui/accelerators.h"
#include "ui/formgeometry.h"

namespace {

constexpr int kClientWidth = 192;
constexpr int kClientHeight = 239;
constexpr int kUpperHeight = 121;

// A panel across the dialog with one button 75 x 25 at 48 from its top, in
// the middle (at 64 in the design width).
QPushButton* AddPanelButton(QWidget* dialog, const QString& panelName, const QString& buttonName,
                            const QString& caption, int top, int height, int width) {
  auto* panel = new QFrame(dialog);
  panel->setObjectName(panelName);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setGeometry(0, top, width, height);
  auto* button = new QPushButton(caption, panel);
  button->setObjectName(buttonName);
  // Half of the extra width is added to the design position: a width of 192 gives x = 64, a width
  // of 232 gives 84.
  button->setGeometry(64 + (width - kClientWidth) / 2, 48, 75, 25);
  return button;
}

}  // namespace

TFvibor::TFvibor(Model& model, QWidget* parent) : QDialog(parent), model_(model) {
  setObjectName(QStringLiteral("Fvibor"));
  setWindowTitle(QStringLiteral("Выберите элемент"));
  // A fixed dialog with only the system menu (the close button), wide
  // enough for its caption.
  MakeFixedDialog(*this);
  const int width = std::max(kClientWidth, CaptionMinWidth(*this));
  setFixedSize(width, kClientHeight);
  setProperty("helpContext", HelpContext());

  btnAT_ = AddPanelButton(this, QStringLiteral("Panel1"), QStringLiteral("BitBtnAT"),
                          QStringLiteral("АТГ"), 0, kUpperHeight, width);
  // The lower panel takes what the upper one leaves, 239 - 121 = 118, so the two fill the client
  // height exactly.
  btnVL_ = AddPanelButton(this, QStringLiteral("Panel2"), QStringLiteral("BitBtnVL"),
                          QStringLiteral("ВЛ"), kUpperHeight, kClientHeight - kUpperHeight, width);
  btnAT_->setDefault(true);
  connect(btnAT_, &QPushButton::clicked, this, &TFvibor::BitBtnATClick);
  connect(btnVL_, &QPushButton::clicked, this, &TFvibor::BitBtnVLClick);
  AssignDialogAccelerators(this);
}

void TFvibor::choose(int flagAT) {
  Edit::ElementChosen(model_, static_cast<std::uint8_t>(flagAT));
  accept();
}

void TFvibor::BitBtnATClick() { choose(FlagATATG); }

void TFvibor::BitBtnVLClick() { choose(FlagATVL); }
