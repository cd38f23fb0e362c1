#pragma once
// "Настройки печати": what a print shows. It edits the print settings of the
// one DiagramSettings that the print job reads.
//
//   TFNastrPrint dlg(settings, ini, this);
//   dlg.exec();   // QDialog::Accepted after "Да"
//
// "Да" commits every check box and closes; "Отмена" and Escape close without
// committing. "По умолчанию" checks every box except "Вектора", "Все ячейки
// проверки" and "Запоминать настройки". When the dialog goes, its position and "Remember"
// are written, and every print key when "Remember" is set.

#include <array>

#include "ui/nastrframe.h"

class TFNastrPrint : public TNastrDialog {
  Q_OBJECT
 public:
  TFNastrPrint(DiagramSettings& settings, IniStore& ini, QWidget* parent = nullptr);
  ~TFNastrPrint() override;

  static int HelpContext() { return 108; }

  void BitBtnYesClick();
  void BitBtnDefaultClick();

 private:
  void FormCreate();
  QWidget* buildTablesPage();

  DiagramSettings& s_;
  QCheckBox* chRisoonok_ = nullptr;
  // "Текст", "Характеристики", "Замеры", then the five kinds.
  std::array<QCheckBox*, 8> chTables_{};
  QCheckBox* chProverka_ = nullptr;     // "TProverka"
  QCheckBox* chProverkaAll_ = nullptr;  // "TProverkaAll"
};
