/*
 * Moves the diagram's screen and print settings between an IniStore and a DiagramSettings, and
 * turns stored font descriptions into QFont objects. Tables pair a key name with a pointer to
 * member, and the read and write loops share them, so a setting is stored and looked up under the
 * same key. Screen settings go to the sections NastrRis and FRis, print settings to NastrPrint.
 * The writers store Remember first and stop there when it is off, while the readers load the
 * remaining keys whatever Remember says.
 */
#include "diagram/risettings.h"

#include <array>
#include <utility>

namespace {

const QString kNastrRis = QStringLiteral("NastrRis");
const QString kNastrPrint = QStringLiteral("NastrPrint");
const QString kFRis = QStringLiteral("FRis");
const QString kRemember = QStringLiteral("Remember");

// Key names of the draw flags, in the order of the settings file.
using FlagMember = bool DrawFlags::*;
// Shared by the screen and the print settings. The array size must equal the number of rows: with
// fewer rows the rest would be null names and null member pointers, which the loops would then
// use.
const std::array<std::pair<const char*, FlagMember>, 21> kDrawKeys{{
    {"ALLText", &DrawFlags::ALLText},
    {"Comment", &DrawFlags::Comment},
    {"Axis", &DrawFlags::Axis},
    {"AxisText", &DrawFlags::AxisText},
    {"ALLHki", &DrawFlags::ALLHki},
    {"HkiText", &DrawFlags::HkiText},
    {"ALLOsnHki", &DrawFlags::ALLOsnHki},
    {"ALLRasshHki", &DrawFlags::ALLRasshHki},
    {"ALLSgatHki", &DrawFlags::ALLSgatHki},
    {"HkiZust", &DrawFlags::HkiZust},
    {"ALLZameri", &DrawFlags::ALLZameri},
    {"ZamerText", &DrawFlags::ZamerText},
    {"ZamerPrefix", &DrawFlags::ZamerPrefix},
    {"ZamerNumber", &DrawFlags::ZamerNumber},
    {"ZamerVektor", &DrawFlags::ZamerVektor},
    {"ZamerKzam", &DrawFlags::ZamerKzam},
    {"ZNagr", &DrawFlags::ZNagr},
    {"ZSZ", &DrawFlags::ZSZ},
    {"ZKZ", &DrawFlags::ZKZ},
    {"ZCh", &DrawFlags::ZCh},
    {"ZAhK", &DrawFlags::ZAhK},
}};

using RisMember = bool NastrRisSettings::*;
const std::array<std::pair<const char*, RisMember>, 7> kInfoKeys{{
    {"IHki", &NastrRisSettings::IHki},
    {"IZameri", &NastrRisSettings::IZameri},
    {"IZNagr", &NastrRisSettings::IZNagr},
    {"IZSZ", &NastrRisSettings::IZSZ},
    {"IZKZ", &NastrRisSettings::IZKZ},
    {"IZCh", &NastrRisSettings::IZCh},
    {"IZAhK", &NastrRisSettings::IZAhK},
}};

using PrintMember = bool NastrPrintSettings::*;
const std::array<std::pair<const char*, PrintMember>, 10> kTableKeys{{
    {"TText", &NastrPrintSettings::TText},
    {"THki", &NastrPrintSettings::THki},
    {"TZameri", &NastrPrintSettings::TZameri},
    {"TZNagr", &NastrPrintSettings::TZNagr},
    {"TZSZ", &NastrPrintSettings::TZSZ},
    {"TZKZ", &NastrPrintSettings::TZKZ},
    {"TZCh", &NastrPrintSettings::TZCh},
    {"TZAhK", &NastrPrintSettings::TZAhK},
    {"TProverka", &NastrPrintSettings::TProverka},
    {"TProverkaAll", &NastrPrintSettings::TProverkaAll},
}};

using FontMember = FontSpec DiagramSettings::*;
const std::array<std::pair<const char*, FontMember>, 5> kFontKeys{{
    {"FontHkiRis", &DiagramSettings::FontHkiRis},
    {"FontZameriRis", &DiagramSettings::FontZameriRis},
    {"FontAxisRis", &DiagramSettings::FontAxisRis},
    {"FontCommentRis", &DiagramSettings::FontCommentRis},
    {"FontMemoId", &DiagramSettings::FontMemoId},
}};

// The prefix keeps print flags apart from the table keys beside them: with "G", ALLText is stored
// as GALLText. A missing key gets the value of a fresh DrawFlags, not the one f held before the
// call.
void ReadFlags(const IniStore& ini, const QString& section, const QString& prefix,
               DrawFlags& f) {
  const DrawFlags def;
  for (const auto& [key, m] : kDrawKeys)
    f.*m = ini.IniReadBool(section, prefix + QLatin1String(key), def.*m);
}

void WriteFlags(IniStore& ini, const QString& section, const QString& prefix,
                const DrawFlags& f) {
  for (const auto& [key, m] : kDrawKeys)
    ini.IniWriteBool(section, prefix + QLatin1String(key), f.*m);
}

}  // namespace

// Leaves s.DiagrammaBrush as it is; ReadDiagrammaBrush has to be called for that colour.
void ReadRisSettings(const IniStore& ini, DiagramSettings& s) {
  const NastrRisSettings def;
  NastrRisSettings& r = s.Ris;
  r.Remember = ini.IniReadBool(kNastrRis, kRemember, def.Remember);
  ReadFlags(ini, kNastrRis, QString(), r.Flags);
  for (const auto& [key, m] : kInfoKeys)
    r.*m = ini.IniReadBool(kNastrRis, QLatin1String(key), def.*m);
  // An integer, so it cannot go through kInfoKeys, whose member pointers are to bool.
  r.IZameriIN = ini.IniReadInteger(kNastrRis, QStringLiteral("IZameriIN"), def.IZameriIN);
  s.IdColor = ini.IniReadInteger(kFRis, QStringLiteral("IdColor"), ColorWhite);
  s.AxisColor = ini.IniReadInteger(kFRis, QStringLiteral("AxisColor"), ColorBlack);
  for (const auto& [key, m] : kFontKeys) s.*m = IniReadFont(ini, kFRis, QLatin1String(key));
}

void ReadPrintSettings(const IniStore& ini, DiagramSettings& s) {
  const NastrPrintSettings def;
  NastrPrintSettings& p = s.Print;
  p.Remember = ini.IniReadBool(kNastrPrint, kRemember, def.Remember);
  p.GRisoonok = ini.IniReadBool(kNastrPrint, QStringLiteral("GRisoonok"), def.GRisoonok);
  ReadFlags(ini, kNastrPrint, QStringLiteral("G"), p.G);
  for (const auto& [key, m] : kTableKeys)
    p.*m = ini.IniReadBool(kNastrPrint, QLatin1String(key), def.*m);
  // Overrides whatever the loop has just read for THki, so it must stay after the loop.
  p.THki = true;
}

void ReadDiagrammaBrush(const IniStore& ini, DiagramSettings& s) {
  s.DiagrammaBrush = ini.IniReadInteger(kFRis, QStringLiteral("DiagrammaBrush"), ColorWhite);
}

void WriteRisSettings(IniStore& ini, const DiagramSettings& s) {
  const NastrRisSettings& r = s.Ris;
  ini.IniWriteBool(kNastrRis, kRemember, r.Remember);
  // The keys below keep their earlier values in the store, and a later ReadRisSettings still loads
  // them.
  if (!r.Remember) return;
  WriteFlags(ini, kNastrRis, QString(), r.Flags);
  for (const auto& [key, m] : kInfoKeys) ini.IniWriteBool(kNastrRis, QLatin1String(key), r.*m);
  ini.IniWriteInteger(kNastrRis, QStringLiteral("IZameriIN"), r.IZameriIN);
  // Saved with the screen settings, though ReadDiagrammaBrush reads it back.
  ini.IniWriteInteger(kFRis, QStringLiteral("DiagrammaBrush"), s.DiagrammaBrush);
  ini.IniWriteInteger(kFRis, QStringLiteral("IdColor"), s.IdColor);
  ini.IniWriteInteger(kFRis, QStringLiteral("AxisColor"), s.AxisColor);
  for (const auto& [key, m] : kFontKeys) IniWriteFont(ini, kFRis, QLatin1String(key), s.*m);
}

void WritePrintSettings(IniStore& ini, const DiagramSettings& s) {
  const NastrPrintSettings& p = s.Print;
  ini.IniWriteBool(kNastrPrint, kRemember, p.Remember);
  if (!p.Remember) return;
  ini.IniWriteBool(kNastrPrint, QStringLiteral("GRisoonok"), p.GRisoonok);
  WriteFlags(ini, kNastrPrint, QStringLiteral("G"), p.G);
  for (const auto& [key, m] : kTableKeys) ini.IniWriteBool(kNastrPrint, QLatin1String(key), p.*m);
}

QFont ToQFont(const FontSpec& f) {
  QFont font(f.Name);
  // The height (pixels; negative: character height) is set first and the
  // size in points then replaces it.
  if (f.Height != 0) font.setPixelSize(f.Height < 0 ? -f.Height : f.Height);
  // Qt holds either a pixel or a point size, so the later call wins: Height -13 with Size 10 gives
  // 10 points, Height -13 with Size 0 gives 13 pixels, and with both 0 the QFont default stays.
  if (f.Size > 0) font.setPointSize(f.Size);
  if (f.Pitch == PitchFixed) {
    font.setFixedPitch(true);
    // The hint steers Qt towards a typewriter face when the named family is not installed.
    font.setStyleHint(QFont::TypeWriter);
  }
  font.setBold(f.bold());
  font.setItalic(f.italic());
  font.setUnderline(f.underline());
  font.setStrikeOut(f.strikeOut());
  return font;
}

// Takes only the family name from f. The size is that of a default FontSpec and the styles are
// dropped, so a bold 20-point font comes out regular at the default size.
QFont ToPrinterQFont(const FontSpec& f) {
  QFont font(f.Name);
  font.setPointSize(FontSpec().Size);
  return font;
}
