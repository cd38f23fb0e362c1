#include "settings/inistore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryFile>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "core/cp1251.h"
#include "core/messages.h"
#include "core/safefile.h"

namespace {

constexpr int MaxStringLength = 2047;

// The file as lines, each with its bytes as read. A file that is not valid
// UTF-8 was written by an older installation in Windows-1251 and is read as
// such; a line the store does not change is written back byte for byte.
struct IniFile {
  QStringList lines;      // the text of each line, without its line end
  QList<QByteArray> raw;  // the bytes of each line, "\r" included if it had one
  QList<bool> kept;       // false for a line changed or added since reading
  bool cp1251 = false;
  bool bom = false;
  QByteArray eol = "\r\n";  // the line end of new lines: that of the first line

  void insert(int at, const QString& text) {
    lines.insert(at, text);
    raw.insert(at, QByteArray());
    kept.insert(at, false);
  }
  void append(const QString& text) { insert(lines.size(), text); }
  void replace(int at, const QString& text) {
    lines[at] = text;
    kept[at] = false;
  }
  void removeLast() {
    lines.removeLast();
    raw.removeLast();
    kept.removeLast();
  }
  QByteArray encode() const;
};

IniFile parseFile(QByteArray data) {
  IniFile f;
  if (data.startsWith("\xEF\xBB\xBF")) {
    f.bom = true;
    data.remove(0, 3);
  }
  if (data.isEmpty()) return f;
  {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString all = utf8(data);
    f.cp1251 = utf8.hasError();
  }
  QList<QByteArray> pieces = data.split('\n');
  // The end of the last line is no line of its own.
  if (pieces.last().isEmpty()) pieces.removeLast();
  if (!pieces.isEmpty() && !pieces.first().endsWith('\r')) f.eol = "\n";
  for (const QByteArray& piece : pieces) {
    const QByteArray body = piece.endsWith('\r') ? piece.left(piece.size() - 1) : piece;
    QString text = f.cp1251 ? DecodeWindows1251Exact(body) : QString::fromUtf8(body);
    text.remove(QChar('\r'));
    f.lines << text;
    f.raw << piece;
    f.kept << true;
  }
  return f;
}

QByteArray IniFile::encode() const {
  // New text stays in the file's own encoding; only when it holds a
  // character Windows-1251 lacks does the whole file go over to UTF-8,
  // every line decoded as it was read, so nothing is lost.
  bool asCp1251 = cp1251;
  QList<QByteArray> fresh(lines.size());
  for (int i = 0; i < lines.size() && asCp1251; ++i)
    if (!kept[i] && !EncodeWindows1251(lines[i], &fresh[i])) asCp1251 = false;
  QByteArray out;
  if (bom) out.append("\xEF\xBB\xBF");
  for (int i = 0; i < lines.size(); ++i) {
    if (kept[i] && asCp1251 == cp1251) {
      out.append(raw[i]).append('\n');
    } else {
      out.append(asCp1251 ? fresh[i] : lines[i].toUtf8());
      out.append(kept[i] && raw[i].endsWith('\r') ? QByteArray("\r\n") : kept[i] ? QByteArray("\n") : eol);
    }
  }
  return out;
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

// What tells one state of the file on disk from another without reading it.
struct FileId {
  bool regular = false;  // false: missing, or not a file that can be read as one
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
  bool operator==(const FileId&) const = default;
};

FileId IdOf(const QString& fileName) {
  FileId id;
  struct stat st {};
  if (::stat(QFile::encodeName(fileName).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return id;
  id.regular = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtimeSec = st.st_mtim.tv_sec;
  id.mtimeNsec = st.st_mtim.tv_nsec;
  id.ctimeSec = st.st_ctim.tv_sec;
  id.ctimeNsec = st.st_ctim.tv_nsec;
  return id;
}

// A file's times have the resolution of the system's clock tick (of whole
// seconds on some file systems), so a file changed again within the tick of
// its last change keeps its identity. A decoded file is trusted by identity
// alone only once it was seen this long after its last change; until then
// each read compares the bytes.
constexpr long long SettledNs = 100'000'000;
constexpr long long SettledCoarseNs = 3'000'000'000;

// True when `id` was last changed long enough before now.
bool SettledNow(const FileId& id) {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const long long ago = (static_cast<long long>(now.tv_sec) - id.mtimeSec) * 1'000'000'000LL +
                        (static_cast<long long>(now.tv_nsec) - id.mtimeNsec);
  // A time without nanoseconds comes from a file system of whole seconds.
  return ago >= (id.mtimeNsec == 0 ? SettledCoarseNs : SettledNs);
}

QString folded(const QString& name) { return name.trimmed().toCaseFolded(); }

}  // namespace

struct IniStore::Parsed {
  FileId id;
  bool settled = false;  // seen long enough after its last change
  QByteArray bytes;      // the file as it was decoded
  IniFile file;
  // Folded section name -> folded key name -> value, the first occurrence in
  // the file (sections of the same name count as one).
  QHash<QString, QHash<QString, QString>> values;
};

IniStore::IniStore(QString fileName, Messages* messages)
    : file_(std::move(fileName)), messages_(messages) {}

const IniStore::Parsed& IniStore::current() const {
  const FileId id = IdOf(file_);
  if (parsed_ && parsed_->id == id && (!id.regular || parsed_->settled)) return *parsed_;
  // The time is taken before the read: a change after it gives a later time.
  const bool settled = SettledNow(id);
  QByteArray data;
  if (id.regular) {
    QFile file(file_);
    if (file.open(QIODevice::ReadOnly)) data = file.readAll();
  }
  if (parsed_ && parsed_->id == id && parsed_->bytes == data) {
    parsed_->settled = settled;
    return *parsed_;
  }

  auto p = std::make_shared<Parsed>();
  p->id = id;
  p->settled = settled;
  p->bytes = data;
  p->file = parseFile(std::move(data));
  QHash<QString, QString>* section = nullptr;
  for (const QString& line : p->file.lines) {
    const QString sec = sectionOf(line);
    if (!sec.isNull()) {
      section = &p->values[folded(sec)];
      continue;
    }
    if (!section) continue;
    const int eq = line.indexOf(QChar('='));
    if (eq <= 0) continue;
    const QString key = folded(line.left(eq));
    if (!section->contains(key)) section->insert(key, line.mid(eq + 1).trimmed().left(MaxStringLength));
  }
  parsed_ = std::move(p);
  return *parsed_;
}

bool IniStore::lookup(const QString& section, const QString& key, QString* value) const {
  const Parsed& p = current();
  const auto sec = p.values.constFind(folded(section));
  if (sec == p.values.constEnd()) return false;
  const auto it = sec->constFind(folded(key));
  if (it == sec->constEnd()) return false;
  *value = *it;
  return true;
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

QString IniStore::WriteErrorText(const QString& fileName, const QString& reason) {
  QString text = QStringLiteral("Ошибка записи в файл настроек\r") + fileName;
  if (!reason.isEmpty()) text += QChar('\r') + reason;
  return text;
}

bool IniStore::fail(const QString& reason) {
  if (messages_) messages_->error(WriteErrorText(QDir::toNativeSeparators(file_), reason));
  return false;
}

bool IniStore::write(const QString& section, const QString& key, const QString& value) {
  // Read, change and rename under the lock: another program writing the same
  // file between the read and the rename would lose its key.
  QLockFile lock(LockFileName(file_));
  if (!lock.tryLock(lockWaitMs_)) {
    if (lock.error() == QLockFile::LockFailedError)
      return fail(QStringLiteral("файл занят другой копией программы"));
    // The lock file cannot be made: nor can the file itself be written in
    // that folder; the folder tells why.
    const QByteArray folder = QFile::encodeName(QFileInfo(file_).absolutePath());
    const int err = ::access(folder.constData(), W_OK) == 0 ? EIO : errno;
    return fail(FileErrorReason(err));
  }
  IniFile file = current().file;
  QStringList& lines = file.lines;
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) file.removeLast();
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
      // The same text again leaves the line as it was read.
      if (lines[i] != entry) file.replace(i, entry);
      done = true;
    }
  }
  if (!done) {
    if (sectionLine < 0) {
      if (!lines.isEmpty()) file.append(QString());
      file.append(QChar('[') + section + QChar(']'));
      file.append(entry);
    } else {
      file.insert(lastInSection + 1, entry);
    }
  }

  // Every write and the flush are checked before the rename, so a failure
  // (a full disk) never leaves an emptied or truncated settings file behind.
  QString reason;
  if (!SafeWriteFile(file_, file.encode(), &reason, ops_)) return fail(reason);
  return true;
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
  // The folder decides: where a file can be created beside the program (as
  // every write does, through a temporary file), the settings live there,
  // even when the existing file is read-only. Its writes then fail and are
  // reported, instead of a second settings file appearing elsewhere.
  const QString beside = QDir(dir).filePath(iniName);
  QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".probe-XXXXXX")));
  const bool writable = probe.open();
  if (writable || userConfigDir.isEmpty()) return beside;
  QDir().mkpath(userConfigDir);
  return QDir(userConfigDir).filePath(iniName);
}
