#pragma once
// The style dialog: edits one marker or line style (code, size, colour), or
// gives it to a whole group ("Для всех").
//
// Modes (FlagGraphPrim):
//   0        the marker of measurement `index` in the list of input page `page`
//   10/11/12 the main / extended / compressed line of stage `index` of the
//            current protection
//   20..25   the circle style of the list of input page `page` (the input
//            window passes 20 + its page and the page)
//   40       the line of trajectory `index` of the model (GraphPrimTrajectory);
//            "Для всех" styles every trajectory
// exec() returns GraphPrimYes ("Да"), GraphPrimAll ("Для всех") or
// GraphPrimCancel. `background` is the diagram background (DiagrammaBrush,
// 0x00BBGGRR) the sample is drawn on. "Да" and "Для всех" set Model::FlagModified in modes 0 and
// 10..12; in the circle modes the caller sets it.

#include <QDialog>
#include <cstdint>

#include "model/graphprim.h"

class Model;
class Messages;
class Dialogs;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

enum GraphPrimResult : int { GraphPrimCancel = 0, GraphPrimYes = 1, GraphPrimAll = 2 };
inline constexpr int GraphPrimTrajectory = 40;

// The pictures of the list and the sample are drawn with the diagram's own
// primitives (RisMarker, RisLine, RisLineSample), as on the diagram.

class TFGraphPrim : public QDialog {
  Q_OBJECT
 public:
  TFGraphPrim(Model& model, Messages& messages, Dialogs& dialogs, int flagGraphPrim,
              int graphPrimIndex, int page, std::int32_t background, QWidget* parent = nullptr);

  int FlagGraphPrim() const { return flag_; }
  // The working style (what "Да" would store).
  GraphPrimStyle Working() const { return work_; }
  bool MarkerMode() const { return flag_ == 0; }

  static int HelpContext() { return 105; }

  void BitBtnYesClick();
  void BitBtnAllClick();
  void BitBtnDefaultClick();
  void SBtnColorClick();

 private:
  void FormCreate();
  void loadWorking();
  bool store(bool all);
  void listChanged(int row);
  void sizeTextChanged(const QString& text);
  void drawSample();
  void showColor();

  Model& model_;
  Messages& messages_;
  Dialogs& dialogs_;
  int flag_;
  int index_;
  int page_;
  std::int32_t background_;
  GraphPrimStyle work_;
  bool updating_ = false;

  QListWidget* list_ = nullptr;
  QLabel* lblWidth_ = nullptr;
  QSpinBox* spnWidth_ = nullptr;
  QLabel* lblColor_ = nullptr;
  QLabel* lblColorView_ = nullptr;
  QPushButton* sbtnColor_ = nullptr;
  QLabel* imgSample_ = nullptr;
  QPushButton* btnYes_ = nullptr;
  QPushButton* btnAll_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
  QPushButton* btnDefault_ = nullptr;
};
