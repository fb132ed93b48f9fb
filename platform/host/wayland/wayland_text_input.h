// The Wayland host's input method: zwp_text_input_v3, where the compositor offers it.
//
// While a text field has the focus (StartTextInput) and the keyboard is in one of the
// program's windows, text input is enabled there, with the caret's rectangle as the cursor
// rectangle (the input method's candidate window stands at it); the input method's pre-edit
// comes as kComposition for the field to draw at the caret, its committed text as
// kTextInput, each applied at the compositor's done as the protocol orders it (the pre-edit
// replaced, then the commit, then the new pre-edit). Text input is disabled when the field
// loses the focus. Keys the input method does not take reach the keyboard as ever.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"

struct wl_registry;
struct wl_seat;
struct wl_surface;
struct zwp_text_input_manager_v3;
struct zwp_text_input_v3;

namespace host {

class WaylandHost;

class WaylandTextInput {
 public:
  explicit WaylandTextInput(WaylandHost& host);
  ~WaylandTextInput();
  WaylandTextInput(const WaylandTextInput&) = delete;
  WaylandTextInput& operator=(const WaylandTextInput&) = delete;

  void Bind(wl_registry* registry, std::uint32_t name, std::uint32_t version);
  // The seat to speak for, once there is one.
  void Attach(wl_seat* seat);
  bool available() const { return text_input_ != nullptr; }

  // The field took the focus or moved its caret (screen pixels), or let the focus go.
  void Start(const Rect& caret);
  void Stop();
  // The window the caret stands in moved (the platform's rectangle) or changed its scale.
  void Refresh();

  // ---- zwp_text_input_v3's events ----
  void Enter(wl_surface* surface);
  void Leave(wl_surface* surface);
  // cursor: where the caret stands in the pre-edit, in bytes (the end of what the input
  // method highlights), negative for none.
  void Preedit(const char* text, std::int32_t cursor);
  void Commit(const char* text);
  void Done(std::uint32_t serial);

 private:
  // Sends the state (enabled with the caret, or disabled) and commits it.
  void Send();

  WaylandHost& host_;
  zwp_text_input_manager_v3* manager_ = nullptr;
  zwp_text_input_v3* text_input_ = nullptr;
  wl_surface* entered_ = nullptr;  // the surface text input is offered on, null for none
  bool wanted_ = false;            // a field has the focus
  bool enabled_ = false;           // as last sent
  Rect caret_;
  // What the compositor sent since its last done.
  std::string pending_preedit_;
  int pending_cursor_ = 0;  // in characters
  std::string pending_commit_;
  // The pre-edit the field shows now.
  std::string preedit_;
  int cursor_ = 0;
};

}  // namespace host
