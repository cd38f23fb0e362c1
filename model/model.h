#pragma once
// The one model every window shares: protections, measurement lists, offset
// units and the application state.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/trajectory.h"
#include "model/zamer.h"
#include "model/zashita.h"

// Units of the stored offsets and b values.
enum SmeshUnit : int { SmeshPercent = 0, SmeshOhm = 1, SmeshFraction = 2 };

// Elements a measurement set is made for.
enum FlagATCode : std::uint8_t { FlagATNone = 0, FlagATATG = 1, FlagATVL = 2 };

// The three main windows: characteristics, input, diagram.
enum class MainForm : std::uint8_t { Hki = 1, Input = 2, Diagram = 3 };

// A list's title for the element `flagAT`: an autotransformer's loads are
// its own whichever load list holds them.
inline QString ZamerListTitle(int kind, std::uint8_t flagAT) {
  return ZamerListTitle(kind == KindNagrVL && flagAT == FlagATATG ? KindNagrATG : kind);
}

// What the edit layer keeps inside the model it edits (its command stack);
// the model owns it, so it lives exactly as long as the model.
class ModelEditSlot {
 public:
  virtual ~ModelEditSlot() = default;
};

class Model {
 public:
  Model() = default;
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // Protections, in combo-box order. Indexes are 0-based.
  ZashitaListType ZashitaList;
  // The protection shown in the characteristics window; 0 when the list is
  // empty. A size_t, so no count of protections makes it wrap.
  std::size_t CurZashita = 0;

  // Offset unit settings ("NastrHka").
  bool NastrHkaRemember = false;
  int SmeshEllipse = SmeshOhm;
  int SmeshPDE = SmeshOhm;
  int SmeshPDEb = SmeshFraction;
  int SmeshMicro = SmeshOhm;

  // The six measurement lists with their list-wide settings.
  ZamerLists Zameri;

  // Impedance trajectories taken from recordings.
  std::vector<Trajectory> Trajectories;

  // Application state.
  QString RezFileName;
  // The results file was opened read-only (another running program has it):
  // the window captions say so, a save onto it is refused.
  bool RezReadOnly = false;
  bool FlagModified = false;
  std::uint8_t FlagAT = FlagATNone;
  // The main window shown when the input or the diagram window closes, a
  // MainForm kept as its number (one the closing window does not expect is
  // reported).
  std::uint8_t LastForm = std::uint8_t(MainForm::Hki);
  void SetLastForm(MainForm form) { LastForm = static_cast<std::uint8_t>(form); }
  bool LastFormIs(MainForm form) const { return LastForm == static_cast<std::uint8_t>(form); }
  QString ProgDir;
  QString IniFileName;

  // The edit layer of this model; made by the first edit. Declared last so
  // that it goes first, while the data its commands own still exists.
  std::unique_ptr<ModelEditSlot> EditSlot;

  // Creates a protection named `name` holding `stage` under `kindCode`,
  // appends it and makes it current. Returns its 0-based index.
  std::size_t AddZashita(const QString& name, const QString& kindCode,
                         std::unique_ptr<TBaseStupenData> stage);
  // Frees every protection (each frees its stages).
  void FreeZashitaList();
  // Frees the protection at `index`; CurZashita moves to a neighbour that
  // still exists (0 when the list became empty). False for a bad index.
  bool RemoveZashita(std::size_t index);
  // The current protection, or null when there is none.
  TZashita* Current() const;

  // The stages chosen for the check of the points that do not take every
  // stage: what removing a protection changes and what its undo puts back.
  struct StageRefs {
    int kind = 0;
    std::size_t index = 0;
    std::vector<StageRef> refs;
  };
  std::vector<StageRefs> SaveStageRefs() const;
  void RestoreStageRefs(const std::vector<StageRefs>& saved);
  // The points' references to protection `index` go, those after it move up.
  void DropProtectionRefs(std::size_t index);
};
