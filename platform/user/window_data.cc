// A window's own values: Get/SetWindowLongPtrA (procedure, styles with WM_STYLECHANGING and
// WM_STYLECHANGED, identifier, user data, owner, extra bytes), the 32-bit forms, and the
// window text calls, which go through WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH.
#include <cstring>

#include "user/window.h"

using user::Peek;
using user::Send;
using user::Window;

namespace {

// Reads and writes the values stored in one window, chosen by index: negative indexes name fields,
// and the others are byte offsets into the window's extra bytes. The 32-bit calls screen the index
// first, handle extra bytes themselves and pass the fields on to the pointer-sized calls. Style
// changes and window text involve the window procedure through Send, which may destroy the window,
// so SetStyle looks it up again by handle before it touches it. The other values change without
// any message.
bool ExtraRange(const Window* w, int index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) + size <= w->extra.size();
}

// Lets the procedure see and edit a style change, stores the result, then reports it. The first
// lookup is used unchecked, so the caller must have verified hwnd, as SetWindowLongPtrA does.
LONG_PTR SetStyle(HWND hwnd, int index, DWORD value) {
  Window* w = Peek(hwnd);
  DWORD old = index == GWL_STYLE ? w->style : w->ex_style;
  STYLESTRUCT ss{old, value};
  Send(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
  w = Peek(hwnd);
  // WM_STYLECHANGING may have destroyed the window; there is nothing left to store into, but the
  // old style is still the answer.
  if (w == nullptr) {
    return static_cast<LONG_PTR>(old);
  }
  // Taken from the structure and not from value, because the procedure may have rewritten styleNew
  // while handling WM_STYLECHANGING.
  DWORD now = ss.styleNew;
  if (index == GWL_STYLE) {
    // Whether a window is a child is fixed when it is created.
    now = (now & ~WS_CHILD) | (w->style & WS_CHILD);
    w->style = now;
  } else {
    // Topmost changes go through SetWindowPos.
    now = (now & ~WS_EX_TOPMOST) | (w->ex_style & WS_EX_TOPMOST);
    w->ex_style = now;
  }
  // WM_STYLECHANGED has to report what was stored, which can differ from the request in the bits
  // held fixed above.
  ss.styleNew = now;
  Send(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
  return static_cast<LONG_PTR>(old);
}

}  // namespace

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  Window* w = user::FromHandle(hwnd);
  if (w == nullptr) {
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      if (w->parent != nullptr) {
        return reinterpret_cast<LONG_PTR>(w->parent->handle);
      }
      // A top-level window has no parent, so this index answers with its owner, or 0 when it has
      // none.
      return w->owner ? reinterpret_cast<LONG_PTR>(w->owner->handle) : 0;
    case GWLP_ID:
      return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE:
      // The cast through LONG sign-extends on 64-bit: a style of 0x80000000 (WS_POPUP) reads as
      // 0xFFFFFFFF80000000.
      return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->ex_style));
    case GWLP_USERDATA:
      return w->user_data;
    default:
      if (ExtraRange(w, index, sizeof(LONG_PTR))) {
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Window* w = user::FromHandleNotDesktop(hwnd);
  if (w == nullptr) {
    return 0;
  }
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      if (value == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT: {
      old = GetWindowLongPtrA(hwnd, GWLP_HWNDPARENT);
      if (w->parent != nullptr) {
        return old;  // a child's parent changes through SetParent
      }
      Window* owner = value ? user::FromHandle(reinterpret_cast<HWND>(value)) : nullptr;
      // A null value clears the owner, whereas a handle that names no live window is an error and
      // leaves the owner alone.
      if (value != 0 && owner == nullptr) {
        return 0;
      }
      // Owners are top-level windows, so a handle to a child stands for the top-level window
      // containing it.
      owner = owner ? user::Root(owner) : nullptr;
      // Tested after Root, so naming one of the window's own descendants is refused too.
      if (owner == w) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      // The desktop counts as no owner, as in CreateWindowExA.
      w->owner = owner && !owner->desktop ? owner : nullptr;
      return old;
    }
    case GWLP_ID:
      old = static_cast<LONG_PTR>(w->id);
      w->id = static_cast<UINT_PTR>(value);
      return old;
    case GWL_STYLE:
    case GWL_EXSTYLE:
      return SetStyle(hwnd, index, static_cast<DWORD>(value));
    case GWLP_USERDATA:
      old = w->user_data;
      w->user_data = value;
      return old;
    default:
      if (ExtraRange(w, index, sizeof(LONG_PTR))) {
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return old;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

namespace {

// Values that are pointers do not fit the 32-bit calls when pointers are wider, as on 64-bit
// Windows.
bool PointerIndex(int index) {
  return sizeof(LONG_PTR) > sizeof(LONG) &&
         (index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT);
}

// Whether the 32-bit calls take index on w: no pointer value, and extra bytes only where a
// whole LONG fits. ERROR_INVALID_INDEX when not.
bool LongIndexAllowed(const Window* w, int index) {
  // Extra bytes are checked for 4 bytes here, so with 12 of them index 8 works through the 32-bit
  // calls, while an 8-byte value there would be refused.
  if (PointerIndex(index) || (index >= 0 && !ExtraRange(w, index, sizeof(LONG)))) {
    SetLastError(ERROR_INVALID_INDEX);
    return false;
  }
  return true;
}

}  // namespace

LONG GetWindowLongA(HWND hwnd, int index) {
  Window* w = user::FromHandle(hwnd);
  if (w == nullptr || !LongIndexAllowed(w, index)) {
    return 0;
  }
  // Extra bytes are read here directly: the pointer-sized call would need, and return, a full
  // LONG_PTR at that offset.
  if (index >= 0) {
    LONG v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  Window* w = user::FromHandleNotDesktop(hwnd);
  if (w == nullptr || !LongIndexAllowed(w, index)) {
    return 0;
  }
  // Writes only 4 bytes, so a neighbouring LONG in the extra bytes keeps its value.
  if (index >= 0) {
    LONG old;
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (user::FromHandleNotDesktop(hwnd) == nullptr) {
    return FALSE;
  }
  // A null text is sent as an empty string, so the procedure gets a valid pointer.
  return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR text, int max_count) {
  if (text == nullptr || max_count <= 0) {
    return 0;
  }
  // Even for a handle that names no window the caller gets an empty string, not whatever its
  // buffer held before.
  text[0] = '\0';
  if (user::FromHandle(hwnd) == nullptr) {
    return 0;
  }
  return static_cast<int>(
      Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(max_count), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND hwnd) {
  if (user::FromHandle(hwnd) == nullptr) {
    return 0;
  }
  return static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
