#pragma once
// The Messages seam for tests and benchmarks: records every box instead of
// showing it.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/messages.h"

// Keeps every box shown and answers from a script (then with `fallback`).
class MessageRecorder : public Messages {
 public:
  struct Entry {
    MsgKind kind;
    QString text;
    int buttons;
  };

  MsgButton show(MsgKind kind, const QString& text, int buttons) override {
    entries.push_back({kind, text, buttons});
    if (!answers.empty()) {
      const MsgButton a = answers.front();
      answers.erase(answers.begin());
      return a;
    }
    return fallback != MsgNone ? fallback : firstButton(buttons);
  }

  QStringList texts() const {
    QStringList l;
    for (const auto& e : entries) l << e.text;
    return l;
  }
  int count() const { return static_cast<int>(entries.size()); }
  void clear() { entries.clear(); }

  std::vector<Entry> entries;
  std::vector<MsgButton> answers;  // scripted answers, first used first
  MsgButton fallback = MsgNone;    // answer when the script is used up

 private:
  static MsgButton firstButton(int buttons) {
    for (int b : {MsgOk, MsgYes, MsgNo, MsgCancel, MsgAll, MsgDelete})
      if (buttons & b) return static_cast<MsgButton>(b);
    return MsgOk;
  }
};
