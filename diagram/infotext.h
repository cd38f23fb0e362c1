#pragma once
// The source-data text beside the diagram: the shown measurement points of
// each kind and the listing of the protections with all their settings.

#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <vector>

#include "diagram/risettings.h"
#include "model/zamer.h"

class Model;

// Where the points stand in the text: for each list, the line of each of
// its records, −1 for a record that is not listed; whether the settings
// list the list's points at all (when it has some).
struct InfoTextIndex {
  std::array<std::vector<int>, ZamerKindCount> recordLine;
  std::array<bool, ZamerKindCount> listed{};
};

// Appends the whole text to `lines` (the caller clears them first); with
// `index`, notes the line of every point listed.
void InfoText(const Model& model, const DiagramSettings& s, QStringList& lines,
              InfoTextIndex* index = nullptr);
// Appends the lines of the list of `kind` with its prefix; with
// `recordLine`, notes the line of each record (−1 when not listed).
void InfoZameri(const Model& model, const DiagramSettings& s, int kind, const QString& prefix,
                QStringList& lines, std::vector<int>* recordLine = nullptr);
// The line of record `index` of the list of `kind`, as InfoZameri writes
// it; a null string for a point that is not listed.
QString InfoZamerLine(const Model& model, const DiagramSettings& s, int kind, const QString& prefix,
                      std::size_t index);
// Appends the listing of every protection, stage and setting.
void InfoZashiti(const Model& model, QStringList& lines);
