// Driving a program of the runtime on the headless host: a script of steps that the host runs
// whenever the program waits for input (everything painted, nothing queued), and helpers to
// find the form's windows and to aim input at them.
//
// A step usually queues input; a step that only looks lets the program's time pass. Checks
// belong in the step after the input they are about, when the program has dealt with it.
// When the script is done the host reports that the display went away and the program ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/headless/headless_host.h"
#include "win32/win32.h"

namespace form_test {

constexpr unsigned kShift = static_cast<unsigned>(host::Modifier::kShift);
constexpr unsigned kCtrl = static_cast<unsigned>(host::Modifier::kCtrl);
constexpr unsigned kAlt = static_cast<unsigned>(host::Modifier::kAlt);

class Script {
 public:
  using Step = std::function<void(host::HeadlessHost&)>;

  Script& Then(Step step) {
    steps_->push_back(std::move(step));
    return *this;
  }
  // Runs on host: one step per wait of the tool, then the end.
  void Install(host::HeadlessHost& host) const {
    auto steps = steps_;
    auto next = std::make_shared<size_t>(0);
    host.SetDriver([steps, next](host::HeadlessHost& h) {
      if (*next >= steps->size()) return false;
      (*steps)[(*next)++](h);
      return true;
    });
  }

 private:
  std::shared_ptr<std::vector<Step>> steps_ = std::make_shared<std::vector<Step>>();
};

inline std::string ClassOf(HWND hwnd) {
  char name[64] = {};
  GetClassNameA(hwnd, name, static_cast<int>(sizeof name));
  return name;
}

// The form's main window (its class is the runtime's form class), or nullptr.
inline HWND MainWindow() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND hwnd, LPARAM param) CALLBACK -> BOOL {
        if (ClassOf(hwnd) == "VarneloForm") {
          *reinterpret_cast<HWND*>(param) = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

inline HWND UnitWindow(std::uint32_t id) {
  HWND main = MainWindow();
  return main ? GetDlgItem(main, static_cast<int>(id)) : nullptr;
}

// Visible top-level windows other than the main window: message boxes, menus.
inline std::vector<HWND> OtherWindows() {
  std::vector<HWND> found;
  EnumWindows(
      [](HWND hwnd, LPARAM param) CALLBACK -> BOOL {
        if (IsWindowVisible(hwnd) && ClassOf(hwnd) != "VarneloForm") {
          reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

inline std::string TextOf(HWND hwnd) {
  char text[1024] = {};
  int n = GetWindowTextA(hwnd, text, static_cast<int>(sizeof text));
  return std::string(text, n > 0 ? static_cast<size_t>(n) : 0);
}

// A point of hwnd's client area on the screen.
inline POINT OnScreen(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

inline void ClickAt(host::HeadlessHost& host, HWND hwnd, int x, int y) {
  POINT p = OnScreen(hwnd, x, y);
  host.Click(p.x, p.y);
}

// The centre of a control, in its own client coordinates.
inline POINT Centre(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline void ClickCentre(host::HeadlessHost& host, HWND hwnd) {
  POINT c = Centre(hwnd);
  ClickAt(host, hwnd, c.x, c.y);
}

// The rectangle of a control in its parent's client coordinates.
inline RECT InParent(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace form_test
