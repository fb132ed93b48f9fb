// Warm text: 100 characters of mixed Chinese and Latin measured and drawn with the default
// GUI font once its glyphs are cached (the target is under 50 microseconds in a release
// build), and the caption title through DrawTextA.
//
// Long texts, as a field holding them measures and draws them: the cost per character of
// GetTextExtentExPointA with its partial extents, and of one TextOutA of the whole text
// running past the window's right edge, at 1,000 to 1,000,000 characters. Both stay flat
// per character (no work or memory grows faster than the text).
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_surface.h"
#include "gdi/classic_painter.h"

namespace {

// 100 characters: 50 Chinese, 50 Latin.
std::string MixedText() {
  const std::string chinese =
      "\xb3\xb5\xc5\xc6\xba\xc5\xc2\xeb\xb2\xe9\xd1\xaf\xc8\xb7\xb6\xa8\xd0\xc5\xcf\xa2";
  const std::string latin = "Plate 12345";
  std::string text;
  while (text.size() < 150) text += chinese.substr(0, 10) + latin.substr(0, 5);
  // Exactly 50 + 50: ten rounds of five Chinese characters (10 bytes) and five letters.
  return text.substr(0, 150);
}

void BM_MeasureAndDrawMixedText(benchmark::State& state) {
  gdi_bench::Surface surface(728, 413);
  HDC dc = surface.dc();
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  std::string text = MixedText();
  int count = static_cast<int>(text.size());
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), count, &size);
  TextOutA(dc, 4, 4, text.c_str(), count);  // warms the glyph cache
  for (auto _ : state) {
    GetTextExtentPoint32A(dc, text.c_str(), count, &size);
    TextOutA(dc, 4, 4, text.c_str(), count);
    surface.Present();
    benchmark::DoNotOptimize(size);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_MeasureAndDrawMixedText)->Unit(benchmark::kMicrosecond);

// Mixed text of `characters` characters, a third of them Chinese.
std::string LongText(std::int64_t characters) {
  std::string text;
  for (std::int64_t i = 0; i < characters; ++i) text += i % 3 == 2 ? "\xd6\xd0" : "a";
  return text;
}

void BM_MeasureLongText(benchmark::State& state) {
  gdi_bench::Surface surface(8, 8);
  HDC dc = surface.dc();
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  const std::string text = LongText(state.range(0));
  const int count = static_cast<int>(text.size());
  std::vector<INT> extents(text.size());
  INT fit = 0;
  SIZE size{};
  for (auto _ : state) {
    GetTextExtentExPointA(dc, text.data(), count, INT_MAX, &fit, extents.data(), &size);
    benchmark::DoNotOptimize(size);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MeasureLongText)->RangeMultiplier(10)->Range(1000, 1000000);

void BM_DrawLongTextPastTheEdge(benchmark::State& state) {
  gdi_bench::Surface surface(728, 413);
  HDC dc = surface.dc();
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  const std::string text = LongText(state.range(0));
  const int count = static_cast<int>(text.size());
  TextOutA(dc, 4, 4, text.data(), count);  // warms the glyph cache
  for (auto _ : state) {
    TextOutA(dc, 4, 4, text.data(), count);
    surface.Present();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawLongTextPastTheEdge)->RangeMultiplier(10)->Range(1000, 1000000);

void BM_DrawTextCaption(benchmark::State& state) {
  gdi_bench::Surface surface(728, 413);
  HDC dc = surface.dc();
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  const char* caption = "\xb3\xb5\xc5\xc6\xba\xc5\xc2\xeb";
  RECT rect{10, 40, 80, 61};
  for (auto _ : state) {
    RECT r = rect;
    benchmark::DoNotOptimize(DrawTextA(dc, caption, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE));
    surface.Present();
  }
}
BENCHMARK(BM_DrawTextCaption)->Unit(benchmark::kMicrosecond);

void BM_CaptionBar(benchmark::State& state) {
  gdi_bench::Surface surface(728, 413);
  HDC dc = surface.dc();
  RECT bar{3, 3, 725, 22};
  for (auto _ : state) {
    gdi::classic::PaintCaptionBar(dc, bar, gdi::classic::CaptionState::kActive, "Varnelo", 23, 660,
                                  96);
    surface.Present();
  }
}
BENCHMARK(BM_CaptionBar)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
