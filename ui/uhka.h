#pragma once
// TFHk, the characteristics window: the program's main window, alive from
// start to end. The engineer adds protections from the three templates,
// chooses the one shown, adds, removes, renames and moves the stages of its
// characteristic (a tab each), edits the stage of the active tab in the
// settings panel that tab carries, and removes protections. Commands that lead to another main window, to the help or to
// the picture export are signals: the shell decides and acts.

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <cstddef>
#include <functional>

#include "ui/stagepanel.h"
#include "ui/wincommands.h"

class Model;
class IniStore;
class Messages;
class Dialogs;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolBar;
class TBaseStupenData;

class TFHk : public QMainWindow {
  Q_OBJECT
 public:
  // Reads the window's geometry and "ToolBar" from the settings (section
  // "FHk") and prepares the controls. Model::ProgDir and the settings file
  // must be set before.
  TFHk(Model& model, IniStore& ini, Messages& messages, Dialogs& dialogs,
       QWidget* parent = nullptr);
  // Writes the geometry and "ToolBar" back.
  ~TFHk() override;

  // Help context of the window: 101 without a panel, 122/123/124 with one.
  int HelpContext() const { return helpContext_; }
  // Caption "Выбор характеристик " + RezFileName.
  void UpdateCaption();

  // The diagram background (DiagrammaBrush) the line samples are drawn on;
  // asked each time the window is shown.
  void SetDiagramBackground(std::function<QColor()> background);
  // "Сохранить как...": runs the save-as command and says whether it
  // succeeded; the end-of-program question uses it for "Да". Without one
  // the save counts as not done.
  void SetSaveAs(std::function<bool()> saveAs) { saveAs_ = std::move(saveAs); }

  StagePanel& Panel() { return panel_; }
  QTabWidget* PageControl() const { return pageControlHka_; }
  // The page of the active tab, which carries the settings panel (inside
  // the tab's scroll area); null without tabs.
  QWidget* PanelPage() const;
  QComboBox* VibHki() const { return cboxVibHki_; }

    // The tab holding the settings panel: the stage being edited (0-based).
  int ActiveStage() const { return panelTab_; }
  // The context menu of the tabs (shown by a right click on a tab).
  QMenu* TabMenu() const { return tabMenu_; }
  // The edit over a tab while its stage is renamed; null otherwise.
  QLineEdit* NameEditor() const;
  // Caption of the tab of stage `index` (0-based): the stage's Name, or
  // "Ступень N" when the name is empty.
  static QString StageCaption(const TBaseStupenData* stage, std::size_t index);
  // Question asked before "Удалить ступень" removes stage `index` (0-based).
  static QString RemoveStageQuestionText(std::size_t index);
  // Messages of the refused stage commands.
  static QString TooManyStagesText();
  static QString LastStageText();
  // Characters of a stage name typed in the tab's edit.
  static constexpr int MaxStageNameTyped = 60;

  // The window's routines, also used by the file commands.
  void ClearPages();
  void CreatePages();
  void LayoutTopPanel();

  // Question asked on closing with unsaved work.
  static QString UnsavedQuestionText();
  // Question asked before "Выгрузить характеристику" removes protection
  // `index` (0-based).
  static QString UnloadQuestionText(std::size_t index);

  // Reads the settings panel back; false (the message shown) on bad input.
  bool ReadPanelBack() { return readPanel(); }
  // After a results file was opened: the tabs, the combo box and the panel
  // rebuilt from ZashitaList, protection 1 shown.
  void RefillHkiWindow();

 public Q_SLOTS:
  void MShEllipseClick();
  void MShPDEClick();
  void MShMicroClick();
  void MVigrClick();
  void MZamClick();
  void MRisClick();
  void MOpenClick();
  void MSaveClick();
  void MSaveAsClick();
  void MSavePictureClick();
  void MNastrPrintClick();
  void MPrintClick();
  void MPreviewClick();
  void MExportPdfClick();
  void MNastrHkClick();
  void MToolBarClick();
  void MHelpClick();
  void MAboutClick();
  void MExitClick();
  void CBoxVibHkiChange(int index);
  // "Добавить ступень" of template `kind` (KindEllipse, KindPDE, KindMicro).
  void MAddStage(int kind);
  void MDelStageClick();
  void MRenameStageClick();
  void MMoveStageLeftClick();
  void MMoveStageRightClick();

 Q_SIGNALS:
  // "Диаграмма": the panel was read back and the outlines built; LastForm is 1.
  void showDiagramRequested();
  // "Замеры": the panel was read back and the outlines built.
  void showInputRequested();
  void savePictureRequested(QWidget* window);
  // "Настройки печати...": the shell opens the print settings dialog.
  void nastrPrintRequested();
  void helpRequested(int context);
  // "Печать...", "Предварительный просмотр...", "Экспорт в PDF...": the panel
  // was read back and the outlines built, so the pages show what was typed.
  void printRequested();
  void previewRequested();
  void pdfRequested();
  // The close was accepted: the program ends.
  void programEnding();
  // "Открыть...", "Сохранить" (the panel read back), "Сохранить как..." (the
  // panel read back).
  void openRequested();
  void saveRequested();
  void saveAsRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void setHelpContext(int context);
  // The tabs, the list and the panel made again from the model, the tab
  // `tab` active (the one before when it no longer exists); without `fill`
  // the panel keeps the defaults it is built with.
  void rebuildAll(int tab, bool fill = true);
  // Another tab was chosen: the panel being left is read back (a refused
  // value keeps its tab) and the chosen tab gets the panel of its stage.
  void tabChanged(int index);
  // The panel moves to tab `tab`, built for its stage and filled.
  void showStagePanel(int tab);
  QWidget* pageOf(int tab) const;
  // Kind of the stage of tab `tab` of the protection shown; 0 for none.
  int stageKind(int tab) const;
  void moveStage(int step);
  void settleNewStage();
  void finishRename(bool accept);
  void updateStageCommands();
  void tabMenuRequested(const QPoint& pos);
  // The tabs of the protection chosen in the combo box, without the mark
  // CreatePages makes.
  void buildPages();
  // Shows the model again after an undo or a redo.
  void followEdit();
  void panelMoved();
  void addShablon(int kind);
  void buildPanelFor(int kind);
  bool readPanel();
  void runGeometry();
  void buildMenu();
  void buildToolBar();

  Model& model_;
  IniStore& ini_;
  Messages& messages_;
  Dialogs& dialogs_;
  StagePanel panel_;
  std::function<QColor()> background_;
  std::function<bool()> saveAs_;
  int helpContext_ = 101;
  bool firstShow_ = true;

  QToolBar* toolBar_ = nullptr;
  QFrame* panelVib_ = nullptr;
  QLabel* lblVibHki_ = nullptr;
  QComboBox* cboxVibHki_ = nullptr;
  QLabel* lblFmch_ = nullptr;
  QLineEdit* edtFmch_ = nullptr;
  QTabWidget* pageControlHka_ = nullptr;

  FileCommands file_;
  QAction* mVigr_ = nullptr;
  QAction* mShEllipse_ = nullptr;
  QAction* mShPDE_ = nullptr;
  QAction* mShMicro_ = nullptr;
  QAction* mZam_ = nullptr;
  QAction* mRis_ = nullptr;
  QAction* mToolBar_ = nullptr;
  QAction* mNastrHk_ = nullptr;
  QAction* mHelp_ = nullptr;
  QMenu* addStageMenu_ = nullptr;
  QAction* mAddStage_ = nullptr;
  QAction* mDelStage_ = nullptr;
  QAction* mRenameStage_ = nullptr;
  QAction* mMoveLeft_ = nullptr;
  QAction* mMoveRight_ = nullptr;
  QMenu* tabMenu_ = nullptr;
  QPointer<QLineEdit> nameEditor_;
  int renamedStage_ = -1;
  int panelTab_ = 0;
  int refusedTab_ = -1;  // the tab a read-back refused last
  QAction* mAbout_ = nullptr;
};
