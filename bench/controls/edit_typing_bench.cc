// Typing one character into an edit field that holds 10,000 characters of mixed ASCII and
// GBK text: the character goes in, the positions after it move, the changed part of the field
// is painted and presented. The caret at the end is the usual case; at the start every
// position after it moves and the whole visible line is drawn again.
#include <benchmark/benchmark.h>

#include <string>

#include "host/headless/headless_host.h"
#include "win32/platform.h"
#include "win32/win32.h"

#include "bench_field.h"

namespace {

constexpr int kCharacters = 10000;

// 10,000 characters, a third of them Chinese: "ab中" over and over.
std::string LongText() {
  std::string text;
  for (int i = 0; i < kCharacters / 3 + 1; ++i) text += "ab\xD6\xD0";
  return text;
}

using bench_field::Drain;

enum class CaretAt { kEnd, kStart };

void TypeIntoLongField(benchmark::State& state, CaretAt caret_at) {
  host::HeadlessHost host;
  PlatformStartup(&host);
  const bench_field::Field field = bench_field::MakeField(LongText().c_str());
  HWND parent = field.parent;
  HWND edit = field.edit;
  int at = caret_at == CaretAt::kEnd ? -1 : 0;
  SendMessageA(edit, EM_SETSEL, at, at);
  SendMessageA(edit, EM_SCROLLCARET, 0, 0);
  Drain();

  // Typing and taking it back keeps the field at 10,000 characters.
  for (auto _ : state) {
    SendMessageA(edit, WM_CHAR, 'x', 0);
    Drain();
    SendMessageA(edit, WM_CHAR, VK_BACK, 0);
    Drain();
  }
  state.SetItemsProcessed(state.iterations() * 2);
  state.counters["keystroke_us"] =
      benchmark::Counter(static_cast<double>(state.iterations() * 2),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  DestroyWindow(parent);
  PlatformShutdown();
}

void BM_TypeAtTheEnd(benchmark::State& state) { TypeIntoLongField(state, CaretAt::kEnd); }
void BM_TypeAtTheStart(benchmark::State& state) { TypeIntoLongField(state, CaretAt::kStart); }

BENCHMARK(BM_TypeAtTheEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeAtTheStart)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
