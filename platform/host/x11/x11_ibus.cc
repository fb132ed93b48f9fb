// IBus over libdbus: finding the daemon, the input context, keys, and its signals.

#include "host/x11/x11_ibus.h"

#include <dbus/dbus.h>
#include <dlfcn.h>
#include <signal.h>

#include <cstdarg>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "host/x11/x11_host.h"
#include "host/x11/x11_text.h"

namespace host {
namespace {

// libdbus, loaded the first time an IBus daemon is found: a start without one (the usual
// case, and every start off a desktop session) does not load it and the libraries it brings.
struct DbusLibrary {
  decltype(&::dbus_bus_add_match) dbus_bus_add_match = nullptr;
  decltype(&::dbus_connection_close) dbus_connection_close = nullptr;
  decltype(&::dbus_connection_get_is_authenticated) dbus_connection_get_is_authenticated = nullptr;
  decltype(&::dbus_connection_get_is_connected) dbus_connection_get_is_connected = nullptr;
  decltype(&::dbus_connection_get_unix_fd) dbus_connection_get_unix_fd = nullptr;
  decltype(&::dbus_connection_open_private) dbus_connection_open_private = nullptr;
  decltype(&::dbus_connection_pop_message) dbus_connection_pop_message = nullptr;
  decltype(&::dbus_connection_read_write) dbus_connection_read_write = nullptr;
  decltype(&::dbus_connection_send) dbus_connection_send = nullptr;
  decltype(&::dbus_connection_send_with_reply_and_block) dbus_connection_send_with_reply_and_block =
      nullptr;
  decltype(&::dbus_connection_set_exit_on_disconnect) dbus_connection_set_exit_on_disconnect =
      nullptr;
  decltype(&::dbus_connection_unref) dbus_connection_unref = nullptr;
  decltype(&::dbus_error_free) dbus_error_free = nullptr;
  decltype(&::dbus_error_init) dbus_error_init = nullptr;
  decltype(&::dbus_message_append_args) dbus_message_append_args = nullptr;
  decltype(&::dbus_message_append_args_valist) dbus_message_append_args_valist = nullptr;
  decltype(&::dbus_message_get_args) dbus_message_get_args = nullptr;
  decltype(&::dbus_message_get_path) dbus_message_get_path = nullptr;
  decltype(&::dbus_message_get_reply_serial) dbus_message_get_reply_serial = nullptr;
  decltype(&::dbus_message_get_sender) dbus_message_get_sender = nullptr;
  decltype(&::dbus_message_get_type) dbus_message_get_type = nullptr;
  decltype(&::dbus_message_is_signal) dbus_message_is_signal = nullptr;
  decltype(&::dbus_message_iter_get_arg_type) dbus_message_iter_get_arg_type = nullptr;
  decltype(&::dbus_message_iter_get_basic) dbus_message_iter_get_basic = nullptr;
  decltype(&::dbus_message_iter_init) dbus_message_iter_init = nullptr;
  decltype(&::dbus_message_iter_next) dbus_message_iter_next = nullptr;
  decltype(&::dbus_message_iter_recurse) dbus_message_iter_recurse = nullptr;
  decltype(&::dbus_message_new_method_call) dbus_message_new_method_call = nullptr;
  decltype(&::dbus_message_set_no_reply) dbus_message_set_no_reply = nullptr;
  decltype(&::dbus_message_unref) dbus_message_unref = nullptr;
};

// Looks the symbol up by name and casts it to the pointer type of the field. A missing symbol
// stores null and gives false, which stops the && chain in LoadDbus. The compiler cannot check
// that the name and the field match, so the two must be spelt alike.
template <typename Function>
bool Bind(void* module, const char* name, Function* out) {
  *out = reinterpret_cast<Function>(dlsym(module, name));
  return *out != nullptr;
}

// Copied into only once every symbol has been found, so the table is either wholly null or wholly
// filled.
DbusLibrary g_library;
bool g_loaded = false;

// Loads libdbus once; false when it cannot be (then there is no input method).
bool LoadDbus() {
  static bool tried = false;
  if (tried) return g_loaded;
  tried = true;
  void* module = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return false;
  DbusLibrary library;
  g_loaded =
      Bind(module, "dbus_bus_add_match", &library.dbus_bus_add_match) &&
      Bind(module, "dbus_connection_close", &library.dbus_connection_close) &&
      Bind(module, "dbus_connection_get_is_authenticated",
           &library.dbus_connection_get_is_authenticated) &&
      Bind(module, "dbus_connection_get_is_connected", &library.dbus_connection_get_is_connected) &&
      Bind(module, "dbus_connection_get_unix_fd", &library.dbus_connection_get_unix_fd) &&
      Bind(module, "dbus_connection_open_private", &library.dbus_connection_open_private) &&
      Bind(module, "dbus_connection_pop_message", &library.dbus_connection_pop_message) &&
      Bind(module, "dbus_connection_read_write", &library.dbus_connection_read_write) &&
      Bind(module, "dbus_connection_send", &library.dbus_connection_send) &&
      Bind(module, "dbus_connection_send_with_reply_and_block",
           &library.dbus_connection_send_with_reply_and_block) &&
      Bind(module, "dbus_connection_set_exit_on_disconnect",
           &library.dbus_connection_set_exit_on_disconnect) &&
      Bind(module, "dbus_connection_unref", &library.dbus_connection_unref) &&
      Bind(module, "dbus_error_free", &library.dbus_error_free) &&
      Bind(module, "dbus_error_init", &library.dbus_error_init) &&
      Bind(module, "dbus_message_append_args", &library.dbus_message_append_args) &&
      Bind(module, "dbus_message_append_args_valist", &library.dbus_message_append_args_valist) &&
      Bind(module, "dbus_message_get_args", &library.dbus_message_get_args) &&
      Bind(module, "dbus_message_get_path", &library.dbus_message_get_path) &&
      Bind(module, "dbus_message_get_reply_serial", &library.dbus_message_get_reply_serial) &&
      Bind(module, "dbus_message_get_sender", &library.dbus_message_get_sender) &&
      Bind(module, "dbus_message_get_type", &library.dbus_message_get_type) &&
      Bind(module, "dbus_message_is_signal", &library.dbus_message_is_signal) &&
      Bind(module, "dbus_message_iter_get_arg_type", &library.dbus_message_iter_get_arg_type) &&
      Bind(module, "dbus_message_iter_get_basic", &library.dbus_message_iter_get_basic) &&
      Bind(module, "dbus_message_iter_init", &library.dbus_message_iter_init) &&
      Bind(module, "dbus_message_iter_next", &library.dbus_message_iter_next) &&
      Bind(module, "dbus_message_iter_recurse", &library.dbus_message_iter_recurse) &&
      Bind(module, "dbus_message_new_method_call", &library.dbus_message_new_method_call) &&
      Bind(module, "dbus_message_set_no_reply", &library.dbus_message_set_no_reply) &&
      Bind(module, "dbus_message_unref", &library.dbus_message_unref) && true;
  if (g_loaded) g_library = library;
  return g_loaded;
}

// Valid to call through only after LoadDbus has returned true. Connect checks that before it
// creates an object, so the member functions need not check again.
const DbusLibrary& Lib() { return g_library; }

// Writes what is queued on the connection as far as the socket takes it now. libdbus's own
// flush waits without a bound until all is written, which a daemon that stops reading never
// lets happen; what is left goes with the next read.
void Send(DBusConnection* connection) { Lib().dbus_connection_read_write(connection, 0); }

constexpr const char* kService = "org.freedesktop.IBus";
constexpr const char* kBus = "org.freedesktop.DBus";
constexpr const char* kPath = "/org/freedesktop/IBus";
constexpr const char* kContextInterface = "org.freedesktop.IBus.InputContext";
// Bounds the wait for CreateInputContext and for each ProcessKeyEvent. The second runs once per
// key, so a daemon that hangs delays every key by up to half a second.
constexpr int kCallTimeoutMs = 500;
// Capabilities: the program shows the composition itself, and tells focus changes.
constexpr std::uint32_t kCapPreeditText = 1u << 0;
constexpr std::uint32_t kCapFocus = 1u << 3;
// Marks a key event as a release. ProcessKey ORs it into the modifier state: a release with state
// 0x1 goes out as 0x40000001.
constexpr std::uint32_t kReleaseMask = 1u << 30;

// Takes the first file that yields a word; >> drops the trailing newline, which would otherwise
// end up in the file name built by DaemonAddress. Empty when neither file can be read.
std::string ReadMachineId() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(path);
    std::string id;
    if (in >> id && !id.empty()) return id;
  }
  return std::string();
}

// The daemon's address for this display, from the environment or the daemon's file; empty
// when no daemon runs for it.
std::string DaemonAddress(const std::string& display) {
  // A non-empty variable wins outright: neither the display nor the daemon's process is checked
  // then.
  if (const char* address = std::getenv("IBUS_ADDRESS"); address != nullptr && *address != 0) {
    return address;
  }
  // DISPLAY is [host]:number[.screen]; a local display's host is "unix" in the file's name.
  const size_t colon = display.rfind(':');
  // The last colon separates host and number. ":0.0" gives an empty host, which becomes "unix",
  // and number "0"; "localhost:10.0" gives "localhost" and "10". Without a dot, find returns npos
  // and substr keeps the whole number.
  if (colon == std::string::npos) return std::string();
  std::string host = display.substr(0, colon);
  std::string number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (host.empty()) host = "unix";
  std::string config;
  // A variable that is set but empty counts as unset, so the search goes on to HOME.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != 0) {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0) {
    config = std::string(home) + "/.config";
  } else {
    return std::string();
  }
  const std::string machine = ReadMachineId();
  if (machine.empty()) return std::string();
  // For display ":0" the name ends in "-unix-0". If the file does not exist the loop below never
  // runs, address stays empty and the result is empty.
  std::ifstream file(config + "/ibus/bus/" + machine + "-" + host + "-" + number);
  std::string line;
  std::string address;
  // Stays 0 when the file has no process line, and strtol gives 0 for text without digits. Both
  // are refused before kill is reached, because kill takes 0 and negative numbers as process
  // groups. Signal 0 delivers nothing and only tests whether the process exists.
  long pid = 0;
  while (std::getline(file, line)) {
    // rfind with position 0 matches only at the start of the line. 13 and 16 are the lengths of
    // the two prefixes and must change with them. The address may itself contain '=', so the rest
    // of the line is taken whole.
    if (line.rfind("IBUS_ADDRESS=", 0) == 0) address = line.substr(13);
    if (line.rfind("IBUS_DAEMON_PID=", 0) == 0) pid = std::strtol(line.c_str() + 16, nullptr, 10);
  }
  // A file left behind by a daemon that has gone names nobody.
  if (address.empty() || pid <= 0 || kill(static_cast<pid_t>(pid), 0) != 0) return std::string();
  return address;
}

// The text of an IBusText, which travels as a variant holding the struct
// (name, attachments, text, attributes); false for anything of another shape.
bool ReadIbusText(DBusMessageIter* variant, std::string* text) {
  // The type is checked before each recurse or read, since libdbus requires the iterator to stand
  // on a matching type. The caller's iterator is not advanced, so Read can step from this variant
  // to the next argument. *text is written only on success.
  if (Lib().dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_VARIANT) return false;
  DBusMessageIter inner;
  Lib().dbus_message_iter_recurse(variant, &inner);
  if (Lib().dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_STRUCT) return false;
  DBusMessageIter fields;
  Lib().dbus_message_iter_recurse(&inner, &fields);
  if (Lib().dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_STRING) return false;
  const char* name = nullptr;
  Lib().dbus_message_iter_get_basic(&fields, &name);
  if (name == nullptr || std::string(name) != "IBusText") return false;
  if (!Lib().dbus_message_iter_next(&fields)) return false;  // the attachments
  if (!Lib().dbus_message_iter_next(&fields)) return false;
  if (Lib().dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_STRING) return false;
  // Points into the message's own memory, so the text has to be copied out before Read releases
  // the message.
  const char* value = nullptr;
  Lib().dbus_message_iter_get_basic(&fields, &value);
  if (value == nullptr) return false;
  *text = KeepValidUtf8(value);
  return true;
}

}  // namespace

std::unique_ptr<X11InputMethod> X11InputMethod::Connect(const std::string& display) {
  const std::string address = DaemonAddress(display);
  if (address.empty() || !LoadDbus()) return nullptr;
  DBusError error;
  Lib().dbus_error_init(&error);
  // libdbus connects with a blocking connect, which a daemon that hangs while clients keep
  // connecting (its listen queue full) holds for ever.
  DBusConnection* connection = InterruptAfter(
      kCallTimeoutMs, [&] { return Lib().dbus_connection_open_private(address.c_str(), &error); });
  if (connection == nullptr) {
    Lib().dbus_error_free(&error);
    return nullptr;
  }
  std::unique_ptr<X11InputMethod> im(new X11InputMethod());
  im->connection_ = connection;
  // A daemon that goes away must not end the program.
  Lib().dbus_connection_set_exit_on_disconnect(connection, FALSE);
  // The connection's authentication, which libdbus would wait for without a bound inside the
  // first call, and the bus's greeting, which dbus_bus_register would wait 25 s for: here
  // each within the bound every call has.
  const std::uint64_t deadline = MonotonicMs() + kCallTimeoutMs;
  while (!Lib().dbus_connection_get_is_authenticated(connection) &&
         Lib().dbus_connection_get_is_connected(connection)) {
    const std::uint64_t now = MonotonicMs();
    if (now >= deadline) return nullptr;
    Lib().dbus_connection_read_write(connection, static_cast<int>(deadline - now));
  }
  if (!Lib().dbus_connection_get_is_connected(connection)) return nullptr;
  DBusMessage* hello = Lib().dbus_message_new_method_call(
      "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
  DBusMessage* greeting =
      Lib().dbus_connection_send_with_reply_and_block(connection, hello, kCallTimeoutMs, &error);
  Lib().dbus_message_unref(hello);
  if (greeting == nullptr) {
    Lib().dbus_error_free(&error);
    return nullptr;
  }
  Lib().dbus_message_unref(greeting);
  DBusMessage* call =
      Lib().dbus_message_new_method_call(kService, kPath, kService, "CreateInputContext");
  const char* client = "varnelo";
  Lib().dbus_message_append_args(call, DBUS_TYPE_STRING, &client, DBUS_TYPE_INVALID);
  DBusMessage* reply =
      Lib().dbus_connection_send_with_reply_and_block(connection, call, kCallTimeoutMs, &error);
  Lib().dbus_message_unref(call);
  const char* path = nullptr;
  if (reply == nullptr ||
      !Lib().dbus_message_get_args(reply, &error, DBUS_TYPE_OBJECT_PATH, &path,
                                   DBUS_TYPE_INVALID) ||
      path == nullptr) {
    if (reply != nullptr) Lib().dbus_message_unref(reply);
    Lib().dbus_error_free(&error);
    return nullptr;
  }
  im->context_ = path;
  Lib().dbus_message_unref(reply);
  // The context's signals; the rule goes without waiting for its answer.
  const std::string rule = "type='signal',interface='" + std::string(kContextInterface) +
                           "',path='" + im->context_ + "'";
  Lib().dbus_bus_add_match(connection, rule.c_str(), nullptr);
  // The end of the name's owner, where the bus outlives it.
  const std::string owner_rule = "type='signal',sender='" + std::string(kBus) + "',interface='" +
                                 kBus + "',member='NameOwnerChanged',arg0='" + kService + "'";
  Lib().dbus_bus_add_match(connection, owner_rule.c_str(), nullptr);
  const std::uint32_t caps = kCapPreeditText | kCapFocus;
  im->Call("SetCapabilities", DBUS_TYPE_UINT32, &caps, DBUS_TYPE_INVALID);
  return im;
}

X11InputMethod::~X11InputMethod() {
  if (connection_ == nullptr) return;
  if (!context_.empty() && Connected()) {
    DBusMessage* call = Lib().dbus_message_new_method_call(kService, context_.c_str(),
                                                           kContextInterface, "Destroy");
    Lib().dbus_message_set_no_reply(call, TRUE);
    Lib().dbus_connection_send(connection_, call, nullptr);
    Lib().dbus_message_unref(call);
    Send(connection_);
  }
  Lib().dbus_connection_close(connection_);
  Lib().dbus_connection_unref(connection_);
}

bool X11InputMethod::Connected() const {
  return connection_ != nullptr && Lib().dbus_connection_get_is_connected(connection_) &&
         !owner_gone_;
}

int X11InputMethod::fd() const {
  int fd = -1;
  if (!Connected() || !Lib().dbus_connection_get_unix_fd(connection_, &fd)) {
    return -1;
  }
  return fd;
}

void X11InputMethod::Call(const char* method, int first_type, ...) {
  if (!Connected()) return;
  DBusMessage* call =
      Lib().dbus_message_new_method_call(kService, context_.c_str(), kContextInterface, method);
  va_list args;
  va_start(args, first_type);
  Lib().dbus_message_append_args_valist(call, first_type, args);
  va_end(args);
  Lib().dbus_message_set_no_reply(call, TRUE);
  Lib().dbus_connection_send(connection_, call, nullptr);
  Lib().dbus_message_unref(call);
  Send(connection_);
}

std::uint32_t X11InputMethod::OfferKey(std::uint32_t keysym, std::uint32_t keycode,
                                       std::uint32_t state, bool release) {
  Read();
  if (silent_ || !Connected()) return 0;
  if (release) state |= kReleaseMask;
  DBusMessage* call = Lib().dbus_message_new_method_call(kService, context_.c_str(),
                                                         kContextInterface, "ProcessKeyEvent");
  Lib().dbus_message_append_args(call, DBUS_TYPE_UINT32, &keysym, DBUS_TYPE_UINT32, &keycode,
                                 DBUS_TYPE_UINT32, &state, DBUS_TYPE_INVALID);
  dbus_uint32_t serial = 0;
  const bool sent = Lib().dbus_connection_send(connection_, call, &serial) && serial != 0;
  Lib().dbus_message_unref(call);
  if (!sent) return 0;
  Send(connection_);
  offered_.push_back({serial, MonotonicMs() + static_cast<std::uint64_t>(kAnswerMs)});
  return serial;
}

int X11InputMethod::MsUntilAnswerDue() const {
  if (offered_.empty()) return -1;
  const std::uint64_t now = MonotonicMs();
  return offered_.front().due <= now ? 0 : static_cast<int>(offered_.front().due - now);
}

void X11InputMethod::GiveUpOffered(bool silent_input_method) {
  for (const Offered& offered : offered_) {
    Output answer;
    answer.kind = Output::Kind::kAnswer;
    answer.key = offered.serial;
    output_.push_back(std::move(answer));
  }
  offered_.clear();
  if (silent_input_method) silent_ = true;
}

// May be called repeatedly: focused_ lets FocusIn go out once per focus, while the caret is
// updated each time.
void X11InputMethod::FocusIn(const Rect& caret) {
  if (!focused_) Call("FocusIn", DBUS_TYPE_INVALID);
  focused_ = true;
  SetCaret(caret);
}

void X11InputMethod::FocusOut() {
  if (!focused_) return;
  focused_ = false;
  // Reset goes first so that an unfinished composition is dropped while the context still has the
  // focus.
  Call("Reset", DBUS_TYPE_INVALID);
  Call("FocusOut", DBUS_TYPE_INVALID);
}

void X11InputMethod::SetCaret(const Rect& caret) {
  // Avoids a message when the position and height are those last sent. Width is not compared, so a
  // new width alone sends nothing.
  if (caret.x == caret_.x && caret.y == caret_.y && caret.height == caret_.height) return;
  caret_ = caret;
  // Sizes are raised to at least 1: a caret of width 0 and height 18 goes out as 1 by 18.
  const std::int32_t x = caret.x, y = caret.y, w = std::max(caret.width, 1),
                     h = std::max(caret.height, 1);
  Call("SetCursorLocation", DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_INT32, &w,
       DBUS_TYPE_INT32, &h, DBUS_TYPE_INVALID);
}

void X11InputMethod::Read() {
  if (connection_ == nullptr) return;
  Lib().dbus_connection_read_write(connection_, 0);
  while (DBusMessage* message = Lib().dbus_connection_pop_message(connection_)) {
    // Anything from the other end means it is listening again.
    silent_ = false;
    const int type = Lib().dbus_message_get_type(message);
    const char* name = nullptr;
    const char* old_owner = nullptr;
    const char* new_owner = nullptr;
    const char* sender = Lib().dbus_message_get_sender(message);
    // Only the bus itself speaks for the bus.
    if (Lib().dbus_message_is_signal(message, kBus, "NameOwnerChanged") && sender != nullptr &&
        std::string_view(sender) == kBus) {
      if (Lib().dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING,
                                      &old_owner, DBUS_TYPE_STRING, &new_owner,
                                      DBUS_TYPE_INVALID) &&
          std::string_view(name) == kService && *new_owner == '\0') {
        owner_gone_ = true;
      }
    } else if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) {
      // The answer to a key offered, if it names one still waiting: true when the input
      // method took the key; false, an error, or a reply of another shape, when it did not.
      const dbus_uint32_t serial = Lib().dbus_message_get_reply_serial(message);
      for (auto it = offered_.begin(); it != offered_.end(); ++it) {
        if (it->serial != serial) continue;
        Output answer;
        answer.kind = Output::Kind::kAnswer;
        answer.key = serial;
        dbus_bool_t taken = FALSE;
        if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
            Lib().dbus_message_get_args(message, nullptr, DBUS_TYPE_BOOLEAN, &taken,
                                        DBUS_TYPE_INVALID)) {
          answer.taken = taken != FALSE;
        }
        output_.push_back(std::move(answer));
        offered_.erase(it);
        break;
      }
    } else if (type == DBUS_MESSAGE_TYPE_SIGNAL &&
               context_ == (Lib().dbus_message_get_path(message)
                                ? Lib().dbus_message_get_path(message)
                                : "")) {
      DBusMessageIter args;
      const bool has_args = Lib().dbus_message_iter_init(message, &args);
      Output out;
      if (Lib().dbus_message_is_signal(message, kContextInterface, "CommitText")) {
        out.kind = Output::Kind::kCommit;
        if (has_args && ReadIbusText(&args, &out.text) && !out.text.empty()) {
          output_.push_back(std::move(out));
        }
      } else if (Lib().dbus_message_is_signal(message, kContextInterface, "UpdatePreeditText")) {
        if (has_args && ReadIbusText(&args, &out.text)) {
          dbus_uint32_t cursor = 0;
          dbus_bool_t visible = TRUE;
          if (Lib().dbus_message_iter_next(&args) &&
              Lib().dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_UINT32) {
            Lib().dbus_message_iter_get_basic(&args, &cursor);
            if (Lib().dbus_message_iter_next(&args) &&
                Lib().dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_BOOLEAN) {
              Lib().dbus_message_iter_get_basic(&args, &visible);
            }
          }
          if (!visible) out.text.clear();
          out.cursor = static_cast<int>(cursor);
          composing_ = !out.text.empty();
          output_.push_back(std::move(out));
        }
      } else if (Lib().dbus_message_is_signal(message, kContextInterface, "HidePreeditText")) {
        composing_ = false;
        output_.push_back(std::move(out));
      }
    }
    Lib().dbus_message_unref(message);
  }
}

std::vector<X11InputMethod::Output> X11InputMethod::Take() {
  Read();
  const bool gone = !Connected();
  const bool overdue = !gone && !offered_.empty() && offered_.front().due <= MonotonicMs();
  if ((gone || overdue) && composing_) {
    // Nobody will end the composition it showed: it ends here, before the keys it did not
    // answer reach the program (an Esc among them would otherwise only end the composition).
    composing_ = false;
    Output ended;
    ended.kind = Output::Kind::kEnded;
    output_.push_back(std::move(ended));
    // One that has only stopped starts again from no composition, as the field does.
    if (overdue) Call("Reset", DBUS_TYPE_INVALID);
  }
  if (gone) {
    GiveUpOffered(false);
  } else if (overdue) {
    // The keys offered after it wait behind it and are given up with it.
    GiveUpOffered(true);
  }
  std::vector<Output> out = std::move(output_);
  output_.clear();
  return out;
}

}  // namespace host
