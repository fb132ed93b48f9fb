// The order of the messages the tool's window gets as it is created, shown, activated (and
// loses activation to another window of the program and gets it back), and destroyed. Only
// the messages a program acts on in these steps are listed; painting, icons, input-method
// and non-client hit-testing messages are left out, their order among the others being the
// window system's own business.
#include <string>

#include "trace.h"

namespace {

std::string log;

bool Logged(UINT msg) {
  switch (msg) {
    case WM_GETMINMAXINFO:
    case WM_NCCREATE:
    case WM_NCCALCSIZE:
    case WM_CREATE:
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_CLOSE:
    case WM_DESTROY:
    case WM_NCDESTROY:
    case WM_PARENTNOTIFY:
    case WM_COMMAND:
      return true;
    default:
      return false;
  }
}

// The detail of a message that says what it means here: WM_ACTIVATE's state, which window
// the focus comes from, whether WM_SHOWWINDOW shows.
std::string Detail(HWND hwnd, UINT msg, WPARAM wparam) {
  switch (msg) {
    case WM_ACTIVATE:
      return trace::Format("(%u)", static_cast<unsigned>(LOWORD(wparam)));
    case WM_NCACTIVATE:
    case WM_SHOWWINDOW:
    case WM_ACTIVATEAPP:
    case WM_ENABLE:
      return trace::Format("(%u)", wparam != 0 ? 1u : 0u);
    case WM_PARENTNOTIFY:
      return trace::Format("(%s)", trace::MessageName(LOWORD(wparam)).c_str());
    default:
      (void)hwnd;
      return "";
  }
}

void Note(const char* who, UINT msg, WPARAM wparam, HWND hwnd) {
  if (!Logged(msg)) return;
  if (!log.empty()) log += ' ';
  log += who;
  log += '.';
  log += trace::MessageName(msg) + Detail(hwnd, msg, wparam);
}

LRESULT CALLBACK ToolProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Note("tool", msg, wparam, hwnd);
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK OtherProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Note("other", msg, wparam, hwnd);
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

void Step(const char* name) {
  trace::Line(name, log.empty() ? "(none)" : log);
  log.clear();
}

std::string Who(HWND hwnd, HWND tool, HWND other) {
  if (hwnd == nullptr) return "none";
  if (hwnd == tool) return "tool";
  if (hwnd == other) return "other";
  return "another";
}

}  // namespace

void trace::Run() {
  HWND tool = CreateToolWindow("TraceTool", ToolProc);
  Step("create");
  HWND other = CreateWindowExA(0, "TraceTool", "other", kToolStyle, 100, 100, 300, 200, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  log.clear();
  SetWindowLongPtrA(other, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OtherProc));

  ShowWindow(tool, SW_SHOWNORMAL);
  Step("show");
  UpdateWindow(tool);
  Settle();
  Step("show settled");
  Line("after show",
       Format("active %s focus %s foreground %s", Who(GetActiveWindow(), tool, other).c_str(),
              Who(GetFocus(), tool, other).c_str(),
              Who(GetForegroundWindow(), tool, other).c_str()));

  ShowWindow(other, SW_SHOWNORMAL);
  Settle();
  Step("show other");
  Line("after show other", Format("active %s focus %s", Who(GetActiveWindow(), tool, other).c_str(),
                                  Who(GetFocus(), tool, other).c_str()));

  SetActiveWindow(tool);
  Settle();
  Step("activate tool");
  Line("after activate tool",
       Format("active %s focus %s", Who(GetActiveWindow(), tool, other).c_str(),
              Who(GetFocus(), tool, other).c_str()));

  DestroyWindow(other);
  Settle();
  Step("destroy other (inactive)");

  SetActiveWindow(tool);
  SendMessageA(tool, WM_CLOSE, 0, 0);
  Step("close");
  Line("after close", Format("window %d active %s", IsWindow(tool) ? 1 : 0,
                             Who(GetActiveWindow(), tool, other).c_str()));
  Settle();
}
