// The X11 host's input side: waiting on the connection, and turning X events into host
// events in screen coordinates for windows that still exist. Every event is checked against
// its type's size before it is read (xcb hands out 32-byte events; XKB's carry their kind in
// the second byte).

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

#include "host/x11/x11_atoms.h"
#include "host/x11/x11_clipboard.h"
#include "host/x11/x11_host.h"
#include "host/x11/x11_ibus.h"
#include "host/x11/x11_keyboard.h"
#include "host/x11/x11_window.h"

namespace host {
namespace {

Event HostGone() {
  Event event;
  event.type = Event::Type::kHostGone;
  return event;
}

bool MapButton(std::uint8_t detail, MouseButton* button) {
  switch (detail) {
    case 1:
      *button = MouseButton::kLeft;
      return true;
    case 2:
      *button = MouseButton::kMiddle;
      return true;
    case 3:
      *button = MouseButton::kRight;
      return true;
    default:
      return false;  // the wheel (4, 5), sideways scrolling and side buttons
  }
}

constexpr std::uint16_t kShiftMask = 1u << 0, kControlMask = 1u << 2, kMod1Mask = 1u << 3;

unsigned ModifiersOf(std::uint16_t state) {
  unsigned bits = 0;
  if (state & kShiftMask) bits |= static_cast<unsigned>(Modifier::kShift);
  if (state & kControlMask) bits |= static_cast<unsigned>(Modifier::kCtrl);
  if (state & kMod1Mask) bits |= static_cast<unsigned>(Modifier::kAlt);
  return bits;
}

}  // namespace

bool X11Host::TakePending(Event* event) {
  if (pending_.empty()) return false;
  *event = std::move(pending_.front());
  pending_.pop_front();
  return true;
}

bool X11Host::Drain() {
  bool any = false;
  // Past this many events not yet taken, the rest wait in the server: a storm of input costs
  // the program no memory of its own, and each event still comes in its order.
  while (pending_.size() < kMostPendingEvents) {
    xcb_generic_event_t* event = xcb_poll_for_event(connection_);
    if (event == nullptr) break;
    Handle(event);
    free(event);
    any = true;
  }
  if (TermAsked()) {
    Event end;
    end.type = Event::Type::kHostGone;
    pending_.push_back(std::move(end));
    any = true;
  }
  if (clipboard_) clipboard_->Expire();
  AskAgainForMaps();
  if (input_method_) TakeInputMethodOutput();
  return any;
}

void X11Host::TakeInputMethodOutput() {
  for (X11InputMethod::Output& output : input_method_->Take()) {
    if (output.kind == X11InputMethod::Output::Kind::kAnswer) {
      for (BehindInputMethod& waiting : behind_input_method_) {
        if (waiting.offered != output.key) continue;
        waiting.offered = 0;
        waiting.taken = output.taken;
        break;
      }
    } else if (output.kind == X11InputMethod::Output::Kind::kEnded) {
      // The compositions it sent that still wait behind unanswered keys end with it, and the
      // field's ends now, ahead of those keys.
      std::erase_if(behind_input_method_, [](const BehindInputMethod& waiting) {
        return !waiting.is_key && waiting.output.kind == X11InputMethod::Output::Kind::kComposition;
      });
      X11InputMethod::Output end;
      end.kind = X11InputMethod::Output::Kind::kComposition;
      DeliverInputMethodOutput(std::move(end));
    } else if (behind_input_method_.empty()) {
      DeliverInputMethodOutput(std::move(output));
    } else {
      BehindInputMethod later;
      later.output = std::move(output);
      behind_input_method_.push_back(std::move(later));
    }
  }
  while (!behind_input_method_.empty() && behind_input_method_.front().offered == 0) {
    BehindInputMethod next = std::move(behind_input_method_.front());
    behind_input_method_.pop_front();
    if (!next.is_key) {
      DeliverInputMethodOutput(std::move(next.output));
    } else if (!next.taken) {
      DeliverKey(next.key, next.press, next.repeat);
    }
  }
}

void X11Host::DeliverInputMethodOutput(X11InputMethod::Output output) {
  if (focused_ == 0 || Find(focused_) == nullptr) return;
  const bool commit = output.kind == X11InputMethod::Output::Kind::kCommit;
  // After text input has ended only the end of a composition is news.
  if (!text_input_on_ && (commit || !output.text.empty())) return;
  Event out;
  out.window = focused_;
  out.type = commit ? Event::Type::kTextInput : Event::Type::kComposition;
  out.text = std::move(output.text);
  out.x = output.cursor;
  pending_.push_back(std::move(out));
}

void X11Host::Handle(xcb_generic_event_t* event) {
  const std::uint8_t type = event->response_type & 0x7F;
  if (type == 0) {
    // A failed request: nothing here depends on one succeeding, but a failed put of a frame
    // ends its sharing.
    NoteFrameRead(event);
    return;
  }
  if (shm_event_base_ != 0 && type == shm_event_base_ + XCB_SHM_COMPLETION) {
    NoteFrameRead(event);
    return;
  }
  if (keyboard_ && xkb_available_ && type == xkb_event_base_) {
    keyboard_->HandleXkbEvent(event, xkb_event_base_);
    return;
  }
  switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
      HandleKey(event, type == XCB_KEY_PRESS);
      return;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
      HandleButton(event, type == XCB_BUTTON_PRESS);
      return;
    case XCB_MOTION_NOTIFY: {
      auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(event);
      last_time_ = e->time;
      Window* window = FindByXWindow(e->event);
      if (window == nullptr) return;
      Event out;
      out.type = Event::Type::kMouseMove;
      out.window = window->id;
      out.x = e->root_x;
      out.y = e->root_y;
      out.modifiers = ModifiersOf(e->state);
      pending_.push_back(std::move(out));
      return;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
      auto* e = reinterpret_cast<xcb_focus_in_event_t*>(event);
      // The pointer's own focus and the grabs of a window manager's drag are no change of
      // the keyboard's window.
      if (e->detail == XCB_NOTIFY_DETAIL_POINTER || e->detail == XCB_NOTIFY_DETAIL_INFERIOR ||
          e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB) {
        return;
      }
      Window* window = FindByXWindow(e->event);
      if (window == nullptr) return;
      const bool gained = type == XCB_FOCUS_IN;
      if (gained == (focused_ == window->id)) return;
      if (gained && focused_ != 0 && Find(focused_) != nullptr) {
        Event lost;
        lost.type = Event::Type::kFocusLost;
        lost.window = focused_;
        pending_.push_back(std::move(lost));
      }
      focused_ = gained ? window->id : 0;
      if (keyboard_) keyboard_->ResetComposition();
      if (gained && text_input_on_) ConnectInputMethod();
      if (input_method_) {
        if (gained && text_input_on_) {
          input_method_->FocusIn(text_caret_);
        } else if (!gained) {
          input_method_->FocusOut();
        }
      }
      Event out;
      out.type = gained ? Event::Type::kFocusGained : Event::Type::kFocusLost;
      out.window = window->id;
      pending_.push_back(std::move(out));
      return;
    }
    case XCB_EXPOSE: {
      auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
      Window* window = FindByXWindow(e->window);
      if (window == nullptr || !window->frame.presented) return;
      // The frame holds every pixel of the window: the server gets them again from it.
      const Rect r{e->x, e->y, e->width, e->height};
      PutFrame(window, &r, 1);
      // The platform may draw into the frame as soon as the host returns: after the last
      // exposure of a series, the server has read the frame before the host goes on.
      if (e->count == 0 && window->frame.reading) {
        AwaitServer();
        window->frame.reading = false;
      }
      if (!keyboard_) SetUpKeyboard();
      return;
    }
    case XCB_CONFIGURE_NOTIFY:
      HandleConfigure(event);
      return;
    case XCB_REPARENT_NOTIFY: {
      auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
      if (Window* window = FindByXWindow(e->window)) window->parent = e->parent;
      return;
    }
    case XCB_MAP_NOTIFY: {
      auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
      Window* window = FindByXWindow(e->window);
      if (window == nullptr || !window->map_pending) return;
      window->map_pending = false;
      // Mapped late (a window manager took its time), the window the platform activated
      // asks for the keyboard again, which went elsewhere meanwhile.
      if (window->id == activated_ && focused_ != window->id) RaiseWindow(window->id, true);
      return;
    }
    case XCB_DESTROY_NOTIFY: {
      auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
      auto mine = std::find(destroying_.begin(), destroying_.end(), e->window);
      if (mine != destroying_.end()) {
        destroying_.erase(mine);
        return;
      }
      if (FindByXWindow(e->window) != nullptr) {
        // Another client destroyed a window of ours: the program cannot go on without it.
        NoteLost("a window of the program was destroyed by another X client; the program ends.");
      } else if (xsettings_owner_ != 0 && e->window == xsettings_owner_) {
        xsettings_owner_ = 0;
        ReadDesktopScale(ScaleReport::kAsEvent);
      } else if (wm_window_ != 0 && e->window == wm_window_) {
        wm_window_ = 0;
        WindowManagerChanged();
      }
      return;
    }
    case XCB_CLIENT_MESSAGE: {
      auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
      // A new XSETTINGS manager announces itself on the root window.
      if (e->window == root_ && e->type == atoms_[kAtomManager] && e->format == 32 &&
          e->data.data32[1] == atoms_[kAtomXSettingsScreen0]) {
        ReadDesktopScale(ScaleReport::kAsEvent);
        return;
      }
      HandleClientMessage(event);
      return;
    }
    case XCB_PROPERTY_NOTIFY: {
      auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
      if (e->window == root_) {
        if (e->atom == atoms_[kAtomNetSupportingWmCheck]) WindowManagerChanged();
        if (e->atom == XCB_ATOM_RESOURCE_MANAGER) ReadDesktopScale(ScaleReport::kAsEvent);
        return;
      }
      if (e->window == xsettings_owner_ && e->atom == atoms_[kAtomXSettingsSettings]) {
        ReadDesktopScale(ScaleReport::kAsEvent);
        return;
      }
      if (clipboard_) clipboard_->Handle(event);
      return;
    }
    case XCB_SELECTION_REQUEST:
    case XCB_SELECTION_CLEAR:
    case XCB_SELECTION_NOTIFY:
      if (clipboard_) clipboard_->Handle(event);
      return;
    case XCB_MAPPING_NOTIFY:
      // Without XKB the core mapping is all there is; it is read again on the next key.
      if (keyboard_ && !xkb_available_) keyboard_.reset();
      return;
    default:
      return;
  }
}

void X11Host::HandleKey(xcb_generic_event_t* event, bool press) {
  auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
  last_time_ = e->time;
  if (FindByXWindow(e->event) == nullptr) return;
  if (!keyboard_) SetUpKeyboard();
  if (!keyboard_) return;
  const bool repeat = press && keys_down_[e->detail];
  keys_down_[e->detail] = press;
  // The input method sees the key first, and the program gets it once the input method has
  // said it does not want it; one it takes is its own (its composition and its commits come
  // back from it). Nothing waits for its answer, and a key that comes while one is awaited
  // waits behind it, offered or not.
  std::uint32_t offered = 0;
  if (input_method_ && text_input_on_) {
    offered = input_method_->OfferKey(keyboard_->KeysymOf(e->detail, e->state), e->detail - 8u,
                                      e->state, !press);
  }
  if (offered == 0 && behind_input_method_.empty()) {
    DeliverKey(*e, press, repeat);
    return;
  }
  BehindInputMethod key;
  key.offered = offered;
  key.is_key = true;
  key.key = *e;
  key.press = press;
  key.repeat = repeat;
  behind_input_method_.push_back(key);
}

void X11Host::DeliverKey(const xcb_key_press_event_t& e, bool press, bool repeat) {
  Window* window = FindByXWindow(e.event);
  if (window == nullptr || !keyboard_) return;
  X11Keyboard::Key key =
      press ? keyboard_->Press(e.detail, e.state) : keyboard_->Release(e.detail, e.state);
  if (key.key.vk != 0) {
    Event out;
    out.type = press ? Event::Type::kKeyDown : Event::Type::kKeyUp;
    out.window = window->id;
    out.key = key.key.vk;
    out.scan_code = key.key.scan_code;
    out.repeat = repeat;
    out.modifiers = key.modifiers;
    pending_.push_back(std::move(out));
  }
  if (press && text_input_on_ && !key.text.empty()) {
    Event text;
    text.type = Event::Type::kTextInput;
    text.window = window->id;
    text.text = std::move(key.text);
    pending_.push_back(std::move(text));
  }
}

void X11Host::HandleButton(xcb_generic_event_t* event, bool press) {
  auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
  last_time_ = e->time;
  Window* window = FindByXWindow(e->event);
  if (window == nullptr) return;
  Event out;
  out.window = window->id;
  out.x = e->root_x;
  out.y = e->root_y;
  out.modifiers = ModifiersOf(e->state);
  if (e->detail == 4 || e->detail == 5) {
    if (!press) return;
    out.type = Event::Type::kMouseWheel;
    out.wheel_delta = e->detail == 4 ? 120 : -120;  // 4 turns away from the user
    pending_.push_back(std::move(out));
    return;
  }
  if (!MapButton(e->detail, &out.button)) return;
  if (press && StartWindowManagerMove(window, *e)) return;
  out.type = press ? Event::Type::kMouseDown : Event::Type::kMouseUp;
  pending_.push_back(std::move(out));
}

void X11Host::HandleClientMessage(xcb_generic_event_t* event) {
  auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
  if (e->format != 32 || e->type != atoms_[kAtomWmProtocols]) return;
  Window* window = FindByXWindow(e->window);
  if (window == nullptr) return;
  const std::uint32_t protocol = e->data.data32[0];
  if (protocol == atoms_[kAtomWmDeleteWindow]) {
    Event out;
    out.type = Event::Type::kCloseRequest;
    out.window = window->id;
    pending_.push_back(std::move(out));
  } else if (protocol == atoms_[kAtomNetWmPing]) {
    // The answer goes back to the root, which is how the manager tells it from its question.
    xcb_client_message_event_t reply = *e;
    reply.window = root_;
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&reply));
    Flush();
  }
}

void X11Host::HandleConfigure(xcb_generic_event_t* event) {
  auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
  if (e->window == root_) {
    const Rect before = screen_;
    // The root's new size, unless RandR names a primary output within it.
    screen_ = Rect{0, 0, e->width, e->height};
    ReadScreenSize();
    if (screen_.width != before.width || screen_.height != before.height) {
      Event out;
      out.type = Event::Type::kScreenChanged;
      pending_.push_back(std::move(out));
    }
    return;
  }
  Window* window = FindByXWindow(e->window);
  if (window == nullptr) return;
  int x = e->x;
  int y = e->y;
  const bool synthetic = (event->response_type & 0x80) != 0;
  // A synthetic one is the window manager's word for where it put the window (ICCCM 4.1.5),
  // and any client can send one: without a manager it is another client's claim, and taking
  // it would put every click elsewhere than the server does. The server's own events, and its
  // answers, say where the window is then.
  if (synthetic && !WindowManagerRunning()) return;
  if (!synthetic && window->parent != root_) {
    // Inside a window manager's frame the event gives the place in the frame; the screen
    // place is asked for.
    auto* reply = static_cast<xcb_translate_coordinates_reply_t*>(
        AwaitReply(xcb_translate_coordinates(connection_, window->xid, root_, 0, 0).sequence));
    if (reply == nullptr) return;
    x = reply->dst_x;
    y = reply->dst_y;
    free(reply);
  }
  auto& asked = window->asked_positions;
  auto echo = std::find(asked.begin(), asked.end(), std::make_pair(x, y));
  if (echo != asked.end()) {
    // The server confirms a move the platform asked for (and any before it).
    asked.erase(asked.begin(), echo + 1);
    return;
  }
  if (x == window->bounds.x && y == window->bounds.y) return;
  MoveTextCaretWith(*window, x - window->bounds.x, y - window->bounds.y);
  window->bounds.x = x;
  window->bounds.y = y;
  asked.clear();
  Event out;
  out.type = Event::Type::kMoved;
  out.window = window->id;
  out.x = x;
  out.y = y;
  pending_.push_back(std::move(out));
}

bool X11Host::WaitEvent(Event* event, int timeout_ms) {
  if (event == nullptr) return false;
  // Whatever comes next (an event, or the end of the wait and a timer), the platform has done
  // with what it handled before.
  if (clipboard_) clipboard_->NewEvent();
  if (TakePending(event)) return true;
  const bool timed = timeout_ms >= 0;
  const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(std::max(timeout_ms, 0));
  while (true) {
    if (!Usable()) {
      pending_.clear();
      *event = HostGone();
      return true;
    }
    Flush();
    Drain();
    if (TakePending(event)) return true;
    if (!Usable()) continue;
    int wait = -1;
    if (timed) {
      const std::uint64_t now = NowMs();
      if (now >= deadline) return false;
      wait = static_cast<int>(deadline - now);
    }
    // An unfinished clipboard transfer is given up at its own deadline, and a map that has
    // not come is asked again at its.
    if (clipboard_) {
      const int transfer = clipboard_->MsUntilExpiry();
      if (transfer >= 0 && (wait < 0 || transfer < wait)) wait = transfer;
    }
    const int map = AskAgainForMaps();
    if (map >= 0 && (wait < 0 || map < wait)) wait = map;
    // A key the input method has not answered is the program's at its time.
    const int answer = input_method_ ? input_method_->MsUntilAnswerDue() : -1;
    if (answer >= 0 && (wait < 0 || answer < wait)) wait = answer;
    if (TakeReadyDescriptor(event)) return true;
    WaitReadable(wait, true);
  }
}

bool X11Host::PollEvent(Event* event) {
  if (event == nullptr) return false;
  if (clipboard_) clipboard_->NewEvent();
  if (TakePending(event)) return true;
  auto report_gone_once = [&] {
    pending_.clear();
    if (gone_reported_) return false;
    gone_reported_ = true;
    *event = HostGone();
    return true;
  };
  if (!Usable()) return report_gone_once();
  Flush();
  Drain();
  if (TakePending(event)) return true;
  if (!Usable()) return report_gone_once();
  return TakeReadyDescriptor(event);
}

}  // namespace host
