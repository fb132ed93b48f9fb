// The text boundary on Windows: the runtime's GBK texts are converted with code page 936,
// whatever the system's ANSI code page is, and go to the Unicode calls. The windows are made
// Unicode windows (their classes registered, their procedures set and called, their messages
// taken and dispatched with the W calls), so the system EDIT keeps typed Chinese and the
// clipboard's CF_UNICODETEXT as they are, on every code page. Texts read back become GBK
// again with code page 936.
#include <climits>
#include <cstring>
#include <string>

#include "system_text.h"
#include "wide_text.h"

namespace varnelo::runtime {
namespace {

constexpr UINT kGbk = 936;

std::wstring Wide(const char* text) { return text == nullptr ? std::wstring() : WideFromGbk(text); }

// Class names are ASCII: the same in every code page.
std::wstring ClassName(const char* name) { return Wide(name); }

}  // namespace

std::wstring WideFromGbk(std::string_view gbk) {
  if (gbk.empty() || gbk.size() > static_cast<size_t>(INT_MAX)) return std::wstring();
  const int length = static_cast<int>(gbk.size());
  const int count = MultiByteToWideChar(kGbk, 0, gbk.data(), length, nullptr, 0);
  if (count <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(kGbk, 0, gbk.data(), length, wide.data(), count);
  return wide;
}

std::string GbkFromWide(std::wstring_view wide) {
  if (wide.empty() || wide.size() > static_cast<size_t>(INT_MAX)) return std::string();
  const int length = static_cast<int>(wide.size());
  const int count = WideCharToMultiByte(kGbk, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return std::string();
  std::string gbk(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(kGbk, 0, wide.data(), length, gbk.data(), count, nullptr, nullptr);
  return gbk;
}

bool RegisterPrivateClass(const char* name, WNDPROC proc, UINT style) {
  const std::wstring class_name = ClassName(name);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  // IDC_ARROW is an integer identifier, the same for both character sets.
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = nullptr;
  wc.lpszClassName = class_name.c_str();
  return RegisterClassExW(&wc) != 0;
}

void UnregisterPrivateClass(const char* name) {
  UnregisterClassW(ClassName(name).c_str(), GetModuleHandleW(nullptr));
}

HWND CreateTextWindow(DWORD ex_style, const char* class_name, const char* text, DWORD style, int x,
                      int y, int width, int height, HWND parent, HMENU menu, void* param) {
  return CreateWindowExW(ex_style, ClassName(class_name).c_str(), Wide(text).c_str(), style, x, y,
                         width, height, parent, menu, GetModuleHandleW(nullptr), param);
}

std::string WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return std::string();
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return GbkFromWide(text);
}

void* CreationParam(LPARAM lparam) {
  return reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams;
}

LRESULT DefaultWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

WNDPROC ReplaceWindowProc(HWND hwnd, WNDPROC proc) {
  return reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
}

LRESULT CallReplacedProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return CallWindowProcW(proc, hwnd, msg, wparam, lparam);
}

BOOL TakeMessage(MSG* msg) { return GetMessageW(msg, nullptr, 0, 0); }

void DispatchTakenMessage(const MSG* msg) { DispatchMessageW(msg); }

int DrawGbkText(HDC dc, const std::string& text, RECT* rect, UINT format) {
  const std::wstring wide = WideFromGbk(text);
  return DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), rect, format);
}

HFONT CreateRecordFont(const LOGFONTA& record) {
  LOGFONTW font{};
  font.lfHeight = record.lfHeight;
  font.lfWidth = record.lfWidth;
  font.lfEscapement = record.lfEscapement;
  font.lfOrientation = record.lfOrientation;
  font.lfWeight = record.lfWeight;
  font.lfItalic = record.lfItalic;
  font.lfUnderline = record.lfUnderline;
  font.lfStrikeOut = record.lfStrikeOut;
  font.lfCharSet = record.lfCharSet;
  font.lfOutPrecision = record.lfOutPrecision;
  font.lfClipPrecision = record.lfClipPrecision;
  font.lfQuality = record.lfQuality;
  font.lfPitchAndFamily = record.lfPitchAndFamily;
  const std::wstring face =
      WideFromGbk(std::string_view(record.lfFaceName, strnlen(record.lfFaceName, LF_FACESIZE)));
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

BYTE GuiFontCharSet(BYTE /*stock_charset*/) { return GB2312_CHARSET; }

int GbkMessageBox(HWND owner, const char* text, const char* caption, UINT style) {
  return MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), style);
}

}  // namespace varnelo::runtime
