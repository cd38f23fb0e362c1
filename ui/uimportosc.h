#pragma once
// "Импорт осциллограммы": opens a recording, lets the engineer choose the
// phase voltages and currents (found by the channels' phase and unit
// fields, and editable), the residual current or the sum of the phase
// currents, the loop or all six, k0, primary or secondary ohms with the CT
// and VT ratios, the line angle for the offset filter and the current
// threshold, the line style and width and the step of the time labels on
// the diagram. OK builds the trajectories; Result() holds them for the
// caller to put into the model. Computes nothing itself: the recording
// layer reads and builds.

#include <QDialog>
#include <QString>
#include <vector>

#include "model/trajectory.h"
#include "recording/comtrade.h"

class Messages;
class Dialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

class TFImportOsc : public QDialog {
  Q_OBJECT
 public:
  // `colorIndex` picks the colour of the first new trajectory from the
  // palette, so that trajectories already in the model keep theirs apart.
  TFImportOsc(Messages& messages, Dialogs& dialogs, int colorIndex, QWidget* parent = nullptr);

  // Reads the recording and fills the channel choices; a fault goes to an
  // error box and leaves the dialog as it was. True when read.
  bool LoadFile(const QString& path);
  // "Обзор...": the file dialog, then LoadFile.
  void BtnFileClick();
  // OK: checks the numbers, builds the trajectories, closes with Accepted.
  void BitBtnOKClick();

  const std::vector<Trajectory>& Result() const { return result_; }
  const Recording& Rec() const { return rec_; }

 private:
  void fillChannels();
  void sideChanged();

  Messages& messages_;
  Dialogs& dialogs_;
  int colorIndex_;
  Recording rec_;
  bool loaded_ = false;
  std::vector<Trajectory> result_;

  QLineEdit* file_;
  QLabel* info_;
  QComboBox* voltage_[3];
  QComboBox* current_[3];
  QComboBox* residual_;
  QComboBox* loop_;
  QLineEdit* k0_;
  QLineEdit* k0Angle_;
  QLineEdit* lineAngle_;
  QRadioButton* primary_;
  QRadioButton* secondary_;
  QLineEdit* ct_;
  QLineEdit* vt_;
  QLineEdit* threshold_;
  QLineEdit* labelStep_;
  QComboBox* style_;
  QComboBox* width_;
};

// "Траектория": the model's trajectories by name, to choose the one a
// command works on. With a single trajectory there is nothing to ask and
// ChooseTrajectory returns it at once.
class TFChooseTrajectory : public QDialog {
  Q_OBJECT
 public:
  // `current` is the trajectory selected at first (clamped to the list).
  TFChooseTrajectory(const std::vector<Trajectory>& list, const QString& title, int current,
                     QWidget* parent = nullptr);
  // The chosen row, -1 for none.
  int Chosen() const;

 private:
  QListWidget* list_;
};

// The index of the chosen trajectory of `list`; -1 when there is none or
// the choice was cancelled.
int ChooseTrajectory(const std::vector<Trajectory>& list, const QString& title, int current,
                     QWidget* parent);
