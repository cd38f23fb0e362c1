#include "check/proverkatext.h"

#include <QStringList>

namespace {

// A CSV field: quoted when it holds the separator, a quote or a line break.
QString CsvField(const QString& t) {
  if (!t.contains(QLatin1Char(';')) && !t.contains(QLatin1Char('"')) && !t.contains(QLatin1Char('\n')))
    return t;
  QString q = t;
  q.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

QString CheckFixedHeader(int column) {
  static const char* const names[kCheckFixedColumns] = {"Список", "№", "Метка", "R, Ом",
                                                        "X, Ом", "Z, Ом", "F, град."};
  return column >= 0 && column < kCheckFixedColumns ? QString::fromUtf8(names[column]) : QString();
}

QString CheckPointText(const CheckPoint& p, int column, std::uint8_t flagAT) {
  switch (column) {
    case 0: return CheckListTitle(p.kind, flagAT);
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
    case CheckVerdict::NotBuilt:
    default: return QStringLiteral("не построена");
  }
}

QString CheckCsvText(const CheckResult& result, std::uint8_t flagAT, const std::vector<int>& rows) {
  QStringList lines;
  QStringList head;
  for (int c = 0; c < kCheckFixedColumns; ++c) head << CsvField(CheckFixedHeader(c));
  for (const CheckStage& st : result.stages) {
    const QString n = st.number + QStringLiteral(". ") + st.name;
    head << CsvField(n + QStringLiteral(": вывод")) << CsvField(n + QStringLiteral(": запас, Ом"))
         << CsvField(n + QStringLiteral(": запас, %"));
  }
  lines << head.join(QLatin1Char(';'));
  for (int r : rows) {
    const CheckPoint& p = result.points[std::size_t(r)];
    QStringList f;
    for (int c = 0; c < kCheckFixedColumns; ++c) f << CsvField(CheckPointText(p, c, flagAT));
    for (std::size_t s = 0; s < result.stages.size(); ++s) {
      const CheckCell& cell = result.Cell(std::size_t(r), s);
      f << CsvField(CheckVerdictWord(cell.verdict, p.rule)) << CheckNumber(cell.margin)
        << CheckNumber(result.MarginPct(std::size_t(r), s));
    }
    lines << f.join(QLatin1Char(';'));
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
