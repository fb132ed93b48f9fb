// accessible_report.exe: what the system's accessibility objects (oleacc) say about a
// top-level window of another program and its children, as a screen reader reads them, for the
// Wine tests of varnelo.exe (tests/wine). Finds the window by its title, waiting for it up to a
// limit, and prints a line for the window's frame (its OBJID_WINDOW object), one for its
// client area (OBJID_CLIENT) and one per child (its OBJID_CLIENT object), in z-order (top
// first):
//
//   child class=Edit role=42 state=0x00100004 name=车牌号码 description=- action=-
//
// role and state are get_accRole's and get_accState's numbers (-1 where the call fails); name,
// description and action (get_accDefaultAction) are printed as UTF-8, "-" where the object
// answers nothing, with spaces written as \s so that each field is one word. A line
// "<kind> class=<name> failed=<code>" stands for an object that cannot be had.
//
//   accessible_report.exe <title> [milliseconds to wait, default 10000] [press <class>]
// press: accDoDefaultAction on the first child of that class, after the report; prints
// "pressed hr=<code>".
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <oleacc.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "report_text.h"

namespace {

using report::ClassOf;
using report::Escaped;
using report::Utf8;

VARIANT Self() {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

// A string property: "-" where the object gives none.
template <typename Get>
std::string StringOf(Get get) {
  BSTR text = nullptr;
  const HRESULT hr = get(&text);
  if (FAILED(hr) || hr == S_FALSE || text == nullptr) {
    if (text != nullptr) SysFreeString(text);
    return "-";
  }
  std::string out = Escaped(Utf8(text), /*spaces=*/true);
  SysFreeString(text);
  return out;
}

long NumberOf(IAccessible* object, bool role) {
  VARIANT value;
  VariantInit(&value);
  const HRESULT hr =
      role ? object->get_accRole(Self(), &value) : object->get_accState(Self(), &value);
  const long out = SUCCEEDED(hr) && value.vt == VT_I4 ? value.lVal : -1;
  VariantClear(&value);
  return out;
}

void Report(const char* kind, HWND hwnd, LONG id) {
  IAccessible* object = nullptr;
  const HRESULT hr = AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(id), IID_IAccessible,
                                                reinterpret_cast<void**>(&object));
  if (FAILED(hr) || object == nullptr) {
    std::printf("%s class=%s failed=0x%08lx\n", kind, ClassOf(hwnd).c_str(),
                static_cast<unsigned long>(hr));
    return;
  }
  const VARIANT self = Self();
  std::printf("%s class=%s role=%ld state=0x%08lx name=%s description=%s action=%s\n", kind,
              ClassOf(hwnd).c_str(), NumberOf(object, true),
              static_cast<unsigned long>(NumberOf(object, false)),
              StringOf([&](BSTR* out) { return object->get_accName(self, out); }).c_str(),
              StringOf([&](BSTR* out) { return object->get_accDescription(self, out); }).c_str(),
              StringOf([&](BSTR* out) { return object->get_accDefaultAction(self, out); }).c_str());
  object->Release();
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2) {
    std::fprintf(stderr, "usage: accessible_report.exe <title> [milliseconds] [press <class>]\n");
    return 2;
  }
  _setmode(_fileno(stdout), _O_BINARY);  // lines end in LF alone, as the reader splits them
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const DWORD wait_ms = argc > 2 ? static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) : 10000;
  const DWORD start = GetTickCount();
  HWND hwnd = nullptr;
  while ((hwnd = FindWindowW(nullptr, argv[1])) == nullptr || !IsWindowVisible(hwnd)) {
    if (GetTickCount() - start > wait_ms) {
      std::fprintf(stderr, "accessible_report: no visible window titled %s\n",
                   Utf8(argv[1]).c_str());
      return 1;
    }
    Sleep(50);
  }
  Report("window", hwnd, OBJID_WINDOW);
  Report("client", hwnd, OBJID_CLIENT);
  for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    Report("child", child, OBJID_CLIENT);
  }
  if (argc > 4 && std::wcscmp(argv[3], L"press") == 0) {
    for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t name[256] = {};
      GetClassNameW(child, name, 256);
      if (_wcsicmp(name, argv[4]) != 0) continue;
      IAccessible* object = nullptr;
      HRESULT hr = AccessibleObjectFromWindow(child, static_cast<DWORD>(OBJID_CLIENT),
                                              IID_IAccessible, reinterpret_cast<void**>(&object));
      if (SUCCEEDED(hr) && object != nullptr) {
        hr = object->accDoDefaultAction(Self());
        object->Release();
      }
      std::printf("pressed hr=0x%08lx\n", static_cast<unsigned long>(hr));
      break;
    }
  }
  CoUninitialize();
  return 0;
}
