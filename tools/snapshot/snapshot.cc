// snapshot: runs the real tool on the headless host at a chosen screen size and scale, plays
// a list of steps, and writes a PNG of the screen (or of the main window alone).
//
//   snapshot [--screen WxH] [--dpi N] [--window] --out FILE.png [STEP...]
//
// --dpi gives the desktop's scale (96 is 1x, 192 is 2x); click coordinates are then in the
// window's pixels at that scale.
//
// Steps, played in order, each once the tool waits for input:
//   key:NAME        a key press; NAME is Tab, Enter, Esc, Space, Backspace, Delete, Left,
//                   Right, Up, Down, Home, End, F1..F12, a letter or a digit, with any of
//                   the prefixes Shift+, Ctrl+, Alt+ (key:Shift+Tab, key:Alt+F4)
//   text:UTF8       text typed as the host's text input delivers it
//   click:X,Y       a left click at client coordinates of the main window
//   wait:MS         the tool's clock moves on (the caret blinks every 500 ms)
// The picture is taken after the last step, when everything is painted.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "headless_entry.h"
#include "win32/platform.h"
#include "win32/win32.h"

namespace {

struct Options {
  int screen_width = 1920;
  int screen_height = 1080;
  int dpi = 96;
  bool window_only = false;
  std::string out;
  std::vector<std::string> steps;
};

std::optional<int> KeyCode(std::string_view name) {
  struct Named {
    std::string_view name;
    int vk;
  };
  static constexpr Named kKeys[] = {
      {"Tab", VK_TAB},        {"Enter", VK_RETURN},  {"Esc", VK_ESCAPE}, {"Space", VK_SPACE},
      {"Backspace", VK_BACK}, {"Delete", VK_DELETE}, {"Left", VK_LEFT},  {"Right", VK_RIGHT},
      {"Up", VK_UP},          {"Down", VK_DOWN},     {"Home", VK_HOME},  {"End", VK_END},
  };
  for (const auto& k : kKeys) {
    if (k.name == name) return k.vk;
  }
  if (name.size() >= 2 && name[0] == 'F') {
    int n = std::atoi(std::string(name.substr(1)).c_str());
    if (n >= 1 && n <= 12) return VK_F1 + n - 1;
  }
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  return std::nullopt;
}

// Turns one step into what it does to the host; an error text for a step that cannot be read.
std::string AddStep(const std::string& step, std::vector<host::HeadlessHost::Driver>* out) {
  const size_t colon = step.find(':');
  if (colon == std::string::npos) return "a step is KIND:VALUE";
  const std::string kind = step.substr(0, colon);
  std::string value = step.substr(colon + 1);
  if (kind == "key") {
    unsigned mods = 0;
    for (;;) {
      if (value.rfind("Shift+", 0) == 0) {
        mods |= static_cast<unsigned>(host::Modifier::kShift);
        value.erase(0, 6);
      } else if (value.rfind("Ctrl+", 0) == 0) {
        mods |= static_cast<unsigned>(host::Modifier::kCtrl);
        value.erase(0, 5);
      } else if (value.rfind("Alt+", 0) == 0) {
        mods |= static_cast<unsigned>(host::Modifier::kAlt);
        value.erase(0, 4);
      } else {
        break;
      }
    }
    auto vk = KeyCode(value);
    if (!vk) return "unknown key \"" + value + "\"";
    out->push_back([vk = *vk, mods](host::HeadlessHost& h) {
      h.PressKey(vk, mods);
      return true;
    });
  } else if (kind == "text") {
    out->push_back([value](host::HeadlessHost& h) {
      h.TypeText(value);
      return true;
    });
  } else if (kind == "click") {
    int x = 0, y = 0;
    if (std::sscanf(value.c_str(), "%d,%d", &x, &y) != 2) return "a click is click:X,Y";
    out->push_back([x, y](host::HeadlessHost& h) {
      POINT p{x, y};
      ClientToScreen(varnelo::FindMainWindow(), &p);
      h.Click(p.x, p.y);
      return true;
    });
  } else if (kind == "wait") {
    int ms = std::atoi(value.c_str());
    if (ms < 0) return "a wait is wait:MILLISECONDS";
    out->push_back([ms](host::HeadlessHost& h) {
      h.AdvanceClock(static_cast<std::uint64_t>(ms));
      return true;
    });
  } else {
    return "unknown step kind \"" + kind + "\" (key, text, click, wait)";
  }
  return "";
}

int Usage(const char* problem) {
  std::fprintf(stderr,
               "snapshot: %s\nusage: snapshot [--screen WxH] [--dpi N] [--window] --out FILE.png "
               "[key:NAME|text:UTF8|click:X,Y|wait:MS ...]\n",
               problem);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--screen" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &options.screen_width, &options.screen_height) != 2 ||
          options.screen_width <= 0 || options.screen_height <= 0) {
        return Usage("--screen takes WIDTHxHEIGHT, e.g. 1366x768");
      }
    } else if (arg == "--dpi" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d", &options.dpi) != 1 || options.dpi < 96 ||
          options.dpi > 480) {
        return Usage("--dpi takes a scale from 96 (1x) to 480 (5x), e.g. 192");
      }
    } else if (arg == "--window") {
      options.window_only = true;
    } else if (arg == "--out" && i + 1 < argc) {
      options.out = argv[++i];
    } else if (arg.rfind("--", 0) == 0) {
      return Usage(("unknown option " + arg).c_str());
    } else {
      options.steps.push_back(arg);
    }
  }
  if (options.out.empty()) return Usage("--out FILE.png is required");

  std::vector<host::HeadlessHost::Driver> steps;
  for (const auto& step : options.steps) {
    std::string error = AddStep(step, &steps);
    if (!error.empty()) return Usage(("step " + step).append(": ").append(error).c_str());
  }

  std::string write_error;
  bool written = false;
  steps.push_back([&](host::HeadlessHost& h) {
    HWND main = varnelo::FindMainWindow();
    host::Image image = options.window_only && main != nullptr
                            ? h.CaptureWindow(PlatformHostWindow(main))
                            : h.CaptureScreen();
    written = image.WritePng(options.out, &write_error);
    return false;  // the picture is taken: the tool may end
  });

  host::HeadlessHost host(options.screen_width, options.screen_height);
  host.SetDpi(options.dpi);
  size_t next = 0;
  host.SetDriver([&](host::HeadlessHost& h) {
    if (next >= steps.size()) return false;
    return steps[next++](h);
  });
  varnelo::RunToolHeadless(host);
  if (!written) {
    std::fprintf(
        stderr, "snapshot: cannot write %s: %s\n", options.out.c_str(),
        write_error.empty() ? "the tool ended before the picture was taken" : write_error.c_str());
    return 1;
  }
  return 0;
}
