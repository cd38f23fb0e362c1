#pragma once
// The settings panel of a stage: labels, edits, the direction combo box, the
// three line-style samples and the template picture, built at run time on the
// active tab of the characteristics window, for that tab's stage. Every control carries its name as
// objectName and is registered under it, so it is found by name.
//
// Use from the characteristics window:
//   StagePanel panel(model, messages, dialogs);
//   panel.AttachFmch(LblFmch, EdtFmch);      // the top panel's F м.ч. pair
//   panel.SetActiveTab([&]{ return PageControlHka->currentIndex(); });
//   panel.SetBackground(diagramBrush);       // DiagrammaBrush
//   panel.Build(kind, firstTabPage);         // after ShowFmch; kind 1..3
//   setHelpContext(panel.HelpContext());     // 122, 123 or 124
//   panel.FillPanel();                       // show the current protection
//   if (!panel.ReadPanel(model.CurZashita)) return;  // message already shown
//   panel.Clear();                           // when the tabs are freed
//
// The controls belong to the page and die with it; the registries hold guarded
// pointers, and Clear() empties them.

#include <QChar>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "ui/numberedit.h"

class Model;
class Messages;
class Dialogs;
class QWidget;
class QLabel;
class QLineEdit;
class QComboBox;
class TBaseStupenData;
class TZashita;
struct StageField;

// The message of a refused paste into the edit captioned `label`, the one a
// typed value of the same fault gets.
QString PasteRefusalText(PasteFault fault, const QString& label, const QString& text);

// Blank text when 3e-5 < value < 7e-5, otherwise general format with at most
// 6 significant digits ("0" for zero).
QString ShowValueText(float value);

// Captions of the offset and b labels by unit setting (0 percent, 1 ohms,
// 2 fractions for b). `name` is the label's name: "LblSm1", "LblSm3",
// "LblSm12", "LblSm34", "LblXsm12", "LblXsm34", "Lblb1".."Lblb4".
QString OffsetCaption(const QString& name, int unit);

class StagePanel : public QObject {
  Q_OBJECT
 public:
  template <class W>
  using Registry = std::vector<std::pair<QString, QPointer<W>>>;

  StagePanel(Model& model, Messages& messages, Dialogs& dialogs, QObject* parent = nullptr);
  ~StagePanel() override;

  // The label and edit of F м.ч. that live in the window's top panel.
  void AttachFmch(QLabel* lblFmch, QLineEdit* edtFmch);
  // Index of the active tab (the stage being edited); 0 when not set.
  void SetActiveTab(std::function<int()> activeTab);
  // Diagram background (DiagrammaBrush) the line samples are drawn on.
  void SetBackground(const QColor& color);
  QColor Background() const { return background_; }

  // Builds the panel of template `kind` (1 ellipse, 2 PDE, 3 micro) on `page`:
  // BuildEllipsePanel / BuildPDEPanel / BuildMicroPanel, then the common part
  // and the template picture from Model::ProgDir. Empties the registries first.
  // Another kind builds nothing.
  void Build(int kind, QWidget* page);
  void BuildEllipsePanel(QWidget* page);
  void BuildPDEPanel(QWidget* page);
  void BuildMicroPanel(QWidget* page);
  // Kind of the panel built last (0 when none exists).
  int Kind() const { return kind_; }
  bool IsBuilt() const;
  // Help context of the built panel: 122, 123, 124; 101 when none.
  int HelpContext() const;
  // Empties the four registries (the tabs, with the controls, are freed by
  // the caller).
  void Clear();

  // Shows the stage of the active tab of protection CurZashita and its
  // F м.ч.; nothing when there is none or it is not of the panel's kind.
  void FillPanel();
  // Parses, checks and stores the panel into the stage of the active tab of
  // protection `zashitaIndex`. True when every value was accepted (and when
  // there are no protections, or the stage is of another template than the
  // panel); false after the first rejected value, whose
  // message has been shown. Values read before it stay stored.
  bool ReadPanel(std::size_t zashitaIndex);

  // F м.ч. label and edit (the edit gets the unsigned filter) / hidden and
  // the edit cleared.
  void ShowFmch();
  void HideFmch();

  // Clears the three samples with the background and redraws them from the
  // stage's MainStyle, RasshStyle and SgatStyle.
  void RedrawSamples(const TBaseStupenData& stage);
  // Redraws the samples from the stage of the active tab of CurZashita.
  void RedrawSamplesFromModel();
  // The stage of the active tab of CurZashita; null when there is none.
  TBaseStupenData* ActiveStage() const;
  // Background currently painted on ImgRis (to notice a changed DiagrammaBrush).
  QColor SampleBackground() const { return sampleBackground_; }

  // After the offset units changed (ellipse, PDE offsets, PDE b, micro):
  // relabels and refills the edits of the kind concerned from `stage`,
  // when the panel is of that kind.
  void FollowUnits(const TBaseStupenData& stage, bool ellipse, bool pde, bool pdeb, bool micro);

  // Control registries, looked up by name; null when absent.
  QLabel* Lbl(const QString& name) const;
  QLineEdit* Edt(const QString& name) const;
  QComboBox* CBox(const QString& name) const;
  QLabel* Img(const QString& name) const;  // images are labels showing a pixmap
  const Registry<QLabel>& LblList() const { return lblList_; }
  const Registry<QLineEdit>& EdtList() const { return edtList_; }
  const Registry<QComboBox>& CBoxList() const { return cboxList_; }
  const Registry<QLabel>& ImgList() const { return imgList_; }

  // Message texts, exactly as shown.
  static QString InvalidValueText(const QString& label, const QString& text);
  static QString TooLargeText(const QString& label, const QString& text);
  static QString RangeText(const QString& label, double min, double max);
  static QString NonNegativeText(const QString& label);

  // Checks with their messages.
  bool ParseFloat(const QString& label, const QString& text, float& value);
  bool CheckRange(const QString& label, double min, double max, float value);
  bool CheckNonNegative(const QString& label, float value);

 Q_SIGNALS:
  // A line sample was edited through the style dialog ("Да" or "Для всех").
  void stylesChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The style dialog flag of a line sample (10 the stage, 11 extended,
  // 12 compressed), 0 for anything else.
  static int SampleFlag(const QObject* sample);
  // A line sample from the keyboard: Enter or Space opens its dialog, the
  // focus frames it. True when the event is used up.
  bool sampleKey(QObject* watched, QEvent* event);

 private:
  QLabel* addLabel(QWidget* page, const QString& name, const QString& caption, int left, int top);
  QLineEdit* addEdit(QWidget* page, const QString& name, const QString& text, int left, int top,
                     int maxLength, KeyFilter filter, int width = 57);
  QComboBox* addNapr(QWidget* page, int items);
  // The caption of a number edit in messages, by the edit's name.
  QString labelOfEdit(const QString& name) const;
  // A paste refused by the key filter of the edit `name`: its message, the
  // focus on the edit.
  PasteRefusal pasteRefusal(const QString& name);
  void BuildCommonPanel(QWidget* page);
  void fillPanel();
  QStringList shownState() const;
  void LoadTemplatePicture(const QString& fileName);
  // Puts the template picture right of the line samples and, with a wide
  // font, right of the value columns too, so it covers no control.
  void placePicture();
  void DrawLineSample(QLabel* image, int code, int width, std::int32_t color);
  void sampleClicked(int flag);
  // One edit of the read-back: parses and checks into `field`; a blank edit
  // stores `blank` and, when `blankText` is not empty, gets that text.
  enum class Check { None, NonNegative, Range };
  // The body of the read-back, into `stage` and the protection's F м.ч.
  bool readInto(int kind, TBaseStupenData& stage, float& zFmch);
  bool readEdit(const QString& edit, const QString& label, Check check, double min, double max,
                float blank, const QString& blankText, float& field);
  // The offset rules; on a rejected pair the offending edit gets the focus.
  bool checkOffsets(int kind, float a, float b, float base, int unit, const QString& editA,
                    const QString& editB);
  bool readRule(const StageField& field, TBaseStupenData& stage);
  // After an error box about a value: focus on its edit, text selected.
  void focusBadValue(QLineEdit* edit);

  Model& model_;
  Messages& messages_;
  Dialogs& dialogs_;
  QPointer<QLabel> lblFmch_;
  QPointer<QLineEdit> edtFmch_;
  std::function<int()> activeTab_;
  QColor background_{Qt::white};
  QColor sampleBackground_{Qt::white};
  int kind_ = 0;
  // The texts of the edits and the choices of the combo boxes as the panel
  // was built, filled or read back last; a read-back of a panel that still
  // shows them changes nothing the engineer did.
  QStringList filled_;
  QPointer<QWidget> page_;
  Registry<QLabel> lblList_;
  Registry<QLineEdit> edtList_;
  Registry<QComboBox> cboxList_;
  Registry<QLabel> imgList_;
};
