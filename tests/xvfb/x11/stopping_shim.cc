// Preloaded into a program under test (LD_PRELOAD): just before the program's Nth call of one
// of the functions below, it stops the X server (SIGSTOP to the process the environment
// names), then makes the call, which now waits on a server that does not answer. The
// functions are the ones that wait on the server inside xcb or xkbcommon, and the first
// request of the start-up's batch of atoms.
//   STOPPING_SHIM_SERVER_PID  the X server's process id
//   STOPPING_SHIM_FUNCTION    the function's name
//   STOPPING_SHIM_CALL        which of its calls (the first when unset)

#include <dlfcn.h>
#include <signal.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <cstdlib>
#include <cstring>

namespace {

void StopServerBefore(const char* function) {
  const char* named = std::getenv("STOPPING_SHIM_FUNCTION");
  const char* pid = std::getenv("STOPPING_SHIM_SERVER_PID");
  if (named == nullptr || pid == nullptr || std::strcmp(named, function) != 0) return;
  static int calls = 0;
  const char* which = std::getenv("STOPPING_SHIM_CALL");
  if (++calls != (which != nullptr ? std::atoi(which) : 1)) return;
  kill(static_cast<pid_t>(std::atol(pid)), SIGSTOP);
}

template <typename Function>
Function Next(Function, const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Each wrapper stops the server if it is the one named, then calls the library's own.
#define STOPPING_SHIM_CALL_NEXT(function, ...)         \
  StopServerBefore(#function);                         \
  static const auto next = Next(&function, #function); \
  return next(__VA_ARGS__)

extern "C" {

xcb_connection_t* xcb_connect(const char* display, int* screen) {
  STOPPING_SHIM_CALL_NEXT(xcb_connect, display, screen);
}

uint32_t xcb_get_maximum_request_length(xcb_connection_t* c) {
  STOPPING_SHIM_CALL_NEXT(xcb_get_maximum_request_length, c);
}

xcb_intern_atom_cookie_t xcb_intern_atom(xcb_connection_t* c, uint8_t only_if_exists,
                                         uint16_t name_len, const char* name) {
  STOPPING_SHIM_CALL_NEXT(xcb_intern_atom, c, only_if_exists, name_len, name);
}

int xkb_x11_setup_xkb_extension(xcb_connection_t* connection, uint16_t major, uint16_t minor,
                                xkb_x11_setup_xkb_extension_flags flags, uint16_t* major_out,
                                uint16_t* minor_out, uint8_t* base_event_out,
                                uint8_t* base_error_out) {
  STOPPING_SHIM_CALL_NEXT(xkb_x11_setup_xkb_extension, connection, major, minor, flags, major_out,
                          minor_out, base_event_out, base_error_out);
}

int32_t xkb_x11_get_core_keyboard_device_id(xcb_connection_t* connection) {
  STOPPING_SHIM_CALL_NEXT(xkb_x11_get_core_keyboard_device_id, connection);
}

xkb_keymap* xkb_x11_keymap_new_from_device(xkb_context* context, xcb_connection_t* connection,
                                           int32_t device_id, xkb_keymap_compile_flags flags) {
  STOPPING_SHIM_CALL_NEXT(xkb_x11_keymap_new_from_device, context, connection, device_id, flags);
}

xkb_state* xkb_x11_state_new_from_device(xkb_keymap* keymap, xcb_connection_t* connection,
                                         int32_t device_id) {
  STOPPING_SHIM_CALL_NEXT(xkb_x11_state_new_from_device, keymap, connection, device_id);
}

}  // extern "C"
