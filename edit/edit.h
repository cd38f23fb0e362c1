#pragma once
// The edit layer: every change of the model the engineer makes is a command
// on one undo stack, shared by the three main windows. The windows call the
// façade below and never build commands or touch the modified flag
// themselves; they follow the one change signal, `Editor::changed`, and
// refresh themselves from the model.
//
// A command stores only what it changes: a stage's settings before and after,
// a record before and after, the list-wide settings before and after. A
// removed protection or record is not freed but owned by the command that
// removed it and handed back on undo.
//
// Calculation results (R, X, Z, F written by "Расчет") are derived data and
// not edits of their own: a command's undo puts a record back as it was when
// the command was made, results included; the next calculation derives them
// again.
//
// Model::FlagModified follows the stack: a save marks the present state clean,
// undoing back to it clears the flag, redoing past it sets it again. A mark
// (a key typed into an edit whose value is read back later, a command the
// program's rules count as a change without one of the model's values
// changing) sets the flag until the next save, undo, redo or edit.

#include <QFlags>
#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/limits.h"
#include "model/model.h"

class QUndoStack;
class QUndoCommand;

namespace Edit {

// What an edit changed, for the views' refresh.
enum class Change : unsigned {
  Protections = 1,   // the protection list (added, removed) and CurZashita
  Stages = 2,        // settings of stages and the protection's F м.ч.
  Units = 4,         // the offset units (and the converted stage values)
  Lists = 8,         // measurement records and record counts
  Coefficients = 16, // Кт, Xв, Хс, К самоз., K зам., circle samples
  Scheme = 32,       // load side and form, direction, scheme, FlagSum
  Trajectories = 64, // trajectories of recordings: added, removed, restyled
  Element = 128,     // FlagAT, and with it the lists and their settings
};
Q_DECLARE_FLAGS(Changes, Change)

// The list-wide settings of the measurement lists: everything of ZamerLists
// but the records themselves.
struct ListSettings {
  std::array<ZamerListParam, ZamerKindCount> Params{};
  float Ksz = EmptyValue;
  std::uint8_t FlagNagrVid = NagrVidUPQ;
  std::uint8_t FlagNapr = NaprIntoElement;
  std::uint8_t FlagStorona = StoronaHigh;
  std::uint8_t FlagTT = TTHighLead;
  std::uint8_t FlagTN = TNHighBus;
  std::uint8_t FlagSum = 42;
  std::uint8_t FlagShZam = ShZamKtMedium;
  float Kt = EmptyValue, Xv = EmptyValue, Xs = EmptyValue, KtEntered = EmptyValue;

  static ListSettings Of(const ZamerLists& lists);
  void ApplyTo(ZamerLists& lists) const;
  // Compared bit for bit, so that a NaN or -0 counts as what it is.
  bool Same(const ListSettings& other) const;
};

// A record of list `kind` held outside the lists. The record classes are
// plain data without a virtual destructor, so the holder frees it as the
// class of its kind.
struct RecordDeleter {
  int kind = -1;
  void operator()(TZamer* record) const;
};
using RecordPtr = std::unique_ptr<TZamer, RecordDeleter>;

// Copies of records and stages of the same kind, the derived fields
// included; comparisons of what the engineer sets, bit for bit.
RecordPtr CloneRecord(int kind, const TZamer& record);
void AssignRecord(int kind, TZamer& to, const TZamer& from);
bool SameRecord(int kind, const TZamer& a, const TZamer& b);
std::unique_ptr<TBaseStupenData> CloneStage(const TBaseStupenData& stage);
void AssignStage(TBaseStupenData& to, const TBaseStupenData& from);
bool SameStage(const TBaseStupenData& a, const TBaseStupenData& b);

// One record of one list.
struct RecordRef {
  int kind = -1;
  std::size_t index = 0;
};

// Which records a change of the lists touched: `kind` -1 for none in
// particular, `records` empty for the whole list of `kind`.
struct Detail {
  int kind = -1;
  std::vector<std::size_t> records;
  // A change of a protection's stage list: the stage whose tab is shown
  // after it; -1 for no change of the list.
  int stage = -1;
};

// The command stack of one model, with its change signal.
class Editor : public QObject, public ModelEditSlot {
  Q_OBJECT
 public:
  explicit Editor(Model& model);
  ~Editor() override;

  Model& model() { return model_; }
  QUndoStack& Stack() { return *stack_; }

  // Pushes (and so runs) a command; the stack owns it.
  void Push(QUndoCommand* command);
  // The pushes between these form one undo step named `text`; nested
  // groups join the outer one.
  void BeginGroup(const QString& text);
  void EndGroup();
  // Undo and redo as the menus run them: the views first store what is
  // typed but not read back yet (aboutToStep), so that no typed value is
  // left unmarked by the step; typed values become a step of their own.
  void Undo();
  void Redo();
  // Sets the modified flag without a command (see above).
  void Mark();
  // The present state is the saved one.
  void MarkSaved();
  // An open or a new model: the stack is emptied, nothing is unsaved, and
  // every view refreshes.
  void Reset();
  // True while the views follow a change: the façade then makes no step and
  // no mark, since the controls they set only show what the model holds.
  bool Following() const { return following_; }
  // Commands tell what they changed; `replay` is true for an undo or a redo,
  // false for the first run of an edit, whose window shows it already.
  void Notify(Changes what, bool replay, Detail detail = {});
  // The detail of the change being announced (valid inside `changed`).
  const Detail& LastDetail() const { return detail_; }

 Q_SIGNALS:
  // An undo or a redo is about to run: pending input is to be stored.
  void aboutToStep();
  // The model changed: `what` says where. Every view refreshes itself; the
  // window an edit came from may skip a first run (`replay` false).
  void changed(Edit::Changes what, bool replay);
  // Model::FlagModified was set or cleared.
  void modifiedChanged(bool modified);
  // An edit was made or marked (each step, each undo and redo, each mark of
  // a typed key), after the model took it; `changed` and `modifiedChanged`
  // say what it was.
  void edited();

 private:
  void follow();

  Model& model_;
  QUndoStack* stack_ = nullptr;
  bool marked_ = false;
  bool following_ = false;
  Detail detail_;
  int groupDepth_ = 0;
  bool groupOpen_ = false;
  QString groupText_;
};

// The edit layer of `model`, made on first use.
Editor& Of(Model& model);

// ---- The façade ---------------------------------------------------------------
// Each call makes one undo step; a call that would change nothing makes none
// and returns false.

// The settings of stage `stage` of protection `zashita` become `after` (of
// the stage's own kind), the protection's F м.ч. becomes `fmch`.
bool SetStageSettings(Model& model, std::size_t zashita, std::size_t stage,
                      const TBaseStupenData& after, float fmch);
// The same values stored without an undo step and without marking the work:
// what the read-back of a panel nobody touched settles on (blank edits take
// their defaults). The stack's steps keep whole stage copies, so undoing and
// redoing across it still ends where it should.
void SettleStage(Model& model, std::size_t zashita, std::size_t stage,
                 const TBaseStupenData& after, float fmch);
// Appends a protection named `name` holding `stage` and makes it current.
// Returns its index.
std::size_t AddProtection(Model& model, const QString& name, const QString& kindCode,
                          std::unique_ptr<TBaseStupenData> stage);
// Removes protection `index`; the command keeps it for the undo.
bool RemoveProtection(Model& model, std::size_t index);
// Stages of one protection's characteristic, at most this many (the
// results file's limit).
inline constexpr std::size_t MaxStages = std::size_t(MaxStagesPerProtection);
// Appends `stage` (of the kind `kindCode`) to protection `zashita` and makes
// that protection current; false (nothing done) past MaxStages. The stage
// added is the last one.
bool AddStage(Model& model, std::size_t zashita, const QString& kindCode,
              std::unique_ptr<TBaseStupenData> stage);
// Removes stage `stage` of protection `zashita`; the command keeps it for the
// undo. False for the only stage of a protection (the protection is removed
// instead) and for a bad index.
bool RemoveStage(Model& model, std::size_t zashita, std::size_t stage);
// Stage `from` of protection `zashita` moves to the place `to`, the stages
// between shifting by one; the stages' numbers follow their places.
bool MoveStage(Model& model, std::size_t zashita, std::size_t from, std::size_t to);
// The stage's Name becomes `name`.
bool RenameStage(Model& model, std::size_t zashita, std::size_t stage, const QString& name);
// The offset unit settings with the conversion of every stage's values.
bool ConvertOffsets(Model& model, int ellipse, int pde, int pdeb, int micro);
// Record `index` of the list `kind` becomes `after`; `what` names the step
// ("ввод значения", "признак"...).
bool SetRecord(Model& model, int kind, std::size_t index, const TZamer& after,
               const QString& what);
// Several records of one list in one step (a pasted block).
struct RecordChange {
  std::size_t index = 0;
  RecordPtr after;
};
bool SetRecords(Model& model, int kind, std::vector<RecordChange> changes, const QString& what);
// The list `kind` gets `count` records: new ones appended, or the last ones
// removed (kept by the command).
bool SetRecordCount(Model& model, int kind, std::size_t count);
// A new record put in before record `index` of the list `kind` (`index`
// equal to the count appends); the records after it move down one place.
bool InsertRecord(Model& model, int kind, std::size_t index);
// The records at `indices` taken out of the list `kind` (kept by the
// command); the records after them move up.
bool RemoveRecords(Model& model, int kind, std::vector<std::size_t> indices);
// The list `kind` ends after `count` records from `first` on (records
// appended or the last ones taken out), and each of them becomes what
// `fill(i, record)` makes of a copy of record `first + i`: one step named
// `what` (a list read from a file, in place of the list or after it).
bool FillRecords(Model& model, int kind, std::size_t first, std::size_t count,
                 const std::function<void(std::size_t, TZamer&)>& fill, const QString& what);
// Trajectories of recordings. `added` appended to the model's list as one
// step (an import); false for none.
bool AddTrajectories(Model& model, std::vector<Trajectory> added);
// Trajectory `index` taken out of the list (kept by the command, handed back
// whole on undo); the ones after it move up.
bool RemoveTrajectory(Model& model, std::size_t index);
// The drawing style of trajectory `index`: the line code, width and colour.
bool SetTrajectoryStyle(Model& model, std::size_t index, int style, int width, int color);
// The list-wide settings become `after`; `what` tells the views what to
// refresh and names the step. A change of the load form relabels the load
// records given by measured quantities.
bool SetListSettings(Model& model, const ListSettings& after, Changes what, const QString& text);
// For routines that change the list-wide settings in place while they draw
// them (the scheme picture): the settings go back to `before` and come again
// as one step. A routine that changed nothing still counts as a change (a
// mark), as the clicks of the scheme always did, unless `markUnchanged` is
// false.
void CommitListSettings(Model& model, const ListSettings& before, Changes what,
                        const QString& text, bool markUnchanged = true);
// The element `flagAT` was chosen ("Выберите элемент"): one undo step. The
// step takes the lists, their settings and FlagAT out of the model and
// holds them; the model is left with FlagAT = `flagAT` and no lists, which
// the new input window makes (it resets the settings the choice resets).
// Its undo puts back what it took and holds the element's lists as they are
// then; its redo swaps them in again, so that both ways the model is what it
// was, bit for bit, and the record steps on either side stay valid.
void ElementChosen(Model& model, std::uint8_t flagAT);
// The edits made while a group lives form one undo step named `text`.
class Group {
 public:
  Group(Model& model, const QString& text);
  ~Group();
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;

 private:
  Editor& editor_;
};

// A mark of the modified flag (see above).
void MarkModified(Model& model);
void MarkSaved(Model& model);
void Reset(Model& model);

}  // namespace Edit

Q_DECLARE_OPERATORS_FOR_FLAGS(Edit::Changes)
