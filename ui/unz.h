#pragma once
// TFNz, the measurement count dialog: how many measurements the active page
// of the input window holds. "Да" appends new records at the end of the
// page's list or frees records from its end, and gives the page's table one
// row per record plus the caption row.

#include <QDialog>

class Model;
class Messages;
class QLabel;
class QLineEdit;
class QPushButton;
class TZamerTable;

class TFNz : public QDialog {
  Q_OBJECT
 public:
  // `pageIndex` is the active page of the input window (0..5) and `table`
  // its table (null when there is none).
  TFNz(int pageIndex, Model& model, TZamerTable* table, Messages& messages,
       QWidget* parent = nullptr);

  void BitBtnYesClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutControls();

  int page_;
  Model& model_;
  TZamerTable* table_;
  Messages& messages_;
  QLabel* lblNz_ = nullptr;
  QLineEdit* edtNz_ = nullptr;
  QPushButton* btnYes_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
};
