#pragma once
// "Вводите комментарий": edits the one-line diagram comment (GlobalComment).
// OK stores the edit's text and closes with Accepted; "Отмена" closes
// without storing.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class TFComment : public QDialog {
  Q_OBJECT
 public:
  TFComment(QString& globalComment, QWidget* parent = nullptr);

  QLineEdit* EditComment() const { return edit_; }
  void BitBtnOKClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString& comment_;
  QLineEdit* edit_;
  QPushButton* ok_;
  QPushButton* cancel_;
};
