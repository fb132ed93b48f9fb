// A private connection to a D-Bus bus that owns a well-known name on it, as the test's
// stand-ins for IBus's programs take theirs.
#pragma once

#include <string>

struct DBusConnection;

namespace xvfb {

// Connects to the bus at `address` and takes `name`; null with *error (saying what `who` is)
// when either fails. The caller closes and unrefs the connection.
DBusConnection* ConnectOwning(const std::string& address, const char* name, const char* who,
                              std::string* error);

}  // namespace xvfb
