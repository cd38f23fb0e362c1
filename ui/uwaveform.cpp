/*
 * Turns the recording behind a trajectory into strips of min/max strokes with a time axis and a
 * movable cursor, inside a dialog. Opening checks the file against the trajectory, resolves
 * channel names to indexes and only then hands both to the view, which keeps them for later
 * repaints. Painting and the mouse share one mapping between pixel columns and milliseconds, while
 * the recording's own times are in seconds. A cursor change is stored first and then signalled,
 * which is how the dialog's label gets its text.
 */
#include "ui/uwaveform.h"

#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/numtext.h"
#include "recording/trajectory.h"

namespace {

constexpr int kAxisHeight = 22;
constexpr int kNameWidth = 0;

}  // namespace

TWaveView::TWaveView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("WaveView"));
  setMinimumSize(300, 200);
  setAutoFillBackground(false);
}

// The indexes refer to the analog channels of rec and are checked when painting, not here. The
// cursor keeps its time and no signal is sent.
void TWaveView::SetRecording(std::shared_ptr<const Recording> rec, std::vector<int> channels) {
  rec_ = std::move(rec);
  channels_ = std::move(channels);
  update();
}

double TWaveView::ColumnMs(int x) const {
  if (!rec_ || rec_->times.empty() || width() <= 0) return 0;
  const double t0 = rec_->times.front(), t1 = rec_->times.back();
  // The time is that of the pixel's centre, so MsColumn leads back to the same column. With 0 to 1
  // s over 100 pixels, column 0 gives 5 ms, and 5 ms floors to column 0 again.
  return (t0 + (t1 - t0) * (double(x) + 0.5) / width()) * 1e3;
}

int TWaveView::MsColumn(double ms) const {
  if (!rec_ || rec_->times.empty()) return 0;
  const double t0 = rec_->times.front(), t1 = rec_->times.back();
  if (!(t1 > t0)) return 0;
  // Floor, not a plain cast: a time just before the start must give -1, where truncation would put
  // it in column 0.
  return int(std::floor((ms * 1e-3 - t0) / (t1 - t0) * width()));
}

void TWaveView::SetCursorMs(double ms) {
  // An unchanged time emits nothing, so a listener that sets the same time back cannot start a
  // loop.
  if (ms == cursorMs_) return;
  cursorMs_ = ms;
  update();
  Q_EMIT cursorMoved(ms);
}

void TWaveView::mousePressEvent(QMouseEvent* event) { SetCursorMs(ColumnMs(event->position().toPoint().x())); }

void TWaveView::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) SetCursorMs(ColumnMs(event->position().toPoint().x()));
}

void TWaveView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Paint(p);
}

void TWaveView::Paint(QPainter& p) {
  const int w = width(), h = height();
  p.fillRect(0, 0, w, h, Qt::white);
  if (!rec_ || rec_->times.size() < 2 || channels_.empty()) return;
  const double t0 = rec_->times.front(), t1 = rec_->times.back() + 1e-12;
  const int strips = int(channels_.size());
  const double stripH = double(h - kAxisHeight) / strips;
  for (int s = 0; s < strips; ++s) {
    const int idx = channels_[std::size_t(s)];
    // A channel index out of range leaves its strip blank; the other strips keep their places.
    if (idx < 0 || idx >= int(rec_->analog.size())) continue;
    const AnalogChannel& ch = rec_->analog[std::size_t(idx)];
    ReduceMinMax(rec_->times, ch.values, t0, t1, w - kNameWidth, columns_);
    float lo = 0, hi = 0;
    for (const ColumnRange& c : columns_)
      if (!c.Empty()) {
        lo = std::min(lo, c.lo);
        hi = std::max(hi, c.hi);
      }
    // The strip is scaled symmetrically about zero, which lies on the grey middle line. A range of
    // -2 to 5 gives a span of 5, so 5 peaks 3 pixels below the strip's top. An all-zero channel
    // gets scale 0 and draws flat.
    const float span = std::max(std::abs(lo), std::abs(hi));
    const double top = s * stripH, mid = top + stripH / 2;
    const double scale = span > 0 ? (stripH / 2 - 3) / span : 0;
    p.setPen(QColor(220, 220, 220));
    p.drawLine(QPointF(0, mid), QPointF(w, mid));
    p.setPen(QColor(0, 0, 160));
    // Each stroke reaches over to the previous column's, so that samples
    // sparser than the pixels still draw a connected line; a gap of missing
    // samples wider than that stays open.
    const ColumnRange* prev = nullptr;
    std::size_t prevColumn = 0;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const ColumnRange& r = columns_[c];
      if (r.Empty()) continue;
      // Columns 10 and 13 are still joined; 10 and 14 are not.
      if (prev && c - prevColumn > 3) prev = nullptr;
      prevColumn = c;
      // A previous range of 1 to 2 followed by 5 to 6 draws 2 to 6; falling from 5 to 6 down to 1
      // to 2 draws 1 to 5. The comparison uses the previous column's own range, not its extended
      // stroke, so extensions do not build up.
      const float lo = prev ? std::min(r.lo, prev->hi) : r.lo;
      const float hi = prev ? std::max(r.hi, prev->lo) : r.hi;
      prev = &r;
      const double x = double(kNameWidth + int(c)) + 0.5;
      // The 0.01 keeps a stroke whose least and greatest values are equal from having no length.
      p.drawLine(QPointF(x, mid - hi * scale), QPointF(x, mid - lo * scale + 0.01));
    }
    p.setPen(Qt::black);
    p.drawText(QPointF(4, top + 14), QStringLiteral("%1, %2 (±%3)").arg(ch.id, ch.unit, FormatGeneral(span, 4)));
  }
  // The time axis in ms from the trigger.
  const int axisY = h - kAxisHeight;
  p.setPen(Qt::black);
  p.drawLine(0, axisY, w, axisY);
  const double spanMs = (t1 - t0) * 1e3;
  // The step becomes 1, 2 or 5 times a power of ten. For 150 ms it starts at 10, giving 15
  // intervals, and doubles to 20, giving 7.5. For 400 ms it passes 20 and ends at 50. The lower
  // bound of 1e-3 keeps the logarithm finite.
  double step = std::pow(10.0, std::floor(std::log10(std::max(spanMs, 1e-3) / 5)));
  if (spanMs / step > 10) step *= 2;
  if (spanMs / step > 10) step *= 2.5;
  // Ticks fall on multiples of the step, not on the recording's start: from -35 ms with step 20
  // the first is -20, and the next is 0.
  for (double ms = std::ceil(t0 * 1e3 / step) * step; ms <= t1 * 1e3; ms += step) {
    const int x = MsColumn(ms);
    p.drawLine(x, axisY, x, axisY + 4);
    p.drawText(QPointF(x + 2, h - 4), FormatGeneral(ms, 6));
  }
  // The cursor.
  const int cx = MsColumn(cursorMs_);
  p.setPen(QPen(QColor(255, 120, 0), 1));
  p.drawLine(cx, 0, cx, axisY);
}

TFWaveform::TFWaveform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FWaveform"));
  setWindowTitle(QStringLiteral("Осциллограмма"));
  resize(900, 600);
  auto* lay = new QVBoxLayout(this);
  view_ = new TWaveView(this);
  time_ = new QLabel(this);
  time_->setObjectName(QStringLiteral("LblCursor"));
  lay->addWidget(view_, 1);
  lay->addWidget(time_);
  connect(view_, &TWaveView::cursorMoved, this,
          [this](double ms) { time_->setText(QStringLiteral("Курсор: %1 мс").arg(FormatFixed(ms, 8, 2))); });
}

bool TFWaveform::Open(const Trajectory& t, QString& fault) {
  // The recording is read again from the file the trajectory names; a file
  // gone, unreadable or no longer the one imported is said so and nothing
  // is shown.
  if (t.FileName.isEmpty() || !QFileInfo(t.FileName).isFile()) {
    fault = QStringLiteral("Файл осциллограммы «%1» траектории «%2» не найден.").arg(t.FileName, t.Name);
    return false;
  }
  auto rec = std::make_shared<Recording>();
  QString why;
  if (!ReadComtrade(t.FileName, *rec, why)) {
    fault = QStringLiteral("Осциллограмму «%1» траектории «%2» не удалось прочитать:").arg(t.FileName, t.Name) +
            QChar(13) + why;
    return false;
  }
  const QString changed = RecordingMismatch(*rec, t);
  if (!changed.isEmpty()) {
    fault = QStringLiteral("Файл осциллограммы «%1» изменился после импорта траектории «%2»: %3.")
                .arg(t.FileName, t.Name, changed);
    return false;
  }
  std::vector<int> channels;
  // The strips follow the order of the trajectory's names, not that of the recording. A name not
  // found is skipped, and of equal ids the first one counts.
  for (const QString& name : t.Channels)
    for (int i = 0; i < int(rec->analog.size()); ++i)
      if (rec->analog[std::size_t(i)].id == name) {
        channels.push_back(i);
        break;
      }
  // With no name found, up to the first eight analog channels are shown instead.
  if (channels.empty())
    for (int i = 0; i < int(rec->analog.size()) && i < 8; ++i) channels.push_back(i);
  setWindowTitle(QStringLiteral("Осциллограмма — %1").arg(t.Name));
  // The view is touched only after every check has passed, so a failed Open leaves the earlier
  // recording and title in place. Both arguments are moved from and must not be used after this.
  view_->SetRecording(std::move(rec), std::move(channels));
  return true;
}
