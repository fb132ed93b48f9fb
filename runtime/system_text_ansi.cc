// The text boundary on our platform: its ANSI calls, whose code page is 936, take the
// runtime's GBK texts as they are.
#include "system_text.h"

namespace varnelo::runtime {

bool RegisterPrivateClass(const char* name, WNDPROC proc, UINT style) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = name;
  return RegisterClassExA(&wc) != 0;
}

void UnregisterPrivateClass(const char* name) { UnregisterClassA(name, GetModuleHandleA(nullptr)); }

HWND CreateTextWindow(DWORD ex_style, const char* class_name, const char* text, DWORD style, int x,
                      int y, int width, int height, HWND parent, HMENU menu, void* param) {
  return CreateWindowExA(ex_style, class_name, text, style, x, y, width, height, parent, menu,
                         GetModuleHandleA(nullptr), param);
}

std::string WindowText(HWND hwnd) {
  int length = GetWindowTextLengthA(hwnd);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int copied = GetWindowTextA(hwnd, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

void* CreationParam(LPARAM lparam) {
  return reinterpret_cast<const CREATESTRUCTA*>(lparam)->lpCreateParams;
}

LRESULT DefaultWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

WNDPROC ReplaceWindowProc(HWND hwnd, WNDPROC proc) {
  return reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
}

LRESULT CallReplacedProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return CallWindowProcA(proc, hwnd, msg, wparam, lparam);
}

BOOL TakeMessage(MSG* msg) { return GetMessageA(msg, nullptr, 0, 0); }

void DispatchTakenMessage(const MSG* msg) { DispatchMessageA(msg); }

int DrawGbkText(HDC dc, const std::string& text, RECT* rect, UINT format) {
  return DrawTextA(dc, text.c_str(), -1, rect, format);
}

HFONT CreateRecordFont(const LOGFONTA& record) { return CreateFontIndirectA(&record); }

BYTE GuiFontCharSet(BYTE stock_charset) { return stock_charset; }

int GbkMessageBox(HWND owner, const char* text, const char* caption, UINT style) {
  return MessageBoxA(owner, text, caption, style);
}

}  // namespace varnelo::runtime
