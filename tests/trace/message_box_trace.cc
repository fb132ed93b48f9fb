// MessageBoxA's modality as the tool uses it: with no owner and MB_TASKMODAL (the Query box),
// and with the main window as owner (application-modal). While the box runs, a timer of the
// main window reads which windows are enabled, which is active and where the focus is, then
// closes the box; after it returns, the same again and the box's answer.
#include <string>

#include "trace.h"

namespace {

HWND tool = nullptr;
HWND other = nullptr;
HWND child = nullptr;
std::string close_with;
std::string case_name;

std::string Who(HWND hwnd) {
  if (hwnd == nullptr) return "none";
  if (hwnd == tool) return "tool";
  if (hwnd == other) return "other";
  if (hwnd == child) return "child";
  // Class names are compared without case, so they are shown in capitals.
  char name[64] = {};
  GetClassNameA(hwnd, name, static_cast<int>(sizeof name));
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  HWND root = GetAncestor(hwnd, GA_ROOT);
  if (root != hwnd) {
    char root_name[64] = {};
    GetClassNameA(root, root_name, static_cast<int>(sizeof root_name));
    return std::string(name) + " in " + root_name;
  }
  return name;
}

std::string Enabled() {
  return trace::Format("enabled tool %d other %d child %d", IsWindowEnabled(tool) ? 1 : 0,
                       IsWindowEnabled(other) ? 1 : 0, IsWindowEnabled(child) ? 1 : 0);
}

void CALLBACK WhileOpen(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  KillTimer(hwnd, id);
  HWND box = GetActiveWindow();
  trace::Line(case_name + " / while open",
              Enabled() + " active " + Who(box) + " focus " + Who(GetFocus()) +
                  trace::Format(" box owner %s", Who(GetWindow(box, GW_OWNER)).c_str()));
  if (close_with == "close") {
    PostMessageA(box, WM_CLOSE, 0, 0);
  } else {
    // Posted, as a keyboard's are: the box's own loop reads dialog keys from its queue.
    const WPARAM vk = close_with == "escape" ? VK_ESCAPE : VK_RETURN;
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(static_cast<UINT>(vk), MAPVK_VK_TO_VSC));
    PostMessageA(GetFocus(), WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageA(GetFocus(), WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u) | (scan << 16));
  }
}

LRESULT CALLBACK ToolProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

void RunBox(const char* name, HWND owner, UINT style, const char* how) {
  SetActiveWindow(tool);
  SetFocus(child);
  trace::Settle();
  close_with = how;
  case_name = name;
  SetTimer(tool, 1, 200, WhileOpen);
  trace::Line(trace::Format("%s / before", name),
              Enabled() + " active " + Who(GetActiveWindow()) + " focus " + Who(GetFocus()));
  const int answer = MessageBoxA(owner, "QQ 000000000", "详情", style);
  trace::Line(trace::Format("%s / after", name), trace::Format("answer %d ", answer) + Enabled() +
                                                     " active " + Who(GetActiveWindow()) +
                                                     " focus " + Who(GetFocus()));
  trace::Settle();
  trace::Line(trace::Format("%s / settled", name),
              Enabled() + " active " + Who(GetActiveWindow()) + " focus " + Who(GetFocus()));
}

}  // namespace

void trace::Run() {
  tool = CreateToolWindow("TraceBoxOwner", ToolProc);
  other = CreateWindowExA(0, "TraceBoxOwner", "other", kToolStyle, 900, 500, 300, 200, nullptr,
                          nullptr, GetModuleHandleA(nullptr), nullptr);
  child = CreateWindowExA(kFieldExStyle, "EDIT", "", kFieldStyle, 120, 112, 400, 32, tool, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
  ShowWindow(other, SW_SHOWNOACTIVATE);
  ShowTool(tool);
  RunBox("task-modal, no owner, Enter", nullptr, MB_OK | MB_TASKMODAL, "enter");
  RunBox("task-modal, no owner, close", nullptr, MB_OK | MB_TASKMODAL, "close");
  RunBox("owned by the tool, Enter", tool, MB_OK, "enter");
  RunBox("owned by the tool, Esc", tool, MB_OK, "escape");
  RunBox("owned, OK and Cancel, Esc", tool, MB_OKCANCEL, "escape");
  RunBox("no owner, application-modal, Enter", nullptr, MB_OK, "enter");
  DestroyWindow(other);
  DestroyWindow(tool);
}
