// Outline construction over a full list of protections.
#include <benchmark/benchmark.h>

#include "core/messages.h"
#include "geometry/geometry.h"
#include "tests/common/messagerecorder.h"

namespace {

// 255 protections, one stage each, cycling through every template and the
// main branches of each construction.
void FillModel(Model& model) {
  // The counters i % 7 and i % 9 share no factor, so each template meets all seven sizes k from
  // 1.0 to 1.6 over the 255 protections.
  for (int i = 0; i < 255; ++i) {
    const float k = 1.0f + float(i % 7) * 0.1f;
    switch (i % 9) {
      case 0:
      case 1: {
        auto s = std::make_unique<TShablonEllipse>();
        s->Napr = std::uint8_t(1 + i % 3);
        s->Fmch = 60 + float(i % 30);
        s->Zust = 10 * k;
        s->Sm3 = i % 2 ? 2.f : 0.f;
        s->Krassh = k;
        s->Ksgat = k;
        model.AddZashita(QStringLiteral("e"), QStringLiteral("1"), std::move(s));
        break;
      }
      case 2:
      case 3:
      case 4: {
        auto s = std::make_unique<TShablonPDE>();
        s->Fmch = 65 + float(i % 25);
        s->Zust = 12 * k;
        // Sm12 and Sm34 alternate by parity, so a stage has one of them non-zero and never both.
        s->Sm12 = i % 2 ? 0.f : 1.f;
        s->Sm34 = i % 2 ? 2.f : 0.f;
        s->b1 = .8f;
        s->b2 = .3f;
        s->b3 = .4f;
        s->b4 = .9f;
        s->Fb2b1 = -float(i % 20);
        s->Fb3b4 = -float(i % 10);
        s->Krassh = k;
        s->Ksgat = k;
        // The move leaves s empty, so every field has to be set before this call.
        model.AddZashita(QStringLiteral("p"), QStringLiteral("2"), std::move(s));
        break;
      }
      default: {
        auto s = std::make_unique<TShablonMicro>();
        s->Napr = i % 4 == 0 ? NaprNonDir : NaprForward;
        s->Fmch = 70;
        s->X = 10 * k;
        s->R = 5 * k;
        // The four microprocessor cases split here. For example, i = 6 gives k = 1.6, X = 16, R =
        // 8, F3 = 0 and F4 = 80 without a cut-out, while i = 7 gives k = 1, F3 = -20, F4 = 0 and a
        // cut-out with RL = 3.
        if (i % 9 == 5) {  // parallelogram
          s->Xsm34 = 2;
        } else {
          s->F1 = -15;
          s->F2 = 110;
          s->F3 = i % 2 ? -20.f : 0.f;
          s->F4 = i % 3 ? 0.f : 80.f;
          if (i % 9 >= 7) {  // load cut-out
            s->RL = 3 * k;
            s->FL = 30;
          }
        }
        s->Krassh = k;
        s->Ksgat = k;
        model.AddZashita(QStringLiteral("m"), QStringLiteral("3"), std::move(s));
        break;
      }
    }
  }
}

void BM_CalcHkiGeometry(benchmark::State& state) {
  Model model;
  FillModel(model);
  MessageRecorder msg;
  std::size_t stages = 0;
  for (const auto& z : model.ZashitaList) stages += z->Stupeni.size();
  // The model is filled once, so each pass recomputes the same stages over the results of the
  // previous one.
  for (auto _ : state) {
    CalcHkiGeometry(model, msg);
    benchmark::ClobberMemory();
    // Cleared on every pass, inside the timing, so that messages do not pile up with the number of
    // iterations.
    msg.clear();
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(stages));
  // Time per stage (shown with its SI prefix, e.g. "180n" = 180 ns).
  state.counters["per_stage"] = benchmark::Counter(
      double(stages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // Counted after the timed loop from what the last pass left, so a time that fell because fewer
  // outlines came out valid can be told from a real gain.
  std::size_t valid = 0;
  for (const auto& z : model.ZashitaList)
    for (const auto& e : z->Stupeni) valid += e.Stage->Valid;
  state.counters["valid_stages"] = double(valid);
}
BENCHMARK(BM_CalcHkiGeometry);

}  // namespace

BENCHMARK_MAIN();
