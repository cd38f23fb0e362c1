#pragma once
// The source-data text beside the diagram: the shown measurement points of
// each kind and the listing of the protections with all their settings.

#include <QString>
#include <QStringList>

#include "diagram/risettings.h"

class Model;

// Appends the whole text to `lines` (the caller clears them first).
void InfoText(const Model& model, const DiagramSettings& s, QStringList& lines);
// Appends the lines of the list of `kind` with its prefix.
void InfoZameri(const Model& model, const DiagramSettings& s, int kind, const QString& prefix,
                QStringList& lines);
// Appends the listing of every protection, stage and setting.
void InfoZashiti(const Model& model, QStringList& lines);
