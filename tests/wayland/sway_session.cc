// sway on a private runtime folder, fcitx5 on it, and the clients that drive and read it.

#include "sway_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace wayland_test {
namespace {

using namespace std::chrono_literals;

// The first number after `key` in text from `from` on; false when there is none.
bool NumberAfter(const std::string& text, const std::string& key, std::size_t from, int* value) {
  // The search isn't bounded to one JSON object: it takes the first `key` at or after `from`, so
  // the caller must start it inside the right one. In `"x": 12, "y": 5`, the key `"x": ` yields
  // 12, since atoi stops at the comma.
  const std::size_t at = text.find(key, from);
  if (at == std::string::npos) return false;
  *value = std::atoi(text.c_str() + at + key.size());
  return true;
}

}  // namespace

// fcitx5 is a client of sway, so it goes first, and both are gone before their folder is removed.
SwaySession::~SwaySession() {
  fcitx5_.reset();
  sway_.reset();
  // Newest first, so when a name was set more than once, its oldest saved value is put back last
  // and wins.
  for (auto it = saved_env_.rbegin(); it != saved_env_.rend(); ++it) {
    if (it->second) {
      setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      unsetenv(it->first.c_str());
    }
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

// Gives the reason for the first thing found missing, or an empty string when the session can be
// started.
std::string SwaySession::Unavailable() {
  for (const char* program : {"sway", "swaymsg", "wtype", "grim", "fcitx5"}) {
    if (!xvfb::OnPath(program)) {
      return std::string(program) +
             " is not installed (make test installs sway, wtype, grim and fcitx5)";
    }
  }
  if (access("/usr/lib/x86_64-linux-gnu/fcitx5/libwaylandim.so", R_OK) != 0 ||
      access("/usr/lib/x86_64-linux-gnu/fcitx5/libpinyin.so", R_OK) != 0) {
    return "fcitx5's Wayland frontend or its pinyin is missing (make test installs fcitx5 and "
           "fcitx5-chinese-addons)";
  }
  // Only root needs setpriv, because AsUser leaves the command alone for anyone else.
  if (getuid() == 0 && !xvfb::OnPath("setpriv")) return "setpriv is not installed";
  return "";
}

void SwaySession::SetEnv(const char* name, const char* value) {
  const char* old = std::getenv(name);
  // The old value is copied before setenv or unsetenv can invalidate the pointer; nullopt records
  // that the variable was not set at all.
  saved_env_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

std::vector<std::string> SwaySession::AsUser(std::vector<std::string> argv) const {
  if (getuid() != 0) return argv;
  std::vector<std::string> as = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  as.insert(as.end(), argv.begin(), argv.end());
  return as;
}

// On false, `error` says why, and whatever was already made or started stays until the destructor
// clears it up.
bool SwaySession::Start(int width, int height, std::string* error, InputMethod input_method) {
  char folder[] = "/tmp/varnelo-sway-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    *error = std::string("cannot make a folder for the session: ") + std::strerror(errno);
    return false;
  }
  // Kept at once, so that the destructor removes the folder even if a later step fails.
  folder_ = folder;
  runtime_ = folder_ + "/runtime";
  const std::string home = folder_ + "/home";
  const std::string config = folder_ + "/sway.config";
  if (mkdir(runtime_.c_str(), 0700) != 0 || mkdir(home.c_str(), 0700) != 0) {
    *error = std::string("cannot prepare the session's folder: ") + std::strerror(errno);
    return false;
  }
  // No frames of sway's: the window draws its own; no Xwayland.
  std::ofstream(config) << "output HEADLESS-1 resolution " << width << "x" << height
                        << " position 0 0\n"
                        << "xwayland disable\ndefault_border none\n"
                        << "default_floating_border none\n";
  if (getuid() == 0) {
    // sway's user owns its runtime folder; the folder above it only needs to be passable.
    chmod(folder_.c_str(), 0755);
    chmod(config.c_str(), 0644);
    // The owner has to match the user and group that AsUser switches to, or sway could not write
    // to its 0700 folders.
    if (chown(runtime_.c_str(), 65534, 65534) != 0 || chown(home.c_str(), 65534, 65534) != 0) {
      *error = std::string("cannot give the session's folders to nobody: ") + std::strerror(errno);
      return false;
    }
  }
  // These variables go through env, so they reach sway alone and not this process. The headless
  // backend and pixman renderer need neither a screen nor a GPU.
  sway_ = std::make_unique<xvfb::Background>(
      AsUser({"env", "HOME=" + home, "XDG_RUNTIME_DIR=" + runtime_, "WLR_BACKENDS=headless",
              "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman", "sway", "-c", config}),
      "", xvfb::ErrorOutput::kDiscarded);
  std::string socket;
  // Up to 200 rounds of 50 ms, about 10 seconds, cut short if sway exits. The socket, such as
  // wayland-1, has a wayland-1.lock beside it, which is skipped.
  for (int i = 0; i < 200 && socket.empty(); ++i) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(runtime_, ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) socket = name;
    }
    if (sway_->Finished()) break;
    if (socket.empty()) std::this_thread::sleep_for(50ms);
  }
  if (socket.empty()) {
    *error = "sway did not come up";
    return false;
  }
  // Set for the whole process, so that clients started from here on inherit them. WAYLAND_DISPLAY
  // is a bare name that is looked up in XDG_RUNTIME_DIR, so the two belong together.
  SetEnv("DISPLAY", nullptr);
  SetEnv("XDG_RUNTIME_DIR", runtime_.c_str());
  SetEnv("WAYLAND_DISPLAY", socket.c_str());
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(runtime_, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("sway-ipc.", 0) == 0) SetEnv("SWAYSOCK", entry.path().c_str());
  }

  if (input_method == InputMethod::kNone) return true;
  // fcitx5 with pinyin as its one input method, speaking only to the compositor.
  const std::string fcitx_home = folder_ + "/fcitx5";
  std::filesystem::create_directories(fcitx_home + "/config/fcitx5");
  std::ofstream(fcitx_home + "/config/fcitx5/profile")
      << "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=pinyin\n\n"
         "[Groups/0/Items/0]\nName=pinyin\nLayout=\n\n[GroupOrder]\n0=Default\n";
  // The shell's exec leaves fcitx5 itself as the process being held, and 2>&1 puts its log in the
  // output that is searched below.
  fcitx5_ = std::make_unique<xvfb::Background>(std::vector<std::string>{
      "env", "HOME=" + fcitx_home, "XDG_CONFIG_HOME=" + fcitx_home + "/config",
      "XDG_DATA_HOME=" + fcitx_home + "/data", "DBUS_SESSION_BUS_ADDRESS=disabled:", "sh", "-c",
      "exec fcitx5 --disable=classicui,kimpanel,notificationitem,xim,xcb,ibusfrontend,"
      "fcitx4frontend,dbusfrontend,notifications 2>&1"});
  // Only pinyin is waited for; waylandim is looked up once, in what has been printed by then.
  if (!fcitx5_->WaitForOutput("Loaded addon pinyin", 30s) ||
      fcitx5_->Output().find("Loaded addon waylandim") == std::string::npos) {
    *error = "fcitx5 did not come up on sway: " + fcitx5_->Output();
    return false;
  }
  return true;
}

// Searches the tree as plain text. The closing quote makes the title match whole, so "a" does not
// find "ab". `view` is written only on success.
bool SwaySession::Shown(const std::string& title, View* view) {
  const std::string tree = xvfb::Run({"swaymsg", "-r", "-t", "get_tree"}).output;
  const std::size_t name = tree.find("\"name\": \"" + title + "\"");
  if (name == std::string::npos) return false;
  // The node's rectangle comes before its name.
  const std::size_t rect = tree.rfind("\"rect\": {", name);
  if (rect == std::string::npos) return false;
  View found;
  if (!NumberAfter(tree, "\"x\": ", rect, &found.x) ||
      !NumberAfter(tree, "\"y\": ", rect, &found.y) ||
      !NumberAfter(tree, "\"width\": ", rect, &found.width) ||
      !NumberAfter(tree, "\"height\": ", rect, &found.height) || found.width <= 0) {
    return false;
  }
  *view = found;
  return true;
}

// Looks at least once, then every 100 ms until 20 seconds have passed.
bool SwaySession::WaitForView(const std::string& title, View* view) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!Shown(title, view)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

// Waits 20 ms between keystrokes. True means that wtype succeeded, not that the window has handled
// the text yet.
bool SwaySession::Type(const std::string& text) {
  return xvfb::Run({"wtype", "-d", "20", text}).exit_code == 0;
}

bool SwaySession::Key(const std::string& name) {
  return xvfb::Run({"wtype", "-k", name}).exit_code == 0;
}

bool SwaySession::Command(const std::string& command) {
  return xvfb::Run({"swaymsg", command}).exit_code == 0;
}

// An empty `output` captures all outputs together. On failure the image returned is empty and
// `error` is set.
host::Image SwaySession::Screenshot(std::string* error, const std::string& output) {
  host::Image image;
  const std::string png = folder_ + "/shot.png";
  std::vector<std::string> argv = {"grim", "-t", "png"};
  if (!output.empty()) argv.insert(argv.end(), {"-o", output});
  argv.push_back(png);
  xvfb::CommandResult shot = xvfb::Run(argv);
  if (shot.exit_code != 0) {
    *error = "grim failed (" + std::to_string(shot.exit_code) + ")";
    return image;
  }
  if (!host::Image::ReadPng(png, &image, error)) image = host::Image();
  std::filesystem::remove(png);
  // Makes each pixel opaque, so 0x00112233 becomes 0xFF112233 and alpha cannot affect a
  // comparison.
  for (std::uint32_t& pixel : image.pixels) pixel |= 0xFF000000u;
  return image;
}

}  // namespace wayland_test
