#pragma once
// Stages and copies whose outline could not be built: the mark the listing
// puts before them and the count with the numbers for the diagram window's
// status bar.

#include <QString>
#include <QStringList>
#include <cstddef>

class Model;

// The mark at the start of the line of a stage or copy that is not built.
QString NotBuiltMark();

struct NotBuiltSummary {
  int count = 0;        // stages and copies not built
  QStringList numbers;  // "2", "3.1", "1 (сжат.)" in list order
  // Status bar text ("Не построено: 2"), empty when every outline is built.
  QString Text() const;
  // Tooltip: what is not built, one number after another.
  QString ToolTip() const;
};

// Every stage of kind 1..3 with Valid 0 counts once (its copies with it);
// of a built stage, each extended or compressed copy that is drawn (its
// coefficient above 1) and has no zone counts on its own.
NotBuiltSummary NotBuilt(const Model& model);
