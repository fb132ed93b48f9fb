// The AT-SPI2 bridge (see atspi_bridge.h): requests from assistive technology answered from the
// model, the model's changes sent as events.
//
// Objects: the application is /org/a11y/atspi/accessible/root; a node is
// /org/a11y/atspi/accessible/<its id>. A request for an object that is gone (a client holding a
// reference to a closed box) is answered with an error, never with a guess. Every request gets
// an answer: a client that asked for something unknown is told so at once rather than waiting
// for its timeout.
//
// The cache (/org/a11y/atspi/cache) is there and always empty: clients ask the objects
// themselves, which the model answers from the windows as they are now, rather than from a
// copy to keep in step. Left out: the collection, hypertext, table and value interfaces,
// which nothing here has.
#include "a11y/atspi_bridge.h"

#include <dbus/dbus.h>

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "a11y/utf8.h"

namespace a11y {
namespace {

// Joins the program's windows to the accessibility bus and keeps both sides in touch through one
// private libdbus connection. Start sends Hello; its answer leads through Registered to Embed, and
// Embedded then makes the bridge the tree's observer, so no event leaves before the registry has
// accepted the application. Incoming calls go from the watched socket through Serve and OnMessage
// to Answer, where Dispatch picks the handler for the interface. Changes in the model arrive at
// the observer methods, which queue signals with Emit and push them out with Flush. Stop undoes
// all of this and must run before the tree goes away.
constexpr char kRegistry[] = "org.a11y.atspi.Registry";
// The arg0 condition makes the bus forward owner changes of the registry's name alone; without it
// the program would be woken for each name that comes or goes on the bus.
constexpr char kRegistryOwnerRule[] =
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
    "member='NameOwnerChanged',arg0='org.a11y.atspi.Registry'";
constexpr char kPathPrefix[] = "/org/a11y/atspi/accessible/";
// Shares its prefix with the node paths, so NodeOfPath has to compare against it before it reads
// the rest of a path as digits.
constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";
constexpr char kNullPath[] = "/org/a11y/atspi/null";
constexpr char kCachePath[] = "/org/a11y/atspi/cache";
constexpr char kCache[] = "org.a11y.atspi.Cache";
constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kApplication[] = "org.a11y.atspi.Application";
constexpr char kComponent[] = "org.a11y.atspi.Component";
constexpr char kAction[] = "org.a11y.atspi.Action";
constexpr char kText[] = "org.a11y.atspi.Text";
constexpr char kEditableText[] = "org.a11y.atspi.EditableText";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kEventObject[] = "org.a11y.atspi.Event.Object";
constexpr char kEventWindow[] = "org.a11y.atspi.Event.Window";
constexpr char kEventFocus[] = "org.a11y.atspi.Event.Focus";
// How long the bridge waits for the bus to take what it writes. (The answers to joining are
// awaited without blocking.)
constexpr int kFlushMs = 500;

// AT-SPI's numbers (atspi-constants.h).
enum AtspiRole : std::uint32_t {
  kRoleAlert = 2,
  kRoleCheckBox = 7,
  kRoleDialog = 16,
  kRoleFrame = 23,
  kRoleImage = 27,
  kRoleLabel = 29,
  kRolePanel = 39,
  kRolePasswordText = 40,
  kRolePushButton = 43,
  kRoleRadioButton = 44,
  kRoleText = 61,
  kRoleApplication = 75,
  kRoleEntry = 79,
  kRoleGrouping = 99,
};
// Bit positions, not masks: AppendStates spreads them over two 32-bit words, so a value of 32 or
// more lands in the second word.
enum AtspiState : unsigned {
  kStateActive = 1,
  kStateDefunct = 6,
  kStateEditable = 7,
  kStateEnabled = 8,
  kStateFocusable = 11,
  kStateFocused = 12,
  kStateModal = 16,
  kStateMultiLine = 17,
  kStateSensitive = 24,
  kStateShowing = 25,
  kStateSingleLine = 26,
  kStateVisible = 30,
  kStateSelectableText = 38,
  kStateIsDefault = 39,
  kStateReadOnly = 43,
};
constexpr std::uint32_t kRelationLabelFor = 1;
constexpr std::uint32_t kRelationLabelledBy = 2;
constexpr std::uint32_t kCoordWindow = 1;
constexpr std::uint32_t kCoordParent = 2;
constexpr std::uint32_t kLayerWidget = 3;
constexpr std::uint32_t kLayerWindow = 7;
constexpr std::uint32_t kGranularityChar = 0;

// Keeps the number and the name of a role together, so that GetRole and GetRoleName cannot
// disagree about a node.
struct RoleName {
  std::uint32_t role;
  const char* name;
};

// The switch has no default, which lets a compiler warn when a Role is added without a mapping
// here. A value that matches no case falls out of the switch and is reported as a panel.
RoleName AtspiRoleOf(Role role) {
  switch (role) {
    case Role::kFrame:
      return {kRoleFrame, "frame"};
    case Role::kAlert:
      return {kRoleAlert, "alert"};
    case Role::kDialog:
      return {kRoleDialog, "dialog"};
    case Role::kLabel:
      return {kRoleLabel, "label"};
    case Role::kEntry:
      return {kRoleEntry, "entry"};
    case Role::kMultiLine:
      return {kRoleText, "text"};
    case Role::kPassword:
      return {kRolePasswordText, "password text"};
    case Role::kPushButton:
      return {kRolePushButton, "push button"};
    case Role::kCheckBox:
      return {kRoleCheckBox, "check box"};
    case Role::kRadioButton:
      return {kRoleRadioButton, "radio button"};
    case Role::kGroup:
      return {kRoleGrouping, "grouping"};
    case Role::kImage:
      return {kRoleImage, "image"};
    case Role::kPanel:
      return {kRolePanel, "panel"};
  }
  return {kRolePanel, "panel"};
}

// Decides the layer GetLayer reports: these roles are windows of their own, the others are widgets
// inside one.
bool IsTopLevelRole(Role role) {
  return role == Role::kFrame || role == Role::kAlert || role == Role::kDialog;
}

// Appends to a message through an iterator; every Append* takes the iterator it writes to.
void AppendString(DBusMessageIter* it, const std::string& s) {
  // libdbus wants the address of the char pointer, not the pointer itself, and copies the bytes
  // into the message. A temporary string may therefore be passed in. The text has to be valid
  // UTF-8 without embedded zeros, since it is taken as a C string.
  const char* p = s.c_str();
  dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &p);
}
void AppendInt(DBusMessageIter* it, int v) {
  // libdbus reads the value through an untyped pointer and trusts the type code, so the number is
  // first put into a variable of exactly that width.
  dbus_int32_t i = v;
  dbus_message_iter_append_basic(it, DBUS_TYPE_INT32, &i);
}
void AppendUint(DBusMessageIter* it, std::uint32_t v) {
  dbus_uint32_t u = v;
  dbus_message_iter_append_basic(it, DBUS_TYPE_UINT32, &u);
}
void AppendBool(DBusMessageIter* it, bool v) {
  // A D-Bus boolean is read as 32 bits, and libdbus accepts just 0 and 1. Passing the address of a
  // C++ bool would make it read past the variable.
  dbus_bool_t b = v ? TRUE : FALSE;
  dbus_message_iter_append_basic(it, DBUS_TYPE_BOOLEAN, &b);
}

class AtspiBridge final : public Bridge, public TreeObserver {
 public:
  // The tree is borrowed and must outlive the bridge, while the services are copied. Entering the
  // bridge in Live lets OnIdle recognise a callback that arrives after the bridge was destroyed.
  AtspiBridge(Tree* tree, const BridgeServices& services) : tree_(tree), services_(services) {
    Live().insert(this);
  }
  // Stop comes first because it still uses the connection, the tree and the services. A second
  // Stop does nothing, as the first one leaves connection_ null.
  ~AtspiBridge() override {
    Stop();
    Live().erase(this);
  }

  // Connects and asks to join: Hello, then Embed with the registry once the bus has named the
  // connection. Nothing waits for an answer: a bus or registry just being started may take
  // seconds, and the program goes on meanwhile. The model is followed from the registry's
  // answer on.
  bool Start(const char* address) {
    DBusError error;
    dbus_error_init(&error);
    // A private connection is not shared with other users of libdbus in the process, so Stop may
    // close it without cutting anyone else off.
    connection_ = dbus_connection_open_private(address, &error);
    dbus_error_free(&error);
    if (connection_ == nullptr) return false;
    // With this setting on, libdbus would end the whole process when the bus disconnects; here a
    // lost bus just ends the bridge's work, in Lost.
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    // The second slot is the message handler. Registering it as a fallback makes it answer for the
    // whole subtree below the path, so nodes need no registration as they come and go.
    static const DBusObjectPathVTable vtable = {
        nullptr, &AtspiBridge::OnMessage, nullptr, nullptr, nullptr, nullptr};
    dbus_connection_register_fallback(connection_, "/org/a11y/atspi", &vtable, this);
    if (!dbus_connection_add_filter(connection_, &AtspiBridge::OnBusSignal, this, nullptr)) {
      return false;
    }
    // From here on the host's event loop calls OnReadable when the socket has data. fd_ is set
    // after watch has succeeded, so Stop unwatches only what was really watched. On a false return
    // the connection stays open until the destructor's Stop closes it.
    int fd = -1;
    if (!dbus_connection_get_unix_fd(connection_, &fd) ||
        !services_.watch(fd, &AtspiBridge::OnReadable, this)) {
      return false;
    }
    fd_ = fd;
    // Hello is sent by hand because libdbus's own registration call blocks until the bus answers.
    // The price is that Registered must store the unique name itself.
    if (!Ask(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                          "Hello"),
             &AtspiBridge::OnRegistered)) {
      return false;
    }
    Flush();
    return true;
  }

  void Stop() {
    if (connection_ == nullptr) return;
    // The observer goes first, so that no change in the model can reach Emit while the connection
    // is being taken down.
    tree_->SetObserver(nullptr);
    if (fd_ >= 0) services_.unwatch(fd_);
    fd_ = -1;
    // Cancelling keeps libdbus from calling OnRegistered or OnEmbedded later with a pointer to a
    // bridge that no longer exists.
    if (pending_ != nullptr) {
      dbus_pending_call_cancel(pending_);
      dbus_pending_call_unref(pending_);
      pending_ = nullptr;
    }
    // Unembed is sent only when an Embed was answered and the bus is still there. No reply is
    // asked for, since nobody would be left to read it, and the Flush gives the message a bounded
    // time to go out before the connection closes.
    if (embedded_ && dbus_connection_get_is_connected(connection_)) {
      DBusMessage* call = dbus_message_new_method_call(registry_name_.c_str(), kRootPath,
                                                       "org.a11y.atspi.Socket", "Unembed");
      if (call != nullptr) {
        DBusMessageIter it;
        dbus_message_iter_init_append(call, &it);
        AppendRef(&it, 0);
        dbus_message_set_no_reply(call, TRUE);
        dbus_connection_send(connection_, call, nullptr);
        dbus_message_unref(call);
        Flush();
      }
    }
    dbus_connection_remove_filter(connection_, &AtspiBridge::OnBusSignal, this);
    // libdbus requires a private connection to be closed before its last reference is dropped.
    // Setting the pointer to null afterwards makes later calls of Flush, Emit and Serve return at
    // once.
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
    connection_ = nullptr;
  }

  // ---- TreeObserver: the model's changes as AT-SPI events ----

  void FocusMoved(NodeId node) override {
    Emit(node, kEventFocus, "Focus", "", 0, 0);
    Flush();
  }
  // The event about the new child comes from the application object, with the window as its
  // any_data and its place among the top-level windows as detail1. The window's own events follow,
  // so a client hears of the object before it hears from it.
  void WindowShown(NodeId top) override {
    const int index = IndexIn(tree_->TopLevels(), top);
    Emit(0, kEventObject, "ChildrenChanged", "add", index, 0, &top);
    Emit(top, kEventWindow, "Create", "", 0, 0);
    Emit(top, kEventObject, "StateChanged", "showing", 1, 0);
    Flush();
  }
  // The index is given as 0 here; the reference in any_data is what names the window. Building
  // that reference needs just the id, so it works even if the tree has already dropped the node.
  void WindowGone(NodeId top) override {
    Emit(0, kEventObject, "ChildrenChanged", "remove", 0, 0, &top);
    Emit(top, kEventWindow, "Destroy", "", 0, 0);
    Flush();
  }
  void WindowActivated(NodeId top) override {
    Emit(top, kEventWindow, "Activate", "", 0, 0);
    Flush();
  }
  void WindowDeactivated(NodeId top) override {
    Emit(top, kEventWindow, "Deactivate", "", 0, 0);
    Flush();
  }
  // Two of the model's states each stand for two in AT-SPI: enabled also means sensitive, and
  // visible also means showing. AppendStates uses the same pairs, and both places have to change
  // together, or a client's cached states would differ from what GetState answers.
  void StateChanged(NodeId node, State state, bool now) override {
    const int on = now ? 1 : 0;
    switch (state) {
      case State::kEnabled:
        Emit(node, kEventObject, "StateChanged", "enabled", on, 0);
        Emit(node, kEventObject, "StateChanged", "sensitive", on, 0);
        break;
      case State::kVisible:
        Emit(node, kEventObject, "StateChanged", "visible", on, 0);
        Emit(node, kEventObject, "StateChanged", "showing", on, 0);
        break;
      case State::kFocused:
        Emit(node, kEventObject, "StateChanged", "focused", on, 0);
        break;
      case State::kActive:
        Emit(node, kEventObject, "StateChanged", "active", on, 0);
        break;
      case State::kEditable:
        Emit(node, kEventObject, "StateChanged", "editable", on, 0);
        break;
    }
    Flush();
  }
  // Carries the new name as any_data, read from the tree at this moment, so the tree must already
  // hold it when it calls. An empty name is still sent as a string.
  void NameChanged(NodeId node) override {
    Emit(node, kEventObject, "PropertyChange", "accessible-name", 0, 0, nullptr, tree_->Name(node));
    Flush();
  }
  // Sends nothing: children are announced for top-level windows alone, by WindowShown and
  // WindowGone. Clients learn of other children when they ask for them.
  void ChildrenChanged(NodeId parent) override {}
  void TextInserted(NodeId node, int offset, int length, const std::string& text) override {
    Emit(node, kEventObject, "TextChanged", "insert", offset, length, nullptr, text);
    Flush();
  }
  void TextDeleted(NodeId node, int offset, int length, const std::string& text) override {
    Emit(node, kEventObject, "TextChanged", "delete", offset, length, nullptr, text);
    Flush();
  }
  void CaretMoved(NodeId node, int offset) override {
    Emit(node, kEventObject, "TextCaretMoved", "", offset, 0);
    Flush();
  }
  void SelectionChanged(NodeId node) override {
    Emit(node, kEventObject, "TextSelectionChanged", "", 0, 0);
    Flush();
  }
  // The rectangle is in screen coordinates, as the tree gives it; InCoords is applied to requests,
  // not to events.
  void BoundsChanged(NodeId node) override {
    const Rect r = tree_->Extents(node);
    Emit(node, kEventObject, "BoundsChanged", "", 0, 0, nullptr, {}, &r);
    Flush();
  }
  // The signal's path is made from the id alone, without asking the tree, so it can be sent for a
  // node that no longer exists. A request to that path afterwards gets the unknown-object error.
  void NodeGone(NodeId node) override {
    Emit(node, kEventObject, "StateChanged", "defunct", 1, 0);
    Flush();
  }

 private:
  static void OnReadable(void* self) { static_cast<AtspiBridge*>(self)->Serve(); }
  static void OnIdle(void* self) {
    // An idle callback cannot be withdrawn, so it may fire after the bridge is gone. The pointer
    // is looked up among the live bridges before anything is read through it. The flag is cleared
    // before Serve, so that Serve's own Flush can ask for another idle call.
    if (Live().count(static_cast<AtspiBridge*>(self)) != 0) {
      static_cast<AtspiBridge*>(self)->idle_asked_ = false;
      static_cast<AtspiBridge*>(self)->Serve();
    }
  }

  // Serves every request read so far, with what its answers and events queue.
  void Serve() {
    if (connection_ == nullptr) return;
    // A timeout of 0 reads and writes what is possible now and returns at once, so the event loop
    // is not held up when the socket has little to give.
    if (!dbus_connection_read_write(connection_, 0) ||
        !dbus_connection_get_is_connected(connection_)) {
      Lost();
      return;
    }
    // Flush can read new messages while it writes, and the socket would then not become readable
    // for them again. The outer loop therefore goes round until libdbus holds nothing
    // undispatched.
    do {
      while (dbus_connection_dispatch(connection_) == DBUS_DISPATCH_DATA_REMAINS) {
      }
      Flush();
    } while (connection_ != nullptr &&
             dbus_connection_get_dispatch_status(connection_) == DBUS_DISPATCH_DATA_REMAINS);
  }

  // The bus went away: nothing more can be said on it, and the model need not be followed.
  void Lost() {
    tree_->SetObserver(nullptr);
    if (fd_ >= 0) services_.unwatch(fd_);
    fd_ = -1;
  }

  // Writes what is queued, waiting for the bus to take it for a bounded time only: a bus that
  // stops reading must not stop the program (libdbus's own flush waits without a bound).
  // Requests read meanwhile are served at the next idle moment, never from inside the window
  // procedure whose change is being told.
  void Flush() {
    if (connection_ == nullptr) return;
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once for the whole flush, and each round waits only for what is left
    // of it. If the first write takes 120 ms of the 500, the next may wait 380 at most. What is
    // still queued at the deadline stays in libdbus and goes out with a later call.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kFlushMs);
    while (dbus_connection_has_messages_to_send(connection_) &&
           dbus_connection_get_is_connected(connection_)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      dbus_connection_read_write(connection_, static_cast<int>(left));
    }
    // The flag keeps one idle call outstanding at a time, however many events are flushed in a
    // row. Without the idle call, requests that were read during the flush would lie unserved
    // until more data made the socket readable.
    if (!idle_asked_ &&
        dbus_connection_get_dispatch_status(connection_) == DBUS_DISPATCH_DATA_REMAINS) {
      idle_asked_ = true;
      services_.when_idle(&AtspiBridge::OnIdle, this);
    }
  }

  // Sends a call whose answer comes to `answered` (one at a time); false when it cannot go.
  bool Ask(DBusMessage* call, DBusPendingCallNotifyFunction answered) {
    if (call == nullptr) return false;
    DBusPendingCall* pending = nullptr;
    const bool sent =
        dbus_connection_send_with_reply(connection_, call, &pending, DBUS_TIMEOUT_INFINITE) &&
        pending != nullptr;
    dbus_message_unref(call);
    if (!sent) return false;
    pending_ = pending;
    dbus_pending_call_set_notify(pending, answered, this, nullptr);
    return true;
  }

  // The answer of the call Ask sent, or null when it failed (an error is no answer).
  DBusMessage* Answered(DBusPendingCall* pending) {
    DBusMessage* reply = dbus_pending_call_steal_reply(pending);
    dbus_pending_call_unref(pending);
    // Cleared before the caller goes on, because Registered sends Embed through Ask right after
    // this, and BusSignal takes a non-null pending_ to mean that an answer is still on its way.
    pending_ = nullptr;
    if (reply != nullptr && dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN) {
      dbus_message_unref(reply);
      reply = nullptr;
    }
    return reply;
  }

  static void OnRegistered(DBusPendingCall* pending, void* self) {
    static_cast<AtspiBridge*>(self)->Registered(pending);
  }

  // The bus named the connection: the registry is asked to take the application in. Its
  // answer names the desktop, the application's parent.
  void Registered(DBusPendingCall* pending) {
    DBusMessage* reply = Answered(pending);
    if (reply == nullptr) return;
    const char* name = nullptr;
    DBusMessageIter it;
    // The type is checked before the value is read, since reading a basic value of another type
    // into a string pointer would give garbage.
    if (dbus_message_iter_init(reply, &it) &&
        dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) {
      dbus_message_iter_get_basic(&it, &name);
    }
    // The name points into the reply, so it is copied before the reply is released. An empty
    // unique_name_ afterwards means that registration failed, and the bridge then stays silent: no
    // Embed is sent and no observer is set.
    if (name != nullptr && dbus_bus_set_unique_name(connection_, name)) unique_name_ = name;
    dbus_message_unref(reply);
    if (unique_name_.empty()) return;
    // A registry that starts again (after it ended or crashed, or one that was not there yet
    // when Embed was sent) knows no application: it is joined again as it takes its name.
    // Without an error to fill, libdbus sends the rule without waiting for the bus's answer.
    dbus_bus_add_match(connection_, kRegistryOwnerRule, nullptr);
    Embed();
  }

  // Asks the registry to take the application in.
  void Embed() {
    DBusMessage* call =
        dbus_message_new_method_call(kRegistry, kRootPath, "org.a11y.atspi.Socket", "Embed");
    if (call == nullptr) return;
    DBusMessageIter args;
    dbus_message_iter_init_append(call, &args);
    // Passes the application's own root object, as bus name and path, so the registry knows where
    // to send its requests. This is why the unique name has to be known first.
    AppendRef(&args, 0);
    Ask(call, &AtspiBridge::OnEmbedded);
  }

  static DBusHandlerResult OnBusSignal(DBusConnection*, DBusMessage* message, void* self) {
    static_cast<AtspiBridge*>(self)->BusSignal(message);
    // The filter sees each message before the object handlers do. Reporting it as not handled lets
    // method calls travel on to OnMessage.
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }

  // The registry's name has a new owner: a registry that has just started, which is joined.
  void BusSignal(DBusMessage* message) {
    if (!dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) return;
    const char* name = nullptr;
    const char* old_owner = nullptr;
    const char* new_owner = nullptr;
    // An empty new owner means that the registry has gone and nobody has taken its place, so there
    // is nothing to join yet. The strings belong to the message and are not freed here.
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING,
                               &old_owner, DBUS_TYPE_STRING, &new_owner, DBUS_TYPE_INVALID) ||
        std::strcmp(name, kRegistry) != 0 || *new_owner == '\0') {
      return;
    }
    // An Embed still waiting for its answer reaches the new registry by its name.
    if (pending_ != nullptr) return;
    // The name kept from the earlier Embed belongs to the registry that ended, so the well-known
    // name is used again until the new one answers. embedded_ stays false meanwhile, so Stop does
    // not send Unembed to a registry that has not taken the application in.
    embedded_ = false;
    registry_name_ = kRegistry;
    Embed();
  }

  static void OnEmbedded(DBusPendingCall* pending, void* self) {
    static_cast<AtspiBridge*>(self)->Embedded(pending);
  }

  void Embedded(DBusPendingCall* pending) {
    DBusMessage* reply = Answered(pending);
    if (reply == nullptr) return;
    DBusMessageIter r;
    // The answer is one structure of bus name and object path. A field that is missing or of
    // another type leaves the default in place, and the application still counts as embedded.
    if (dbus_message_iter_init(reply, &r) &&
        dbus_message_iter_get_arg_type(&r) == DBUS_TYPE_STRUCT) {
      DBusMessageIter s;
      dbus_message_iter_recurse(&r, &s);
      const char* name = nullptr;
      const char* path = nullptr;
      if (dbus_message_iter_get_arg_type(&s) == DBUS_TYPE_STRING) {
        dbus_message_iter_get_basic(&s, &name);
        dbus_message_iter_next(&s);
        if (dbus_message_iter_get_arg_type(&s) == DBUS_TYPE_OBJECT_PATH) {
          dbus_message_iter_get_basic(&s, &path);
        }
      }
      if (name != nullptr) registry_name_ = name;
      if (path != nullptr) desktop_path_ = path;
    }
    dbus_message_unref(reply);
    embedded_ = true;
    tree_->SetObserver(this);
    // Now that clients can find the application, the window that is active and the focus in
    // it are announced, as if they had just come there: a screen reader that was there before
    // the program joined learns where the user is.
    if (NodeId active = tree_->ActiveWindow()) WindowActivated(active);
    if (NodeId focus = tree_->Focus()) {
      StateChanged(focus, State::kFocused, true);
      FocusMoved(focus);
    }
  }

  // A static inside a function is built on first use, so it does not depend on the order in which
  // other globals are set up.
  static std::set<AtspiBridge*>& Live() {
    static std::set<AtspiBridge*> live;
    return live;
  }

  // ---- Objects ----

  std::string PathOf(NodeId node) const {
    if (node == 0) return kRootPath;
    return std::string(kPathPrefix) + std::to_string(node);
  }

  // The node a path names: 0 for the application, nullopt-like `ok` false for a path that
  // names nothing (or nothing any more).
  bool NodeOfPath(const char* path, NodeId* node) {
    if (path == nullptr) return false;
    if (std::strcmp(path, kRootPath) == 0) {
      *node = 0;
      return true;
    }
    const std::size_t prefix = std::strlen(kPathPrefix);
    if (std::strncmp(path, kPathPrefix, prefix) != 0) return false;
    const char* digits = path + prefix;
    if (*digits == '\0') return false;
    NodeId id = 0;
    for (const char* p = digits; *p; ++p) {
      // Refuses anything but digits, and stops before the multiplication can overflow. The limit
      // is 1844674407370955160: ten times that plus 9 is 18446744073709551609, which still fits in
      // 64 bits. A slightly larger id would wrap round and could name a different, existing node.
      if (*p < '0' || *p > '9' || id > (UINT64_MAX - 9) / 10) return false;
      id = id * 10 + static_cast<NodeId>(*p - '0');
    }
    if (!tree_->Exists(id)) return false;
    *node = id;
    return true;
  }

  // Writes an object reference: the bus name of its owner and a path. The null form, with an empty
  // name and the null path, is how a reply says that there is no such object while still having
  // the promised type.
  void AppendRef(DBusMessageIter* it, NodeId node, bool null = false) {
    DBusMessageIter s;
    dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &s);
    AppendString(&s, null ? "" : unique_name_);
    const std::string path = null ? kNullPath : PathOf(node);
    const char* p = path.c_str();
    dbus_message_iter_append_basic(&s, DBUS_TYPE_OBJECT_PATH, &p);
    dbus_message_iter_close_container(it, &s);
  }

  // The application's parent lives in the registry, so its reference carries the registry's bus
  // name instead of this connection's. Name and path are those Embed's answer gave, or the
  // defaults before that.
  void AppendParentRef(DBusMessageIter* it, NodeId node) {
    if (node == 0) {
      DBusMessageIter s;
      dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &s);
      AppendString(&s, registry_name_);
      const char* p = desktop_path_.c_str();
      dbus_message_iter_append_basic(&s, DBUS_TYPE_OBJECT_PATH, &p);
      dbus_message_iter_close_container(it, &s);
      return;
    }
    const NodeId parent = tree_->Parent(node);
    AppendRef(it, parent);  // a top-level window's parent is the application (0)
  }

  std::vector<NodeId> ChildrenOf(NodeId node) {
    return node == 0 ? tree_->TopLevels() : tree_->Children(node);
  }

  static int IndexIn(const std::vector<NodeId>& list, NodeId node) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i] == node) return static_cast<int>(i);
    }
    return -1;
  }

  // What a client sees here decides which calls it will try. Text that is not in an entry, such as
  // a label's, is offered for reading without the editing interface, and Action is listed only
  // when the node has something to do.
  std::vector<const char*> InterfacesOf(NodeId node) {
    std::vector<const char*> out = {kAccessible};
    if (node == 0) {
      out.push_back(kApplication);
      return out;
    }
    out.push_back(kComponent);
    if (!tree_->Actions(node).empty()) out.push_back(kAction);
    if (tree_->HasText(node)) {
      out.push_back(kText);
      const Role role = tree_->RoleOf(node);
      if (role == Role::kEntry || role == Role::kMultiLine || role == Role::kPassword) {
        out.push_back(kEditableText);
      }
    }
    return out;
  }

  void AppendStates(DBusMessageIter* it, NodeId node) {
    std::uint32_t words[2] = {0, 0};
    // Example: state 8 (enabled) sets bit 8 of word 0, which is 0x100; state 43 (read-only) goes
    // to word 1, bit 43 - 32 = 11, which is 0x800.
    auto set = [&](unsigned bit) { words[bit / 32] |= 1u << (bit % 32); };
    if (node != 0) {
      const States s = tree_->StatesOf(node);
      if (s.enabled) set(kStateEnabled), set(kStateSensitive);
      if (s.visible) set(kStateVisible), set(kStateShowing);
      if (s.focusable) set(kStateFocusable);
      if (s.focused) set(kStateFocused);
      if (s.active) set(kStateActive);
      if (s.modal) set(kStateModal);
      if (s.editable) set(kStateEditable);
      if (s.read_only) set(kStateReadOnly);
      if (s.single_line) set(kStateSingleLine);
      if (s.multi_line) set(kStateMultiLine);
      if (s.is_default) set(kStateIsDefault);
      if (tree_->HasText(node) && s.editable) set(kStateSelectableText);
    }
    DBusMessageIter a;
    // Both words are sent even when they are zero, as for the application, which sets no states.
    dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, "u", &a);
    AppendUint(&a, words[0]);
    AppendUint(&a, words[1]);
    dbus_message_iter_close_container(it, &a);
  }

  // Extents in the coordinates asked for: the screen's, the top-level window's or the
  // parent's.
  Rect InCoords(NodeId node, Rect r, std::uint32_t coords) {
    if (coords == kCoordWindow || coords == kCoordParent) {
      NodeId base = node;
      if (coords == kCoordParent) {
        base = tree_->Parent(node);
      } else {
        while (NodeId up = tree_->Parent(base)) base = up;
      }
      if (base != 0) {
        const Rect b = tree_->Extents(base);
        r.x -= b.x;
        r.y -= b.y;
      }
    }
    return r;
  }

  void AppendRect(DBusMessageIter* it, const Rect& r) {
    DBusMessageIter s;
    dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &s);
    AppendInt(&s, r.x);
    AppendInt(&s, r.y);
    AppendInt(&s, r.width);
    AppendInt(&s, r.height);
    dbus_message_iter_close_container(it, &s);
  }

  // ---- Events ----

  // An event in AT-SPI's form: (detail, detail1, detail2, any_data, properties). any_data is
  // the node `ref` points to, else the text, else the rectangle, else 0.
  void Emit(NodeId node, const char* interface, const char* member, const char* detail, int d1,
            int d2, const NodeId* ref = nullptr, const std::string& text = {},
            const Rect* rect = nullptr) {
    if (connection_ == nullptr) return;
    const std::string path = PathOf(node);
    DBusMessage* signal = dbus_message_new_signal(path.c_str(), interface, member);
    if (signal == nullptr) return;
    DBusMessageIter it;
    dbus_message_iter_init_append(signal, &it);
    AppendString(&it, detail);
    AppendInt(&it, d1);
    AppendInt(&it, d2);
    DBusMessageIter v;
    if (ref != nullptr) {
      dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "(so)", &v);
      AppendRef(&v, *ref);
    } else if (rect != nullptr) {
      dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "(iiii)", &v);
      AppendRect(&v, *rect);
    } else if (!text.empty() || std::strcmp(member, "TextChanged") == 0 ||
               std::strcmp(member, "PropertyChange") == 0) {
      dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "s", &v);
      AppendString(&v, text);
    } else {
      dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "i", &v);
      AppendInt(&v, 0);
    }
    dbus_message_iter_close_container(&it, &v);
    DBusMessageIter props;
    // The properties dictionary is always empty, but it has to be there, since clients check the
    // signature of the whole event.
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &props);
    dbus_message_iter_close_container(&it, &props);
    dbus_connection_send(connection_, signal, nullptr);
    dbus_message_unref(signal);
  }

  // ---- Requests ----

  static DBusHandlerResult OnMessage(DBusConnection*, DBusMessage* message, void* self) {
    // Signals and replies are left to libdbus; claiming them here would hide them from their own
    // handlers.
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) {
      return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    static_cast<AtspiBridge*>(self)->Answer(message);
    return DBUS_HANDLER_RESULT_HANDLED;
  }

  void Answer(DBusMessage* call) {
    DBusMessage* reply = nullptr;
    NodeId node = 0;
    const char* interface = dbus_message_get_interface(call);
    const char* member = dbus_message_get_member(call);
    const char* path = dbus_message_get_path(call);
    // The cache is tested before NodeOfPath, which would reject its path as an unknown object.
    if (path != nullptr && std::strcmp(path, kCachePath) == 0) {
      reply = CacheCall(call, interface, member);
    } else if (!NodeOfPath(path, &node)) {
      reply = dbus_message_new_error(call, "org.freedesktop.DBus.Error.UnknownObject",
                                     "the object does not exist (any more)");
    } else if (interface != nullptr && member != nullptr) {
      reply = Dispatch(call, node, interface, member);
    }
    // A null reply from any handler means the same thing: unknown member, wrong arguments or an
    // interface the node lacks. D-Bus also lets a caller leave out the interface, and such a call
    // ends here too.
    if (reply == nullptr) {
      reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD,
                                     "the object does not answer this method");
    }
    // A caller that wants no reply still has its request carried out. The reply is only queued
    // here; Serve flushes it after dispatching.
    if (!dbus_message_get_no_reply(call)) dbus_connection_send(connection_, reply, nullptr);
    dbus_message_unref(reply);
  }

  // GetItems of the cache: nothing, in the form the clients of AT-SPI 2.x read.
  static DBusMessage* CacheCall(DBusMessage* call, const char* interface, const char* member) {
    if (interface == nullptr || member == nullptr || std::strcmp(interface, kCache) != 0 ||
        std::strcmp(member, "GetItems") != 0) {
      return nullptr;
    }
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter it, items;
    dbus_message_iter_init_append(reply, &it);
    // An empty array still carries the type of its elements, so the full signature is needed for
    // clients to accept the reply.
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)", &items);
    dbus_message_iter_close_container(&it, &items);
    return reply;
  }

  // Takes pairs of a type code and the address of a variable, ended by DBUS_TYPE_INVALID; a
  // forgotten end marker makes libdbus read stray arguments. Strings come back as pointers into
  // the call, valid as long as the call is held. On a mismatch the error is filled, so it is freed
  // here.
  static bool Args(DBusMessage* call, int first_type, ...) {
    DBusError error;
    dbus_error_init(&error);
    va_list args;
    va_start(args, first_type);
    const bool ok = dbus_message_get_args_valist(call, &error, first_type, args) != FALSE;
    va_end(args);
    dbus_error_free(&error);
    return ok;
  }

  // Properties and Accessible are answered for the application too, which is why they come before
  // the test for node 0. The interfaces after that test need a real node in the tree.
  DBusMessage* Dispatch(DBusMessage* call, NodeId node, const char* interface, const char* member) {
    const std::string i = interface;
    if (i == kProperties) return Properties(call, node, member);
    if (i == kAccessible) return AccessibleCall(call, node, member);
    if (node == 0) return nullptr;
    if (i == kComponent) return ComponentCall(call, node, member);
    if (i == kAction) return ActionCall(call, node, member);
    if (i == kText && tree_->HasText(node)) return TextCall(call, node, member);
    if (i == kEditableText && tree_->HasText(node)) return EditableCall(call, node, member);
    return nullptr;
  }

  // A property's value, appended as a variant; false for one the interface lacks.
  bool AppendProperty(DBusMessageIter* it, NodeId node, const std::string& interface,
                      const std::string& name) {
    DBusMessageIter v;
    auto open = [&](const char* signature) {
      dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, signature, &v);
    };
    auto close = [&] { dbus_message_iter_close_container(it, &v); };
    if (interface == kAccessible) {
      // AccessibleId and HelpText are accepted but have no source in the model, so they come back
      // as empty strings, as does the application's Description.
      if (name == "Name" || name == "Description" || name == "Locale" || name == "AccessibleId" ||
          name == "HelpText") {
        std::string value;
        if (name == "Name") value = node == 0 ? "Varnelo" : tree_->Name(node);
        if (name == "Description" && node != 0) value = tree_->Description(node);
        if (name == "Locale") value = "zh_CN";
        open("s");
        AppendString(&v, value);
        close();
        return true;
      }
      if (name == "Parent") {
        open("(so)");
        AppendParentRef(&v, node);
        close();
        return true;
      }
      if (name == "ChildCount") {
        open("i");
        AppendInt(&v, static_cast<int>(ChildrenOf(node).size()));
        close();
        return true;
      }
      return false;
    }
    if (interface == kApplication && node == 0) {
      if (name == "ToolkitName" || name == "Version" || name == "AtspiVersion") {
        open("s");
        AppendString(&v, name == "ToolkitName" ? "Varnelo"
                         : name == "Version"   ? services_.toolkit_version
                                               : "2.1");
        close();
        return true;
      }
      if (name == "Id") {
        open("i");
        AppendInt(&v, application_id_);
        close();
        return true;
      }
      return false;
    }
    if (node == 0) return false;
    if (interface == kText && tree_->HasText(node)) {
      if (name == "CharacterCount" || name == "CaretOffset") {
        open("i");
        // Counts code points, not bytes, because offsets in the text interface count characters: a
        // Chinese character followed by a letter is 4 bytes in UTF-8 but counts as 2.
        AppendInt(&v, name == "CaretOffset"
                          ? tree_->CaretOffset(node)
                          : static_cast<int>(DecodeUtf8(tree_->Text(node)).size()));
        close();
        return true;
      }
      return false;
    }
    if (interface == kAction && name == "NActions") {
      open("i");
      AppendInt(&v, static_cast<int>(tree_->Actions(node).size()));
      close();
      return true;
    }
    return false;
  }

  DBusMessage* Properties(DBusMessage* call, NodeId node, const std::string& member) {
    const char* interface = nullptr;
    const char* name = nullptr;
    // If the arguments do not fit, control falls through to the null at the end, and the caller is
    // told that the method is unknown.
    if (member == "Get" &&
        Args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
      DBusMessage* reply = dbus_message_new_method_return(call);
      DBusMessageIter it;
      dbus_message_iter_init_append(reply, &it);
      if (!AppendProperty(&it, node, interface, name)) {
        dbus_message_unref(reply);
        return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
      }
      return reply;
    }
    // An interface that the table does not list gives an empty dictionary and not an error.
    if (member == "GetAll" && Args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID)) {
      static const std::vector<std::pair<std::string, std::vector<std::string>>> kAll = {
          {kAccessible, {"Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId"}},
          {kApplication, {"ToolkitName", "Version", "AtspiVersion", "Id"}},
          {kText, {"CharacterCount", "CaretOffset"}},
          {kAction, {"NActions"}},
      };
      DBusMessage* reply = dbus_message_new_method_return(call);
      DBusMessageIter it, dict;
      dbus_message_iter_init_append(reply, &it);
      dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
      for (const auto& [iface, names] : kAll) {
        if (iface != interface) continue;
        for (const std::string& n : names) {
          DBusMessageIter entry;
          dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
          AppendString(&entry, n);
          if (!AppendProperty(&entry, node, iface, n)) {
            dbus_message_iter_abandon_container(&dict, &entry);
            continue;
          }
          dbus_message_iter_close_container(&dict, &entry);
        }
      }
      dbus_message_iter_close_container(&it, &dict);
      return reply;
    }
    if (member == "Set") {
      // The registry gives the application its id; nothing else may be set.
      DBusMessageIter it;
      // The arguments are walked by hand because the value is a variant, which libdbus's argument
      // reader cannot take apart. Each type is checked before its value is read, and any mismatch
      // ends in the read-only error below.
      if (node == 0 && dbus_message_iter_init(call, &it)) {
        const char* iface = nullptr;
        const char* prop = nullptr;
        if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) {
          dbus_message_iter_get_basic(&it, &iface);
          dbus_message_iter_next(&it);
        }
        if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) {
          dbus_message_iter_get_basic(&it, &prop);
          dbus_message_iter_next(&it);
        }
        if (iface != nullptr && prop != nullptr && std::string(iface) == kApplication &&
            std::string(prop) == "Id" && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
          DBusMessageIter v;
          dbus_message_iter_recurse(&it, &v);
          if (dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_INT32) {
            dbus_int32_t id = 0;
            dbus_message_iter_get_basic(&v, &id);
            // Kept only to be given back when the Id property is read.
            application_id_ = id;
            return dbus_message_new_method_return(call);
          }
        }
      }
      return dbus_message_new_error(call, DBUS_ERROR_PROPERTY_READ_ONLY, "read-only property");
    }
    return nullptr;
  }

  // The reply is created before the member is known, so each way out without an answer has to pass
  // through Unref, which frees it and returns the null that Answer turns into an error.
  DBusMessage* AccessibleCall(DBusMessage* call, NodeId node, const std::string& member) {
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter it;
    dbus_message_iter_init_append(reply, &it);
    if (member == "GetChildAtIndex") {
      dbus_int32_t index = 0;
      if (!Args(call, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID)) return Unref(reply);
      const std::vector<NodeId> children = ChildrenOf(node);
      if (index >= 0 && static_cast<std::size_t>(index) < children.size()) {
        AppendRef(&it, children[static_cast<std::size_t>(index)]);
      } else {
        // An index outside the children gets the null reference, not an error: a client walking a
        // list that has just shrunk simply finds nothing there.
        AppendRef(&it, 0, true);
      }
    } else if (member == "GetChildren") {
      DBusMessageIter a;
      dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "(so)", &a);
      for (NodeId child : ChildrenOf(node)) AppendRef(&a, child);
      dbus_message_iter_close_container(&it, &a);
    } else if (member == "GetIndexInParent") {
      int index = -1;
      if (node != 0) {
        const NodeId parent = tree_->Parent(node);
        // A top-level window has parent 0, for which ChildrenOf gives the list of top-level
        // windows, so no special case is needed. The application itself reports -1.
        index = IndexIn(ChildrenOf(parent), node);
      }
      AppendInt(&it, index);
    } else if (member == "GetRelationSet") {
      DBusMessageIter a;
      dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "(ua(so))", &a);
      auto relation = [&](std::uint32_t type, NodeId target) {
        // The tree gives 0 when there is no such relation; leaving it out matters because
        // AppendRef would turn 0 into a reference to the application.
        if (target == 0) return;
        DBusMessageIter s, targets;
        dbus_message_iter_open_container(&a, DBUS_TYPE_STRUCT, nullptr, &s);
        AppendUint(&s, type);
        dbus_message_iter_open_container(&s, DBUS_TYPE_ARRAY, "(so)", &targets);
        AppendRef(&targets, target);
        dbus_message_iter_close_container(&s, &targets);
        dbus_message_iter_close_container(&a, &s);
      };
      if (node != 0) {
        relation(kRelationLabelledBy, tree_->LabelledBy(node));
        relation(kRelationLabelFor, tree_->LabelFor(node));
      }
      dbus_message_iter_close_container(&it, &a);
    } else if (member == "GetRole") {
      AppendUint(&it, node == 0 ? kRoleApplication : AtspiRoleOf(tree_->RoleOf(node)).role);
    } else if (member == "GetRoleName" || member == "GetLocalizedRoleName") {
      AppendString(&it, node == 0 ? "application" : AtspiRoleOf(tree_->RoleOf(node)).name);
    } else if (member == "GetState") {
      AppendStates(&it, node);
    } else if (member == "GetAttributes") {
      DBusMessageIter a;
      dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{ss}", &a);
      dbus_message_iter_close_container(&it, &a);
    } else if (member == "GetApplication") {
      AppendRef(&it, 0);
    } else if (member == "GetInterfaces") {
      DBusMessageIter a;
      dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &a);
      for (const char* name : InterfacesOf(node)) AppendString(&a, name);
      dbus_message_iter_close_container(&it, &a);
    } else {
      return Unref(reply);
    }
    return reply;
  }

  // Frees a half-built reply and returns null, so that handlers can give up in a single statement.
  static DBusMessage* Unref(DBusMessage* reply) {
    dbus_message_unref(reply);
    return nullptr;
  }

  DBusMessage* ComponentCall(DBusMessage* call, NodeId node, const std::string& member) {
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter it;
    dbus_message_iter_init_append(reply, &it);
    dbus_int32_t x = 0, y = 0;
    dbus_uint32_t coords = 0;
    const Rect extents = tree_->Extents(node);
    if (member == "GetExtents") {
      if (!Args(call, DBUS_TYPE_UINT32, &coords, DBUS_TYPE_INVALID)) return Unref(reply);
      AppendRect(&it, InCoords(node, extents, coords));
    } else if (member == "GetPosition") {
      if (!Args(call, DBUS_TYPE_UINT32, &coords, DBUS_TYPE_INVALID)) return Unref(reply);
      const Rect r = InCoords(node, extents, coords);
      AppendInt(&it, r.x);
      AppendInt(&it, r.y);
    } else if (member == "GetSize") {
      AppendInt(&it, extents.width);
      AppendInt(&it, extents.height);
    } else if (member == "Contains" || member == "GetAccessibleAtPoint") {
      if (!Args(call, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_UINT32, &coords,
                DBUS_TYPE_INVALID)) {
        return Unref(reply);
      }
      // The point in screen coordinates.
      const Rect origin = InCoords(node, Rect{0, 0, 0, 0}, coords);
      const int sx = x - origin.x;
      const int sy = y - origin.y;
      const NodeId at = tree_->NodeAt(node, sx, sy);
      if (member == "Contains") {
        AppendBool(&it, at != 0);
      } else if (at != 0 && at != node) {
        AppendRef(&it, at);
      } else {
        AppendRef(&it, 0, true);
      }
    } else if (member == "GetLayer") {
      AppendUint(&it, IsTopLevelRole(tree_->RoleOf(node)) ? kLayerWindow : kLayerWidget);
    } else if (member == "GetMDIZOrder") {
      dbus_int16_t z = 0;
      dbus_message_iter_append_basic(&it, DBUS_TYPE_INT16, &z);
    } else if (member == "GrabFocus") {
      AppendBool(&it, tree_->GrabFocus(node));
    } else if (member == "GetAlpha") {
      double alpha = 1.0;
      dbus_message_iter_append_basic(&it, DBUS_TYPE_DOUBLE, &alpha);
    } else {
      return Unref(reply);
    }
    return reply;
  }

  DBusMessage* ActionCall(DBusMessage* call, NodeId node, const std::string& member) {
    const std::vector<Action> actions = tree_->Actions(node);
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter it;
    dbus_message_iter_init_append(reply, &it);
    // Handled before the index is read, because this is the one member here that takes no
    // argument.
    if (member == "GetActions") {
      DBusMessageIter a;
      dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "(sss)", &a);
      for (const Action& action : actions) {
        DBusMessageIter s;
        dbus_message_iter_open_container(&a, DBUS_TYPE_STRUCT, nullptr, &s);
        AppendString(&s, action.name);
        AppendString(&s, action.description);
        AppendString(&s, action.key_binding);
        dbus_message_iter_close_container(&a, &s);
      }
      dbus_message_iter_close_container(&it, &a);
      return reply;
    }
    dbus_int32_t index = 0;
    if (!Args(call, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID)) return Unref(reply);
    const bool valid = index >= 0 && static_cast<std::size_t>(index) < actions.size();
    // Stands in for an action whose index is out of range, so the name, description and key
    // binding come from a default-made Action. It must live as long as the reference below, hence
    // a named variable and not a temporary.
    const Action none;
    const Action& action = valid ? actions[static_cast<std::size_t>(index)] : none;
    if (member == "DoAction") {
      // The index is checked first, so the tree is never asked to run an action that does not
      // exist; the caller gets false instead.
      AppendBool(&it, valid && tree_->DoAction(node, index));
    } else if (member == "GetName" || member == "GetLocalizedName") {
      AppendString(&it, action.name);
    } else if (member == "GetDescription") {
      AppendString(&it, action.description);
    } else if (member == "GetKeyBinding") {
      AppendString(&it, action.key_binding);
    } else {
      return Unref(reply);
    }
    return reply;
  }

  DBusMessage* TextCall(DBusMessage* call, NodeId node, const std::string& member) {
    // Decoded to one element per code point, so that offsets from the client index it directly.
    // All offsets below are counted this way.
    const std::u32string text = DecodeUtf8(tree_->Text(node));
    const int count = static_cast<int>(text.size());
    auto clamp = [count](int v) { return v < 0 ? 0 : (v > count ? count : v); };
    // A negative end means the end of the text, and an end before the start gives an empty string.
    // With 5 characters, (1, -1) yields characters 1 to 4, and (4, 2) yields nothing.
    auto slice = [&](int from, int to) {
      from = clamp(from);
      to = to < 0 ? count : clamp(to);
      if (to < from) to = from;
      return EncodeUtf8(
          text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
    };
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter it;
    dbus_message_iter_init_append(reply, &it);
    dbus_int32_t a = 0, b = 0, c = 0;
    dbus_uint32_t u = 0;
    if (member == "GetText") {
      if (!Args(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b, DBUS_TYPE_INVALID)) {
        return Unref(reply);
      }
      AppendString(&it, slice(a, b));
    } else if (member == "GetCharacterAtOffset") {
      if (!Args(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_INVALID)) return Unref(reply);
      AppendInt(&it, a >= 0 && a < count ? static_cast<int>(text[static_cast<std::size_t>(a)]) : 0);
    } else if (member == "SetCaretOffset") {
      if (!Args(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_INVALID)) return Unref(reply);
      AppendBool(&it, tree_->SetCaretOffset(node, a));
    } else if (member == "GetStringAtOffset" || member == "GetTextAtOffset" ||
               member == "GetTextBeforeOffset" || member == "GetTextAfterOffset") {
      if (!Args(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_UINT32, &u, DBUS_TYPE_INVALID)) {
        return Unref(reply);
      }
      // A one-line text: a character is a character; every larger unit is the whole line,
      // with nothing before or after it.
      const bool by_character = member == "GetStringAtOffset" ? u == kGranularityChar : u == 0;
      const int shift = member == "GetTextBeforeOffset"  ? -1
                        : member == "GetTextAfterOffset" ? 1
                                                         : 0;
      int from = 0, to = count;
      // For the text ABC12 and offset 2, the character before is at 1, so the range is 1 to 2 and
      // the text is B. Before offset 0 the position is -1, which gives the empty range 0 to 0; at
      // offset 5 it is 5 to 5.
      if (by_character) {
        const int at = a + shift;
        from = clamp(at);
        to = at >= 0 && at < count ? at + 1 : from;
      } else if (shift != 0) {
        from = to = shift < 0 ? 0 : count;
      }
      AppendString(&it, slice(from, to));
      AppendInt(&it, from);
      AppendInt(&it, to);
    } else if (member == "GetNSelections") {
      int start = 0, end = 0;
      tree_->Selection(node, &start, &end);
      // There is at most one selection, and equal ends mean that there is just a caret.
      AppendInt(&it, start != end ? 1 : 0);
    } else if (member == "GetSelection") {
      if (!Args(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_INVALID)) return Unref(reply);
      int start = 0, end = 0;
      tree_->Selection(node, &start, &end);
      // Only selection 0 can exist, so any other number, or an empty selection, is answered with 0
      // and 0.
      if (a != 0 || start == end) start = end = 0;
      AppendInt(&it, start);
      AppendInt(&it, end);
    } else if (member == "AddSelection" || member == "SetSelection") {
      const bool add = member == "AddSelection";
      // The two calls differ in their arguments: SetSelection has the selection's number in front,
      // read into c, while AddSelection gives the ends alone. A number other than 0 is refused
      // with false.
      if (add ? !Args(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b, DBUS_TYPE_INVALID)
              : !Args(call, DBUS_TYPE_INT32, &c, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b,
                      DBUS_TYPE_INVALID)) {
        return Unref(reply);
      }
      AppendBool(&it, (add || c == 0) && tree_->SetSelection(node, a, b));
    } else if (member == "RemoveSelection") {
      if (!Args(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_INVALID)) return Unref(reply);
      // Removing the selection is done by putting the caret where it already is, which relies on
      // SetCaretOffset leaving nothing selected.
      AppendBool(&it, a == 0 && tree_->SetCaretOffset(node, tree_->CaretOffset(node)));
    } else if (member == "GetCharacterExtents") {
      if (!Args(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_UINT32, &u, DBUS_TYPE_INVALID)) {
        return Unref(reply);
      }
      const Rect r = InCoords(node, tree_->CharacterExtents(node, a), u);
      AppendInt(&it, r.x);
      AppendInt(&it, r.y);
      AppendInt(&it, r.width);
      AppendInt(&it, r.height);
    } else if (member == "GetRangeExtents") {
      if (!Args(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b, DBUS_TYPE_UINT32, &u,
                DBUS_TYPE_INVALID)) {
        return Unref(reply);
      }
      const Rect first = tree_->CharacterExtents(node, clamp(a));
      const Rect last = tree_->CharacterExtents(node, clamp(b));
      // The width runs from the left edge of the first character to the left edge of the one at
      // the end offset, so the end is not included: edges at 10 and 34 give a width of 24.
      const Rect r = InCoords(node, Rect{first.x, first.y, last.x - first.x, first.height}, u);
      AppendInt(&it, r.x);
      AppendInt(&it, r.y);
      AppendInt(&it, r.width);
      AppendInt(&it, r.height);
    } else if (member == "GetOffsetAtPoint") {
      if (!Args(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b, DBUS_TYPE_UINT32, &u,
                DBUS_TYPE_INVALID)) {
        return Unref(reply);
      }
      // The same conversion as in ComponentCall: the offset of the asked coordinate system is
      // taken off the point before the tree, which works in screen coordinates, sees it.
      const Rect origin = InCoords(node, Rect{0, 0, 0, 0}, u);
      AppendInt(&it, tree_->OffsetAtPoint(node, a - origin.x, b - origin.y));
    } else if (member == "GetAttributes" || member == "GetAttributeRun") {
      // One run of default attributes over the whole text.
      DBusMessageIter d;
      dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{ss}", &d);
      dbus_message_iter_close_container(&it, &d);
      AppendInt(&it, 0);
      AppendInt(&it, count);
    } else if (member == "GetDefaultAttributes" || member == "GetDefaultAttributeSet") {
      DBusMessageIter d;
      dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{ss}", &d);
      dbus_message_iter_close_container(&it, &d);
    } else if (member == "GetAttributeValue") {
      AppendString(&it, "");
    } else {
      return Unref(reply);
    }
    return reply;
  }

  DBusMessage* EditableCall(DBusMessage* call, NodeId node, const std::string& member) {
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter it;
    dbus_message_iter_init_append(reply, &it);
    const char* s = nullptr;
    dbus_int32_t a = 0, b = 0;
    // Counted in characters, like the offsets ReplaceText takes; a count of bytes would reach past
    // the end for text that is not plain ASCII.
    const int count = static_cast<int>(DecodeUtf8(tree_->Text(node)).size());
    bool done = false;
    if (member == "SetTextContents") {
      if (!Args(call, DBUS_TYPE_STRING, &s, DBUS_TYPE_INVALID)) return Unref(reply);
      done = tree_->ReplaceText(node, 0, count, s);
    } else if (member == "InsertText") {
      if (!Args(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_STRING, &s, DBUS_TYPE_INT32, &b,
                DBUS_TYPE_INVALID)) {
        return Unref(reply);
      }
      // b is the length in bytes of the text to insert, as the caller counts it.
      std::string inserted(s);
      // With two Chinese characters, 6 bytes in UTF-8, a length of 3 inserts just the first. A
      // negative length, or one beyond the string, inserts all of it.
      if (b >= 0 && static_cast<std::size_t>(b) < inserted.size())
        inserted.resize(static_cast<std::size_t>(b));
      // Replacing the empty range from a to a is an insertion. The three edits share ReplaceText,
      // and its result is what the client gets as success or failure.
      done = tree_->ReplaceText(node, a, a, inserted);
    } else if (member == "DeleteText") {
      if (!Args(call, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b, DBUS_TYPE_INVALID)) {
        return Unref(reply);
      }
      done = tree_->ReplaceText(node, a, b, "");
    } else {
      // Cut, copy and paste go through the clipboard, which the keys already reach.
      return Unref(reply);
    }
    AppendBool(&it, done);
    return reply;
  }

  Tree* tree_;
  // A copy, so the caller's structure need not outlive the start call.
  BridgeServices services_;
  DBusConnection* connection_ = nullptr;
  // The watched descriptor, or -1 when nothing is watched. libdbus owns it, so it is unwatched but
  // never closed here.
  int fd_ = -1;
  DBusPendingCall* pending_ = nullptr;  // Hello's or Embed's answer still to come
  bool embedded_ = false;
  bool idle_asked_ = false;
  // The name the bus gave this connection, empty until Hello is answered. It goes into each
  // reference to the program's own objects.
  std::string unique_name_;
  std::string registry_name_ = kRegistry;
  std::string desktop_path_ = kRootPath;
  int application_id_ = 0;
};

}  // namespace
}  // namespace a11y

extern "C" {

// Exported with C linkage and default visibility, so it can be found by its plain name. If Start
// fails, the unique_ptr destroys the bridge, whose Stop cleans up whatever had been set up, and
// the caller gets null. On success the caller owns the bridge and hands it back to
// VarneloStopAtspiBridge.
__attribute__((visibility("default"))) a11y::Bridge* VarneloStartAtspiBridge(
    a11y::Tree* tree, const char* bus_address, const a11y::BridgeServices* services) {
  auto bridge = std::make_unique<a11y::AtspiBridge>(tree, *services);
  if (!bridge->Start(bus_address)) return nullptr;
  return bridge.release();
}

// The bridge is deleted on the same side that allocated it, and its destructor says goodbye to the
// registry. Null is allowed, so the result of a failed start can be passed in.
__attribute__((visibility("default"))) void VarneloStopAtspiBridge(a11y::Bridge* bridge) {
  delete bridge;
}
}
