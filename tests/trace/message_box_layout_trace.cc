// MessageBoxA's layout as the tool's Query box has it (MB_OK, task-modal, its two-line text),
// at the program's DPI (trace.h): the box's DPI and frame, and its OK button's size and place
// above the client area's bottom. A timer of the tool's window reads the open box and closes
// it. The text's extent, and so the box's width and the button's horizontal place, follow
// from the message font alone and are left out.
#include <string>

#include "trace.h"

namespace {

// A window's class name in capitals: class names compare without case.
std::string ClassOf(HWND hwnd) {
  char name[64] = {};
  GetClassNameA(hwnd, name, static_cast<int>(sizeof name));
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return name;
}

BOOL CALLBACK FindButton(HWND hwnd, LPARAM param) {
  if (ClassOf(hwnd) == "BUTTON") {
    *reinterpret_cast<HWND*>(param) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// A child's rectangle in its parent's client coordinates.
RECT InParent(HWND child, HWND parent) {
  RECT r = {};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void CALLBACK ReadTheBox(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  KillTimer(hwnd, id);
  HWND box = GetActiveWindow();
  RECT outer = {};
  RECT client = {};
  GetWindowRect(box, &outer);
  GetClientRect(box, &client);
  POINT origin = {0, 0};
  ClientToScreen(box, &origin);
  HWND button = nullptr;
  EnumChildWindows(box, FindButton, reinterpret_cast<LPARAM>(&button));
  const RECT b = InParent(button, box);
  trace::Line("box", trace::Format("dpi %u frame left %ld top %ld right %ld bottom %ld",
                                   GetDpiForWindow(box), static_cast<long>(origin.x - outer.left),
                                   static_cast<long>(origin.y - outer.top),
                                   static_cast<long>(outer.right - origin.x - client.right),
                                   static_cast<long>(outer.bottom - origin.y - client.bottom)));
  trace::Line("box button", trace::Format("%ldx%ld, %ld from the client area's bottom",
                                          static_cast<long>(b.right - b.left),
                                          static_cast<long>(b.bottom - b.top),
                                          static_cast<long>(client.bottom - b.bottom)));
  PostMessageA(box, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK ToolProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace

void trace::Run() {
  HWND tool = CreateToolWindow("TraceBoxLayout", ToolProc);
  ShowTool(tool);
  SetTimer(tool, 1, 200, ReadTheBox);
  MessageBoxA(nullptr, "详情咨询\r\nQQ:000000000", "详情", MB_OK | MB_TASKMODAL);
  DestroyWindow(tool);
}
