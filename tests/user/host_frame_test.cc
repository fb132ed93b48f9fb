// Surfaces drawn in frame memory the host lends (host::Host::ProvideFrame), as on the X11
// host: the same steps drawn on the headless host with and without lent frames give the same
// pixels; the platform draws into the lent memory and presents it without a copy; nothing is
// written into a presented frame before the host is told (BeginDrawing); a frame lent before a
// resize is left once it has been copied from (the address sanitizer sees any later use);
// and where the host stops lending, the platform draws into memory of its own.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "win32/platform.h"
#include "win32/win32.h"

namespace {

// The headless host's screen and input, with frames lent and checked as the contract says.
class LendingHost final : public host::Host {
 public:
  // Lends the first `lend_limit` frames asked for (negative: every one).
  LendingHost(host::HeadlessHost& screen, int lend_limit) : screen_(screen), limit_(lend_limit) {}

  int frames_lent = 0;
  int presents_in_frame = 0;  // Present handed the lent frame itself
  int presents_copied = 0;    // Present handed other memory
  int drawing_announced = 0;  // BeginDrawing calls that ended a read
  std::vector<std::string> faults;

  host::FrameBuffer ProvideFrame(host::WindowId id, int width, int height) override {
    Lent& lent = frames_[id];
    CheckUntouched(lent, "a frame was drawn into while read, before a new one was lent");
    // The frame before stays for the copy; the one before that goes (freed, so that a later
    // use of it is caught).
    lent.previous = std::move(lent.current);
    lent.reading = false;
    if (limit_ >= 0 && frames_lent >= limit_) return {};
    lent.current =
        std::make_unique<std::vector<std::uint32_t>>(static_cast<std::size_t>(width) * height, 0);
    lent.width = width;
    lent.height = height;
    ++frames_lent;
    return host::FrameBuffer{lent.current->data(), width * 4};
  }

  void BeginDrawing(host::WindowId id) override {
    Lent& lent = frames_[id];
    if (!lent.reading) return;
    CheckUntouched(lent, "a frame was drawn into while read, before BeginDrawing");
    lent.reading = false;
    ++drawing_announced;
  }

  void Present(host::WindowId id, const host::PixelsView& surface, const host::Rect* changed,
               int changed_count) override {
    Lent& lent = frames_[id];
    lent.previous.reset();
    if (lent.current && surface.pixels == lent.current->data()) {
      ++presents_in_frame;
      if (surface.width != lent.width || surface.height != lent.height ||
          surface.stride_bytes != lent.width * 4) {
        faults.push_back("a lent frame was presented at another size");
      }
      CheckUntouched(lent, "a frame was drawn into while read, before it was presented again");
      lent.shown = *lent.current;
      lent.reading = true;
    } else {
      ++presents_copied;
    }
    screen_.Present(id, surface, changed, changed_count);
  }

  void DestroyWindow(host::WindowId id) override {
    frames_.erase(id);
    screen_.DestroyWindow(id);
  }

  // ---- The rest is the headless host's ----
  int ScreenWidth() const override { return screen_.ScreenWidth(); }
  int ScreenHeight() const override { return screen_.ScreenHeight(); }
  std::uint64_t NowMs() const override { return screen_.NowMs(); }
  host::WindowId CreateWindow(const host::WindowSpec& desc) override {
    return screen_.CreateWindow(desc);
  }
  void SetWindowBounds(host::WindowId id, const host::Rect& bounds) override {
    screen_.SetWindowBounds(id, bounds);
  }
  void ShowWindow(host::WindowId id, bool visible) override { screen_.ShowWindow(id, visible); }
  void RaiseWindow(host::WindowId id, bool activate) override { screen_.RaiseWindow(id, activate); }
  void SetStacking(const host::WindowId* top_to_bottom, int count) override {
    screen_.SetStacking(top_to_bottom, count);
  }
  void SetWindowTitle(host::WindowId id, std::string_view title) override {
    screen_.SetWindowTitle(id, title);
  }
  void SetWindowIcons(host::WindowId id, const host::PixelsView& big,
                      const host::PixelsView& small) override {
    screen_.SetWindowIcons(id, big, small);
  }
  bool WaitEvent(host::Event* event, int timeout_ms) override {
    return screen_.WaitEvent(event, timeout_ms);
  }
  bool PollEvent(host::Event* event) override { return screen_.PollEvent(event); }
  void SetMouseCapture(bool captured) override { screen_.SetMouseCapture(captured); }
  void SetCursor(host::CursorShape shape) override { screen_.SetCursor(shape); }
  void StartTextInput(const host::Rect& caret) override { screen_.StartTextInput(caret); }
  void StopTextInput() override { screen_.StopTextInput(); }
  void SetHitTest(host::WindowId id, HitTestFn fn, void* context) override {
    screen_.SetHitTest(id, fn, context);
  }
  void SetClipboardText(std::string_view utf8) override { screen_.SetClipboardText(utf8); }
  std::string GetClipboardText() override { return screen_.GetClipboardText(); }
  bool HasClipboardText() override { return screen_.HasClipboardText(); }

 private:
  struct Lent {
    std::unique_ptr<std::vector<std::uint32_t>> current;
    std::unique_ptr<std::vector<std::uint32_t>> previous;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> shown;  // the frame as last presented
    bool reading = false;              // presented, and no BeginDrawing since
  };

  void CheckUntouched(const Lent& lent, const char* fault) {
    if (lent.reading && lent.current && *lent.current != lent.shown) faults.push_back(fault);
  }

  host::HeadlessHost& screen_;
  int limit_;
  std::map<host::WindowId, Lent> frames_;
};

// What a sequence of steps sees: the headless screen (input, clock) and the pictures taken.
struct Session {
  host::HeadlessHost& screen;
  std::vector<host::Image> shots;

  void Pump() {
    MSG msg;
    for (int i = 0; i < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  void PumpFor(std::uint64_t ms) {
    Pump();
    screen.AdvanceClock(ms);
    Pump();
  }
  void Shoot(HWND top_level) {
    shots.push_back(screen.CaptureWindow(PlatformHostWindow(top_level)));
  }
};

ATOM RegisterPlainClass(const char* name, int colour) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(colour + 1));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  return RegisterClassExA(&wc);
}

// A framed window with a field and a button: painted, typed into, the caret blinking, then
// made larger and smaller.
void PaintsTypesAndResizes(Session& s) {
  RegisterPlainClass("HostFrameMain", COLOR_BTNFACE);
  HWND main = CreateWindowExA(0, "HostFrameMain", "Frames",
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 40, 30, 320, 200,
                              nullptr, nullptr, nullptr, nullptr);
  HWND field = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24,
                               main, nullptr, nullptr, nullptr);
  CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 50, 80, 26, main,
                  nullptr, nullptr, nullptr);
  SetFocus(field);
  s.Pump();
  s.Shoot(main);
  s.screen.TypeText("abc");
  s.PumpFor(530);
  s.Shoot(main);
  SetWindowPos(main, nullptr, 0, 0, 420, 260, SWP_NOMOVE | SWP_NOZORDER);
  s.Pump();
  s.Shoot(main);
  s.screen.TypeText("d");
  SetWindowPos(main, nullptr, 0, 0, 260, 150, SWP_NOMOVE | SWP_NOZORDER);
  s.PumpFor(530);
  s.Shoot(main);
  DestroyWindow(main);
}

// A DC taken once and drawn with after every presentation, never through a DC made anew.
void DrawsWithAKeptDc(Session& s) {
  RegisterPlainClass("HostFrameKept", COLOR_WINDOW);
  HWND w = CreateWindowExA(0, "HostFrameKept", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 120,
                           nullptr, nullptr, nullptr, nullptr);
  s.Pump();
  HDC dc = GetDC(w);
  for (int i = 0; i < 4; ++i) {
    RECT r{10 + 40 * i, 10, 40 + 40 * i, 100};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(i % 2 ? GRAY_BRUSH : BLACK_BRUSH)));
    s.Pump();
    s.Shoot(w);
  }
  ReleaseDC(w, dc);
  DestroyWindow(w);
}

// A window destroyed and another made where it was, with a popup menu over it.
void RecreatesAndOpensAMenu(Session& s) {
  RegisterPlainClass("HostFrameFirst", COLOR_WINDOW);
  RegisterPlainClass("HostFrameSecond", COLOR_BTNSHADOW);
  HWND first = CreateWindowExA(0, "HostFrameFirst", "One", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                               300, 200, nullptr, nullptr, nullptr, nullptr);
  s.Pump();
  s.Shoot(first);
  DestroyWindow(first);
  s.Pump();
  HWND second = CreateWindowExA(0, "HostFrameSecond", "Two", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50,
                                50, 300, 200, nullptr, nullptr, nullptr, nullptr);
  s.Pump();
  s.Shoot(second);
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1, "Open");
  AppendMenuA(menu, MF_STRING, 2, "Close");
  int steps = 0;
  s.screen.SetDriver([&](host::HeadlessHost& screen) {
    HWND popup = nullptr;
    EnumWindows(
        [](HWND hwnd, LPARAM found) CALLBACK -> BOOL {
          char name[16] = {};
          GetClassNameA(hwnd, name, sizeof name);
          if (std::string(name) == "#32768" && IsWindowVisible(hwnd)) {
            *reinterpret_cast<HWND*>(found) = hwnd;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&popup));
    if (popup == nullptr) return false;
    s.Shoot(popup);
    screen.PressKey(steps++ < 2 ? VK_DOWN : VK_ESCAPE);
    return true;
  });
  TrackPopupMenu(menu, TPM_RETURNCMD, 120, 120, 0, second, nullptr);
  s.screen.SetDriver(nullptr);
  DestroyMenu(menu);
  s.Pump();
  s.Shoot(second);
  DestroyWindow(second);
}

struct Case {
  const char* name;
  std::function<void(Session&)> steps;
  int lend_limit;  // frames the host lends (negative: all)
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HostFrameTest : public ::testing::TestWithParam<Case> {
 protected:
  // The pictures the steps take, on the headless host alone or with lent frames.
  std::vector<host::Image> Render(LendingHost* lending, host::HeadlessHost& screen) {
    PlatformStartup(lending != nullptr ? static_cast<host::Host*>(lending) : &screen);
    Session session{screen, {}};
    GetParam().steps(session);
    PlatformShutdown();
    return session.shots;
  }
};

TEST_P(HostFrameTest, DrawsInTheLentFramesWhatItDrawsInItsOwnMemory) {
  host::HeadlessHost plain_screen;
  const std::vector<host::Image> expected = Render(nullptr, plain_screen);
  host::HeadlessHost screen;
  LendingHost lending(screen, GetParam().lend_limit);
  const std::vector<host::Image> shots = Render(&lending, screen);

  ASSERT_EQ(shots.size(), expected.size());
  for (std::size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE("picture " + std::to_string(i));
    ASSERT_GT(expected[i].width, 0);
    EXPECT_EQ(shots[i].width, expected[i].width);
    EXPECT_EQ(shots[i].height, expected[i].height);
    EXPECT_TRUE(shots[i].pixels == expected[i].pixels);
  }
  EXPECT_TRUE(lending.faults.empty()) << lending.faults.front();
  EXPECT_GT(lending.frames_lent, 0);
  EXPECT_GT(lending.presents_in_frame, 0);
  if (GetParam().lend_limit < 0) {
    EXPECT_EQ(lending.presents_copied, 0) << "every surface was drawn in its lent frame";
    EXPECT_GT(lending.drawing_announced, 0) << "presented frames were drawn into again";
  } else {
    EXPECT_GT(lending.presents_copied, 0) << "without a lent frame the platform's own is shown";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, HostFrameTest,
    ::testing::Values(Case{"PaintsTypesAndResizes", PaintsTypesAndResizes, -1},
                      Case{"DrawsWithAKeptDc", DrawsWithAKeptDc, -1},
                      Case{"RecreatesAndOpensAMenu", RecreatesAndOpensAMenu, -1},
                      // The host lends the first frame only: after the resize the platform
                      // draws in memory of its own.
                      Case{"PaintsTypesAndResizesWithoutLaterFrames", PaintsTypesAndResizes, 1},
                      // No frame at all for the second window and the menu.
                      Case{"RecreatesAndOpensAMenuWithoutLaterFrames", RecreatesAndOpensAMenu, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
