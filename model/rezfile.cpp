#include "model/rezfile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/messages.h"
#include "model/limits.h"
#include "model/schemecodes.h"
#include "model/smesh_convert.h"
#include "model/stagerules.h"

namespace {

const QString FormatName = QStringLiteral("movarex-results");

// The kinds' keys inside "lists", in kind order.
const char* const ListKeys[ZamerKindCount] = {"NagrATG", "NagrVL", "SZ", "KZ", "Ch", "AhK"};

// ---- Writing ----------------------------------------------------------------

// Writes the document as text directly: building it as a QJsonObject first
// took several times as long for a large model. Objects nest with two spaces
// of indentation; the settings of a stage and the fields of a measurement
// record stay on one line each, so that the lists read like tables. The
// reader takes the text through QJsonDocument.
class JsonWriter {
 public:
  // The text grows in a std::string: QByteArray's appends go through its
  // general insertion and cost a large part of a save.
  JsonWriter() { out_.reserve(1 << 16); }
  QByteArray take() {
    out_ += '\n';
    return QByteArray(out_.data(), qsizetype(out_.size()));
  }

  // An object or array; `inlined` keeps its members on one line.
  void beginObject(bool inlined = false) { open('{', inlined); }
  void endObject() { close('}'); }
  void beginArray(bool inlined = false) { open('[', inlined); }
  void endArray() { close(']'); }

  // A text known to need no escaping (a field name).
  void plainText(const char* t) {
    separate();
    out_ += '"';
    out_ += t;
    out_ += '"';
  }

  JsonWriter& key(const char* k) {
    separate();
    out_ += '"';
    out_ += k;
    out_ += "\": ";
    afterKey_ = true;
    return *this;
  }
  // A string, encoded as UTF-8 straight from the UTF-16 text.
  void text(const QString& t) {
    separate();
    out_ += '"';
    const std::size_t start = out_.size();
    const auto* p = reinterpret_cast<const char16_t*>(t.utf16());
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
      const char32_t c = p[i];
      if (c < 0x80) {
        escapedAscii(char(c));
      } else if (c < 0x800) {
        out_ += char(0xC0 | (c >> 6));
        out_ += char(0x80 | (c & 0x3F));
      } else if (c < 0xD800 || c >= 0xE000) {
        utf8Three(c);
      } else if (c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
        const char32_t u = 0x10000 + ((c - 0xD800) << 10) + (char32_t(p[i + 1]) - 0xDC00);
        ++i;
        out_ += char(0xF0 | (u >> 18));
        out_ += char(0x80 | ((u >> 12) & 0x3F));
        out_ += char(0x80 | ((u >> 6) & 0x3F));
        out_ += char(0x80 | (u & 0x3F));
      } else {
        // A lone surrogate: the text is encoded the way QString does it,
        // which replaces what cannot be encoded.
        out_.resize(start);
        const QByteArray u = t.toUtf8();
        for (const char b : u) escapedAscii(b);
        break;
      }
    }
    out_ += '"';
  }
  void integer(qint64 v) {
    separate();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr - buf);
  }
  // The shortest text that reads back as the same float; null for the empty
  // value, and for a value no JSON number can hold.
  void real(float v) {
    separate();
    if (IsEmptyValue(v) || !std::isfinite(v)) {
      out_ += "null";
      return;
    }
    if (v == 0.0f) {
      // JSON readers, Qt's among them, give zero back without its sign
      // whatever form it is written in; one form keeps a file's second save
      // the same as its first.
      out_ += '0';
      return;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr - buf);
  }

 private:
  struct Level {
    char bracket;
    bool inlined;
    bool empty;
  };
  void open(char bracket, bool inlined) {
    separate();
    out_ += bracket;
    levels_.push_back({bracket, inlined || inlineDepth(), true});
  }
  void close(char bracket) {
    const Level l = levels_.back();
    levels_.pop_back();
    if (!l.empty && !l.inlined) newline();
    out_ += bracket;
  }
  bool inlineDepth() const { return !levels_.empty() && levels_.back().inlined; }
  // Before a member: a comma after the previous one, then a new line (or a
  // space on an inlined level). A value right after its key needs nothing.
  void separate() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (levels_.empty()) return;
    Level& l = levels_.back();
    if (!l.empty) out_ += l.inlined ? ", " : ",";
    if (!l.inlined) newline();
    l.empty = false;
  }
  void newline() {
    out_ += '\n';
    out_.append(2 * levels_.size(), ' ');
  }
  // A byte of the text; quotes, backslashes and control characters are
  // escaped, every other byte (UTF-8 sequences included) is kept as it is.
  void escapedAscii(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out_ += '\\';
      out_ += c;
    } else if (b < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", b);
      out_ += esc;
    } else {
      out_ += c;
    }
  }
  void utf8Three(char32_t c) {
    out_ += char(0xE0 | (c >> 12));
    out_ += char(0x80 | ((c >> 6) & 0x3F));
    out_ += char(0x80 | (c & 0x3F));
  }

  std::string out_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

void WriteStyle(JsonWriter& w, const char* name, const GraphPrimStyle& s) {
  w.key(name).beginObject(true);
  w.key("style").integer(s.VidStyle);
  w.key("width").integer(s.Size);
  w.key("color").integer(s.Color);
  w.endObject();
}

void WriteStage(JsonWriter& w, const StupenEntry& e) {
  const TBaseStupenData& s = *e.Stage;
  w.beginObject(true);
  w.key("kind").text(e.KindCode);
  w.key("Name").text(s.Name);
  w.key("Napr").integer(s.Napr);
  // The coefficients, then the copy of F м. ч. and the template's own.
  for (const StageField& f : StageCommonFields()) w.key(f.key).real(f.get(s));
  if (const StageTemplate* t = StageTemplateOf(s.Kind()))
    for (const StageField& f : t->fields) w.key(f.key).real(f.get(s));
  WriteStyle(w, "MainStyle", s.MainStyle);
  WriteStyle(w, "RasshStyle", s.RasshStyle);
  WriteStyle(w, "SgatStyle", s.SgatStyle);
  w.key("Comment").text(s.Comment);
  w.endObject();
}

// The fields of a measurement record of type T, in the order of the columns
// of its list: `v` is given each field's name and the field itself. One
// order for writing the header and the rows and for reading them back.
template <class T, class R, class V>
bool VisitRecord(R& z, V& v) {
  bool ok = v.code("Priznak", {PriznakMeasured, PriznakRX, PriznakZF}, z.Priznak) &&
            v.text("PriznakText", z.PriznakText, MaxPriznakTextLength) && v.flag("Enabled", z.Enabled) &&
            v.flag("Calculated", z.Calculated) && v.flag("Shown", z.Shown) && v.real("U", z.U) &&
            v.real("I", z.I) && v.real("F", z.F);
  if constexpr (std::is_base_of_v<TZamerNagrVL, T>) ok = ok && v.real("P", z.P) && v.real("Q", z.Q);
  if constexpr (std::is_same_v<T, TZamerNagrATG>)
    ok = ok && v.real("Us", z.Us) && v.real("Ps", z.Ps) && v.real("Qs", z.Qs) && v.real("Fv", z.Fv) &&
         v.real("Fs", z.Fs) && v.real("Is", z.Is);
  if constexpr (std::is_same_v<T, TZamerAhK>) ok = ok && v.real("T", z.T);
  return ok && v.real("R", z.R) && v.real("X", z.X) && v.real("Z", z.Z) && v.real("Fz", z.Fz) &&
         v.integer("MarkerKind", 0, 6, z.MarkerKind) && v.integer("MarkerSize", 1, 9, z.MarkerSize) &&
         v.integer("MarkerColor", std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max(), z.MarkerColor) &&
         v.text("Comment", z.Comment, MaxZamerCommentLength);
}

// Collects the field names of a record type.
struct FieldNames {
  std::vector<const char*> names;
  template <class F>
  bool code(const char* n, std::initializer_list<int>, const F&) { return add(n); }
  bool text(const char* n, const QString&, int) { return add(n); }
  bool flag(const char* n, std::uint8_t) { return add(n); }
  bool real(const char* n, float) { return add(n); }
  template <class F>
  bool integer(const char* n, qint64, qint64, const F&) { return add(n); }
  bool add(const char* n) {
    names.push_back(n);
    return true;
  }
};

template <class T>
const std::vector<const char*>& RecordFields() {
  static const std::vector<const char*> names = [] {
    FieldNames f;
    T z;
    VisitRecord<T>(std::as_const(z), f);
    return f.names;
  }();
  return names;
}

// Writes the values of one record as the members of a row.
struct RowWriter {
  JsonWriter& w;
  template <class F>
  bool code(const char*, std::initializer_list<int>, const F& f) { return integer(nullptr, 0, 0, f); }
  bool text(const char*, const QString& t, int) {
    w.text(t);
    return true;
  }
  bool flag(const char*, std::uint8_t f) { return integer(nullptr, 0, 0, f); }
  bool real(const char*, float f) {
    w.real(f);
    return true;
  }
  template <class F>
  bool integer(const char*, qint64, qint64, const F& f) {
    w.integer(qint64(f));
    return true;
  }
};

// A list is a table: the names of its columns once, then a row of values per
// record, so that a large list reads (and parses) without a key per value.
template <class T>
void WriteRecords(JsonWriter& w, const char* name, const ZamerList<T>& list) {
  w.key(name).beginObject();
  w.key("fields").beginArray(true);
  for (const char* f : RecordFields<T>()) w.plainText(f);
  w.endArray();
  w.key("records").beginArray();
  RowWriter row{w};
  for (const auto& p : list) {
    w.beginArray(true);
    VisitRecord<T>(std::as_const(*p), row);
    w.endArray();
  }
  w.endArray();
  w.endObject();
}

void WriteMeasurements(JsonWriter& w, const ZamerLists& l) {
  w.key("measurements").beginObject();
  w.key("FlagShZam").integer(l.FlagShZam);
  w.key("FlagSum").integer(l.FlagSum);
  w.key("FlagNagrVid").integer(l.FlagNagrVid);
  w.key("FlagNapr").integer(l.FlagNapr);
  w.key("Ksz").real(l.Ksz);
  w.key("Kt").real(l.KtEntered);
  w.key("Xv").real(l.Xv);
  w.key("Xs").real(l.Xs);
  w.key("ZamerListParams").beginArray();
  for (const ZamerListParam& p : l.ZamerListParams) {
    w.beginObject(true);
    w.key("Kzam").real(p.Kzam);
    w.key("OkrStyle").integer(p.OkrStyle);
    w.key("OkrWidth").integer(p.OkrWidth);
    w.key("OkrColor").integer(p.OkrColor);
    w.endObject();
  }
  w.endArray();
  w.key("lists").beginObject();
  WriteRecords(w, ListKeys[KindNagrATG], l.ListNagrATG);
  WriteRecords(w, ListKeys[KindNagrVL], l.ListNagrVL);
  WriteRecords(w, ListKeys[KindSZ], l.ListSZ);
  WriteRecords(w, ListKeys[KindKZ], l.ListKZ);
  WriteRecords(w, ListKeys[KindCh], l.ListCh);
  WriteRecords(w, ListKeys[KindAhK], l.ListAhK);
  w.endObject();
  w.endObject();
}

// ---- Reading ----------------------------------------------------------------

// ---- Checking the text before it is parsed -----------------------------------

// QJsonDocument builds the whole document at once, and takes number texts
// that JSON does not ("1.", ".5"). One pass over the text before it checks
// what the parse cannot be trusted with: every number is written as JSON
// writes numbers, no text is longer than the longest text a model holds, no
// list longer than its limit, no object or nesting beyond what the format
// has. A file past any of these is refused without being parsed, so that a
// refusal costs a pass over at most MaxRezFileBytes.
class TextScan {
 public:
  explicit TextScan(const QByteArray& text) : p_(text.constData()), n_(text.size()) {}

  // False with `fault` set at the first thing past a limit; true also for a
  // text broken in a way the parse reports itself.
  bool run(QString& fault) {
    for (i_ = 0; i_ < n_;) {
      const char c = p_[i_];
      if (c == '"') {
        if (!string(fault)) return false;
      } else if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) {
        if (!number(fault)) return false;
        value();
      } else if (c == '{' || c == '[') {
        value();
        if (levels_.size() >= MaxDepth) return failAt(fault, QStringLiteral("вложенность глубже %1").arg(MaxDepth));
        levels_.push_back({c == '{', 0, key_});
        key_.clear();
        ++i_;
      } else if (c == '}' || c == ']') {
        if (!levels_.empty()) levels_.pop_back();
        key_.clear();
        ++i_;
      } else if (c == ':') {
        // The string before it was a key.
        if (!levels_.empty() && levels_.back().object) key_ = lastString_;
        ++i_;
      } else if (c == ',') {
        key_.clear();
        ++i_;
      } else if (c == 't' || c == 'f' || c == 'n') {
        while (i_ < n_ && p_[i_] >= 'a' && p_[i_] <= 'z') ++i_;
        value();
      } else {
        ++i_;
      }
      if (!fault_.isEmpty()) {
        fault = fault_;
        return false;
      }
    }
    return true;
  }

 private:
  static constexpr std::size_t MaxDepth = 10;
  // Members of an object: a stage has about twenty.
  static constexpr int MaxMembers = 100;
  // The longest text in bytes: every character of the longest text written
  // as a six-byte escape.
  static constexpr qsizetype MaxStringBytes = 6 * qsizetype(MaxZamerCommentLength);
  // A number's text: the shortest texts of floats need at most 15 bytes; a
  // script's doubles a few more.
  static constexpr qsizetype MaxNumberBytes = 64;

  struct Level {
    bool object;
    int count;
    QByteArray key;  // the key this container is the value of
  };

  // The limit of elements of the innermost list by its key ("stages" of a
  // point in "checkStages" are pairs of a protection and a stage).
  int ListLimit() const {
    const QByteArray& key = levels_.back().key;
    const std::size_t n = levels_.size();
    if (key == "protections") return MaxProtections;
    if (key == "checkStages") return ZamerKindCount * MaxRecordsPerList;
    if (key == "trajectories") return RezMaxTrajectories;
    if (key == "points") return RezMaxTrajectoryPoints;
    if (key == "stages")
      return n >= 3 && levels_[n - 3].key == "checkStages" ? MaxProtections * MaxStagesPerProtection
                                                           : MaxStagesPerProtection;
    return MaxRecordsPerList;
  }

  // A value begins in the current container.
  void value() {
    if (levels_.empty()) return;
    Level& l = levels_.back();
    ++l.count;
    if (l.object ? l.count > MaxMembers : l.count > ListLimit()) {
      const int limit = l.object ? MaxMembers : ListLimit();
      fault_ = path(true) + (l.object ? QStringLiteral("больше %1 полей").arg(limit)
                                      : QStringLiteral("больше %1 элементов").arg(limit));
    }
  }

  bool string(QString& fault) {
    const qsizetype start = ++i_;
    while (i_ < n_ && p_[i_] != '"') {
      if (p_[i_] == '\\') ++i_;
      ++i_;
    }
    const qsizetype length = std::min(i_, n_) - start;
    ++i_;
    const bool isKey = i_ < n_ && NextIsColon();
    if (!isKey) value();
    if (length > MaxStringBytes) return failAt(fault, QStringLiteral("слишком длинный текст"));
    lastString_ = isKey ? QByteArray(p_ + start, length) : QByteArray();
    return true;
  }
  bool NextIsColon() const {
    qsizetype j = i_;
    while (j < n_ && (p_[j] == ' ' || p_[j] == '\t' || p_[j] == '\n' || p_[j] == '\r')) ++j;
    return j < n_ && p_[j] == ':';
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool number(QString& fault) {
    const qsizetype start = i_;
    while (i_ < n_ && (std::strchr("0123456789+-.eE", p_[i_]) != nullptr) && p_[i_] != '\0') ++i_;
    const qsizetype len = i_ - start;
    const char* t = p_ + start;
    qsizetype k = 0;
    auto digits = [&] {
      const qsizetype from = k;
      while (k < len && t[k] >= '0' && t[k] <= '9') ++k;
      return k - from;
    };
    bool ok = len <= MaxNumberBytes;
    if (ok && k < len && t[k] == '-') ++k;
    if (ok) {
      if (k < len && t[k] == '0')
        ++k;
      else
        ok = digits() > 0;
    }
    if (ok && k < len && t[k] == '.') {
      ++k;
      ok = digits() > 0;
    }
    if (ok && k < len && (t[k] == 'e' || t[k] == 'E')) {
      ++k;
      if (k < len && (t[k] == '+' || t[k] == '-')) ++k;
      ok = digits() > 0;
    }
    ok = ok && k == len;
    if (ok) return true;
    i_ = start;
    return failAt(fault, QStringLiteral("число записано не по правилам JSON: \"%1\"")
                             .arg(QString::fromLatin1(t, std::min<qsizetype>(len, 20))));
  }

  bool failAt(QString& fault, const QString& what) {
    fault = path(false) + what + QStringLiteral(" (позиция %1)").arg(i_);
    return false;
  }

  // The place being read, as the reader names it: "protections[2].stages: ".
  QString path(bool containerOnly) const {
    QString out;
    for (std::size_t d = 0; d < levels_.size(); ++d) {
      const Level& l = levels_[d];
      if (!l.key.isEmpty()) {
        if (!out.isEmpty()) out += QLatin1Char('.');
        out += QString::fromUtf8(l.key.left(40));
      }
      const bool last = d + 1 == levels_.size();
      if (last && containerOnly) break;
      if (!l.object && l.count > 0) out += QStringLiteral("[%1]").arg(l.count - 1);
    }
    if (!containerOnly && !key_.isEmpty() && !levels_.empty() && levels_.back().object) {
      if (!out.isEmpty()) out += QLatin1Char('.');
      out += QString::fromUtf8(key_.left(40));
    }
    return out.isEmpty() ? out : out + QStringLiteral(": ");
  }

  const char* p_;
  qsizetype n_;
  qsizetype i_ = 0;
  std::vector<Level> levels_;
  QByteArray key_;         // the key of the value being read in an object
  QByteArray lastString_;  // the last string, when it was a key
  QString fault_;
};

// The float the number's text denotes. The document hands numbers over as
// doubles, and rounding the double to a float gives the float nearest to
// the text unless the double lies exactly halfway between two floats: then
// the text may lie on either side, rounding twice could miss the written
// value (7.038531e-26 is one such number), and the double's shortest text,
// which is what the file says, is parsed as a float instead. Midpoints of
// floats are doubles, so no other double can hide which side the text is on.
float ToFloat(double d) {
  const float f = static_cast<float>(d);
  if (double(f) == d) return f;
  if (std::isfinite(f)) {
    const float beyond = std::nextafter(f, double(f) < d ? std::numeric_limits<float>::infinity()
                                                         : -std::numeric_limits<float>::infinity());
    if (std::isfinite(beyond) && (double(f) + double(beyond)) / 2 != d) return f;
  }
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, d);
  float g = 0;
  const auto p = std::from_chars(buf, r.ptr, g);
  return p.ec == std::errc() ? g : f;
}

// Walks the document with the path of the value being read, and keeps the
// first fault. Every getter leaves its target alone on a fault.
class Reader {
 public:
  bool failed() const { return !fault_.isEmpty(); }
  const QString& fault() const { return fault_; }

  void fail(const QString& what) {
    if (!fault_.isEmpty()) return;
    // The path is made into text only here: reading a large file goes
    // through every field, and a text per field would cost most of the time.
    QString path;
    for (int i = 0; i < std::min(depth_, MaxDepth); ++i) {
      const Part& p = path_[std::size_t(i)];
      if (p.key) {
        if (!path.isEmpty()) path += QLatin1Char('.');
        path += QLatin1String(p.key);
      } else {
        path += QStringLiteral("[%1]").arg(p.index);
      }
    }
    fault_ = (path.isEmpty() ? QString() : path + QStringLiteral(": ")) + what;
  }

  // Scoped path element: "protections", "[3]", ".stages" ...
  struct Part {
    const char* key;  // null for an index
    int index;
  };
  struct Scope {
    Scope(Reader& r, Part part) : r_(r) {
      if (r_.depth_ < MaxDepth) r_.path_[std::size_t(r_.depth_)] = part;
      ++r_.depth_;
    }
    ~Scope() { --r_.depth_; }
    Reader& r_;
  };
  Scope key(const char* k) { return Scope(*this, {k, 0}); }
  Scope index(int i) { return Scope(*this, {nullptr, i}); }

  bool object(const QJsonObject& parent, const char* name, QJsonObject& out) {
    const Scope s = key(name);
    const QJsonValue v = parent.value(QLatin1String(name));
    if (!present(v)) return false;
    if (!v.isObject()) return wrongType(QStringLiteral("объект"));
    out = v.toObject();
    return true;
  }

  // An element of a list that must be an object; the caller has put its
  // index on the path.
  bool element(const QJsonValue& v, QJsonObject& out) {
    if (!v.isObject()) {
      fail(QStringLiteral("ожидается объект"));
      return false;
    }
    out = v.toObject();
    return true;
  }

  bool array(const QJsonObject& parent, const char* name, QJsonArray& out, int maxCount) {
    const Scope s = key(name);
    const QJsonValue v = parent.value(QLatin1String(name));
    if (!present(v)) return false;
    if (!v.isArray()) return wrongType(QStringLiteral("список"));
    out = v.toArray();
    if (out.size() > maxCount) {
      fail(QStringLiteral("больше %1 элементов (%2)").arg(maxCount).arg(out.size()));
      return false;
    }
    return true;
  }

  bool text(const QJsonObject& parent, const char* name, QString& out, int maxLength) {
    const Scope s = key(name);
    return text(parent.value(QLatin1String(name)), out, maxLength);
  }
  bool real(const QJsonObject& parent, const char* name, float& out) {
    const Scope s = key(name);
    return real(parent.value(QLatin1String(name)), out);
  }
  bool integer(const QJsonObject& parent, const char* name, qint64 lo, qint64 hi, qint64& out) {
    const Scope s = key(name);
    return integer(parent.value(QLatin1String(name)), lo, hi, out);
  }
  template <class T>
  bool integer(const QJsonObject& parent, const char* name, qint64 lo, qint64 hi, T& out) {
    const Scope s = key(name);
    return integer(parent.value(QLatin1String(name)), lo, hi, out);
  }
  template <class T>
  bool code(const QJsonObject& parent, const char* name, std::initializer_list<int> allowed, T& out) {
    const Scope s = key(name);
    return code(parent.value(QLatin1String(name)), allowed, out);
  }
  bool flag(const QJsonObject& parent, const char* name, std::uint8_t& out) {
    return integer(parent, name, 0, 1, out);
  }

  // The same checks on a value already found; the caller has put its name
  // or index on the path.
  bool text(const QJsonValue& v, QString& out, int maxLength) {
    if (!present(v)) return false;
    if (!v.isString()) return wrongType(QStringLiteral("текст"));
    QString t = v.toString();
    if (t.size() > maxLength) {
      fail(QStringLiteral("текст длиннее %1 символов").arg(maxLength));
      return false;
    }
    out = std::move(t);
    return true;
  }

  // A real: a finite number within the range of a float, or null for the
  // empty value.
  bool real(const QJsonValue& v, float& out) {
    if (!present(v)) return false;
    if (v.isNull()) {
      out = EmptyValue;
      return true;
    }
    if (!v.isDouble()) return wrongType(QStringLiteral("число или null"));
    // The range is that of the float the text rounds to: the shortest text
    // of the largest float reads as a double a little above it.
    const double d = v.toDouble();
    const float f = std::isfinite(d) ? ToFloat(d) : std::numeric_limits<float>::infinity();
    if (!std::isfinite(f)) {
      fail(QStringLiteral("число вне допустимого диапазона"));
      return false;
    }
    out = f;
    return true;
  }

  // A whole number within [lo, hi].
  bool integer(const QJsonValue& v, qint64 lo, qint64 hi, qint64& out) {
    if (!present(v)) return false;
    if (!v.isDouble()) return wrongType(QStringLiteral("целое число"));
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d)) return wrongType(QStringLiteral("целое число"));
    if (d < double(lo) || d > double(hi)) {
      fail(QStringLiteral("недопустимое значение %1").arg(FormatGeneral(d, 15)));
      return false;
    }
    out = static_cast<qint64>(d);
    return true;
  }
  template <class T>
  bool integer(const QJsonValue& v, qint64 lo, qint64 hi, T& out) {
    qint64 n = 0;
    if (!integer(v, lo, hi, n)) return false;
    out = static_cast<T>(n);
    return true;
  }

  // A whole number that must be one of `allowed`.
  template <class T>
  bool code(const QJsonValue& v, std::initializer_list<int> allowed, T& out) {
    qint64 n = 0;
    if (!integer(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), n)) return false;
    for (int a : allowed)
      if (n == a) {
        out = static_cast<T>(n);
        return true;
      }
    fail(QStringLiteral("недопустимое значение %1").arg(n));
    return false;
  }

 private:
  bool present(const QJsonValue& v) {
    if (v.isUndefined()) {
      fail(QStringLiteral("значение отсутствует"));
      return false;
    }
    return true;
  }
  bool wrongType(const QString& expected) {
    fail(QStringLiteral("ожидается ") + expected);
    return false;
  }

  // The document nests a few levels deep; the path is kept in place, as a
  // scope opens and closes for every value read.
  static constexpr int MaxDepth = 16;
  std::array<Part, MaxDepth> path_{};
  int depth_ = 0;
  QString fault_;
};

// A line or circle style: code 0..4, width 1..9, a 32-bit colour.
bool ReadStyle(Reader& r, const QJsonObject& parent, const char* name, GraphPrimStyle& out) {
  QJsonObject o;
  if (!r.object(parent, name, o)) return false;
  const Reader::Scope s = r.key(name);
  GraphPrimStyle st;
  if (!r.integer(o, "style", 0, LineDashDotDot, st.VidStyle) || !r.integer(o, "width", 1, 9, st.Size) ||
      !r.integer(o, "color", std::numeric_limits<std::int32_t>::min(),
                 std::numeric_limits<std::int32_t>::max(), st.Color))
    return false;
  out = st;
  return true;
}

bool ReadBaseStage(Reader& r, const QJsonObject& o, TBaseStupenData& s) {
  if (!r.text(o, "Name", s.Name, MaxStageNameLength) || !r.code(o, "Napr", {NaprForward, NaprReverse, NaprNonDir}, s.Napr))
    return false;
  // The coefficients; the copy of F м. ч. is read with the template's values.
  for (const StageField& f : StageCommonFields())
    if (f.role != StageRole::Fmch && !r.real(o, f.key, f.value(s))) return false;
  return ReadStyle(r, o, "MainStyle", s.MainStyle) && ReadStyle(r, o, "RasshStyle", s.RasshStyle) &&
         ReadStyle(r, o, "SgatStyle", s.SgatStyle) && r.text(o, "Comment", s.Comment, MaxStageCommentLength);
}

// The value a stage field has in the panel after the panel showed it and
// read it back, checked by the panel's rule; `effective` is that value (the
// rule's blank value for a field the panel shows blank).
bool CheckStageValue(Reader& r, const StageField& field, float value, float& effective) {
  const Reader::Scope s = r.key(field.key);
  const QString label = QString::fromUtf8(field.label);
  float shown = value;
  bool blank = false;
  if (!StageShownValue(value, shown, blank)) {
    r.fail(QStringLiteral("значение слишком велико для поля \"%1\"").arg(label));
    return false;
  }
  if (blank) {
    effective = field.blank;
    return true;
  }
  if (!StageValueAccepted(field, shown)) {
    r.fail(field.check == StageCheck::NonNegative
               ? QStringLiteral("величина \"%1\" не может быть отрицательной").arg(label)
               : QStringLiteral("величина \"%1\" может принимать значения в диапазоне %2..%3")
                     .arg(label, FormatGeneral(field.min, 6), FormatGeneral(field.max, 6)));
    return false;
  }
  effective = shown;
  return true;
}

// The stage panel's rules on a stored stage: a stage the panel would refuse
// to read back is refused here, with the field and the panel's label.
// `units` are the file's unit settings of the offsets.
bool CheckStageValues(Reader& r, TBaseStupenData& s, int kind, const RezData& units) {
  const StageTemplate* t = StageTemplateOf(kind);
  if (!t || s.Kind() != kind) return true;
  float effective = 0;
  const StageField& fmch = StageFmchField();
  if (!CheckStageValue(r, fmch, fmch.get(s), effective)) return false;
  // The offsets and their base as the panel holds them after its read-back.
  float a = 0, b = 0, base = 0;
  const int unit = kind == KindEllipse ? units.SmeshEllipse : kind == KindPDE ? units.SmeshPDE : units.SmeshMicro;
  for (const StageField* f : StageReadFields(kind)) {
    if (!CheckStageValue(r, *f, f->get(s), effective)) return false;
    if (f->role == StageRole::OffsetA) a = effective;
    if (f->role == StageRole::OffsetBase) base = effective;
    if (f->role != StageRole::OffsetB) continue;
    b = effective;
    bool second = false;
    const OffsetFault fault = CheckStageOffsets(kind, a, b, base, unit, &second);
    if (fault != OffsetFault::None) {
      const Reader::Scope sf = r.key(StageFieldOfRole(kind, second ? StageRole::OffsetB : StageRole::OffsetA)->key);
      r.fail(OffsetFaultText(kind, fault));
      return false;
    }
  }
  return true;
}

std::unique_ptr<TBaseStupenData> ReadStage(Reader& r, const QJsonObject& o, QString& kindCode,
                                           const RezData& units) {
  if (!r.text(o, "kind", kindCode, 20)) return nullptr;
  const int kind = KindFromCode(kindCode);
  if (kind == 0) {
    const Reader::Scope s = r.key("kind");
    r.fail(QStringLiteral("неизвестный вид ступени \"%1\"").arg(kindCode.left(20)));
    return nullptr;
  }
  std::unique_ptr<TBaseStupenData> stage = NewShablon(kind);
  if (!ReadBaseStage(r, o, *stage)) return nullptr;
  if (!r.real(o, StageFmchField().key, StageFmchField().value(*stage))) return nullptr;
  for (const StageField& f : StageTemplateOf(kind)->fields)
    if (!r.real(o, f.key, f.value(*stage))) return nullptr;
  if (!StageNaprAllowed(kind, stage->Napr)) {
    const Reader::Scope s = r.key("Napr");
    r.fail(QStringLiteral("недопустимое значение %1 для ступени этого вида").arg(stage->Napr));
    return nullptr;
  }
  if (!CheckStageValues(r, *stage, kind, units)) return nullptr;
  return stage;
}

bool ReadProtections(Reader& r, const QJsonObject& root, const RezData& units, ZashitaListType& out) {
  QJsonArray list;
  if (!r.array(root, "protections", list, MaxProtections)) return false;
  const Reader::Scope sp = r.key("protections");
  for (int i = 0; i < list.size(); ++i) {
    const Reader::Scope si = r.index(i);
    QJsonObject o;
    if (!r.element(list[i], o)) return false;
    auto z = std::make_unique<TZashita>();
    QJsonArray stages;
    float fmch = 0;
    if (!r.text(o, "Name", z->Name, MaxProtectionNameLength) || !r.real(o, "Fmch", z->Fmch) ||
        !CheckStageValue(r, StageFmchField(), z->Fmch, fmch) ||
        !r.array(o, "stages", stages, MaxStagesPerProtection))
      return false;
    const Reader::Scope ss = r.key("stages");
    if (stages.isEmpty()) {
      r.fail(QStringLiteral("у характеристики нет ступеней"));
      return false;
    }
    for (int j = 0; j < stages.size(); ++j) {
      const Reader::Scope sj = r.index(j);
      if (!stages[j].isObject()) {
        r.fail(QStringLiteral("ожидается объект"));
        return false;
      }
      QString kindCode;
      std::unique_ptr<TBaseStupenData> stage = ReadStage(r, stages[j].toObject(), kindCode, units);
      if (!stage) return false;
      z->Stupeni.push_back({kindCode, std::move(stage)});
    }
    out.push_back(std::move(z));
  }
  return true;
}

// Reads the values of one row in the order of the record's fields; `col`
// gives the row position of each field.
struct RowReader {
  Reader& r;
  const QJsonArray& row;
  const int* col;
  std::size_t next = 0;
  QJsonValue value() { return row.at(col[next++]); }
  template <class F>
  bool code(const char* n, std::initializer_list<int> allowed, F& f) {
    const Reader::Scope s = r.key(n);
    return r.code(value(), allowed, f);
  }
  bool text(const char* n, QString& t, int maxLength) {
    const Reader::Scope s = r.key(n);
    return r.text(value(), t, maxLength);
  }
  bool flag(const char* n, std::uint8_t& f) { return integer(n, 0, 1, f); }
  bool real(const char* n, float& f) {
    const Reader::Scope s = r.key(n);
    return r.real(value(), f);
  }
  template <class F>
  bool integer(const char* n, qint64 lo, qint64 hi, F& f) {
    const Reader::Scope s = r.key(n);
    return r.integer(value(), lo, hi, f);
  }
};

// The row position of each of the record's fields, from the list's "fields";
// every field must be named once, and no other.
bool ReadFieldColumns(Reader& r, const QJsonObject& list, const std::vector<const char*>& expected,
                      std::vector<int>& col, int& width) {
  QJsonArray fields;
  if (!r.array(list, "fields", fields, int(expected.size()))) return false;
  const Reader::Scope sf = r.key("fields");
  col.assign(expected.size(), -1);
  for (int i = 0; i < fields.size(); ++i) {
    const Reader::Scope si = r.index(i);
    const QJsonValue v = fields.at(i);
    if (!v.isString()) {
      r.fail(QStringLiteral("ожидается текст"));
      return false;
    }
    const QString name = v.toString();
    std::size_t e = 0;
    while (e < expected.size() && name != QLatin1String(expected[e])) ++e;
    if (e == expected.size()) {
      r.fail(QStringLiteral("неизвестное поле \"%1\"").arg(name.left(40)));
      return false;
    }
    if (col[e] >= 0) {
      r.fail(QStringLiteral("поле \"%1\" названо дважды").arg(name));
      return false;
    }
    col[e] = i;
  }
  for (std::size_t e = 0; e < expected.size(); ++e)
    if (col[e] < 0) {
      r.fail(QStringLiteral("нет поля \"%1\"").arg(QLatin1String(expected[e])));
      return false;
    }
  width = int(fields.size());
  return true;
}

template <class T>
bool ReadRecords(Reader& r, const QJsonObject& lists, int kind, ZamerList<T>& out) {
  const char* name = ListKeys[kind];
  QJsonObject list;
  if (!r.object(lists, name, list)) return false;
  const Reader::Scope sk = r.key(name);
  std::vector<int> col;
  int width = 0;
  if (!ReadFieldColumns(r, list, RecordFields<T>(), col, width)) return false;
  QJsonArray rows;
  if (!r.array(list, "records", rows, MaxRecordsPerList)) return false;
  const Reader::Scope sr = r.key("records");
  out.reserve(std::size_t(rows.size()));
  for (int i = 0; i < rows.size(); ++i) {
    const Reader::Scope si = r.index(i);
    const QJsonValue v = rows.at(i);
    if (!v.isArray() || v.toArray().size() != width) {
      r.fail(QStringLiteral("ожидается список из %1 значений").arg(width));
      return false;
    }
    const QJsonArray row = v.toArray();
    auto z = std::make_unique<T>();
    RowReader values{r, row, col.data()};
    if (!VisitRecord<T>(*z, values)) return false;
    // A point said to be shown without its impedance is not shown.
    if (z->Shown && !ZamerHasPoint(*z)) z->Shown = 0;
    out.push_back(std::move(z));
  }
  return true;
}

// Splits a scheme code into the side, the transformer places and the form.
bool DecodeFlagSum(int sum, ZamerLists& l) {
  const AtgSchemeCode* c = FindAtgSchemeCode(sum);
  if (!c) return false;
  l.FlagStorona = c->storona;
  l.FlagTN = c->tn;
  l.FlagTT = c->tt;
  return true;
}

bool ReadMeasurements(Reader& r, const QJsonObject& root, std::uint8_t flagAT, ZamerLists& l) {
  QJsonObject m;
  if (!r.object(root, "measurements", m)) return false;
  const Reader::Scope sm = r.key("measurements");
  std::uint8_t flagSum = 0;
  if (!r.code(m, "FlagShZam", {ShZamKtMedium, ShZamKtHigh}, l.FlagShZam) ||
      !r.integer(m, "FlagSum", 0, 255, flagSum) ||
      !r.code(m, "FlagNagrVid", {NagrVidUPQ, NagrVidUIF}, l.FlagNagrVid) ||
      !r.code(m, "FlagNapr", {NaprIntoElement, NaprIntoNetwork}, l.FlagNapr) || !r.real(m, "Ksz", l.Ksz) ||
      !r.real(m, "Kt", l.KtEntered) || !r.real(m, "Xv", l.Xv) || !r.real(m, "Xs", l.Xs))
    return false;
  if (!DecodeFlagSum(flagSum, l)) {
    const Reader::Scope s = r.key("FlagSum");
    r.fail(QStringLiteral("недопустимое значение %1").arg(flagSum));
    return false;
  }
  l.FlagSum = flagSum;
  // The autotransformer's load form is the one of its scheme code.
  if (flagAT == FlagATATG) l.FlagNagrVid = AtgCodeNagrVid(flagSum);
  l.Kt = l.KtEntered;

  QJsonArray params;
  {
    const Reader::Scope sp = r.key("ZamerListParams");
    const QJsonValue v = m.value(QLatin1String("ZamerListParams"));
    if (!v.isArray() || v.toArray().size() != ZamerKindCount) {
      r.fail(QStringLiteral("ожидается список из %1 элементов").arg(ZamerKindCount));
      return false;
    }
    params = v.toArray();
    for (int k = 0; k < ZamerKindCount; ++k) {
      const Reader::Scope si = r.index(k);
      QJsonObject o;
      if (!r.element(params[k], o)) return false;
      ZamerListParam p;
      if (!r.real(o, "Kzam", p.Kzam) || !r.integer(o, "OkrStyle", 0, LineDashDotDot, p.OkrStyle) ||
          !r.integer(o, "OkrWidth", 1, 9, p.OkrWidth) ||
          !r.integer(o, "OkrColor", std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max(), p.OkrColor))
        return false;
      if (p.Kzam < 0) p.Kzam = EmptyValue;  // K зам. below 1 is kept as never set
      l.ZamerListParams[std::size_t(k)] = p;
    }
  }

  QJsonObject lists;
  if (!r.object(m, "lists", lists)) return false;
  const Reader::Scope sl = r.key("lists");
  if (!ReadRecords(r, lists, KindNagrATG, l.ListNagrATG) || !ReadRecords(r, lists, KindNagrVL, l.ListNagrVL) ||
      !ReadRecords(r, lists, KindSZ, l.ListSZ) || !ReadRecords(r, lists, KindKZ, l.ListKZ) ||
      !ReadRecords(r, lists, KindCh, l.ListCh) || !ReadRecords(r, lists, KindAhK, l.ListAhK))
    return false;
  bool anyRecord = false;
  for (int k = 0; k < ZamerKindCount; ++k) anyRecord = anyRecord || l.Count(k) > 0;
  if (flagAT == FlagATNone && anyRecord) {
    r.fail(QStringLiteral("замеры без выбранного элемента (FlagAT = 0)"));
    return false;
  }
  l.Exist = flagAT != FlagATNone;
  return true;
}

QString RezFileTooLargeText() {
  return QStringLiteral("файл больше %1 МБ, а файл результатов самой большой модели меньше")
      .arg(MaxRezFileMegabytes);
}

// ------------------------------------------------------ check stages
// The stages each point is checked against, where that is not every stage:
//   "checkStages": [ { "list": "NagrVL", "record": 3, "stages": [[1, 2], ...] } ]
// with 1-based record, protection and stage numbers. Written only then, and
// the document is then of version 2; a document without such a point stays
// of version 1, byte for byte.

bool AnyCheckStages(const ZamerLists& l) {
  for (int kind = 0; kind < ZamerKindCount; ++kind)
    for (std::size_t i = 0; i < l.Count(kind); ++i)
      if (const TZamer* z = l.At(kind, i); z && !z->CheckAll) return true;
  return false;
}

void WriteCheckStages(JsonWriter& w, const ZamerLists& l) {
  w.key("checkStages").beginArray();
  for (int kind = 0; kind < ZamerKindCount; ++kind)
    for (std::size_t i = 0; i < l.Count(kind); ++i) {
      const TZamer* z = l.At(kind, i);
      if (!z || z->CheckAll) continue;
      w.beginObject(true);
      w.key("list").plainText(ListKeys[kind]);
      w.key("record").integer(qint64(i) + 1);
      w.key("stages").beginArray(true);
      for (const StageRef& r : z->CheckStages) {
        w.beginArray(true);
        w.integer(qint64(r.zashita) + 1);
        w.integer(qint64(r.stage) + 1);
        w.endArray();
      }
      w.endArray();
      w.endObject();
    }
  w.endArray();
}

bool ReadCheckStages(Reader& r, const QJsonObject& root, const ZashitaListType& zl, ZamerLists& l) {
  if (!root.contains(QLatin1String("checkStages"))) return true;
  QJsonArray items;
  if (!r.array(root, "checkStages", items, ZamerKindCount * MaxRecordsPerList)) return false;
  const Reader::Scope s = r.key("checkStages");
  for (int n = 0; n < items.size(); ++n) {
    const Reader::Scope si = r.index(n);
    QJsonObject o;
    if (!r.element(items[n], o)) return false;
    QString list;
    if (!r.text(o, "list", list, 20)) return false;
    int kind = -1;
    for (int k = 0; k < ZamerKindCount; ++k)
      if (list == QLatin1String(ListKeys[k])) kind = k;
    qint64 record = 0;
    if (kind < 0) {
      r.fail(QStringLiteral("неизвестный список \"%1\"").arg(list));
      return false;
    }
    if (!r.integer(o, "record", 1, qint64(l.Count(kind)), record)) return false;
    QJsonArray stages;
    if (!r.array(o, "stages", stages, MaxProtections * MaxStagesPerProtection)) return false;
    const Reader::Scope ss = r.key("stages");
    std::vector<StageRef> refs;
    for (int k = 0; k < stages.size(); ++k) {
      const Reader::Scope sk = r.index(k);
      const QJsonArray pair = stages[k].toArray();
      qint64 zi = 0, st = 0;
      if (!stages[k].isArray() || pair.size() != 2) {
        r.fail(QStringLiteral("ожидается пара номеров защиты и ступени"));
        return false;
      }
      if (!r.integer(pair[0], 1, qint64(zl.size()), zi)) return false;
      if (!r.integer(pair[1], 1, qint64(zl[std::size_t(zi - 1)]->Stupeni.size()), st)) return false;
      refs.push_back(StageRef{std::uint16_t(zi - 1), std::uint16_t(st - 1)});
    }
    TZamer* z = l.At(kind, std::size_t(record - 1));
    z->CheckAll = false;
    z->CheckStages = std::move(refs);
  }
  return true;
}

QString FileFault(const QString& fileName, const QString& what) {
  return MsgLines({QStringLiteral("Файл ") + fileName +
                       QStringLiteral(" не является файлом результатов или поврежден:"),
                   what});
}


// ---- Trajectories of recordings (version 2) -----------------------------------

void WriteTrajectories(JsonWriter& w, const std::vector<Trajectory>& list) {
  w.key("trajectories").beginArray();
  for (const Trajectory& t : list) {
    w.beginObject();
    w.key("Name").text(t.Name);
    w.key("Station").text(t.Station);
    w.key("Device").text(t.Device);
    w.key("FileName").text(t.FileName);
    w.key("Loop").text(t.Loop);
    w.key("Channels").beginArray(true);
    for (const QString& c : t.Channels) w.text(c);
    w.endArray();
    w.key("K0Magnitude").real(t.K0Magnitude);
    w.key("K0AngleDeg").real(t.K0AngleDeg);
    w.key("Primary").integer(t.Primary ? 1 : 0);
    w.key("Style").integer(t.Style);
    w.key("Width").integer(t.Width);
    w.key("Color").integer(t.Color);
    w.key("LabelStepMs").real(t.LabelStepMs);
    w.key("points").beginArray();
    for (const TrajectoryPoint& p : t.Points) {
      w.beginArray(true);
      w.real(p.TimeMs);
      w.real(p.R);
      w.real(p.X);
      w.endArray();
    }
    w.endArray();
    w.endObject();
  }
  w.endArray();
}

// Version 2 must have the list (it is why the file is version 2); version 1
// must not.
bool ReadTrajectories(Reader& r, const QJsonObject& root, bool expected, std::vector<Trajectory>& out) {
  // Version 2 may hold chosen check stages without trajectories.
  if (!root.contains(QLatin1String("trajectories"))) return true;
  if (!expected) {
    const Reader::Scope s = r.key("trajectories");
    r.fail(QStringLiteral("траектории в файле версии 1"));
    return false;
  }
  QJsonArray list;
  if (!r.array(root, "trajectories", list, RezMaxTrajectories)) return false;
  const Reader::Scope sl = r.key("trajectories");
  if (list.isEmpty()) {
    r.fail(QStringLiteral("пустой список в файле версии 2"));
    return false;
  }
  std::vector<Trajectory> read;
  for (int i = 0; i < list.size(); ++i) {
    const Reader::Scope si = r.index(i);
    QJsonObject o;
    if (!r.element(list[i], o)) return false;
    Trajectory t;
    std::uint8_t primary = 1;
    constexpr int n = MaxTrajectoryTextLength;
    if (!r.text(o, "Name", t.Name, n) || !r.text(o, "Station", t.Station, n) ||
        !r.text(o, "Device", t.Device, n) || !r.text(o, "FileName", t.FileName, n) ||
        !r.text(o, "Loop", t.Loop, 2) ||
        !r.real(o, "K0Magnitude", t.K0Magnitude) || !r.real(o, "K0AngleDeg", t.K0AngleDeg) ||
        !r.flag(o, "Primary", primary) || !r.integer(o, "Style", 0, LineDashDotDot, t.Style) ||
        !r.integer(o, "Width", 1, 9, t.Width) ||
        !r.integer(o, "Color", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                   t.Color) ||
        !r.real(o, "LabelStepMs", t.LabelStepMs))
      return false;
    t.Primary = primary != 0;
    static const QStringList loops = {QStringLiteral("AN"), QStringLiteral("BN"), QStringLiteral("CN"),
                                      QStringLiteral("AB"), QStringLiteral("BC"), QStringLiteral("CA")};
    if (!loops.contains(t.Loop)) {
      const Reader::Scope s = r.key("Loop");
      r.fail(QStringLiteral("недопустимая петля \"%1\"").arg(t.Loop));
      return false;
    }
    QJsonArray channels;
    if (!r.array(o, "Channels", channels, 16)) return false;
    {
      const Reader::Scope sc = r.key("Channels");
      for (int c = 0; c < channels.size(); ++c) {
        const Reader::Scope scc = r.index(c);
        QString name;
        if (!r.text(channels[c], name, MaxTrajectoryTextLength)) return false;
        t.Channels.push_back(name);
      }
    }
    QJsonArray points;
    if (!r.array(o, "points", points, RezMaxTrajectoryPoints)) return false;
    const Reader::Scope sp = r.key("points");
    t.Points.reserve(std::size_t(points.size()));
    for (int k = 0; k < points.size(); ++k) {
      const Reader::Scope sk = r.index(k);
      const QJsonArray row = points[k].toArray();
      if (!points[k].isArray() || row.size() != 3) {
        r.fail(QStringLiteral("ожидается [время, R, X]"));
        return false;
      }
      TrajectoryPoint p;
      if (!r.real(row[0], p.TimeMs) || !r.real(row[1], p.R) || !r.real(row[2], p.X)) return false;
      if (!t.Points.empty() && !(p.TimeMs > t.Points.back().TimeMs)) {
        r.fail(QStringLiteral("время точки не больше предыдущего"));
        return false;
      }
      t.Points.push_back(p);
    }
    read.push_back(std::move(t));
  }
  out = std::move(read);
  return true;
}


}  // namespace

QByteArray RezToJson(const Model& model) {
  JsonWriter w;
  w.beginObject();
  w.key("format").text(FormatName);
  const bool checkStages = AnyCheckStages(model.Zameri);
  // Version 2 only for what version 1 cannot hold, so that older programs
  // still open every other file.
  w.key("version").integer(checkStages || !model.Trajectories.empty() ? RezFileVersion : 1);
  w.key("offsetUnits").beginObject(true);
  w.key("SmeshEllipse").integer(model.SmeshEllipse);
  w.key("SmeshPDE").integer(model.SmeshPDE);
  w.key("SmeshPDEb").integer(model.SmeshPDEb);
  w.key("SmeshMicro").integer(model.SmeshMicro);
  w.endObject();
  w.key("protections").beginArray();
  for (const auto& z : model.ZashitaList) {
    w.beginObject();
    w.key("Name").text(z->Name);
    w.key("Fmch").real(z->Fmch);
    w.key("stages").beginArray();
    for (const StupenEntry& e : z->Stupeni)
      if (e.Stage) WriteStage(w, e);
    w.endArray();
    w.endObject();
  }
  w.endArray();
  w.key("FlagAT").integer(model.FlagAT);
  WriteMeasurements(w, model.Zameri);
  if (checkStages) WriteCheckStages(w, model.Zameri);
  if (!model.Trajectories.empty()) WriteTrajectories(w, model.Trajectories);
  w.endObject();
  return w.take();
}

QString RezContentFault(const Model& model, QByteArray& text) {
  // A model past a limit would be written into a file the reader refuses.
  QString fault = ModelLimitFault(model);
  if (!fault.isEmpty()) return fault;
  text = RezToJson(model);
  if (text.size() > MaxRezFileBytes)
    return QStringLiteral("Файл результатов вышел бы больше %1 МБ.").arg(MaxRezFileMegabytes);
  return QString();
}

bool RezFromJson(const QByteArray& text, RezData& out, QString& fault) {
  if (text.size() > MaxRezFileBytes) {
    fault = RezFileTooLargeText();
    return false;
  }
  if (!TextScan(text).run(fault)) return false;
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
  if (parse.error != QJsonParseError::NoError) {
    fault = QStringLiteral("текст JSON нарушен в позиции %1").arg(parse.offset);
    return false;
  }
  if (!doc.isObject()) {
    fault = QStringLiteral("нет описания формата");
    return false;
  }
  const QJsonObject root = doc.object();
  if (root.value(QLatin1String("format")).toString() != FormatName) {
    fault = QStringLiteral("нет описания формата \"%1\"").arg(FormatName);
    return false;
  }
  const QJsonValue version = root.value(QLatin1String("version"));
  if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()) || version.toDouble() < 1) {
    fault = QStringLiteral("version: недопустимый номер версии");
    return false;
  }
  if (version.toDouble() > RezFileVersion) {
    fault = QStringLiteral("файл записан более новой версией программы (версия формата %1, "
                           "поддерживается %2)")
                .arg(FormatGeneral(version.toDouble(), 15))
                .arg(RezFileVersion);
    return false;
  }

  Reader r;
  QJsonObject units;
  if (r.object(root, "offsetUnits", units)) {
    const Reader::Scope s = r.key("offsetUnits");
    r.integer(units, "SmeshEllipse", SmeshPercent, SmeshOhm, out.SmeshEllipse) &&
        r.integer(units, "SmeshPDE", SmeshPercent, SmeshOhm, out.SmeshPDE) &&
        r.integer(units, "SmeshPDEb", SmeshPercent, SmeshFraction, out.SmeshPDEb) &&
        r.integer(units, "SmeshMicro", SmeshPercent, SmeshOhm, out.SmeshMicro);
  }
  if (!r.failed()) ReadProtections(r, root, out, out.ZashitaList);
  if (!r.failed()) r.code(root, "FlagAT", {FlagATNone, FlagATATG, FlagATVL}, out.FlagAT);
  if (!r.failed()) ReadMeasurements(r, root, out.FlagAT, out.Zameri);
  if (!r.failed() && version.toDouble() >= 2) ReadCheckStages(r, root, out.ZashitaList, out.Zameri);
  if (!r.failed()) ReadTrajectories(r, root, version.toDouble() >= RezFileVersion, out.Trajectories);
  if (r.failed()) {
    fault = r.fault();
    return false;
  }
  return true;
}

void ApplyRezData(Model& model, RezData&& data) {
  // The offsets are converted in a model of their own that has the file's
  // units, so that the open model changes only by the swap below.
  Model converted;
  converted.SmeshEllipse = data.SmeshEllipse;
  converted.SmeshPDE = data.SmeshPDE;
  converted.SmeshPDEb = data.SmeshPDEb;
  converted.SmeshMicro = data.SmeshMicro;
  converted.ZashitaList = std::move(data.ZashitaList);
  ConvertSmesh(converted, model.SmeshEllipse, model.SmeshPDE, model.SmeshPDEb, model.SmeshMicro);

  model.ZashitaList.swap(converted.ZashitaList);
  model.CurZashita = 0;
  model.FlagAT = data.FlagAT;
  model.Zameri = std::move(data.Zameri);
  model.Trajectories = std::move(data.Trajectories);
}

bool SaveRezData(const Model& model, const QString& fileName, QString& error, const RezWriteStep& write) {
  QByteArray data;
  const QString beyond = RezContentFault(model, data);
  if (!beyond.isEmpty()) {
    error = SaveFailureText(fileName, beyond);
    return false;
  }
  QString reason;
  if (!SafeWriteFile(fileName, data, &reason, write)) {
    error = SaveFailureText(fileName, reason);
    return false;
  }
  return true;
}

bool LoadRezData(const QString& fileName, RezData& out, QString& error) {
  // A device or a pipe (a name given on the command line) has no size to
  // check and may never end: reading /dev/zero would eat all memory.
  const QFileInfo info(fileName);
  if (info.exists() && !info.isFile()) {
    error = FileFault(fileName, info.isDir() ? FolderReason() : NotRegularFileReason());
    return false;
  }
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    error = MsgLines({QStringLiteral("Не удалось открыть файл ") + fileName, file.errorString()});
    return false;
  }
  // Nothing the limits allow is written in more than MaxRezFileBytes: a
  // larger file is refused before a byte of it is read.
  if (file.size() > MaxRezFileBytes) {
    error = FileFault(fileName, RezFileTooLargeText());
    return false;
  }
  const QByteArray text = file.readAll();
  QString fault;
  if (!RezFromJson(text, out, fault)) {
    error = FileFault(fileName, fault);
    return false;
  }
  return true;
}
