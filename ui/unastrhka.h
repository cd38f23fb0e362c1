#pragma once
// "Настройки характеристик": the units of the stored offsets and b values.
// "Да" stores the four unit settings, converts the stored values of every
// stage (ConvertSmesh) and makes the panel on screen follow; the dialog's
// geometry, the remember flag and (when remembered) the four settings are
// written to the settings file when the dialog is destroyed.
//
//   TFNastrHka dlg(model, ini, messages, &panel, this);
//   dlg.exec();   // QDialog::Accepted after "Да", Rejected otherwise

#include <QDialog>
#include <QGroupBox>
#include <QStringList>

class Model;
class Messages;
class IniStore;
class StagePanel;
class QButtonGroup;
class QCheckBox;
class QPushButton;
class QTabWidget;

// A group box of radio buttons with an item index, as a radio group.
class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& name, const QString& caption, const QStringList& items,
              QWidget* parent = nullptr);
  int ItemIndex() const;
  // Checks item `index` (none for -1).
  void SetItemIndex(int index);
  int Count() const;

 private:
  QButtonGroup* group_;
};

class TFNastrHka : public QDialog {
  Q_OBJECT
 public:
  // `panel` may be null (no characteristic on screen).
  TFNastrHka(Model& model, IniStore& ini, Messages& messages, StagePanel* panel,
             QWidget* parent = nullptr);
  ~TFNastrHka() override;

  static int HelpContext() { return 103; }

  void BitBtnDefaultClick();
  void BitBtnYesClick();

 Q_SIGNALS:
  // "Да" changed at least one unit setting; the stored values are converted
  // and the panel on screen has followed.
  void unitsChanged();

 private:
  void FormCreate();
  void FormDestroy();

  Model& model_;
  IniStore& ini_;
  Messages& messages_;
  StagePanel* panel_;
  int old_[4] = {1, 1, 2, 1};

  TRadioGroup* rgEllipse_ = nullptr;
  TRadioGroup* rgPDE_ = nullptr;
  TRadioGroup* rgPDEb_ = nullptr;
  TRadioGroup* rgMicro_ = nullptr;
  QCheckBox* chRemember_ = nullptr;
  QPushButton* btnYes_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
  QPushButton* btnDefault_ = nullptr;
};
