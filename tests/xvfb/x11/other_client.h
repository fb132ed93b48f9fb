// Another X client beside the one under test, for what the X tools cannot do: a clipboard
// owner that never answers (or stops in the middle of a transfer in pieces), a window
// manager's ping, destroying a window of another client, holding the server for a while,
// and reading window names back through Xlib's own decoding of the legacy encodings.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace xvfb {

// Owns CLIPBOARD from its own connection and thread. kSilent answers nothing; kStallsIncr
// announces a transfer in pieces and never sends one.
class StuckClipboardOwner {
 public:
  enum class Kind { kSilent, kStallsIncr };
  StuckClipboardOwner(const std::string& display, Kind kind);
  ~StuckClipboardOwner();
  StuckClipboardOwner(const StuckClipboardOwner&) = delete;
  StuckClipboardOwner& operator=(const StuckClipboardOwner&) = delete;
  // Whether it took the selection.
  bool owning() const { return owner_ != 0; }
  // The X window it owns the selection with.
  std::uint32_t owner() const { return owner_; }
  // Requests it has seen.
  int requests() const { return requests_; }

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  std::uint32_t owner_ = 0;
  std::thread thread_;
  volatile bool stop_ = false;
  volatile int requests_ = 0;
};

// CLIPBOARD's owner as the server names it (0: none).
std::uint32_t ClipboardOwner(const std::string& display);

// Sends _NET_WM_PING to a window and later tells whether the answer came back to the root.
class PingWatcher {
 public:
  PingWatcher(const std::string& display, std::uint32_t window);
  ~PingWatcher();
  PingWatcher(const PingWatcher&) = delete;
  PingWatcher& operator=(const PingWatcher&) = delete;
  bool Answered();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  std::uint32_t window_;
};

// Sets a WINDOW property on the root, as a window manager names its check window.
bool SetRootWindowProperty(const std::string& display, const std::string& name,
                           std::uint32_t window);

bool DestroyOtherClientsWindow(const std::string& display, std::uint32_t window);

// Grabs the server from a connection of its own, so that it runs no other client's requests,
// and lets it go `hold` later from its own thread. held() says whether the grab was taken.
class ServerHold {
 public:
  ServerHold(const std::string& display, std::chrono::milliseconds hold);
  ~ServerHold();  // waits for the release
  ServerHold(const ServerHold&) = delete;
  ServerHold& operator=(const ServerHold&) = delete;
  bool held() const { return held_; }

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  std::thread thread_;
  bool held_ = false;
};

// The window's name decoded by Xlib into UTF-8: `property` is "WM_NAME" (STRING or
// COMPOUND_TEXT) or "_NET_WM_NAME" (UTF8_STRING); *type gets the property's type name.
std::string DecodedName(const std::string& display, std::uint32_t window,
                        const std::string& property, std::string* type);

}  // namespace xvfb
