// The seat's keyboard and pointer as host events.

#include "host/wayland/wayland_input.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "host/wayland/wayland_host.h"
#include "host/wayland/wayland_window.h"
#include "host/xkb_compose.h"
#include "host/xkb_keys.h"

namespace host {
namespace {

// The keyboard's events carry the kernel's key numbers; XKB's codes are those plus 8.
constexpr std::uint32_t kXkbOffset = 8;

// ---- Listeners: each forwards to the keyboard or pointer it was given ----

const wl_keyboard_listener kKeyboardListener = {
    [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
      static_cast<WaylandKeyboard*>(data)->Keymap(format, fd, size);
    },
    [](void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface, wl_array* keys) {
      // The array's size is in bytes and each key is a 32-bit number, so 8 bytes are 2 held keys.
      static_cast<WaylandKeyboard*>(data)->Enter(serial, surface,
                                                 static_cast<const std::uint32_t*>(keys->data),
                                                 static_cast<int>(keys->size / 4));
    },
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
      static_cast<WaylandKeyboard*>(data)->Leave(surface);
    },
    [](void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t key,
       std::uint32_t state) {
      static_cast<WaylandKeyboard*>(data)->Key(serial, key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    },
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
       std::uint32_t locked, std::uint32_t group) {
      static_cast<WaylandKeyboard*>(data)->Modifiers(depressed, latched, locked, group);
    },
    [](void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
      static_cast<WaylandKeyboard*>(data)->RepeatInfo(rate, delay);
    },
};

const wl_pointer_listener kPointerListener = {
    [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
       wl_fixed_t y) {
      static_cast<WaylandPointer*>(data)->Enter(serial, surface, wl_fixed_to_double(x),
                                                wl_fixed_to_double(y));
    },
    [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
      static_cast<WaylandPointer*>(data)->Leave(surface);
    },
    [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
      static_cast<WaylandPointer*>(data)->Motion(wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button,
       std::uint32_t state) {
      static_cast<WaylandPointer*>(data)->Button(serial, button,
                                                 state == WL_POINTER_BUTTON_STATE_PRESSED);
    },
    [](void* data, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value) {
      static_cast<WaylandPointer*>(data)->Axis(axis, wl_fixed_to_double(value));
    },
    [](void* data, wl_pointer*) { static_cast<WaylandPointer*>(data)->Frame(); },
    [](void*, wl_pointer*, std::uint32_t) {},                 // axis_source
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},  // axis_stop
    [](void* data, wl_pointer*, std::uint32_t axis, std::int32_t steps) {
      static_cast<WaylandPointer*>(data)->AxisDiscrete(axis, steps);
    },
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},  // axis_value120 (not bound)
};

// A listener carries a single data pointer, so what a capability change needs travels in one
// struct. It owns none of the three.
struct SeatWatch {
  WaylandHost* host;
  WaylandKeyboard* keyboard;
  WaylandPointer* pointer;
};

// Each announcement gives the seat's whole set of devices, not the change, so a bit that is
// missing means the device is gone. Attach and Detach both bear being called again in the state
// they lead to.
void OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  auto* watch = static_cast<SeatWatch*>(data);
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (keyboard) {
    // This makes a new wl_keyboard object even when one is attached already. Attach takes it over
    // and destroys the surplus one.
    watch->keyboard->Attach(wl_seat_get_keyboard(seat));
  } else {
    watch->keyboard->Detach();
  }
  if (pointer) {
    watch->pointer->Attach(wl_seat_get_pointer(seat), wl_seat_get_version(seat));
  } else {
    watch->pointer->Detach();
  }
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};

}  // namespace

void WaylandWatchSeat(WaylandHost& host, wl_seat* seat, WaylandKeyboard* keyboard,
                      WaylandPointer* pointer) {
  // Lives as long as the seat, which lives as long as the host.
  static SeatWatch watch;
  // Filled before the listener is added, since the listener keeps only the address and reads the
  // fields at each capability event.
  watch = SeatWatch{&host, keyboard, pointer};
  wl_seat_add_listener(seat, &kSeatListener, &watch);
}

// ---- The keyboard ----

WaylandKeyboard::WaylandKeyboard(WaylandHost& host) : host_(host) {}

// Any of the three xkb objects can be null here: they are made at the first key, not when the
// keyboard is attached.
WaylandKeyboard::~WaylandKeyboard() {
  Detach();
  if (state_ != nullptr) xkb_state_unref(state_);
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  if (context_ != nullptr) xkb_context_unref(context_);
}

// Takes ownership of the proxy. The listener is added at once, before events for the new object
// can be dispatched, as libwayland drops events of an object without one and the keymap would be
// lost.
void WaylandKeyboard::Attach(wl_keyboard* keyboard) {
  if (keyboard_ != nullptr) {
    wl_keyboard_destroy(keyboard);  // a second announcement of the same keyboard
    return;
  }
  keyboard_ = keyboard;
  wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
}

void WaylandKeyboard::Detach() {
  if (keyboard_ == nullptr) return;
  // The release request tells the compositor too, but it exists only from a certain protocol
  // version on, and sending it on an older binding would be a protocol error. Destroying alone
  // frees just the client's side.
  if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
    wl_keyboard_release(keyboard_);
  } else {
    wl_keyboard_destroy(keyboard_);
  }
  keyboard_ = nullptr;
  repeating_ = 0;
  // No releases will come for keys held at this moment, so they are forgotten here. One left
  // marked down would have its next press dropped in Key.
  down_.fill(false);
}

// The descriptor belongs to this method, which closes it on every path. The size counts the text's
// closing NUL, so 5000 bytes are kept as 4999 characters. A size of 0 is turned away first because
// size - 1 would wrap round.
void WaylandKeyboard::Keymap(std::uint32_t format, int fd, std::uint32_t size) {
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
    close(fd);
    return;
  }
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping stays valid without the descriptor.
  close(fd);
  if (text == MAP_FAILED) return;
  // Compiled when the first key comes, not while the first frame is on its way: the text is
  // kept until then.
  keymap_text_.assign(static_cast<const char*>(text), size - 1);
  munmap(text, size);
  // The repeating code was judged by the keymap being replaced, so it stops here.
  repeating_ = 0;
}

// Called at each key event and returns at once unless Keymap has left new text. The text is taken
// before it is compiled, so a keymap that fails is tried once, not at every key.
void WaylandKeyboard::CompileKeymap() {
  if (keymap_text_.empty()) return;
  const std::string text = std::move(keymap_text_);
  // A moved-from string has no promised content. Clearing it makes the empty test above reliable
  // next time.
  keymap_text_.clear();
  if (context_ == nullptr) {
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // xkbcommon's complaints are its own lines on standard error; a keymap or compose table it
    // cannot read leaves the host with the keys it can name.
    if (context_ != nullptr) {
      xkb_context_set_log_fn(context_, [](xkb_context*, xkb_log_level, const char*, va_list) {});
    }
  }
  xkb_keymap* keymap =
      context_ == nullptr
          ? nullptr
          : xkb_keymap_new_from_buffer(context_, text.data(), text.size(),
                                       XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  // On a failure here or below, the previous keymap and state stay in use, if there were any.
  if (keymap == nullptr) return;
  xkb_state* state = xkb_state_new(keymap);
  if (state == nullptr) {
    xkb_keymap_unref(keymap);
    return;
  }
  // The old pair goes only after both new objects exist, so state_ and keymap_ belong together at
  // all times.
  if (state_ != nullptr) xkb_state_unref(state_);
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  state_ = state;
  // A new state starts with no modifiers. Those the compositor reported before the compile, such
  // as Caps Lock already on, are put in from the saved copy. The fourth value is the layout group,
  // which goes in the last argument.
  xkb_state_update_mask(state_, modifiers_[0], modifiers_[1], modifiers_[2], 0, 0, modifiers_[3]);
}

void WaylandKeyboard::Enter(std::uint32_t serial, wl_surface* surface, const std::uint32_t* keys,
                            int count) {
  host_.NoteInputSerial(serial);
  // Keys already held as the keyboard comes (Alt from Alt+Tab, a modifier held across a
  // switch of windows) are held, not pressed: their release is all that comes of them.
  down_.fill(false);
  for (int i = 0; i < count; ++i) {
    // The A key, number 30 to the kernel, is marked at 38. Codes beyond the table are skipped, as
    // Key skips them too.
    const std::uint32_t code = keys[i] + kXkbOffset;
    if (code < down_.size()) down_[code] = true;
  }
  repeating_ = 0;
  // A half-finished dead-key sequence does not carry over from one surface to the next.
  compose_.Reset();
  host_.KeyboardEntered(surface);
}

// down_ stays as it is, since the next Enter rebuilds it from the compositor's list. Nothing is
// queued here for keys still held.
void WaylandKeyboard::Leave(wl_surface* surface) {
  repeating_ = 0;
  compose_.Reset();
  host_.KeyboardLeft(surface);
}

void WaylandKeyboard::Modifiers(std::uint32_t depressed, std::uint32_t latched,
                                std::uint32_t locked, std::uint32_t group) {
  // Saved even when there is no state yet, because CompileKeymap applies the saved values once it
  // has made one.
  modifiers_ = {depressed, latched, locked, group};
  if (state_ != nullptr) xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

// The rate is in repeats per second and the delay in milliseconds. A rate of 0 turns repeating off
// and also ends a repeat already running. Negative values count as 0.
void WaylandKeyboard::RepeatInfo(std::int32_t rate, std::int32_t delay) {
  rate_ = std::max(rate, 0);
  delay_ = std::max(delay, 0);
  if (rate_ == 0) repeating_ = 0;
}

// Effective modifiers include latched and locked ones, not just keys physically held. The query
// gives a negative result for a name the keymap does not know, hence the comparison with 0 rather
// than a plain truth test.
unsigned WaylandKeyboard::HeldModifiers() const {
  if (state_ == nullptr) return 0;
  unsigned bits = 0;
  auto active = [this](const char* name) {
    return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  if (active(XKB_MOD_NAME_SHIFT)) bits |= static_cast<unsigned>(Modifier::kShift);
  if (active(XKB_MOD_NAME_CTRL)) bits |= static_cast<unsigned>(Modifier::kCtrl);
  if (active(XKB_MOD_NAME_ALT)) bits |= static_cast<unsigned>(Modifier::kAlt);
  return bits;
}

// Turns one key event into deliveries and decides which key repeats. down_ tells a new press from
// one the host already knows of, and the repeat itself is sent later by RunRepeat.
void WaylandKeyboard::Key(std::uint32_t serial, std::uint32_t key, bool press) {
  const std::uint32_t code = key + kXkbOffset;
  if (code >= down_.size()) return;
  // Must come before Deliver and the repeat test below, which both read the keymap.
  CompileKeymap();
  // The latest key event's serial, a release's too: compositors grant a menu's grab for the
  // last input they sent.
  host_.NoteInputSerial(serial);
  const bool was_down = down_[code];
  down_[code] = press;
  if (!press) {
    // Only the repeating key's own release stops it. With A held and then B pressed, B repeats,
    // and letting go of A leaves B repeating.
    if (repeating_ == code) repeating_ = 0;
    // A key that went down before the keyboard came here (another window's) is let go.
    Deliver(code, false, false);
    return;
  }
  if (was_down) return;  // a press of a held key is no news
  Deliver(code, true, false);
  // The keymap says which keys repeat; modifiers normally do not. With a delay of 600, a press at
  // 10000 ms is first repeated at 10600.
  if (keymap_ != nullptr && rate_ > 0 && xkb_keymap_key_repeats(keymap_, code)) {
    repeating_ = code;
    repeat_due_ = WaylandMonotonicMs() + static_cast<std::uint64_t>(delay_);
  } else if (repeating_ != 0) {
    repeating_ = 0;  // a key that does not repeat stops the one that did
  }
}

// Sends at most one repeat for each call, and nothing before it is due. The host has to call it
// again by the time MsUntilRepeat gives.
void WaylandKeyboard::RunRepeat() {
  if (repeating_ == 0 || rate_ <= 0) return;
  const std::uint64_t now = WaylandMonotonicMs();
  if (now < repeat_due_) return;
  Deliver(repeating_, true, true);
  // A rate of 25 gives 40 ms. Above 1000 a second the division gives 0, so the period is held at 1
  // ms or more.
  const std::uint64_t period = std::max<std::uint64_t>(1, 1000 / rate_);
  // Counted from the due time, not from now, so small delays do not add up: due at 1000 and run at
  // 1005, the next is due at 1040. Run at 1200 instead, 1040 has passed and the next is due at
  // 1240.
  repeat_due_ += period;
  // A program that was busy gets one repeat for the time it missed, not a burst.
  if (repeat_due_ <= now) repeat_due_ = now + period;
}

// Gives -1 when nothing repeats and 0 when a repeat is overdue, the same convention as the host's
// MsUntilDue.
int WaylandKeyboard::MsUntilRepeat() const {
  if (repeating_ == 0 || rate_ <= 0) return -1;
  const std::uint64_t now = WaylandMonotonicMs();
  return repeat_due_ <= now ? 0 : static_cast<int>(repeat_due_ - now);
}

// One key can give two events, in this order: the key itself, then the text it types. Both go to
// the window with the focus. Without such a window, or before a keymap has compiled, the key is
// dropped.
void WaylandKeyboard::Deliver(std::uint32_t code, bool press, bool repeat) {
  const WindowId window = host_.focused();
  if (window == 0 || state_ == nullptr) return;
  const xkb_layout_index_t layout = xkb_state_key_get_layout(state_, code);
  const xkb_keysym_t* syms = nullptr;
  std::uint32_t unshifted = 0;
  // Level 0 is the key without Shift, so Shift+1 is still looked up as 1. A key with no symbol
  // there keeps 0, and the mapping then has only the code to go by. The symbols belong to the
  // keymap and are not freed.
  if (layout != XKB_LAYOUT_INVALID &&
      xkb_keymap_key_get_syms_by_level(keymap_, code, layout, 0, &syms) > 0) {
    unshifted = syms[0];
  }
  const bool numlock =
      xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_NUM, XKB_STATE_MODS_EFFECTIVE) > 0;
  const WindowsKey key = MapXkbKey(static_cast<int>(code), unshifted, numlock);
  // The compositor says the modifiers after the key that changes them: a modifier's own
  // press holds it, its release lets it go.
  unsigned modifiers = HeldModifiers();
  modifiers = press ? modifiers | ModifierOfKey(key.vk) : modifiers & ~ModifierOfKey(key.vk);
  // A key without a virtual key sends no key event but can still type text below.
  if (key.vk != 0) {
    Event out;
    out.type = press ? Event::Type::kKeyDown : Event::Type::kKeyUp;
    out.window = window;
    out.key = key.vk;
    out.scan_code = key.scan_code;
    out.repeat = repeat;
    out.modifiers = modifiers;
    host_.Queue(std::move(out));
  }
  // Text comes from presses and repeats, not releases, and only while a field takes input. Dead
  // keys pressed outside a field therefore do not reach the compose sequence.
  if (!press || !host_.text_input_on()) return;
  char buffer[64] = {};
  xkb_state_key_get_utf8(state_, code, buffer, sizeof buffer);
  const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state_, code);
  // The compose table is loaded at the first press that may type, and tried once even if that
  // fails. context_ exists by now, because state_ could not have been made without it.
  if (!repeat && !compose_tried_) {
    compose_tried_ = true;
    compose_.Load(context_);
  }
  const std::string text = compose_.Feed(keysym, PrintableText(buffer));
  // Nothing to insert, as for a key that types no character. The key event above has already been
  // queued.
  if (text.empty()) return;
  Event typed;
  typed.type = Event::Type::kTextInput;
  typed.window = window;
  typed.text = text;
  host_.Queue(std::move(typed));
}

// ---- The pointer ----

namespace {

// The names are those of X cursor themes. A theme may lack one, and ApplyShape then falls back to
// the arrow.
const char* CursorName(CursorShape shape) {
  switch (shape) {
    case CursorShape::kIBeam:
      return "xterm";
    case CursorShape::kWait:
      return "watch";
    case CursorShape::kSizeAll:
      return "fleur";
    case CursorShape::kNo:
      return "crossed_circle";
    case CursorShape::kHand:
      return "hand2";
    case CursorShape::kArrow:
      break;
  }
  return "left_ptr";
}

// Returns false for buttons the platform is not told of, leaving *button untouched.
bool MapButton(std::uint32_t code, MouseButton* button) {
  switch (code) {
    case BTN_LEFT:
      *button = MouseButton::kLeft;
      return true;
    case BTN_RIGHT:
      *button = MouseButton::kRight;
      return true;
    case BTN_MIDDLE:
      *button = MouseButton::kMiddle;
      return true;
    default:
      return false;  // side buttons
  }
}

// A notch of the wheel, in the compositor's axis units.
constexpr double kAxisPerNotch = 10.0;

}  // namespace

WaylandPointer::WaylandPointer(WaylandHost& host) : host_(host) {}

// The cursor surface goes before the theme, whose buffers it shows. Both are null if the pointer
// never came to a window.
WaylandPointer::~WaylandPointer() {
  Detach();
  if (cursor_surface_ != nullptr) wl_surface_destroy(cursor_surface_);
  if (theme_ != nullptr) wl_cursor_theme_destroy(theme_);
}

// The version is the seat's, which the pointer inherits. It decides how Detach lets go and whether
// Axis waits for a frame event.
void WaylandPointer::Attach(wl_pointer* pointer, std::uint32_t version) {
  if (pointer_ != nullptr) {
    wl_pointer_destroy(pointer);
    return;
  }
  pointer_ = pointer;
  version_ = version;
  wl_pointer_add_listener(pointer_, &kPointerListener, this);
}

void WaylandPointer::Detach() {
  if (pointer_ == nullptr) return;
  if (version_ >= WL_POINTER_RELEASE_SINCE_VERSION) {
    wl_pointer_release(pointer_);
  } else {
    wl_pointer_destroy(pointer_);
  }
  pointer_ = nullptr;
  surface_ = nullptr;
}

// Drops a surface without waiting for a leave event, so that later events are not matched against
// a stale address.
void WaylandPointer::Forget(wl_surface* surface) {
  if (surface_ == surface) surface_ = nullptr;
}

// Turns the last surface position into the platform's coordinates. At 150 % shown_scale120 is 180,
// so x 10.5 becomes 15.75, floored to 15, and a window at 200 gives 215. Floor matters left of or
// above the surface, where a drag can lead: -0.5 becomes -1, not 0. On false the outputs are left
// alone.
bool WaylandPointer::ScreenPoint(int* x, int* y, WindowId* window) const {
  WaylandHost::Window* w = host_.FindBySurface(surface_);
  if (w == nullptr) return false;
  // The surface's logical units at the scale of what it shows, in the output's pixels.
  const double scale = w->shown_scale120 / 120.0;
  *x = w->bounds.x + static_cast<int>(std::floor(x_ * scale));
  *y = w->bounds.y + static_cast<int>(std::floor(y_ * scale));
  *window = w->id;
  return true;
}

// The cursor has to be set anew at each entry, with this entry's serial, which is why it is stored
// before ApplyShape. The entry also carries a position, so it is reported as a move.
void WaylandPointer::Enter(std::uint32_t serial, wl_surface* surface, double x, double y) {
  surface_ = surface;
  enter_serial_ = serial;
  ApplyShape();
  Motion(x, y);
}

void WaylandPointer::Leave(wl_surface* surface) {
  // A leave for another surface than the current one must not clear the current one.
  if (surface_ == surface) surface_ = nullptr;
}

void WaylandPointer::Motion(double x, double y) {
  // Stored even when no window matches. Button and wheel events carry no position of their own and
  // use this one.
  x_ = x;
  y_ = y;
  Event out;
  out.type = Event::Type::kMouseMove;
  if (!ScreenPoint(&out.x, &out.y, &out.window)) return;
  host_.Queue(std::move(out));
}

void WaylandPointer::Button(std::uint32_t serial, std::uint32_t code, bool press) {
  // A press's serial, not a release's: a compositor's pointer grabs go from the press.
  if (press) host_.NoteInputSerial(serial);
  Event out;
  // The release takes this path too, so a button that is not mapped gives neither event.
  if (!ScreenPoint(&out.x, &out.y, &out.window) || !MapButton(code, &out.button)) return;
  WaylandHost::Window* window = host_.Find(out.window);
  // The caption test gets window coordinates, so the window's origin is taken off again. If the
  // compositor takes the drag, no kMouseDown is queued for this press.
  if (press && out.button == MouseButton::kLeft && window != nullptr &&
      host_.StartMove(window, out.x - window->bounds.x, out.y - window->bounds.y, serial)) {
    return;
  }
  out.type = press ? Event::Type::kMouseDown : Event::Type::kMouseUp;
  host_.Queue(std::move(out));
}

// Only gathers whole wheel steps. Frame turns them into an event and clears them.
void WaylandPointer::AxisDiscrete(std::uint32_t axis, std::int32_t steps) {
  if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
  discrete_steps_ += steps;
  discrete_seen_ = true;
}

void WaylandPointer::Axis(std::uint32_t axis, double value) {
  if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
  axis_value_ += value;
  // Without frames (before version 5) each event stands alone.
  if (version_ < WL_POINTER_FRAME_SINCE_VERSION) Frame();
}

// Ends a group of axis events. A wheel reports the same turn both as steps and as an axis value,
// so with steps present the value is discarded, or the turn would count twice. Without steps,
// three moves of 4 make 12, which is one notch with 2 carried over to the next frame. Truncation
// is towards zero, so -12 gives -1 and carries -2.
void WaylandPointer::Frame() {
  int notches = 0;
  if (discrete_seen_) {
    notches = discrete_steps_;
    axis_value_ = 0;
  } else {
    notches = static_cast<int>(axis_value_ / kAxisPerNotch);
    axis_value_ -= notches * kAxisPerNotch;
  }
  discrete_steps_ = 0;
  discrete_seen_ = false;
  if (notches == 0) return;
  Event out;
  // The notches have been spent by now, so scrolling without a window under the pointer is
  // dropped, not saved up. One step towards the user goes out as -120.
  if (!ScreenPoint(&out.x, &out.y, &out.window)) return;
  out.type = Event::Type::kMouseWheel;
  // The compositor counts towards the user; Windows counts away from the user.
  out.wheel_delta = -notches * 120;
  host_.Queue(std::move(out));
}

// The shape is remembered even when the pointer is elsewhere. ApplyShape then does nothing, and
// the next Enter shows it.
void WaylandPointer::SetShape(CursorShape shape) {
  if (shape == shape_) return;
  shape_ = shape;
  ApplyShape();
}

void WaylandPointer::ApplyShape() {
  if (pointer_ == nullptr || surface_ == nullptr) return;
  if (!theme_tried_) {
    // Loaded the first time the pointer comes to a window: a start never waits for it.
    theme_tried_ = true;
    const char* size_text = std::getenv("XCURSOR_SIZE");
    // Text that is not a positive number counts as unset and gives 24.
    const int size = size_text != nullptr && std::atoi(size_text) > 0 ? std::atoi(size_text) : 24;
    theme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), size, host_.shm());
    cursor_surface_ = wl_compositor_create_surface(host_.compositor());
  }
  if (theme_ == nullptr || cursor_surface_ == nullptr) return;
  wl_cursor* cursor = wl_cursor_theme_get_cursor(theme_, CursorName(shape_));
  if (cursor == nullptr) cursor = wl_cursor_theme_get_cursor(theme_, "left_ptr");
  if (cursor == nullptr || cursor->image_count == 0) return;
  // Only the first image is shown, so an animated cursor stands still. Its buffer belongs to the
  // theme and must not be destroyed here.
  wl_cursor_image* image = cursor->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (buffer == nullptr) return;
  // The compositor accepts this only with the serial of the pointer's latest entry. The commit
  // below then makes the attached image and its damage take effect.
  wl_pointer_set_cursor(pointer_, enter_serial_, cursor_surface_,
                        static_cast<std::int32_t>(image->hotspot_x),
                        static_cast<std::int32_t>(image->hotspot_y));
  wl_surface_attach(cursor_surface_, buffer, 0, 0);
  wl_surface_damage(cursor_surface_, 0, 0, static_cast<std::int32_t>(image->width),
                    static_cast<std::int32_t>(image->height));
  wl_surface_commit(cursor_surface_);
  // Sent now, so the new shape does not wait for the next flush.
  host_.Flush();
}

}  // namespace host
