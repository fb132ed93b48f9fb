// The SDL host's input side: waiting for SDL's events and turning them into host events in
// screen coordinates, for windows that still exist.

#include <SDL2/SDL.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/sdl/sdl_host.h"
#include "host/sdl/sdl_keymap.h"
#include "host/sdl/sdl_window.h"
#include "host/utf8_text.h"

namespace host {
namespace {

bool MapButton(Uint8 sdl_button, MouseButton* button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      *button = MouseButton::kLeft;
      return true;
    case SDL_BUTTON_RIGHT:
      *button = MouseButton::kRight;
      return true;
    case SDL_BUTTON_MIDDLE:
      *button = MouseButton::kMiddle;
      return true;
    default:
      return false;  // the side buttons: nothing here uses them
  }
}

}  // namespace

bool SdlHost::TakePending(Event* event) {
  if (pending_.empty()) return false;
  *event = std::move(pending_.front());
  pending_.pop_front();
  return true;
}

bool SdlHost::HeldAsTheFocusCame(const SDL_KeyboardEvent& key) const {
  // As a window gains the focus, SDL reports the modifiers held down at that moment as
  // presses (after reporting them released as the focus left the window before). They are
  // no presses: a key goes down once, as on Windows, where the focus moving between a
  // program's windows sends no key messages. Passed on, the Alt still held from Alt+Space
  // would close the system menu it opened, and the Alt held through Alt+Tab would put the
  // window into menu mode as it is let go.
  switch (key.keysym.scancode) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
      break;
    default:
      return false;
  }
  // SDL makes them in the same call that reports the focus; a hand pressing a key within the
  // same millisecond is not told apart.
  return key.repeat == 0 && key.windowID == focus_gained_window_ &&
         key.timestamp - focus_gained_at_ <= 1;
}

void SdlHost::Translate(const SDL_Event& e) {
  // SDL names the window an event belongs to; one that is gone gets nothing.
  auto window_of = [this](Uint32 sdl_id, Window** window) {
    *window = nullptr;
    if (sdl_id == 0) return true;
    *window = FindBySdlId(sdl_id);
    return *window != nullptr;
  };
  Window* window = nullptr;
  Event out;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (!window_of(e.key.windowID, &window)) return;
      if (e.type == SDL_KEYDOWN && HeldAsTheFocusCame(e.key)) return;
      WindowsKey key = MapSdlKey(e.key.keysym);
      if (key.vk == 0) return;
      out.type = e.type == SDL_KEYDOWN ? Event::Type::kKeyDown : Event::Type::kKeyUp;
      out.key = key.vk;
      out.scan_code = key.scan_code;
      out.repeat = e.key.repeat != 0;
      out.modifiers = MapSdlModifiers(e.key.keysym.mod);
      break;
    }
    case SDL_TEXTINPUT: {
      if (!window_of(e.text.windowID, &window)) return;
      out.type = Event::Type::kTextInput;
      out.text = KeepValidUtf8(e.text.text);
      if (out.text.empty()) return;
      break;
    }
    case SDL_TEXTEDITING: {
      // The input method's composition: the platform shows it in the field at the caret.
      if (!window_of(e.edit.windowID, &window)) return;
      out.type = Event::Type::kComposition;
      out.text = KeepValidUtf8(e.edit.text);
      out.x = std::max(e.edit.start, 0);
      break;
    }
    case SDL_TEXTEDITING_EXT: {
      // A composition too long for SDL_TEXTEDITING, in memory the event's reader frees.
      const bool known = window_of(e.editExt.windowID, &window);
      out.type = Event::Type::kComposition;
      out.text = e.editExt.text != nullptr ? KeepValidUtf8(e.editExt.text) : std::string();
      out.x = std::max(e.editExt.start, 0);
      SDL_free(e.editExt.text);
      if (!known) return;
      break;
    }
    case SDL_MOUSEMOTION: {
      if (!window_of(e.motion.windowID, &window)) return;
      out.type = Event::Type::kMouseMove;
      out.x = e.motion.x;
      out.y = e.motion.y;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (!window_of(e.button.windowID, &window)) return;
      if (!MapButton(e.button.button, &out.button)) return;
      out.type = e.type == SDL_MOUSEBUTTONDOWN ? Event::Type::kMouseDown : Event::Type::kMouseUp;
      out.x = e.button.x;
      out.y = e.button.y;
      out.clicks = std::max<int>(e.button.clicks, 1);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (!window_of(e.wheel.windowID, &window)) return;
      float notches = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      out.type = Event::Type::kMouseWheel;
      out.wheel_delta = static_cast<int>(std::lround(notches * 120.0f));
      if (out.wheel_delta == 0) return;
      out.x = e.wheel.mouseX;
      out.y = e.wheel.mouseY;
      break;
    }
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(e.window);
      return;
    case SDL_SYSWMEVENT:
      if (e.syswm.msg != nullptr) TranslateXEvent(*e.syswm.msg);
      return;
    case SDL_QUIT:
      // SDL's quit is a SIGTERM (the windows' own close requests say when the user ends the
      // program), or on Wayland the compositor's connection lost, which ends as on X.
      if (wayland_.ConnectionLost()) EndForLostDisplay("the connection to the display was lost");
      out.type = Event::Type::kHostGone;
      break;
    default:
      return;
  }
  switch (out.type) {
    case Event::Type::kMouseMove:
    case Event::Type::kMouseDown:
    case Event::Type::kMouseUp:
    case Event::Type::kMouseWheel:
      // SDL reports window coordinates (outside the window too while the mouse is held or
      // captured); the platform wants the screen's.
      if (window != nullptr) {
        out.x += window->bounds.x;
        out.y += window->bounds.y;
      } else {
        SDL_GetGlobalMouseState(&out.x, &out.y);
      }
      out.modifiers = MapSdlModifiers(static_cast<Uint16>(SDL_GetModState()));
      break;
    default:
      break;
  }
  out.window = window != nullptr ? window->id : 0;
  pending_.push_back(std::move(out));
}

void SdlHost::TranslateWindowEvent(const SDL_WindowEvent& e) {
  Window* window = FindBySdlId(e.windowID);
  if (window == nullptr) return;
  Event out;
  out.window = window->id;
  switch (e.event) {
    case SDL_WINDOWEVENT_MOVED: {
      int x = e.data1;
      int y = e.data2;
      // SDL takes a synthetic ConfigureNotify at its word, and any client can send one;
      // without a window manager (the only one that may) it is another client's claim, and
      // the server is asked where the window is.
      if (x11_.attached() && !x11_.WindowManagerRunning() &&
          !x11_.PlaceOnScreen(x11_.XWindowOf(window->sdl), &x, &y)) {
        return;
      }
      // The echo of a move the platform asked for is no news to it.
      if (x == window->bounds.x && y == window->bounds.y) return;
      window->bounds.x = x;
      window->bounds.y = y;
      out.type = Event::Type::kMoved;
      out.x = x;
      out.y = y;
      break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      // The X server keeps no pixels of a covered window, and a new size brings a new
      // surface: both are shown again from the kept copy.
      Rect all{0, 0, window->width, window->height};
      if (window->visible) ShowKeptPixels(window, &all, 1);
      return;
    }
    case SDL_WINDOWEVENT_SHOWN:
      // Activation asked for before the server mapped the window (SDL raises only mapped
      // windows) is asked for again.
      if (window->map_pending && window->id == active_) Activate(window);
      window->map_pending = false;
      return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      out.type = Event::Type::kFocusGained;
      focus_gained_window_ = e.windowID;
      focus_gained_at_ = e.timestamp;
      if (window->role == WindowRole::kNormal) active_ = window->id;
      // SDL now places the candidate window from this window's position.
      if (SDL_IsTextInputActive()) PlaceTextInputRect();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      out.type = Event::Type::kFocusLost;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      out.type = Event::Type::kCloseRequest;
      break;
    default:
      return;
  }
  pending_.push_back(std::move(out));
}

void SdlHost::TranslateXEvent(const SDL_SysWMmsg& msg) {
  if (x11_.RootResized(msg)) {
    Event out;
    out.type = Event::Type::kScreenChanged;
    pending_.push_back(std::move(out));
    return;
  }
  if (x11_.WindowManagerChanged(msg)) {
    // A starting window manager puts the focus on a window of its own, and one that ends
    // leaves it nowhere: the window that had it asks for it again.
    Window* active = Find(active_);
    if (active != nullptr && active->visible) Activate(active);
    return;
  }
  const unsigned long destroyed = X11Display::DestroyedWindow(msg);
  if (destroyed == 0) return;
  for (const auto& [id, known] : windows_) {
    // Our own DestroyWindow forgets the window first, so this is another client's doing.
    if (known->x_window == destroyed) {
      EndForLostDisplay("another X client destroyed one of the program's windows");
    }
  }
}

bool SdlHost::WaitEvent(Event* event, int timeout_ms) {
  if (event == nullptr) return false;
  clipboard_.ForgetFetched();
  if (TakePending(event)) return true;
  const bool timed = timeout_ms >= 0;
  const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(std::max(timeout_ms, 0));
  auto remaining = [&] {
    if (!timed) return -1;
    std::uint64_t now = NowMs();
    return now >= deadline ? 0 : static_cast<int>(deadline - now);
  };
  while (true) {
    SDL_Event e;
    if (x11_.attached()) {
      // Take what SDL has, then sleep on the X connections until one has more.
      clipboard_.Serve();
      while (SDL_PollEvent(&e) != 0) {
        Translate(e);
        if (TakePending(event)) return true;
      }
      X11Display::ReportFailures();
      if (TakeReadyDescriptor(event)) return true;
      if (timed && remaining() == 0) return false;
      const int map_again = AskAgainForMaps();
      int wait = remaining();
      if (map_again >= 0 && (wait < 0 || map_again < wait)) wait = map_again;
      std::vector<int> also = watched_;
      also.push_back(clipboard_.fd());
      if (!x11_.WaitReadable(wait, also) && timed && remaining() == 0) return false;
      continue;
    }
    int got = timed ? SDL_WaitEventTimeout(&e, remaining()) : SDL_WaitEvent(&e);
    if (got != 0) {
      Translate(e);
      if (TakePending(event)) return true;
    } else if (!timed) {
      // An endless wait that ends without an event: SDL has lost its event source.
      EndForLostDisplay("the connection to the display was lost");
    }
    if (timed && remaining() == 0) return false;
  }
}

bool SdlHost::PollEvent(Event* event) {
  if (event == nullptr) return false;
  clipboard_.ForgetFetched();
  if (TakePending(event)) return true;
  clipboard_.Serve();
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    Translate(e);
    if (TakePending(event)) return true;
  }
  X11Display::ReportFailures();
  return TakeReadyDescriptor(event);
}

bool SdlHost::WatchDescriptor(int fd) {
  if (fd < 0 || !x11_.attached() ||
      std::find(watched_.begin(), watched_.end(), fd) != watched_.end()) {
    return false;
  }
  watched_.push_back(fd);
  return true;
}

void SdlHost::UnwatchDescriptor(int fd) {
  watched_.erase(std::remove(watched_.begin(), watched_.end(), fd), watched_.end());
}

bool SdlHost::TakeReadyDescriptor(Event* event) {
  if (watched_.empty()) return false;
  std::vector<pollfd> p;
  for (int fd : watched_) p.push_back({fd, POLLIN, 0});
  if (poll(p.data(), p.size(), 0) <= 0) return false;
  for (const pollfd& one : p) {
    if (one.revents != 0) {
      *event = Event{};
      event->type = Event::Type::kDescriptorReady;
      event->x = one.fd;
      return true;
    }
  }
  return false;
}

}  // namespace host
