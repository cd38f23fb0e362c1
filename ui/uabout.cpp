/*
 * Builds the modal about box without layouts, placing each control from the measured size of those
 * before it. The constructor works from top to bottom: icon, name and version, then the text
 * lines, whose widths fix the panel and through it the dialog and the OK button. Sizes must
 * therefore be final before a neighbour reads them.
 */
#include "ui/uabout.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "ui/accelerators.h"
#include "ui/formgeometry.h"
#include "ui/toolicons.h"

namespace {

constexpr int kMargin = 8;       // left margin of the lines inside the panel
constexpr int kIconSize = 32;

// Sizes the label to its text at once, because the constructor reads its width and bottom edge to
// size the panel.
QLabel* addLine(QWidget* parent, const QString& name, const QString& text, int top) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->adjustSize();
  l->move(kMargin, top);
  return l;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("О программе"));
  setModal(true);

  panel_ = new QFrame(this);
  panel_->setObjectName(QStringLiteral("Panel1"));
  panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel_->move(8, 8);

  auto* icon = new QLabel(panel_);
  icon->setObjectName(QStringLiteral("ProgramIcon"));
  // 32 is one of the sizes MakeToolIcon draws, so at normal screen scaling the picture is not
  // resampled.
  icon->setPixmap(MakeToolIcon(ToolIcon::Program).pixmap(kIconSize, kIconSize));
  icon->setGeometry(kMargin, kMargin, kIconSize, kIconSize);

  auto* product = new QLabel(QStringLiteral("Ламирон"), panel_);
  product->setObjectName(QStringLiteral("ProductName"));
  QFont big = product->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.4);
  product->setFont(big);
  // Must follow setFont: the version line is placed below the bottom edge measured with the
  // enlarged font.
  product->adjustSize();
  product->move(kMargin + kIconSize + 16, kMargin);

  auto* version = new QLabel(QStringLiteral("Версия ") + ProgramVersion(), panel_);
  version->setObjectName(QStringLiteral("Version"));
  version->adjustSize();
  version->move(product->x(), product->geometry().bottom() + 4);

  // Four lines below the name and version; the last one stays empty.
  const int step = QFontMetrics(font()).height() + 4;
  // Starts below whichever reaches lower. The icon ends at 39; if the version ends at 45, the
  // lines start at 59.
  int top = std::max(icon->geometry().bottom(), version->geometry().bottom()) + 14;
  const QLabel* lines[4] = {
      addLine(panel_, QStringLiteral("Comments1"),
              QStringLiteral("Характеристики дистанционных защит и замеры"), top),
      addLine(panel_, QStringLiteral("Comments2"),
              QStringLiteral("на плоскости комплексных сопротивлений R-X"), top + step),
      addLine(panel_, QStringLiteral("Comments3"),
              QStringLiteral("Для инженеров служб релейной защиты и автоматики"), top + 2 * step),
      addLine(panel_, QStringLiteral("Comments4"), QString(), top + 3 * step),
  };

  // The panel is as wide as its longest lower line with equal margins on
  // both sides; the dialog is 25 pixels wider than the panel.
  const QLabel* longest = lines[0];
  for (const QLabel* l : lines)
    if (l->width() > longest->width()) longest = l;
  // The left margin counts twice: a longest line of 260 gives 16 + 260 = 276, and a dialog 301
  // wide. As the panel starts at x 8, 17 pixels remain to its right.
  const int panelWidth = 2 * longest->x() + longest->width();
  const int panelHeight = lines[3]->geometry().bottom() + kMargin;
  panel_->resize(panelWidth, panelHeight);
  const int dialogWidth = panelWidth + 25;

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("OKButton"));
  ok_->setDefault(true);
  // At least 75 wide, but wider if the style or font asks for more.
  ok_->resize(std::max(75, ok_->sizeHint().width()), ok_->sizeHint().height());
  const int okTop = panel_->geometry().bottom() + 12;
  // Halves round up: (300 - 75) / 2 = 112.5 puts the button at 113.
  ok_->move(static_cast<int>(std::lround((dialogWidth - ok_->width()) / 2.0)), okTop);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  AssignDialogAccelerators(this);

  MakeFixedDialog(*this);
  setFixedSize(dialogWidth, okTop + ok_->height() + 12);
  // Centred on the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The available area leaves out task bars and may not start at 0, hence the added x and y. The
    // fixed size must already be set, as width() and height() are read here. Without a screen the
    // position is left alone.
    const QRect s = screen->availableGeometry();
    move(s.x() + (s.width() - width()) / 2, s.y() + (s.height() - height()) / 2);
  }
}
