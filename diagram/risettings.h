#pragma once
// Display and print settings of the diagram and its information panel:
// flags, colours and fonts with their defaults, read from and written to the
// settings store.

#include <QFont>
#include <cstdint>

#include "diagram/colors.h"
#include "settings/inistore.h"

// The flags that decide what the diagram shows. The screen keeps them under
// these names in "NastrRis"; the printer keeps its twins under "G" + name in
// "NastrPrint".
struct DrawFlags {
  bool ALLText = true;
  bool Comment = true;
  bool Axis = true;
  bool AxisText = true;
  bool ALLHki = true;
  bool HkiText = true;
  bool ALLOsnHki = true;
  bool ALLRasshHki = true;
  bool ALLSgatHki = true;
  bool HkiZust = true;
  bool ALLZameri = true;
  bool ZamerText = true;
  bool ZamerPrefix = true;
  bool ZamerNumber = true;
  bool ZamerVektor = false;
  bool ZamerKzam = true;
  bool ZNagr = true;
  bool ZSZ = true;
  bool ZKZ = true;
  bool ZCh = true;
  bool ZAhK = true;
  bool operator==(const DrawFlags&) const = default;
};

// Section "NastrRis": the screen flags and the information panel.
struct NastrRisSettings {
  bool Remember = false;
  DrawFlags Flags;
  bool IHki = true;
  bool IZameri = true;
  int IZameriIN = 0;  // 0 "R, X", 1 "Z, F"
  bool IZNagr = true;
  bool IZSZ = true;
  bool IZKZ = true;
  bool IZCh = true;
  bool IZAhK = true;
  bool operator==(const NastrRisSettings&) const = default;
};

// Section "NastrPrint": what a print holds.
struct NastrPrintSettings {
  bool Remember = false;
  bool GRisoonok = true;
  DrawFlags G;  // "GALLText", "GComment", ... "GZAhK"
  bool TText = true;
  bool THki = true;
  bool TZameri = true;
  bool TZNagr = true;
  bool TZSZ = true;
  bool TZKZ = true;
  bool TZCh = true;
  bool TZAhK = true;
  // The check of detuning and sensitivity, after the measurement tables:
  // its summaries per stage and per list and the cells that fail; with
  // "TProverkaAll" every cell of every stage.
  bool TProverka = true;
  bool TProverkaAll = false;
  bool operator==(const NastrPrintSettings&) const = default;
};

// Every display and print setting, colour and font.
struct DiagramSettings {
  NastrRisSettings Ris;
  NastrPrintSettings Print;
  // Section "FRis".
  std::int32_t DiagrammaBrush = ColorWhite;
  std::int32_t AxisColor = ColorBlack;
  std::int32_t IdColor = ColorWhite;
  FontSpec FontHkiRis;
  FontSpec FontZameriRis;
  FontSpec FontAxisRis;
  FontSpec FontCommentRis;
  FontSpec FontMemoId;
  bool operator==(const DiagramSettings&) const = default;

  // The flags in force for a target: the screen flags or their print twins.
  const DrawFlags& FlagsFor(bool printer) const { return printer ? Print.G : Ris.Flags; }
};

// Read when the diagram window is created: "NastrRis", then "IdColor",
// "AxisColor" and the five fonts of "FRis".
void ReadRisSettings(const IniStore& ini, DiagramSettings& s);
// Read at start: "NastrPrint"; "THki" is on afterwards whatever the file holds.
void ReadPrintSettings(const IniStore& ini, DiagramSettings& s);
// Read at start, before anything else of the diagram: "FRis" "DiagrammaBrush".
void ReadDiagrammaBrush(const IniStore& ini, DiagramSettings& s);

// Written when the diagram settings dialog closes: "Remember" first; the rest
// of "NastrRis" and the colours and fonts of "FRis" only when it is set.
void WriteRisSettings(IniStore& ini, const DiagramSettings& s);
// Written when the print settings dialog closes: "Remember" first; the other
// keys of "NastrPrint" only when it is set.
void WritePrintSettings(IniStore& ini, const DiagramSettings& s);

// The screen font of a stored font: face, pitch, style, colour aside; the size
// in points is applied after the height, so it decides.
QFont ToQFont(const FontSpec& f);
// The printer uses a font's face (and colour) only, at the default size.
QFont ToPrinterQFont(const FontSpec& f);
