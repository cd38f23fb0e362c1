/*
 * Edits a working copy, work_, of one marker or line style and writes it to the model on request.
 * FormCreate builds and wires the controls, then has loadWorking pick the source from flag_,
 * index_ and page_. The list, size and colour handlers change work_ and redraw the sample, leaving
 * the model alone. The model is written in store, which the "Да" and "Для всех" handlers call
 * before they close with their result code. While code sets the controls, updating_ mutes the size
 * handler.
 */
#include "ui/ugraphprim.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <vector>

#include "core/messages.h"
#include "edit/edit.h"
#include "model/model.h"
#include "diagram/canvas.h"
#include "diagram/colors.h"
#include "diagram/styles.h"
#include "ui/accelerators.h"
#include "ui/formgeometry.h"
#include "ui/dialogs.h"

namespace {

const QString kRetype = QStringLiteral("Вводите внимательнее!");

// Records of the list shown on input page 0..5; empty for another page or
// when the lists do not exist.
std::vector<TZamer*> pageRecords(ZamerLists& l, int page) {
  // The pointers are borrowed from the model and hold only while the lists keep their records. A
  // record's position here equals its position in its list, and store passes that position on as
  // the record index.
  std::vector<TZamer*> out;
  auto take = [&out](auto& list) {
    for (auto& r : list) out.push_back(r.get());
  };
  switch (page) {
    case 0: take(l.ListNagrATG); break;
    case 1: take(l.ListNagrVL); break;
    case 2: take(l.ListSZ); break;
    case 3: take(l.ListKZ); break;
    case 4: take(l.ListCh); break;
    case 5: take(l.ListAhK); break;
    default: break;
  }
  return out;
}

// The size box accepts the digits 1..9 and backspace only.
class SizeKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true swallows the key and false lets it through, so "5" reaches the edit while "0"
  // and "a" are dropped. Keys without text, such as the arrows, pass.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Backspace) return false;
    const QString t = k->text();
    if (t.isEmpty()) return false;
    // Enter, Escape and Tab can carry a control character as their text. Without this exception
    // the digit test below would swallow them, and the default button, the rejection and the focus
    // move would stop working from this edit.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape ||
        k->key() == Qt::Key_Tab)
      return false;
    return !(t.size() == 1 && t.at(0) >= QChar('1') && t.at(0) <= QChar('9'));
  }
};

}  // namespace

// The model, messages and dialogs are kept by reference and must outlive the dialog. FormCreate
// runs from the body because it needs the mode, index and page already stored.
TFGraphPrim::TFGraphPrim(Model& model, Messages& messages, Dialogs& dialogs, int flagGraphPrim,
                         int graphPrimIndex, int page, std::int32_t background, QWidget* parent)
    : QDialog(parent),
      model_(model),
      messages_(messages),
      dialogs_(dialogs),
      flag_(flagGraphPrim),
      index_(graphPrimIndex),
      page_(page),
      background_(background) {
  setObjectName(QStringLiteral("FGraphPrim"));
  setProperty("helpContext", HelpContext());
  FormCreate();
}

// The order matters: captions are final before the layout measures them, and the sample label has
// its size before drawSample makes an image of that size.
void TFGraphPrim::FormCreate() {
  const bool marker = MarkerMode();
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListBoxVid"));
  lblWidth_ = new QLabel(marker ? QStringLiteral("\"Радиус\":") : QStringLiteral("Толщина:"), this);
  lblWidth_->setObjectName(QStringLiteral("LblWidth"));
  spnWidth_ = new QSpinBox(this);
  spnWidth_->setObjectName(QStringLiteral("SpnEdtWidth"));
  spnWidth_->setRange(1, 9);
  spnWidth_->findChild<QLineEdit*>()->setMaxLength(1);
  // The filter sits on the spin box's inner edit, where the keys arrive, and is a child of the
  // spin box, so it is destroyed with it.
  spnWidth_->findChild<QLineEdit*>()->installEventFilter(new SizeKeyFilter(spnWidth_));
  lblColor_ = new QLabel(QStringLiteral("Цвет:"), this);
  lblColor_->setObjectName(QStringLiteral("LblColor"));
  lblColorView_ = new QLabel(this);
  lblColorView_->setObjectName(QStringLiteral("LblColorView"));
  lblColorView_->setAutoFillBackground(true);
  lblColorView_->setFrameShape(QFrame::Box);
  sbtnColor_ = new QPushButton(QStringLiteral("..."), this);
  sbtnColor_->setObjectName(QStringLiteral("SBtnColor"));
  imgSample_ = new QLabel(this);
  imgSample_->setObjectName(QStringLiteral("ImgSample"));
  imgSample_->setFrameShape(QFrame::Box);
  btnYes_ = new QPushButton(QStringLiteral("Да"), this);
  btnYes_->setObjectName(QStringLiteral("BitBtnYes"));
  btnAll_ = new QPushButton(QStringLiteral("Для всех"), this);
  btnAll_->setObjectName(QStringLiteral("BitBtnAll"));
  btnCancel_ = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel_->setObjectName(QStringLiteral("BitBtnCancel"));
  btnDefault_ = new QPushButton(QStringLiteral("По умолчанию"), this);
  btnDefault_->setObjectName(QStringLiteral("BitBtnDefault"));
  // Enter is "Да" wherever the focus is, Escape rejects ("Отмена");
  // "По умолчанию" is a plain button, so that Enter after typing a size
  // stores the style instead of resetting it.
  for (QPushButton* b : {btnYes_, btnAll_, btnCancel_, btnDefault_}) b->setAutoDefault(false);
  btnYes_->setDefault(true);

  // Items with their pictures.
  const int count = marker ? 7 : 5;
  list_->setIconSize(marker ? QSize(16, 16) : QSize(40, 14));
  for (int code = 0; code < count; ++code) {
    QImage pm(list_->iconSize(), QImage::Format_RGB32);
    if (marker) {
      pm.fill(Qt::white);
      QPainter p(&pm);
      PainterCanvas c(p, CanvasTarget::Screen);
      // The mapping puts the drawing origin in the middle, at (8, 8) of a 16 by 16 icon, so a
      // marker at (0, 0) comes out centred. The painter ends with this block, before the image is
      // converted to a pixmap.
      c.SetScreenMapping(pm.width() / 2, pm.height() / 2);
      RisMarker(c, code, 5, QPoint(0, 0), ColorBlack, &messages_);
    } else {
      RisLineSample(pm, code, 1, ColorBlack, ColorWhite, &messages_);
    }
    list_->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(pm)),
                                       marker ? MarkerCaption(code) : LineCaption(code)));
  }

  // Caption and the sample size.
  int sampleWidth = 49;
  if (marker) {
    setWindowTitle(QStringLiteral("Вид замера"));
  } else {
    setWindowTitle(flag_ >= 10 && flag_ <= 12 ? QStringLiteral("Вид характеристики")
                   : flag_ == GraphPrimTrajectory ? QStringLiteral("Стиль траектории")
                                                  : QStringLiteral("Вид окружности замера"));
    sampleWidth = 199;
  }

  lblWidth_->setBuddy(spnWidth_);
  lblColor_->setBuddy(sbtnColor_);
  AssignDialogAccelerators(this);

  // Layout: the list on the left, size and colour to its right, the sample
  // below them, the buttons in a row at the bottom.
  const QFontMetrics fm(font());
  // The list grows when its longest caption needs it. A marker caption 116 pixels wide gives 116 +
  // 16 + 8 = 140; 140 + 20 exceeds 150, so the list becomes 168 wide. At 125 in total it stays at
  // 150.
  int listWidth = 150;
  const QString longest = marker ? MarkerCaption(3) : LineCaption(4);
  const int longestWidth = fm.horizontalAdvance(longest) + list_->iconSize().width() + 8;
  if (longestWidth + 20 > listWidth) listWidth = longestWidth + 28;
  const int rowH = spnWidth_->sizeHint().height();
  // The height is for seven rows in both modes: with a font 16 pixels high it is 7 * 24 + 6 = 174.
  list_->setGeometry(8, 8, listWidth, 7 * (fm.height() + 8) + 6);
  const int x = list_->geometry().right() + 1 + 8;
  lblWidth_->adjustSize();
  lblColor_->adjustSize();
  const int editX = x + std::max(lblWidth_->width(), lblColor_->width()) + 8;
  lblWidth_->move(x, 8 + (rowH - lblWidth_->height()) / 2);
  spnWidth_->setGeometry(editX, 8, 50, rowH);
  lblColor_->move(x, 16 + rowH + (rowH - lblColor_->height()) / 2);
  lblColorView_->setGeometry(editX, 16 + rowH, 24, rowH);
  sbtnColor_->setGeometry(editX + 30, 16 + rowH, 30, rowH);
  const int sampleTop = 24 + 2 * rowH;
  imgSample_->setGeometry(x, sampleTop, sampleWidth, 49);

  // The four buttons share one width, set by the "По умолчанию" caption: 70 pixels of text keep
  // 90, while 84 give 104.
  int bw = 90;
  const int captionW = fm.horizontalAdvance(btnDefault_->text());
  if (captionW + 16 > bw) bw = captionW + 20;
  const int by = std::max(list_->geometry().bottom(), imgSample_->geometry().bottom()) + 1 + 12;
  int bx = 8;
  for (QPushButton* b : {btnYes_, btnAll_, btnCancel_, btnDefault_}) {
    b->setGeometry(bx, by, bw, b->sizeHint().height());
    bx += bw + 24;
  }
  // After the loop bx is one step past the last button. With width 90 it is 8 + 4 * 114 = 464, so
  // the last button ends at 440 and the window needs 460 with its margin. The sample and the
  // colour button can ask for more.
  int width = std::max(bx - 24 + 20, std::max(imgSample_->geometry().right() + 1 + 20,
                                              sbtnColor_->geometry().right() + 1 + 20));
  MakeFixedDialog(*this);
  setFixedSize(std::max(width, CaptionMinWidth(*this)), by + btnYes_->sizeHint().height() + 12);

  connect(list_, &QListWidget::currentRowChanged, this, &TFGraphPrim::listChanged);
  connect(spnWidth_->findChild<QLineEdit*>(), &QLineEdit::textChanged, this,
          &TFGraphPrim::sizeTextChanged);
  // The arrows, the Up/Down keys and the wheel change the value without
  // touching the edit's text signal.
  connect(spnWidth_, &QSpinBox::valueChanged, this,
          [this](int v) { sizeTextChanged(QString::number(v)); });
  connect(sbtnColor_, &QPushButton::clicked, this, &TFGraphPrim::SBtnColorClick);
  connect(btnYes_, &QPushButton::clicked, this, &TFGraphPrim::BitBtnYesClick);
  connect(btnAll_, &QPushButton::clicked, this, &TFGraphPrim::BitBtnAllClick);
  connect(btnCancel_, &QPushButton::clicked, this, [this] { done(GraphPrimCancel); });
  connect(btnDefault_, &QPushButton::clicked, this, &TFGraphPrim::BitBtnDefaultClick);

  // The signals are already connected, so work_ has to be loaded before the controls are set. The
  // size handler is muted by updating_, which lets a stored size outside 1..9 be shown as 1
  // without changing work_. The list handler needs no muting, because it ignores a row equal to
  // work_.VidStyle.
  loadWorking();
  updating_ = true;
  spnWidth_->setValue(work_.Size >= 1 && work_.Size <= 9 ? work_.Size : 1);
  if (work_.VidStyle < count) list_->setCurrentRow(work_.VidStyle);
  updating_ = false;
  showColor();
  drawSample();
  list_->setFocus();
}

// Picks the source by mode and copies it into work_. Marker mode with an index outside the list
// falls back to style 0, size 3, colour 0. In the stage and trajectory modes such an index leaves
// work_ as it was constructed.
void TFGraphPrim::loadWorking() {
  if (MarkerMode()) {
    const auto recs = pageRecords(model_.Zameri, page_);
    if (index_ >= 0 && static_cast<std::size_t>(index_) < recs.size()) {
      const TZamer* z = recs[static_cast<std::size_t>(index_)];
      work_ = GraphPrimStyle{z->MarkerKind, z->MarkerSize, z->MarkerColor};
    } else {
      work_ = GraphPrimStyle{0, 3, 0};
    }
    return;
  }
  if (flag_ < 20) {
    // The stage lines: main, extended, compressed.
    if (flag_ < 10 || flag_ > 12) {
      messages_.error(QStringLiteral("Неизвестное значение линии характеристики"));
      return;
    }
    TZashita* z = model_.Current();
    if (z && index_ >= 0 && static_cast<std::size_t>(index_) < z->Stupeni.size()) {
      const TBaseStupenData& s = *z->Stupeni[static_cast<std::size_t>(index_)].Stage;
      // The same three flags choose the same three fields in store, so the line read here is the
      // line written back.
      work_ = flag_ == 10 ? s.MainStyle : flag_ == 11 ? s.RasshStyle : s.SgatStyle;
    }
    return;
  }
  if (flag_ == GraphPrimTrajectory) {
    if (index_ >= 0 && static_cast<std::size_t>(index_) < model_.Trajectories.size()) {
      const Trajectory& t = model_.Trajectories[static_cast<std::size_t>(index_)];
      // A trajectory keeps its style and width in wider types than the byte fields of
      // GraphPrimStyle, so both are clamped before the cast: a width of 12 becomes 9 and 0 becomes
      // 1, where a bare cast could wrap.
      work_ = GraphPrimStyle{static_cast<std::uint8_t>(std::clamp(t.Style, 0, int(LineDashDotDot))),
                             static_cast<std::uint8_t>(std::clamp(t.Width, 1, 9)), t.Color};
    }
    return;
  }
  // The circle style is found by page_ alone; index_ plays no part in these modes.
  if (page_ < 0 || page_ >= static_cast<int>(model_.Zameri.ZamerListParams.size())) {
    messages_.error(QStringLiteral("Неизвестное значение PageIndex"));
    work_ = GraphPrimStyle{LineDash, 1, 0};
    return;
  }
  const ZamerListParam& p = model_.Zameri.ZamerListParams[static_cast<std::size_t>(page_)];
  work_ = GraphPrimStyle{p.OkrStyle, p.OkrWidth, p.OkrColor};
}

void TFGraphPrim::showColor() {
  QPalette pal = lblColorView_->palette();
  // The label paints its own background from the Window role because autoFillBackground is on.
  // Changing a copy of its palette leaves the other roles as they are.
  pal.setColor(QPalette::Window, ToQColor(work_.Color));
  lblColorView_->setPalette(pal);
}

// Draws the whole style afresh on an image of the label's size. Markers are centred on the diagram
// background, at (24, 24) for a 49 by 49 label; lines leave the background to RisLineSample.
void TFGraphPrim::drawSample() {
  QImage pm(imgSample_->size(), QImage::Format_RGB32);
  if (MarkerMode()) {
    pm.fill(ToQColor(background_));
    QPainter p(&pm);
    PainterCanvas c(p, CanvasTarget::Screen);
    c.SetScreenMapping(pm.width() / 2, pm.height() / 2);
    c.SetBrush(CanvasBrush{false, background_});
    RisMarker(c, work_.VidStyle, work_.Size, QPoint(0, 0), work_.Color, &messages_);
  } else {
    RisLineSample(pm, work_.VidStyle, work_.Size, work_.Color, background_, &messages_);
  }
  imgSample_->setPixmap(QPixmap::fromImage(pm));
}

void TFGraphPrim::listChanged(int row) {
  // A row of -1 means that no item is current. The equality test also absorbs the signal raised
  // when code selects the row of the style already in work_.
  if (row < 0 || row == work_.VidStyle) return;
  work_.VidStyle = static_cast<std::uint8_t>(row);
  drawSample();
}

void TFGraphPrim::sizeTextChanged(const QString& text) {
  // An emptied edit is a passing state while a size is retyped, so it raises no message and work_
  // keeps the last valid size.
  if (updating_ || text.isEmpty()) return;
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v < 1 || v > 9) {
    messages_.error(QStringLiteral("Неверное значение \"Радиус\":\r") + text + QChar(13) + kRetype);
    return;
  }
  // One typed digit can arrive twice, from the edit's text signal and from the spin box's value
  // signal. The second call finds the size already set and skips the redraw.
  if (v == work_.Size) return;
  work_.Size = static_cast<std::uint8_t>(v);
  drawSample();
}

void TFGraphPrim::SBtnColorClick() {
  const QColor current = ToQColor(work_.Color);
  const std::optional<QColor> c = dialogs_.color(this, current);
  // No value means that the colour choice was cancelled; choosing the same colour again also
  // changes nothing.
  if (!c || *c == current) return;
  work_.Color = FromQColor(*c);
  showColor();
  drawSample();
}

// Writes work_ to the source loadWorking read, or to its whole group when all is true. Changes go
// through Edit on copies, never straight into the model's own records. An unknown flag is reported
// and gives false.
bool TFGraphPrim::store(bool all) {
  // Each store is one undo step; "Да" and "Для всех" of the markers and the
  // stage lines count as a change even when nothing differs.
  if (flag_ == 0) {
    const auto recs = pageRecords(model_.Zameri, page_);
    std::vector<Edit::RecordChange> changes;
    auto put = [&](std::size_t i) {
      Edit::RecordPtr z = Edit::CloneRecord(page_, *recs[i]);
      z->MarkerKind = work_.VidStyle;
      z->MarkerSize = work_.Size;
      z->MarkerColor = work_.Color;
      changes.push_back({i, std::move(z)});
    };
    if (all) {
      for (std::size_t i = 0; i < recs.size(); ++i) put(i);
    } else if (index_ >= 0 && static_cast<std::size_t>(index_) < recs.size()) {
      put(static_cast<std::size_t>(index_));
    }
    // A false result is taken as "nothing differed", and the model is then marked modified by
    // hand, as the rule above asks.
    if (!Edit::SetRecords(model_, page_, std::move(changes), QStringLiteral("вид маркера")))
      Edit::MarkModified(model_);
    return true;
  }
  if (flag_ >= 10 && flag_ <= 12) {
    TZashita* z = model_.Current();
    bool changed = false;
    auto put = [&](std::size_t i) {
      const TBaseStupenData* now = z->Stupeni[i].Stage.get();
      if (!now) return;
      std::unique_ptr<TBaseStupenData> s = Edit::CloneStage(*now);
      GraphPrimStyle& target = flag_ == 10 ? s->MainStyle : flag_ == 11 ? s->RasshStyle : s->SgatStyle;
      target = work_;
      // The |= evaluates its right side each time, so later stages are still written after an
      // earlier one has changed; a short-circuit "or" would skip them.
      changed |= Edit::SetStageSettings(model_, model_.CurZashita, i, *s, z->Fmch);
    };
    if (z) {
      // The group joins the separate stage calls of "Для всех" into one undo step, and it closes
      // before the modified flag is considered below.
      const Edit::Group group(model_, QStringLiteral("вид линии характеристики"));
      if (all) {
        for (std::size_t i = 0; i < z->Stupeni.size(); ++i) put(i);
      } else if (index_ >= 0 && static_cast<std::size_t>(index_) < z->Stupeni.size()) {
        put(static_cast<std::size_t>(index_));
      }
    }
    if (!changed) Edit::MarkModified(model_);
    return true;
  }
  if (flag_ >= 20 && flag_ <= 25) {
    // The settings are copied whole, changed in the copy and handed back whole, so the pages not
    // addressed keep their values.
    Edit::ListSettings after = Edit::ListSettings::Of(model_.Zameri);
    auto& params = after.Params;
    auto put = [this](ZamerListParam& p) {
      p.OkrStyle = work_.VidStyle;
      p.OkrWidth = work_.Size;
      p.OkrColor = work_.Color;
    };
    if (all) {
      for (auto& p : params) put(p);
    } else if (page_ >= 0 && static_cast<std::size_t>(page_) < params.size()) {
      put(params[static_cast<std::size_t>(page_)]);
    }
    if (!Edit::SetListSettings(model_, after, Edit::Change::Coefficients,
                               QStringLiteral("вид окружности")))
      Edit::MarkModified(model_);
    return true;
  }
  if (flag_ == GraphPrimTrajectory) {
    // One trajectory, or with "Для всех" every one, in one step; a style
    // that is already there changes nothing.
    const Edit::Group group(model_, QStringLiteral("стиль траектории"));
    const std::size_t count = model_.Trajectories.size();
    for (std::size_t i = 0; i < count; ++i)
      if (all || static_cast<int>(i) == index_)
        Edit::SetTrajectoryStyle(model_, i, work_.VidStyle, work_.Size, work_.Color);
    return true;
  }
  messages_.error(QStringLiteral("Неизвестное значение FlagGraphPrim!"));
  return false;
}

void TFGraphPrim::BitBtnYesClick() {
  store(false);
  done(GraphPrimYes);
}

void TFGraphPrim::BitBtnAllClick() {
  store(true);
  done(GraphPrimAll);
}

// Resets work_ and the controls but stores nothing; "Да" or "Для всех" is still needed. A marker's
// default shape depends on its page: page 3 gets code 2 and page 5 gets code 6, both with size 3.
// Among lines, the main one is solid, the compressed one dotted, and the extended one and the
// circles dashed.
void TFGraphPrim::BitBtnDefaultClick() {
  if (MarkerMode()) {
    static const std::uint8_t byPage[6] = {0, 0, 1, 2, 4, 6};
    work_.VidStyle = page_ >= 0 && page_ < 6 ? byPage[page_] : 0;
    work_.Size = 3;
  } else if (flag_ == GraphPrimTrajectory) {
    // A trajectory keeps its colour, which tells it from the others.
    work_.VidStyle = LineSolid;
    work_.Size = 1;
  } else {
    work_.VidStyle = flag_ == 10 ? LineSolid : flag_ == 12 ? LineDot : LineDash;
    work_.Size = 1;
  }
  if (flag_ != GraphPrimTrajectory) work_.Color = 0;
  updating_ = true;
  // work_ is changed before the controls, so listChanged sees a row equal to the style and
  // returns. The sample is then drawn once, below, with the whole new style.
  list_->setCurrentRow(work_.VidStyle);
  spnWidth_->setValue(work_.Size);
  updating_ = false;
  showColor();
  drawSample();
}
