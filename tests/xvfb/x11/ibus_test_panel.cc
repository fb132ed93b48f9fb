/*
 * Acts as the panel from one serving thread: Serve pops each call, decodes cursor locations and
 * lookup tables, appends them to vectors under mutex_ and then replies. Test threads get copies
 * under the same lock, and WaitForCursor polls the newest location. The thread starts once the
 * name is owned, and the destructor joins it before closing the connection it reads from.
 */
#include "xvfb/x11/ibus_test_panel.h"

#include <dbus/dbus.h>

#include <cstring>

#include "xvfb/x11/bus_name.h"

namespace xvfb {
namespace {

constexpr const char* kPanelName = "org.freedesktop.IBus.Panel";
constexpr const char* kPanelInterface = "org.freedesktop.IBus.Panel";

// Opens an IBus serializable object in a variant, a struct whose first field names its type:
// *fields is left at that name.
bool OpenObject(DBusMessageIter* variant, const char* type, DBusMessageIter* fields) {
  // Each level's type is checked before it is entered or read, because libdbus reports no error
  // for a mismatch there. After a false return *fields may be unset.
  if (dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_VARIANT) return false;
  DBusMessageIter inner;
  dbus_message_iter_recurse(variant, &inner);
  if (dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_STRUCT) return false;
  dbus_message_iter_recurse(&inner, fields);
  const char* name = nullptr;
  if (dbus_message_iter_get_arg_type(fields) != DBUS_TYPE_STRING) return false;
  dbus_message_iter_get_basic(fields, &name);
  return std::strcmp(name, type) == 0;
}

// The text of an IBusText in a variant: (s name, a{sv} attachments, s text, v attributes).
bool ReadText(DBusMessageIter* variant, std::string* text) {
  DBusMessageIter fields;
  if (!OpenObject(variant, "IBusText", &fields)) return false;
  // Two steps lead from the name, over the attachments, to the text.
  if (!dbus_message_iter_next(&fields) || !dbus_message_iter_next(&fields)) return false;
  if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_STRING) return false;
  const char* value = nullptr;
  dbus_message_iter_get_basic(&fields, &value);
  *text = value;
  return true;
}

// An IBusLookupTable in a variant: (s name, a{sv} attachments, u page size, u cursor,
// b cursor visible, b round, i orientation, av candidates, av labels).
bool ReadLookupTable(DBusMessageIter* variant, std::vector<std::string>* candidates) {
  DBusMessageIter fields;
  if (!OpenObject(variant, "IBusLookupTable", &fields)) return false;
  // Counting the name as field 0, the candidates are field 7: attachments 1, page size 2, cursor
  // 3, cursor visible 4, round 5, orientation 6.
  for (int skip = 0; skip < 7; ++skip) {
    if (!dbus_message_iter_next(&fields)) return false;
  }
  if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_ARRAY) return false;
  DBusMessageIter items;
  dbus_message_iter_recurse(&fields, &items);
  // Past the last item the type reads as invalid, which ends the loop, at once for an empty array.
  // An item that is no IBusText is left out, and the table still counts as read.
  while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_VARIANT) {
    std::string text;
    if (ReadText(&items, &text)) candidates->push_back(text);
    dbus_message_iter_next(&items);
  }
  return true;
}

}  // namespace

bool IbusTestPanel::Start(const std::string& address, std::string* error) {
  connection_ = ConnectOwning(address, kPanelName, "the panel", error);
  if (connection_ == nullptr) return false;
  thread_ = std::thread([this] { Serve(); });
  return true;
}

IbusTestPanel::~IbusTestPanel() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (connection_ != nullptr) {
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }
}

void IbusTestPanel::Serve() {
  // The 50 ms limit bounds how long an idle thread takes to notice stop_; a lost connection ends
  // the loop as well.
  while (!stop_ && dbus_connection_read_write(connection_, 50)) {
    while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
      if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
        DBusMessageIter args;
        // False when the call has no arguments, in which case args must not be read.
        const bool has_args = dbus_message_iter_init(message, &args);
        if (dbus_message_is_method_call(message, kPanelInterface, "SetCursorLocation")) {
          CursorLocation at;
          dbus_int32_t v[4] = {0, 0, 0, 0};
          // All four integers have to be there, in the order x, y, width, height, or nothing is
          // recorded.
          if (dbus_message_get_args(message, nullptr, DBUS_TYPE_INT32, &v[0], DBUS_TYPE_INT32,
                                    &v[1], DBUS_TYPE_INT32, &v[2], DBUS_TYPE_INT32, &v[3],
                                    DBUS_TYPE_INVALID)) {
            std::lock_guard<std::mutex> lock(mutex_);
            cursors_.push_back({v[0], v[1], v[2], v[3]});
          }
        } else if (dbus_message_is_method_call(message, kPanelInterface, "UpdateLookupTable") &&
                   has_args) {
          LookupTable table;
          if (ReadLookupTable(&args, &table.candidates)) {
            dbus_bool_t visible = FALSE;
            // ReadLookupTable moves only iterators of its own, so args still stands at the table
            // and one step reaches the visible flag. A missing flag counts as not visible.
            if (dbus_message_iter_next(&args) &&
                dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_BOOLEAN) {
              dbus_message_iter_get_basic(&args, &visible);
            }
            table.visible = visible != FALSE;
            // Taken only after decoding, so test threads wait for no more than the append.
            std::lock_guard<std::mutex> lock(mutex_);
            tables_.push_back(std::move(table));
          }
        }
        // Replies go to unrecognised calls too. The record is made first, so a caller that has its
        // reply can count on the call being listed.
        if (!dbus_message_get_no_reply(message)) {
          DBusMessage* reply = dbus_message_new_method_return(message);
          dbus_connection_send(connection_, reply, nullptr);
          dbus_message_unref(reply);
        }
      }
      dbus_message_unref(message);
    }
  }
}

std::vector<IbusTestPanel::CursorLocation> IbusTestPanel::CursorLocations() {
  std::lock_guard<std::mutex> lock(mutex_);
  return cursors_;
}

std::vector<IbusTestPanel::LookupTable> IbusTestPanel::LookupTables() {
  std::lock_guard<std::mutex> lock(mutex_);
  return tables_;
}

IbusTestPanel::CursorLocation IbusTestPanel::WaitForCursor(
    const std::function<bool(const CursorLocation&)>& ready, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  CursorLocation last;
  while (true) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!cursors_.empty()) last = cursors_.back();
      // Only the newest location is tested, so one that is replaced between two looks can be
      // missed. ready runs with mutex_ held and must not call this panel's locking methods, since
      // the mutex is not recursive.
      if (!cursors_.empty() && ready(last)) return last;
    }
    // Checked after the look, so even a limit of zero looks once. With a 100 ms limit there are
    // about six looks, 20 ms apart, and the return can come slightly after the limit.
    if (std::chrono::steady_clock::now() > deadline) return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void IbusTestPanel::ClearLookupTables() {
  std::lock_guard<std::mutex> lock(mutex_);
  tables_.clear();
}

}  // namespace xvfb
