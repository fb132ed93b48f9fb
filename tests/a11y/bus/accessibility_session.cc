#include "a11y/bus/accessibility_session.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace a11y_bus {
namespace {

using namespace std::chrono_literals;

constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";

xvfb::CommandResult OnSessionBus(const std::vector<std::string>& call) {
  std::vector<std::string> argv = {"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                   "/org/a11y/bus"};
  argv.insert(argv.end(), call.begin(), call.end());
  return xvfb::Run(argv, "", 10s);
}

// The first `string "..."` of dbus-send's answer.
std::string FirstString(const std::string& output) {
  const std::string marker = "string \"";
  const std::size_t at = output.find(marker);
  if (at == std::string::npos) return {};
  const std::size_t from = at + marker.size();
  return output.substr(from, output.find('"', from) - from);
}

// Running, and not yet a zombie waiting for a parent that is not the test.
bool ProcessRuns(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (pid <= 0 || !std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> out;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...: the command may hold spaces and parentheses.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    pid_t ppid = 0;
    if (rest >> state >> ppid && ppid == parent) out.push_back(std::stoi(name));
  }
  return out;
}

}  // namespace

bool AccessibilitySession::Available() {
  return access(kLauncher, X_OK) == 0 && xvfb::OnPath("dbus-daemon") && xvfb::OnPath("dbus-send");
}

bool AccessibilitySession::Start(std::string* error, bool with_launcher) {
  session_ = std::make_unique<xvfb::IbusSession>();
  if (!session_->StartBus(error)) return false;
  return !with_launcher || StartLauncher(error);
}

bool AccessibilitySession::StartLauncher(std::string* error) {
  {
    // The launcher reads the desktop's accessibility setting through GSettings: in memory
    // here, so that it starts off and nothing of the machine's settings is touched.
    xvfb::ScopedEnv settings("GSETTINGS_BACKEND", "memory");
    launcher_ = std::make_unique<xvfb::Background>(std::vector<std::string>{kLauncher});
  }
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (OnSessionBus(
             {"org.freedesktop.DBus.Properties.Get", "string:org.a11y.Status", "string:IsEnabled"})
             .exit_code != 0) {
    if (std::chrono::steady_clock::now() > deadline || launcher_->Finished()) {
      *error = "at-spi-bus-launcher did not take its name on the session bus";
      return false;
    }
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

bool AccessibilitySession::SetEnabled(bool enabled, std::string* error) {
  const std::string value = enabled ? "variant:boolean:true" : "variant:boolean:false";
  const xvfb::CommandResult set = OnSessionBus(
      {"org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled", value});
  if (set.exit_code != 0) {
    *error = "the launcher refused IsEnabled: " + set.output;
    return false;
  }
  return true;
}

std::string AccessibilitySession::BusAddress() {
  return FirstString(OnSessionBus({"org.a11y.Bus.GetAddress"}).output);
}

bool AccessibilitySession::BusStarted() {
  return launcher_ != nullptr && !ChildrenOf(launcher_->pid()).empty();
}

AccessibilitySession::~AccessibilitySession() { Stop(); }

void AccessibilitySession::Stop() {
  if (BusStarted()) EndRegistry();
  // The launcher ends the accessibility bus it started; the session then ends its own bus.
  launcher_.reset();
  // The session's variables go back to what they were with it.
  session_.reset();
}

bool AccessibilitySession::EndRegistry() {
  // The registry was started by the accessibility bus and left to run on its own: it is
  // ended by the process id the bus knows it by.
  const xvfb::CommandResult owner = xvfb::Run(
      {"dbus-send", "--bus=" + BusAddress(), "--print-reply", "--dest=org.freedesktop.DBus",
       "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
       "string:org.a11y.atspi.Registry"},
      "", 5s);
  const std::size_t at = owner.output.find("uint32 ");
  if (owner.exit_code != 0 || at == std::string::npos) return false;
  const pid_t registry = static_cast<pid_t>(std::stol(owner.output.substr(at + 7)));
  kill(registry, SIGTERM);
  for (int i = 0; i < 100 && ProcessRuns(registry); ++i) std::this_thread::sleep_for(20ms);
  if (ProcessRuns(registry)) kill(registry, SIGKILL);
  return true;
}

}  // namespace a11y_bus
