#pragma once
// "Выберите элемент": the element whose load is studied, chosen once before
// the first input window is made. "АТГ" sets FlagAT to 1, "ВЛ" to 2; either
// closes the dialog with Accepted. Closing it by its title bar leaves FlagAT
// as it was (0) and gives Rejected: the caller then opens nothing.

#include <QDialog>

class Model;
class QPushButton;

class TFvibor : public QDialog {
  Q_OBJECT
 public:
  explicit TFvibor(Model& model, QWidget* parent = nullptr);

  // Help topic of the measurement input, which the choice leads to.
  static int HelpContext() { return 141; }

  void BitBtnATClick();
  void BitBtnVLClick();

 private:
  void choose(int flagAT);

  Model& model_;
  QPushButton* btnAT_ = nullptr;
  QPushButton* btnVL_ = nullptr;
};
