// The headless host: a virtual screen in memory, a clock the test moves, and input injected
// the way the real host delivers it. Every test of behaviour runs on it, and the snapshot
// tool draws with it.
//
// Waiting: when the platform waits (GetMessageA, a modal loop) and no event is queued, the
// host runs the test's driver, if one is set, so a test can script what happens inside
// loops it cannot return from (the program's own message loop, a message box). Each driver
// step should queue input or move the clock; when the driver has nothing more to do
// (returns false), the host reports kHostGone so the program ends instead of waiting forever.
// Without a driver, a wait with a timeout moves the clock to its end and returns, and a wait
// without one reports kHostGone. A driver step that neither queues input nor moves the clock
// counts as time passing in a wait with a timeout; a long run of such steps (a driver that
// forgot to return false) ends the program with kHostGone instead of spinning for ever.
//
// Focus follows a window manager that activates only when asked: RaiseWindow with activate
// moves the focus (never to a popup) and queues kFocusLost for the window that had it, then
// kFocusGained for the new one; hiding or destroying the focused window leaves no window focused (a
// hidden window's loss is reported, a destroyed window's events are dropped). A mouse press does
// not change the focus here: activating a window on a click is the platform's own work, as
// in Windows.
//
// Events queued without a window are aimed when the platform takes them, as a real host
// would: keys and text at the focused window, mouse events at the topmost visible window
// under the point (0 when none is).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

namespace host {

// A captured picture: 0xAARRGGBB pixels (alpha 0xFF), top-down, tightly packed.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // RGB of a pixel as a COLORREF-style 0x00BBGGRR, to compare with RGB().
  std::uint32_t ColorRefAt(int x, int y) const {
    std::uint32_t p = At(x, y);
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
  }
  Image Crop(const Rect& r) const;
  // Writes a PNG; false (with errno-style message in *error) when the file cannot be written.
  bool WritePng(const std::string& path, std::string* error = nullptr) const;
  static bool ReadPng(const std::string& path, Image* out, std::string* error = nullptr);
};

struct WindowInfo {
  Rect bounds;
  std::string title;  // UTF-8
  WindowRole role = WindowRole::kNormal;
  bool visible = false;
  bool focused = false;  // has the host's keyboard focus
};

class HeadlessHost final : public Host {
 public:
  // Desktop colour of the classic scheme (58, 110, 165) fills the screen behind windows.
  explicit HeadlessHost(int screen_width = 1920, int screen_height = 1080);
  ~HeadlessHost() override;

  // ---- What the test controls ----
  // A new screen size; the program hears of it (kScreenChanged) as from a real display.
  void SetScreenSize(int width, int height);
  // The desktop's scale in DPI (96 is 1x) for every window and for new ones (a new window
  // with an owner takes its owner's, opening on its owner's screen); the program
  // hears of a change (kDpiChanged for all windows) as from a desktop's scale setting.
  void SetDpi(int dpi);
  // One window's scale, as when it moves to a screen of another scale (kDpiChanged for it).
  void SetWindowDpi(WindowId window, int dpi);
  void AdvanceClock(std::uint64_t ms);

  // Input, queued in order. Keys are virtual-key codes; modifiers are Modifier bits that are
  // held (the host also queues the modifier keys' own down and up events around the key, as
  // a keyboard would, when send_modifier_keys is kWith).
  enum class ModifierKeys { kWith, kWithout };
  void KeyDown(int vk, unsigned modifiers = 0, bool repeat = false);
  void KeyUp(int vk, unsigned modifiers = 0);
  void PressKey(int vk, unsigned modifiers = 0, ModifierKeys keys = ModifierKeys::kWith);
  // Text as the host's text input delivers it (one event; the platform splits it).
  void TypeText(const std::string& utf8);
  // An input method's composition (pre-edit) as it changes; empty ends it.
  void Compose(const std::string& utf8, int cursor = 0);
  void MouseMove(int x, int y);
  void MouseDown(MouseButton button, int x, int y, int clicks = 1);
  void MouseUp(MouseButton button, int x, int y);
  void Click(int x, int y, MouseButton button = MouseButton::kLeft);  // move, down, up
  void DoubleClick(int x, int y);
  void Wheel(int x, int y, int delta);
  void RequestClose(WindowId window);              // the window manager's close
  void MoveByHost(WindowId window, int x, int y);  // the window manager moved the window
  void Expose(WindowId window);                    // the host lost the window's pixels
  void Disconnect();                               // the display goes away
  void Queue(const Event& event);

  using Driver = std::function<bool(HeadlessHost&)>;
  void SetDriver(Driver driver);

  // ---- What the test reads ----
  Image CaptureScreen() const;                 // windows composed in stacking order
  Image CaptureWindow(WindowId window) const;  // the window's last presented surface
  std::vector<WindowId> Stacking() const;      // top first
  bool HasWindow(WindowId window) const;
  WindowInfo Info(WindowId window) const;
  WindowId FocusedWindow() const { return focused_; }
  // Asks the platform's hit-test callback about a point of the window (window coordinates),
  // as the X11 and Wayland hosts do where a press may start the window manager's drag.
  // kClient when the platform set none.
  HitArea HitTest(WindowId window, int x, int y) const;
  bool TextInputActive() const { return text_input_active_; }
  Rect TextInputRect() const { return text_input_rect_; }
  CursorShape Cursor() const { return cursor_; }
  bool MouseCaptured() const { return mouse_captured_; }
  // Every WaitEvent call's timeout since the last reset (negative: no limit).
  const std::vector<int>& WaitTimeouts() const { return wait_timeouts_; }
  void ResetWaitLog() { wait_timeouts_.clear(); }
  // Rectangles presented since the last reset, per window (window coordinates).
  const std::vector<Rect>& PresentedRects(WindowId window) const;
  void ResetPresentLog();
  std::size_t QueuedEvents() const { return queue_.size(); }

  // ---- Host ----
  int ScreenWidth() const override { return screen_width_; }
  int ScreenHeight() const override { return screen_height_; }
  int Dpi(WindowId id) const override;
  std::uint64_t NowMs() const override { return now_ms_; }
  WindowId CreateWindow(const WindowSpec& desc) override;
  void DestroyWindow(WindowId id) override;
  void SetWindowBounds(WindowId id, const Rect& bounds) override;
  void ShowWindow(WindowId id, bool visible) override;
  void RaiseWindow(WindowId id, bool activate) override;
  void SetStacking(const WindowId* top_to_bottom, int count) override;
  void SetWindowTitle(WindowId id, std::string_view utf8_title) override;
  void SetWindowIcons(WindowId id, const PixelsView& big, const PixelsView& small) override;
  void Present(WindowId id, const PixelsView& surface, const Rect* changed,
               int changed_count) override;
  bool WaitEvent(Event* event, int timeout_ms) override;
  bool PollEvent(Event* event) override;
  void SetMouseCapture(bool captured) override { mouse_captured_ = captured; }
  void SetCursor(CursorShape shape) override { cursor_ = shape; }
  void StartTextInput(const Rect& caret) override;
  void StopTextInput() override { text_input_active_ = false; }
  void SetHitTest(WindowId id, HitTestFn fn, void* context) override;
  void SetClipboardText(std::string_view utf8) override { clipboard_ = std::string(utf8); }
  std::string GetClipboardText() override { return clipboard_; }
  bool HasClipboardText() override { return !clipboard_.empty(); }

  // Icons last set for a window (premultiplied ARGB), for tests.
  Image WindowIcon(WindowId id, bool big) const;

 private:
  struct Window;
  Window* Find(WindowId id);
  const Window* Find(WindowId id) const;
  void MoveFocus(WindowId to);
  void DropEventsFor(WindowId id);
  // Pops the next queued event, aimed at its window; false when the queue is empty.
  bool TakeQueued(Event* event);
  void AimEvent(Event* event) const;
  WindowId WindowAt(int x, int y) const;
  Event MakeKeyEvent(Event::Type type, int vk, unsigned modifiers, bool repeat) const;

  int screen_width_;
  int screen_height_;
  int dpi_ = 96;
  std::uint64_t now_ms_ = 0;
  WindowId next_id_ = 1;
  std::map<WindowId, std::unique_ptr<Window>> windows_;
  std::vector<WindowId> stacking_;  // top first
  std::deque<Event> queue_;
  Driver driver_;
  bool text_input_active_ = false;
  Rect text_input_rect_;
  CursorShape cursor_ = CursorShape::kArrow;
  bool mouse_captured_ = false;
  std::string clipboard_;
  std::vector<int> wait_timeouts_;
  WindowId focused_ = 0;
  unsigned held_modifiers_ = 0;  // from the modifier keys queued down and not yet up
  bool driver_done_ = false;     // the driver returned false: every wait reports kHostGone
  bool disconnected_ = false;    // Disconnect's kHostGone was taken: the display is gone
  int idle_driver_steps_ = 0;    // driver steps in a row that queued nothing, clock still
};

}  // namespace host
