// Shared by the frame, non-client, menu and caret tests: a window class whose procedure
// records the messages a test watches and leaves everything to DefWindowProcA, and helpers
// to make the tool's main window (728x413, WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
// centred) and to address its pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/headless_fixture.h"

namespace frame_testing {

// One message as the window procedure saw it.
struct Seen {
  UINT msg = 0;
  WPARAM wparam = 0;
  bool operator==(const Seen& o) const { return msg == o.msg && wparam == o.wparam; }
};

inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{0x" << std::hex << s.msg << ", 0x" << s.wparam << std::dec << "}";
}

inline std::vector<Seen>& Traffic() {
  static std::vector<Seen> traffic;
  return traffic;
}

// Messages worth comparing in order; the rest (painting, hit tests, activation) would tie
// the tables to details that do not matter here.
inline bool Watched(UINT msg) {
  switch (msg) {
    case WM_SYSCOMMAND:
    case WM_CLOSE:
    case WM_DESTROY:
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_UNINITMENUPOPUP:
    case WM_MENUSELECT:
    case WM_COMMAND:
      return true;
    default:
      return false;
  }
}

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (Watched(msg))
    Traffic().push_back(Seen{msg, msg == WM_SYSCOMMAND ? (wparam & 0xFFF0) : wparam});
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

inline constexpr char kClassName[] = "FrameTestWindow";
inline constexpr DWORD kMainStyle = 0x02C80000;  // WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU
inline constexpr int kMainWidth = 728;
inline constexpr int kMainHeight = 413;

class FrameTest : public testing_support::HeadlessTest {
 public:
  // A point given in window coordinates (0, 0: the outer top-left corner), on the screen.
  static POINT OnScreen(HWND hwnd, int x, int y) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return POINT{r.left + x, r.top + y};
  }

 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Traffic().clear();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = RecordingProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kClassName;
    ASSERT_NE(RegisterClassExA(&wc), 0);
  }

  HWND MakeWindow(DWORD style, DWORD ex_style, int x, int y, int width, int height,
                  const char* title = "Varnelo", const char* class_name = kClassName) {
    return CreateWindowExA(ex_style, class_name, title, style, x, y, width, height, nullptr,
                           nullptr, nullptr, nullptr);
  }

  // The tool's main window, shown, active and painted.
  HWND MakeMainWindow(const char* class_name = kClassName) {
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kMainWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kMainHeight) / 2;
    HWND hwnd = MakeWindow(kMainStyle, 0, x, y, kMainWidth, kMainHeight, "Varnelo", class_name);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    Pump();
    Traffic().clear();
    return hwnd;
  }

  static RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
  }

  // The traffic of the watched messages seen so far.
  static std::vector<Seen> TrafficOf(std::initializer_list<UINT> kinds) {
    std::vector<Seen> out;
    for (const Seen& s : Traffic()) {
      if (std::find(kinds.begin(), kinds.end(), s.msg) != kinds.end()) out.push_back(s);
    }
    return out;
  }

  void Click(HWND hwnd, int x, int y) {
    const POINT p = OnScreen(hwnd, x, y);
    host_.Click(p.x, p.y);
  }
  void Press(HWND hwnd, int x, int y) {
    const POINT p = OnScreen(hwnd, x, y);
    host_.MouseMove(p.x, p.y);
    host_.MouseDown(host::MouseButton::kLeft, p.x, p.y);
  }
  void MoveTo(HWND hwnd, int x, int y) {
    const POINT p = OnScreen(hwnd, x, y);
    host_.MouseMove(p.x, p.y);
  }
  void Release(HWND hwnd, int x, int y) {
    const POINT p = OnScreen(hwnd, x, y);
    host_.MouseUp(host::MouseButton::kLeft, p.x, p.y);
  }
};

// The centre of item `index` of an open menu window, on the screen. Items share one
// height; separators are 9 pixels; the border is 3 on every side.
inline POINT MenuItemCentre(HWND menu_window, const std::vector<bool>& separators, int index) {
  RECT r{};
  GetWindowRect(menu_window, &r);
  int items = 0;
  int seps = 0;
  for (bool sep : separators) (sep ? seps : items)++;
  const int item_height = (r.bottom - r.top - 6 - 9 * seps) / std::max(items, 1);
  int y = r.top + 3;
  for (int i = 0; i < index; ++i) y += separators[static_cast<size_t>(i)] ? 9 : item_height;
  const int h = separators[static_cast<size_t>(index)] ? 9 : item_height;
  return POINT{(r.left + r.right) / 2, y + h / 2};
}

// The popup menu windows on the screen (class "#32768").
inline std::vector<HWND> MenuWindows() {
  std::vector<HWND> found;
  EnumWindows(
      [](HWND hwnd, LPARAM param) CALLBACK -> BOOL {
        char name[32] = {};
        GetClassNameA(hwnd, name, sizeof(name));
        if (std::string(name) == "#32768" && IsWindowVisible(hwnd)) {
          reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// How far two colours are apart, channel by channel at most.
inline int ColorDistance(COLORREF a, COLORREF b) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return std::max({d(GetRValue(a), GetRValue(b)), d(GetGValue(a), GetGValue(b)),
                   d(GetBValue(a), GetBValue(b))});
}

// UTF-8 source text as the GBK bytes the API speaks.
inline std::string Gbk(const char* utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), n);
  const int m = WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, out.data(), m, nullptr, nullptr);
  out.resize(static_cast<size_t>(m > 0 ? m - 1 : 0));
  return out;
}

// ---- Icons made in the test -------------------------------------------------------------

// One image of an ICO file: a square of size pixels filled with one colour (0xAARRGGBB, not
// premultiplied), stored as a 32-bit DIB.
struct IcoImage {
  int size;
  std::uint32_t argb;
};

inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline std::vector<std::uint8_t> MakeIco(std::initializer_list<IcoImage> images) {
  std::vector<std::uint8_t> out;
  PutLe(out, 0, 2);  // reserved
  PutLe(out, 1, 2);  // icon
  PutLe(out, static_cast<std::uint32_t>(images.size()), 2);
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  std::vector<std::vector<std::uint8_t>> bodies;
  for (const IcoImage& image : images) {
    std::vector<std::uint8_t> body;
    const int n = image.size;
    PutLe(body, 40, 4);
    PutLe(body, static_cast<std::uint32_t>(n), 4);
    PutLe(body, static_cast<std::uint32_t>(2 * n), 4);  // colour and mask
    PutLe(body, 1, 2);
    PutLe(body, 32, 2);
    for (int i = 0; i < 6; ++i) PutLe(body, 0, 4);
    for (int i = 0; i < n * n; ++i) PutLe(body, image.argb, 4);  // BGRA in memory
    const int mask_stride = ((n + 31) / 32) * 4;
    body.insert(body.end(), static_cast<size_t>(mask_stride) * n, 0);  // all opaque
    out.push_back(static_cast<std::uint8_t>(n >= 256 ? 0 : n));
    out.push_back(static_cast<std::uint8_t>(n >= 256 ? 0 : n));
    out.push_back(0);  // colour count
    out.push_back(0);  // reserved
    PutLe(out, 1, 2);  // planes
    PutLe(out, 32, 2);
    PutLe(out, static_cast<std::uint32_t>(body.size()), 4);
    PutLe(out, offset, 4);
    offset += static_cast<std::uint32_t>(body.size());
    bodies.push_back(std::move(body));
  }
  for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Registers bytes as an RT_GROUP_ICON resource of the executable under a name of its own,
// kept for the rest of the process as module resources are.
inline std::string RegisterIconResource(std::vector<std::uint8_t> bytes) {
  static std::deque<std::vector<std::uint8_t>> kept;
  static int serial = 0;
  kept.push_back(std::move(bytes));
  const std::string name = "TEST_ICON_" + std::to_string(++serial);
  RegisterModuleResource(name.c_str(), RT_GROUP_ICON, kept.back().data(),
                         static_cast<DWORD>(kept.back().size()));
  return name;
}

}  // namespace frame_testing
