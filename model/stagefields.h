#pragma once
// The description of the settings of each stage template, one row per
// field: the member it is, its key in the results file, its caption in the
// source-data listing and on the panel's label (with the unit it is given
// in), the panel controls that show it, and its value rule (the check, what
// a blank edit stores, the label of the panel's messages). The results
// file's writer and reader, the stage panel's fill and read-back and the
// listing all go over these rows; a field added to a template is added here.
//
// The rows of a template are in the order of the results file. Each row
// also says where the field stands in the listing and the panel fill
// (`shown`) and in the panel's read-back (`read`), which keep the orders the
// engineers know: the positions count within the template's own rows, and
// within the common rows, which come after them.

#include <QString>
#include <cstdint>
#include <span>

#include "model/zashita.h"

class Model;

enum class StageCheck : std::uint8_t { NonNegative, Range };

// The unit a field is given in, as its caption names it.
enum class StageUnit : std::uint8_t {
  Ohm,          // "ОМ/Ф"
  Degrees,      // "град."
  Coefficient,  // no unit
  Offset,       // ohms or % of the base, by the template's offset unit setting
  BValue,       // %, ohms or fractions of Z уст., by SmeshPDEb
};

// What a field is besides a setting of its own.
enum class StageRole : std::uint8_t {
  Setting,
  Fmch,        // the stage's copy of the protection's F м. ч.: the panel shows and
               // reads the protection's value in the top panel, and copies it
  OffsetA,     // the two offsets of the offset rule, checked right after the
  OffsetB,     // second of them has been read back
  OffsetBase,  // the value the offsets are measured against
  Rassh,       // K отст. (расшир.), the coefficient of the extended copy
  Sgat,        // K чувств. (сжат.), the coefficient of the compressed copy
};

struct StageField {
  const char* key;  // the key in the results file, and the field's name
  float& (*value)(TBaseStupenData& stage);  // the field in a stage of its template
  StageUnit unit;
  const char* caption;  // without the unit: "Z уст." makes "Z уст., ОМ/Ф ="
  const char* labelControl;  // the panel label showing the caption
  const char* edit;          // the panel edit showing the value
  const char* label;         // the label in the panel's messages ("Z уст., ОМ/Ф =")
  StageCheck check;
  double min, max;        // the range of StageCheck::Range
  float blank;            // stored for a blank edit
  const char* blankText;  // and written into the edit ("" for none); the edit's first text
  int shown;              // position in the listing and the panel fill; -1 for none
  int read;               // position in the panel's read-back; -1 for none
  StageRole role;

  float get(const TBaseStupenData& stage) const {
    return value(const_cast<TBaseStupenData&>(stage));
  }
};

struct StageTemplate {
  int kind;
  std::span<const StageField> fields;  // the template's own, in the order of the file
  int Model::*offsetUnit;              // the unit setting of its offsets
};

// The template of `kind` (KindEllipse, KindPDE, KindMicro); null for another.
const StageTemplate* StageTemplateOf(int kind);
// The fields every template has, in the order of the file: K чувств. (сжат.),
// K отст. (расшир.) and the copy of F м. ч. (the first of the template's own
// in the file).
std::span<const StageField> StageCommonFields();
// F м. ч.; its accessor gives the copy in a stage of any template. Its rule
// is also the protection's.
const StageField& StageFmchField();

// The fields of a stage of `kind` in the order of the listing and the panel
// fill: the template's own, then the common ones (for another kind the
// common ones only). F м. ч. is not among them.
std::span<const StageField* const> StageShownFields(int kind);
// The same in the order of the panel's read-back; F м. ч., read first from
// the protection, is not among them.
std::span<const StageField* const> StageReadFields(int kind);
// The offset rule's fields of template `kind`, by their roles; null for
// another kind.
const StageField* StageFieldOfRole(int kind, StageRole role);
// The field whose panel label is `labelControl` or whose edit is `edit`, of
// any template; null when none.
const StageField* StageFieldOfLabel(const QString& labelControl);
const StageField* StageFieldOfEdit(const QString& edit);

// The caption of `field` by the unit setting `unit` (0 percent, 1 ohms,
// 2 fractions; read only for offsets and b values): "Z уст., ОМ/Ф =",
// "Смещ. в 1 кв., % =", "b1 =".
QString StageFieldCaption(const StageField& field, int unit);
// The unit setting of `model` that `field` of template `kind` is given in;
// -1 for a field of a fixed unit.
int StageFieldUnitSetting(const StageField& field, int kind, const Model& model);
