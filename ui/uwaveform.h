#pragma once
// The waveform view of a recording: the chosen channels one above the
// other, each drawn as one stroke per pixel column from the least to the
// greatest sample in it, a time axis in ms from the trigger, and a cursor.
// Dragging the cursor (or SetCursorMs) tells where it is; the diagram
// window moves its marker along the trajectory to the point of that time.
//
// TFWaveform is the window around it: it opens the recording a trajectory
// was taken from and shows that trajectory's channels.

#include <QDialog>
#include <QWidget>
#include <memory>
#include <vector>

#include "model/trajectory.h"
#include "recording/comtrade.h"
#include "recording/waveform.h"

class QLabel;

class TWaveView : public QWidget {
  Q_OBJECT
 public:
  explicit TWaveView(QWidget* parent = nullptr);

  void SetRecording(std::shared_ptr<const Recording> rec, std::vector<int> channels);
  double CursorMs() const { return cursorMs_; }
  void SetCursorMs(double ms);
  // The time of a pixel column and back (the whole recording spans the
  // width).
  double ColumnMs(int x) const;
  int MsColumn(double ms) const;
  // Draws the view on any painter of its size (the screen, an image).
  void Paint(QPainter& p);

 Q_SIGNALS:
  void cursorMoved(double ms);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  std::shared_ptr<const Recording> rec_;
  std::vector<int> channels_;
  std::vector<ColumnRange> columns_;
  double cursorMs_ = 0;
};

class TFWaveform : public QDialog {
  Q_OBJECT
 public:
  explicit TFWaveform(QWidget* parent = nullptr);
  // Reads the trajectory's recording again and finds its channels by name;
  // false with `fault` (Russian, naming the file) when the file is missing,
  // cannot be read or is no longer the recording the trajectory came from.
  bool Open(const Trajectory& t, QString& fault);
  TWaveView* View() const { return view_; }

 private:
  TWaveView* view_;
  QLabel* time_;
};
