#pragma once
// The diagram window: the R-X diagram on the left, the source-data text
// (MemoId) on the right, zoom and scroll, the cursor position in ohms.
// It only reads the model. Commands that involve other windows or the files
// are signals; the shell acts on them.
//
// Shell wiring:
//   auto* ris = new TFris(model, shell.diagramSettings(), ini, messages, dialogs);
//   connect(ris, &TFris::closed, &shell, &TShell::DiagramClosed);
//   connect(ris, &TFris::openRequested, ...);  // then ris->FileOpened() on success
//   connect(ris, &TFris::saveRequested, ...);  // then ris->FileSaved() on success
//   ...
// Showing the window (show()) runs FormShow: zoom reset, text, extent, drawing.

#include <QImage>
#include <QPointer>
#include <QRect>
#include <array>
#include <memory>
#include <QMainWindow>
#include <QString>
#include <vector>

#include "diagram/infotext.h"
#include "diagram/render.h"
#include "diagram/risettings.h"
#include "diagram/scale.h"
#include "edit/edit.h"
#include "model/zamer.h"

class Model;
class Messages;
class Dialogs;
class IniStore;
class QAction;
class QFontMetricsF;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QScrollBar;
class QSplitter;
class QToolBar;
class QWheelEvent;
class QWidget;
class TRisImage;
class TRisPanel;
class TProverkaPanel;
class QDockWidget;
class TFWaveform;
struct TrajectoryPoint;
class QPainter;

class TFris : public QMainWindow {
  Q_OBJECT
 public:
  TFris(Model& model, DiagramSettings& settings, IniStore& ini, Messages& messages,
        Dialogs& dialogs, QWidget* parent = nullptr);
  // Writes the geometry, "ToolBar" and "PanelId" (FormDestroy).
  ~TFris() override;

  static int HelpContext() { return 106; }

  // The scale state (zoom, scroll, extent, comment); print and picture export
  // read it.
  DiagramState& State() { return st_; }
  QLabel* StatusPanel(int index) const;  // 0 cursor position, 1 zoom
  QAction* Action(const QString& name) const;  // "MOpen", "MM11", "MPanelId" ...
  // The panel of the check of detuning and sensitivity.
  TProverkaPanel* Proverka() const { return proverka_; }

  // Every showing: caption, 1:1, the text, the extent, the drawing.
  void FormShow();
  // Asks for the screen image to be drawn again from the model: once, when
  // the events in hand are done (or before the image is painted or read),
  // however many changes ask for it meanwhile.
  void Redraw();
  // The image with every redraw asked for done.
  const QImage& Image();
  // How many times the image has been drawn since the window was made.
  int DrawCount() const { return drawCount_; }
  // How many of those drawings were of parts alone: after edits of points
  // that left everything else as it was, the parts of the image the points
  // covered before and cover now.
  int PartDrawCount() const { return partDrawCount_; }

 public Q_SLOTS:
  // "1:1", "Мельче", "Крупнее".
  void MM11Click();
  void MMmelcheClick();
  void MMkrupneeClick();
  // "Панель кнопок", "Исходные данные" (toggle their check marks).
  void MToolBarClick();
  void MPanelIdClick();
  // "Комментарий...": TFComment modally; OK redraws.
  void MCommentClick();
  // "О программе".
  void MAboutClick();
  // "Характеристики": LastForm := 1 and close.
  void MHkiClick();
  // After a successful "Открыть...": FormShow again, status panel 0 cleared.
  void FileOpened();
  // After a successful save: the caption shows the new file name.
  void FileSaved();
  // "Настройки диаграммы...": TFNastrRis modally; what it changed is drawn
  // at once (DiagramSettingsChanged).
  void MNastrRisClick();
  // The display settings changed: the panel's colour and font, the drawing
  // and the source-data text follow; zoom, scroll and extent stay.
  void DiagramSettingsChanged();
  // "Проверка отстройки и чувствительности" (toggles the panel).
  void MProverkaClick();
  // Shows the check panel (for a command of another window).
  void ShowProverka();
  // The model changed while the window is shown: the check follows.
  void ModelChanged();
  // "Импорт осциллограммы...": TFImportOsc modally; OK adds its
  // trajectories to the model.
  void MImportOscClick();
  // "Осциллограмма траектории": the waveform window of the chosen
  // trajectory's recording (asked for when there are several), read again
  // from its file; its cursor moves a marker along the trajectory, and a
  // click on a point of the trajectory moves the cursor there.
  void MWaveformClick();
  // "Стиль траектории...": the style dialog for the chosen trajectory.
  void MTrajectoryStyleClick();
  // "Удалить траекторию": the chosen trajectory goes, after a confirmation.
  void MTrajectoryDeleteClick();
  // The context menu of the source-data text at `pos` (its viewport's
  // pixels): the text's own commands, and over a trajectory's lines the
  // style, deletion and waveform of that trajectory. The caller owns it.
  QMenu* MemoMenu(const QPoint& pos);
  TFWaveform* Waveform() const;

 Q_SIGNALS:
  void openRequested();
  void saveRequested();
  void saveAsRequested();
  void savePictureRequested();
  void nastrPrintRequested();
  void printRequested();
  void previewRequested();
  void pdfRequested();
  // "Замеры": the element choice and the input window are the shell's.
  void zamRequested();
  // Emitted after the diagram settings dialog changed the settings.
  void nastrRisRequested();
  void helpRequested(int context);
  // The window was closed ("Выход", "Характеристики", its close button);
  // the shell shows the window LastForm names.
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Keys that reach the window unhandled scroll the diagram.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The trajectory commands: the one asked for (none without trajectories,
  // -1 when cancelled), and what they do to trajectory `index`.
  int chooseTrajectory(const QString& title, int current);
  void styleTrajectory(std::size_t index);
  void deleteTrajectory(std::size_t index);
  void openWaveform(std::size_t index);
  // The model changed (an edit, its undo or its redo): drawn again.
  void followEdit(unsigned what);
  // Changes announced since the last follow (Edit::Changes bits); the
  // records edited, when nothing else changed (pendingWhole_ false).
  unsigned pendingEdits_ = 0;
  std::vector<Edit::RecordRef> pendingRecords_;
  bool pendingWhole_ = false;
  // The listing's lines of the given records again; false when the listing
  // must be made whole (a point came or went).
  bool refillMemoRecords(const std::vector<Edit::RecordRef>& records);
  void fillNotBuilt();
  InfoTextIndex memoIndex_;
  friend class TRisPanel;
  friend class TRisImage;
  void FormCreate();
  void buildMenuAndToolBar();
  void fillMemo();
  // Copies the scroll bar numbers of the state to the widgets.
  void applyScrollBars();
  void panelRisResized();
  void panelDecorResized();
  void layoutPanelRis();
  void imageMouseMove(int x, int y);
  // Wheel over the diagram: scrolls, Shift sideways, Ctrl zooms.
  void imageWheel(QWheelEvent* e);
  void scrollHor(int value);
  void scrollVer(int value);
  void showZoom();
  // The diagram from the keyboard: the arrows scroll an arrow step of the
  // scroll bar, PgUp/PgDn a page up and down (with Shift left and right),
  // Home to the top left end and End to the bottom right end of both bars.
  // True when the key is one of them.
  bool scrollByKey(int key, Qt::KeyboardModifiers modifiers);
  // One zoom step ("Крупнее" when `larger`, else "Мельче") that keeps the
  // point of the plane under `pos` (pixels of the screen image) in place, as
  // far as the scroll bars reach.
  void zoomAbout(QPoint pos, bool larger);

  Model& model_;
  DiagramSettings& settings_;
  IniStore& ini_;
  Messages& messages_;
  Dialogs& dialogs_;
  DiagramState st_;
  QImage image_;
  bool updating_ = false;
  int drawCount_ = 0;
  bool drawPending_ = false;   // a redraw asked for and not done
  void drawPending();
  int partDrawCount_ = 0;
  // Parts of the image to be drawn again (pixels of the image), while no
  // whole redraw is pending.
  std::vector<QRect> partsPending_;
  // The edited records drawn again in parts of the image: false (and
  // nothing asked for) when the whole image must be drawn.
  bool redrawRecords(const std::vector<Edit::RecordRef>& records);
  // What the image was last drawn from, for the parts: the state, the
  // settings, the lists' settings and every point's look (valid while
  // drawnValid_).
  bool drawnValid_ = false;
  DiagramState drawnState_;
  DiagramSettings drawnSettings_;
  int drawnFlagAT_ = 0;
  bool drawnExist_ = false;
  std::array<ZamerListParam, ZamerKindCount> drawnParams_{};
  std::array<std::vector<ZamerLook>, ZamerKindCount> drawnLooks_;
  void keepDrawn();
  // The metrics of the points' labels on the image, made when first needed
  // after a whole drawing.
  std::unique_ptr<QFontMetricsF> labelMetrics_;
  bool drawnStateSame() const;
  // Wheel turns not yet a whole notch (high-resolution wheels and pads).
  int wheelZoom_ = 0;
  int wheelHor_ = 0;
  int wheelVer_ = 0;

  QPointer<TFWaveform> waveform_;
  std::size_t waveTrajectory_ = 0;
  std::size_t waveCount_ = 0;  // trajectories when the waveform was opened
  double waveMs_ = 0;
  QToolBar* toolBar_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QWidget* panelId_ = nullptr;
  QPlainTextEdit* memoId_ = nullptr;
  TRisPanel* panelRis_ = nullptr;
  TRisImage* imageRis_ = nullptr;
  QWidget* panelDecor_ = nullptr;
  QScrollBar* scrollBarHor_ = nullptr;
  QScrollBar* scrollBarVer_ = nullptr;
  QLabel* status_[2] = {nullptr, nullptr};
  QLabel* notBuilt_ = nullptr;  // stages and copies not built

  // The check of detuning and sensitivity, and the point and stage its
  // selected cell highlights on the diagram (−1: none).
  void setHighlight(int point, int stage);
  void paintHighlight(QPainter& p);
  void paintWaveMarker(QPainter& p);
  void imageMousePress(int x, int y);
  const TrajectoryPoint* waveMarkerPoint() const;
  TProverkaPanel* proverka_ = nullptr;
  QDockWidget* dockProverka_ = nullptr;
  int hlPoint_ = -1;
  int hlStage_ = -1;
};
