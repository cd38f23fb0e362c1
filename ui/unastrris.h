#pragma once
// "Настройки диаграммы": what the diagram and the source-data panel show on
// the screen, in which fonts and colours. It edits the one DiagramSettings
// the drawing reads.
//
//   TFNastrRis dlg(settings, ini, dialogs, this);
//   if (dlg.exec() == QDialog::Accepted) ...  // redraw, rebuild the panel
//
// "Да" commits every control and closes (Accepted); "Отмена" and Escape
// close without committing (Rejected). "По умолчанию" resets the controls;
// it sets the axis colour, the diagram background and the panel colour at
// once. "Установить в настройках печати" copies the first tab's boxes into
// the print twins at once. When the dialog goes, its position and "Remember"
// are written, and, when "Remember" is set, every screen key, colour and font.
// "Да" with the box unchecked after it was checked as the dialog opened
// (by hand or by "По умолчанию") writes every key once more, so that the file
// holds what was committed and the old remembered values do not come back.

#include <array>

#include "ui/nastrframe.h"

class Dialogs;
class QLabel;
class TRadioGroup;

class TFNastrRis : public TNastrDialog {
  Q_OBJECT
 public:
  TFNastrRis(DiagramSettings& settings, IniStore& ini, Dialogs& dialogs, QWidget* parent = nullptr);
  ~TFNastrRis() override;

  static int HelpContext() { return 107; }

  // The five fonts, in the order "Характеристики:", "Замеры:", "Оси:",
  // "Комментарий:", "Исходные данные:".
  enum FontRow { FontHki, FontZameri, FontAxis, FontComment, FontId };
  // The three colours: "Оси:", "Фон диаграммы:", "Фон исх. данных:".
  enum ColorRow { ColorAxis, ColorFon, ColorId };

  void BitBtnYesClick();
  void BitBtnDefaultClick();
  void BitBtnForPrintClick();
  void FontClick(int row);
  void ColorClick(int row);
  // The text colour of a font sample (the font dialog has none).
  void FontColorClick(int row);

  // What the samples show now (committed by "Да").
  const FontSpec& SampleFont(int row) const { return fonts_[row]; }
  std::int32_t SampleColor(int row) const { return colors_[row]; }

 private:
  void FormCreate();
  QWidget* buildInfoPage();
  QWidget* buildFontColorPage();
  void showSamples();

  DiagramSettings& s_;
  Dialogs& dialogs_;
  std::array<FontSpec, 5> fonts_;
  std::array<std::int32_t, 3> colors_{};

  QCheckBox* chTxtHki_ = nullptr;
  QCheckBox* chTxtZameri_ = nullptr;
  std::array<QCheckBox*, 5> chTxtKinds_{};
  TRadioGroup* rgZameri_ = nullptr;
  std::array<QLabel*, 5> fontSamples_{};
  std::array<QLabel*, 3> colorSamples_{};
  std::array<QPushButton*, 5> fontColorButtons_{};
};
