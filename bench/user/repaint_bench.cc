// Repainting a 728x413 captioned window with WS_CLIPCHILDREN and a dozen children (push
// buttons, edit fields with client edges, labels, a transparent banner over the others) on
// the headless host: WM_NCPAINT, WM_ERASEBKGND and WM_PAINT of every window, the clipping,
// and the presentation of the damage.
#include <benchmark/benchmark.h>

#include "host/headless/headless_host.h"
#include "win32/platform.h"
#include "win32/win32.h"

namespace {

// The BeginPaint and EndPaint pair validates the update region. Without it the window would stay
// invalid, WM_PAINT would keep coming back, and Frame::Pump would not run dry.
LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

// A label: its text on its parent's background; transparent ones draw the text only.
LRESULT CALLBACK LabelProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    if ((GetWindowLongPtrA(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT) == 0) {
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    }
    char text[64];
    // GetWindowTextA cuts the text to 63 bytes plus the terminator and returns the length without
    // it, which DrawTextA then takes as its count.
    int n = GetWindowTextA(hwnd, text, sizeof text);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text, n, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

// Holds the platform for one benchmark run: the constructor starts it on host_, builds the window
// and paints it once, and the destructor shuts it down. host_ is a member, so it exists before the
// constructor body passes its address on and is destroyed only after PlatformShutdown has
// returned.
class Frame {
 public:
  Frame() {
    PlatformStartup(&host_);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = MainProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "BenchMain";
    RegisterClassExA(&wc);
    // The same structure is registered a second time; just the style, procedure and name differ,
    // so labels keep the cursor but lose the redraw and double-click styles.
    wc.style = 0;
    wc.lpfnWndProc = LabelProc;
    wc.lpszClassName = "BenchLabel";
    RegisterClassExA(&wc);
    main_ = CreateWindowExA(0, "BenchMain", "Varnelo", WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                            596, 333, 728, 413, nullptr, nullptr, nullptr, nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    auto add = [&](DWORD ex, const char* cls, const char* text, DWORD style, int x, int y, int w,
                   int h) {
      HWND c = CreateWindowExA(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, main_,
                               nullptr, nullptr, nullptr);
      // FALSE asks the control not to redraw for the new font; the first paint comes later, from
      // ShowWindow and Pump.
      SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      return c;
    };
    add(WS_EX_TRANSPARENT, "BenchLabel", "车辆信息查询 联系QQ 000000000", 0, 40, 8, 720, 96);
    // Buttons step left by 150 from x = 536 and alternate between y = 112 and y = 262, while
    // fields step down by 40. With the banner and the three labels this makes 12 children.
    for (int i = 0; i < 4; ++i) {
      add(0, "BUTTON", "查询", WS_TABSTOP, 536 - i * 150, 112 + (i % 2) * 150, 144, 32);
      add(WS_EX_CLIENTEDGE, "EDIT", "京A12345", WS_TABSTOP | ES_AUTOHSCROLL, 120, 112 + i * 40, 400,
          32);
    }
    for (int i = 0; i < 3; ++i) {
      add(0, "BenchLabel", "车牌号码", 0, 8, 112 + i * 40, 104, 40);
    }
    // The window is created without WS_VISIBLE, so it is shown only once its children exist.
    // Pumping here gets the first paint out of the way before any timing loop starts.
    ShowWindow(main_, SW_SHOW);
    Pump();
  }
  ~Frame() { PlatformShutdown(); }

  // Drains the queue without blocking: PeekMessageA returns FALSE when nothing is left, where
  // GetMessageA would wait. WM_PAINT is produced while a window still has an invalid area, so
  // returning also means that pending paints are done.
  void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  HWND main() const { return main_; }
  HWND first_edit() const { return FindWindowChild("EDIT"); }

 private:
  // Returns the first matching child in z-order, or null. A match means the same name length and
  // the same first letter, which is enough to tell "EDIT" (4, E) from "BUTTON" (6, B) and
  // "BenchLabel" (10, B); a new child class must stay distinct under that test.
  HWND FindWindowChild(const char* cls) const {
    for (HWND c = GetWindow(main_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char name[16];
      GetClassNameA(c, name, sizeof name);
      if (lstrlenA(name) == lstrlenA(cls) && name[0] == cls[0]) return c;
    }
    return nullptr;
  }

  host::HeadlessHost host_;
  HWND main_ = nullptr;
};

void BM_FullRepaint(benchmark::State& state) {
  Frame frame;
  for (auto _ : state) {
    // RDW_UPDATENOW is absent, so this call only marks the areas and the painting happens in Pump;
    // both belong to the measured time.
    RedrawWindow(frame.main(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    frame.Pump();
  }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_OneFieldRepaint(benchmark::State& state) {
  Frame frame;
  HWND edit = frame.first_edit();
  for (auto _ : state) {
    InvalidateRect(edit, nullptr, TRUE);
    frame.Pump();
  }
}
BENCHMARK(BM_OneFieldRepaint)->Unit(benchmark::kMicrosecond);

// The constructor has already emptied the queue, so this times a peek that finds nothing.
void BM_IdlePeek(benchmark::State& state) {
  Frame frame;
  MSG msg;
  for (auto _ : state) benchmark::DoNotOptimize(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}
BENCHMARK(BM_IdlePeek);

}  // namespace

BENCHMARK_MAIN();
