// A whole 728x413 window painted with fills and edges, as a first paint does: the frame, the
// caption buttons, the background, a sunken field, raised buttons and a focus rectangle.
#include <benchmark/benchmark.h>

#include "bench_surface.h"
#include "gdi/classic_painter.h"

namespace {

// The steps run from back to front, because later ones draw over earlier ones: the frame, then the
// client fill, then the controls on top. The client rectangle sits 3 pixels in from the left,
// right and bottom, and its top at 22 leaves the caption strip unfilled.
void PaintWindow(HDC dc) {
  RECT window{0, 0, 728, 413};
  gdi::classic::PaintWindowFrame(dc, window, 3);
  RECT client{3, 22, 725, 410};
  FillRect(dc, &client, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)));
  for (int i = 0; i < 3; ++i) {
    // The boxes are 16 wide with a 2-pixel gap, laid out right to left: 706..722, 688..704,
    // 670..686.
    RECT box{706 - 18 * i, 5, 722 - 18 * i, 19};
    DrawFrameControl(dc, &box, DFC_CAPTION, i == 0 ? DFCS_CAPTIONCLOSE : DFCS_CAPTIONMIN);
  }
  RECT field{100, 150, 500, 171};
  // BF_ADJUST shrinks field to the inside of the edge, so the fill below leaves the edge standing.
  DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &field, GetSysColorBrush(COLOR_WINDOW));
  for (int i = 0; i < 4; ++i) {
    RECT button{520 + 0, 150 + 30 * i, 595, 173 + 30 * i};
    RECT label = gdi::classic::PaintPushButtonFace(
        dc, button,
        i == 0 ? gdi::classic::ButtonLook::kDefault : gdi::classic::ButtonLook::kNormal);
    if (i == 0) {
      // DrawFocusRect inverts pixels, so a second call on the same spot would erase it; the face
      // is repainted first on each pass.
      InflateRect(&label, -1, -1);
      DrawFocusRect(dc, &label);
    }
  }
  RECT picture{10, 200, 710, 400};
  DrawEdge(dc, &picture, EDGE_ETCHED, BF_RECT | BF_ADJUST | BF_MIDDLE);
}

void BM_PaintWindowOfFillsAndEdges(benchmark::State& state) {
  gdi_bench::Surface surface(728, 413);
  for (auto _ : state) {
    PaintWindow(surface.dc());
    surface.Present();
  }
}
BENCHMARK(BM_PaintWindowOfFillsAndEdges)->Unit(benchmark::kMicrosecond);

void BM_FillWholeSurface(benchmark::State& state) {
  gdi_bench::Surface surface(728, 413);
  RECT all{0, 0, 728, 413};
  // A system brush is owned by the system, so it is fetched once outside the timed loop and not
  // deleted.
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  for (auto _ : state) {
    FillRect(surface.dc(), &all, face);
    surface.Present();
  }
}
BENCHMARK(BM_FillWholeSurface)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
