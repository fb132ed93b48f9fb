// Where the program looks for the session bus before it asks about accessibility: the
// address a client of that bus would use, and none where using one would start a bus or where
// the environment says there is none. (The status itself is followed on a real bus in bus/.)
#include "a11y/session_status.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

class Environment {
 public:
  Environment(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~Environment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A runtime folder, with a listening socket named bus in it when asked.
class RuntimeFolder {
 public:
  explicit RuntimeFolder(bool with_bus) {
    char pattern[] = "/tmp/varnelo-runtime-XXXXXX";
    path_ = mkdtemp(pattern);
    if (!with_bus) return;
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string bus = path_ + "/bus";
    bus.copy(address.sun_path, sizeof address.sun_path - 1);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~RuntimeFolder() {
    if (fd_ >= 0) close(fd_);
    std::filesystem::remove_all(path_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

struct Case {
  const char* what;
  std::optional<std::string> address;  // DBUS_SESSION_BUS_ADDRESS
  bool runtime_bus;                    // XDG_RUNTIME_DIR holds a bus socket
  const char* expected;                // "@" stands for the runtime folder's bus
};

class SessionBusAddressTest : public ::testing::TestWithParam<Case> {};

TEST_P(SessionBusAddressTest, IsTheOneAClientUsesAndNoneThatWouldStartABus) {
  const Case& c = GetParam();
  RuntimeFolder runtime(c.runtime_bus);
  Environment bus("DBUS_SESSION_BUS_ADDRESS", c.address);
  Environment folder("XDG_RUNTIME_DIR", runtime.path());
  std::string expected = c.expected;
  if (expected == "@") expected = "unix:path=" + runtime.path() + "/bus";
  EXPECT_EQ(a11y::SessionStatus::SessionBusAddress(), expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Environments, SessionBusAddressTest,
    ::testing::Values(Case{"the address given", "unix:path=/run/user/1000/bus,guid=1", true,
                           "unix:path=/run/user/1000/bus,guid=1"},
                      Case{"autolaunch: would start a bus", "autolaunch:", true, ""},
                      Case{"disabled: says there is none", "disabled:", true, ""},
                      Case{"the user's bus socket", std::nullopt, true, "@"},
                      Case{"no address and no socket", std::nullopt, false, ""},
                      Case{"an empty address is none given", "", true, "@"}));

TEST(SessionBusAddress, ARuntimeFolderWithoutABusSocketIsNoBus) {
  RuntimeFolder runtime(false);
  // A file of that name that is no socket.
  FILE* file = std::fopen((runtime.path() + "/bus").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  Environment bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  Environment folder("XDG_RUNTIME_DIR", runtime.path());
  EXPECT_EQ(a11y::SessionStatus::SessionBusAddress(), "");
}

}  // namespace
