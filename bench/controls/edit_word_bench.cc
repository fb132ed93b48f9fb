// Word moves and word selection at the end of a long run of Chinese characters, where every
// byte is in the lead-byte range and no byte on its own says where a character starts. Each
// ideograph is a word, so a move goes one character; its cost must stay the same at 1,000,
// 10,000 and 100,000 characters, whatever lies before the caret.
//
// The model cases time the text model alone; the field cases time Ctrl+Left and Ctrl+Right
// pressed in a real field on the headless host, with the repaint they cause.
#include <benchmark/benchmark.h>

#include <string>

#include "host/headless/headless_host.h"
#include "user/edit_model.h"
#include "win32/platform.h"
#include "win32/win32.h"

#include "bench_field.h"

namespace {

// n ideographs, 中 and 文 in turn.
std::string Ideographs(int n) {
  std::string text;
  text.reserve(static_cast<std::size_t>(n) * 2);
  for (int i = 0; i < n; ++i) text += (i % 2 ? "\xD6\xD0" : "\xCE\xC4");
  return text;
}

void BM_ModelWordLeftFromTheEnd(benchmark::State& state) {
  user::EditModel model;
  model.SetText(Ideographs(static_cast<int>(state.range(0))));
  std::size_t end = model.size();
  for (auto _ : state) {
    model.SetSelection(end, end);
    model.MoveCaret(user::CaretMotion::kWordLeft, user::Selecting::kCollapse);
    benchmark::DoNotOptimize(model.caret());
  }
}

void BM_ModelSelectWordAtTheEnd(benchmark::State& state) {
  user::EditModel model;
  model.SetText(Ideographs(static_cast<int>(state.range(0))));
  std::size_t last = model.size() - 1;
  for (auto _ : state) {
    model.SelectWordAt(last);
    benchmark::DoNotOptimize(model.selection_start());
  }
}

using bench_field::Drain;

void BM_FieldCtrlArrowsAtTheEnd(benchmark::State& state) {
  host::HeadlessHost host;
  PlatformStartup(&host);
  const bench_field::Field field =
      bench_field::MakeField(Ideographs(static_cast<int>(state.range(0))).c_str());
  HWND parent = field.parent;
  HWND edit = field.edit;
  SendMessageA(edit, EM_SETSEL, -1, -1);
  SendMessageA(edit, EM_SCROLLCARET, 0, 0);
  Drain();

  // Left then right again: the caret stays at the end of the text.
  const unsigned ctrl = static_cast<unsigned>(host::Modifier::kCtrl);
  for (auto _ : state) {
    host.PressKey(VK_LEFT, ctrl);
    Drain();
    host.PressKey(VK_RIGHT, ctrl);
    Drain();
  }
  state.SetItemsProcessed(state.iterations() * 2);
  state.counters["move_us"] =
      benchmark::Counter(static_cast<double>(state.iterations() * 2),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  DestroyWindow(parent);
  PlatformShutdown();
}

BENCHMARK(BM_ModelWordLeftFromTheEnd)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_ModelSelectWordAtTheEnd)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FieldCtrlArrowsAtTheEnd)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
