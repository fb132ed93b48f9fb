// Pasting a large text into an edit field, as Ctrl+V does: the memory the paste takes at its
// peak and what stays once the text is deleted again, in bytes per pasted byte (the bytes
// the field holds). The text sits on the host's clipboard as another program would have put
// it there; the host's own copy is counted in the baseline, not in the paste.
//
// Memory is the process's resident set from /proc/self/status: VmHWM after a reset through
// /proc/self/clear_refs for the peak, VmRSS for what stays. The figures include what the
// allocator keeps for later: the benchmark trims nothing after the paste, the field trims
// when it lets a megabyte or more of text go. Each size runs once, in a fresh platform
// session.
//
// Once glibc's allocator has given back a large block it raises its threshold for mapping
// blocks of their own, and later blocks as large come from the heap, which shrinks only from
// its top; that is what the field's trim is for (GLIBC_TUNABLES=
// glibc.malloc.mmap_threshold=131072 fixes the threshold and shows the program's own share).
//
//   peak_per_byte      (peak resident - resident before) / pasted bytes
//   retained_per_byte  (resident after select-all and Delete - resident before) / pasted bytes
//   no_undo_per_byte   the same after EM_EMPTYUNDOBUFFER: the deleted text is kept for one
//                      undo step until then (one byte per byte), and goes with it
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/headless/headless_host.h"
#include "win32/platform.h"
#include "win32/win32.h"

#include "bench_field.h"

namespace {

long StatusKib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, field.size() + 1, field + ":") == 0) {
      std::istringstream value(line.substr(field.size() + 1));
      long kib = 0;
      value >> kib;
      return kib;
    }
  }
  return 0;
}

// The peak resident set starts again from the current one.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

using bench_field::Drain;

enum class Content { kLatin, kChinese };

void PasteAndDelete(benchmark::State& state, Content content) {
  const auto characters = static_cast<std::size_t>(state.range(0)) << 20;
  // UTF-8 on the host: 'Q' is one byte here and in the field; 中 is three bytes there and
  // two (GBK) in the field.
  std::string utf8;
  if (content == Content::kLatin) {
    utf8.assign(characters, 'Q');
  } else {
    utf8.reserve(characters * 3);
    for (std::size_t i = 0; i < characters; ++i) utf8 += "\xE4\xB8\xAD";
  }
  const std::size_t pasted = content == Content::kLatin ? characters : characters * 2;

  for (auto _ : state) {
    host::HeadlessHost host;
    PlatformStartup(&host);
    const bench_field::Field field = bench_field::MakeField();
    HWND parent = field.parent;
    HWND edit = field.edit;
    Drain();
    host.SetClipboardText(utf8);

    // What earlier runs left with the allocator goes back first, so it is not counted as
    // given back by this one.
    malloc_trim(0);
    const long before = StatusKib("VmRSS");
    ResetPeak();
    SendMessageA(edit, WM_PASTE, 0, 0);
    Drain();
    const long peak = StatusKib("VmHWM");
    const auto length = static_cast<std::size_t>(GetWindowTextLengthA(edit));
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, WM_KEYDOWN, VK_DELETE, 0);
    SendMessageA(edit, WM_KEYUP, VK_DELETE, 0);
    Drain();
    const long after = StatusKib("VmRSS");
    const bool can_undo = SendMessageA(edit, EM_CANUNDO, 0, 0) != 0;
    SendMessageA(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    const long without_undo = StatusKib("VmRSS");
    if (length != pasted || GetWindowTextLengthA(edit) != 0 || !can_undo) {
      state.SkipWithError("the paste, the delete or its undo record did not happen");
    }
    state.counters["peak_per_byte"] =
        static_cast<double>(peak - before) * 1024.0 / static_cast<double>(pasted);
    state.counters["retained_per_byte"] =
        static_cast<double>(after - before) * 1024.0 / static_cast<double>(pasted);
    state.counters["no_undo_per_byte"] =
        static_cast<double>(without_undo - before) * 1024.0 / static_cast<double>(pasted);
    state.counters["pasted_mib"] = static_cast<double>(pasted) / (1 << 20);
    DestroyWindow(parent);
    PlatformShutdown();
  }
}

void BM_PasteLatin(benchmark::State& state) { PasteAndDelete(state, Content::kLatin); }
void BM_PasteChinese(benchmark::State& state) { PasteAndDelete(state, Content::kChinese); }

// Millions of characters: 30 M is the size of a clipboard served in one X property, 220 M
// about the largest text a program offers in pieces.
BENCHMARK(BM_PasteLatin)
    ->Arg(1)
    ->Arg(8)
    ->Arg(30)
    ->Arg(220)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteChinese)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
