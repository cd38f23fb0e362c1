#include "ui/uris.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QDockWidget>
#include <QPen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/messages.h"
#include "core/numtext.h"
#include "edit/edit.h"
#include "geometry/geometry.h"
#include "diagram/colors.h"
#include "diagram/infotext.h"
#include "diagram/notbuilt.h"
#include "geometry/outline.h"
#include "ui/accelerators.h"
#include "ui/uproverka.h"
#include "diagram/render.h"
#include "diagram/trajectories.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "ui/dialogs.h"
#include "ui/formgeometry.h"
#include "ui/toolicons.h"
#include "ui/uimportosc.h"
#include "ui/uwaveform.h"
#include "ui/wincommands.h"
#include "ui/uabout.h"
#include "ui/ugraphprim.h"
#include "ui/ucomment.h"
#include "ui/unastrris.h"

namespace {

const QString kSection = QStringLiteral("FRis");

}  // namespace

// The drawing panel: the screen image under the horizontal scroll strip and
// the vertical scroll bar, all placed by hand as the original alignments do.
class TRisPanel : public QWidget {
 public:
  TRisPanel(TFris* owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    owner_->panelRisResized();
  }

 private:
  TFris* owner_;
};

// The screen image: as large as the screen, showing the window's QImage, and
// reporting the cursor while it moves.
class TRisImage : public QWidget {
 public:
  TRisImage(TFris* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Reached by a click or Tab, so that the keys scroll the diagram.
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    // A redraw still waiting (a grab right after a change) is done first.
    owner_->drawPending();
    QPainter p(this);
    // The part asked for (all of it after a whole redraw).
    const QRect r = e->rect() & owner_->image_.rect();
    if (!r.isEmpty()) p.drawImage(r.topLeft(), owner_->image_, r);
    owner_->paintHighlight(p);
    owner_->paintWaveMarker(p);
  }
  void mousePressEvent(QMouseEvent* e) override {
    owner_->imageMousePress(e->position().toPoint().x(), e->position().toPoint().y());
    QWidget::mousePressEvent(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    owner_->imageMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
    QWidget::mouseMoveEvent(e);
  }
  void wheelEvent(QWheelEvent* e) override { owner_->imageWheel(e); }
  void keyPressEvent(QKeyEvent* e) override {
    if (owner_->scrollByKey(e->key(), e->modifiers()))
      e->accept();
    else
      QWidget::keyPressEvent(e);
  }

 private:
  TFris* owner_;
};

TFris::TFris(Model& model, DiagramSettings& settings, IniStore& ini, Messages& messages,
             Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      model_(model),
      settings_(settings),
      ini_(ini),
      messages_(messages),
      dialogs_(dialogs) {
  setObjectName(QStringLiteral("FRis"));
  setProperty("helpContext", HelpContext());
  FormCreate();
  // The diagram, its listing and the check panel follow once per turn of
  // the event loop, however many edits came in it (an edit and its undo,
  // a group).
  connect(&Edit::Of(model_), &Edit::Editor::changed, this, [this](Edit::Changes what, bool) {
    const bool scheduled = pendingEdits_ != 0;
    pendingEdits_ |= static_cast<unsigned>(what.toInt());
    // Edits of given records alone are followed record by record; anything
    // else refreshes the whole listing and check.
    const Edit::Detail& d = Edit::Of(model_).LastDetail();
    if (what == Edit::Changes(Edit::Change::Lists) && d.kind >= 0 && d.kind < ZamerKindCount &&
        !d.records.empty()) {
      for (std::size_t i : d.records) pendingRecords_.push_back({d.kind, i});
    } else {
      pendingWhole_ = true;
    }
    if (!scheduled) QTimer::singleShot(0, this, [this] {
      const unsigned what = pendingEdits_;
      pendingEdits_ = 0;
      followEdit(what);
    });
  });
  FinishWindowCommands(this);
}

TFris::~TFris() {
  // The waveform window goes with this one; it must not call back into it.
  if (waveform_) waveform_->disconnect(this);
  // FormDestroy: geometry, then the two visibility keys.
  IniWriteForm(ini_, kSection, QStringLiteral("F"), FrameRectOf(*this));
  ini_.IniWriteBool(kSection, QStringLiteral("ToolBar"), Action(QStringLiteral("MToolBar"))->isChecked());
  ini_.IniWriteBool(kSection, QStringLiteral("PanelId"), !panelId_->isHidden());
  ini_.IniWriteBool(kSection, QStringLiteral("PanelProverka"),
                    Action(QStringLiteral("MProverka"))->isChecked());
}

QAction* TFris::Action(const QString& name) const { return findChild<QAction*>(name); }

QLabel* TFris::StatusPanel(int index) const {
  return index >= 0 && index < 2 ? status_[index] : nullptr;
}

void TFris::buildMenuAndToolBar() {
  const FileCommands fc = MakeFileCommands(this);
  auto addCommand = [this](const QString& name, const QString& caption) {
    return MakeCommand(this, name, caption);
  };
  QAction* mZam = addCommand(QStringLiteral("MZam"), QStringLiteral("Замеры"));
  QAction* mHki = addCommand(QStringLiteral("MHki"), QStringLiteral("Характеристики"));
  QAction* mM11 = addCommand(QStringLiteral("MM11"), QStringLiteral("1:1"));
  QAction* mMmelche = addCommand(QStringLiteral("MMmelche"), QStringLiteral("Мельче"));
  QAction* mMkrupnee = addCommand(QStringLiteral("MMkrupnee"), QStringLiteral("Крупнее"));
  QAction* mToolBar = addCommand(QStringLiteral("MToolBar"), QStringLiteral("Панель кнопок"));
  QAction* mPanelId = addCommand(QStringLiteral("MPanelId"), QStringLiteral("Исходные данные"));
  QAction* mNastrRis =
      addCommand(QStringLiteral("MNastrRis"), QStringLiteral("Настройки диаграммы..."));
  QAction* mComment = addCommand(QStringLiteral("MComment"), QStringLiteral("Комментарий..."));
  QAction* mHelp = addCommand(QStringLiteral("MHelp"), QStringLiteral("Помощь"));
  QAction* mAbout = addCommand(QStringLiteral("MAbout"), QStringLiteral("О программе"));
  // The zoom shortcuts, shown in the menu. "+" and "=" share a key on most
  // keyboards, so Ctrl+= zooms in as well.
  mMkrupnee->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  mMmelche->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
  mM11->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  mToolBar->setCheckable(true);
  mToolBar->setChecked(true);
  mPanelId->setCheckable(true);
  mPanelId->setChecked(true);

  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));
  AddFileMenu(bar, fc);
  AddEditMenu(this, bar, model_);
  bar->addAction(mZam);
  bar->addAction(mHki);
  QMenu* scale = bar->addMenu(QStringLiteral("Масштаб"));
  scale->setObjectName(QStringLiteral("MMasshtab"));
  scale->addAction(mM11);
  scale->addAction(mMmelche);
  scale->addAction(mMkrupnee);
  QMenu* view = bar->addMenu(QStringLiteral("Вид"));
  view->setObjectName(QStringLiteral("MVid"));
  view->addAction(mToolBar);
  view->addAction(mPanelId);
  QAction* mProverka = addCommand(QStringLiteral("MProverka"),
                                  QStringLiteral("Проверка отстройки и чувствительности"));
  mProverka->setCheckable(true);
  view->addAction(mProverka);
  QAction* mImportOsc = addCommand(QStringLiteral("MImportOsc"), QStringLiteral("Импорт осциллограммы..."));
  view->addAction(mImportOsc);
  QAction* mWaveform = addCommand(QStringLiteral("MWaveform"), QStringLiteral("Осциллограмма траектории"));
  view->addAction(mWaveform);
  QAction* mTrajectoryStyle = addCommand(QStringLiteral("MTrajectoryStyle"), QStringLiteral("Стиль траектории..."));
  view->addAction(mTrajectoryStyle);
  QAction* mTrajectoryDelete = addCommand(QStringLiteral("MTrajectoryDelete"), QStringLiteral("Удалить траекторию"));
  view->addAction(mTrajectoryDelete);
  connect(mTrajectoryStyle, &QAction::triggered, this, &TFris::MTrajectoryStyleClick);
  connect(mTrajectoryDelete, &QAction::triggered, this, &TFris::MTrajectoryDeleteClick);
  connect(mWaveform, &QAction::triggered, this, &TFris::MWaveformClick);
  connect(mImportOsc, &QAction::triggered, this, &TFris::MImportOscClick);
  connect(mProverka, &QAction::toggled, this, [this](bool on) {
    dockProverka_->setVisible(on);
    if (on) proverka_->Refresh();
  });
  view->addSeparator();
  view->addAction(mNastrRis);
  view->addAction(mComment);
  QMenu* help = bar->addMenu(QStringLiteral("Справка"));
  help->setObjectName(QStringLiteral("MSpravka"));
  help->addAction(mHelp);
  help->addSeparator();
  help->addAction(mAbout);

  // Tool bar: each button runs the menu item, with its hint and image.
  toolBar_ = AddMainToolBar(this);
  AddToolButtons(toolBar_, this, {
      {"TBtnOpen", fc.open, "Открыть...", ToolIcon::Open, false},
      {"TBtnSave", fc.save, "Сохранить", ToolIcon::Save, false},
      {"TBtnSaveAs", fc.saveAs, "Сохранить как...", ToolIcon::SaveAs, true},
      {"TBtnSavePicture", fc.savePicture, "Сохранить картинку", ToolIcon::SavePicture, true},
      {"TBtnNastrPrint", fc.nastrPrint, "Настройка печати...", ToolIcon::NastrPrint, false},
      {"TBtnPrint", fc.print, "Печать...", ToolIcon::Print, true},
      {"TBtnZam", mZam, "Замеры", ToolIcon::Zam, false},
      {"TBtnHki", mHki, "Характеристики", ToolIcon::Hki, true},
      {"TBtnM11", mM11, "Масштаб 1:1", ToolIcon::Zoom11, false},
      {"TBtnMmelche", mMmelche, "Масштаб уменьшить", ToolIcon::ZoomOut, false},
      {"TBtnMkrupnee", mMkrupnee, "Масштаб увеличить", ToolIcon::ZoomIn, true},
      {"TBtnNastrRis", mNastrRis, "Настройка диаграммы...", ToolIcon::NastrRis, false},
      {"TBtnComment", mComment, "Комментарий...", ToolIcon::Comment, true},
      {"TBtnHelp", mHelp, "Помощь", ToolIcon::Help, false},
  });

  connect(fc.open, &QAction::triggered, this, &TFris::openRequested);
  connect(fc.save, &QAction::triggered, this, &TFris::saveRequested);
  connect(fc.saveAs, &QAction::triggered, this, &TFris::saveAsRequested);
  connect(fc.savePicture, &QAction::triggered, this, &TFris::savePictureRequested);
  connect(fc.nastrPrint, &QAction::triggered, this, &TFris::nastrPrintRequested);
  connect(fc.print, &QAction::triggered, this, &TFris::printRequested);
  connect(fc.preview, &QAction::triggered, this, &TFris::previewRequested);
  connect(fc.exportPdf, &QAction::triggered, this, &TFris::pdfRequested);
  connect(fc.exit, &QAction::triggered, this, &QWidget::close);
  connect(mZam, &QAction::triggered, this, &TFris::zamRequested);
  connect(mHki, &QAction::triggered, this, &TFris::MHkiClick);
  connect(mM11, &QAction::triggered, this, &TFris::MM11Click);
  connect(mMmelche, &QAction::triggered, this, &TFris::MMmelcheClick);
  connect(mMkrupnee, &QAction::triggered, this, &TFris::MMkrupneeClick);
  connect(mToolBar, &QAction::toggled, this, [this](bool on) { toolBar_->setVisible(on); });
  connect(mPanelId, &QAction::toggled, this, [this](bool on) {
    panelId_->setVisible(on);
    splitter_->handle(1)->setVisible(on);  // Splitter1 goes with the panel
  });
  connect(mNastrRis, &QAction::triggered, this, &TFris::MNastrRisClick);
  connect(mComment, &QAction::triggered, this, &TFris::MCommentClick);
  connect(mHelp, &QAction::triggered, this, [this] { Q_EMIT helpRequested(HelpContext()); });
  connect(mAbout, &QAction::triggered, this, &TFris::MAboutClick);
}

void TFris::FormCreate() {
  resize(767, 556);
  buildMenuAndToolBar();

  auto* panel1 = new QWidget(this);
  panel1->setObjectName(QStringLiteral("Panel1"));
  auto* lay = new QVBoxLayout(panel1);
  lay->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Horizontal, panel1);
  splitter_->setObjectName(QStringLiteral("SplitterRis"));
  splitter_->setHandleWidth(5);
  splitter_->setChildrenCollapsible(false);
  lay->addWidget(splitter_);

  panelRis_ = new TRisPanel(this, splitter_);
  panelRis_->setObjectName(QStringLiteral("PanelRis"));
  panelRis_->setMinimumSize(50, 50);
  imageRis_ = new TRisImage(this, panelRis_);
  imageRis_->setObjectName(QStringLiteral("ImageRis"));
  panelDecor_ = new QWidget(panelRis_);
  panelDecor_->setObjectName(QStringLiteral("PanelDecor"));
  panelDecor_->setAutoFillBackground(true);
  scrollBarHor_ = new QScrollBar(Qt::Horizontal, panelDecor_);
  scrollBarHor_->setObjectName(QStringLiteral("ScrollBarHor"));
  scrollBarVer_ = new QScrollBar(Qt::Vertical, panelRis_);
  scrollBarVer_->setObjectName(QStringLiteral("ScrollBarVer"));
  panelDecor_->hide();
  scrollBarVer_->hide();
  st_.ScrollBarVerWidth = 16;
  st_.PanelDecorHeight = 18;

  panelId_ = new QWidget(splitter_);
  panelId_->setObjectName(QStringLiteral("PanelId"));
  auto* idLay = new QVBoxLayout(panelId_);
  idLay->setContentsMargins(0, 0, 0, 0);
  memoId_ = new QPlainTextEdit(panelId_);
  memoId_->setObjectName(QStringLiteral("MemoId"));
  memoId_->setReadOnly(true);
  // The listing is replaced line by line after edits: no history of it.
  memoId_->setUndoRedoEnabled(false);
  memoId_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Over a trajectory's lines the context menu offers its commands.
  memoId_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(memoId_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    std::unique_ptr<QMenu> menu(MemoMenu(pos));
    menu->exec(memoId_->viewport()->mapToGlobal(pos));
  });
  memoId_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoId_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  idLay->addWidget(memoId_);
  splitter_->addWidget(panelRis_);
  splitter_->addWidget(panelId_);
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 0);
  splitter_->setSizes({767 - 302 - 5, 302});
  splitter_->handle(1)->setObjectName(QStringLiteral("Splitter1"));
  setCentralWidget(panel1);

  QStatusBar* sb = statusBar();
  sb->setObjectName(QStringLiteral("StatusBarRis"));
  sb->setSizeGripEnabled(false);
  for (int i = 0; i < 2; ++i) {
    status_[i] = new QLabel(this);
    status_[i]->setObjectName(QStringLiteral("StatusPanel") + QString::number(i));
    status_[i]->setFrameShape(QFrame::StyledPanel);
    // 180 and 50 pixels, or as wide as the font needs for the longest text
    // ("M=10.0" at the largest zoom).
    const QFontMetrics fm(status_[i]->font());
    const int need = fm.horizontalAdvance(i == 0 ? QStringLiteral("R=-00000.00 X=-00000.00")
                                                 : QStringLiteral("M=10.0")) +
                     2 * status_[i]->frameWidth() + 2 * fm.averageCharWidth();
    status_[i]->setFixedWidth(std::max(i == 0 ? 180 : 50, need));
    sb->addWidget(status_[i]);
  }

  // The check of detuning and sensitivity, docked under the diagram.
  proverka_ = new TProverkaPanel(model_, messages_, dialogs_, this);
  dockProverka_ = new QDockWidget(QStringLiteral("Проверка отстройки и чувствительности"), this);
  dockProverka_->setObjectName(QStringLiteral("DockProverka"));
  dockProverka_->setWidget(proverka_);
  dockProverka_->setFeatures(QDockWidget::DockWidgetClosable);
  addDockWidget(Qt::BottomDockWidgetArea, dockProverka_);
  dockProverka_->hide();
  connect(dockProverka_, &QDockWidget::visibilityChanged, this, [this](bool) {
    if (!isVisible()) return;  // hiding the window hides the dock too
    Action(QStringLiteral("MProverka"))->setChecked(!dockProverka_->isHidden());
  });
  connect(proverka_, &TProverkaPanel::cellSelected, this, &TFris::setHighlight);
  connect(proverka_, &TProverkaPanel::helpRequested, this, &TFris::helpRequested);

  // How many stages or copies could not be built; their numbers in the tooltip.
  notBuilt_ = new QLabel(this);
  notBuilt_->setObjectName(QStringLiteral("StatusPanelNotBuilt"));
  notBuilt_->setFrameShape(QFrame::StyledPanel);
  sb->addWidget(notBuilt_);

  connect(scrollBarHor_, &QScrollBar::valueChanged, this, &TFris::scrollHor);
  connect(scrollBarVer_, &QScrollBar::valueChanged, this, &TFris::scrollVer);

  // Settings: 1:1, the screen-sized image on the diagram background.
  st_.Masshtab = 1.0f;
  // The drawing image covers the whole screen, so that no window size needs
  // a new one.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize scr = screen ? screen->geometry().size() : QSize(1024, 768);
  image_ = QImage(scr, QImage::Format_RGB32);
  image_.fill(ToQColor(settings_.DiagrammaBrush));
  imageRis_->setGeometry(0, 0, scr.width(), scr.height());

  const QSize avail = ScreenSize();
  const FormRect r = ReadFittedForm(ini_, kSection, FormRect{0, 0, avail.height(), avail.width()});
  // The stored rectangle is the frame's, so the whole window lies on the screen.
  PlaceFrame(*this, r);
  if (!ini_.IniReadBool(kSection, QStringLiteral("ToolBar"), true)) MToolBarClick();
  Action(QStringLiteral("MProverka"))
      ->setChecked(ini_.IniReadBool(kSection, QStringLiteral("PanelProverka"), false));
  const bool panelId = ini_.IniReadBool(kSection, QStringLiteral("PanelId"), true);
  Action(QStringLiteral("MPanelId"))->setChecked(panelId);
  panelId_->setVisible(panelId);
  splitter_->handle(1)->setVisible(panelId);

  ReadRisSettings(ini_, settings_);
  QPalette pal = memoId_->palette();
  pal.setColor(QPalette::Base, ToQColor(settings_.IdColor));
  memoId_->setPalette(pal);
  memoId_->setFont(ToQFont(settings_.FontMemoId));
  status_[1]->setText(st_.ZoomText);
}

// ---------------------------------------------------------------- showing

void TFris::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFris::FormShow() {
  setWindowTitle(FileCaption(QStringLiteral("Диаграмма "), model_));
  ResetMasshtab(st_);
  applyScrollBars();
  fillMemo();
  CalcMaxOm(st_, model_);
  if (!dockProverka_->isHidden()) proverka_->Refresh();
  Redraw();
}

void TFris::fillMemo() {
  QStringList lines;
  InfoText(model_, settings_, lines, &memoIndex_);
  memoId_->setPlainText(lines.join(QChar('\n')));
  fillNotBuilt();
}

bool TFris::refillMemoRecords(const std::vector<Edit::RecordRef>& records) {
  QTextDocument* doc = memoId_->document();
  for (const Edit::RecordRef& r : records) {
    // A list the listing leaves out (by the settings, or not in use).
    if (!memoIndex_.listed[std::size_t(r.kind)]) continue;
    const std::vector<int>& lines = memoIndex_.recordLine[std::size_t(r.kind)];
    const int line = r.index < lines.size() ? lines[r.index] : -1;
    const QString text = InfoZamerLine(model_, settings_, r.kind, ZamerPrefix(r.kind), r.index);
    if (line < 0 && text.isNull()) continue;  // neither listed before nor now
    // A point that comes or goes moves the lines after it.
    if (line < 0 || text.isNull()) return false;
    const QTextBlock block = doc->findBlockByNumber(line);
    if (!block.isValid()) return false;
    if (block.text() == text) continue;
    // The line's text replaced, in one edit block: the cursor, thrown away
    // after, then never lays the line out to place itself (the listing lays
    // out what it shows).
    QTextCursor c(block);
    c.beginEditBlock();
    c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    c.insertText(text);
    c.endEditBlock();
  }
  return true;
}

void TFris::fillNotBuilt() {
  const NotBuiltSummary nb = NotBuilt(model_);
  notBuilt_->setText(nb.Text());
  notBuilt_->setToolTip(nb.ToolTip());
  notBuilt_->setVisible(nb.count > 0);
}

void TFris::followEdit(unsigned what) {
  std::vector<Edit::RecordRef> records;
  records.swap(pendingRecords_);
  const bool whole = pendingWhole_;
  pendingWhole_ = false;
  const Edit::Changes changes(static_cast<Edit::Changes::Int>(what));
  // A trajectory added or gone moves the others: the waveform window would
  // follow another one's points.
  if ((changes & Edit::Change::Trajectories) && waveform_ && model_.Trajectories.size() != waveCount_)
    waveform_->close();
  // Hidden, the window shows the model afresh when it is shown next.
  if (!isVisible()) return;
  if (changes & (Edit::Change::Protections | Edit::Change::Stages | Edit::Change::Units))
    CalcHkiGeometry(model_, messages_);
  if (changes & Edit::Change::Trajectories) CalcMaxOm(st_, model_);
  // Records edited: their lines of the listing and their rows of the check;
  // the outlines, the stages' marks and the other points stay as they are.
  if (whole || !refillMemoRecords(records)) fillMemo();
  if (!dockProverka_->isHidden()) {
    if (whole || !proverka_->RefreshRecords(records)) proverka_->Refresh();
  }
  if (whole || !redrawRecords(records)) Redraw();
}

bool TFris::redrawRecords(const std::vector<Edit::RecordRef>& records) {
  if (drawPending_ || !drawnValid_) return false;
  st_.PanelWidth = panelRis_->width();
  st_.PanelHeight = panelRis_->height();
  if (st_.MaxOm > 0) CalcCenter(st_);
  if (!drawnStateSame()) return false;
  // The pixels each point covered when it was last drawn and those it
  // covers now.
  const QRect bounds = image_.rect();
  std::vector<QRect> boxes;
  std::vector<std::pair<Edit::RecordRef, ZamerLook>> looks;
  for (const Edit::RecordRef& r : records) {
    if (r.kind < 0 || r.kind >= ZamerKindCount) return false;
    const std::vector<ZamerLook>& drawn = drawnLooks_[std::size_t(r.kind)];
    const TZamer* z = model_.Zameri.At(r.kind, r.index);
    if (!z || r.index >= drawn.size()) return false;
    const ZamerLook now = ZamerLookOf(*z);
    const ZamerLook& before = drawn[r.index];
    if (now == before) continue;
    if (!labelMetrics_) labelMetrics_ = std::make_unique<QFontMetricsF>(ToQFont(settings_.FontZameriRis), &image_);
    if (!ZamerBoxes(boxes, bounds, st_, model_, settings_, r.kind, r.index, before, *labelMetrics_) ||
        !ZamerBoxes(boxes, bounds, st_, model_, settings_, r.kind, r.index, now, *labelMetrics_))
      return false;
    looks.push_back({r, now});
  }
  // Boxes near each other drawn as one part: every part draws all the
  // figures again (which costs about as much as a few hundred pixels
  // square of the image), so two boxes are drawn as one as long as that
  // adds less than that to draw.
  auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };
  std::vector<QRect> parts = partsPending_;
  parts.insert(parts.end(), boxes.begin(), boxes.end());
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < parts.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < parts.size() && !merged; ++j) {
        const QRect u = parts[i] | parts[j];
        if (area(u) <= area(parts[i]) + area(parts[j]) + 65536 || parts[i].intersects(parts[j])) {
          parts[i] = u;
          parts.erase(parts.begin() + std::ptrdiff_t(j));
          merged = true;
        }
      }
  }
  // A few small parts, or the whole image: a part draws every figure that
  // reaches it, and in a dense drawing a part of a tenth of the image costs
  // about as much as the whole (figures cut by its edges are drawn the slow
  // way).
  qint64 total = 0;
  for (const QRect& r : parts) total += area(r);
  if (parts.size() > 6 || total * 16 > area(bounds)) return false;
  for (const auto& [r, look] : looks) drawnLooks_[std::size_t(r.kind)][r.index] = look;
  partsPending_ = std::move(parts);
  // The highlight of the check may follow a point: the whole widget is
  // painted again (from the image).
  const bool highlight = proverka_ && !dockProverka_->isHidden() &&
                         (hlPoint_ >= 0 || hlStage_ >= 0 || !proverka_->TrajectoryResult().empty());
  if (highlight)
    imageRis_->update();
  else
    for (const QRect& r : partsPending_) imageRis_->update(r);
  showZoom();
  return true;
}

void TFris::keepDrawn() {
  drawnValid_ = true;
  labelMetrics_.reset();
  drawnState_ = st_;
  drawnSettings_ = settings_;
  drawnFlagAT_ = model_.FlagAT;
  drawnExist_ = model_.Zameri.Exist;
  drawnParams_ = model_.Zameri.ZamerListParams;
  for (int k = 0; k < ZamerKindCount; ++k) {
    std::vector<ZamerLook>& looks = drawnLooks_[std::size_t(k)];
    const std::size_t n = model_.Zameri.Exist ? model_.Zameri.Count(k) : 0;
    looks.resize(n);
    for (std::size_t i = 0; i < n; ++i) looks[i] = ZamerLookOf(*model_.Zameri.At(k, i));
  }
}

bool TFris::drawnStateSame() const {
  const DiagramState& a = drawnState_;
  const DiagramState& b = st_;
  if (!(a.Masshtab == b.Masshtab && a.RisCenterX == b.RisCenterX && a.RisCenterY == b.RisCenterY &&
        a.RisRadius == b.RisRadius && a.MaxOm == b.MaxOm && a.SdvigX == b.SdvigX &&
        a.SdvigY == b.SdvigY && a.GlobalComment == b.GlobalComment))
    return false;
  if (drawnFlagAT_ != model_.FlagAT || drawnExist_ != model_.Zameri.Exist ||
      !(drawnParams_ == model_.Zameri.ZamerListParams) || !(drawnSettings_ == settings_))
    return false;
  for (int k = 0; k < ZamerKindCount; ++k) {
    const std::size_t n = model_.Zameri.Exist ? model_.Zameri.Count(k) : 0;
    if (n != drawnLooks_[std::size_t(k)].size()) return false;
  }
  return true;
}

void TFris::Redraw() {
  st_.PanelWidth = panelRis_->width();
  st_.PanelHeight = panelRis_->height();
  // The centre the drawing will take, for whatever reads the state first.
  if (st_.MaxOm > 0) CalcCenter(st_);
  // Drawn when the image is painted next (or read), once for every change
  // before that.
  drawPending_ = true;
  partsPending_.clear();
  imageRis_->update();
  showZoom();
}

void TFris::drawPending() {
  if (!drawPending_ && !partsPending_.empty()) {
    std::vector<QRect> parts;
    parts.swap(partsPending_);
    // The parts drawn straight into the image's own pixels.
    uchar* bits = image_.bits();
    const qsizetype bpl = image_.bytesPerLine();
    std::vector<QImage> images;
    std::vector<QPoint> corners;
    for (const QRect& r : parts) {
      images.emplace_back(bits + r.y() * bpl + r.x() * 4, r.width(), r.height(), bpl, image_.format());
      corners.push_back(r.topLeft());
    }
    if (RenderDiagramParts(images, corners, st_, model_, settings_, &messages_)) {
      ++drawCount_;
      ++partDrawCount_;
      return;
    }
    // A figure whose pixels depend on the image's extent: drawn whole.
    drawPending_ = true;
  }
  if (!drawPending_) return;
  drawPending_ = false;
  partsPending_.clear();
  st_.PanelWidth = panelRis_->width();
  st_.PanelHeight = panelRis_->height();
  RenderDiagram(image_, st_, model_, settings_, &messages_);
  keepDrawn();
  ++drawCount_;
  imageRis_->update();
}

const QImage& TFris::Image() {
  drawPending();
  return image_;
}

void TFris::showZoom() { status_[1]->setText(st_.ZoomText); }

void TFris::closeEvent(QCloseEvent* event) {
  event->accept();
  Q_EMIT closed();
}

// ---------------------------------------------------------------- panel and scroll bars

void TFris::layoutPanelRis() {
  const int w = panelRis_->width(), h = panelRis_->height();
  const bool hor = !panelDecor_->isHidden();
  const bool ver = !scrollBarVer_->isHidden();
  panelDecor_->setGeometry(0, h - st_.PanelDecorHeight, w, st_.PanelDecorHeight);
  scrollBarVer_->setGeometry(w - st_.ScrollBarVerWidth, 0, st_.ScrollBarVerWidth,
                             h - (hor ? st_.PanelDecorHeight : 0));
  const int horWidth = ver ? w - st_.ScrollBarVerWidth - 2 : w;
  scrollBarHor_->setGeometry(0, 0, std::max(0, horWidth), st_.PanelDecorHeight);
  panelDecor_->raise();
  scrollBarVer_->raise();
}

void TFris::applyScrollBars() {
  updating_ = true;
  scrollBarHor_->setRange(0, st_.HorMax);
  scrollBarHor_->setValue(st_.HorPos);
  scrollBarVer_->setRange(0, st_.VerMax);
  scrollBarVer_->setValue(st_.VerPos);
  // An arrow moves a tenth of the view, a click in the trough a whole view.
  const int viewW = std::max(1, panelRis_->width() - (st_.VerVisible ? st_.ScrollBarVerWidth : 0));
  const int viewH = std::max(1, panelRis_->height() - (st_.HorVisible ? st_.PanelDecorHeight : 0));
  scrollBarHor_->setSingleStep(std::max(1, viewW / 10));
  scrollBarHor_->setPageStep(viewW);
  scrollBarVer_->setSingleStep(std::max(1, viewH / 10));
  scrollBarVer_->setPageStep(viewH);
  panelDecor_->setVisible(st_.HorVisible);
  scrollBarVer_->setVisible(st_.VerVisible);
  updating_ = false;
  layoutPanelRis();
}

void TFris::panelRisResized() {
  st_.PanelWidth = panelRis_->width();
  st_.PanelHeight = panelRis_->height();
  // A panel larger than the primary screen (a larger second screen, or a
  // window across two) gets an image that covers it; the image never
  // shrinks, so going back needs no new one.
  const QSize cover = image_.size().expandedTo(panelRis_->size());
  if (cover != image_.size()) {
    image_ = QImage(cover, QImage::Format_RGB32);
    image_.fill(ToQColor(settings_.DiagrammaBrush));
    imageRis_->setGeometry(0, 0, cover.width(), cover.height());
  }
  layoutPanelRis();
  panelDecorResized();
}

void TFris::panelDecorResized() {
  CalcCenter(st_);
  UpdateScrollBars(st_);
  applyScrollBars();  // also sets the width of ScrollBarHor beside ScrollBarVer
  Redraw();
}

void TFris::scrollHor(int value) {
  if (updating_) return;
  ScrollHor(st_, value);
  Redraw();
}

void TFris::scrollVer(int value) {
  if (updating_) return;
  ScrollVer(st_, value);
  Redraw();
}

void TFris::imageWheel(QWheelEvent* e) {
  e->accept();
  const QPoint delta = e->angleDelta();
  // Ctrl+wheel: the zoom steps of "Крупнее" and "Мельче", one per notch,
  // about the point under the cursor.
  if (e->modifiers() & Qt::ControlModifier) {
    wheelZoom_ += delta.y();
    const QPoint at = e->position().toPoint();
    for (; wheelZoom_ >= 120; wheelZoom_ -= 120) zoomAbout(at, true);
    for (; wheelZoom_ <= -120; wheelZoom_ += 120) zoomAbout(at, false);
    return;
  }
  // The wheel scrolls up and down, Shift+wheel (or a sideways wheel) left and
  // right, an arrow step of the scroll bar per notch.
  bool sideways = (e->modifiers() & Qt::ShiftModifier) != 0;
  int d = delta.y();
  if (d == 0 && delta.x() != 0) {
    d = delta.x();
    sideways = true;
  }
  if (sideways ? !st_.HorVisible : !st_.VerVisible) return;
  int& pending = sideways ? wheelHor_ : wheelVer_;
  pending += d;
  const int notches = pending / 120;
  if (notches == 0) return;
  pending -= notches * 120;
  QScrollBar* bar = sideways ? scrollBarHor_ : scrollBarVer_;
  bar->setValue(bar->value() - notches * bar->singleStep());
}

void TFris::imageMouseMove(int x, int y) {
  double r = 0, xo = 0;
  if (!FromScreen(st_, x, y, r, xo)) return;
  status_[0]->setText(QStringLiteral("R=") + FormatFixed(r, 6, 2) + QStringLiteral(" X=") +
                      FormatFixed(xo, 6, 2));
}

// ---------------------------------------------------------------- commands

void TFris::MM11Click() {
  ResetMasshtab(st_);
  applyScrollBars();
  Redraw();
}

void TFris::MMmelcheClick() {
  if (!ZoomSmaller(st_)) return;
  applyScrollBars();
  Redraw();
}

void TFris::MMkrupneeClick() {
  if (!ZoomLarger(st_)) return;
  applyScrollBars();
  Redraw();
}

void TFris::MToolBarClick() { Action(QStringLiteral("MToolBar"))->toggle(); }

void TFris::MPanelIdClick() { Action(QStringLiteral("MPanelId"))->toggle(); }

void TFris::MCommentClick() {
  int result = QDialog::Rejected;
  {
    TFComment dlg(st_.GlobalComment, this);
    result = dlg.exec();
  }
  if (result == QDialog::Accepted) Redraw();
}

void TFris::MAboutClick() {
  TAboutBox box(this);
  box.exec();
}

void TFris::MHkiClick() {
  model_.SetLastForm(MainForm::Hki);
  close();
}

void TFris::FileOpened() {
  FormShow();
  status_[0]->clear();
}

void TFris::MProverkaClick() { Action(QStringLiteral("MProverka"))->toggle(); }

void TFris::ShowProverka() {
  QAction* a = Action(QStringLiteral("MProverka"));
  if (!a->isChecked())
    a->setChecked(true);
  else
    proverka_->Refresh();
}

void TFris::MImportOscClick() {
  TFImportOsc dlg(messages_, dialogs_, int(model_.Trajectories.size()), this);
  if (dlg.exec() != QDialog::Accepted) return;
  if (Edit::AddTrajectories(model_, dlg.Result())) ModelChanged();
}

int TFris::chooseTrajectory(const QString& title, int current) {
  if (model_.Trajectories.empty()) {
    messages_.information(QStringLiteral("Нет траекторий: сначала импортируйте осциллограмму."));
    return -1;
  }
  return ChooseTrajectory(model_.Trajectories, title, current, this);
}

void TFris::MTrajectoryStyleClick() {
  const int index = chooseTrajectory(QStringLiteral("Стиль траектории"), int(model_.Trajectories.size()) - 1);
  if (index >= 0) styleTrajectory(std::size_t(index));
}

void TFris::MTrajectoryDeleteClick() {
  const int index = chooseTrajectory(QStringLiteral("Удалить траекторию"), int(model_.Trajectories.size()) - 1);
  if (index >= 0) deleteTrajectory(std::size_t(index));
}

void TFris::MWaveformClick() {
  const int index = chooseTrajectory(QStringLiteral("Осциллограмма траектории"),
                                     waveform_ ? int(waveTrajectory_) : int(model_.Trajectories.size()) - 1);
  if (index >= 0) openWaveform(std::size_t(index));
}

QMenu* TFris::MemoMenu(const QPoint& pos) {
  QMenu* menu = memoId_->createStandardContextMenu(pos);
  const int line = memoId_->cursorForPosition(pos).blockNumber();
  const int index = TrajectoryAtInfoLine(model_, memoId_->toPlainText().split(QChar('\n')), line);
  if (index < 0) return menu;
  const std::size_t i = std::size_t(index);
  menu->addSeparator();
  const auto add = [&](const char* name, const QString& text, void (TFris::*command)(std::size_t)) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    // The command runs after the menu is gone, on the trajectory as it is
    // then: an edit meanwhile may have moved or removed it.
    const Trajectory* shown = &model_.Trajectories[i];
    const QString key = shown->Name + QChar(0) + shown->FileName;
    connect(a, &QAction::triggered, this, [this, i, key, command] {
      if (i < model_.Trajectories.size() &&
          model_.Trajectories[i].Name + QChar(0) + model_.Trajectories[i].FileName == key)
        (this->*command)(i);
    });
  };
  add("MemoTrajectoryStyle", QStringLiteral("Стиль траектории..."), &TFris::styleTrajectory);
  add("MemoTrajectoryDelete", QStringLiteral("Удалить траекторию"), &TFris::deleteTrajectory);
  add("MemoWaveform", QStringLiteral("Осциллограмма траектории"), &TFris::openWaveform);
  return menu;
}

void TFris::styleTrajectory(std::size_t index) {
  TFGraphPrim dlg(model_, messages_, dialogs_, GraphPrimTrajectory, int(index), 0, settings_.DiagrammaBrush, this);
  dlg.exec();
}

void TFris::deleteTrajectory(std::size_t index) {
  const QString name = model_.Trajectories[index].Name;
  if (messages_.confirm(QStringLiteral("Удалить траекторию «%1»?").arg(name), MsgYes | MsgNo) != MsgYes) return;
  Edit::RemoveTrajectory(model_, index);
}

TFWaveform* TFris::Waveform() const { return waveform_.data(); }

void TFris::openWaveform(std::size_t index) {
  auto* w = new TFWaveform(this);
  w->setAttribute(Qt::WA_DeleteOnClose);
  QString fault;
  if (!w->Open(model_.Trajectories[index], fault)) {
    delete w;
    messages_.error(fault);
    return;
  }
  if (waveform_) waveform_->close();
  waveform_ = w;
  waveTrajectory_ = index;
  waveCount_ = model_.Trajectories.size();
  connect(w->View(), &TWaveView::cursorMoved, this, [this](double ms) {
    waveMs_ = ms;
    imageRis_->update();
  });
  connect(w, &QDialog::finished, this, [this] {
    waveform_ = nullptr;
    imageRis_->update();
  });
  w->show();
}

const TrajectoryPoint* TFris::waveMarkerPoint() const {
  if (!waveform_ || waveTrajectory_ >= model_.Trajectories.size()) return nullptr;
  const std::vector<TrajectoryPoint>& pts = model_.Trajectories[waveTrajectory_].Points;
  if (pts.empty()) return nullptr;
  // The last point at or before the cursor: what the relay measured then.
  auto it = std::upper_bound(pts.begin(), pts.end(), float(waveMs_),
                             [](float ms, const TrajectoryPoint& q) { return ms < q.TimeMs; });
  if (it == pts.begin()) return nullptr;
  return &*(it - 1);
}

void TFris::paintWaveMarker(QPainter& p) {
  const TrajectoryPoint* tp = waveMarkerPoint();
  if (!tp || st_.MaxOm <= 0) return;
  const double perOhm = double(st_.RisRadius) / st_.MaxOm * st_.Masshtab;
  const QPoint q(st_.RisCenterX + int(std::lround(tp->R * perOhm)) - st_.SdvigX,
                 st_.RisCenterY - int(std::lround(tp->X * perOhm)) - st_.SdvigY);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(255, 120, 0), 2));
  p.setBrush(QColor(255, 200, 0));
  p.drawEllipse(q, 5, 5);
  p.restore();
}

void TFris::imageMousePress(int x, int y) {
  // A click near a point of the trajectory in the waveform window puts its
  // cursor at that point's time.
  if (!waveform_ || waveTrajectory_ >= model_.Trajectories.size() || st_.MaxOm <= 0) return;
  const double perOhm = double(st_.RisRadius) / st_.MaxOm * st_.Masshtab;
  const TrajectoryPoint* best = nullptr;
  double bestD = 8.0 * 8.0;
  for (const TrajectoryPoint& tp : model_.Trajectories[waveTrajectory_].Points) {
    const double dx = st_.RisCenterX + tp.R * perOhm - st_.SdvigX - x;
    const double dy = st_.RisCenterY - tp.X * perOhm - st_.SdvigY - y;
    if (dx * dx + dy * dy <= bestD) {
      bestD = dx * dx + dy * dy;
      best = &tp;
    }
  }
  if (best) waveform_->View()->SetCursorMs(best->TimeMs);
}

void TFris::ModelChanged() {
  CalcMaxOm(st_, model_);
  fillMemo();
  if (!dockProverka_->isHidden()) proverka_->Refresh();
  Redraw();
}

void TFris::setHighlight(int point, int stage) {
  hlPoint_ = point;
  hlStage_ = stage;
  imageRis_->update();
}

void TFris::paintHighlight(QPainter& p) {
  if (!proverka_ || dockProverka_->isHidden() || st_.MaxOm <= 0) return;
  const CheckResult& res = proverka_->Result();
  const bool point = hlPoint_ >= 0 && std::size_t(hlPoint_) < res.points.size();
  const bool stage = hlStage_ >= 0 && std::size_t(hlStage_) < res.stages.size();
  const std::vector<TrajectoryStageCheck>& entries = proverka_->TrajectoryResult();
  if (!point && !stage && entries.empty()) return;
  // Ohms to the pixels of the image, as the screen context maps them (zoom
  // and scroll), with the logical origin at the diagram centre and y up.
  const double perOhm = double(st_.RisRadius) / st_.MaxOm * st_.Masshtab;
  auto px = [&](double r, double x) {
    return QPoint(st_.RisCenterX + int(std::lround(r * perOhm)) - st_.SdvigX,
                  st_.RisCenterY - int(std::lround(x * perOhm)) - st_.SdvigY);
  };
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QColor hl(255, 120, 0);
  p.setPen(QPen(hl, 3));
  p.setBrush(Qt::NoBrush);
  // The first point of each trajectory inside a main outline (of the
  // chosen stage, or of every stage when none is chosen), in a square.
  for (const TrajectoryStageCheck& c : entries) {
    if (stage && c.stage != std::size_t(hlStage_)) continue;
    const int first = c.zones[0].firstInside;
    // Entries of a run before a trajectory went may name places past the
    // list or the points; the next run puts them right.
    if (first < 0 || c.trajectory >= model_.Trajectories.size() ||
        std::size_t(first) >= model_.Trajectories[c.trajectory].Points.size())
      continue;
    const TrajectoryPoint& tp = model_.Trajectories[c.trajectory].Points[std::size_t(first)];
    const QPoint q = px(tp.R, tp.X);
    p.drawRect(q.x() - 6, q.y() - 6, 12, 12);
  }
  const CheckRule rule = point ? res.points[std::size_t(hlPoint_)].rule : CheckRule::Detune;
  if (stage) {
    const CheckStage& cs = res.stages[std::size_t(hlStage_)];
    const TZashita& z = *model_.ZashitaList[cs.zashita];
    const TBaseStupenData& st = *z.Stupeni[cs.stage].Stage;
    const StageOutline o = BuildStageOutline(st, KindFromCode(z.Stupeni[cs.stage].KindCode),
                                             rule == CheckRule::Detune ? StageCopy::Rassh : StageCopy::Sgat);
    std::vector<RPoint> v = o.shape == OutlineShape::Ellipse ? SampleEllipse(o, perOhm) : o.vertices;
    QPolygon poly;
    for (const RPoint& q : v) poly << px(q.r, q.x);
    if (!poly.isEmpty()) p.drawPolygon(poly);
  }
  if (point) {
    const CheckPoint& cp = res.points[std::size_t(hlPoint_)];
    const QPoint c = px(cp.R, cp.X);
    p.drawEllipse(c, 7, 7);
    if (cp.rho > 0) {
      const int rr = int(std::lround(cp.rho * perOhm));
      p.drawEllipse(c, rr, rr);
    }
  }
  p.restore();
}

void TFris::FileSaved() { setWindowTitle(FileCaption(QStringLiteral("Диаграмма "), model_)); }

void TFris::MNastrRisClick() {
  const DiagramSettings before = settings_;
  {
    TFNastrRis dlg(settings_, ini_, dialogs_, this);
    dlg.exec();
  }
  // "По умолчанию" puts its colours in force even when the dialog is
  // cancelled, so the window follows any change, not only "Да".
  if (settings_ == before) return;
  DiagramSettingsChanged();
  Q_EMIT nastrRisRequested();
}

void TFris::DiagramSettingsChanged() {
  QPalette pal = memoId_->palette();
  pal.setColor(QPalette::Base, ToQColor(settings_.IdColor));
  memoId_->setPalette(pal);
  memoId_->setFont(ToQFont(settings_.FontMemoId));
  Redraw();
  memoId_->clear();
  fillMemo();
}

// ---------------------------------------------------------------- keyboard

void TFris::keyPressEvent(QKeyEvent* event) {
  if (scrollByKey(event->key(), event->modifiers()))
    event->accept();
  else
    QMainWindow::keyPressEvent(event);
}

bool TFris::scrollByKey(int key, Qt::KeyboardModifiers modifiers) {
  // Ctrl and Alt combinations belong to the menus and shortcuts.
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const bool shift = (modifiers & Qt::ShiftModifier) != 0;
  auto step = [](QScrollBar* bar, bool visible, int by) {
    if (visible) bar->setValue(bar->value() + by);
  };
  QScrollBar* hor = scrollBarHor_;
  QScrollBar* ver = scrollBarVer_;
  switch (key) {
    case Qt::Key_Left: step(hor, st_.HorVisible, -hor->singleStep()); return true;
    case Qt::Key_Right: step(hor, st_.HorVisible, hor->singleStep()); return true;
    case Qt::Key_Up: step(ver, st_.VerVisible, -ver->singleStep()); return true;
    case Qt::Key_Down: step(ver, st_.VerVisible, ver->singleStep()); return true;
    case Qt::Key_PageUp:
      if (shift)
        step(hor, st_.HorVisible, -hor->pageStep());
      else
        step(ver, st_.VerVisible, -ver->pageStep());
      return true;
    case Qt::Key_PageDown:
      if (shift)
        step(hor, st_.HorVisible, hor->pageStep());
      else
        step(ver, st_.VerVisible, ver->pageStep());
      return true;
    case Qt::Key_Home:
      if (st_.HorVisible) hor->setValue(hor->minimum());
      if (st_.VerVisible) ver->setValue(ver->minimum());
      return true;
    case Qt::Key_End:
      if (st_.HorVisible) hor->setValue(hor->maximum());
      if (st_.VerVisible) ver->setValue(ver->maximum());
      return true;
    default: return false;
  }
}

void TFris::zoomAbout(QPoint pos, bool larger) {
  double r = 0, x = 0;
  const bool known = FromScreen(st_, pos.x(), pos.y(), r, x);
  // The step as the menu item makes it, re-centring included.
  if (larger)
    MMkrupneeClick();
  else
    MMmelcheClick();
  if (!known || st_.MaxOm <= 0 || st_.RisRadius <= 0) return;
  // The scroll that brings (r, x) back under the cursor: the inverse of
  // FromScreen at the new zoom.
  const double k = double(st_.RisRadius) * st_.Masshtab / st_.MaxOm;
  const long sdvigX = std::lround(r * k + st_.RisCenterX - pos.x());
  const long sdvigY = std::lround(st_.RisCenterY - pos.y() - x * k);
  if (st_.HorVisible)
    scrollBarHor_->setValue(int(std::clamp<long>(sdvigX + st_.HorMax / 2, 0, st_.HorMax)));
  if (st_.VerVisible)
    scrollBarVer_->setValue(int(std::clamp<long>(sdvigY + st_.VerMax / 2, 0, st_.VerMax)));
}
