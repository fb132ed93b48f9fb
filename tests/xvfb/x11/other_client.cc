// The other X client's requests (xcb), and Xlib for the text-property decoding it owns.

#include "xvfb/x11/other_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>

namespace xvfb {
namespace {

// Opens a separate connection to the X server for each helper, so that its requests reach the
// server as those of a client other than the program under test. The free functions connect, make
// their request, wait for the outcome and disconnect. The three classes keep their connection
// until destruction. Two of them also run a thread on it, joined before the disconnect because the
// thread still uses the connection. Requests that have no reply are either flushed or followed by
// one that has, since xcb otherwise leaves them in its buffer.
std::uint32_t Intern(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  std::uint32_t atom = reply != nullptr ? reply->atom : 0;
  free(reply);
  return atom;
}

// The first screen's root. The connection must be a working one: a failed one has no setup to
// read, so callers check for an error first.
xcb_window_t RootOf(xcb_connection_t* c) {
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

}  // namespace

struct StuckClipboardOwner::Connection {
  xcb_connection_t* c = nullptr;
};

StuckClipboardOwner::StuckClipboardOwner(const std::string& display, Kind kind)
    : connection_(std::make_unique<Connection>()) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  // Stored before the error check, because the destructor disconnects a failed connection too.
  connection_->c = c;
  if (xcb_connection_has_error(c)) return;
  const xcb_window_t window = xcb_generate_id(c);
  // Never mapped: the window exists only to hold the selection. An input-only window must have
  // depth and border 0.
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, RootOf(c), 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  const std::uint32_t clipboard = Intern(c, "CLIPBOARD");
  const std::uint32_t incr = Intern(c, "INCR");
  xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
  // Taking a selection has no reply, so the server is asked who owns it now. owner_ stays 0 unless
  // it names this window.
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
  if (owner != nullptr && owner->owner == window) owner_ = window;
  free(owner);
  thread_ = std::thread([this, c, kind, incr] {
    while (!stop_) {
      // Polls rather than waits, so that stop_ is looked at again at least every 5 ms or so when
      // no events come.
      xcb_generic_event_t* event = xcb_poll_for_event(c);
      if (event == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      // The top bit only marks an event sent by another client; 0x7F masks it off.
      if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
        // Counted for both kinds, before any answer.
        requests_ = requests_ + 1;
        auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
        if (kind == Kind::kStallsIncr) {
          // A huge text announced, and then nothing.
          const std::uint32_t size = 10 * 1024 * 1024;
          // Type INCR with one 32-bit value, the announced size: 10 * 1024 * 1024 = 10485760
          // bytes. The requestor deletes the property to ask for the first piece, and this loop
          // does not react to that.
          xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, incr,
                              32, 1, &size);
          xcb_selection_notify_event_t notify{};
          notify.response_type = XCB_SELECTION_NOTIFY;
          notify.time = request->time;
          notify.requestor = request->requestor;
          notify.selection = request->selection;
          notify.target = request->target;
          notify.property = request->property;
          // With an empty event mask the event goes to the client that created the requestor
          // window.
          xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                         reinterpret_cast<const char*>(&notify));
          // Polling does not flush, so without this the answer could stay in the buffer.
          xcb_flush(c);
        }
      }
      free(event);
    }
  });
}

StuckClipboardOwner::~StuckClipboardOwner() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  xcb_disconnect(connection_->c);
}

// Also 0 when the display cannot be reached.
std::uint32_t ClipboardOwner(const std::string& display) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  std::uint32_t result = 0;
  if (!xcb_connection_has_error(c)) {
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        c, xcb_get_selection_owner(c, Intern(c, "CLIPBOARD")), nullptr);
    if (owner != nullptr) result = owner->owner;
    free(owner);
  }
  xcb_disconnect(c);
  return result;
}

struct PingWatcher::Connection {
  xcb_connection_t* c = nullptr;
  std::uint32_t protocols = 0;
  std::uint32_t ping = 0;
};

PingWatcher::PingWatcher(const std::string& display, std::uint32_t window)
    : connection_(std::make_unique<Connection>()), window_(window) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  connection_->c = c;
  if (xcb_connection_has_error(c)) return;
  connection_->protocols = Intern(c, "WM_PROTOCOLS");
  connection_->ping = Intern(c, "_NET_WM_PING");
  // The answer is sent to the root for its substructure's listeners: a window manager's
  // selection, here ours.
  const std::uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
  // Selected before the ping is sent, so that even an immediate answer is caught.
  xcb_change_window_attributes(c, RootOf(c), XCB_CW_EVENT_MASK, events);
  xcb_client_message_event_t ping{};
  ping.response_type = XCB_CLIENT_MESSAGE;
  ping.format = 32;
  ping.window = window;
  ping.type = connection_->protocols;
  ping.data.data32[0] = connection_->ping;
  ping.data.data32[1] = 4242;  // the time stamp the answer must carry back
  ping.data.data32[2] = window;
  xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ping));
  xcb_flush(c);
}

PingWatcher::~PingWatcher() { xcb_disconnect(connection_->c); }

// Does not wait: it drains the events that have arrived so far. An answer is used up by the call
// that reports it, so a later call returns false unless another one comes.
bool PingWatcher::Answered() {
  xcb_connection_t* c = connection_->c;
  bool answered = false;
  while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
    if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
      auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
      // The answer is the ping with its window changed to the root; the pinged window remains in
      // data32[2]. Once true, the result stays so while the remaining events are freed.
      answered = answered || (m->type == connection_->protocols && m->window == RootOf(c) &&
                              m->data.data32[0] == connection_->ping && m->data.data32[1] == 4242 &&
                              m->data.data32[2] == window_);
    }
    free(event);
  }
  return answered;
}

bool SetRootWindowProperty(const std::string& display, const std::string& name,
                           std::uint32_t window) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  bool ok = !xcb_connection_has_error(c);
  if (ok) {
    // Waits until the server has handled the request; no error means success.
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, RootOf(c), Intern(c, name.c_str()),
                                       XCB_ATOM_WINDOW, 32, 1, &window));
    ok = error == nullptr;
    free(error);
  }
  xcb_disconnect(c);
  return ok;
}

// False when the display cannot be reached or the server refuses, as with BadWindow for an id that
// no longer exists.
bool DestroyOtherClientsWindow(const std::string& display, std::uint32_t window) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  bool ok = !xcb_connection_has_error(c);
  if (ok) {
    xcb_generic_error_t* error = xcb_request_check(c, xcb_destroy_window_checked(c, window));
    ok = error == nullptr;
    free(error);
  }
  xcb_disconnect(c);
  return ok;
}

struct ServerHold::Connection {
  xcb_connection_t* c = nullptr;
};

ServerHold::ServerHold(const std::string& display, std::chrono::milliseconds hold)
    : connection_(std::make_unique<Connection>()) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  connection_->c = c;
  if (xcb_connection_has_error(c)) return;
  xcb_grab_server(c);
  // The grab is in force once a later request is answered.
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  held_ = true;
  // The hold is counted from here, after the grab is confirmed, and not from the constructor's
  // call.
  thread_ = std::thread([c, hold] {
    std::this_thread::sleep_for(hold);
    xcb_ungrab_server(c);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  });
}

// Blocks for what is left of the hold. Disconnecting sooner would end the grab early and take the
// connection from under the thread.
ServerHold::~ServerHold() {
  if (thread_.joinable()) thread_.join();
  xcb_disconnect(connection_->c);
}

// Empty when the display, the property or the decoding fails. *type is written only once the
// property has been read, even if decoding then fails.
std::string DecodedName(const std::string& display_name, std::uint32_t window,
                        const std::string& property, std::string* type) {
  // Xlib converts compound text through the locale's converters: a UTF-8 locale has them.
  std::string saved = std::setlocale(LC_CTYPE, nullptr);
  // The locale belongs to the whole process, so it is put back at the end. The old name is kept as
  // a copy, since this call may overwrite the string setlocale returned.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  Display* display = XOpenDisplay(display_name.c_str());
  std::string result;
  if (display != nullptr) {
    XTextProperty text{};
    Atom atom = XInternAtom(display, property.c_str(), False);
    if (XGetTextProperty(display, window, &text, atom) != 0) {
      char* name = XGetAtomName(display, text.encoding);
      if (name != nullptr && type != nullptr) *type = name;
      XFree(name);
      char** list = nullptr;
      int count = 0;
      // Errors are negative, while a positive result counts characters that could not be
      // converted: 2 still gives a usable list, -2 does not. Only the first string of the list is
      // returned.
      if (Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success && count > 0) {
        result = list[0];
      }
      if (list != nullptr) XFreeStringList(list);
      XFree(text.value);
    }
    XCloseDisplay(display);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return result;
}

}  // namespace xvfb
