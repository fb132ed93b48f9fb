/*
 * Opens a private bus connection, registers it and claims a name, undoing the earlier steps when a
 * later one fails, so a null result leaves the caller nothing to release.
 */
#include "xvfb/x11/bus_name.h"

#include <dbus/dbus.h>

namespace xvfb {

DBusConnection* ConnectOwning(const std::string& address, const char* name, const char* who,
                              std::string* error) {
  DBusError e;
  dbus_error_init(&e);
  DBusConnection* connection = dbus_connection_open_private(address.c_str(), &e);
  if (connection == nullptr || !dbus_bus_register(connection, &e)) {
    *error = std::string("cannot connect ") + who + " to the bus: " + (e.message ? e.message : "");
    dbus_error_free(&e);
    if (connection != nullptr) {
      dbus_connection_close(connection);
      dbus_connection_unref(connection);
    }
    return nullptr;
  }
  // With this off, a lost bus shows up as a failed read in the caller's loop instead of ending the
  // whole process.
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  // A name that already has an owner is no D-Bus error, so e stays unset.
  if (dbus_bus_request_name(connection, name, DBUS_NAME_FLAG_DO_NOT_QUEUE, &e) !=
      DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    *error = std::string("cannot take ") + name + " for " + who + ": " +
             (e.message ? e.message : "taken");
    dbus_error_free(&e);
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    return nullptr;
  }
  return connection;
}

}  // namespace xvfb
