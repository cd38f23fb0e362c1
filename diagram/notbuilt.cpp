/*
 * Collects the stages and copies that have no outline. NotBuilt walks the protections in list
 * order and adds one label for each one counted, so the count and the labels stay in step; the
 * summary's methods only format them.
 */
#include "diagram/notbuilt.h"

#include "diagram/hki.h"
#include "model/model.h"

QString NotBuiltMark() { return QStringLiteral("(не построена) "); }

QString NotBuiltSummary::Text() const {
  return count == 0 ? QString() : QStringLiteral("Не построено: ") + QString::number(count);
}

QString NotBuiltSummary::ToolTip() const {
  if (count == 0) return QStringLiteral("Все характеристики построены");
  return QStringLiteral("Не построены: ") + numbers.join(QStringLiteral(", "));
}

NotBuiltSummary NotBuilt(const Model& model) {
  NotBuiltSummary r;
  for (std::size_t zi = 0; zi < model.ZashitaList.size(); ++zi) {
    const TZashita& z = *model.ZashitaList[zi];
    for (std::size_t si = 0; si < z.Stupeni.size(); ++si) {
      const TBaseStupenData* st = z.Stupeni[si].Stage.get();
      const int kind = KindFromCode(z.Stupeni[si].KindCode);
      if (!st || kind == 0) continue;  // not a stage kind that has an outline
      const QString label = HkiLabel(zi, si, z.Stupeni.size());
      if (!st->Valid) {
        ++r.count;
        r.numbers << label;
        // Skips the copies: an unbuilt stage with Krassh 1.2 adds one, not two.
        continue;
      }
      // Uses the same 1.00005 limit as the listing in InfoZashiti; change both together, or marks
      // and count will disagree.
      if (!st->ValidRassh && st->Krassh > 1.00005f) {
        ++r.count;
        r.numbers << label + QStringLiteral(" (расшир.)");
      }
      if (!st->ValidSgat && st->Ksgat > 1.00005f) {
        ++r.count;
        r.numbers << label + QStringLiteral(" (сжат.)");
      }
    }
  }
  return r;
}
