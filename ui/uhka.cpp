/*
 * Runs the window where protections are chosen, added and unloaded, with one tab for each stage of
 * the current protection. One shared panel_ serves the tabs: panelTab_ tells which page holds its
 * controls, and model_.CurZashita which protection it edits. Before a switch or a stage change,
 * readPanel stores the typed values, and a refused value stops the command. The model is then
 * changed through Edit and the tabs, list and panel are brought into line with it. Undo and redo
 * arrive as replayed changes and end in rebuildAll. Diagram, input, file and print requests leave
 * as signals.
 */
#include "ui/uhka.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTabBar>
#include <QComboBox>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/messages.h"
#include "edit/edit.h"
#include "geometry/geometry.h"
#include "model/limits.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "ui/accelerators.h"
#include "ui/dialogs.h"
#include "ui/formgeometry.h"
#include "ui/toolicons.h"
#include "ui/uabout.h"
#include "ui/unastrhka.h"


namespace {

const QString kSection = QStringLiteral("FHk");

// The list is 177 pixels wide, or wider when the window's font needs more
// room for the longest protection name with a two-digit number.
int ComboWidth(const QComboBox& combo) {
  const QString longest = ZashitaItemText(98, ShablonZashitaName(KindMicro));
  const int text = combo.fontMetrics().horizontalAdvance(longest);
  // A text of 130 pixels needs 166 and keeps the 177; a text of 150 widens the list to 186.
  return std::max(177, text + 36);
}

// A tab's page, on which the stage panel places its controls by hand. It
// asks for the room its controls take, so that the scroll area around it
// scrolls instead of cutting the lower rows off in a small window.
class TPanelPage : public QWidget {
 public:
  // Qt's right() and bottom() are the last pixel inside, hence the + 1. Children reaching to 299
  // and 199 ask for 305 by 205. An empty page returns an invalid size, which sets no minimum.
  QSize minimumSizeHint() const override {
    const QRect r = childrenRect();
    return r.isEmpty() ? QSize() : QSize(r.right() + 1 + 5, r.bottom() + 1 + 5);
  }
  QSize sizeHint() const override { return minimumSizeHint(); }
};

// The edit over a tab in which a stage is renamed: Enter (or leaving it)
// takes the name, Escape drops it.
class TStageNameEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  // Called at most once, with true to take the name and false to drop it; it is empty afterwards.
  std::function<void(bool)> finished;

 protected:
  // Enter and Escape end here and are not passed to the base class, so they do not travel on to
  // the window.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      finish(false);
      return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      finish(true);
      return;
    }
    QLineEdit::keyPressEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    finish(true);
  }

 private:
  // The callback is moved out and cleared before it runs, because it hides the edit. Hiding takes
  // the focus away and leads back here through focusOutEvent; that second call must find nothing
  // to do.
  void finish(bool accept) {
    if (!finished) return;
    auto f = std::move(finished);
    finished = nullptr;
    f(accept);
  }
};

}  // namespace

// The model, settings, messages and dialogs are held by reference and must outlive the window, the
// settings up to the end of the destructor. The menu is built before the tool bar, whose buttons
// use its actions, and both before updateStageCommands sets their state.
TFHk::TFHk(Model& model, IniStore& ini, Messages& messages, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      model_(model),
      ini_(ini),
      messages_(messages),
      dialogs_(dialogs),
      panel_(model, messages, dialogs, this) {
  setObjectName(QStringLiteral("FHk"));
  setWindowIcon(MakeToolIcon(ToolIcon::Program));
  setHelpContext(101);
  // Only replayed changes rebuild the window here. The window's own commands update the tabs
  // themselves, so following their changes as well would do the work twice.
  connect(&Edit::Of(model_), &Edit::Editor::changed, this,
          [this](Edit::Changes what, bool replay) {
            if (replay && (what & (Edit::Change::Protections | Edit::Change::Stages |
                                   Edit::Change::Units)))
              followEdit();
          });
  // Typed settings are stored before an undo or a redo runs.
  connect(&Edit::Of(model_), &Edit::Editor::aboutToStep, this, [this] { readPanel(); });

  // Controls: the top panel with the tool bar and the choice of the
  // characteristic, and the page control below it.
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("ClientHka"));
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* panelTop = new QFrame(central);
  panelTop->setObjectName(QStringLiteral("PanelTop"));
  auto* topColumn = new QVBoxLayout(panelTop);
  topColumn->setContentsMargins(0, 0, 0, 0);
  topColumn->setSpacing(0);
  toolBar_ = new QToolBar(panelTop);
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setIconSize(QSize(20, 20));
  topColumn->addWidget(toolBar_);

  panelVib_ = new QFrame(panelTop);
  panelVib_->setObjectName(QStringLiteral("PanelVib"));
  panelVib_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  panelVib_->setFixedHeight(40);
  topColumn->addWidget(panelVib_);
  lblVibHki_ = new QLabel(QStringLiteral("Выбранные характеристики:"), panelVib_);
  lblVibHki_->setObjectName(QStringLiteral("LblVibHki"));
  cboxVibHki_ = new QComboBox(panelVib_);
  cboxVibHki_->setObjectName(QStringLiteral("CBoxVibHki"));
  cboxVibHki_->setFixedWidth(ComboWidth(*cboxVibHki_));
  cboxVibHki_->setEditable(false);
  lblFmch_ = new QLabel(QStringLiteral("F м. ч., град = "), panelVib_);
  lblFmch_->setObjectName(QStringLiteral("LblFmch"));
  edtFmch_ = new QLineEdit(panelVib_);
  edtFmch_->setObjectName(QStringLiteral("EdtFmch"));
  edtFmch_->setFixedWidth(57);
  column->addWidget(panelTop);

  pageControlHka_ = new QTabWidget(central);
  pageControlHka_->setObjectName(QStringLiteral("PageControlHka"));
  pageControlHka_->setUsesScrollButtons(true);
  column->addWidget(pageControlHka_, 1);
  setCentralWidget(central);

  buildMenu();
  buildToolBar();

  panel_.AttachFmch(lblFmch_, edtFmch_);
  // The panel asks for panelTab_ and not for the tab widget's current index: inside tabChanged the
  // widget already stands on the new tab while the panel still holds the controls of the old one.
  panel_.SetActiveTab([this] { return panelTab_; });
  connect(pageControlHka_, &QTabWidget::currentChanged, this, &TFHk::tabChanged);
  connect(pageControlHka_, &QTabWidget::tabBarDoubleClicked, this, [this](int index) {
    if (index < 0) return;
    if (pageControlHka_->currentIndex() != index) {
      // The press before it was refused by the read-back: one message is
      // enough.
      if (index == refusedTab_) return;
      pageControlHka_->setCurrentIndex(index);
      if (pageControlHka_->currentIndex() != index) return;
    }
    MRenameStageClick();
  });
  QTabBar* tabs = pageControlHka_->tabBar();
  tabs->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tabs, &QWidget::customContextMenuRequested, this, &TFHk::tabMenuRequested);
  updateStageCommands();
  // The activated signal comes from the user's choice alone. Code that sets the combo's index
  // therefore does not start a switch of protection.
  connect(cboxVibHki_, &QComboBox::activated, this, &TFHk::CBoxVibHkiChange);

  // Position and size from the settings, kept on the screen.
  const QSize screen = ScreenSize();
  const FormRect r = ReadFittedForm(ini_, kSection, FormRect{0, 0, screen.height(), screen.width()});
  // The stored rectangle is the frame's, so the whole window lies on the screen.
  PlaceFrame(*this, r);

  // setChecked does not raise triggered, to which MToolBarClick is connected, so the bar is hidden
  // here explicitly.
  if (!ini_.IniReadBool(kSection, QStringLiteral("ToolBar"), true)) {
    mToolBar_->setChecked(false);
    toolBar_->setVisible(false);
  }
  UpdateCaption();
  FinishWindowCommands(this);
}

TFHk::~TFHk() {
  IniWriteForm(ini_, kSection, QStringLiteral("F"), FrameRectOf(*this));
  // The menu's check mark is stored and not the bar's visibility, since a bar inside a hidden
  // window counts as not visible.
  ini_.IniWriteBool(kSection, QStringLiteral("ToolBar"), mToolBar_->isChecked());
}

QString TFHk::UnloadQuestionText(std::size_t index) {
  return QStringLiteral("Выгрузить характеристику %1?").arg(index + 1);
}

// A missing stage or an empty name falls back to the position counted from one, so index 2 reads
// "Ступень 3". Such captions change when stages are moved or removed, which is why they are made
// again after those commands.
QString TFHk::StageCaption(const TBaseStupenData* stage, std::size_t index) {
  if (stage && !stage->Name.isEmpty()) return stage->Name;
  return QStringLiteral("Ступень %1").arg(index + 1);
}

QString TFHk::RemoveStageQuestionText(std::size_t index) {
  return QStringLiteral("Удалить ступень %1?").arg(index + 1);
}

QString TFHk::TooManyStagesText() {
  return TooManyText(QStringLiteral("Ступеней в характеристике"), MaxStagesPerProtection);
}

QString TFHk::LastStageText() {
  return MsgLines({QStringLiteral("Единственную ступень характеристики удалить нельзя."),
                   QStringLiteral("Характеристику удаляет команда \"Выгрузить характеристику\".")});
}

QString TFHk::UnsavedQuestionText() {
  return QStringLiteral("Вы не сохранили результаты работы!") + QChar(13) +
         QStringLiteral("Сохранить?");
}

void TFHk::UpdateCaption() {
  setWindowTitle(FileCaption(QStringLiteral("Выбор характеристик "), model_));
}

// The function is kept and asked again when the window is shown and when a panel is built, so a
// later change of colour is picked up without another call here.
void TFHk::SetDiagramBackground(std::function<QColor()> background) {
  background_ = std::move(background);
  if (background_) panel_.SetBackground(background_());
}

// Creates the actions once and places the same objects in the menus, the tab menu and most of the
// tool bar, so enabling or disabling an action takes effect wherever it appears.
void TFHk::buildMenu() {
  file_ = MakeFileCommands(this);
  auto makeAction = [this](const char* name, const char* text) {
    return MakeCommand(this, QString::fromUtf8(name), QString::fromUtf8(text));
  };
  mVigr_ = makeAction("MVigr", "Выгрузить характеристику");
  mShEllipse_ = makeAction("MShEllipse", "Окружность (эллипс)");
  mShPDE_ = makeAction("MShPDE", "Четырехугольник ПДЭ");
  mShMicro_ = makeAction("MShMicro", "Микропроцессорная");
  mZam_ = makeAction("MZam", "Замеры");
  mRis_ = makeAction("MRis", "Диаграмма");
  mToolBar_ = makeAction("MToolBar", "Панель кнопок");
  mToolBar_->setCheckable(true);
  mToolBar_->setChecked(true);
  mNastrHk_ = makeAction("MNastrHk", "Настройки характеристик...");
  mHelp_ = makeAction("MHelp", "Помощь");
  mAbout_ = makeAction("MAbout", "О программе");
  mDelStage_ = makeAction("MDelStage", "Удалить ступень");
  mRenameStage_ = makeAction("MRenameStage", "Переименовать ступень");
  mMoveLeft_ = makeAction("MMoveStageLeft", "Сдвинуть влево");
  mMoveRight_ = makeAction("MMoveStageRight", "Сдвинуть вправо");
  // "Добавить ступень" offers the three templates under their names and
  // pictures.
  addStageMenu_ = new QMenu(QStringLiteral("Добавить ступень"), this);
  addStageMenu_->setObjectName(QStringLiteral("MAddStage"));
  addStageMenu_->setIcon(MakeToolIcon(ToolIcon::AddStage));
  mAddStage_ = addStageMenu_->menuAction();
  mAddStage_->setObjectName(QStringLiteral("MAddStageAction"));
  struct KindItem {
    const char* name;
    const char* text;
    ToolIcon icon;
    int kind;
  };
  for (const KindItem& k : {KindItem{"MAddStageEllipse", "Окружность (эллипс)", ToolIcon::ShEllipse, KindEllipse},
                            KindItem{"MAddStagePDE", "Четырехугольник ПДЭ", ToolIcon::ShPDE, KindPDE},
                            KindItem{"MAddStageMicro", "Микропроцессорная", ToolIcon::ShMicro, KindMicro}}) {
    QAction* a = addStageMenu_->addAction(MakeToolIcon(k.icon), QString::fromUtf8(k.text));
    a->setObjectName(QString::fromUtf8(k.name));
    // The lambda needs its own copy of the number: k refers to an element of a temporary list that
    // is gone when the action is triggered.
    const int kind = k.kind;
    connect(a, &QAction::triggered, this, [this, kind] { MAddStage(kind); });
  }

  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  AddFileMenu(bar, file_, [this](QMenu* file) {
    file->addAction(mVigr_);
    file->addSeparator();
    QMenu* shablon = file->addMenu(QStringLiteral("Выбрать характеристику из шаблона"));
    shablon->setObjectName(QStringLiteral("MShablon"));
    shablon->addAction(mShEllipse_);
    shablon->addAction(mShPDE_);
    shablon->addAction(mShMicro_);
    file->addSeparator();
  });
  AddEditMenu(this, bar, model_);
  QMenu* stages = bar->addMenu(QStringLiteral("Характеристики"));
  stages->setObjectName(QStringLiteral("MHarakteristiki"));
  stages->addMenu(addStageMenu_);
  stages->addAction(mDelStage_);
  stages->addSeparator();
  stages->addAction(mRenameStage_);
  stages->addAction(mMoveLeft_);
  stages->addAction(mMoveRight_);
  tabMenu_ = new QMenu(this);
  tabMenu_->setObjectName(QStringLiteral("TabMenu"));
  tabMenu_->addMenu(addStageMenu_);
  tabMenu_->addAction(mDelStage_);
  tabMenu_->addSeparator();
  tabMenu_->addAction(mRenameStage_);
  tabMenu_->addAction(mMoveLeft_);
  tabMenu_->addAction(mMoveRight_);
  bar->addAction(mZam_);
  bar->addAction(mRis_);
  QMenu* vid = bar->addMenu(QStringLiteral("Вид"));
  vid->setObjectName(QStringLiteral("MVid"));
  vid->addAction(mToolBar_);
  vid->addAction(mNastrHk_);
  QMenu* help = bar->addMenu(QStringLiteral("Справка"));
  help->setObjectName(QStringLiteral("MSpravka"));
  help->addAction(mHelp_);
  help->addSeparator();
  help->addAction(mAbout_);

  connect(file_.open, &QAction::triggered, this, &TFHk::MOpenClick);
  connect(file_.save, &QAction::triggered, this, &TFHk::MSaveClick);
  connect(file_.saveAs, &QAction::triggered, this, &TFHk::MSaveAsClick);
  connect(file_.savePicture, &QAction::triggered, this, &TFHk::MSavePictureClick);
  connect(mVigr_, &QAction::triggered, this, &TFHk::MVigrClick);
  connect(mShEllipse_, &QAction::triggered, this, &TFHk::MShEllipseClick);
  connect(mShPDE_, &QAction::triggered, this, &TFHk::MShPDEClick);
  connect(mShMicro_, &QAction::triggered, this, &TFHk::MShMicroClick);
  connect(file_.nastrPrint, &QAction::triggered, this, &TFHk::MNastrPrintClick);
  connect(file_.print, &QAction::triggered, this, &TFHk::MPrintClick);
  connect(file_.preview, &QAction::triggered, this, &TFHk::MPreviewClick);
  connect(file_.exportPdf, &QAction::triggered, this, &TFHk::MExportPdfClick);
  connect(file_.exit, &QAction::triggered, this, &TFHk::MExitClick);
  connect(mZam_, &QAction::triggered, this, &TFHk::MZamClick);
  connect(mRis_, &QAction::triggered, this, &TFHk::MRisClick);
  connect(mToolBar_, &QAction::triggered, this, &TFHk::MToolBarClick);
  connect(mNastrHk_, &QAction::triggered, this, &TFHk::MNastrHkClick);
  connect(mHelp_, &QAction::triggered, this, &TFHk::MHelpClick);
  connect(mAbout_, &QAction::triggered, this, &TFHk::MAboutClick);
  connect(mDelStage_, &QAction::triggered, this, &TFHk::MDelStageClick);
  connect(mRenameStage_, &QAction::triggered, this, &TFHk::MRenameStageClick);
  connect(mMoveLeft_, &QAction::triggered, this, &TFHk::MMoveStageLeftClick);
  connect(mMoveRight_, &QAction::triggered, this, &TFHk::MMoveStageRightClick);
}

void TFHk::buildToolBar() {
  // Each button runs the menu command of the same caption; its hint is the
  // button's own. The menu items keep their captions.
  AddToolButtons(toolBar_, this, {
      {"TBtnOpen", file_.open, "Открыть...", ToolIcon::Open, false},
      {"TBtnSave", file_.save, "Сохранить", ToolIcon::Save, false},
      {"TBtnSaveAs", file_.saveAs, "Сохранить как...", ToolIcon::SaveAs, true},
      {"TBtnSavePicture", file_.savePicture, "Сохранить картинку", ToolIcon::SavePicture, true},
      {"TBtnVigr", mVigr_, "Выгрузить характеристику", ToolIcon::Vigr, true},
      {"TBtnShEllipse", mShEllipse_, "Выбрать окружность (эллипс)", ToolIcon::ShEllipse, false},
      {"TBtnShPDE", mShPDE_, "Выбрать четырехугольник ПДЭ", ToolIcon::ShPDE, false},
      {"TBtnShMicro", mShMicro_, "Выбрать микропроцессорную характеристику", ToolIcon::ShMicro,
       true},
      {"TBtnNastrPrint", file_.nastrPrint, "Настройки печати...", ToolIcon::NastrPrint, false},
      {"TBtnPrint", file_.print, "Печать...", ToolIcon::Print, true},
      {"TBtnZam", mZam_, "Замеры", ToolIcon::Zam, false},
      {"TBtnRis", mRis_, "Диаграмма", ToolIcon::Ris, true},
      {"TBtnNastrHk", mNastrHk_, "Настройки характеристик...", ToolIcon::NastrHk, true},
      {"TBtnHelp", mHelp_, "Помощь", ToolIcon::Help, false},
  });
  // The stage buttons follow the template buttons: "Добавить ступень" opens
  // the choice of the template.
  QAction* before = findChild<QAction*>(QStringLiteral("TBtnNastrPrintAction"));
  auto* add = new QToolButton(toolBar_);
  add->setObjectName(QStringLiteral("TBtnAddStage"));
  add->setIcon(MakeToolIcon(ToolIcon::AddStage));
  add->setToolTip(QStringLiteral("Добавить ступень"));
  add->setMenu(addStageMenu_);
  add->setPopupMode(QToolButton::InstantPopup);
  // The place is found by the object name of the print settings button's action. If that name
  // changes, before is null and the stage buttons go to the end of the bar.
  QAction* addItem = toolBar_->insertWidget(before, add);
  addItem->setObjectName(QStringLiteral("TBtnAddStageAction"));
  addItem->setStatusTip(QStringLiteral("Добавить ступень одного из шаблонов в текущую характеристику"));
  auto* del = new QAction(MakeToolIcon(ToolIcon::DelStage), QStringLiteral("Удалить ступень"), this);
  del->setObjectName(QStringLiteral("TBtnDelStageAction"));
  // The button has an action of its own that forwards to the menu command. Its enabled state is
  // copied whenever the command changes, so this connection has to exist before the constructor
  // first calls updateStageCommands.
  connect(del, &QAction::triggered, mDelStage_, [this] { mDelStage_->trigger(); });
  connect(mDelStage_, &QAction::changed, del, [this, del] { del->setEnabled(mDelStage_->isEnabled()); });
  toolBar_->insertAction(before, del);
  if (QWidget* w = toolBar_->widgetForAction(del)) w->setObjectName(QStringLiteral("TBtnDelStage"));
  toolBar_->insertSeparator(before);
}

// Places the controls from left to right, each from the right edge of the one before, so the texts
// and sizes are settled before the first move. In a panel 40 pixels high, a control of 24 gets its
// top at 8. Below 758 pixels of width the label takes its short text.
void TFHk::LayoutTopPanel() {
  if (panelVib_->width() < 758) lblVibHki_->setText(QStringLiteral("Выбранные х-ки:"));
  lblVibHki_->adjustSize();
  lblFmch_->adjustSize();
  const int h = panelVib_->height();
  auto centreTop = [h](const QWidget* w) { return std::max(0, (h - w->height()) / 2); };
  cboxVibHki_->resize(ComboWidth(*cboxVibHki_), cboxVibHki_->sizeHint().height());
  edtFmch_->resize(57, edtFmch_->sizeHint().height());
  lblVibHki_->move(10, centreTop(lblVibHki_));
  cboxVibHki_->move(lblVibHki_->x() + lblVibHki_->width() + 10, centreTop(cboxVibHki_));
  lblFmch_->move(cboxVibHki_->x() + cboxVibHki_->width() + 20, centreTop(lblFmch_));
  edtFmch_->move(lblFmch_->x() + lblFmch_->width() + 10, centreTop(edtFmch_));
  if (model_.ZashitaList.empty()) panel_.HideFmch();
}

void TFHk::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Spontaneous events come from the window system, for example when a minimised window is
  // restored; they need no refresh.
  if (event->spontaneous()) return;
  UpdateCaption();
  if (firstShow_) {
    firstShow_ = false;
    LayoutTopPanel();
  }
  // The diagram background may have been changed in the diagram settings.
  if (background_) {
    const QColor bg = background_();
    panel_.SetBackground(bg);
    // The samples are redrawn only when they were made on another colour, and from the model's
    // values.
    if (panel_.IsBuilt() && panel_.SampleBackground() != bg) panel_.RedrawSamplesFromModel();
  }
}

// Unsaved work is asked about before the window may close. "Yes" closes only if saveAs_ is set and
// reports success, "No" closes without saving, and another answer keeps the window open.
// programEnding is emitted after acceptance, so a refused close does not announce the end.
void TFHk::closeEvent(QCloseEvent* event) {
  if (model_.FlagModified) {
    const MsgButton answer = messages_.confirm(UnsavedQuestionText(), MsgYes | MsgNo | MsgCancel);
    if (answer == MsgYes) {
      if (!saveAs_ || !saveAs_()) {
        event->ignore();
        return;
      }
    } else if (answer != MsgNo) {
      event->ignore();
      return;
    }
  }
  event->accept();
  Q_EMIT programEnding();
}

// --- Pages -----------------------------------------------------------------

void TFHk::ClearPages() {
  // The panel lets go of its controls first, because they are children of the pages deleted below.
  // An open rename is dropped, as its tab is about to disappear.
  panel_.Clear();
  if (nameEditor_) finishRename(false);
  // Without the block, each removed tab could raise currentChanged, and tabChanged would read a
  // panel that has just been cleared.
  const QSignalBlocker block(pageControlHka_);
  panelTab_ = 0;
  while (pageControlHka_->count() > 0) {
    QWidget* page = pageControlHka_->widget(0);
    pageControlHka_->removeTab(0);
    // removeTab takes the page out of the tab widget but does not delete it, so it is deleted
    // here.
    delete page;
  }
}

// Differs from buildPages in marking the model modified. rebuildAll calls buildPages directly, so
// following an undo or a redo does not count as a new change.
void TFHk::CreatePages() {
  buildPages();
  Edit::MarkModified(model_);
}

// Makes empty pages for the protection selected in the combo box, whose index must therefore be
// right beforehand. The stage controls are added later by buildPanelFor, to the page of panelTab_
// alone.
void TFHk::buildPages() {
  const QSignalBlocker block(pageControlHka_);
  panelTab_ = 0;
  const int index = cboxVibHki_->currentIndex();
  if (index >= 0 && static_cast<std::size_t>(index) < model_.ZashitaList.size()) {
    const TZashita& z = *model_.ZashitaList[static_cast<std::size_t>(index)];
    for (std::size_t i = 0; i < z.Stupeni.size(); ++i) {
      auto* scroll = new QScrollArea;
      scroll->setObjectName(QStringLiteral("ScrollTabSheet%1").arg(i + 1));
      scroll->setFrameShape(QFrame::NoFrame);
      // A resizable widget is stretched to the view but not below its minimum size hint; this is
      // what makes the bars appear when TPanelPage asks for more room.
      scroll->setWidgetResizable(true);
      auto* page = new TPanelPage;
      page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
      scroll->setWidget(page);
      const TBaseStupenData* stage = z.Stupeni[i].Stage.get();
      pageControlHka_->addTab(scroll, StageCaption(stage, i));
    }
  }
  if (pageControlHka_->count() > 1) pageControlHka_->setCurrentIndex(0);
  updateStageCommands();
}

QWidget* TFHk::PanelPage() const { return pageOf(panelTab_); }

// Returns the page inside the scroll area, where the panel's controls live, or null when there is
// no such tab.
QWidget* TFHk::pageOf(int tab) const {
  QWidget* w = pageControlHka_->widget(tab);
  auto* scroll = qobject_cast<QScrollArea*>(w);
  return scroll ? scroll->widget() : w;
}

// Gives 0 when there is no current protection or the tab has no stage.
int TFHk::stageKind(int tab) const {
  const TZashita* z = model_.Current();
  if (!z || tab < 0 || static_cast<std::size_t>(tab) >= z->Stupeni.size()) return 0;
  return KindFromCode(z->Stupeni[static_cast<std::size_t>(tab)].KindCode);
}

// Runs after the tab widget has switched, so panelTab_ still names the tab being left and its
// values are read first. On refusal the widget is set back with its signals blocked, otherwise
// that step would call this method again.
void TFHk::tabChanged(int index) {
  if (index < 0 || index == panelTab_) return;
  if (nameEditor_) finishRename(true);
  if (!readPanel()) {
    // The refused value stays in front of the engineer, on its own tab.
    refusedTab_ = index;
    const QSignalBlocker block(pageControlHka_);
    pageControlHka_->setCurrentIndex(panelTab_);
    return;
  }
  refusedTab_ = -1;
  showStagePanel(index);
}

void TFHk::showStagePanel(int tab) {
  // The controls of the tab being left go with its panel.
  if (QWidget* old = pageOf(panelTab_)) {
    panel_.Clear();
    // Only direct children are listed, since deleting one destroys its descendants too; a
    // recursive list would hold pointers to widgets already gone. The panel is cleared first
    // because it refers to these controls.
    const auto children = old->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) delete child;
    old->updateGeometry();
  }
  // Set before building, because buildPanelFor finds its page through panelTab_ and the panel asks
  // for the same number when it is filled.
  panelTab_ = tab;
  buildPanelFor(stageKind(tab));
  panel_.FillPanel();
  updateStageCommands();
}

void TFHk::panelMoved() {
  // The page asks for the room its controls take now.
  if (QWidget* page = PanelPage()) page->updateGeometry();
}

void TFHk::buildPanelFor(int kind) {
  QWidget* page = PanelPage();
  if (!page) return;
  // The background is set before Build, so that samples drawn for the new panel can use it. The
  // help context is read after Build, when the panel is that of the new stage.
  if (background_) panel_.SetBackground(background_());
  panel_.Build(kind, page);
  panelMoved();
  setHelpContext(panel_.HelpContext());
}

// Stores the typed values in the protection CurZashita and returns false when the panel refuses
// one. It must be called before CurZashita, panelTab_ or the order of the stages changes, or the
// values would go to another stage.
bool TFHk::readPanel() {
  // A name typed over a tab is taken as well, as Enter would.
  if (nameEditor_) finishRename(true);
  return panel_.ReadPanel(model_.CurZashita);
}

void TFHk::runGeometry() {
  CalcHkiGeometry(model_, messages_);
}

// --- Characteristics ---------------------------------------------------------

void TFHk::addShablon(int kind) {
  // The checks come before any change, so a refused value or a full list leaves the window and the
  // model as they were.
  if (!readPanel()) return;
  if (nameEditor_) finishRename(true);
  if (model_.ZashitaList.size() >= std::size_t(MaxProtections)) {
    messages_.error(QStringLiteral("Характеристик может быть не больше %1.").arg(MaxProtections));
    return;
  }
  ClearPages();
  const QString name = ShablonZashitaName(kind);
  const std::size_t index = Edit::AddProtection(model_, name, QString::number(kind), NewShablon(kind));
  cboxVibHki_->addItem(ZashitaItemText(index, name));
  // The combo index is set before CreatePages, which builds the tabs of the selected item. With
  // two protections loaded the new one gets index 2, and the tabs must be made for that item.
  cboxVibHki_->setCurrentIndex(static_cast<int>(index));
  CreatePages();
  panel_.ShowFmch();
  buildPanelFor(kind);
  settleNewStage();
  updateStageCommands();
}

void TFHk::settleNewStage() {
  // The new stage holds at once what its untouched panel reads back as
  // (blank edits on their defaults), so that a later read-back, after an
  // undo or a redo too, finds nothing to settle.
  panel_.ReadPanel(model_.CurZashita);
}

void TFHk::MShEllipseClick() { addShablon(KindEllipse); }
void TFHk::MShPDEClick() { addShablon(KindPDE); }
void TFHk::MShMicroClick() { addShablon(KindMicro); }

// Switches to another protection, storing the panel first while CurZashita still names the old
// one. If a value is refused, the combo goes back to the old item; picking the current item again
// does nothing.
void TFHk::CBoxVibHkiChange(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= model_.ZashitaList.size()) return;
  if (static_cast<std::size_t>(index) == model_.CurZashita) return;
  if (!readPanel()) {
    cboxVibHki_->setCurrentIndex(static_cast<int>(model_.CurZashita));
    return;
  }
  const TZashita* previous = model_.Current();
  const TZashita& next = *model_.ZashitaList[static_cast<std::size_t>(index)];
  const int kind = next.Stupeni.empty() ? 0 : KindFromCode(next.Stupeni.front().KindCode);
  const int tab = panelTab_;
  // The panel stays when the next protection has as many stages and the
  // stage of the tab shown is of the same template.
  const bool samePanel = panel_.IsBuilt() && previous && !next.Stupeni.empty() &&
                         previous->Stupeni.size() == next.Stupeni.size() && tab >= 0 &&
                         static_cast<std::size_t>(tab) < previous->Stupeni.size() &&
                         previous->Stupeni[static_cast<std::size_t>(tab)].KindCode ==
                             next.Stupeni[static_cast<std::size_t>(tab)].KindCode;
  // The panel shows the protection CurZashita, so it is set before filling.
  model_.CurZashita = static_cast<std::size_t>(index);
  // The controls already fit, so only captions and values are replaced and the tab stays. For
  // example, with three stages on both sides and tab 1 shown, equal codes of stage 1 are enough:
  // the other tabs get their panels when they are opened.
  if (samePanel) {
    for (std::size_t i = 0; i < next.Stupeni.size(); ++i)
      pageControlHka_->setTabText(static_cast<int>(i), StageCaption(next.Stupeni[i].Stage.get(), i));
    panel_.FillPanel();
    updateStageCommands();
    return;
  }
  // With a different layout the tabs are made anew, and the first stage of the new protection is
  // shown.
  ClearPages();
  CreatePages();
  buildPanelFor(kind);
  panel_.FillPanel();
}

// --- Stages ------------------------------------------------------------------

void TFHk::updateStageCommands() {
  const TZashita* z = model_.Current();
  const std::size_t count = z ? z->Stupeni.size() : 0;
  const bool any = count > 0;
  mAddStage_->setEnabled(any);
  mDelStage_->setEnabled(any);
  mRenameStage_->setEnabled(any);
  // The first stage cannot move left nor the last one right: with three stages and tab 2 shown, 2
  // + 1 < 3 is false and the right move is disabled. The tool button has no link to mAddStage_, so
  // it is switched separately.
  mMoveLeft_->setEnabled(any && panelTab_ > 0);
  mMoveRight_->setEnabled(any && static_cast<std::size_t>(panelTab_) + 1 < count);
  if (auto* b = findChild<QToolButton*>(QStringLiteral("TBtnAddStage"))) b->setEnabled(any);
}

void TFHk::MAddStage(int kind) {
  TZashita* z = model_.Current();
  // The first NewShablon result only tests that the template number is known; it is dropped, and
  // the stage is made from a second one.
  if (!z || !NewShablon(kind)) return;
  if (!readPanel()) return;
  if (nameEditor_) finishRename(true);
  if (z->Stupeni.size() >= Edit::MaxStages) {
    messages_.warning(TooManyStagesText());
    return;
  }
  // After this call the size includes the new stage, so with two stages before it the tab to show
  // is 3 - 1 = 2. Passing false leaves the new panel unfilled, and settleNewStage then reads it
  // back.
  if (!Edit::AddStage(model_, model_.CurZashita, QString::number(kind), NewShablon(kind))) return;
  // The new stage's panel shows the template's defaults as the template
  // command's does, and the stage takes them.
  rebuildAll(static_cast<int>(z->Stupeni.size()) - 1, false);
  settleNewStage();
}

// Removes the stage shown after a confirmation. A protection keeps at least one stage, and an open
// rename is finished before the question.
void TFHk::MDelStageClick() {
  TZashita* z = model_.Current();
  if (!z || z->Stupeni.empty()) return;
  if (nameEditor_) finishRename(true);
  const int tab = panelTab_;
  if (z->Stupeni.size() < 2) {
    messages_.warning(LastStageText());
    return;
  }
  if (messages_.confirm(RemoveStageQuestionText(static_cast<std::size_t>(tab)), MsgYes | MsgNo) !=
      MsgYes)
    return;
  // What is typed goes into the stage first, so that an undo brings it back
  // as the engineer left it; a refused value keeps the stage.
  if (!readPanel()) return;
  if (!Edit::RemoveStage(model_, model_.CurZashita, static_cast<std::size_t>(tab))) return;
  // The same tab number now shows the following stage. When the last of three is removed,
  // rebuildAll limits 2 to the last remaining tab, 1.
  rebuildAll(tab);
}

// The step is -1 or 1, and a target beyond either end is ignored. The panel is read before the
// move because its values belong to the stage at panelTab_; afterwards the tabs are rebuilt with
// the moved stage in front.
void TFHk::moveStage(int step) {
  TZashita* z = model_.Current();
  if (!z) return;
  if (nameEditor_) finishRename(true);
  const int to = panelTab_ + step;
  if (to < 0 || static_cast<std::size_t>(to) >= z->Stupeni.size()) return;
  if (!readPanel()) return;
  if (!Edit::MoveStage(model_, model_.CurZashita, static_cast<std::size_t>(panelTab_),
                       static_cast<std::size_t>(to)))
    return;
  rebuildAll(to);
}

void TFHk::MMoveStageLeftClick() { moveStage(-1); }
void TFHk::MMoveStageRightClick() { moveStage(1); }

QLineEdit* TFHk::NameEditor() const { return nameEditor_; }

void TFHk::MRenameStageClick() {
  TZashita* z = model_.Current();
  if (!z || static_cast<std::size_t>(panelTab_) >= z->Stupeni.size()) return;
  // One rename at a time: nameEditor_ is non-null exactly while an edit is open.
  if (nameEditor_) return;
  const TBaseStupenData* stage = z->Stupeni[static_cast<std::size_t>(panelTab_)].Stage.get();
  if (!stage) return;
  QTabBar* tabs = pageControlHka_->tabBar();
  auto* edit = new TStageNameEdit(tabs);
  edit->setObjectName(QStringLiteral("EdtStageName"));
  edit->setMaxLength(MaxStageNameTyped);
  edit->setText(stage->Name.left(MaxStageNameTyped));
  QRect r = tabs->tabRect(panelTab_);
  // The edit covers the tab but is at least 24 digits wide, so that a longer name can be typed
  // over a narrow one.
  r.setWidth(std::max(r.width(), edit->fontMetrics().horizontalAdvance(QString(24, QChar('0')))));
  edit->setGeometry(r);
  edit->selectAll();
  edit->show();
  edit->setFocus();
  renamedStage_ = panelTab_;
  nameEditor_ = edit;
  // Connected last, so a loss of focus while the edit is being opened cannot end the rename.
  edit->finished = [this](bool accept) { finishRename(accept); };
}

// Ends the rename from the edit's own keys or focus loss and from commands that need it closed.
// Both nameEditor_ and the callback are cleared before the edit is hidden, because hiding can
// raise a focus loss that would lead back here.
void TFHk::finishRename(bool accept) {
  QLineEdit* edit = nameEditor_;
  if (!edit) return;
  nameEditor_ = nullptr;
  if (auto* e = dynamic_cast<TStageNameEdit*>(edit)) e->finished = nullptr;
  // A name of spaces becomes empty, and the tab then shows its numbered caption.
  const QString name = edit->text().trimmed();
  edit->hide();
  // Deletion is deferred because this may be running inside the edit's own key or focus handler.
  edit->deleteLater();
  const int stage = renamedStage_;
  renamedStage_ = -1;
  if (!accept || stage < 0) return;
  if (!Edit::RenameStage(model_, model_.CurZashita, static_cast<std::size_t>(stage), name)) return;
  if (const TZashita* z = model_.Current();
      z && static_cast<std::size_t>(stage) < z->Stupeni.size() && stage < pageControlHka_->count())
    pageControlHka_->setTabText(stage, StageCaption(z->Stupeni[static_cast<std::size_t>(stage)].Stage.get(),
                                                    static_cast<std::size_t>(stage)));
}

void TFHk::tabMenuRequested(const QPoint& pos) {
  const int index = pageControlHka_->tabBar()->tabAt(pos);
  if (index < 0) return;
  // The stage commands act on panelTab_, so the clicked tab is made current first. If a refused
  // value keeps the old tab, no menu opens, as its commands would act on the wrong stage.
  pageControlHka_->setCurrentIndex(index);
  if (pageControlHka_->currentIndex() != index) return;
  tabMenu_->popup(pageControlHka_->tabBar()->mapToGlobal(pos));
}

// Unloads the current protection after a confirmation. The panel is not read, since its values go
// with the protection. The pages are cleared before the model loses the stages they show.
void TFHk::MVigrClick() {
  if (model_.ZashitaList.empty()) return;
  const std::size_t removed = model_.CurZashita;
  if (messages_.confirm(UnloadQuestionText(removed), MsgYes | MsgNo) != MsgYes) return;
  ClearPages();
  Edit::RemoveProtection(model_, removed);
  cboxVibHki_->removeItem(static_cast<int>(removed));
  if (!model_.ZashitaList.empty()) {
    // The captions contain the position, so the items are numbered again: removing the first of
    // three shifts the other two.
    for (std::size_t i = 0; i < model_.ZashitaList.size(); ++i)
      cboxVibHki_->setItemText(static_cast<int>(i),
                               ZashitaItemText(i, model_.ZashitaList[i]->Name));
    // The item at the old index, or the one before when the last was removed.
    cboxVibHki_->setCurrentIndex(static_cast<int>(model_.CurZashita));
    CreatePages();
    const TZashita& z = *model_.ZashitaList[model_.CurZashita];
    const int kind = z.Stupeni.empty() ? 0 : KindFromCode(z.Stupeni.front().KindCode);
    buildPanelFor(kind);
    panel_.FillPanel();
  } else {
    setHelpContext(101);
    cboxVibHki_->clear();
    panel_.HideFmch();
  }
  updateStageCommands();
}

// --- Switching ---------------------------------------------------------------

void TFHk::MRisClick() {
  // Typed values go into the model first and the geometry is computed from them, so the diagram is
  // asked for with current data. The window is also recorded as the last form before the signal.
  if (!readPanel()) return;
  runGeometry();
  model_.SetLastForm(MainForm::Hki);
  Q_EMIT showDiagramRequested();
}

void TFHk::MZamClick() {
  if (!readPanel()) return;
  runGeometry();
  // The value is checked before the switch, so an unknown one leaves this window in front.
  if (model_.FlagAT > FlagATVL) {
    messages_.error(QStringLiteral("Неизвестное значение FlagAT"));
    return;
  }
  model_.SetLastForm(MainForm::Hki);
  Q_EMIT showInputRequested();
}

// --- Other commands ----------------------------------------------------------

void TFHk::MOpenClick() { Q_EMIT openRequested(); }

void TFHk::MSaveClick() {
  // The values are stored before the request goes out, so the file gets what the panel shows; a
  // refused value cancels the saving.
  if (!readPanel()) return;
  Q_EMIT saveRequested();
}

void TFHk::MSaveAsClick() {
  if (!readPanel()) return;
  Q_EMIT saveAsRequested();
}

void TFHk::followEdit() {
  // A change of a stage list names the stage to show; otherwise the tab
  // shown stays.
  const int stage = Edit::Of(model_).LastDetail().stage;
  rebuildAll(stage >= 0 ? stage : panelTab_);
}

// Expects CurZashita to be a valid index unless the list is empty. With fill false the new panel
// is left unfilled, as MAddStage needs for a new stage.
void TFHk::rebuildAll(int tab, bool fill) {
  // The tabs, the list and the panel are made again for the protection
  // CurZashita, showing what the model holds now; typed text not read back
  // yet gives way to it.
  ClearPages();
  const QSignalBlocker block(cboxVibHki_);
  cboxVibHki_->clear();
  if (model_.ZashitaList.empty()) {
    setHelpContext(101);
    panel_.HideFmch();
    updateStageCommands();
    return;
  }
  for (std::size_t i = 0; i < model_.ZashitaList.size(); ++i)
    cboxVibHki_->addItem(ZashitaItemText(i, model_.ZashitaList[i]->Name));
  cboxVibHki_->setCurrentIndex(static_cast<int>(model_.CurZashita));
  buildPages();
  // The wanted tab may no longer exist: 3 with two tabs left becomes 1.
  tab = std::min(tab, pageControlHka_->count() - 1);
  if (tab > 0) {
    const QSignalBlocker blockTabs(pageControlHka_);
    pageControlHka_->setCurrentIndex(tab);
    // Set by hand, because the blocked signal does not reach tabChanged.
    panelTab_ = tab;
  }
  panel_.ShowFmch();
  buildPanelFor(stageKind(panelTab_));
  if (fill) panel_.FillPanel();
  updateStageCommands();
}

// Starts again from the model's list with the first protection and its first stage. Unlike
// rebuildAll it does not keep the current choice, and the old panel is discarded without being
// read.
void TFHk::RefillHkiWindow() {
  ClearPages();
  cboxVibHki_->clear();
  model_.CurZashita = 0;
  panel_.HideFmch();
  helpContext_ = 101;
  if (model_.ZashitaList.empty()) {
    updateStageCommands();
    return;
  }
  for (std::size_t i = 0; i < model_.ZashitaList.size(); ++i)
    cboxVibHki_->addItem(ZashitaItemText(i, model_.ZashitaList[i]->Name));
  cboxVibHki_->setCurrentIndex(0);
  CreatePages();
  panel_.ShowFmch();
  const TZashita& z = *model_.ZashitaList.front();
  buildPanelFor(z.Stupeni.empty() ? 0 : KindFromCode(z.Stupeni.front().KindCode));
  panel_.FillPanel();
  updateStageCommands();
}
// The print settings dialog is not part of the program yet.
void TFHk::MNastrPrintClick() { Q_EMIT nastrPrintRequested(); }

void TFHk::MPrintClick() {
  // Printing, like the preview and the PDF below, first stores the typed values and recomputes the
  // geometry, so the output matches the panel; a refused value cancels it.
  if (!readPanel()) return;
  runGeometry();
  Q_EMIT printRequested();
}

void TFHk::MPreviewClick() {
  if (!readPanel()) return;
  runGeometry();
  Q_EMIT previewRequested();
}

void TFHk::MExportPdfClick() {
  if (!readPanel()) return;
  runGeometry();
  Q_EMIT pdfRequested();
}

void TFHk::MNastrHkClick() {
  if (!readPanel()) return;
  // The dialog gets the panel to work on, or null when none is built. The values are read before
  // it opens.
  TFNastrHka dialog(model_, ini_, messages_, panel_.IsBuilt() ? &panel_ : nullptr, this);
  dialog.exec();
  panelMoved();  // new offset units relabel and move controls
}

void TFHk::MSavePictureClick() { Q_EMIT savePictureRequested(this); }

// Qt toggles a checkable action before raising triggered, so isChecked is already the new state.
void TFHk::MToolBarClick() { toolBar_->setVisible(mToolBar_->isChecked()); }

// Keeps the field, which the "Помощь" command sends, and the property, which F1 reads, at the same
// value.
void TFHk::setHelpContext(int context) {
  helpContext_ = context;
  // F1 reads the context of the window in front from this property.
  setProperty("helpContext", context);
}

void TFHk::MHelpClick() { Q_EMIT helpRequested(helpContext_); }

void TFHk::MAboutClick() {
  TAboutBox box(this);
  box.exec();
}

// Goes through closeEvent, so the question about unsaved work is asked here too.
void TFHk::MExitClick() { close(); }
