// The window tree and its handles: the handle table (stale handles fail, as in Windows), the
// tree queries (GetWindow, GetParent, GetAncestor, IsChild, the Enum* walks, GetDlgItem), and
// SetParent between child windows.
//
// SetParent moves a child under another parent only; making a child top-level or a top-level
// a child would need a surface handed over between windows, and nothing here does that.
#include <algorithm>
#include <cstring>

#include "user/window.h"

namespace user {

namespace {

// Turns window handles into windows and answers questions about the tree they form. A handle packs
// a slot number and a generation; AllocateHandle makes it, ReleaseHandle retires it, and Peek
// accepts it only while the slot is in use and the generation matches. Children hang from their
// parent's list, while top-level windows have a null parent and sit in State().top_levels, both
// topmost first. Window procedures and callbacks can destroy windows, so code that runs them holds
// handles and looks them up again afterwards.
constexpr std::uintptr_t kSlotBase = 0x10;
// A handle is the generation shifted left by 20 plus slot + 0x10: slot 3 in generation 2 gives
// 0x200013.
constexpr std::uintptr_t kSlotMask = 0xFFFFF;
constexpr int kGenerationShift = 20;
constexpr std::uint32_t kGenerationMask = 0xFFF;

// Built on first use, and the one object for the whole process: starting and stopping the platform
// assign to it, so references to it stay valid.
UserState& StateStorage() {
  static UserState state;
  return state;
}

}  // namespace

UserState& State() { return StateStorage(); }

host::Host* Host() { return State().host; }

std::uint64_t NowMs() {
  host::Host* h = Host();
  return h ? h->NowMs() : 0;
}

HWND AllocateHandle(Window* w) {
  UserState& s = State();
  std::size_t slot;
  if (!s.free_slots.empty()) {
    // The generation was advanced when this slot was released, so the new handle differs from the
    // one last issued for it.
    slot = s.free_slots.back();
    s.free_slots.pop_back();
  } else {
    slot = s.slots.size();
    s.slots.push_back(HandleSlot{});
  }
  s.slots[slot].window = w;
  std::uintptr_t value =
      (static_cast<std::uintptr_t>(s.slots[slot].generation) << kGenerationShift) |
      (slot + kSlotBase);
  return reinterpret_cast<HWND>(value);
}

// Expects a live handle, once: the generation is not compared, and each call for a slot in the
// table adds it to the free list.
void ReleaseHandle(HWND hwnd) {
  UserState& s = State();
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(hwnd);
  std::size_t slot = (value & kSlotMask) - kSlotBase;
  if (slot >= s.slots.size()) {
    return;
  }
  HandleSlot& entry = s.slots[slot];
  entry.window = nullptr;
  entry.generation = (entry.generation + 1) & kGenerationMask;
  // After 0xFFF comes 1, not 0, so a retired handle can match again only after its slot has been
  // released 4095 times.
  if (entry.generation == 0) {
    entry.generation = 1;
  }
  s.free_slots.push_back(slot);
}

Window* Peek(HWND hwnd) {
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(hwnd);
  // Catches null and other small values before the subtraction below can wrap.
  if ((value & kSlotMask) < kSlotBase) {
    return nullptr;
  }
  std::size_t slot = (value & kSlotMask) - kSlotBase;
  std::uintptr_t generation = value >> kGenerationShift;
  UserState& s = State();
  if (slot >= s.slots.size()) {
    return nullptr;
  }
  const HandleSlot& entry = s.slots[slot];
  if (entry.window == nullptr || entry.generation != generation) {
    return nullptr;
  }
  return entry.window;
}

Window* FromHandle(HWND hwnd) {
  Window* w = Peek(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  }
  return w;
}

Window* FromHandleNotDesktop(HWND hwnd) {
  Window* w = FromHandle(hwnd);
  if (w != nullptr && w->desktop) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return w;
}

// Stops at the top-level window, whose parent is null; owners are not followed.
Window* Root(Window* w) {
  while (w != nullptr && w->parent != nullptr) {
    w = w->parent;
  }
  return w;
}

bool IsDescendantOrSelf(const Window* ancestor, const Window* w) {
  for (; w != nullptr; w = w->parent) {
    if (w == ancestor) {
      return true;
    }
  }
  return false;
}

// Goes by the WS_VISIBLE bits alone, from the window up to its top-level: one hidden ancestor
// hides everything below it.
bool IsVisibleChain(const Window* w) {
  if (w == nullptr) {
    return false;
  }
  for (; w != nullptr; w = w->parent) {
    if ((w->style & WS_VISIBLE) == 0) {
      return false;
    }
  }
  return true;
}

// Unlike in IsWindowEnabled, which looks at the window's own bit, a disabled ancestor counts here.
bool IsEnabledChain(const Window* w) {
  if (w == nullptr) {
    return false;
  }
  for (; w != nullptr; w = w->parent) {
    if ((w->style & WS_DISABLED) != 0) {
      return false;
    }
  }
  return true;
}

namespace {
void CollectSubtree(Window* w, std::vector<HWND>* out) {
  out->push_back(w->handle);
  for (Window* c : w->children) {
    CollectSubtree(c, out);
  }
}
}  // namespace

// Lists a parent before its descendants, as handles, so a caller can destroy windows on the way
// and test the rest with Peek.
std::vector<HWND> SubtreeHandles(Window* w) {
  std::vector<HWND> out;
  if (w != nullptr) {
    CollectSubtree(w, &out);
  }
  return out;
}

// Returns the live list, not a copy: adding or removing windows can invalidate iterators into it.
std::vector<Window*>& Siblings(Window* w) {
  return w->parent != nullptr ? w->parent->children : State().top_levels;
}

// Calls the procedure directly and returns its result, or 0 for a stale handle. The procedure may
// destroy the window, so a Window pointer held across a call must be looked up again.
LRESULT Send(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Window* w = Peek(hwnd);
  if (w == nullptr || w->proc == nullptr) {
    return 0;
  }
  return CallWindowProcA(w->proc, hwnd, msg, wparam, lparam);
}

// Goes through UTF-16, asking for the length before each conversion. Lengths are passed
// explicitly, so no terminator is counted: a two-byte Chinese character typically becomes one
// UTF-16 unit and then three UTF-8 bytes.
std::string GbkToUtf8(const std::string& gbk) {
  if (gbk.empty()) {
    return {};
  }
  int wide_len =
      MultiByteToWideChar(CP_GBK, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  if (wide_len <= 0) {
    return {};
  }
  std::u16string wide(static_cast<std::size_t>(wide_len), u'\0');
  MultiByteToWideChar(CP_GBK, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), wide_len);
  int utf8_len =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_len, nullptr, 0, nullptr, nullptr);
  if (utf8_len <= 0) {
    return {};
  }
  std::string out(static_cast<std::size_t>(utf8_len), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_len, out.data(), utf8_len, nullptr, nullptr);
  return out;
}

}  // namespace user

using user::FromHandle;
using user::Peek;
using user::State;
using user::Window;

BOOL IsWindow(HWND hwnd) { return Peek(hwnd) != nullptr ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = Peek(hwnd);
  if (w == nullptr) {
    return FALSE;
  }
  if (w->desktop) {
    return TRUE;
  }
  return user::IsVisibleChain(w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Peek(hwnd);
  if (w == nullptr) {
    return FALSE;
  }
  return (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = Peek(hwnd);
  return w != nullptr && (w->style & WS_MINIMIZE) != 0 ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Window* w = Peek(hwnd);
  return w != nullptr && (w->style & WS_MAXIMIZE) != 0 ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  Window* p = Peek(parent);
  Window* w = Peek(hwnd);
  if (p == nullptr || w == nullptr || p == w) {
    return FALSE;
  }
  for (Window* a = w->parent; a != nullptr; a = a->parent) {
    if (a == p) {
      return TRUE;
    }
  }
  return FALSE;
}

// A child yields its parent; a top-level window yields its owner only when it has WS_POPUP, so an
// owned window without that style gives null.
HWND GetParent(HWND hwnd) {
  Window* w = FromHandle(hwnd);
  if (w == nullptr) {
    return nullptr;
  }
  if (w->parent != nullptr) {
    return w->parent->handle;
  }
  if ((w->style & WS_POPUP) != 0 && w->owner != nullptr) {
    return w->owner->handle;
  }
  return nullptr;
}

HWND GetDesktopWindow() {
  Window* d = State().desktop;
  return d ? d->handle : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = FromHandle(hwnd);
  if (w == nullptr || w->desktop) {
    return nullptr;
  }
  switch (flags) {
    case GA_PARENT:
      // A top-level window has no parent pointer, so the desktop stands in for it.
      return w->parent != nullptr ? w->parent->handle : GetDesktopWindow();
    case GA_ROOT:
      return user::Root(w)->handle;
    case GA_ROOTOWNER: {
      Window* r = user::Root(w);
      // Climbs one owner at a time: a message box owned by a dialog owned by the main window leads
      // to the main window.
      while (r->owner != nullptr) {
        r = r->owner;
      }
      return r->handle;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = FromHandle(hwnd);
  if (w == nullptr) {
    return nullptr;
  }
  auto& s = State();
  if (w->desktop) {
    if (cmd == GW_CHILD) {
      return s.top_levels.empty() ? nullptr : s.top_levels.front()->handle;
    }
    return nullptr;
  }
  std::vector<Window*>& list = user::Siblings(w);
  auto it = std::find(list.begin(), list.end(), w);
  switch (cmd) {
    case GW_HWNDFIRST:
      return list.empty() ? nullptr : list.front()->handle;
    case GW_HWNDLAST:
      return list.empty() ? nullptr : list.back()->handle;
    case GW_HWNDNEXT:
      if (it == list.end() || it + 1 == list.end()) {
        return nullptr;
      }
      return (*(it + 1))->handle;
    case GW_HWNDPREV:
      if (it == list.end() || it == list.begin()) {
        return nullptr;
      }
      return (*(it - 1))->handle;
    case GW_OWNER:
      return w->owner != nullptr ? w->owner->handle : nullptr;
    case GW_CHILD:
      return w->children.empty() ? nullptr : w->children.front()->handle;
    case GW_ENABLEDPOPUP:
      // The topmost directly owned window that is visible and enabled wins; without one the window
      // answers for itself, if it is enabled.
      for (Window* t : s.top_levels) {
        if (t->owner == w && (t->style & WS_VISIBLE) != 0 && (t->style & WS_DISABLED) == 0) {
          return t->handle;
        }
      }
      return (w->style & WS_DISABLED) == 0 ? hwnd : nullptr;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  if (hwnd == nullptr) {
    hwnd = GetDesktopWindow();
  }
  return GetWindow(hwnd, GW_CHILD);
}

namespace {

// A snapshot, since callbacks may add, remove or reorder windows during the walk; windows made
// meanwhile are not visited.
std::vector<HWND> TopLevelHandles() {
  std::vector<HWND> out;
  for (Window* t : State().top_levels) {
    out.push_back(t->handle);
  }
  return out;
}

void CollectDescendants(Window* w, std::vector<HWND>* out) {
  for (Window* c : w->children) {
    out->push_back(c->handle);
    CollectDescendants(c, out);
  }
}

// Calls proc for each handle that is still a window when its turn comes: a callback may
// destroy windows further down the list.
BOOL EnumHandles(const std::vector<HWND>& handles, WNDENUMPROC proc, LPARAM param) {
  for (HWND h : handles) {
    if (Peek(h) == nullptr) {
      continue;
    }
    if (!proc(h, param)) {
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return EnumHandles(TopLevelHandles(), proc, param);
}

BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr || thread_id != GetCurrentThreadId()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return EnumHandles(TopLevelHandles(), proc, param);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<HWND> handles;
  if (parent == nullptr || parent == GetDesktopWindow()) {
    for (Window* t : State().top_levels) {
      handles.push_back(t->handle);
      CollectDescendants(t, &handles);
    }
  } else {
    Window* w = FromHandle(parent);
    if (w == nullptr) {
      return FALSE;
    }
    CollectDescendants(w, &handles);
  }
  // A callback that stops the walk does not turn the result into FALSE, unlike in EnumWindows.
  EnumHandles(handles, proc, param);
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id) {
  if (FromHandle(hwnd) == nullptr) {
    return 0;
  }
  if (process_id != nullptr) {
    *process_id = GetCurrentProcessId();
  }
  return GetCurrentThreadId();
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = FromHandle(hwnd);
  if (w == nullptr || w->parent == nullptr) {
    return 0;
  }
  return static_cast<int>(w->id);
}

HWND GetDlgItem(HWND dialog, int id) {
  Window* d = FromHandle(dialog);
  if (d == nullptr) {
    return nullptr;
  }
  for (Window* c : d->children) {
    // Only direct children are searched, and of several with the same id the topmost is found.
    if (static_cast<int>(c->id) == id) {
      return c->handle;
    }
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

// Moves a child by hiding it if visible, relinking it on top of its new siblings and showing it
// again, and returns the old parent's handle. A null new_parent means the desktop, which the check
// below refuses, so past that check new_parent is a real handle. A move to the current parent
// returns early and leaves the order alone.
HWND SetParent(HWND child, HWND new_parent) {
  Window* w = user::FromHandleNotDesktop(child);
  if (w == nullptr) {
    return nullptr;
  }
  Window* p = new_parent ? user::FromHandle(new_parent) : State().desktop;
  if (p == nullptr) {
    return nullptr;
  }
  // IsDescendantOrSelf rejects a parent inside the moved subtree, which would close a loop and
  // keep walks up the tree from ending.
  if (w->parent == nullptr || p->desktop || user::IsDescendantOrSelf(w, p) ||
      user::Root(p) != user::Root(w)) {
    // Only a child moving under another window of the same top-level keeps its surface.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Window* old = w->parent;
  if (old == p) {
    return old->handle;
  }
  bool was_visible = (w->style & WS_VISIBLE) != 0;
  if (was_visible) {
    ShowWindow(child, SW_HIDE);
  }
  // Hiding runs window procedures, which may destroy or move either window, so the pointers and
  // the old parent are read again.
  w = Peek(child);
  p = Peek(new_parent);
  if (w == nullptr || p == nullptr || w->parent == nullptr) {
    return nullptr;
  }
  old = w->parent;
  auto& list = old->children;
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  w->parent = p;
  p->children.insert(p->children.begin(), w);
  if (was_visible) {
    ShowWindow(child, SW_SHOWNA);
  }
  return old->handle;
}
