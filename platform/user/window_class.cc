// Window classes: registration, lookup by name or atom, the class long values, and the class
// name of a window.
//
// Classes live in one namespace per process: the instance handle given at registration is
// kept and reported but does not separate classes, since this program has one module.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "user/window.h"

namespace user {

// Keeps the registered window classes in one list in the shared user state and reads or changes
// them on request. Registration, removal and class information find a class by name or atom
// through FindClass, while the calls that take a window handle reach it through the window's cls
// pointer. A unique_ptr owns each class, so its address holds while the list grows and windows can
// keep raw pointers to it. For that reason window_count has to be back at zero before
// UnregisterClassA frees a class.
WindowClass* FindClass(LPCSTR name) {
  if (name == nullptr) {
    return nullptr;
  }
  UserState& s = State();
  // A name whose value fits in 16 bits is an atom, not a pointer, so this test must come before
  // the string is read.
  if (IS_INTRESOURCE(name)) {
    ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    for (auto& c : s.classes) {
      if (c->atom == atom) {
        return c.get();
      }
    }
    return nullptr;
  }
  for (auto& c : s.classes) {
    // Class names match without regard to case: "Edit" finds a class registered as "EDIT".
    if (strcasecmp(c->name.c_str(), name) == 0) {
      return c.get();
    }
  }
  return nullptr;
}

}  // namespace user

using user::State;
using user::Window;
using user::WindowClass;

// Checks everything before it changes any state, so a failed call leaves the class list and the
// atom counter as they were. It returns the new atom, or 0 with the last error set.
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXA) || wc->lpszClassName == nullptr ||
      wc->lpfnWndProc == nullptr || wc->cbWndExtra < 0 || wc->cbClsExtra < 0 ||
      (!IS_INTRESOURCE(wc->lpszClassName) && wc->lpszClassName[0] == '\0')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (IS_INTRESOURCE(wc->lpszClassName)) {
    // Registering by atom needs an atom table the program could have filled; there is none.
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The lookup ignores case, so a name that differs from a registered one only in case is refused
  // as well.
  if (user::FindClass(wc->lpszClassName) != nullptr) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto& s = State();
  auto c = std::make_unique<WindowClass>();
  c->name = wc->lpszClassName;
  // Atoms are handed out in order from 0xC000: the first class gets 0xC000, the next 0xC001.
  c->atom = s.next_atom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->cls_extra = wc->cbClsExtra;
  c->wnd_extra = wc->cbWndExtra;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->icon_small = wc->hIconSm;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  // A string menu name is copied, so the caller may free its own. menu_name then points into
  // menu_name_text, which must not change afterwards or the pointer would dangle. Null and integer
  // resources are stored as they are.
  if (wc->lpszMenuName != nullptr && !IS_INTRESOURCE(wc->lpszMenuName)) {
    c->menu_name_text = wc->lpszMenuName;
    c->menu_name = c->menu_name_text.c_str();
  } else {
    c->menu_name = wc->lpszMenuName;
  }
  c->extra.assign(static_cast<std::size_t>(wc->cbClsExtra), 0);
  ATOM atom = c->atom;
  s.classes.push_back(std::move(c));
  return atom;
}

BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE) {
  WindowClass* c = user::FindClass(class_name);
  if (c == nullptr) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Live windows hold a raw cls pointer, which erasing the class would leave dangling.
  if (c->window_count > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  auto& classes = State().classes;
  classes.erase(std::remove_if(classes.begin(), classes.end(),
                               [c](const std::unique_ptr<WindowClass>& p) { return p.get() == c; }),
                classes.end());
  return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR class_name, WNDCLASSEXA* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WindowClass* c = user::FindClass(class_name);
  if (c == nullptr) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  wc->cbSize = sizeof(WNDCLASSEXA);
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->cls_extra;
  wc->cbWndExtra = c->wnd_extra;
  // A class registered without an instance reports the one the caller passed in.
  wc->hInstance = c->instance ? c->instance : instance;
  wc->hIcon = c->icon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  wc->lpszMenuName = c->menu_name;
  // A caller that asked by atom has no string of its own, so it gets the class's; that pointer is
  // good only while the class stays registered.
  wc->lpszClassName = IS_INTRESOURCE(class_name) ? c->name.c_str() : class_name;
  wc->hIconSm = c->icon_small;
  // Windows answers with the atom as a BOOL.
  return static_cast<BOOL>(c->atom);
}

int GetClassNameA(HWND hwnd, LPSTR class_name, int max_count) {
  Window* w = user::FromHandle(hwnd);
  if (w == nullptr) {
    return 0;
  }
  if (class_name == nullptr || max_count <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::string& name = w->cls->name;
  // One byte is kept for the terminator: with max_count 4, "Button" comes back as "But" and the
  // result is 3.
  std::size_t n = std::min(name.size(), static_cast<std::size_t>(max_count - 1));
  std::memcpy(class_name, name.data(), n);
  class_name[n] = '\0';
  return static_cast<int>(n);
}

namespace {

// The whole value has to fit: with 12 extra bytes and an 8-byte value, index 4 is the last
// accepted and 5 is refused.
bool ExtraRange(const WindowClass* c, int index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) + size <= c->extra.size();
}

}  // namespace

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  Window* w = user::FromHandle(hwnd);
  if (w == nullptr) {
    return 0;
  }
  WindowClass* c = w->cls;
  switch (index) {
    case GCLP_MENUNAME:
      return reinterpret_cast<ULONG_PTR>(c->menu_name);
    case GCLP_HBRBACKGROUND:
      return reinterpret_cast<ULONG_PTR>(c->background);
    case GCLP_HCURSOR:
      return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCLP_HICON:
      return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCLP_HICONSM:
      return reinterpret_cast<ULONG_PTR>(c->icon_small);
    case GCLP_HMODULE:
      return reinterpret_cast<ULONG_PTR>(c->instance);
    case GCL_CBWNDEXTRA:
      return static_cast<ULONG_PTR>(c->wnd_extra);
    case GCL_CBCLSEXTRA:
      return static_cast<ULONG_PTR>(c->cls_extra);
    case GCLP_WNDPROC:
      return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE:
      return c->style;
    default:
      if (ExtraRange(c, index, sizeof(ULONG_PTR))) {
        ULONG_PTR v;
        // The index is a byte offset and need not be aligned, hence memcpy instead of a pointer
        // cast.
        std::memcpy(&v, c->extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

// Changes the class shared by all its windows and returns the previous value. The menu name and
// the class extra size have no case here, so their negative indexes end in ERROR_INVALID_INDEX.
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Window* w = user::FromHandle(hwnd);
  if (w == nullptr) {
    return 0;
  }
  WindowClass* c = w->cls;
  // Read before the switch overwrites it; the same index numbers serve both calls.
  ULONG_PTR old = GetClassLongPtrA(hwnd, index);
  switch (index) {
    case GCLP_HBRBACKGROUND:
      c->background = reinterpret_cast<HBRUSH>(value);
      break;
    case GCLP_HCURSOR:
      c->cursor = reinterpret_cast<HCURSOR>(value);
      break;
    case GCLP_HICON:
      c->icon = reinterpret_cast<HICON>(value);
      break;
    case GCLP_HICONSM:
      c->icon_small = reinterpret_cast<HICON>(value);
      break;
    case GCLP_HMODULE:
      c->instance = reinterpret_cast<HINSTANCE>(value);
      break;
    case GCLP_WNDPROC:
      if (value == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      // CreateWindowExA copies the procedure into each window, so this reaches only windows
      // created later.
      c->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GCL_STYLE:
      c->style = static_cast<UINT>(value);
      break;
    case GCL_CBWNDEXTRA:
      // Windows already created keep their extra bytes; new ones get the new size.
      if (value < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      c->wnd_extra = static_cast<int>(value);
      break;
    default:
      if (ExtraRange(c, index, sizeof(LONG_PTR))) {
        std::memcpy(c->extra.data() + index, &value, sizeof value);
        break;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
  return old;
}
