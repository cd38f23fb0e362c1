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
#include <vector>

#include "core/messages.h"
#include "model/model.h"
#include "ui/dialogs.h"

QColor ToolkitColor(std::int32_t color) {
  if (color < 0) {
    // System colours: the few the program stores, through the palette.
    const QPalette pal = QApplication::palette();
    switch (color & 0xFF) {
      case 5: return pal.color(QPalette::Base);         // window background
      case 8: return pal.color(QPalette::WindowText);   // window text
      case 15: return pal.color(QPalette::Button);      // button face
      default: return pal.color(QPalette::WindowText);
    }
  }
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

std::int32_t ToolkitColorValue(const QColor& c) {
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}

QString MarkerCaption(int code) {
  switch (code) {
    case 0: return QStringLiteral("Круг (точка)");
    case 1: return QStringLiteral("Круг прозрачн.");
    case 2: return QStringLiteral("Квадрат");
    case 3: return QStringLiteral("Квадрат прозрачн.");
    case 4: return QStringLiteral("Крест");
    case 5: return QStringLiteral("Крест диаг.");
    case 6: return QStringLiteral("Снежинка");
    default: return QString();
  }
}

QString LineCaption(int code) {
  switch (code) {
    case 0: return QStringLiteral("Сплошная линия");
    case 1: return QStringLiteral("Штриховая линия");
    case 2: return QStringLiteral("Пунктирная линия");
    case 3: return QStringLiteral("Штрих-пунктирная линия");
    case 4: return QStringLiteral("Штрих-2-пунктирная линия");
    default: return QString();
  }
}

void PaintMarker(QPainter& p, int code, int r, QPoint c, const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(color, 1));
  const QRect box(c.x() - r, c.y() - r, 2 * r, 2 * r);
  const int x = c.x(), y = c.y();
  auto upright = [&] {
    p.drawLine(x, y - r, x, y + r);
    p.drawLine(x - r, y, x + r, y);
  };
  auto diagonal = [&] {
    p.drawLine(x - r, y - r, x + r, y + r);
    p.drawLine(x - r, y + r, x + r, y - r);
  };
  switch (code) {
    case 0: p.setBrush(color); p.drawEllipse(box); break;
    case 1: p.setBrush(Qt::NoBrush); p.drawEllipse(box); break;
    case 2: p.setBrush(color); p.drawRect(box); break;
    case 3: p.setBrush(Qt::NoBrush); p.drawRect(box); break;
    case 4: upright(); break;
    case 5: diagonal(); break;
    case 6: upright(); diagonal(); break;
    default: break;
  }
  p.restore();
}

void PaintLine(QPainter& p, int code, int width, QPoint p1, QPoint p2, const QColor& color) {
  p.save();
  QPen pen(color);
  pen.setWidth(width);
  static const Qt::PenStyle styles[5] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                         Qt::DashDotLine, Qt::DashDotDotLine};
  pen.setStyle(code >= 0 && code < 5 ? styles[code] : Qt::SolidLine);
  p.setPen(pen);
  p.drawLine(p2, p1);
  p.restore();
}

namespace {

const QString kRetype = QStringLiteral("Вводите внимательнее!");

// Records of the list shown on input page 0..5; empty for another page or
// when the lists do not exist.
std::vector<TZamer*> pageRecords(ZamerLists& l, int page) {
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
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Backspace) return false;
    const QString t = k->text();
    if (t.isEmpty()) return false;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape ||
        k->key() == Qt::Key_Tab)
      return false;
    return !(t.size() == 1 && t.at(0) >= QChar('1') && t.at(0) <= QChar('9'));
  }
};

}  // namespace

TFGraphPrim::TFGraphPrim(Model& model, Messages& messages, Dialogs& dialogs, int flagGraphPrim,
                         int graphPrimIndex, int page, const QColor& background, QWidget* parent)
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
  btnDefault_->setDefault(true);
  btnDefault_->setAutoDefault(true);
  for (QPushButton* b : {btnYes_, btnAll_, btnCancel_}) b->setAutoDefault(false);

  // Items with their pictures.
  const int count = marker ? 7 : 5;
  list_->setIconSize(marker ? QSize(16, 16) : QSize(40, 14));
  for (int code = 0; code < count; ++code) {
    QPixmap pm(list_->iconSize());
    pm.fill(Qt::white);
    QPainter p(&pm);
    if (marker)
      PaintMarker(p, code, 5, QPoint(8, 8), Qt::black);
    else
      PaintLine(p, code, 1, QPoint(2, 7), QPoint(38, 7), Qt::black);
    p.end();
    list_->addItem(new QListWidgetItem(QIcon(pm), marker ? MarkerCaption(code) : LineCaption(code)));
  }

  // Caption and the sample size.
  int sampleWidth = 49;
  if (marker) {
    setWindowTitle(QStringLiteral("Вид замера"));
  } else {
    setWindowTitle(flag_ >= 10 && flag_ <= 12 ? QStringLiteral("Вид характеристики")
                                              : QStringLiteral("Вид окружности замера"));
    sampleWidth = 199;
  }

  // Layout: the list on the left, size and colour to its right, the sample
  // below them, the buttons in a row at the bottom.
  const QFontMetrics fm(font());
  int listWidth = 150;
  const QString longest = marker ? MarkerCaption(3) : LineCaption(4);
  const int longestWidth = fm.horizontalAdvance(longest) + list_->iconSize().width() + 8;
  if (longestWidth + 20 > listWidth) listWidth = longestWidth + 28;
  const int rowH = spnWidth_->sizeHint().height();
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

  int bw = 90;
  const int captionW = fm.horizontalAdvance(btnDefault_->text());
  if (captionW + 16 > bw) bw = captionW + 20;
  const int by = std::max(list_->geometry().bottom(), imgSample_->geometry().bottom()) + 1 + 12;
  int bx = 8;
  for (QPushButton* b : {btnYes_, btnAll_, btnCancel_, btnDefault_}) {
    b->setGeometry(bx, by, bw, b->sizeHint().height());
    bx += bw + 24;
  }
  int width = std::max(bx - 24 + 20, std::max(imgSample_->geometry().right() + 1 + 20,
                                              sbtnColor_->geometry().right() + 1 + 20));
  setFixedSize(width, by + btnYes_->sizeHint().height() + 12);

  connect(list_, &QListWidget::currentRowChanged, this, &TFGraphPrim::listChanged);
  connect(spnWidth_->findChild<QLineEdit*>(), &QLineEdit::textChanged, this,
          &TFGraphPrim::sizeTextChanged);
  connect(sbtnColor_, &QPushButton::clicked, this, &TFGraphPrim::SBtnColorClick);
  connect(btnYes_, &QPushButton::clicked, this, &TFGraphPrim::BitBtnYesClick);
  connect(btnAll_, &QPushButton::clicked, this, &TFGraphPrim::BitBtnAllClick);
  connect(btnCancel_, &QPushButton::clicked, this, [this] { done(GraphPrimCancel); });
  connect(btnDefault_, &QPushButton::clicked, this, &TFGraphPrim::BitBtnDefaultClick);

  loadWorking();
  updating_ = true;
  spnWidth_->setValue(work_.Size >= 1 && work_.Size <= 9 ? work_.Size : 1);
  if (work_.VidStyle < count) list_->setCurrentRow(work_.VidStyle);
  updating_ = false;
  showColor();
  drawSample();
  list_->setFocus();
}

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
  if (flag_ >= 10 && flag_ <= 12) {
    TZashita* z = model_.Current();
    if (z && index_ >= 0 && static_cast<std::size_t>(index_) < z->Stupeni.size()) {
      const TBaseStupenData& s = *z->Stupeni[static_cast<std::size_t>(index_)].Stage;
      work_ = flag_ == 10 ? s.MainStyle : flag_ == 11 ? s.RasshStyle : s.SgatStyle;
    }
    return;
  }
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
  pal.setColor(QPalette::Window, ToolkitColor(work_.Color));
  lblColorView_->setPalette(pal);
}

void TFGraphPrim::drawSample() {
  QPixmap pm(imgSample_->size());
  pm.fill(background_);
  QPainter p(&pm);
  const int w = pm.width(), h = pm.height();
  if (MarkerMode())
    PaintMarker(p, work_.VidStyle, work_.Size, QPoint(w / 2, h / 2), ToolkitColor(work_.Color));
  else
    PaintLine(p, work_.VidStyle, work_.Size, QPoint(w / 16, h / 2), QPoint(15 * w / 16, h / 2),
              ToolkitColor(work_.Color));
  p.end();
  imgSample_->setPixmap(pm);
}

void TFGraphPrim::listChanged(int row) {
  if (row < 0 || row == work_.VidStyle) return;
  work_.VidStyle = static_cast<std::uint8_t>(row);
  drawSample();
}

void TFGraphPrim::sizeTextChanged(const QString& text) {
  if (updating_ || text.isEmpty()) return;
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v < 1 || v > 9) {
    messages_.error(QStringLiteral("Неверное значение \"Радиус\":\r") + text + QChar(13) + kRetype);
    return;
  }
  if (v == work_.Size) return;
  work_.Size = static_cast<std::uint8_t>(v);
  drawSample();
}

void TFGraphPrim::SBtnColorClick() {
  const QColor current = ToolkitColor(work_.Color);
  const std::optional<QColor> c = dialogs_.color(this, current);
  if (!c || *c == current) return;
  work_.Color = ToolkitColorValue(*c);
  showColor();
  drawSample();
}

bool TFGraphPrim::store(bool all) {
  if (flag_ == 0) {
    const auto recs = pageRecords(model_.Zameri, page_);
    auto put = [this](TZamer* z) {
      z->MarkerKind = work_.VidStyle;
      z->MarkerSize = work_.Size;
      z->MarkerColor = work_.Color;
    };
    if (all) {
      for (TZamer* z : recs) put(z);
    } else if (index_ >= 0 && static_cast<std::size_t>(index_) < recs.size()) {
      put(recs[static_cast<std::size_t>(index_)]);
    }
    model_.FlagModified = true;
    return true;
  }
  if (flag_ >= 10 && flag_ <= 12) {
    TZashita* z = model_.Current();
    auto put = [this](TBaseStupenData& s) {
      GraphPrimStyle& target = flag_ == 10 ? s.MainStyle : flag_ == 11 ? s.RasshStyle : s.SgatStyle;
      target = work_;
    };
    if (z) {
      if (all) {
        for (auto& e : z->Stupeni)
          if (e.Stage) put(*e.Stage);
      } else if (index_ >= 0 && static_cast<std::size_t>(index_) < z->Stupeni.size()) {
        put(*z->Stupeni[static_cast<std::size_t>(index_)].Stage);
      }
    }
    model_.FlagModified = true;
    return true;
  }
  if (flag_ >= 20 && flag_ <= 25) {
    auto& params = model_.Zameri.ZamerListParams;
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

void TFGraphPrim::BitBtnDefaultClick() {
  if (MarkerMode()) {
    static const std::uint8_t byPage[6] = {0, 0, 1, 2, 4, 6};
    work_.VidStyle = page_ >= 0 && page_ < 6 ? byPage[page_] : 0;
    work_.Size = 3;
  } else {
    work_.VidStyle = flag_ == 10 ? LineSolid : flag_ == 12 ? LineDot : LineDash;
    work_.Size = 1;
  }
  work_.Color = 0;
  updating_ = true;
  list_->setCurrentRow(work_.VidStyle);
  spnWidth_->setValue(work_.Size);
  updating_ = false;
  showColor();
  drawSample();
}
