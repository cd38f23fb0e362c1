/*
 * Turns a check result into readable text, either one table cell at a time or as a whole CSV. The
 * CSV builder takes its fixed headers and verdict words from the same functions that serve single
 * cells, so the wording agrees, but gives its numbers a decimal comma. Nothing here alters the
 * result or keeps state between calls.
 */
#include "check/proverkatext.h"

#include <QStringList>

#include "core/csv.h"
#include "model/model.h"

namespace {

// A CSV field: quoted when it holds the separator, a quote or a line break
// (CR or LF), its quotes doubled.
QString CsvField(const QString& t) { return CsvQuoteField(t, QLatin1Char(';')); }

// A number of the CSV: the check's form with the decimal comma that
// spreadsheets set up for Russian read as a number.
QString CsvNumber(double v) {
  QString t = CheckNumber(v);
  // 1.20 becomes "1,20". Since fields are separated by ";", the comma needs no quoting, and
  // numbers go into a row without CsvField.
  t.replace(QLatin1Char('.'), QLatin1Char(','));
  return t;
}

}  // namespace

QString CheckFixedHeader(int column) {
  static const char* const names[kCheckFixedColumns] = {"Список", "№", "Метка", "R, Ом",
                                                        "X, Ом", "Z, Ом", "F, град."};
  return column >= 0 && column < kCheckFixedColumns ? QString::fromUtf8(names[column]) : QString();
}

QString CheckPointText(const CheckPoint& p, int column, std::uint8_t flagAT) {
  switch (column) {
    case 0: return ZamerListTitle(p.kind, flagAT);
    case 1: return QString::number(p.index + 1);
    case 2: return p.comment.isEmpty() ? p.label : p.label + QStringLiteral(" ") + p.comment;
    case 3: return CheckNumber(p.R);
    case 4: return CheckNumber(p.X);
    case 5: return CheckNumber(p.Z);
    case 6: return CheckNumber(p.F);
    default: return QString();
  }
}

QString CheckVerdictWord(CheckVerdict v, CheckRule rule) {
  switch (v) {
    case CheckVerdict::Pass:
      return rule == CheckRule::Detune ? QStringLiteral("отстроена") : QStringLiteral("чувствительна");
    case CheckVerdict::Fail:
      return rule == CheckRule::Detune ? QStringLiteral("не отстроена")
                                       : QStringLiteral("не чувствительна");
    case CheckVerdict::NotAssigned: return QStringLiteral("не проверяется");
    // Shares the default branch, so a value outside the enum also reads as not built.
    case CheckVerdict::NotBuilt:
    default: return QStringLiteral("не построена");
  }
}

QString CheckCsvText(const CheckResult& result, std::uint8_t flagAT, const std::vector<int>& rows) {
  // The byte-order mark first, so that spreadsheets read the file as UTF-8;
  // rows end in CR LF. The comment has a column of its own.
  QString out(QChar(0xFEFF));
  QStringList head;
  head << CsvField(CheckFixedHeader(0)) << CsvField(CheckFixedHeader(1)) << CsvField(CheckFixedHeader(2))
       << CsvField(QStringLiteral("Комментарий"));
  // Starts at 3 because the first three columns and the comment are already in. That makes 8
  // fields, and each stage adds 5, so two stages give 18; the data rows must add the same fields
  // in the same order.
  for (int c = 3; c < kCheckFixedColumns; ++c) head << CsvField(CheckFixedHeader(c));
  for (const CheckStage& st : result.stages) {
    const QString n = st.number + QStringLiteral(". ") + st.name;
    head << CsvField(n + QStringLiteral(": вывод")) << CsvField(n + QStringLiteral(": запас, Ом"))
         << CsvField(n + QStringLiteral(": K отс. = |Z| / Z ср.(φ) или K ч. = Z ср.(φ) / |Z|"))
         << CsvField(n + QStringLiteral(": требуется (K отст. или K чувств.)"))
         << CsvField(n + QStringLiteral(": вывод по коэффициенту"));
  }
  out += head.join(QLatin1Char(';')) + QStringLiteral("\r\n");
  for (int r : rows) {
    // The index is not range-checked here: the caller must pass rows that exist in result.points.
    const CheckPoint& p = result.points[std::size_t(r)];
    QStringList f;
    f << CsvField(ZamerListTitle(p.kind, flagAT)) << QString::number(p.index + 1) << CsvField(p.label)
      << CsvField(p.comment) << CsvNumber(p.R) << CsvNumber(p.X) << CsvNumber(p.Z) << CsvNumber(p.F);
    for (std::size_t s = 0; s < result.stages.size(); ++s) {
      const CheckCell& cell = result.Cell(std::size_t(r), s);
      f << CsvField(CheckVerdictWord(cell.verdict, p.rule)) << CsvNumber(cell.margin);
      // Three empty fields stand in for the coefficient, the required value and its verdict,
      // keeping the next stage under its own headers.
      if (cell.verdict == CheckVerdict::NotAssigned) {
        f << QString() << QString() << QString();
        continue;
      }
      // With no known coefficient, the value and verdict stay empty but the required value is
      // still written. A known one with reach 0 means the ray misses the zone, so words replace
      // the number and the verdict still follows.
      const CheckCoef k = result.Coef(std::size_t(r), s);
      if (!k.known)
        f << QString() << CsvNumber(k.required) << QString();
      else
        f << (k.reach > 0 ? CsvNumber(k.value) : QStringLiteral("не охватывает")) << CsvNumber(k.required)
          << CheckVerdictWord(k.pass ? CheckVerdict::Pass : CheckVerdict::Fail, p.rule);
    }
    out += f.join(QLatin1Char(';')) + QStringLiteral("\r\n");
  }
  return out;
}
