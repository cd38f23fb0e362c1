/*
 * Checks a model against its size limits and words the first excess found as a Russian message.
 * ModelLimitFault goes through protections and their stages, then the measurement lists, then the
 * trajectories, checking each count before visiting the elements. It stops at the first fault, so
 * the order of the checks decides which one is reported.
 */
#include "model/limits.h"

#include "model/model.h"

// The number is substituted into the literal before joining, so a percent sign in `what` is never
// taken for a placeholder. Lengths compared by the callers are QString sizes, in UTF-16 units.
QString TextTooLongText(const QString& what, int limit) {
  return what + QStringLiteral(" длиннее %1 символов.").arg(limit);
}

QString TooManyText(const QString& what, int limit) {
  return what + QStringLiteral(" больше %1.").arg(limit);
}

// An empty result means every limit holds; a value equal to its limit passes.
QString ModelLimitFault(const Model& model) {
  if (model.ZashitaList.size() > std::size_t(MaxProtections))
    return TooManyText(QStringLiteral("Характеристик"), MaxProtections);
  for (std::size_t i = 0; i < model.ZashitaList.size(); ++i) {
    // Protection pointers are dereferenced directly and must be set, whereas a stage slot may be
    // empty.
    const TZashita& z = *model.ZashitaList[i];
    const QString where = QStringLiteral("Характеристика %1: ").arg(i + 1);
    if (z.Name.size() > MaxProtectionNameLength)
      return where + TextTooLongText(QStringLiteral("название"), MaxProtectionNameLength);
    if (z.Stupeni.size() > std::size_t(MaxStagesPerProtection))
      return where + TooManyText(QStringLiteral("ступеней"), MaxStagesPerProtection);
    for (std::size_t j = 0; j < z.Stupeni.size(); ++j) {
      const TBaseStupenData* s = z.Stupeni[j].Stage.get();
      // An empty slot is skipped but still counts toward the stage limit and the numbering.
      if (!s) continue;
      const QString stage = QStringLiteral(" ступени %1").arg(j + 1);
      if (s->Name.size() > MaxStageNameLength)
        return where + TextTooLongText(QStringLiteral("название") + stage, MaxStageNameLength);
      if (s->Comment.size() > MaxStageCommentLength)
        return where + TextTooLongText(QStringLiteral("комментарий") + stage, MaxStageCommentLength);
    }
  }
  const ZamerLists& l = model.Zameri;
  for (int kind = 0; kind < ZamerKindCount; ++kind) {
    const QString list = QStringLiteral("Замеры \"%1\"").arg(ZamerPageCaption(kind));
    const std::size_t n = l.Count(kind);
    if (n > std::size_t(MaxRecordsPerList))
      return list + QStringLiteral(": ") + TooManyText(QStringLiteral("замеров"), MaxRecordsPerList);
    for (std::size_t i = 0; i < n; ++i) {
      const TZamer* z = l.At(kind, i);
      // Skipped records keep their place, so the reported number matches the position in the list.
      if (!z) continue;
      const QString where = list + QStringLiteral(", замер %1: ").arg(i + 1);
      if (z->Comment.size() > MaxZamerCommentLength)
        return where + TextTooLongText(QStringLiteral("комментарий"), MaxZamerCommentLength);
      if (z->PriznakText.size() > MaxPriznakTextLength)
        return where + TextTooLongText(QStringLiteral("признак"), MaxPriznakTextLength);
    }
  }
  if (model.Trajectories.size() > std::size_t(RezMaxTrajectories))
    return TooManyText(QStringLiteral("Траекторий"), RezMaxTrajectories);
  for (std::size_t i = 0; i < model.Trajectories.size(); ++i) {
    const Trajectory& t = model.Trajectories[i];
    const QString where = QStringLiteral("Траектория %1: ").arg(i + 1);
    if (t.Points.size() > std::size_t(RezMaxTrajectoryPoints))
      return where + TooManyText(QStringLiteral("точек"), RezMaxTrajectoryPoints);
    // All source texts share one limit and one message, which names the trajectory but not the
    // field. Channels are appended singly, so each is measured on its own.
    QStringList texts = {t.Name, t.Station, t.Device, t.FileName};
    texts += t.Channels;
    for (const QString& text : texts)
      if (text.size() > MaxTrajectoryTextLength)
        return where + TextTooLongText(QStringLiteral("текст источника"), MaxTrajectoryTextLength);
  }
  return QString();
}
