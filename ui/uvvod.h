#pragma once
// TFvvod, the measurement input window: the six measurement tables on six
// tab pages (the autotransformer or the line load page, by FlagAT), a strip
// of settings under each table, a menu and a tool bar. Its commands run the
// impedance calculation, with the window as the coefficient edits it reads;
// the results go into the records, and the tables paint them. Every change
// of the inputs, the scheme or a coefficient computes the rows it affects
// again at once, silently. Commands that reach other windows, the
// files, printing or the help are signals; the shell acts on them.
//
// Shell wiring:
//   auto* w = new TFvvod(model, diagramSettings, ini, messages, dialogs);
//   connect(w, &TFvvod::closed, &shell, &TShell::InputClosed);   // LastForm
//   connect(w, &TFvvod::openRequested, ...);   // asked already; then the
//                                              // refresh routines below
//   connect(w, &TFvvod::saveRequested, ...);   // calculated already; then
//                                              // UpdateCaption() on success
// The window is created hidden; showing it runs FormShow (caption every time,
// the one-time part after creation or ClearShownMark()). Destroying it writes
// section "Fvvod" and frees the six measurement lists.

#include <QMainWindow>
#include <QString>
#include <array>

#include "calc/calcio.h"
#include "ui/stagepanel.h"
#include "ui/zamertable.h"

class Model;
class IniStore;
class Messages;
class Dialogs;
struct DiagramSettings;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolBar;
class TAtScheme;

class TFvvod : public QMainWindow, public CalcEdits {
  Q_OBJECT
 public:
  // FormCreate: settings of section "Fvvod", the lists (created when they do
  // not exist yet), the pages for FlagAT, the coefficient edits and samples.
  TFvvod(Model& model, const DiagramSettings& settings, IniStore& ini, Messages& messages,
         Dialogs& dialogs, QWidget* parent = nullptr);
  // FormDestroy: "FlagShZam", the geometry and "ToolBar" are written, the
  // six lists freed.
  ~TFvvod() override;

  static int HelpContext() { return 141; }
  static constexpr int PageCount = 6;

  TZamerTable* Table(int page) const;
  QTabWidget* PageControl() const { return pageControl_; }
  // Index of the active page, hidden pages counted (0 to 5).
  int ActivePage() const;
  QAction* Action(const QString& name) const;
  // The "K зам. =" edit of a page.
  QLineEdit* KzamEdit(int page) const;
  // The "Окруж. замера:" sample of a page.
  QLabel* CircleSample(int page) const;
  ZamerEditState& EditState() { return edit_; }

  // Caption "Ввод исходных данных " + RezFileName.
  void UpdateCaption();

  // The page of the element in FlagAT shown and prepared (the other load
  // page hidden); for the autotransformer Xv, Xs, Kt are reset.
  void SetupElementPage();
  // Each "K зам. =" edit shows Kzam + 1 of its list ("1" for an empty Kzam).
  void ShowKzamEdits();
  // The "Окруж. замера:" samples in the circle style of their lists.
  void ShowCircleSamples();
  // The scheme bitmap `fileName` from the program's folder, or the text of a
  // missing file in its place.
  void LoadSchemeBitmap(const QString& fileName);
  // The six lists and their first fill for FlagAT.
  void CreateInitialLists();

  // The one-time part of showing: rows, widths and current column of the
  // tables, the scheme picture, the active page. Runs at the next show after
  // ClearShownMark(), or at once by RunFirstShow().
  bool ShownMark() const { return shownMark_; }
  void ClearShownMark() { shownMark_ = false; }
  void RunFirstShow();

  // Refilling after the model was replaced (a results file was opened).
  // "К самоз. =" from Ksz.
  void ShowKsz();
  // The autotransformer scheme picture (control "Image").
  TAtScheme* SchemePicture() const { return image_; }
  // Direction and load form radio buttons of the line page, fixed.
  void RefillLineSettings();
  // FlagSum decoded into the radio buttons and parameter edits of the
  // autotransformer page, the scheme bitmap, fixed.
  void RefillAtgSettings();
  // "Xв =", "Хс =", "Кт =" from Xv, Xs and the ratio as entered.
  void ShowAtgParamEdits();
  // Lists in use lengthened to ten records; every table gets a row per record.
  void PadLists();
  // The cell texts of the six tables from the records.
  void RefillCellTexts();
  // ShowKzamEdits and ShowCircleSamples.
  void RefillCoefficients();

  // The impedance calculation with this window's edits and cells.
  void Calculate();
  // The coefficient edits the calculation reads: a text that is no number,
  // or K зам. below 1, is named in a message and gets the focus; false then.
  bool CheckCoefficients();

  // CalcEdits.
  QString KzamText(int kind) const override;
  QString KszText() const override;
  QString KtText() const override;
  QString XvText() const override;
  QString XsText() const override;
  // Commits the cell being typed in the active page's table when the window
  // is visible (a tool button takes no focus, so nothing else would).
  void FinishEditing() override;

  // Text of the question before "Открыть..." with unsaved work.
  static QString UnsavedOpenText();

 public Q_SLOTS:
  void RBUvClick();
  void RBUsClick();
  void RBUobeClick();
  void RBPQUClick();
  void RBIFUClick();
  void RBPQU_VLClick();
  void RBIFU_VLClick();
  void RBinVLClick();
  void RBinSetClick();
  void SpBtnFixClick();
  void SpBtnFix_VLClick();
  void BtnShZamClick();
  void ImageMouseUp(int x, int y);
  void ImgZClick(int page);

  void MOpenClick();
  void MSaveClick();
  void MSaveAsClick();
  void MSavePictureClick();
  void MNastrPrintClick();
  void MPrintClick();
  void MPreviewClick();
  void MExportPdfClick();
  void MExitClick();
  void MHkiClick();
  void MRasClick();
  void MRisClick();
  // "Проверка отстройки и чувствительности": the calculation, then the
  // diagram with its check panel open.
  void MProverkaClick();
  void MToolBarClick();
  void MNzClick();
  void MHelpClick();
  void MAboutClick();
  // "Импорт из CSV...": the list of the active page read from a CSV file,
  // in place of its records or after them (asked), as one undo step.
  void MImportCsvClick();
  // "Экспорт в CSV...": the list of the active page written to a CSV file.
  void MExportCsvClick();

 Q_SIGNALS:
  void openRequested();
  void saveRequested();
  void saveAsRequested();
  void savePictureRequested();
  void nastrPrintRequested();
  void printRequested();
  void previewRequested();
  void pdfRequested();
  void helpRequested(int context);
  // "Проверка отстройки и чувствительности": the diagram window is to show
  // its check panel; the window then closes as "Диаграмма" does.
  void proverkaRequested();
  // The window was closed (its close button, "Выход", "Характеристики",
  // "Диаграмма"); the shell shows the window LastForm names.
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  // The active page's table takes the keyboard focus, its current cell ready.
  void focusActiveTable();
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void buildMenuAndToolBar();
  void buildPages();
  void buildAtgStrip(QWidget* strip);
  void buildLineStrip(QWidget* strip);
  void buildSmallStrip(QWidget* strip, int page);
  void layoutSmallStrip(int page);
  void placeBeside(QWidget* left, QWidget* right, int gap);
  void drawCircleSample(int page);
  // A pending cell entry of the active page's table is stored.
  void commitPending();
  // A paste refused by a coefficient edit: the message of its caption, the
  // focus on it.
  PasteRefusal pasteRefusal(QLineEdit* edit, const QString& label);
  // FlagSum from its four parts, and what follows it.
  void updateFlagSum();
  void atgSideChosen(int storona);
  void atgFormChosen(int nagrVid);
  void lineFormChosen(int nagrVid);
  void naprChosen(int napr);
  void followEdit(unsigned what);
  // The rows a change affects computed again from the model (the records
  // of one list, a whole list, the load and self-start lists after a change
  // of the scheme or a coefficient), and their result cells repainted.
  void recalculateAfter(unsigned what);
  // A coefficient edit left (Enter or the focus gone): its value, read as
  // the calculation reads it, becomes an undo step when it changed.
  void coefficientEdited(QLineEdit* edit);
  // The editor texts of one record's row.
  void refillRecordTexts(int page, std::size_t index);
  // The table of `page` gets one row per record of its list.
  void syncRows(int page);
  // Checks `rb` as a click would, running its handler when it was not checked.
  void check(QRadioButton* rb);
  void setFixed(QPushButton* button, bool down);
  static void widenToCaption(QPushButton* button);

  Model& model_;
  const DiagramSettings& settings_;
  IniStore& ini_;
  Messages& messages_;
  Dialogs& dialogs_;
  ZamerEditState edit_;
  bool shownMark_ = false;

  QToolBar* toolBar_ = nullptr;
  QTabWidget* pageControl_ = nullptr;
  std::array<TZamerTable*, PageCount> tables_{};
  std::array<QLineEdit*, PageCount> kzam_{};
  std::array<QLabel*, PageCount> lblKzam_{};
  std::array<QLabel*, PageCount> okr_{};
  std::array<QLabel*, PageCount> lblOkr_{};

  // Autotransformer page.
  TAtScheme* image_ = nullptr;
  QGroupBox* groupBox1_ = nullptr;
  QRadioButton* rbUv_ = nullptr;
  QRadioButton* rbUs_ = nullptr;
  QRadioButton* rbUobe_ = nullptr;
  QGroupBox* groupBox2_ = nullptr;
  QRadioButton* rbPQU_ = nullptr;
  QRadioButton* rbIFU_ = nullptr;
  QGroupBox* groupBoxATG_ = nullptr;
  QLabel* lblKt_ = nullptr;
  QLineEdit* edtKt_ = nullptr;
  QLabel* lblXv_ = nullptr;
  QLineEdit* edtXv_ = nullptr;
  QLabel* lblXs_ = nullptr;
  QLineEdit* edtXs_ = nullptr;
  QPushButton* spBtnFix_ = nullptr;
  QLabel* imageShZam_ = nullptr;
  QPushButton* btnShZam_ = nullptr;

  // Line page.
  QGroupBox* groupBox3_ = nullptr;
  QRadioButton* rbInVL_ = nullptr;
  QRadioButton* rbInSet_ = nullptr;
  QGroupBox* groupBox4_ = nullptr;
  QRadioButton* rbPQU_VL_ = nullptr;
  QRadioButton* rbIFU_VL_ = nullptr;
  QPushButton* spBtnFix_VL_ = nullptr;

  // Self-start page.
  QLabel* lblKsz_ = nullptr;
  QLineEdit* edtKsz_ = nullptr;

  // The CSV commands in the "Файл" menu; the folder of the last CSV file.
  void addCsvCommands();
  QString csvFolder_;
};
