// The session's accessibility status (see session_status.h), over libdbus loaded at run time.
//
// What it says on the session bus, without waiting for an answer (only for the connection's
// authentication, see Pump): Hello, two match rules (the launcher's PropertiesChanged of
// org.a11y.Status, and the launcher's name changing hands, so a launcher started or started
// again later is heard), and a GetAll of org.a11y.Status with auto-start off, so that asking
// never starts the launcher. Once the
// status says yes it asks the launcher for the accessibility bus's address (GetAddress),
// unless AT_SPI_BUS_ADDRESS names it, as it does for every client of that bus.
#include "a11y/session_status.h"

// Before libdbus's header, whose TRUE and FALSE are macros that would stand in for the API's
// constants.
#include "win32/platform.h"

#include <dbus/dbus.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace a11y {
namespace {

constexpr char kLauncher[] = "org.a11y.Bus";
constexpr char kLauncherPath[] = "/org/a11y/bus";
constexpr char kStatus[] = "org.a11y.Status";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kBusName[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";
constexpr char kStatusRule[] =
    "type='signal',sender='org.a11y.Bus',path='/org/a11y/bus',"
    "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
    "arg0='org.a11y.Status'";
constexpr char kOwnerRule[] =
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
    "member='NameOwnerChanged',arg0='org.a11y.Bus'";

// The calls of libdbus used here, bound when a session bus is found: a start without one
// loads neither libdbus nor what it brings.
struct Dbus {
  decltype(&::dbus_connection_close) connection_close = nullptr;
  decltype(&::dbus_connection_get_is_authenticated) connection_get_is_authenticated = nullptr;
  decltype(&::dbus_connection_get_is_connected) connection_get_is_connected = nullptr;
  decltype(&::dbus_connection_get_unix_fd) connection_get_unix_fd = nullptr;
  decltype(&::dbus_connection_has_messages_to_send) connection_has_messages_to_send = nullptr;
  decltype(&::dbus_connection_open_private) connection_open_private = nullptr;
  decltype(&::dbus_connection_pop_message) connection_pop_message = nullptr;
  decltype(&::dbus_connection_read_write) connection_read_write = nullptr;
  decltype(&::dbus_connection_send) connection_send = nullptr;
  decltype(&::dbus_connection_set_exit_on_disconnect) connection_set_exit_on_disconnect = nullptr;
  decltype(&::dbus_connection_unref) connection_unref = nullptr;
  decltype(&::dbus_error_free) error_free = nullptr;
  decltype(&::dbus_error_init) error_init = nullptr;
  decltype(&::dbus_message_append_args) message_append_args = nullptr;
  decltype(&::dbus_message_get_args) message_get_args = nullptr;
  decltype(&::dbus_message_get_path) message_get_path = nullptr;
  decltype(&::dbus_message_get_reply_serial) message_get_reply_serial = nullptr;
  decltype(&::dbus_message_get_type) message_get_type = nullptr;
  decltype(&::dbus_message_is_signal) message_is_signal = nullptr;
  decltype(&::dbus_message_iter_get_arg_type) message_iter_get_arg_type = nullptr;
  decltype(&::dbus_message_iter_get_basic) message_iter_get_basic = nullptr;
  decltype(&::dbus_message_iter_init) message_iter_init = nullptr;
  decltype(&::dbus_message_iter_next) message_iter_next = nullptr;
  decltype(&::dbus_message_iter_recurse) message_iter_recurse = nullptr;
  decltype(&::dbus_message_new_method_call) message_new_method_call = nullptr;
  decltype(&::dbus_message_set_auto_start) message_set_auto_start = nullptr;
  decltype(&::dbus_message_unref) message_unref = nullptr;
};

template <typename Function>
bool Bind(void* module, const char* name, Function* out) {
  *out = reinterpret_cast<Function>(dlsym(module, name));
  return *out != nullptr;
}

// libdbus, loaded once; null when it cannot be (then there is no status to follow).
const Dbus* LoadDbus() {
  static Dbus calls;
  static const Dbus* loaded = []() -> const Dbus* {
    void* module = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return nullptr;
    Dbus d;
    const bool all =
        Bind(module, "dbus_connection_close", &d.connection_close) &&
        Bind(module, "dbus_connection_get_is_authenticated", &d.connection_get_is_authenticated) &&
        Bind(module, "dbus_connection_get_is_connected", &d.connection_get_is_connected) &&
        Bind(module, "dbus_connection_get_unix_fd", &d.connection_get_unix_fd) &&
        Bind(module, "dbus_connection_has_messages_to_send", &d.connection_has_messages_to_send) &&
        Bind(module, "dbus_connection_open_private", &d.connection_open_private) &&
        Bind(module, "dbus_connection_pop_message", &d.connection_pop_message) &&
        Bind(module, "dbus_connection_read_write", &d.connection_read_write) &&
        Bind(module, "dbus_connection_send", &d.connection_send) &&
        Bind(module, "dbus_connection_set_exit_on_disconnect",
             &d.connection_set_exit_on_disconnect) &&
        Bind(module, "dbus_connection_unref", &d.connection_unref) &&
        Bind(module, "dbus_error_free", &d.error_free) &&
        Bind(module, "dbus_error_init", &d.error_init) &&
        Bind(module, "dbus_message_append_args", &d.message_append_args) &&
        Bind(module, "dbus_message_get_args", &d.message_get_args) &&
        Bind(module, "dbus_message_get_path", &d.message_get_path) &&
        Bind(module, "dbus_message_get_reply_serial", &d.message_get_reply_serial) &&
        Bind(module, "dbus_message_get_type", &d.message_get_type) &&
        Bind(module, "dbus_message_is_signal", &d.message_is_signal) &&
        Bind(module, "dbus_message_iter_get_arg_type", &d.message_iter_get_arg_type) &&
        Bind(module, "dbus_message_iter_get_basic", &d.message_iter_get_basic) &&
        Bind(module, "dbus_message_iter_init", &d.message_iter_init) &&
        Bind(module, "dbus_message_iter_next", &d.message_iter_next) &&
        Bind(module, "dbus_message_iter_recurse", &d.message_iter_recurse) &&
        Bind(module, "dbus_message_new_method_call", &d.message_new_method_call) &&
        Bind(module, "dbus_message_set_auto_start", &d.message_set_auto_start) &&
        Bind(module, "dbus_message_unref", &d.message_unref);
    if (!all) return nullptr;
    calls = d;
    return &calls;
  }();
  return loaded;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

class Watch final : public SessionStatus {
 public:
  Watch(const Dbus& dbus, DBusConnection* connection, Changed changed, void* context)
      : dbus_(dbus), connection_(connection), changed_(changed), context_(context) {}

  ~Watch() override {
    if (fd_ >= 0) PlatformUnwatchDescriptor(fd_);
    dbus_.connection_close(connection_);
    dbus_.connection_unref(connection_);
  }

  bool Begin() {
    int fd = -1;
    if (!dbus_.connection_get_unix_fd(connection_, &fd) ||
        !PlatformWatchDescriptor(fd, &Watch::OnReady, this)) {
      return false;
    }
    fd_ = fd;
    dbus_.connection_set_exit_on_disconnect(connection_, FALSE);
    // The bus takes these in order once the connection is authenticated; each answer, when
    // one comes, is read as the descriptor becomes readable.
    Send(Call(kBusName, kBusPath, kBusName, "Hello"));
    for (const char* rule : {kStatusRule, kOwnerRule}) {
      DBusMessage* add = Call(kBusName, kBusPath, kBusName, "AddMatch");
      if (add != nullptr) {
        dbus_.message_append_args(add, DBUS_TYPE_STRING, &rule, DBUS_TYPE_INVALID);
      }
      Send(add);
    }
    AskStatus();
    // The answers may be in already.
    Read();
    return fd_ >= 0;
  }

 private:
  static void OnReady(void* self) { static_cast<Watch*>(self)->Read(); }

  DBusMessage* Call(const char* to, const char* path, const char* interface, const char* member) {
    DBusMessage* call = dbus_.message_new_method_call(to, path, interface, member);
    // Asking never starts a service: a session without the launcher has no accessibility.
    if (call != nullptr) dbus_.message_set_auto_start(call, FALSE);
    return call;
  }

  // Queues a call and returns its serial (0 when it could not be made).
  dbus_uint32_t Send(DBusMessage* call) {
    if (call == nullptr) return 0;
    dbus_uint32_t serial = 0;
    if (!dbus_.connection_send(connection_, call, &serial)) serial = 0;
    dbus_.message_unref(call);
    return serial;
  }

  void AskStatus() {
    DBusMessage* get = Call(kLauncher, kLauncherPath, kProperties, "GetAll");
    const char* interface = kStatus;
    if (get != nullptr) {
      dbus_.message_append_args(get, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
    }
    status_serial_ = Send(get);
  }

  void AskAddress() {
    address_serial_ = Send(Call(kLauncher, kLauncherPath, kLauncher, "GetAddress"));
  }

  // Moves what can move now. While the connection authenticates, each answer of the bus needs
  // one of ours, which nothing else would prompt: that exchange is waited for, 250 ms at most
  // (a bus slower than that goes on as its answer makes the descriptor readable). Then what is
  // read is parsed and what is queued goes out as far as the socket takes it. False once the
  // connection is gone.
  bool Pump() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(250);
    while (!dbus_.connection_get_is_authenticated(connection_)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      if (!dbus_.connection_read_write(connection_, static_cast<int>(left))) return false;
    }
    for (int turn = 0; turn < 16; ++turn) {
      if (!dbus_.connection_read_write(connection_, 0)) return false;
      if (!dbus_.connection_has_messages_to_send(connection_)) break;
    }
    return dbus_.connection_get_is_connected(connection_) != FALSE;
  }

  // Takes in what the bus said, until nothing more has come: what a turn of Pump reads is
  // only in libdbus's queue, and the descriptor says nothing more of it.
  void Read() {
    while (true) {
      if (!Pump()) {
        // The session bus went away: there is nothing more to hear. A bridge already running
        // keeps its own connection to the accessibility bus.
        if (fd_ >= 0) PlatformUnwatchDescriptor(fd_);
        fd_ = -1;
        return;
      }
      DBusMessage* message = dbus_.connection_pop_message(connection_);
      if (message == nullptr) return;
      for (; message != nullptr; message = dbus_.connection_pop_message(connection_)) {
        Handle(message);
        dbus_.message_unref(message);
      }
    }
  }

  void Handle(DBusMessage* message) {
    const int type = dbus_.message_get_type(message);
    if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) {
      const dbus_uint32_t serial = dbus_.message_get_reply_serial(message);
      const bool answered = type == DBUS_MESSAGE_TYPE_METHOD_RETURN;
      if (serial != 0 && serial == status_serial_) {
        status_serial_ = 0;
        // An error (no launcher: ServiceUnknown) is a session without accessibility.
        if (answered) ReadProperties(message, /*with_interface=*/false);
        Decide();
      } else if (serial != 0 && serial == address_serial_) {
        address_serial_ = 0;
        const char* address = nullptr;
        if (answered && ReadString(message, &address) && *address != '\0') {
          address_ = address;
          Tell();
        }
      }
      return;
    }
    if (type != DBUS_MESSAGE_TYPE_SIGNAL) return;
    if (dbus_.message_is_signal(message, kProperties, "PropertiesChanged")) {
      const char* path = dbus_.message_get_path(message);
      if (path != nullptr && std::strcmp(path, kLauncherPath) == 0 &&
          ReadProperties(message, /*with_interface=*/true)) {
        Decide();
      }
    } else if (dbus_.message_is_signal(message, kBusName, "NameOwnerChanged")) {
      DBusError error;
      dbus_.error_init(&error);
      const char* name = nullptr;
      const char* old_owner = nullptr;
      const char* new_owner = nullptr;
      if (dbus_.message_get_args(message, &error, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING,
                                 &old_owner, DBUS_TYPE_STRING, &new_owner, DBUS_TYPE_INVALID) &&
          std::strcmp(name, kLauncher) == 0) {
        // The launcher ended (its bus with it), or one started: what it says is asked anew.
        enabled_ = false;
        screen_reader_ = false;
        Decide();
        if (*new_owner != '\0') AskStatus();
      }
      dbus_.error_free(&error);
    }
  }

  bool ReadString(DBusMessage* message, const char** out) {
    DBusMessageIter it;
    if (!dbus_.message_iter_init(message, &it) ||
        dbus_.message_iter_get_arg_type(&it) != DBUS_TYPE_STRING) {
      return false;
    }
    dbus_.message_iter_get_basic(&it, out);
    return true;
  }

  // IsEnabled and ScreenReaderEnabled from an a{sv} (GetAll's answer), or from a
  // PropertiesChanged of org.a11y.Status (s a{sv} as). Properties it does not name keep
  // their value. False when the message is not of that form.
  bool ReadProperties(DBusMessage* message, bool with_interface) {
    DBusMessageIter it;
    if (!dbus_.message_iter_init(message, &it)) return false;
    if (with_interface) {
      const char* interface = nullptr;
      if (dbus_.message_iter_get_arg_type(&it) != DBUS_TYPE_STRING) return false;
      dbus_.message_iter_get_basic(&it, &interface);
      if (std::strcmp(interface, kStatus) != 0) return false;
      dbus_.message_iter_next(&it);
    }
    if (dbus_.message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY) return false;
    DBusMessageIter entries;
    dbus_.message_iter_recurse(&it, &entries);
    while (dbus_.message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY) {
      DBusMessageIter entry;
      dbus_.message_iter_recurse(&entries, &entry);
      const char* key = nullptr;
      if (dbus_.message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING) {
        dbus_.message_iter_get_basic(&entry, &key);
        dbus_.message_iter_next(&entry);
      }
      if (key != nullptr && dbus_.message_iter_get_arg_type(&entry) == DBUS_TYPE_VARIANT) {
        DBusMessageIter value;
        dbus_.message_iter_recurse(&entry, &value);
        if (dbus_.message_iter_get_arg_type(&value) == DBUS_TYPE_BOOLEAN) {
          dbus_bool_t on = FALSE;
          dbus_.message_iter_get_basic(&value, &on);
          if (std::strcmp(key, "IsEnabled") == 0) enabled_ = on != FALSE;
          if (std::strcmp(key, "ScreenReaderEnabled") == 0) screen_reader_ = on != FALSE;
        }
      }
      dbus_.message_iter_next(&entries);
    }
    return true;
  }

  // A screen reader running is a wish for accessibility, whatever IsEnabled says.
  void Decide() {
    const bool wanted = enabled_ || screen_reader_;
    if (wanted == wanted_) return;
    wanted_ = wanted;
    if (!wanted) {
      address_serial_ = 0;
      const bool told = !address_.empty();
      address_.clear();
      if (told) changed_(false, address_, context_);
      return;
    }
    if (const std::string given = Environment("AT_SPI_BUS_ADDRESS"); !given.empty()) {
      address_ = given;
      Tell();
    } else {
      AskAddress();
    }
  }

  void Tell() {
    if (wanted_ && !address_.empty()) changed_(true, address_, context_);
  }

  const Dbus& dbus_;
  DBusConnection* connection_;
  Changed changed_;
  void* context_;
  int fd_ = -1;
  dbus_uint32_t status_serial_ = 0;
  dbus_uint32_t address_serial_ = 0;
  bool enabled_ = false;
  bool screen_reader_ = false;
  bool wanted_ = false;
  std::string address_;
};

}  // namespace

std::string SessionStatus::SessionBusAddress() {
  std::string address = Environment("DBUS_SESSION_BUS_ADDRESS");
  if (!address.empty()) {
    // autolaunch: would start a bus, and disabled: says there is none (as GLib reads it).
    const bool none = address.rfind("autolaunch:", 0) == 0 || address.rfind("disabled:", 0) == 0;
    return none ? std::string() : address;
  }
  const std::string runtime = Environment("XDG_RUNTIME_DIR");
  if (runtime.empty()) return {};
  // The user's bus, where a service manager runs one: a socket of this user's.
  const std::string socket = runtime + "/bus";
  struct stat info {};
  if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid()) {
    return {};
  }
  return "unix:path=" + socket;
}

std::unique_ptr<SessionStatus> SessionStatus::Start(Changed changed, void* context) {
  const std::string address = SessionBusAddress();
  if (address.empty() || changed == nullptr) return nullptr;
  const Dbus* dbus = LoadDbus();
  if (dbus == nullptr) return nullptr;
  DBusError error;
  dbus->error_init(&error);
  DBusConnection* connection = dbus->connection_open_private(address.c_str(), &error);
  dbus->error_free(&error);
  if (connection == nullptr) return nullptr;
  auto watch = std::make_unique<Watch>(*dbus, connection, changed, context);
  if (!watch->Begin()) return nullptr;
  return watch;
}

}  // namespace a11y
