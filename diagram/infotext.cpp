/*
 * Writes the diagram's source data as text lines: measurement points, then protections, then
 * trajectories. InfoText picks the sections from the settings and hands one shared line list to
 * the section writers, which only append to it. The optional index stores positions in that list,
 * so lines inserted or removed ahead of the points afterwards would make it wrong.
 */
#include "diagram/infotext.h"

#include "core/numtext.h"
#include "diagram/notbuilt.h"
#include "diagram/trajectories.h"
#include "diagram/zameri.h"
#include "model/model.h"
#include "model/stagefields.h"

namespace {

// An empty value (a swing point with no time) is written as empty text.
QString V2(float v) { return IsEmptyValue(v) ? QString() : FormatFixed(v, 7, 2); }

QString DirText(std::uint8_t napr) {
  switch (napr) {
    case NaprForward: return QStringLiteral("вперед");
    case NaprReverse: return QStringLiteral("назад");
    case NaprNonDir: return QStringLiteral("ненапр.");
    // An unknown code is printed as its number, so the stage's line still shows what was stored.
    default: return QStringLiteral("направленность ") + QString::number(napr);
  }
}

void Setting(QStringList& lines, const QString& label, float v) {
  lines << QStringLiteral("      ") + label + QLatin1Char(' ') + FormatSetting(v);
}

}  // namespace

// The number shown is the record's place in its list, not a running count: if record 1 is not
// drawn, records 0 and 2 print as 1 and 3. A null string means "not listed".
QString InfoZamerLine(const Model& model, const DiagramSettings& s, int kind, const QString& prefix,
                      std::size_t i) {
  const TZamer* z = model.Zameri.At(kind, i);
  if (!z || !ZamerIsDrawn(*z)) return QString();
  QString line = (s.Ris.Flags.ZamerPrefix ? prefix : QString()) + QString::number(i + 1);
  if (s.Ris.IZameriIN == 1)
    line += QStringLiteral(". Z=") + V2(z->Z) + QStringLiteral("  F=") + V2(z->Fz);
  else
    line += QStringLiteral(". R=") + V2(z->R) + QStringLiteral("  X=") + V2(z->X);
  // The cast relies on the KindAhK list holding TZamerAhK records.
  if (kind == KindAhK)
    line += QStringLiteral("  t=") + V2(static_cast<const TZamerAhK*>(z)->T);
  line += QStringLiteral("  ") + z->Comment;
  return line;
}

void InfoZameri(const Model& model, const DiagramSettings& s, int kind, const QString& prefix,
                QStringList& lines, std::vector<int>* recordLine) {
  const ZamerLists& zl = model.Zameri;
  const float kzam = zl.ZamerListParams[std::size_t(kind)].Kzam;
  // Kzam is held as the coefficient less one, so a stored 0.25 is printed as 1.25.
  if (s.Ris.Flags.ZamerKzam && kzam > KzamSetThreshold)
    lines << QStringLiteral("Кзам=") + FormatFixed(double(kzam) + 1.0, 5, 3);
  const std::size_t n = zl.Count(kind);
  // Filling with -1 first lets skipped records keep that mark.
  if (recordLine) recordLine->assign(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    QString line = InfoZamerLine(model, s, kind, prefix, i);
    if (line.isNull()) continue;
    // Taken before the append: with 5 lines already present, this record's line is number 5,
    // counted from 0 over the whole list.
    if (recordLine) (*recordLine)[i] = int(lines.size());
    lines << std::move(line);
  }
}

void InfoZashiti(const Model& model, QStringList& lines) {
  for (std::size_t zi = 0; zi < model.ZashitaList.size(); ++zi) {
    const TZashita& z = *model.ZashitaList[zi];
    lines << QString::number(zi + 1) + QStringLiteral(". ") + z.Name;
    lines << QStringLiteral("   F м. ч., град. = ") + FormatSetting(z.Fmch);
    for (std::size_t si = 0; si < z.Stupeni.size(); ++si) {
      const TBaseStupenData* st = z.Stupeni[si].Stage.get();
      // An empty slot prints nothing but keeps its number, so the stages after it are not
      // renumbered.
      if (!st) continue;
      const int kind = KindFromCode(z.Stupeni[si].KindCode);
      // A stage that is not built carries the mark first, where it is seen.
      QString head = QStringLiteral("   ") + (st->Valid ? QString() : NotBuiltMark()) +
                     QStringLiteral("Ступень ") + QString::number(si + 1);
      if (!st->Name.isEmpty()) head += QStringLiteral(" \"") + st->Name + QLatin1Char('"');
      head += QStringLiteral(": ") + ShablonZashitaName(kind) + QStringLiteral(", ") +
              DirText(st->Napr);
      lines << head;
      // The template's settings, then the coefficients; a copy that cannot
      // be drawn carries the same mark on the line of its coefficient.
      const bool noRassh = st->Valid && !st->ValidRassh && st->Krassh > 1.00005f;
      const bool noSgat = st->Valid && !st->ValidSgat && st->Ksgat > 1.00005f;
      // If the stage object's kind disagrees with its slot's code, the fields are requested for
      // kind 0 instead.
      for (const StageField* f : StageShownFields(st->Kind() == kind ? kind : 0)) {
        const bool mark =
            (f->role == StageRole::Rassh && noRassh) || (f->role == StageRole::Sgat && noSgat);
        Setting(lines,
                (mark ? NotBuiltMark() : QString()) +
                    StageFieldCaption(*f, StageFieldUnitSetting(*f, kind, model)),
                f->get(*st));
      }
      if (!st->Comment.isEmpty())
        lines << QStringLiteral("      Комментарий: ") + st->Comment;
    }
  }
}

void InfoText(const Model& model, const DiagramSettings& s, QStringList& lines, InfoTextIndex* index) {
  // Clears results of an earlier call, so lists skipped below read as not listed, with no lines.
  if (index) *index = InfoTextIndex{};
  const NastrRisSettings& r = s.Ris;
  if (r.IZameri) {
    lines << QString() << QStringLiteral("     ЗАМЕРЫ") << QString();
    if (model.FlagAT != FlagATNone && model.Zameri.Exist) {
      struct KindRow {
        int kind;
        bool flag;
      };
      const KindRow rows[] = {
          {model.FlagAT == FlagATATG ? KindNagrATG : KindNagrVL, r.IZNagr},
          {KindSZ, r.IZSZ},
          {KindKZ, r.IZKZ},
          {KindCh, r.IZCh},
          {KindAhK, r.IZAhK},
      };
      const ZamerLists& zl = model.Zameri;
      for (const KindRow& row : rows) {
        // Set before the search for drawn points, so a list that is switched on but has none is
        // still listed, with recordLine left empty.
        if (index) index->listed[std::size_t(row.kind)] = row.flag;
        if (!row.flag) continue;
        bool any = false;
        // Looks ahead for one drawn point, because the title and the coefficient line would
        // otherwise stand over nothing.
        for (std::size_t i = 0; i < zl.Count(row.kind) && !any; ++i) {
          const TZamer* z = zl.At(row.kind, i);
          any = z && ZamerIsDrawn(*z);
        }
        if (!any) continue;
        lines << ZamerListTitle(row.kind) << QString();
        InfoZameri(model, s, row.kind, ZamerPrefix(row.kind), lines,
                   index ? &index->recordLine[std::size_t(row.kind)] : nullptr);
        lines << QString();
      }
    }
  }
  if (r.IHki) {
    lines << QString() << QStringLiteral("     ЗАЩИТЫ") << QString();
    InfoZashiti(model, lines);
  }
  // Runs whichever of the two sections above are switched on.
  InfoTrajectories(model, lines);
}
