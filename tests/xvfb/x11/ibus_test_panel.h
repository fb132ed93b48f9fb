// A stand-in for IBus's panel, the program that draws the candidate window: it takes the
// panel's name on the daemon's bus (org.freedesktop.IBus.Panel; the daemon runs with
// --panel=disable, so the name is free) and records what the daemon tells a panel, in a
// thread of its own: where the focused input context's cursor is (SetCursorLocation, in
// screen pixels) and the candidates it would show (UpdateLookupTable). Every method call is
// answered with an empty reply.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

struct DBusConnection;

namespace xvfb {

class IbusTestPanel {
 public:
  struct CursorLocation {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const CursorLocation& o) const {
      return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    friend void PrintTo(const CursorLocation& l, std::ostream* os) {
      *os << l.width << "x" << l.height << "+" << l.x << "+" << l.y;
    }
  };
  struct LookupTable {
    std::vector<std::string> candidates;  // UTF-8, the page the panel would show
    bool visible = false;
  };

  IbusTestPanel() = default;
  ~IbusTestPanel();
  IbusTestPanel(const IbusTestPanel&) = delete;
  IbusTestPanel& operator=(const IbusTestPanel&) = delete;

  // Connects to the daemon at `address` (IBUS_ADDRESS) and takes the panel's name; false
  // with *error when it cannot.
  bool Start(const std::string& address, std::string* error);

  // What the daemon has told the panel so far, oldest first.
  std::vector<CursorLocation> CursorLocations();
  std::vector<LookupTable> LookupTables();
  // The last cursor location once it satisfies `ready`, waiting up to `limit`; the last one
  // received (or a default one) otherwise.
  CursorLocation WaitForCursor(const std::function<bool(const CursorLocation&)>& ready,
                               std::chrono::milliseconds limit);
  // Forgets the lookup tables recorded so far (the cursor locations stay: the daemon tells
  // a location again only when its client does).
  void ClearLookupTables();

 private:
  void Serve();

  DBusConnection* connection_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<CursorLocation> cursors_;
  std::vector<LookupTable> tables_;
};

}  // namespace xvfb
