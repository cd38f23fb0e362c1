#include "ui/unz.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "edit/edit.h"
#include "core/messages.h"
#include "model/model.h"
#include "ui/accelerators.h"
#include "ui/formgeometry.h"
#include "ui/zamertable.h"

TFNz::TFNz(int pageIndex, Model& model, TZamerTable* table, Messages& messages, QWidget* parent)
    : QDialog(parent), page_(pageIndex), model_(model), table_(table), messages_(messages) {
  setObjectName(QStringLiteral("FNz"));
  setWindowTitle(QStringLiteral("Введите число замеров"));
  MakeFixedDialog(*this);
  lblNz_ = new QLabel(QStringLiteral("Число замеров ="), this);
  lblNz_->setObjectName(QStringLiteral("LblNz"));
  edtNz_ = new QLineEdit(this);
  edtNz_->setObjectName(QStringLiteral("EdtNz"));
  edtNz_->setMaxLength(3);
  edtNz_->installEventFilter(this);
  btnYes_ = new QPushButton(QStringLiteral("Да"), this);
  btnYes_->setObjectName(QStringLiteral("BitBtnYes"));
  btnYes_->setDefault(true);
  btnCancel_ = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel_->setObjectName(QStringLiteral("BitBtnCancel"));
  connect(btnYes_, &QPushButton::clicked, this, &TFNz::BitBtnYesClick);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  lblNz_->setBuddy(edtNz_);
  AssignDialogAccelerators(this);
  layoutControls();

  if (page_ < 0 || page_ >= ZamerKindCount || !table_)
    messages_.error(QStringLiteral("Неизвестное значение PageIndex"));
  else
    edtNz_->setText(QString::number(table_->RowCount() - 1));
}

void TFNz::layoutControls() {
  // Design places, then the rules that keep the captions inside their
  // controls: the cancel button grows to its text + 16, the yes button to
  // the same width 24 pixels to its left, the edit sits 5 pixels after its
  // label and the dialog reaches 16 pixels past the widest of them.
  lblNz_->adjustSize();
  lblNz_->move(16, 20);
  edtNz_->setGeometry(0, 16, 49, edtNz_->sizeHint().height());
  btnYes_->setGeometry(16, 56, 75, 25);
  btnCancel_->setGeometry(115, 56, 75, 25);
  int width = 206;
  const int textW = btnCancel_->fontMetrics().horizontalAdvance(btnCancel_->text());
  if (textW > btnCancel_->width()) {
    const int w = textW + 16;
    btnCancel_->resize(w, btnCancel_->height());
    btnYes_->resize(w, btnYes_->height());
    btnCancel_->move(btnYes_->x() + w + 24, btnCancel_->y());
    width = btnCancel_->x() + w + 16;
  }
  edtNz_->move(lblNz_->x() + lblNz_->width() + 5, edtNz_->y());
  const int edtRight = edtNz_->x() + edtNz_->width();
  if (width < edtRight) width = edtRight + 16;
  // The caption whole in the title bar: the controls stay on the left.
  setFixedSize(std::max(width, CaptionMinWidth(*this)), 96);
}

bool TFNz::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtNz_ && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const QString t = k->text();
    const bool backspace = k->key() == Qt::Key_Backspace;
    if (backspace || (t.size() == 1 && t[0].isPrint())) {
      const bool digit = t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
      if (!digit && !backspace) return true;
      Edit::MarkModified(model_);
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFNz::BitBtnYesClick() {
  const QString text = edtNz_->text();
  bool ok = false;
  int n = text.toInt(&ok);
  if (!ok) n = -1;
  if (n < 1) {
    messages_.error(MsgLines({QStringLiteral("Недопустимое значение:"), text,
                              QStringLiteral("Вводите внимательнее!")}));
    // Back to the count, selected, for the user to correct it.
    edtNz_->setFocus(Qt::OtherFocusReason);
    edtNz_->selectAll();
    return;
  }
  if (page_ < 0 || page_ >= ZamerKindCount || !table_) {
    messages_.error(QStringLiteral("Неизвестное значение PageIndex"));
    accept();
    return;
  }
  if (table_->RowCount() != n + 1) {
    // The table's rows stand for the records; counting from the list keeps
    // both the same even when they had drifted apart.
    Edit::SetRecordCount(model_, page_, static_cast<std::size_t>(n));
    table_->SyncRows();
    table_->Repaint();
  }
  accept();
}
