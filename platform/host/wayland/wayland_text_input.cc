// Text input through the compositor's input method (zwp_text_input_v3).

#include "host/wayland/wayland_text_input.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "host/utf8_text.h"
#include "host/wayland/wayland_host.h"
#include "host/wayland/wayland_window.h"
#include "text-input-unstable-v3-client.h"

namespace host {
namespace {

const zwp_text_input_v3_listener kListener = {
    [](void* data, zwp_text_input_v3*, wl_surface* surface) {
      static_cast<WaylandTextInput*>(data)->Enter(surface);
    },
    [](void* data, zwp_text_input_v3*, wl_surface* surface) {
      static_cast<WaylandTextInput*>(data)->Leave(surface);
    },
    [](void* data, zwp_text_input_v3*, const char* text, std::int32_t cursor_begin, std::int32_t) {
      static_cast<WaylandTextInput*>(data)->Preedit(text, cursor_begin);
    },
    [](void* data, zwp_text_input_v3*, const char* text) {
      static_cast<WaylandTextInput*>(data)->Commit(text);
    },
    // The field gives the input method no surrounding text, so it asks for no deletion in it.
    [](void*, zwp_text_input_v3*, std::uint32_t, std::uint32_t) {},
    [](void* data, zwp_text_input_v3*, std::uint32_t serial) {
      static_cast<WaylandTextInput*>(data)->Done(serial);
    },
};

// The characters of UTF-8 text before a byte offset into it.
int CharactersBefore(const std::string& text, int bytes) {
  if (bytes <= 0) return 0;
  return static_cast<int>(
      DecodeUtf8(std::string_view(text).substr(0, std::min<std::size_t>(bytes, text.size())))
          .size());
}

}  // namespace

WaylandTextInput::WaylandTextInput(WaylandHost& host) : host_(host) {}

WaylandTextInput::~WaylandTextInput() {
  if (text_input_ != nullptr) zwp_text_input_v3_destroy(text_input_);
  if (manager_ != nullptr) zwp_text_input_manager_v3_destroy(manager_);
}

void WaylandTextInput::Bind(wl_registry* registry, std::uint32_t name, std::uint32_t) {
  if (manager_ != nullptr) return;
  manager_ = static_cast<zwp_text_input_manager_v3*>(
      wl_registry_bind(registry, name, &zwp_text_input_manager_v3_interface, 1));
}

void WaylandTextInput::Attach(wl_seat* seat) {
  if (text_input_ != nullptr || manager_ == nullptr || seat == nullptr) return;
  text_input_ = zwp_text_input_manager_v3_get_text_input(manager_, seat);
  zwp_text_input_v3_add_listener(text_input_, &kListener, this);
}

void WaylandTextInput::Start(const Rect& caret) {
  wanted_ = true;
  caret_ = caret;
  Send();
}

void WaylandTextInput::Stop() {
  wanted_ = false;
  Send();
}

void WaylandTextInput::Refresh() {
  if (enabled_) Send();
}

void WaylandTextInput::Send() {
  if (text_input_ == nullptr) return;
  const bool enable = wanted_ && entered_ != nullptr;
  if (!enable) {
    if (enabled_) {
      zwp_text_input_v3_disable(text_input_);
      zwp_text_input_v3_commit(text_input_);
      enabled_ = false;
      host_.Flush();
    }
    return;
  }
  // Each enable starts the input method's state afresh, so it goes only once per focus; the
  // caret follows in the same commit.
  if (!enabled_) {
    zwp_text_input_v3_enable(text_input_);
    zwp_text_input_v3_set_content_type(text_input_, ZWP_TEXT_INPUT_V3_CONTENT_HINT_NONE,
                                       ZWP_TEXT_INPUT_V3_CONTENT_PURPOSE_NORMAL);
    enabled_ = true;
  }
  // The caret in the surface's own units: the platform's pixels from the window's corner, at
  // the scale it is shown at.
  const WaylandHost::Window* window = host_.FindBySurface(entered_);
  if (window != nullptr) {
    const int scale = window->shown_scale120;
    zwp_text_input_v3_set_cursor_rectangle(text_input_, (caret_.x - window->bounds.x) * 120 / scale,
                                           (caret_.y - window->bounds.y) * 120 / scale,
                                           std::max(caret_.width * 120 / scale, 1),
                                           std::max(caret_.height * 120 / scale, 1));
  }
  zwp_text_input_v3_commit(text_input_);
  host_.Flush();
}

void WaylandTextInput::Enter(wl_surface* surface) {
  entered_ = surface;
  enabled_ = false;  // a new focus: nothing is enabled there yet
  Send();
}

void WaylandTextInput::Leave(wl_surface* surface) {
  if (surface != nullptr && surface != entered_) return;
  entered_ = nullptr;
  // The compositor has disabled it with the leave; a composition under way ends.
  enabled_ = false;
  pending_preedit_.clear();
  pending_commit_.clear();
  if (!preedit_.empty()) {
    preedit_.clear();
    cursor_ = 0;
    Event ended;
    ended.type = Event::Type::kComposition;
    ended.window = host_.focused();
    if (ended.window != 0) host_.Queue(std::move(ended));
  }
}

void WaylandTextInput::Preedit(const char* text, std::int32_t cursor_begin) {
  pending_preedit_ = text != nullptr ? KeepValidUtf8(text) : std::string();
  // A negative cursor hides it; the field shows it at the end then.
  pending_cursor_ = cursor_begin < 0 ? static_cast<int>(DecodeUtf8(pending_preedit_).size())
                                     : CharactersBefore(text != nullptr ? text : "", cursor_begin);
}

void WaylandTextInput::Commit(const char* text) {
  pending_commit_ = text != nullptr ? KeepValidUtf8(text) : std::string();
}

void WaylandTextInput::Done(std::uint32_t) {
  const WindowId window = host_.focused();
  std::string commit = std::move(pending_commit_);
  std::string preedit = std::move(pending_preedit_);
  const int cursor = pending_cursor_;
  pending_commit_.clear();
  pending_preedit_.clear();
  pending_cursor_ = 0;
  if (window == 0 || !wanted_) return;
  auto queue = [&](Event::Type type, std::string text, int at) {
    Event out;
    out.type = type;
    out.window = window;
    out.text = std::move(text);
    out.x = at;
    host_.Queue(std::move(out));
  };
  // The composition shown goes first, then the commit, then the new composition.
  if (!preedit_.empty() && (preedit.empty() || !commit.empty())) {
    preedit_.clear();
    cursor_ = 0;
    queue(Event::Type::kComposition, std::string(), 0);
  }
  if (!commit.empty()) queue(Event::Type::kTextInput, std::move(commit), 0);
  if (!preedit.empty() && (preedit != preedit_ || cursor != cursor_)) {
    preedit_ = preedit;
    cursor_ = cursor;
    queue(Event::Type::kComposition, std::move(preedit), cursor);
  }
}

}  // namespace host
