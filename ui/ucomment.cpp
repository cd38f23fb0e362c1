/*
 * Edits a string owned by the caller: the constructor and every show copy it into the edit, and OK
 * writes the text back through the reference, which must outlive the dialog.
 */
#include "ui/ucomment.h"

#include <QLineEdit>
#include <QPushButton>

#include "ui/accelerators.h"
#include "ui/formgeometry.h"

TFComment::TFComment(QString& globalComment, QWidget* parent)
    : QDialog(parent), comment_(globalComment) {
  setObjectName(QStringLiteral("FComment"));
  setWindowTitle(QStringLiteral("Вводите комментарий"));
  MakeFixedDialog(*this);
  setFixedSize(668, 97);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("EditComment"));
  edit_->setGeometry(16, 14, 633, edit_->sizeHint().height());
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("BitBtnOK"));
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
  cancel_->setObjectName(QStringLiteral("BitBtnCancel"));
  cancel_->setAutoDefault(false);
  // With buttons 25 pixels high, by is 97 - 12 - 25 = 60; OK starts at 224 and "Отмена" at 354,
  // leaving 40 pixels between them around the middle.
  const int bw = 90, by = 97 - 12 - ok_->sizeHint().height();
  ok_->setGeometry(668 / 2 - bw - 20, by, bw, ok_->sizeHint().height());
  cancel_->setGeometry(668 / 2 + 20, by, bw, cancel_->sizeHint().height());
  edit_->setText(comment_);
  connect(ok_, &QPushButton::clicked, this, &TFComment::BitBtnOKClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  AssignDialogAccelerators(this);
}

// Loading again here drops text left over from a cancelled showing.
void TFComment::showEvent(QShowEvent* event) {
  edit_->setText(comment_);
  edit_->selectAll();
  edit_->setFocus();
  QDialog::showEvent(event);
}

void TFComment::BitBtnOKClick() {
  comment_ = edit_->text();
  accept();
}
