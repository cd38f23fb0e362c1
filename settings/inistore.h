#pragma once
// The settings file: an INI file read and written key by key. Every call
// sees the file as it is on disk: a read looks at the file's identity (size,
// modification and change times, inode) and decodes it again only when it
// changed (shortly after a change, when its bytes changed). A write reads, changes
// and renames the file under a lock file beside it, so two running programs
// never lose each other's keys. Section and key names compare without
// regard to case.

#include <QString>
#include <memory>

#include "core/safefile.h"

class Messages;

class IniStore {
 public:
  // `messages` receives the error of a failed write; it may be null.
  explicit IniStore(QString fileName, Messages* messages = nullptr);

  const QString& fileName() const { return file_; }
  void setMessages(Messages* messages) { messages_ = messages; }

  // A missing file, section or key, or a value that is not an integer, gives
  // `def`. "0x"/"0X" introduces a hexadecimal value.
  int IniReadInteger(const QString& section, const QString& key, int def) const;
  bool IniReadBool(const QString& section, const QString& key, bool def) const;
  // The text after "=", at most 2047 characters; `def` when the key is absent.
  QString IniReadString(const QString& section, const QString& key, const QString& def) const;

  // Each write returns false (after reporting the file's name and the
  // reason) when the file could not be written; the caller goes on. The old
  // file then stays as it was.
  bool IniWriteInteger(const QString& section, const QString& key, int value);
  bool IniWriteBool(const QString& section, const QString& key, bool value);
  bool IniWriteString(const QString& section, const QString& key, const QString& value);

  // Text of the error shown for a failed write; the reason, when given, on
  // a line of its own.
  static QString WriteErrorText(const QString& fileName, const QString& reason = QString());

  // How long a write waits for another program's lock on the file before it
  // reports the file as busy. A lock whose owner has ended is taken over.
  void setLockWaitMs(int ms) { lockWaitMs_ = ms; }
  static QString LockFileName(const QString& fileName) { return fileName + QStringLiteral(".lock"); }
  // The calls that put a write on the disk (the test seam of SafeWriteFile).
  void setFileOps(SafeFileOps ops) { ops_ = std::move(ops); }

  struct Parsed;  // the decoded file and the identity it was decoded from

 private:
  const Parsed& current() const;
  bool lookup(const QString& section, const QString& key, QString* value) const;
  bool write(const QString& section, const QString& key, const QString& value);
  bool fail(const QString& reason);

  QString file_;
  Messages* messages_;
  int lockWaitMs_ = 10000;
  SafeFileOps ops_;
  mutable std::shared_ptr<Parsed> parsed_;
};

// A window's position and size.
struct FormRect {
  int Left = 0;
  int Top = 0;
  int Height = 0;
  int Width = 0;
  bool operator==(const FormRect&) const = default;
};

// Keys prefix+"Left", "Top", "Height", "Width".
FormRect IniReadForm(const IniStore& ini, const QString& section, const QString& prefix,
                     int defLeft, int defTop, int defHeight, int defWidth);
void IniWriteForm(IniStore& ini, const QString& section, const QString& prefix, const FormRect& r);

// Keeps a stored window on a screen of `screenWidth` x `screenHeight`: each of
// left, top, height, width that is negative, too small or reaches past the
// screen falls back to its default.
FormRect FitFormToScreen(FormRect r, int screenWidth, int screenHeight, int heightDivisor,
                         int widthDivisor, int defLeft, int defTop, int defHeight, int defWidth);

// A font as the settings file keeps it.
struct FontSpec {
  int Charset = 1;
  int Color = -2147483640;  // window text
  int Height = -11;
  QString Name = QStringLiteral("MS Sans Serif");
  int Pitch = 1;  // 1 default, 2 variable, 3 fixed
  int Size = 8;
  int Style = 0;  // 8 bold + 4 italic + 2 underline + 1 strike-out
  bool operator==(const FontSpec&) const = default;

  bool bold() const { return Style & 8; }
  bool italic() const { return Style & 4; }
  bool underline() const { return Style & 2; }
  bool strikeOut() const { return Style & 1; }
};

enum FontStyleBits { FontBold = 8, FontItalic = 4, FontUnderline = 2, FontStrikeOut = 1 };
enum FontPitch { PitchDefault = 1, PitchVariable = 2, PitchFixed = 3 };

// Seven keys prefix+"Charset", "Color", "Height", "Name", "Pitch", "Size",
// "Style". A pitch other than 2 or 3 reads as the default pitch.
FontSpec IniReadFont(const IniStore& ini, const QString& section, const QString& prefix);
void IniWriteFont(IniStore& ini, const QString& section, const QString& prefix, const FontSpec& f);

// The settings file of a program at `programPath`: the same path with ".ini"
// in place of its extension. When the program's folder cannot be written
// (an installed program), the same file name in `userConfigDir`. The folder
// decides, not the file: a read-only file in a writable folder is still the
// settings file (read, and its failed writes reported).
QString IniFileNameFor(const QString& programPath, const QString& userConfigDir);
