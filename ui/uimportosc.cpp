/*
 * Turns a COMTRADE recording into impedance trajectories through a dialog, and lets one trajectory
 * be picked from a list. Loading a file replaces the stored recording, then guesses channels,
 * ratios and a current threshold for the controls. On OK the controls are checked and gathered
 * into one options object, the loops are built from it, and the dialog is accepted once at least
 * one trajectory has points. The outcome stays in result_, styled with the chosen line and a
 * colour from the palette. The picker at the end is independent of the import and works on row
 * numbers that equal indexes in the list it was given.
 */
#include "ui/uimportosc.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/messages.h"
#include "core/numtext.h"
#include "diagram/styles.h"
#include "recording/trajectory.h"
#include "ui/dialogs.h"

namespace {

// Colours of new trajectories, 0x00BBGGRR, in turn.
constexpr int kPalette[] = {0x000000C0, 0x00C00000, 0x00008000, 0x00800080, 0x00008080, 0x00804000};

// Used both in the row captions and, lower-cased, in the object names of the combo boxes, such as
// CBoxUa.
const char* const kPhase[3] = {"A", "B", "C"};

// One number format for the values put into the edits and for the limits quoted in messages; the
// edits are later parsed back with ParseFloatText.
QString Num(double v) { return FormatGeneral(v, 6); }

}  // namespace

// colorIndex is where the palette starts for the trajectories of this import. Nothing is loaded
// yet when the constructor ends, so OK is refused until LoadFile succeeds.
TFImportOsc::TFImportOsc(Messages& messages, Dialogs& dialogs, int colorIndex, QWidget* parent)
    : QDialog(parent), messages_(messages), dialogs_(dialogs), colorIndex_(colorIndex) {
  setObjectName(QStringLiteral("FImportOsc"));
  setWindowTitle(QStringLiteral("Импорт осциллограммы"));
  auto* top = new QVBoxLayout(this);

  auto* fileRow = new QHBoxLayout;
  file_ = new QLineEdit(this);
  file_->setObjectName(QStringLiteral("EdtFile"));
  file_->setReadOnly(true);
  auto* browse = new QPushButton(QStringLiteral("Обзор..."), this);
  browse->setObjectName(QStringLiteral("BtnFile"));
  // Buttons in a QDialog are auto-default, so without this Enter pressed in an edit could open the
  // file choice instead of confirming.
  browse->setAutoDefault(false);
  fileRow->addWidget(new QLabel(QStringLiteral("Файл:"), this));
  fileRow->addWidget(file_, 1);
  fileRow->addWidget(browse);
  top->addLayout(fileRow);
  info_ = new QLabel(this);
  info_->setObjectName(QStringLiteral("LblInfo"));
  top->addWidget(info_);

  auto* channels = new QGroupBox(QStringLiteral("Каналы"), this);
  auto* grid = new QGridLayout(channels);
  grid->addWidget(new QLabel(QStringLiteral("Напряжение"), channels), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Ток"), channels), 0, 2);
  for (int p = 0; p < 3; ++p) {
    grid->addWidget(new QLabel(QStringLiteral("Фаза %1").arg(QLatin1String(kPhase[p])), channels), p + 1, 0);
    voltage_[p] = new QComboBox(channels);
    voltage_[p]->setObjectName(QStringLiteral("CBoxU%1").arg(QString::fromLatin1(kPhase[p]).toLower()));
    current_[p] = new QComboBox(channels);
    current_[p]->setObjectName(QStringLiteral("CBoxI%1").arg(QString::fromLatin1(kPhase[p]).toLower()));
    grid->addWidget(voltage_[p], p + 1, 1);
    grid->addWidget(current_[p], p + 1, 2);
  }
  grid->addWidget(new QLabel(QStringLiteral("3I0"), channels), 4, 0);
  residual_ = new QComboBox(channels);
  residual_->setObjectName(QStringLiteral("CBox3I0"));
  grid->addWidget(residual_, 4, 2);
  top->addWidget(channels);

  auto* form = new QFormLayout;
  loop_ = new QComboBox(this);
  loop_->setObjectName(QStringLiteral("CBoxLoop"));
  // The rows follow kAllRecordingLoops, because BitBtnOKClick uses the row number as an index into
  // it. The entry for all loops must therefore stay last, at row 6.
  for (RecordingLoop l : kAllRecordingLoops) loop_->addItem(RecordingLoopName(l));
  loop_->addItem(QStringLiteral("Все шесть петель"));
  form->addRow(QStringLiteral("Петля:"), loop_);
  auto* k0Row = new QHBoxLayout;
  k0_ = new QLineEdit(QStringLiteral("0.6"), this);
  k0_->setObjectName(QStringLiteral("EdtK0"));
  k0Angle_ = new QLineEdit(QStringLiteral("0"), this);
  k0Angle_->setObjectName(QStringLiteral("EdtK0Angle"));
  k0Row->addWidget(k0_);
  k0Row->addWidget(new QLabel(QStringLiteral("угол, °"), this));
  k0Row->addWidget(k0Angle_);
  form->addRow(QStringLiteral("k0, модуль:"), k0Row);
  lineAngle_ = new QLineEdit(QStringLiteral("80"), this);
  lineAngle_->setObjectName(QStringLiteral("EdtLineAngle"));
  lineAngle_->setToolTip(QStringLiteral("Угол линии: по нему отделяется апериодическая составляющая"));
  form->addRow(QStringLiteral("Угол линии, °:"), lineAngle_);
  auto* sideRow = new QHBoxLayout;
  primary_ = new QRadioButton(QStringLiteral("первичные"), this);
  primary_->setObjectName(QStringLiteral("RBtnPrimary"));
  secondary_ = new QRadioButton(QStringLiteral("вторичные"), this);
  secondary_->setObjectName(QStringLiteral("RBtnSecondary"));
  primary_->setChecked(true);
  sideRow->addWidget(primary_);
  sideRow->addWidget(secondary_);
  form->addRow(QStringLiteral("Омы:"), sideRow);
  ct_ = new QLineEdit(this);
  ct_->setObjectName(QStringLiteral("EdtCt"));
  vt_ = new QLineEdit(this);
  vt_->setObjectName(QStringLiteral("EdtVt"));
  form->addRow(QStringLiteral("Коэффициент ТТ:"), ct_);
  form->addRow(QStringLiteral("Коэффициент ТН:"), vt_);
  threshold_ = new QLineEdit(this);
  threshold_->setObjectName(QStringLiteral("EdtThreshold"));
  threshold_->setToolTip(QStringLiteral("Пока фазный ток петли меньше порога, точки траектории не строятся"));
  form->addRow(QStringLiteral("Порог тока, А:"), threshold_);
  labelStep_ = new QLineEdit(QStringLiteral("10"), this);
  labelStep_->setObjectName(QStringLiteral("EdtLabelStep"));
  form->addRow(QStringLiteral("Шаг подписей времени, мс:"), labelStep_);
  auto* styleRow = new QHBoxLayout;
  style_ = new QComboBox(this);
  style_->setObjectName(QStringLiteral("CBoxStyle"));
  // The style codes run from 0 up to the first one without a caption. Each code is kept as item
  // data, which is what OK reads, not the row.
  for (int code = 0; !LineCaption(code).isEmpty(); ++code) style_->addItem(LineCaption(code), code);
  width_ = new QComboBox(this);
  width_->setObjectName(QStringLiteral("CBoxWidth"));
  for (int wd = 1; wd <= 9; ++wd) width_->addItem(QString::number(wd), wd);
  styleRow->addWidget(style_, 1);
  styleRow->addWidget(new QLabel(QStringLiteral("толщина"), this));
  styleRow->addWidget(width_);
  form->addRow(QStringLiteral("Линия:"), styleRow);
  top->addLayout(form);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("BitBtnOK"));
  QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("BitBtnCancel"));
  top->addWidget(buttons);

  connect(browse, &QPushButton::clicked, this, &TFImportOsc::BtnFileClick);
  // OK goes to the checking handler and not straight to accept, so a refused value leaves the
  // dialog open with the input intact.
  connect(ok, &QPushButton::clicked, this, &TFImportOsc::BitBtnOKClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The two radio buttons share a parent and exclude each other, so the toggle of one reports a
  // switch in either direction.
  connect(primary_, &QRadioButton::toggled, this, &TFImportOsc::sideChanged);
  // With no recording yet this leaves each channel box with its single "none" row; sideChanged
  // returns early because loaded_ is false.
  fillChannels();
}

void TFImportOsc::BtnFileClick() {
  const QString path = dialogs_.openFileName(
      this, QStringLiteral("Осциллограммы (*.cfg *.cff *.CFG *.CFF);;Все файлы (*)"), QString(), QString());
  if (!path.isEmpty()) LoadFile(path);
}

// Returns false, with the reader's message shown, when the file cannot be read. The reading goes
// into a local recording, so a failure keeps the previous file, its channels and its ratios in
// place.
bool TFImportOsc::LoadFile(const QString& path) {
  Recording rec;
  QString fault;
  if (!ReadComtrade(path, rec, fault)) {
    messages_.error(fault);
    return false;
  }
  rec_ = std::move(rec);
  loaded_ = true;
  file_->setText(path);
  info_->setText(QStringLiteral("%1, %2; ревизия %3; %4 аналоговых, %5 дискретных каналов; %6 отсчётов; %7 Гц")
                     .arg(rec_.station, rec_.device)
                     .arg(rec_.revision)
                     .arg(rec_.analog.size())
                     .arg(rec_.digital.size())
                     .arg(rec_.SampleCount())
                     .arg(Num(rec_.lineFrequency)));
  fillChannels();
  return true;
}

// Rebuilds everything that depends on the recording: channel lists, ratios and threshold. Choices
// and ratios made for an earlier file are overwritten.
void TFImportOsc::fillChannels() {
  const LoopChannels guess = GuessLoopChannels(rec_);
  const auto fill = [&](QComboBox* box, int chosen, const QString& none) {
    box->clear();
    // Row 0 means no channel and carries -1; the other rows carry the index in rec_.analog, which
    // differs from the channel number shown in the caption.
    box->addItem(none, -1);
    for (int i = 0; i < int(rec_.analog.size()); ++i) {
      const AnalogChannel& ch = rec_.analog[std::size_t(i)];
      box->addItem(QStringLiteral("%1: %2 (%3)").arg(ch.number).arg(ch.id, ch.unit), i);
    }
    // The shift skips the "none" row: a guess of 2 selects row 3, whose data is 2, and a guess of
    // -1 selects row 0.
    box->setCurrentIndex(chosen + 1);
  };
  for (int p = 0; p < 3; ++p) {
    fill(voltage_[p], guess.voltage[std::size_t(p)], QStringLiteral("—"));
    fill(current_[p], guess.current[std::size_t(p)], QStringLiteral("—"));
  }
  fill(residual_, guess.residual, QStringLiteral("сумма фазных токов"));
  // The ratios of the file's first current and voltage channels.
  ct_->clear();
  // Both edits must be empty before the loop, since emptiness is its test for "not found yet". A
  // first current channel with primary 1000 and secondary 5 gives 200, and later current channels
  // are then skipped. A kind absent from the file leaves its edit empty.
  vt_->clear();
  for (const AnalogChannel& ch : rec_.analog) {
    if (ct_->text().isEmpty() && IsCurrentChannel(ch)) ct_->setText(Num(ch.primary / ch.secondary));
    if (vt_->text().isEmpty() && IsVoltageChannel(ch)) vt_->setText(Num(ch.primary / ch.secondary));
  }
  // Comes last because the threshold is computed from the current channels and the ratio just
  // filled in.
  sideChanged();
}

// Recomputes the default threshold for the chosen side, primary or secondary, and replaces what
// was typed there. It runs after a file is loaded and when the side is switched.
void TFImportOsc::sideChanged() {
  if (!loaded_) return;
  TrajectoryOptions o;
  o.primary = primary_->isChecked();
  for (int p = 0; p < 3; ++p) o.channels.current[std::size_t(p)] = current_[p]->currentData().toInt();
  const ParsedFloat ct = ParseFloatText(ct_->text());
  // A ratio that is unreadable or not positive is passed over without a message, and the options
  // keep their default ratio. OK is where such a value gets reported.
  if (ct.status == ParseStatus::Ok && ct.value > 0) o.ctRatio = ct.value;
  threshold_->setText(Num(DefaultThreshold(rec_, o)));
}

// Checks in order: a file is loaded, each number is in range, the loops can be built, some
// trajectory has points. Each failure shows a message and returns with the dialog still open.
void TFImportOsc::BitBtnOKClick() {
  if (!loaded_) {
    messages_.error(QStringLiteral("Не выбран файл осциллограммы."));
    return;
  }
  struct Field {
    QLineEdit* edit;
    const char* name;
    double lo, hi;
    double* out;
  };
  TrajectoryOptions o;
  double ct = 0, vt = 0, labelStep = 0;
  // The order decides which bad value is reported first. Limits are inclusive: a line angle of
  // 89.9 passes and 90 is refused. The lower limit of the ratios keeps zero out.
  const Field fields[] = {
      {k0_, "k0", 0, 100, &o.k0Magnitude},
      {k0Angle_, "угол k0", -180, 180, &o.k0AngleDeg},
      {lineAngle_, "угол линии", 1, 89.9, &o.lineAngleDeg},
      {ct_, "коэффициент ТТ", 1e-6, 1e9, &ct},
      {vt_, "коэффициент ТН", 1e-6, 1e9, &vt},
      {threshold_, "порог тока", 0, 1e9, &o.threshold},
      {labelStep_, "шаг подписей времени", 0, 1e6, &labelStep},
  };
  for (const Field& f : fields) {
    const ParsedFloat v = ParseFloatText(f.edit->text());
    if (v.status != ParseStatus::Ok || v.value < f.lo || v.value > f.hi) {
      messages_.error(QStringLiteral("Недопустимое значение «%1» поля «%2»: ожидается число от %3 до %4.")
                          .arg(f.edit->text(), QString::fromUtf8(f.name), Num(f.lo), Num(f.hi)));
      // Values already stored went into the local options, which are dropped here, so a refusal
      // changes nothing but the focus.
      f.edit->setFocus();
      return;
    }
    *f.out = v.value;
  }
  o.ctRatio = ct;
  o.vtRatio = vt;
  o.primary = primary_->isChecked();
  for (int p = 0; p < 3; ++p) {
    o.channels.voltage[std::size_t(p)] = voltage_[p]->currentData().toInt();
    o.channels.current[std::size_t(p)] = current_[p]->currentData().toInt();
  }
  o.channels.residual = residual_->currentData().toInt();
  const int loop = loop_->currentIndex();
  // Rows 0 to 5 build the single loop of that index; row 6, or no selection, builds all of them.
  if (loop >= 0 && loop < 6)
    o.loops = {kAllRecordingLoops[std::size_t(loop)]};
  else
    o.loops.assign(kAllRecordingLoops.begin(), kAllRecordingLoops.end());
  std::vector<LoopTrajectory> built;
  QString fault;
  if (!BuildTrajectories(rec_, o, built, fault)) {
    messages_.error(fault);
    return;
  }
  result_.clear();
  for (const LoopTrajectory& l : built) {
    Trajectory t = MakeModelTrajectory(rec_, o, l);
    t.LabelStepMs = float(labelStep);
    t.Style = style_->currentData().toInt();
    t.Width = width_->currentData().toInt();
    // The size is taken before the push, so it counts the trajectories already made. Starting from
    // colour 4, six loops get entries 4, 5, 0, 1, 2 and 3.
    t.Color = kPalette[std::size_t(colorIndex_ + int(result_.size())) % std::size(kPalette)];
    result_.push_back(std::move(t));
  }
  // Refused only when no loop has a point; with several loops, an empty one stays in the result
  // beside the others. Clearing keeps a later cancel from leaving empty trajectories behind.
  if (std::all_of(result_.begin(), result_.end(), [](const Trajectory& t) { return t.Points.empty(); })) {
    messages_.error(QStringLiteral("Ни в одной петле ток не превысил порог: траектория пуста."));
    result_.clear();
    return;
  }
  accept();
}

TFChooseTrajectory::TFChooseTrajectory(const std::vector<Trajectory>& list, const QString& title, int current,
                                       QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("FChooseTrajectory"));
  setWindowTitle(title);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QStringLiteral("Траектория:"), this));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListTrajectories"));
  // Captions count from 1 while rows count from 0; the number also tells apart trajectories of
  // equal name.
  for (std::size_t i = 0; i < list.size(); ++i)
    list_->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(list[i].Name));
  // An outdated index still selects something: with three entries, 7 becomes row 2 and -1 becomes
  // row 0. The test for an empty list is needed because std::clamp requires the upper bound not to
  // be below the lower one.
  if (!list.empty()) list_->setCurrentRow(std::clamp(current, 0, int(list.size()) - 1));
  lay->addWidget(list_, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  lay->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  resize(420, 260);
}

// Zero-based row, or -1 when the list has no current item.
int TFChooseTrajectory::Chosen() const { return list_->currentRow(); }

// Returns an index into list, or -1 for an empty list or a cancelled choice. A single trajectory
// is returned without asking, so the dialog appears only for two or more.
int ChooseTrajectory(const std::vector<Trajectory>& list, const QString& title, int current, QWidget* parent) {
  if (list.empty()) return -1;
  if (list.size() == 1) return 0;
  TFChooseTrajectory dlg(list, title, current, parent);
  if (dlg.exec() != QDialog::Accepted) return -1;
  const int row = dlg.Chosen();
  return row >= 0 && std::size_t(row) < list.size() ? row : -1;
}
