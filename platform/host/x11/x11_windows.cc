// The X11 host's windows: creating them with every property a window manager reads, in one
// batch of requests; placing, showing, stacking and activating them; titles, icons, cursors,
// mouse capture and the platform's hit test.

#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstring>

#include "host/pixels.h"
#include "host/x11/x11_atoms.h"
#include "host/x11/x11_host.h"
#include "host/x11/x11_ibus.h"
#include "host/x11/x11_keyboard.h"
#include "host/x11/x11_text.h"
#include "host/x11/x11_window.h"

namespace host {
namespace {

// Turns the platform's window calls into xcb requests and keeps a record for each window, keyed by
// its id in windows_, which owns it. The calls first look the id up and check that the connection
// is usable, then change the record, queue requests and flush. Creation is the exception: it
// queues its requests unflushed, so a later call sends them with its own. Raising, stacking and
// dragging first ask whether a window manager runs, because the same wish then goes to it as a
// message to the root window. Capture and cursor state belong to the host, not to one window.
constexpr std::uint32_t kWindowEvents =
    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
    XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
    XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE;

// _MOTIF_WM_HINTS: the flags say only the decorations are given, and they are none.
constexpr std::uint32_t kMotifDecorationsOnly = 1u << 1;

// _NET_WM_MOVERESIZE's "move", started by the pointer.
constexpr std::uint32_t kMoveResizeMove = 8;

// Glyphs of the core cursor font.
constexpr std::uint16_t kCursorGlyphs[] = {
    68,   // left_ptr: kArrow
    152,  // xterm: kIBeam
    150,  // watch: kWait
    52,   // fleur: kSizeAll
    24,   // circle: kNo
    60,   // hand2: kHand
};

}  // namespace

// The pointer is borrowed from windows_. It survives the adding of other windows, since the map
// holds owning pointers and not the records, but it ends with DestroyWindow.
X11Host::Window* X11Host::Find(WindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

// Events name the server's id, so this goes the other way from Find, by walking the windows. Zero
// is refused first: it is X's "no window" and must not match a record.
X11Host::Window* X11Host::FindByXWindow(std::uint32_t xid) const {
  if (xid == 0) return nullptr;
  for (const auto& [id, window] : windows_) {
    if (window->xid == xid) return window.get();
  }
  return nullptr;
}

// Zero for an unknown id, which X also reads as no window.
std::uint32_t X11Host::XWindowOf(WindowId id) const {
  Window* window = Find(id);
  return window == nullptr ? 0 : window->xid;
}

// The new window is unmapped and its record says invisible until ShowWindow. Zero means the
// connection is not usable; no id is used up in that case.
WindowId X11Host::CreateWindow(const WindowSpec& desc) {
  if (!Usable()) return 0;
  auto window = std::make_unique<Window>();
  window->id = next_id_++;
  window->xid = xcb_generate_id(connection_);
  // The record keeps the size as asked for, even zero. The limits below apply just to what the
  // server is told.
  window->bounds = desc.bounds;
  window->role = desc.role;
  window->parent = root_;
  // X has no empty windows; a zero-sized one is one pixel.
  const auto width = static_cast<std::uint16_t>(std::clamp(desc.bounds.width, 1, 32767));
  // 32767 is the largest signed 16-bit value. A height of 0 is sent as 1, and one of 40000 as
  // 32767.
  const auto height = static_cast<std::uint16_t>(std::clamp(desc.bounds.height, 1, 32767));
  // No background: the server leaves what it shows to us, so an exposure does not flash the
  // background before the frame is put again.
  const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0,
                                  desc.role == WindowRole::kPopup ? 1u : 0u, kWindowEvents};
  // X reads the values in ascending order of their mask bits, so the array must run back pixmap,
  // border pixel, override-redirect, event mask. Override-redirect is 1 for popups, which keeps
  // the window manager from placing or framing them.
  xcb_create_window(
      connection_, XCB_COPY_FROM_PARENT, window->xid, root_,
      static_cast<std::int16_t>(desc.bounds.x), static_cast<std::int16_t>(desc.bounds.y), width,
      height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, root_visual_,
      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
      values);
  SetProperties(window.get(), desc);
  // SetCursor reaches the windows that exist when it is called and returns early for an unchanged
  // shape, so a window made later has to take up the current cursor here.
  if (cursor_set_ && cursors_[static_cast<int>(cursor_shape_)] != 0) {
    const std::uint32_t cursor[] = {cursors_[static_cast<int>(cursor_shape_)]};
    xcb_change_window_attributes(connection_, window->xid, XCB_CW_CURSOR, cursor);
  }
  // The id is copied out first: after the move the local pointer is null.
  WindowId id = window->id;
  windows_.emplace(id, std::move(window));
  return id;
}

// Runs before the window is first mapped, which is when a window manager reads these properties to
// decide how to treat it. Nothing is flushed here; the requests join the creation batch.
void X11Host::SetProperties(Window* window, const WindowSpec& desc) {
  const xcb_window_t xid = window->xid;
  // The count is in units of the format, not in bytes: 32-bit items count one for each word, and
  // text with format 8 counts bytes.
  auto set = [&](std::uint32_t property, std::uint32_t type, std::uint8_t format,
                 std::uint32_t count, const void* data) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, xid, property, type, format, count,
                        data);
  };
  SetTitleProperties(window, desc.title);
  // The class names the program for the window manager's rules and the taskbar's grouping.
  static constexpr char kClass[] = "varnelo\0varnelo";
  set(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass, kClass);
  // A process id means something on one machine only, so it goes with the client machine name set
  // next, when that is known.
  const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
  set(atoms_[kAtomNetWmPid], XCB_ATOM_CARDINAL, 32, 1, &pid);
  if (!machine_.empty()) {
    set(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(machine_.size()),
        machine_.data());
  }
  // Listing a protocol is a promise to handle its message: a close request arrives as
  // WM_DELETE_WINDOW instead of the connection being cut, and a ping has to be answered or the
  // window manager may take the program for hung.
  const std::uint32_t protocols[] = {atoms_[kAtomWmDeleteWindow], atoms_[kAtomNetWmPing]};
  set(atoms_[kAtomWmProtocols], XCB_ATOM_ATOM, 32, 2, protocols);
  // Undecorated: the platform draws the classic frame itself.
  const std::uint32_t motif[5] = {kMotifDecorationsOnly, 0, 0, 0, 0};
  set(atoms_[kAtomMotifWmHints], atoms_[kAtomMotifWmHints], 32, 5, motif);
  const bool popup = desc.role == WindowRole::kPopup;
  const std::uint32_t type =
      atoms_[popup ? kAtomNetWmWindowTypePopupMenu : kAtomNetWmWindowTypeNormal];
  set(atoms_[kAtomNetWmWindowType], XCB_ATOM_ATOM, 32, 1, &type);
  if (popup) {
    // State may be written straight into the property while the window is unmapped; once it is
    // mapped, a change has to be asked of the window manager.
    const std::uint32_t state[] = {atoms_[kAtomNetWmStateSkipTaskbar],
                                   atoms_[kAtomNetWmStateSkipPager]};
    set(atoms_[kAtomNetWmState], XCB_ATOM_ATOM, 32, 2, state);
  }
  xcb_icccm_wm_hints_t hints{};
  // Input set to 1 lets the window manager give the window the keyboard focus. The normal state
  // means it is first shown open, not as an icon.
  xcb_icccm_wm_hints_set_input(&hints, 1);
  xcb_icccm_wm_hints_set_normal(&hints);
  xcb_icccm_set_wm_hints(connection_, xid, &hints);
  // The program chose the place and the size: the window manager keeps both.
  xcb_size_hints_t size{};
  // The 1 marks the position as chosen by the user. Window managers tend to honour that, while
  // they may replace a position merely suggested by the program.
  xcb_icccm_size_hints_set_position(&size, 1, desc.bounds.x, desc.bounds.y);
  xcb_icccm_size_hints_set_size(&size, 1, std::max(desc.bounds.width, 1),
                                std::max(desc.bounds.height, 1));
  // Equal minimum and maximum sizes make the window unresizable for the window manager.
  // SetWindowBounds must therefore renew these hints whenever it changes the size.
  xcb_icccm_size_hints_set_min_size(&size, std::max(desc.bounds.width, 1),
                                    std::max(desc.bounds.height, 1));
  xcb_icccm_size_hints_set_max_size(&size, std::max(desc.bounds.width, 1),
                                    std::max(desc.bounds.height, 1));
  xcb_icccm_set_wm_normal_hints(connection_, xid, &size);
}

// Writes the title twice: as UTF-8 for window managers that read the _NET_WM names, and in a
// legacy encoding for those that read the older properties. It leaves flushing to the caller, so
// that creation can keep it in its batch.
void X11Host::SetTitleProperties(Window* window, std::string_view utf8_title) {
  const std::string utf8 = KeepValidUtf8(utf8_title);
  LegacyEncoding encoding = LegacyEncoding::kString;
  // LegacyTitle also reports through the pointer which encoding it used. The property type is
  // taken from that report, because a reader decodes the bytes by their type.
  const std::string legacy = LegacyTitle(utf8, &encoding);
  const std::uint32_t legacy_type = encoding == LegacyEncoding::kString
                                        ? std::uint32_t{XCB_ATOM_STRING}
                                        : atoms_[kAtomCompoundText];
  for (std::uint32_t property : {atoms_[kAtomNetWmName], atoms_[kAtomNetWmIconName]}) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window->xid, property,
                        atoms_[kAtomUtf8String], 8, static_cast<std::uint32_t>(utf8.size()),
                        utf8.data());
  }
  for (std::uint32_t property :
       {std::uint32_t{XCB_ATOM_WM_NAME}, std::uint32_t{XCB_ATOM_WM_ICON_NAME}}) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window->xid, property, legacy_type, 8,
                        static_cast<std::uint32_t>(legacy.size()), legacy.data());
  }
}

void X11Host::DestroyWindow(WindowId id) {
  auto it = windows_.find(id);
  if (it == windows_.end()) return;
  std::unique_ptr<Window> window = std::move(it->second);
  windows_.erase(it);
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [id](const Event& e) { return e.window == id; }),
                 pending_.end());
  if (captured_by_ == window->xid) captured_by_ = 0;
  ReleaseFrame(window.get());
  if (!Usable()) return;
  destroying_.push_back(window->xid);
  xcb_destroy_window(connection_, window->xid);
  Flush();
}

void X11Host::SetWindowBounds(WindowId id, const Rect& bounds) {
  Window* window = Find(id);
  if (window == nullptr || !Usable()) return;
  const Rect old = window->bounds;
  window->bounds = bounds;
  MoveTextCaretWith(*window, bounds.x - old.x, bounds.y - old.y);
  std::uint16_t mask = 0;
  std::vector<std::uint32_t> values;
  if (old.x != bounds.x || old.y != bounds.y) {
    mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
    values.push_back(static_cast<std::uint32_t>(bounds.x));
    values.push_back(static_cast<std::uint32_t>(bounds.y));
    window->asked_positions.emplace_back(bounds.x, bounds.y);
    if (window->asked_positions.size() > 16) window->asked_positions.pop_front();
  }
  if (old.width != bounds.width || old.height != bounds.height) {
    // The size hints hold the window manager to the old size; they move first.
    xcb_size_hints_t size{};
    xcb_icccm_size_hints_set_position(&size, 1, bounds.x, bounds.y);
    xcb_icccm_size_hints_set_size(&size, 1, std::max(bounds.width, 1), std::max(bounds.height, 1));
    xcb_icccm_size_hints_set_min_size(&size, std::max(bounds.width, 1), std::max(bounds.height, 1));
    xcb_icccm_size_hints_set_max_size(&size, std::max(bounds.width, 1), std::max(bounds.height, 1));
    xcb_icccm_set_wm_normal_hints(connection_, window->xid, &size);
    mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    values.push_back(static_cast<std::uint32_t>(std::clamp(bounds.width, 1, 32767)));
    values.push_back(static_cast<std::uint32_t>(std::clamp(bounds.height, 1, 32767)));
  }
  if (mask == 0) return;
  xcb_configure_window(connection_, window->xid, mask, values.data());
  Flush();
}

void X11Host::ShowWindow(WindowId id, bool visible) {
  Window* window = Find(id);
  if (window == nullptr || window->visible == visible || !Usable()) return;
  window->visible = visible;
  window->map_pending = visible;
  window->map_asked_at = NowMs();
  if (visible) {
    xcb_map_window(connection_, window->xid);
  } else {
    xcb_unmap_window(connection_, window->xid);
    // ICCCM: a withdrawn window tells the window manager with a synthetic UnmapNotify.
    xcb_unmap_notify_event_t notify{};
    notify.response_type = XCB_UNMAP_NOTIFY;
    notify.event = root_;
    notify.window = window->xid;
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&notify));
  }
  Flush();
}

int X11Host::AskAgainForMaps() {
  const std::uint64_t now = NowMs();
  int next = -1;
  for (auto& [id, window] : windows_) {
    if (!window->visible || !window->map_pending) continue;
    if (now >= window->map_asked_at + kMapAgainMs) {
      xcb_map_window(connection_, window->xid);
      window->map_asked_at = now;
    }
    const int wait = static_cast<int>(window->map_asked_at + kMapAgainMs - now);
    next = next < 0 ? wait : std::min(next, wait);
  }
  return next;
}

// The message goes to the root window with the two substructure masks, because that is where a
// window manager listens. The caller flushes.
void X11Host::ActivateThroughWindowManager(Window* window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window->xid;
  message.type = atoms_[kAtomNetActiveWindow];
  message.data.data32[0] = 1;  // asked by an application
  // The time of the last event lets the window manager compare this request with what the user did
  // since, and refuse to move the focus for a stale one.
  message.data.data32[1] = last_time_;
  xcb_send_event(connection_, 0, root_,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
}

void X11Host::RaiseWindow(WindowId id, bool activate) {
  Window* window = Find(id);
  if (window == nullptr || !Usable()) return;
  if (activate && window->role != WindowRole::kPopup) activated_ = id;
  const bool managed = window->role != WindowRole::kPopup && WindowManagerRunning();
  if (activate && window->role != WindowRole::kPopup && managed) {
    // The manager raises what it activates.
    ActivateThroughWindowManager(window);
    Flush();
    return;
  }
  // Under a window manager the request reaches it as a ConfigureRequest; on a bare server it
  // restacks at once.
  const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
  xcb_configure_window(connection_, window->xid, XCB_CONFIG_WINDOW_STACK_MODE, above);
  // Popups (menus) never take the focus from their owner.
  if (activate && window->role != WindowRole::kPopup && window->visible) {
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window->xid, XCB_CURRENT_TIME);
  }
  Flush();
}

void X11Host::SetStacking(const WindowId* top_to_bottom, int count) {
  if (top_to_bottom == nullptr || count <= 0 || !Usable()) return;
  std::vector<Window*> order;
  for (int i = 0; i < count; ++i) {
    Window* window = Find(top_to_bottom[i]);
    if (window != nullptr && std::find(order.begin(), order.end(), window) == order.end()) {
      order.push_back(window);
    }
  }
  if (order.size() < 2) return;
  const bool managed = WindowManagerRunning();
  // Each window goes directly below the one before it. Under a reparenting window manager
  // the windows are not siblings (their frames are), so the manager is asked instead, with
  // the synthetic ConfigureRequest ICCCM describes.
  for (size_t i = 1; i < order.size(); ++i) {
    Window* window = order[i];
    const bool reparented = managed && window->role != WindowRole::kPopup;
    if (reparented) {
      xcb_configure_request_event_t request{};
      request.response_type = XCB_CONFIGURE_REQUEST;
      request.parent = root_;
      request.window = window->xid;
      request.sibling = order[i - 1]->xid;
      request.stack_mode = XCB_STACK_MODE_BELOW;
      request.value_mask = XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE;
      xcb_send_event(connection_, 0, root_,
                     XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&request));
    } else {
      const std::uint32_t values[] = {order[i - 1]->xid, XCB_STACK_MODE_BELOW};
      xcb_configure_window(connection_, window->xid,
                           XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
  }
  Flush();
}

void X11Host::SetWindowTitle(WindowId id, std::string_view utf8_title) {
  Window* window = Find(id);
  if (window == nullptr || !Usable()) return;
  SetTitleProperties(window, utf8_title);
  Flush();
}

void X11Host::SetWindowIcons(WindowId id, const PixelsView& big, const PixelsView& small) {
  Window* window = Find(id);
  if (window == nullptr || !Usable()) return;
  std::vector<std::uint32_t> data;
  AppendIcon(big, &data);
  AppendIcon(small, &data);
  if (data.empty()) return;
  // A request larger than xcb's buffer is written at once, and waits while the server does
  // not read.
  Bounded(kWhileSending, [&] {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window->xid, atoms_[kAtomNetWmIcon],
                        XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(data.size()),
                        data.data());
    xcb_flush(connection_);
  });
}

// The grab and the cursor, asked for as the program handles a click or a move, go with the
// host's next flush, before it next reads its events or waits: the button's press has
// grabbed the pointer already, and a flush of their own, each time, would read in what the
// server holds for the program, in a storm of input the storm itself.
void X11Host::SetMouseCapture(bool captured) {
  if (!Usable()) return;
  if (!captured) {
    if (captured_by_ != 0) xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    captured_by_ = 0;
    return;
  }
  // The pointer goes to the window that has the keyboard, else any shown window of ours.
  Window* target = nullptr;
  for (const auto& [id, window] : windows_) {
    if (window->visible && (target == nullptr || window->id == focused_)) target = window.get();
  }
  if (target == nullptr) return;
  xcb_grab_pointer_cookie_t cookie = xcb_grab_pointer(
      connection_, 1, target->xid,
      XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
  // A refused grab leaves the program as it was; nothing waits for the answer.
  xcb_discard_reply(connection_, cookie.sequence);
  captured_by_ = target->xid;
}

void X11Host::SetCursor(CursorShape shape) {
  if (!Usable()) return;
  if (cursor_set_ && shape == cursor_shape_) return;
  const int index = static_cast<int>(shape);
  if (index < 0 || index >= static_cast<int>(std::size(kCursorGlyphs))) return;
  if (cursors_[index] == 0) {
    if (cursor_font_ == 0) {
      cursor_font_ = xcb_generate_id(connection_);
      static constexpr char kFont[] = "cursor";
      xcb_open_font(connection_, cursor_font_, sizeof kFont - 1, kFont);
    }
    cursors_[index] = xcb_generate_id(connection_);
    xcb_create_glyph_cursor(connection_, cursors_[index], cursor_font_, cursor_font_,
                            kCursorGlyphs[index], kCursorGlyphs[index] + 1, 0, 0, 0, 0xFFFF, 0xFFFF,
                            0xFFFF);
  }
  cursor_shape_ = shape;
  cursor_set_ = true;
  const std::uint32_t cursor[] = {cursors_[index]};
  for (const auto& [id, window] : windows_) {
    xcb_change_window_attributes(connection_, window->xid, XCB_CW_CURSOR, cursor);
  }
}

void X11Host::StartTextInput(const Rect& caret) {
  const bool starting = !text_input_on_;
  text_input_on_ = true;
  text_caret_ = caret;
  // A field taking the focus looks for an input method started since (or started again).
  if (starting) ConnectInputMethod();
  // The candidate window follows the caret.
  if (input_method_) input_method_->FocusIn(caret);
}

void X11Host::MoveTextCaretWith(const Window& window, int dx, int dy) {
  // The platform gives the caret in screen pixels, and gives it again only when the caret
  // moves in its field.
  if (!text_input_on_ || window.id != focused_ || (dx == 0 && dy == 0)) return;
  text_caret_.x += dx;
  text_caret_.y += dy;
  if (input_method_) input_method_->SetCaret(text_caret_);
}

// An unfinished composition is dropped, so it cannot combine with the first key of the next text
// field.
void X11Host::StopTextInput() {
  text_input_on_ = false;
  if (keyboard_) keyboard_->ResetComposition();
  if (input_method_) input_method_->FocusOut();
}

// Needs no connection, as it only changes the record. The context is kept as a bare pointer and
// must stay valid while the function is set. A null function turns off dragging by the window
// manager.
void X11Host::SetHitTest(WindowId id, HitTestFn fn, void* context) {
  Window* window = Find(id);
  if (window == nullptr) return;
  window->hit_test = fn;
  window->hit_test_context = context;
}

bool X11Host::StartWindowManagerMove(Window* window, const xcb_button_press_event_t& press) {
  if (press.detail != 1 || window->hit_test == nullptr || window->role == WindowRole::kPopup) {
    return false;
  }
  // Without a window manager nobody would carry out the drag, and the press would be lost:
  // the platform gets it and moves the window itself.
  if (!WindowManagerRunning()) return false;
  const int x = press.root_x - window->bounds.x;
  const int y = press.root_y - window->bounds.y;
  if (window->hit_test(window->id, x, y, window->hit_test_context) != HitArea::kCaption) {
    return false;
  }
  // The press grabbed the pointer for us; the manager needs it free to drag.
  xcb_ungrab_pointer(connection_, press.time);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window->xid;
  message.type = atoms_[kAtomNetWmMoveResize];
  message.data.data32[0] = static_cast<std::uint32_t>(press.root_x);
  message.data.data32[1] = static_cast<std::uint32_t>(press.root_y);
  message.data.data32[2] = kMoveResizeMove;
  message.data.data32[3] = 1;  // the left button
  message.data.data32[4] = 1;  // asked by an application
  xcb_send_event(connection_, 0, root_,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  Flush();
  return true;
}

}  // namespace host
