#include "settings/inistore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <climits>
#include <cstdint>
#include <QTemporaryFile>

#include "core/messages.h"

namespace {

constexpr int MaxStringLength = 2047;

// The file as lines; a missing or unreadable file has none.
QStringList readLines(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = f.readAll();
  QString text = QString::fromUtf8(data);
  text.remove(QChar('\r'));
  return text.split(QChar('\n'));
}

// "[name]" -> name, or a null string for any other line.
QString sectionOf(const QString& line) {
  const QString t = line.trimmed();
  if (t.size() >= 2 && t.startsWith(QChar('[')) && t.endsWith(QChar(']')))
    return t.mid(1, t.size() - 2).trimmed();
  return QString();
}

bool sameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Parses an integer the way the settings file stores it; false when the text
// is not one.
bool parseInteger(const QString& text, int* out) {
  const QString t = text.trimmed();
  bool ok = false;
  qlonglong v = 0;
  if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
    // Hexadecimal values may stand for negative colours (0xFFFFFFFF == -1).
    const qulonglong u = t.mid(2).toULongLong(&ok, 16);
    if (!ok || u > 0xFFFFFFFFull) return false;
    v = static_cast<qlonglong>(static_cast<qint32>(static_cast<quint32>(u)));
  } else {
    v = t.toLongLong(&ok, 10);
    if (!ok || v < INT_MIN || v > INT_MAX) return false;
  }
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

IniStore::IniStore(QString fileName, Messages* messages)
    : file_(std::move(fileName)), messages_(messages) {}

bool IniStore::lookup(const QString& section, const QString& key, QString* value) const {
  const QStringList lines = readLines(file_);
  bool inSection = false;
  for (const QString& line : lines) {
    const QString sec = sectionOf(line);
    if (!sec.isNull()) {
      inSection = sameName(sec, section);
      continue;
    }
    if (!inSection) continue;
    const int eq = line.indexOf(QChar('='));
    if (eq <= 0) continue;
    if (!sameName(line.left(eq).trimmed(), key)) continue;
    *value = line.mid(eq + 1).trimmed().left(MaxStringLength);
    return true;
  }
  return false;
}

int IniStore::IniReadInteger(const QString& section, const QString& key, int def) const {
  QString text;
  int v = 0;
  if (lookup(section, key, &text) && parseInteger(text, &v)) return v;
  return def;
}

bool IniStore::IniReadBool(const QString& section, const QString& key, bool def) const {
  return IniReadInteger(section, key, def ? 1 : 0) != 0;
}

QString IniStore::IniReadString(const QString& section, const QString& key,
                                const QString& def) const {
  QString text;
  return lookup(section, key, &text) ? text : def.left(MaxStringLength);
}

QString IniStore::WriteErrorText(const QString& fileName) {
  return QStringLiteral("Ошибка записи в файл настроек\r") + fileName;
}

bool IniStore::write(const QString& section, const QString& key, const QString& value) {
  QStringList lines = readLines(file_);
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  // The value lives on one line: a line break would start a new key.
  QString v = value.left(MaxStringLength);
  v.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
  const QString entry = key + QChar('=') + v;

  int sectionLine = -1;
  int lastInSection = -1;
  bool done = false;
  bool inSection = false;
  for (int i = 0; i < lines.size() && !done; ++i) {
    const QString sec = sectionOf(lines[i]);
    if (!sec.isNull()) {
      if (inSection) break;
      inSection = sameName(sec, section);
      if (inSection) sectionLine = lastInSection = i;
      continue;
    }
    if (!inSection) continue;
    if (!lines[i].trimmed().isEmpty()) lastInSection = i;
    const int eq = lines[i].indexOf(QChar('='));
    if (eq > 0 && sameName(lines[i].left(eq).trimmed(), key)) {
      lines[i] = entry;
      done = true;
    }
  }
  if (!done) {
    if (sectionLine < 0) {
      if (!lines.isEmpty()) lines << QString();
      lines << QChar('[') + section + QChar(']') << entry;
    } else {
      lines.insert(lastInSection + 1, entry);
    }
  }

  // Write through a temporary file and rename, so a failure half-way never
  // leaves a truncated settings file behind.
  QSaveFile out(file_);
  out.setDirectWriteFallback(true);
  bool ok = out.open(QIODevice::WriteOnly);
  if (ok) {
    const QByteArray data = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    ok = out.write(data) == data.size() && out.commit();
  }
  if (!ok && messages_) messages_->error(WriteErrorText(QDir::toNativeSeparators(file_)));
  return ok;
}

bool IniStore::IniWriteInteger(const QString& section, const QString& key, int value) {
  return write(section, key, QString::number(value));
}

bool IniStore::IniWriteBool(const QString& section, const QString& key, bool value) {
  return write(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniStore::IniWriteString(const QString& section, const QString& key, const QString& value) {
  return write(section, key, value);
}

FormRect IniReadForm(const IniStore& ini, const QString& section, const QString& prefix,
                     int defLeft, int defTop, int defHeight, int defWidth) {
  FormRect r;
  r.Left = ini.IniReadInteger(section, prefix + QStringLiteral("Left"), defLeft);
  r.Top = ini.IniReadInteger(section, prefix + QStringLiteral("Top"), defTop);
  r.Height = ini.IniReadInteger(section, prefix + QStringLiteral("Height"), defHeight);
  r.Width = ini.IniReadInteger(section, prefix + QStringLiteral("Width"), defWidth);
  return r;
}

void IniWriteForm(IniStore& ini, const QString& section, const QString& prefix, const FormRect& r) {
  // Stop after the first failure: one report per failed write is enough.
  ini.IniWriteInteger(section, prefix + QStringLiteral("Left"), r.Left) &&
      ini.IniWriteInteger(section, prefix + QStringLiteral("Top"), r.Top) &&
      ini.IniWriteInteger(section, prefix + QStringLiteral("Height"), r.Height) &&
      ini.IniWriteInteger(section, prefix + QStringLiteral("Width"), r.Width);
}

FormRect FitFormToScreen(FormRect r, int W, int H, int heightDivisor, int widthDivisor,
                         int defLeft, int defTop, int defHeight, int defWidth) {
  if (heightDivisor == 0) heightDivisor = 1;
  if (widthDivisor == 0) widthDivisor = 1;
  // The sums are worked in 64 bits: stored values near the integer limit
  // must reach past the screen, not wrap around to a small number.
  auto past = [](int extent, int a, int b) {
    return std::int64_t{extent} < std::int64_t{a} + std::int64_t{b};
  };
  if (r.Left < 0) r.Left = defLeft;
  if (past(W, r.Left, r.Width)) r.Left = defLeft;
  if (r.Top < 0) r.Top = defTop;
  if (past(H, r.Top, r.Height)) r.Top = defTop;
  if (r.Height < H / heightDivisor) r.Height = defHeight;
  if (past(H, r.Top, r.Height)) r.Height = defHeight;
  if (r.Width < W / widthDivisor) r.Width = defWidth;
  if (past(W, r.Left, r.Width)) r.Width = defWidth;
  return r;
}

FontSpec IniReadFont(const IniStore& ini, const QString& section, const QString& prefix) {
  const FontSpec d;
  FontSpec f;
  f.Charset = ini.IniReadInteger(section, prefix + QStringLiteral("Charset"), d.Charset);
  f.Color = ini.IniReadInteger(section, prefix + QStringLiteral("Color"), d.Color);
  f.Height = ini.IniReadInteger(section, prefix + QStringLiteral("Height"), d.Height);
  f.Name = ini.IniReadString(section, prefix + QStringLiteral("Name"), d.Name);
  const int pitch = ini.IniReadInteger(section, prefix + QStringLiteral("Pitch"), d.Pitch);
  f.Pitch = (pitch == PitchVariable || pitch == PitchFixed) ? pitch : PitchDefault;
  f.Size = ini.IniReadInteger(section, prefix + QStringLiteral("Size"), d.Size);
  f.Style = ini.IniReadInteger(section, prefix + QStringLiteral("Style"), d.Style) & 15;
  return f;
}

void IniWriteFont(IniStore& ini, const QString& section, const QString& prefix, const FontSpec& f) {
  ini.IniWriteInteger(section, prefix + QStringLiteral("Charset"), f.Charset) &&
      ini.IniWriteInteger(section, prefix + QStringLiteral("Color"), f.Color) &&
      ini.IniWriteInteger(section, prefix + QStringLiteral("Height"), f.Height) &&
      ini.IniWriteString(section, prefix + QStringLiteral("Name"), f.Name) &&
      ini.IniWriteInteger(section, prefix + QStringLiteral("Pitch"), f.Pitch) &&
      ini.IniWriteInteger(section, prefix + QStringLiteral("Size"), f.Size) &&
      ini.IniWriteInteger(section, prefix + QStringLiteral("Style"), f.Style);
}

QString IniFileNameFor(const QString& programPath, const QString& userConfigDir) {
  const QFileInfo info(programPath);
  const QString base = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
  const QString iniName = base + QStringLiteral(".ini");
  const QString dir = info.absolutePath();
  // Writable when an existing settings file can be opened for writing, or
  // when a file can be created in the folder.
  const QString beside = QDir(dir).filePath(iniName);
  bool writable = false;
  if (QFileInfo::exists(beside)) {
    QFile f(beside);
    writable = f.open(QIODevice::ReadWrite);
  } else {
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".probe-XXXXXX")));
    writable = probe.open();
  }
  if (writable || userConfigDir.isEmpty()) return beside;
  QDir().mkpath(userConfigDir);
  return QDir(userConfigDir).filePath(iniName);
}
