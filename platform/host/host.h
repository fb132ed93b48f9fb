// The host interface: where pixels go and where input and time come from.
//
// The platform draws every top-level window into a 32-bit surface of its outer size; the host
// shows those surfaces, reports input and runs the clock. A surface lives in memory the
// platform owns, or, where the host offers it (ProvideFrame), in the host's own frame memory,
// which the display reads without a copy. The hosts implement it: host/headless (tests,
// snapshots), host/x11 and host/wayland (real displays, which offer frames). Nothing above
// host/ knows which one it runs on.
//
// All calls come from the user-interface thread. Coordinates are screen pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// The host's name for one top-level window; 0 is never a valid id.
using WindowId = std::uint64_t;

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A view of 32-bit pixels, 0xAARRGGBB in native byte order (alpha is ignored for display).
struct PixelsView {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride_bytes = 0;
};

// Memory a host lends a window for its frame: 32-bit pixels as in PixelsView, rows
// stride_bytes apart (a multiple of 4). Null pixels: the host lends none.
struct FrameBuffer {
  std::uint32_t* pixels = nullptr;
  int stride_bytes = 0;
};

enum class WindowRole {
  kNormal,  // an ordinary top-level window: it has a taskbar entry where the host has one
  kPopup,   // a menu or other transient surface: no taskbar entry, no activation by the host
};

struct WindowSpec {
  Rect bounds;        // outer rectangle on the screen, frame included
  std::string title;  // UTF-8
  WindowRole role = WindowRole::kNormal;
  // The window this one belongs to (a box's or a menu's owner), 0 for none: a host that
  // cannot place windows stands a menu on it and keeps a box above it.
  WindowId owner = 0;
};

enum class Modifier : unsigned {
  kNone = 0,
  kShift = 1u << 0,
  kCtrl = 1u << 1,
  kAlt = 1u << 2,
};
constexpr Modifier operator|(Modifier a, Modifier b) {
  return static_cast<Modifier>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasModifier(unsigned set, Modifier m) {
  return (set & static_cast<unsigned>(m)) != 0;
}

enum class MouseButton { kLeft, kRight, kMiddle };

enum class CursorShape { kArrow, kIBeam, kWait, kSizeAll, kNo, kHand };

// What the platform answers when the host asks what lies under a point of a window (the
// hosts use it to hand a press on the caption to the window manager's or compositor's drag).
enum class HitArea { kClient, kCaption, kOther };

struct Event {
  enum class Type {
    kNone,
    kKeyDown,    // key: virtual-key code; scan_code; repeat; modifiers
    kKeyUp,      // key, scan_code, modifiers
    kTextInput,  // text: UTF-8 of the characters typed (input methods included)
    // text: UTF-8 of the input method's composition (pre-edit), which the focused field shows
    // at its caret without taking it into its text; empty when the composition ends (its
    // characters then arrive as kTextInput, or nothing does when it was cancelled). x: the
    // input method's cursor within it, in characters.
    kComposition,
    kMouseMove,      // x, y (screen), buttons held in modifiers as MK_ bits are not used here
    kMouseDown,      // button, x, y (screen), clicks (1, 2 for a double click as the host saw it)
    kMouseUp,        // button, x, y (screen)
    kMouseWheel,     // wheel_delta (120 a notch, positive away from the user), x, y
    kFocusGained,    // window: the host gave this window the keyboard focus
    kFocusLost,      // window
    kCloseRequest,   // window: the window manager's close button or shortcut
    kMoved,          // window, x, y: the host moved the window (e.g. a drag by the WM)
    kExposed,        // window: the host lost the window's pixels; present it again
    kScreenChanged,  // the screen's size changed: ScreenWidth and ScreenHeight answer anew
    // window: the window whose scale changed (it went to an output of another scale), or 0
    // when the desktop's scale changed for every window and for new ones: Dpi answers anew
    kDpiChanged,
    kHostGone,         // the display went away, or SIGTERM asked the program to end: it must end
    kDescriptorReady,  // x: a watched descriptor (WatchDescriptor) has something to read
  };
  Type type = Type::kNone;
  WindowId window = 0;  // 0 where the host cannot tell; the platform then finds it by point
  int key = 0;
  int scan_code = 0;
  bool repeat = false;
  unsigned modifiers = 0;  // Modifier bits held when the event happened
  std::string text;
  MouseButton button = MouseButton::kLeft;
  int clicks = 1;
  int x = 0;
  int y = 0;
  int wheel_delta = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // ---- Screen and time ----
  // Size of the primary screen (SM_CXSCREEN, SM_CYSCREEN).
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  // Milliseconds on the host's monotonic clock; the headless host's clock moves only when the
  // test moves it.
  virtual std::uint64_t NowMs() const = 0;

  // ---- Scale ----
  // The scale a window is drawn at, in dots per inch: 96 is 1x, 120 is 1.25x, 192 is 2x (a
  // scale given in 120ths, as Wayland's fractional scale is, is n * 96 / 120). id 0 asks for
  // the scale a new window gets (that of the primary screen, or of the desktop's setting).
  // The platform lays out and draws the window's frame, controls and text at that DPI in
  // device pixels, so the host shows the surface as it is, never stretched. A host reports
  // a change with kDpiChanged. The default, 96, is a host that knows no scale.
  virtual int Dpi(WindowId /*id*/) const { return 96; }

  // ---- Top-level windows ----
  // Creates the host side of a top-level window, hidden. Returns 0 when it cannot.
  virtual WindowId CreateWindow(const WindowSpec& desc) = 0;
  virtual void DestroyWindow(WindowId id) = 0;
  // Moves and sizes the window; the surface handed to Present afterwards has the new size.
  virtual void SetWindowBounds(WindowId id, const Rect& bounds) = 0;
  virtual void ShowWindow(WindowId id, bool visible) = 0;
  // Puts the window above all others of this program and, if activate, gives it the host's
  // keyboard focus.
  virtual void RaiseWindow(WindowId id, bool activate) = 0;
  // Restacks the program's top-level windows, topmost first (all ids the platform knows).
  virtual void SetStacking(const WindowId* top_to_bottom, int count) = 0;
  virtual void SetWindowTitle(WindowId id, std::string_view utf8_title) = 0;
  // Premultiplied ARGB icon images; either may be empty (width 0).
  virtual void SetWindowIcons(WindowId id, const PixelsView& big, const PixelsView& small) = 0;
  // Shows the changed rectangles (window coordinates) of the window's surface. The host may
  // keep a copy; it must not keep the pointer past the call, unless the surface is the frame
  // the host lent (ProvideFrame), which it shows from without copying.
  virtual void Present(WindowId id, const PixelsView& surface, const Rect* changed,
                       int changed_count) = 0;

  // ---- Frames in the host's memory (optional) ----
  // A host whose display reads memory it shares with the program lets the platform draw
  // straight into that memory. The contract:
  // - ProvideFrame lends the window a zeroed frame of width x height (both at least 1) and
  //   returns it; the platform calls it after CreateWindow and whenever the window's size
  //   changes. The default, and a host that cannot (no memory, a lost display), returns an
  //   empty FrameBuffer: the platform then draws into memory of its own, as Present allows.
  // - The frame is the window's surface from then on: Present is handed a view of exactly
  //   that memory and shows the changed rectangles from it with no copy. (A view of other
  //   memory is copied in, as from a host that lends nothing.)
  // - The display may go on reading the frame after Present returns. BeginDrawing says the
  //   platform is about to write into it: the host returns once the display has finished
  //   reading what was presented, or after a bound of its own when the display is slow (the
  //   window may then show a frame half drawn until the next Present).
  //   The platform calls it before its first write after each Present; it costs nothing when
  //   nothing is being read. Every other host call returns with nothing read any longer.
  // - A frame lent before stays valid, for the platform to copy what it keeps, until the
  //   window's next ProvideFrame but one, its next Present, or DestroyWindow, which ends
  //   every frame of the window.
  virtual FrameBuffer ProvideFrame(WindowId /*id*/, int /*width*/, int /*height*/) { return {}; }
  virtual void BeginDrawing(WindowId /*id*/) {}

  // ---- Input ----
  // Waits for the next event up to timeout_ms (negative: no limit) and returns true with it,
  // or false on timeout. Sleeps in the host (no polling); the headless host answers at once
  // from its queue or its test driver.
  virtual bool WaitEvent(Event* event, int timeout_ms) = 0;
  // Takes an event without waiting; false when none is queued.
  virtual bool PollEvent(Event* event) = 0;
  // Mouse capture: while set, the host reports mouse events even outside the program's
  // windows.
  virtual void SetMouseCapture(bool captured) = 0;
  virtual void SetCursor(CursorShape shape) = 0;
  // Text input with input methods: on while a text field has the focus; the rectangle
  // (screen) is where the caret stands, for the candidate window.
  virtual void StartTextInput(const Rect& caret) = 0;
  virtual void StopTextInput() = 0;
  // Lets the platform answer hit tests for a window's pixels (a press on the caption becomes
  // the window manager's or compositor's drag). The callback stays valid until DestroyWindow.
  using HitTestFn = HitArea (*)(WindowId id, int x, int y, void* context);
  virtual void SetHitTest(WindowId id, HitTestFn fn, void* context) = 0;

  // ---- Descriptors of the program's own (optional) ----
  // WatchDescriptor adds fd (a bus connection's socket) to what WaitEvent sleeps on: while fd
  // has something to read, WaitEvent and PollEvent report kDescriptorReady with x = fd, as
  // often as they are called, until the program reads it or UnwatchDescriptor. The default,
  // a host that cannot, returns false.
  virtual bool WatchDescriptor(int /*fd*/) { return false; }
  virtual void UnwatchDescriptor(int /*fd*/) {}

  // ---- Clipboard (UTF-8 on the host) ----
  virtual void SetClipboardText(std::string_view utf8) = 0;
  virtual std::string GetClipboardText() = 0;
  virtual bool HasClipboardText() = 0;
};

}  // namespace host
