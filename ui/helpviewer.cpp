/*
 * Turns the text of a help file into topics and shows them in a window with a list of titles
 * beside the text. ShowContext drives it: it reads the file anew, parses it, refills the list,
 * picks a row and has that topic rendered as HTML. Later row changes in the list go through the
 * same showTopic. Row n of the list stands for element n of topics_, so the two must be refilled
 * together.
 */
#include "ui/helpviewer.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QListWidget>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <algorithm>
#include <QStringConverter>
#include <QTextBrowser>
#include <QTextStream>

std::vector<HelpTopic> ParseHelpText(const QString& text) {
  std::vector<HelpTopic> topics;
  // Both flags are false until the first header, so lines ahead of it are dropped.
  bool inTopic = false;   // inside a topic that is kept
  bool skipping = false;  // inside a topic with a bad header
  const QStringList lines = text.split(QChar('\n'));
  for (QString line : lines) {
    if (line.endsWith(QChar('\r'))) line.chop(1);
    // Any line that starts with "==" counts as a header, so body text cannot begin that way. "==
    // 120 Printing a report" gives context 120 and the title "Printing a report"; "== 120" alone
    // gives an empty title.
    if (line.startsWith(QStringLiteral("=="))) {
      const QString head = line.mid(2).trimmed();
      const int space = head.indexOf(QChar(' '));
      bool ok = false;
      // The whole first word must be a number: "12a" fails, and its body is skipped up to the next
      // good header.
      const int context = (space < 0 ? head : head.left(space)).toInt(&ok);
      if (!ok) {
        inTopic = false;
        skipping = true;
        continue;
      }
      topics.push_back({context, space < 0 ? QString() : head.mid(space + 1).trimmed(), {}});
      inTopic = true;
      skipping = false;
      continue;
    }
    if (skipping || !inTopic) continue;
    // Taken afresh for each line, because push_back may move the topics and leave an older
    // reference dangling.
    HelpTopic& t = topics.back();
    t.Body += line;
    t.Body += QChar('\n');
  }
  // Blank lines at the end shrink to the single closing line break: "text\n\n\n" becomes "text\n".
  for (HelpTopic& t : topics) {
    while (t.Body.endsWith(QStringLiteral("\n\n"))) t.Body.chop(1);
  }
  return topics;
}

// Walks the body line by line with two pieces of state, the paragraph being gathered and whether a
// list is open. Every change of block must flush the one and close the other first, or the tags
// would nest wrongly. All text is escaped, so markup in a help file shows as written.
QString HelpTopicHtml(const HelpTopic& topic) {
  QString html = QStringLiteral("<h2>") + topic.Title.toHtmlEscaped() + QStringLiteral("</h2>");
  QString paragraph;
  bool inList = false;
  auto flushParagraph = [&] {
    if (!paragraph.isEmpty())
      html += QStringLiteral("<p>") + paragraph.toHtmlEscaped() + QStringLiteral("</p>");
    paragraph.clear();
  };
  auto closeList = [&] {
    if (inList) html += QStringLiteral("</ul>");
    inList = false;
  };
  for (const QString& raw : topic.Body.split(QChar('\n'))) {
    const QString line = raw.trimmed();
    if (line.isEmpty()) {
      flushParagraph();
      closeList();
    } else if (line.startsWith(QStringLiteral("## "))) {
      flushParagraph();
      closeList();
      html += QStringLiteral("<h3>") + line.mid(3).toHtmlEscaped() + QStringLiteral("</h3>");
    } else if (line.startsWith(QStringLiteral("- "))) {
      flushParagraph();
      if (!inList) html += QStringLiteral("<ul>");
      inList = true;
      html += QStringLiteral("<li>") + line.mid(2).toHtmlEscaped() + QStringLiteral("</li>");
    } else {
      // A plain line after an item ends the list and starts a paragraph, so an item cannot run
      // over several lines.
      if (inList) {
        closeList();
      }
      if (!paragraph.isEmpty()) paragraph += QChar(' ');
      paragraph += line;
    }
  }
  // Ends whatever is still open when the body does not finish with a line break.
  flushParagraph();
  closeList();
  return html;
}

THelpViewer::THelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("HelpViewer"));
  setWindowTitle(QStringLiteral("Справка"));
  // The help window never keeps the program alive on its own.
  setAttribute(Qt::WA_QuitOnClose, false);
  splitter_ = new QSplitter(this);
  QSplitter* splitter = splitter_;
  splitter->setObjectName(QStringLiteral("SplitterHelp"));
  splitter->setChildrenCollapsible(false);
  list_ = new QListWidget(splitter);
  list_->setObjectName(QStringLiteral("ListTopics"));
  // Long titles wrap inside the list rather than being cut.
  list_->setWordWrap(true);
  list_->setTextElideMode(Qt::ElideNone);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_ = new QTextBrowser(splitter);
  text_->setObjectName(QStringLiteral("TextHelp"));
  // A click on a link must not replace the topic with another document.
  text_->setOpenLinks(false);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({220, 520});
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);
  // A window of its own, resizable by its frame; Esc closes it.
  setMinimumSize(420, 280);
  resize(760, 520);
  connect(list_, &QListWidget::currentRowChanged, this, &THelpViewer::showTopic);
  new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
}

// When the file cannot be opened, nothing has been touched yet: the topics and text of an earlier
// call stay, and the window is not raised.
bool THelpViewer::ShowContext(const QString& fileName, int context) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QTextStream in(&file);
  in.setEncoding(QStringConverter::Utf8);
  topics_ = ParseHelpText(in.readAll());

  // Refilling the list may change its current row; with signals on, showTopic would run against a
  // half-filled list.
  list_->blockSignals(true);
  list_->clear();
  int row = -1;
  for (std::size_t i = 0; i < topics_.size(); ++i) {
    list_->addItem(topics_[i].Title);
    // The first topic wins when several share a context number.
    if (row < 0 && topics_[i].Context == context) row = static_cast<int>(i);
  }
  if (row < 0 && !topics_.empty()) row = 0;
  list_->blockSignals(false);
  fitTopicList();
  if (row >= 0) {
    list_->setCurrentRow(row);
    // setCurrentRow signals only when the row changes, so the direct call makes sure the new text
    // is shown.
    showTopic(row);
  } else {
    current_ = 0;
    text_->clear();
  }
  show();
  raise();
  activateWindow();
  return true;
}

void THelpViewer::showTopic(int row) {
  // The list reports row -1 when it has no current item.
  if (row < 0 || row >= static_cast<int>(topics_.size())) return;
  current_ = topics_[static_cast<std::size_t>(row)].Context;
  text_->setHtml(HelpTopicHtml(topics_[static_cast<std::size_t>(row)]));
}

void THelpViewer::fitTopicList() {
  // The list is as wide as its longest title needs, up to half the window;
  // titles longer than that wrap.
  const QFontMetrics fm = list_->fontMetrics();
  int widest = 0;
  for (const HelpTopic& t : topics_) widest = std::max(widest, fm.horizontalAdvance(t.Title));
  const int frame = 2 * list_->frameWidth() + list_->verticalScrollBar()->sizeHint().width() +
                    fm.averageCharWidth() * 2;
  const int total = std::max(splitter_->width(), width());
  // With a total of 760, a need of 500 is cut to 380 and a need of 100 is raised to 160. The inner
  // max keeps the upper limit from falling below the lower one, which std::clamp requires.
  const int listWidth = std::clamp(widest + frame, 160, std::max(160, total / 2));
  splitter_->setSizes({listWidth, std::max(1, total - listWidth)});
}
