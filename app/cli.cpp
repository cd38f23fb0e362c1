#include "app/cli.h"

#include <QBuffer>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

#include "app/picture.h"
#include "app/printflow.h"
#include "app/shell.h"
#include "calc/impedance.h"
#include "calc/modeledits.h"
#include "check/proverka.h"
#include "check/proverkatext.h"
#include "core/messages.h"
#include "core/safefile.h"
#include "diagram/printjob.h"
#include "diagram/render.h"
#include "diagram/risettings.h"
#include "geometry/geometry.h"
#include "model/model.h"
#include "model/rezfile.h"
#include "settings/inistore.h"
#include "ui/dialogs.h"
#include "ui/uabout.h"

namespace {

// ---- output -------------------------------------------------------------------

void Write(std::FILE* f, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f);
}

void Out(const QString& text) { Write(stdout, text); }

// A message text on standard error: its lines (joined by character 13 for a
// message box) one to a line.
void Err(QString text) {
  text.replace(QChar(13), QLatin1Char('\n'));
  if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
  // The report so far first, so that a terminal shows both in order.
  std::fflush(stdout);
  Write(stderr, text);
}

// Every message box of the run goes to standard error; a question gets the
// answer that changes nothing (No, Cancel), as nobody is there to answer.
class StderrMessages : public Messages {
 public:
  MsgButton show(MsgKind, const QString& text, int buttons) override {
    Err(text);
    for (int b : {MsgNo, MsgCancel, MsgOk, MsgYes, MsgAll})
      if (buttons & b) return static_cast<MsgButton>(b);
    return MsgOk;
  }
};

bool IsRezName(const QString& name) {
  return QFileInfo(name).suffix().compare(QStringLiteral("rez"), Qt::CaseInsensitive) == 0;
}

// ---- options ------------------------------------------------------------------

struct CliOptions {
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("?"), QStringLiteral("help")},
                          QStringLiteral("Показать эту справку и выйти.")};
  QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                             QStringLiteral("Показать версию программы и выйти.")};
  QCommandLineOption check{
      QStringLiteral("check"),
      QStringLiteral("Проверить отстройку и чувствительность в файлах ФАЙЛ.rez: итог по ступеням и "
                     "спискам и каждое нарушение.")};
  QCommandLineOption csv{QStringLiteral("csv"),
                         QStringLiteral("С --check: записать все ячейки проверки в таблицу CSV, как "
                                        "«Экспорт в CSV...» панели проверки."),
                         QStringLiteral("ФАЙЛ.csv")};
  QCommandLineOption pdf{QStringLiteral("pdf"),
                         QStringLiteral("Напечатать ФАЙЛ.rez в ФАЙЛ.pdf по настройкам печати "
                                        "(пары имён: ФАЙЛ.rez ФАЙЛ.pdf ...).")};
  QCommandLineOption png{QStringLiteral("png"),
                         QStringLiteral("Сохранить диаграмму ФАЙЛ.rez в ФАЙЛ.png по настройкам "
                                        "диаграммы (пары имён: ФАЙЛ.rez ФАЙЛ.png ...).")};
  QCommandLineOption size{QStringLiteral("size"),
                          QStringLiteral("С --png: размер картинки в точках, по умолчанию 1920x1080."),
                          QStringLiteral("ШxВ"), QStringLiteral("1920x1080")};
  QCommandLineOption settings{QStringLiteral("settings"),
                              QStringLiteral("Файл настроек вместо файла настроек программы "
                                             "(если его нет — настройки по умолчанию). Он только "
                                             "читается."),
                              QStringLiteral("ФАЙЛ.ini")};

  std::vector<const QCommandLineOption*> all() const {
    return {&help, &version, &check, &csv, &pdf, &png, &size, &settings};
  }
};

QString OptionNames(const QCommandLineOption& o) {
  QStringList names;
  for (const QString& n : o.names()) names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
  QString t = names.join(QStringLiteral(", "));
  if (!o.valueName().isEmpty()) t += QLatin1Char(' ') + o.valueName();
  return t;
}

// A size "ШxВ" (an "x", "X", "х" or "*" between), both sides 1 to 16384.
bool ParseSize(const QString& text, QSize& size) {
  static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,5})\\s*[xXхХ*]\\s*(\\d{1,5})\\s*$"));
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return false;
  const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  size = QSize(w, h);
  return true;
}

// ---- one results file ---------------------------------------------------------

// The settings of the run: the settings file, only read.
struct RunSettings {
  std::unique_ptr<IniStore> ini;
  Model start;  // the offset units of the settings file
  DiagramSettings diagram;
};

// Opens `fileName` into `model` as "Открыть..." does and brings it to where
// the diagram window shows it after "Диаграмма" of the input window: the
// outlines built, the points computed with the file's own coefficients and
// scheme. False, with the open dialog's message on standard error, when the
// file cannot be read.
bool OpenAndCalculate(const QString& fileName, const RunSettings& rs, Model& model, Messages& msg) {
  model.SmeshEllipse = rs.start.SmeshEllipse;
  model.SmeshPDE = rs.start.SmeshPDE;
  model.SmeshPDEb = rs.start.SmeshPDEb;
  model.SmeshMicro = rs.start.SmeshMicro;
  model.NastrHkaRemember = rs.start.NastrHkaRemember;
  model.ProgDir = rs.start.ProgDir;
  model.IniFileName = rs.start.IniFileName;
  RezData data;
  QString error;
  if (!LoadRezData(fileName, data, error)) {
    Err(error);
    return false;
  }
  ApplyRezData(model, std::move(data));
  model.RezFileName = fileName;
  model.FlagModified = false;
  CalcHkiGeometry(model, msg);
  if (model.FlagAT != FlagATNone) {
    ModelCalcEdits edits(model);
    CalculateAll(model, edits, msg);
  }
  return true;
}

// ---- the check ----------------------------------------------------------------

// Appends `text` padded with spaces to `width`, on the left for numbers.
void AppendCell(QString& out, const QString& text, int width, bool right) {
  static const QString spaces(256, QLatin1Char(' '));
  qsizetype pad = std::max<qsizetype>(0, width - text.size());
  if (!right) out.append(text);
  while (pad > 0) {
    const qsizetype n = std::min(pad, spaces.size());
    out.append(QStringView(spaces).left(n));
    pad -= n;
  }
  if (right) out.append(text);
}

// The report of one file: the summary per stage and per list, then every
// failing cell as a plain text table (columns padded to their widest cell,
// two spaces apart, numbers to the right). `failed` gets whether a cell
// fails.
QString CheckReport(const QString& fileName, const Model& model, const CheckResult& res, bool& failed) {
  QString out = QStringLiteral("Файл: ") + fileName + QLatin1Char('\n');
  failed = false;
  if (res.stages.empty() && res.points.empty())
    return out + QStringLiteral("  Нет точек или ступеней для проверки\n\n");

  out += QStringLiteral("Ступени:\n");
  if (res.stages.empty()) out += QStringLiteral("  нет ступеней\n");
  for (std::size_t s = 0; s < res.stages.size(); ++s) {
    const CheckStage& st = res.stages[s];
    const CheckSummary& sum = res.perStage[s];
    QStringList words;
    if (!st.built) words << QStringLiteral("не построена");
    if (!sum.DetuneText().isEmpty()) words << sum.DetuneText();
    if (!sum.SensText().isEmpty()) words << sum.SensText();
    if (words.isEmpty()) words << QStringLiteral("не проверялась");
    out += QStringLiteral("  ") + st.number + QStringLiteral(". ") + st.name + QStringLiteral(": ") +
           words.join(QStringLiteral(", ")) + QLatin1Char('\n');
  }
  out += QStringLiteral("Списки:\n");
  int lists = 0;
  for (int kind = 0; kind < ZamerKindCount; ++kind) {
    const CheckSummary& sum = res.perList[std::size_t(kind)];
    const QString t = RuleOf(kind) == CheckRule::Detune ? sum.DetuneText() : sum.SensText();
    if (t.isEmpty()) continue;
    ++lists;
    out += QStringLiteral("  ") + ZamerListTitle(kind, model.FlagAT) + QStringLiteral(": ") + t + QLatin1Char('\n');
  }
  if (lists == 0) out += QStringLiteral("  нет проверенных точек\n");

  // The failing cells, point by point; a point's own columns are made once.
  constexpr int kColumns = kCheckFixedColumns + 4;
  struct Row {
    std::size_t point, stage;
  };
  std::vector<Row> rows;
  std::vector<std::array<QString, kCheckFixedColumns>> pointTexts(res.points.size());
  std::array<int, kColumns> width{};
  QStringList head;
  for (int c = 0; c < kCheckFixedColumns; ++c) head << CheckFixedHeader(c);
  head << QStringLiteral("Ступень") << QStringLiteral("Вывод") << QStringLiteral("Запас, Ом")
       << QStringLiteral("K отс. / K ч. (треб.)");
  for (int c = 0; c < kColumns; ++c) width[std::size_t(c)] = int(head[c].size());
  auto widen = [&width](int c, const QString& t) {
    width[std::size_t(c)] = std::max(width[std::size_t(c)], int(t.size()));
  };
  // The cells lie stage by stage: gone through in that order, then put in
  // the order of the points.
  const std::size_t np = res.points.size();
  for (std::size_t s = 0; s < res.stages.size(); ++s)
    for (std::size_t p = 0; p < np; ++p)
      if (res.Cell(p, s).verdict == CheckVerdict::Fail) rows.push_back({p, s});
  std::sort(rows.begin(), rows.end(),
            [](const Row& a, const Row& b) { return a.point != b.point ? a.point < b.point : a.stage < b.stage; });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    widen(kCheckFixedColumns, res.stages[r.stage].number);
    if (i > 0 && rows[i - 1].point == r.point) continue;
    for (int c = 0; c < kCheckFixedColumns; ++c) {
      pointTexts[r.point][std::size_t(c)] = CheckPointText(res.points[r.point], c, model.FlagAT);
      widen(c, pointTexts[r.point][std::size_t(c)]);
    }
  }
  if (rows.empty()) return out + QStringLiteral("Нарушений нет\n\n");
  failed = true;

  const QString failWord[2] = {CheckVerdictWord(CheckVerdict::Fail, CheckRule::Detune),
                               CheckVerdictWord(CheckVerdict::Fail, CheckRule::Sensitive)};
  std::vector<std::array<QString, 2>> cellTexts(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    // The coefficient along the ray through the point, with the value the
    // stage requires.
    const CheckCoef k = res.Coef(r.point, r.stage);
    QString coef;
    if (k.known)
      coef = k.reach > 0 ? CheckNumber(k.value) + QStringLiteral(" (") + CheckNumber(k.required) + QLatin1Char(')')
                         : QStringLiteral("не охватывает");
    cellTexts[i] = {CheckNumber(res.Cell(r.point, r.stage).margin), coef};
    for (int k = 0; k < 2; ++k) widen(kCheckFixedColumns + 2 + k, cellTexts[i][std::size_t(k)]);
    widen(kCheckFixedColumns + 1, failWord[res.points[r.point].rule == CheckRule::Detune ? 0 : 1]);
  }
  static constexpr bool right[kColumns] = {false, true, false, true, true, true, true, false, false, true, false};
  out += QStringLiteral("Нарушения: %1\n").arg(rows.size());
  out.reserve(out.size() + qsizetype(rows.size() + 2) *
                               (std::accumulate(width.begin(), width.end(), 0) + 2 * kColumns + 2));
  auto line = [&](auto cell) {
    out += QStringLiteral("  ");
    for (int c = 0; c < kColumns; ++c) {
      const QString& t = cell(c);
      // No padding after the last column.
      if (c + 1 == kColumns)
        AppendCell(out, t, right[c] ? width[std::size_t(c)] : 0, right[c]);
      else
        AppendCell(out, t, width[std::size_t(c)], right[c]);
      if (c + 1 < kColumns) out += QStringLiteral("  ");
    }
    while (out.endsWith(QLatin1Char(' '))) out.chop(1);
    out += QLatin1Char('\n');
  };
  line([&](int c) -> const QString& { return head[c]; });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    line([&](int c) -> const QString& {
      if (c < kCheckFixedColumns) return pointTexts[r.point][std::size_t(c)];
      if (c == kCheckFixedColumns) return res.stages[r.stage].number;
      if (c == kCheckFixedColumns + 1) return failWord[res.points[r.point].rule == CheckRule::Detune ? 0 : 1];
      return cellTexts[i][std::size_t(c - kCheckFixedColumns - 2)];
    });
  }
  out += QLatin1Char('\n');
  return out;
}

int RunCheck(const QStringList& files, const QString& csvName, const RunSettings& rs, Messages& msg) {
  int status = CliOk;
  QStringList csvBlocks;
  for (const QString& name : files) {
    Model model;
    if (!OpenAndCalculate(name, rs, model, msg)) {
      status = CliError;
      continue;
    }
    const CheckResult res = ::RunCheck(model);
    bool failed = false;
    Out(CheckReport(name, model, res, failed));
    if (failed && status == CliOk) status = CliFailed;
    if (!csvName.isEmpty()) {
      std::vector<int> rows(res.points.size());
      for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = int(i);
      QString block = CheckCsvText(res, model.FlagAT, rows);
      // Several files: each table under a line naming its file, the
      // byte-order mark once at the start of the file.
      if (block.startsWith(QChar(0xFEFF))) block.remove(0, 1);
      if (files.size() > 1) block = QStringLiteral("Файл;") + name + QStringLiteral("\r\n") + block;
      csvBlocks << block;
    }
  }
  // Written whole through a temporary file, or not at all, as the panel's
  // export writes it.
  QString reason;
  if (!csvName.isEmpty() && !SafeWriteFile(csvName, (QChar(0xFEFF) + csvBlocks.join(QStringLiteral("\r\n"))).toUtf8(), &reason)) {
    Err(SaveFailureText(csvName, reason));
    status = CliError;
  }
  return status;
}

// ---- the print job and the picture --------------------------------------------

bool WritePdf(const QString& rezName, const QString& pdfName, const RunSettings& rs, Messages& msg) {
  Model model;
  if (!OpenAndCalculate(rezName, rs, model, msg)) return false;
  QtDialogs dialogs;  // never shown: the flow's PDF needs no dialog
  TPrintFlow flow(model, rs.diagram, msg, dialogs);
  QString error;
  if (flow.WritePdf(PrintFromDiagram, pdfName, error)) return true;
  Err(error);
  return false;
}

bool WritePng(const QString& rezName, const QString& pngName, QSize size, const RunSettings& rs,
              Messages& msg) {
  Model model;
  if (!OpenAndCalculate(rezName, rs, model, msg)) return false;
  DiagramState st;
  PrepareDiagramState(st, model, size);
  const QImage image = RenderDiagramImage(size, st, model, rs.diagram, &msg);
  // PNG whatever the name's extension, encoded whole before the file is
  // written.
  QByteArray bytes;
  QBuffer buf(&bytes);
  QString reason;
  if (image.isNull() || !buf.open(QIODevice::WriteOnly) || !image.save(&buf, "PNG")) {
    Err(PictureWriteErrorText(pngName));
    return false;
  }
  if (!SafeWriteFile(pngName, bytes, &reason)) {
    Err(PictureWriteErrorText(pngName, reason));
    return false;
  }
  return true;
}

// Qt's own diagnostics (a font not found, a platform without windows) are
// not the program's output.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) Err(text);
}

}  // namespace

bool IsCliRun(int argc, char** argv) {
  // Any long option (a wrong one gets its message) or a short one of ours;
  // Qt's own single-dash options ("-platform", "-style") stay the windows'.
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    const QByteArray a(argv[i]);
    if (a.startsWith("--") || a == "-h" || a == "-v" || a == "-?") return true;
  }
  return false;
}

bool CliNeedsGui(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    const QByteArray a(argv[i]);
    if (a == "--pdf" || a == "--png") return true;
  }
  return false;
}

void PrepareCliRun() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietHandler);
}

QString CliHelpText() {
  const CliOptions o;
  QString t = QStringLiteral(
      "Использование:\n"
      "  movarex [ФАЙЛ.rez]\n"
      "      открыть файл результатов в окнах программы\n"
      "  movarex --check [--csv ФАЙЛ.csv] ФАЙЛ.rez...\n"
      "      проверить отстройку и чувствительность\n"
      "  movarex --pdf ФАЙЛ.rez ФАЙЛ.pdf [ФАЙЛ.rez ФАЙЛ.pdf...]\n"
      "      напечатать в PDF\n"
      "  movarex --png [--size ШxВ] ФАЙЛ.rez ФАЙЛ.png [ФАЙЛ.rez ФАЙЛ.png...]\n"
      "      сохранить картинку диаграммы\n"
      "\n"
      "Параметры:\n");
  QStringList names;
  int width = 0;
  for (const QCommandLineOption* opt : o.all()) {
    names << OptionNames(*opt);
    width = std::max(width, int(names.back().size()));
  }
  // Descriptions broken at words to fit 79 columns beside the names.
  const auto all = o.all();
  const int indent = width + 4, room = std::max(20, 79 - indent);
  for (std::size_t i = 0; i < all.size(); ++i) {
    QString line = QStringLiteral("  ") + names[int(i)].leftJustified(width) + QStringLiteral("  ");
    int used = 0;
    for (const QString& word : all[i]->description().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      if (used > 0 && used + 1 + word.size() > room) {
        t += line + QLatin1Char('\n');
        line = QString(indent, QLatin1Char(' '));
        used = 0;
      }
      if (used > 0) line += QLatin1Char(' '), ++used;
      line += word;
      used += int(word.size());
    }
    t += line + QLatin1Char('\n');
  }
  t += QStringLiteral(
      "\n"
      "Файлы считаются как в окнах: характеристики строятся, замеры рассчитываются с\n"
      "коэффициентами и схемой из файла. Настройки берутся из файла настроек программы\n"
      "(или --settings) и не записываются.\n"
      "\n"
      "Код завершения: 0 — все проверенные ячейки в норме и все файлы записаны;\n"
      "1 — есть нарушение отстройки или чувствительности; 2 — файл не прочитан или не\n"
      "записан, или параметр задан неверно (остальные файлы всё равно обрабатываются).\n");
  return t;
}

int RunCli(const QStringList& args) {
  const CliOptions o;
  QCommandLineParser parser;
  for (const QCommandLineOption* opt : o.all()) parser.addOption(*opt);
  if (!parser.parse(args)) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
      const QString name = unknown.first();
      Err(QStringLiteral("Неизвестный параметр: ") +
          (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name +
          QStringLiteral("\nСписок параметров: movarex --help"));
    } else {
      // The only other fault of the parser: an option without its value.
      static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
      const QRegularExpressionMatch m = quoted.match(parser.errorText());
      Err(QStringLiteral("Не задано значение параметра ") + (m.hasMatch() ? m.captured(1) : QString()) +
          QStringLiteral("\nСписок параметров: movarex --help"));
    }
    return CliError;
  }
  if (parser.isSet(o.help)) {
    Out(CliHelpText());
    return CliOk;
  }
  if (parser.isSet(o.version)) {
    Out(QStringLiteral("movarex ") + ProgramVersion() + QLatin1Char('\n'));
    return CliOk;
  }

  auto argError = [](const QString& text) {
    Err(text + QStringLiteral("\nСписок параметров: movarex --help"));
    return CliError;
  };
  const int modes = int(parser.isSet(o.check)) + int(parser.isSet(o.pdf)) + int(parser.isSet(o.png));
  if (modes == 0) return argError(QStringLiteral("Не задана команда: --check, --pdf или --png."));
  if (modes > 1) return argError(QStringLiteral("Команды --check, --pdf и --png задаются по одной."));
  if (parser.isSet(o.csv) && !parser.isSet(o.check))
    return argError(QStringLiteral("Параметр --csv задаётся только с --check."));
  if (parser.isSet(o.size) && !parser.isSet(o.png))
    return argError(QStringLiteral("Параметр --size задаётся только с --png."));
  QSize size;
  if (!ParseSize(parser.value(o.size), size))
    return argError(QStringLiteral("Неверный размер картинки: ") + parser.value(o.size) +
                    QStringLiteral(" (нужно ШИРИНАxВЫСОТА, например 1920x1080)."));
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty()) return argError(QStringLiteral("Не заданы файлы результатов."));
  if (!parser.isSet(o.check) && files.size() % 2 != 0)
    return argError(QStringLiteral("После --pdf и --png имена идут парами: ФАЙЛ.rez и файл, в который "
                                   "он выводится."));

  // An output never replaces a results file: "--png a.rez b.rez" with the
  // picture's name forgotten would destroy b.rez.
  QStringList inputs, outputs;
  if (parser.isSet(o.csv)) outputs << parser.value(o.csv);
  for (int i = 0; i < files.size(); ++i)
    (parser.isSet(o.check) || i % 2 == 0 ? inputs : outputs) << files[i];
  for (const QString& out : outputs)
    if (IsRezName(out) || inputs.contains(out) ||
        (QFileInfo::exists(out) && std::any_of(inputs.begin(), inputs.end(), [&out](const QString& in) {
           return QFileInfo(in).canonicalFilePath() == QFileInfo(out).canonicalFilePath();
         })))
      return argError(QStringLiteral("Файл ") + out +
                      QStringLiteral(" не будет записан: это файл результатов, а не вывод."));

  StderrMessages msg;
  RunSettings rs;
  // The program's settings file, as the windows read it; never written here.
  const QString program = QCoreApplication::applicationFilePath();
  rs.start.ProgDir = QFileInfo(program).absolutePath();
  rs.start.IniFileName =
      parser.isSet(o.settings)
          ? parser.value(o.settings)
          : IniFileNameFor(program, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
  rs.ini = std::make_unique<IniStore>(rs.start.IniFileName, &msg);
  ReadStartSettings(*rs.ini, rs.start, rs.diagram);
  // What the diagram window reads when it is made.
  ReadRisSettings(*rs.ini, rs.diagram);

  if (parser.isSet(o.check)) return RunCheck(files, parser.value(o.csv), rs, msg);

  int status = CliOk;
  for (int i = 0; i + 1 < files.size(); i += 2) {
    const bool ok = parser.isSet(o.pdf) ? WritePdf(files[i], files[i + 1], rs, msg)
                                        : WritePng(files[i], files[i + 1], size, rs, msg);
    if (!ok) status = CliError;
  }
  return status;
}
