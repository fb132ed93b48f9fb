#include "xvfb/x11/input_method_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace xvfb {
namespace {

using namespace std::chrono_literals;

// X_OK asks about this process's real user, so a program that is present but not executable for
// that user counts as missing.
bool Executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// What a desktop session's start-up (im-config, or the desktop's own input-method settings)
// puts in every program's environment for the chosen input method: the X input-method
// modifier.
// Every variable a session sets here.
constexpr const char* kSessionVariables[] = {
    "HOME",         "XDG_CONFIG_HOME",          "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
    "IBUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS", "XMODIFIERS"};

void ChooseInputMethod(const char* name) {
  setenv("XMODIFIERS", (std::string("@im=") + name).c_str(), 1);
}

}  // namespace

bool IbusSession::Available(const std::string& engine_program) {
  return OnPath("ibus-daemon") && OnPath("ibus") && OnPath("dbus-daemon") &&
         Executable(engine_program);
}

bool IbusSession::StartBus(std::string* error) {
  char pattern[] = "/tmp/varnelo-ibus-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    *error = "cannot make a folder for the IBus session";
    return false;
  }
  folder_ = pattern;
  for (const char* name : kSessionVariables) {
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }
  const std::string home = folder_ + "/home";
  const std::string run = folder_ + "/run";
  std::filesystem::create_directories(home + "/.config");
  std::filesystem::create_directories(run);
  std::filesystem::permissions(run, std::filesystem::perms::owner_all);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  unsetenv("IBUS_ADDRESS");
  const std::string bus_socket = run + "/bus";
  const std::string bus_address = "unix:path=" + bus_socket;
  bus_ = std::make_unique<Background>(std::vector<std::string>{
      "dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus_address});
  for (int i = 0; i < 100 && access(bus_socket.c_str(), F_OK) != 0; ++i) {
    std::this_thread::sleep_for(50ms);
  }
  if (access(bus_socket.c_str(), F_OK) != 0) {
    *error = "dbus-daemon did not start";
    return false;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", bus_address.c_str(), 1);
  return true;
}

bool IbusSession::Start(const std::string& engine, std::string* error) {
  if (!StartBus(error)) return false;
  daemon_ = std::make_unique<Background>(
      std::vector<std::string>{"ibus-daemon", "--panel=disable", "--emoji-extension=disable",
                               "--config=/usr/libexec/ibus-memconf", "--cache=none"});
  auto deadline = std::chrono::steady_clock::now() + 20s;
  std::string address;
  while ((address = Run({"ibus", "address"}).output).find("unix:") == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) {
      *error = "ibus-daemon did not start";
      return false;
    }
    std::this_thread::sleep_for(100ms);
  }
  // Clients find the daemon through the file it writes for the display; the address is given
  // as well, so a client started for the same display finds it however it looks.
  address.erase(address.find_last_not_of("\n") + 1);
  setenv("IBUS_ADDRESS", address.c_str(), 1);
  ChooseInputMethod("ibus");
  // The engine answers once it has started; until then the daemon keeps the old one.
  while (Run({"ibus", "engine"}).output.find(engine) == std::string::npos) {
    Run({"ibus", "engine", engine});
    if (std::chrono::steady_clock::now() > deadline) {
      *error = "ibus-daemon did not take the engine " + engine;
      return false;
    }
    std::this_thread::sleep_for(200ms);
  }
  return true;
}

// The last test asks for read permission only, as a shared library may be installed without the
// execute bit.
bool IbusSession::Fcitx5Available() {
  return OnPath("fcitx5") && OnPath("dbus-daemon") &&
         (Executable("/usr/lib/x86_64-linux-gnu/fcitx5/libpinyin.so") ||
          Executable("/usr/lib/fcitx5/libpinyin.so") ||
          access("/usr/lib/x86_64-linux-gnu/fcitx5/libpinyin.so", R_OK) == 0);
}

bool IbusSession::StartFcitx5(std::string* error, bool candidate_window) {
  if (!StartBus(error)) return false;
  const std::string config = std::string(std::getenv("XDG_CONFIG_HOME")) + "/fcitx5";
  std::filesystem::create_directories(config);
  // One group holding pinyin alone: every input context starts with it.
  std::ofstream(config + "/profile") << "[Groups/0]\nName=Default\nDefault Layout=us\n"
                                        "DefaultIM=pinyin\n\n[Groups/0/Items/0]\nName=pinyin\n"
                                        "Layout=\n\n[GroupOrder]\n0=Default\n";
  daemon_ = std::make_unique<Background>(std::vector<std::string>{
      "fcitx5", std::string("--disable=") + (candidate_window ? "" : "classicui,") +
                    "kimpanel,notificationitem,xim,waylandim,wayland,fcitx4frontend,"
                    "notifications"});
  // Its IBus frontend writes the address file for the display once it serves: the file's
  // name ends in the display's number.
  const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : ":";
  const std::string suffix = "-unix-" + display.substr(display.rfind(':') + 1);
  const std::string bus_files = std::string(std::getenv("XDG_CONFIG_HOME")) + "/ibus/bus";
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (true) {
    std::error_code ignored;
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(bus_files, ignored)) {
      const std::string name = entry.path().filename().string();
      found = found || (name.size() > suffix.size() &&
                        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
    }
    if (found) break;
    if (std::chrono::steady_clock::now() > deadline) {
      *error = "fcitx5 did not start its IBus frontend";
      return false;
    }
    std::this_thread::sleep_for(100ms);
  }
  ChooseInputMethod("fcitx");
  return true;
}

IbusSession::~IbusSession() {
  // The daemon ends its engines with it; then its bus.
  daemon_.reset();
  bus_.reset();
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // The session's variables go back to what they were, so that nothing started later (the
  // next test's window manager, say) writes into the folder just removed.
  for (const auto& [name, value] : saved_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

bool IbusSession::Installed(Daemon daemon) {
  return daemon == Daemon::kIbus ? Available("/usr/libexec/ibus-engine-libpinyin")
                                 : Fcitx5Available();
}

bool IbusSession::StartPinyin(Daemon daemon, std::string* error, bool candidate_window) {
  return daemon == Daemon::kIbus ? Start("libpinyin", error) : StartFcitx5(error, candidate_window);
}

}  // namespace xvfb
