// The Wayland host's seat: the keyboard (the compositor's keymap through xkbcommon, the
// locale's compose table, repeats at the compositor's rate) and the pointer (positions in the
// platform's screen coordinates, buttons, the wheel, the cursor theme's shapes, the caption's
// drag).
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdint>
#include <string>

#include "host/host.h"
#include "host/xkb_compose.h"

struct wl_cursor_theme;
struct wl_keyboard;
struct wl_pointer;
struct wl_seat;
struct wl_surface;

namespace host {

class WaylandHost;

class WaylandKeyboard {
 public:
  explicit WaylandKeyboard(WaylandHost& host);
  ~WaylandKeyboard();
  WaylandKeyboard(const WaylandKeyboard&) = delete;
  WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

  // The seat has a keyboard, or no longer has one.
  void Attach(wl_keyboard* keyboard);
  void Detach();

  // A repeat that is due goes out as a press; MsUntilRepeat: -1 when none is held.
  void RunRepeat();
  int MsUntilRepeat() const;

  // ---- wl_keyboard's events ----
  void Keymap(std::uint32_t format, int fd, std::uint32_t size);
  void Enter(std::uint32_t serial, wl_surface* surface, const std::uint32_t* keys, int count);
  void Leave(wl_surface* surface);
  void Key(std::uint32_t serial, std::uint32_t key, bool press);
  void Modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                 std::uint32_t group);
  void RepeatInfo(std::int32_t rate, std::int32_t delay);

 private:
  // The key with XKB code `keycode` went down (or repeats) or up: its event, and its text.
  void Deliver(std::uint32_t keycode, bool press, bool repeat);
  unsigned HeldModifiers() const;
  // Compiles the keymap the compositor last gave, if it has not been.
  void CompileKeymap();

  WaylandHost& host_;
  wl_keyboard* keyboard_ = nullptr;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  std::string keymap_text_;  // given and not yet compiled
  // The compositor's latest modifiers: depressed, latched, locked, group.
  std::array<std::uint32_t, 4> modifiers_{};
  KeyCompose compose_;
  bool compose_tried_ = false;    // the table is compiled at the first press, not at the start
  std::array<bool, 256> down_{};  // by XKB key code
  std::int32_t rate_ = 25;        // repeats a second; 0: none
  std::int32_t delay_ = 600;      // ms before the first
  std::uint32_t repeating_ = 0;   // the XKB key code that repeats, 0 for none
  std::uint64_t repeat_due_ = 0;  // monotonic ms
};

class WaylandPointer {
 public:
  explicit WaylandPointer(WaylandHost& host);
  ~WaylandPointer();
  WaylandPointer(const WaylandPointer&) = delete;
  WaylandPointer& operator=(const WaylandPointer&) = delete;

  void Attach(wl_pointer* pointer, std::uint32_t version);
  void Detach();
  void SetShape(CursorShape shape);
  // The window under the pointer is going away.
  void Forget(wl_surface* surface);

  // ---- wl_pointer's events ----
  void Enter(std::uint32_t serial, wl_surface* surface, double x, double y);
  void Leave(wl_surface* surface);
  void Motion(double x, double y);
  void Button(std::uint32_t serial, std::uint32_t button, bool press);
  void Axis(std::uint32_t axis, double value);
  void AxisDiscrete(std::uint32_t axis, std::int32_t steps);
  void Frame();

 private:
  void ApplyShape();
  // The pointer's position in the platform's screen coordinates.
  bool ScreenPoint(int* x, int* y, WindowId* window) const;

  WaylandHost& host_;
  wl_pointer* pointer_ = nullptr;
  std::uint32_t version_ = 0;
  wl_surface* surface_ = nullptr;  // the surface the pointer is in, null when outside
  std::uint32_t enter_serial_ = 0;
  double x_ = 0;  // surface coordinates
  double y_ = 0;
  CursorShape shape_ = CursorShape::kArrow;
  wl_cursor_theme* theme_ = nullptr;
  wl_surface* cursor_surface_ = nullptr;
  bool theme_tried_ = false;
  // The wheel: notches said in this frame, and the turn not yet a whole notch.
  int discrete_steps_ = 0;
  bool discrete_seen_ = false;
  double axis_value_ = 0;
};

// Listens to the seat's abilities, attaching the keyboard and the pointer as they come.
void WaylandWatchSeat(WaylandHost& host, wl_seat* seat, WaylandKeyboard* keyboard,
                      WaylandPointer* pointer);

}  // namespace host
