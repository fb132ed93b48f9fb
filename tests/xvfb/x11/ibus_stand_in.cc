/*
 * Plays an IBus daemon from one serving thread. Serve pops messages, Handle replies to ordinary
 * calls at once but queues key events with a due time and a copy of the policy, and AnswerKey
 * replies from the front of that queue. Test threads touch only what mutex_ guards: the policy,
 * the offered keys and the count of answers. The thread starts once the name is owned and is
 * joined before the connection closes.
 */
#include "xvfb/x11/ibus_stand_in.h"

#include <dbus/dbus.h>

#include "xvfb/x11/bus_name.h"

namespace xvfb {
namespace {

constexpr const char* kName = "org.freedesktop.IBus";
constexpr const char* kContextInterface = "org.freedesktop.IBus.InputContext";
// Every CreateInputContext call gets this same path, so all clients share one context and one
// composition.
constexpr const char* kContextPath = "/org/freedesktop/IBus/InputContext_1";

// Appends an IBus serializable object's opening, (s name, a{sv} attachments, ...), to the
// open struct `fields`.
void AppendObjectHead(DBusMessageIter* fields, const char* type) {
  dbus_message_iter_append_basic(fields, DBUS_TYPE_STRING, &type);
  DBusMessageIter attachments;
  // Opened and closed at once: the array has to be present, even empty, for the struct to match
  // its signature.
  dbus_message_iter_open_container(fields, DBUS_TYPE_ARRAY, "{sv}", &attachments);
  dbus_message_iter_close_container(fields, &attachments);
}

// An IBusText in a variant: (s "IBusText", a{sv}, s text, v an empty IBusAttrList).
void AppendText(DBusMessageIter* args, const std::string& text) {
  DBusMessageIter variant, fields, attributes, list, items;
  // A variant has to be told its whole content signature when opened, while a struct takes null
  // and gets its signature from what is appended. The containers are closed in the reverse order
  // of their opening.
  dbus_message_iter_open_container(args, DBUS_TYPE_VARIANT, "(sa{sv}sv)", &variant);
  dbus_message_iter_open_container(&variant, DBUS_TYPE_STRUCT, nullptr, &fields);
  AppendObjectHead(&fields, "IBusText");
  const char* value = text.c_str();
  dbus_message_iter_append_basic(&fields, DBUS_TYPE_STRING, &value);
  dbus_message_iter_open_container(&fields, DBUS_TYPE_VARIANT, "(sa{sv}av)", &attributes);
  dbus_message_iter_open_container(&attributes, DBUS_TYPE_STRUCT, nullptr, &list);
  AppendObjectHead(&list, "IBusAttrList");
  dbus_message_iter_open_container(&list, DBUS_TYPE_ARRAY, "v", &items);
  dbus_message_iter_close_container(&list, &items);
  dbus_message_iter_close_container(&attributes, &list);
  dbus_message_iter_close_container(&fields, &attributes);
  dbus_message_iter_close_container(&variant, &fields);
  dbus_message_iter_close_container(args, &variant);
}

}  // namespace

bool IbusStandIn::Start(const std::string& address, Policy policy, std::string* error) {
  // No lock is needed here, since the serving thread does not exist yet.
  policy_ = policy;
  connection_ = ConnectOwning(address, kName, "the stand-in daemon", error);
  if (connection_ == nullptr) return false;
  thread_ = std::thread([this] { Serve(); });
  return true;
}

IbusStandIn::~IbusStandIn() {
  // The join has to come before the cleanup below, because Serve uses held_ and connection_
  // without a lock. An idle Serve notices stop_ within its 10 ms read.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  // Keys still unanswered carry the reference that Handle took for them.
  for (const Held& held : held_) dbus_message_unref(held.call);
  if (connection_ != nullptr) {
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }
}

void IbusStandIn::SetPolicy(Policy policy) {
  std::lock_guard<std::mutex> lock(mutex_);
  policy_ = policy;
  // held_ belongs to the serving thread, so this only leaves a flag, and Serve applies the change
  // to the held keys on its next pass.
  policy_changed_ = true;
}

std::vector<IbusStandIn::Offered> IbusStandIn::OfferedKeys() {
  std::lock_guard<std::mutex> lock(mutex_);
  return offered_;
}

int IbusStandIn::Answered() {
  std::lock_guard<std::mutex> lock(mutex_);
  return answered_;
}

void IbusStandIn::Serve() {
  // The short wait lets due answers and stop_ be checked while the bus is quiet. The read returns
  // false once the connection is lost, which ends the thread.
  while (!stop_ && dbus_connection_read_write(connection_, 10)) {
    while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
      Handle(message);
      dbus_message_unref(message);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (policy_changed_) {
        for (Held& held : held_) {
          held.policy = policy_;
          // The new policy's delay is passed over for keys already held. Going from kNever to
          // kTakeLetters with a 500 ms delay answers them in this pass, while keys that arrive
          // afterwards wait 500 ms.
          held.due = std::chrono::steady_clock::now();
        }
        policy_changed_ = false;
      }
    }
    // Answers go in the order of their offers, as an engine's do.
    while (!held_.empty() && held_.front().policy.answer != Answer::kNever &&
           held_.front().due <= std::chrono::steady_clock::now()) {
      // AnswerKey reads the arguments from the call again, so its reference is dropped only
      // afterwards.
      AnswerKey(held_.front());
      dbus_message_unref(held_.front().call);
      held_.pop_front();
    }
    dbus_connection_flush(connection_);
  }
}

void IbusStandIn::Handle(DBusMessage* message) {
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return;
  if (dbus_message_is_method_call(message, kContextInterface, "ProcessKeyEvent")) {
    dbus_uint32_t keysym = 0, keycode = 0, state = 0;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &keysym, DBUS_TYPE_UINT32,
                               &keycode, DBUS_TYPE_UINT32, &state, DBUS_TYPE_INVALID)) {
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    offered_.push_back({keysym, (state & kReleased) != 0});
    // Serve drops its own reference as soon as Handle returns, so the queued call needs another.
    dbus_message_ref(message);
    held_.push_back({message, std::chrono::steady_clock::now() + policy_.delay, policy_});
    return;
  }
  // Any other method call, even an unknown one, gets an empty return unless its caller asked for
  // no reply; CreateInputContext adds the path to it.
  if (dbus_message_get_no_reply(message)) return;
  DBusMessage* reply = dbus_message_new_method_return(message);
  if (dbus_message_is_method_call(message, kName, "CreateInputContext")) {
    const char* path = kContextPath;
    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
  }
  dbus_connection_send(connection_, reply, nullptr);
  dbus_message_unref(reply);
}

void IbusStandIn::AnswerKey(const Held& held) {
  dbus_uint32_t keysym = 0, keycode = 0, state = 0;
  dbus_message_get_args(held.call, nullptr, DBUS_TYPE_UINT32, &keysym, DBUS_TYPE_UINT32, &keycode,
                        DBUS_TYPE_UINT32, &state, DBUS_TYPE_INVALID);
  DBusMessage* reply = nullptr;
  switch (held.policy.answer) {
    case Answer::kTakeLetters: {
      // Both press and release of a letter are taken, but only the press extends the composition:
      // typing "n" adds one letter and answers true twice.
      const bool letter = keysym >= 'a' && keysym <= 'z';
      if (letter && (state & kReleased) == 0) {
        // The engine shows its composition before it answers, as IBus's engines do.
        composition_ += static_cast<char>(keysym);
        DBusMessage* signal =
            dbus_message_new_signal(kContextPath, kContextInterface, "UpdatePreeditText");
        DBusMessageIter args;
        dbus_message_iter_init_append(signal, &args);
        AppendText(&args, composition_);
        // The size in bytes equals the number of characters because only a to z get in; after "ni"
        // the cursor is 2.
        const dbus_uint32_t cursor = static_cast<dbus_uint32_t>(composition_.size());
        const dbus_bool_t visible = TRUE;
        dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &cursor);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_BOOLEAN, &visible);
        dbus_connection_send(connection_, signal, nullptr);
        dbus_message_unref(signal);
      }
      const dbus_bool_t taken = letter ? TRUE : FALSE;
      reply = dbus_message_new_method_return(held.call);
      dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &taken, DBUS_TYPE_INVALID);
      break;
    }
    case Answer::kTakeNothing: {
      const dbus_bool_t taken = FALSE;
      reply = dbus_message_new_method_return(held.call);
      dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &taken, DBUS_TYPE_INVALID);
      break;
    }
    case Answer::kNotABoolean: {
      const char* text = "yes";
      reply = dbus_message_new_method_return(held.call);
      dbus_message_append_args(reply, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
      break;
    }
    case Answer::kError:
      reply = dbus_message_new_error(held.call, "org.freedesktop.DBus.Error.Failed",
                                     "the engine failed");
      break;
    // Serve leaves such keys in the queue; returning here also keeps a null reply from being sent
    // below.
    case Answer::kNever:
      return;
  }
  dbus_connection_send(connection_, reply, nullptr);
  dbus_message_unref(reply);
  std::lock_guard<std::mutex> lock(mutex_);
  // Error and wrongly typed replies count too. The count rises when the reply is queued, which can
  // be just before Serve's flush has written it out.
  ++answered_;
}

}  // namespace xvfb
