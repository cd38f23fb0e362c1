#pragma once
// The program's help: a UTF-8 text file of topics, each opened by a line
//   == <context number> <title>
// and shown in a small viewer window at a context number. In a topic's body
// a blank line ends a paragraph, a line "## text" is a subheading, a line
// "- text" is an item of a list; lines starting with "#" before the first
// topic are comments.

#include <QString>
#include <QWidget>
#include <vector>

class QListWidget;
class QSplitter;
class QTextBrowser;

struct HelpTopic {
  int Context = 0;
  QString Title;
  QString Body;  // the body lines as written
};

// The topics of a help file's text, in file order. Headers whose number does
// not parse are skipped with their bodies.
std::vector<HelpTopic> ParseHelpText(const QString& text);
// One topic as HTML for the viewer.
QString HelpTopicHtml(const HelpTopic& topic);

class THelpViewer : public QWidget {
  Q_OBJECT
 public:
  explicit THelpViewer(QWidget* parent = nullptr);

  // Reads `fileName` and shows the topic of `context` (the first topic when
  // the file has none of that number). False when the file cannot be read.
  bool ShowContext(const QString& fileName, int context);
  // Context of the topic shown; 0 when none.
  int CurrentContext() const { return current_; }
  const std::vector<HelpTopic>& Topics() const { return topics_; }

 private:
  void showTopic(int row);
  void fitTopicList();

  QSplitter* splitter_;
  QListWidget* list_;
  QTextBrowser* text_;
  std::vector<HelpTopic> topics_;
  int current_ = 0;
};
