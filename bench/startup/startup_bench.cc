// The tool's start-up and its painting on the headless host, each on a screen of 96 DPI and
// of 192 (2x), the argument.
//
// StartupToFirstPaint: from the call of the start routine (form read and checked, faces
// registered, window and controls built, the picture decoded) to the first moment the tool
// waits for input, when the main window has been painted whole and presented.
// FullRepaint: the whole window invalidated (frame, background, all controls) and painted
// again into its surface.
// BannerPaint: one paint of the banner alone: its font made from the record (the
// calligraphy face), the line drawn, the font released.
#include <benchmark/benchmark.h>

#include <chrono>

#include "headless_entry.h"
#include "start_routine.h"
#include "win32/win32.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point started;

int TimedStart() {
  started = Clock::now();
  return varnelo::StartRoutine();
}

void StartupToFirstPaint(benchmark::State& state) {
  varnelo::runtime::Program program = varnelo::ToolProgram();
  program.start = &TimedStart;
  for (auto _ : state) {
    host::HeadlessHost host(3840, 2160);
    host.SetDpi(static_cast<int>(state.range(0)));
    Clock::time_point first_wait;
    host.SetDriver([&](host::HeadlessHost&) {
      first_wait = Clock::now();
      return false;  // the tool ends here
    });
    varnelo::RunProgramHeadless(host, program);
    state.SetIterationTime(std::chrono::duration<double>(first_wait - started).count());
  }
}
BENCHMARK(StartupToFirstPaint)
    ->ArgName("dpi")
    ->Arg(96)
    ->Arg(192)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void FullRepaint(benchmark::State& state) {
  host::HeadlessHost host(3840, 2160);
  host.SetDpi(static_cast<int>(state.range(0)));
  host.SetDriver([&](host::HeadlessHost&) {
    HWND main = varnelo::FindMainWindow();
    for (auto _ : state) {
      RedrawWindow(main, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    return false;
  });
  varnelo::RunToolHeadless(host);
}
BENCHMARK(FullRepaint)->ArgName("dpi")->Arg(96)->Arg(192)->Unit(benchmark::kMillisecond);

// The banner is the main window's only child with WS_EX_TRANSPARENT.
HWND Banner(HWND main) {
  for (HWND child = GetWindow(main, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT) return child;
  }
  return nullptr;
}

void BannerPaint(benchmark::State& state) {
  host::HeadlessHost host(3840, 2160);
  host.SetDpi(static_cast<int>(state.range(0)));
  host.SetDriver([&](host::HeadlessHost&) {
    HWND banner = Banner(varnelo::FindMainWindow());
    if (banner == nullptr) {
      state.SkipWithError("the main window has no banner");
      return false;
    }
    for (auto _ : state) {
      InvalidateRect(banner, nullptr, FALSE);
      UpdateWindow(banner);
    }
    return false;
  });
  varnelo::RunToolHeadless(host);
}
BENCHMARK(BannerPaint)->ArgName("dpi")->Arg(96)->Arg(192)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
