#pragma once
// What the diagram settings dialog and the print settings dialog share: the
// page control over the buttons "Да", "Отмена", "По умолчанию" and the box
// "Запоминать настройки", the check boxes of the draw flags (the first tab of
// both), the stored position and the fitting of the frame.
//
// Keys: Enter presses "Да" and Escape "Отмена"; "По умолчанию" is a plain
// button, so that Enter never resets what was just chosen.

#include <QDialog>
#include <QLabel>
#include <QString>
#include <array>

#include "diagram/risettings.h"

class IniStore;
class QCheckBox;
class QFont;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

// One check box of the draw flags: its object name, its screen caption and
// its print caption, the flag it shows.
struct DrawFlagBox {
  const char* Name;
  const char* Caption;
  const char* PrintCaption;
  bool DrawFlags::*Flag;
};
inline constexpr int kDrawFlagCount = 21;
// In the order of the DrawFlags fields.
extern const std::array<DrawFlagBox, kDrawFlagCount> kDrawFlagBoxes;

// The captions of the five measurement kinds, page order without the line.
extern const std::array<const char*, 5> kZamerKindCaptions;

// A stored font from a chosen one; the colour and the character set stay
// those of `keep`.
FontSpec FontSpecFromQFont(const QFont& font, const FontSpec& keep);

// A colour or font sample: the label in its palette, framed in a colour that
// stands out from the sample's background (dark on light, light on dark), so
// that a white sample on a light dialog is still seen as a field.
class TSampleLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // Black or white, whichever stands out from `background`.
  static QColor ContrastTo(const QColor& background);

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class TNastrDialog : public QDialog {
  Q_OBJECT
 public:
  QTabWidget* PageControl() const { return tabs_; }

 protected:
  // `formSection` is the section of the stored position ("F" prefix), `def`
  // its defaults.
  TNastrDialog(IniStore& ini, const QString& formSection, const FormRect& def, QWidget* parent);

  // A check box named `name` in `parent`'s layout.
  QCheckBox* addBox(QWidget* parent, QVBoxLayout* lay, const QString& name, const QString& caption);
  // Fills `page` with the draw flag groups ("Оси", "Характеристики",
  // "Замеры", the kinds); `top` (may be null) comes first in the top row.
  // Returns the page's layout so that a caller can add below.
  QVBoxLayout* buildFlagsPage(QWidget* page, bool print, QCheckBox* top);
  void loadFlags(const DrawFlags& f);
  void storeFlags(DrawFlags& f) const;
  // Every draw flag box checked except "Вектора".
  void defaultFlags();

  // The buttons' widths, the stored position and the size; call once the
  // pages are built.
  void finishFrame();
  // The position is written when the dialog goes.
  void writeForm();
  // The settings file holds what the dialog committed even when "Запоминать
  // настройки" was unchecked: true when the box was checked as the dialog
  // opened and "Да" closed it.
  bool mustWriteAll() const;

  IniStore& ini_;
  QString formSection_;
  FormRect def_;
  QTabWidget* tabs_ = nullptr;
  QPushButton* btnYes_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
  QPushButton* btnDefault_ = nullptr;
  QCheckBox* chRemember_ = nullptr;
  // "Запоминать настройки" as the dialog opened (set by the derived dialog).
  bool rememberedAtOpen_ = false;
  std::array<QCheckBox*, kDrawFlagCount> flagBoxes_{};
};
