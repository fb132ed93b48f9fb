// Creating and destroying windows, with Windows' message order.
//
// CreateWindowExA: WM_GETMINMAXINFO (top-level windows), WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE, then WM_SIZE and WM_MOVE, WM_PARENTNOTIFY up the parent chain, and last the
// showing (WM_SHOWWINDOW, WM_WINDOWPOSCHANGING/CHANGED, activation) when WS_VISIBLE was asked
// for: the window is invisible while it is being created. WM_NCCREATE answering FALSE or
// WM_CREATE answering -1 destroys the window and the call fails.
//
// DestroyWindow: WM_PARENTNOTIFY, the hiding, activation and focus passing elsewhere, the
// owned windows, then WM_DESTROY to the window and its children (parent first) and
// WM_NCDESTROY (children first).
#include <algorithm>

#include "user/caret.h"
#include "user/window.h"

namespace user {

namespace {

// Takes the ancestors' handles before the first send, since a handler may destroy any of them. The
// climb stops at the first window with WS_EX_NOPARENTNOTIFY, so an ancestor with that style is
// told but nothing above it is. Each message carries the original child's handle and the low 16
// bits of its id. The caller must look w up again afterwards.
void SendParentNotify(Window* w, UINT event) {
  HWND child = w->handle;
  WORD id = static_cast<WORD>(w->id);
  std::vector<HWND> chain;
  for (Window* c = w; c->parent != nullptr && (c->ex_style & WS_EX_NOPARENTNOTIFY) == 0;
       c = c->parent) {
    chain.push_back(c->parent->handle);
  }
  for (HWND p : chain) {
    Send(p, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<WORD>(event), id),
         reinterpret_cast<LPARAM>(child));
  }
}

// Fills in the limits the window procedure may then change. With a 1920 wide screen and a 4 pixel
// frame the maximized window is 1928 wide at x = -4, so its borders lie just outside the screen;
// the largest tracking width is 1940.
void DefaultMinMax(const Window* w, MINMAXINFO* mmi) {
  int sw = GetSystemMetrics(SM_CXSCREEN);
  int sh = GetSystemMetrics(SM_CYSCREEN);
  int frame =
      (w->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXFIXEDFRAME);
  mmi->ptReserved = POINT{w->Width(), w->Height()};
  mmi->ptMaxSize = POINT{sw + 2 * frame, sh + 2 * frame};
  mmi->ptMaxPosition = POINT{-frame, -frame};
  mmi->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi->ptMaxTrackSize = POINT{sw + 2 * frame + 12, sh + 2 * frame + 12};
}

// Frees the windows of a subtree, children first, each after its WM_NCDESTROY.
void FreeSubtree(HWND hwnd) {
  Window* w = Peek(hwnd);
  if (w == nullptr) {
    return;
  }
  // Handles are copied because each recursive call erases the child from w->children, which would
  // invalidate an iteration over the list itself.
  std::vector<HWND> children;
  for (Window* c : w->children) {
    children.push_back(c->handle);
  }
  for (HWND c : children) {
    FreeSubtree(c);
  }
  w = Peek(hwnd);
  if (w == nullptr) {
    return;
  }
  // Set here as well as in DestroyWindow, because a failed creation arrives without passing
  // through it. A DestroyWindow call from the WM_NCDESTROY handler then returns at once instead of
  // starting a second teardown.
  w->stage = Stage::kDestroying;
  Send(hwnd, WM_NCDESTROY, 0, 0);
  w = Peek(hwnd);
  if (w == nullptr) {
    return;
  }
  // Children created during WM_NCDESTROY go with their parent; each unlinks itself.
  while (!w->children.empty()) {
    FreeSubtree(w->children.front()->handle);
    w = Peek(hwnd);
    if (w == nullptr) {
      return;
    }
  }

  // From here to the delete w is used without another lookup, so nothing added in between may run
  // a window procedure. The raw pointers to w in the shared state have to be cleared first, or
  // they would dangle.
  UserState& s = State();
  KillTimersOf(hwnd);
  RemoveMessagesFor(hwnd);
  ReleaseDcsOf(w);
  if (s.focus == w) {
    s.focus = nullptr;
  }
  if (s.capture == w) {
    s.capture = nullptr;
    if (s.host) {
      s.host->SetMouseCapture(false);
    }
  }
  if (s.active == w) {
    s.active = nullptr;
  }
  if (s.last_click.hwnd == hwnd) {
    s.last_click = LastClick{};
  }
  // DestroyWindow has already destroyed the windows it found owned; this covers a failed creation
  // and windows that gained this owner later. They live on without an owner.
  for (Window* t : s.top_levels) {
    if (t->owner == w) {
      t->owner = nullptr;
    }
  }
  std::vector<Window*>& list = Siblings(w);
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  // Read now because w is gone by the time the host's stacking is brought up to date.
  bool was_top_level = w->parent == nullptr;
  if (w->surface) {
    DestroySurface(w);
  }
  if (w->cls != nullptr) {
    --w->cls->window_count;
  }
  ReleaseHandle(hwnd);
  --s.live_windows;
  delete w;
  if (was_top_level) {
    SyncHostStacking();
  }
}

}  // namespace

// The desktop is neither entered in top_levels nor counted in live_windows, and it gets no surface
// and no creation messages. Its client area is its whole rectangle. The caller holds the result
// until DestroyDesktop.
Window* CreateDesktop(int width, int height) {
  auto* d = new Window;
  d->desktop = true;
  d->stage = Stage::kAlive;
  d->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  d->rect = RECT{0, 0, width, height};
  d->client = d->rect;
  d->proc = DefWindowProcA;
  d->cls = FindClass("#32769");
  if (d->cls != nullptr) {
    ++d->cls->window_count;
  }
  d->handle = AllocateHandle(d);
  return d;
}

// Undoes CreateDesktop directly, without messages; nullptr is accepted.
void DestroyDesktop(Window* d) {
  if (d == nullptr) {
    return;
  }
  if (d->cls != nullptr) {
    --d->cls->window_count;
  }
  ReleaseHandle(d->handle);
  delete d;
}

}  // namespace user

using user::Peek;
using user::Send;
using user::Stage;
using user::State;
using user::Window;

// Arguments are checked before anything is allocated, so the early returns leave nothing to undo.
// Once the window is linked in, each message may end with it destroyed, so w is fetched again by
// handle before further use, and a missing window makes the call return nullptr.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu_or_id,
                     HINSTANCE instance, LPVOID param) {
  auto& s = State();
  if (s.host == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);  // the platform has not been started
    return nullptr;
  }
  user::WindowClass* cls = user::FindClass(class_name);
  if (cls == nullptr) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Window* parent_window = nullptr;
  Window* owner = nullptr;
  if (parent == HWND_MESSAGE) {
    SetLastError(ERROR_INVALID_PARAMETER);  // message-only windows are not part of this USER
    return nullptr;
  }
  if (parent != nullptr) {
    Window* p = user::FromHandle(parent);
    if (p == nullptr) {
      return nullptr;
    }
    // The parent argument means the parent for a WS_CHILD window and the owner for any other. An
    // owner is always a top-level window: a child passed here is replaced by its root, and the
    // desktop gives no owner.
    if (style & WS_CHILD) {
      if (p->desktop) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
      }
      parent_window = p;
    } else if (!p->desktop) {
      owner = user::Root(p);
    }
  } else if (style & WS_CHILD) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }

  // CREATESTRUCT reports the style as requested, WS_VISIBLE included, while the window itself
  // starts with the adjusted one.
  const DWORD asked_style = style;
  if (parent_window == nullptr) {
    style &= ~WS_CHILD;
    // An overlapped window always has a caption and clips its siblings.
    if ((style & WS_POPUP) == 0) {
      style |= WS_CAPTION | WS_CLIPSIBLINGS;
    }
    if ((style & (WS_DLGFRAME | WS_THICKFRAME)) || (ex_style & WS_EX_DLGMODALFRAME)) {
      ex_style |= WS_EX_WINDOWEDGE;
    }
  }
  const bool show = (style & WS_VISIBLE) != 0;
  style &= ~WS_VISIBLE;

  const bool overlapped = parent_window == nullptr && (style & WS_POPUP) == 0;
  // A default x discards y too, and a default width discards height. On a 1920x1080 screen an
  // overlapped window gets 1440x810; a popup or child gets 0x0.
  if (x == CW_USEDEFAULT) {
    x = 0;
    y = 0;
  }
  if (width == CW_USEDEFAULT) {
    if (overlapped) {
      width = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
      height = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
    } else {
      width = 0;
      height = 0;
    }
  }
  // Keeps the rectangle from being inverted, which the clamps in SetClientFromParentRect depend
  // on.
  width = std::max(width, 0);
  height = std::max(height, 0);

  auto* w = new Window;
  w->cls = cls;
  ++cls->window_count;
  w->proc = cls->proc;
  w->style = style;
  w->ex_style = ex_style;
  w->parent = parent_window;
  w->owner = owner;
  w->instance = instance;
  w->id = parent_window ? reinterpret_cast<UINT_PTR>(menu_or_id) : 0;
  w->extra.assign(static_cast<std::size_t>(cls->wnd_extra), 0);
  w->rect = RECT{x, y, x + width, y + height};
  // Until WM_NCCALCSIZE is answered the client area is the whole window.
  w->client = RECT{0, 0, width, height};
  // Provisional: the screen is known only once the host has made the surface, and the value is
  // then replaced.
  if (parent_window == nullptr) w->dpi = user::DpiForNewWindow();
  w->handle = user::AllocateHandle(w);
  ++s.live_windows;
  HWND hwnd = w->handle;

  if (parent_window != nullptr) {
    // New children go to the bottom of their siblings: the first created is the first in
    // z-order, as a dialog's controls are.
    parent_window->children.push_back(w);
  } else {
    auto& tops = s.top_levels;
    // Topmost windows form the head of the list. With T1, T2, A in it, a normal window goes
    // between T2 and A, a topmost one before T1.
    auto it = tops.begin();
    if ((ex_style & WS_EX_TOPMOST) == 0) {
      while (it != tops.end() && ((*it)->ex_style & WS_EX_TOPMOST)) {
        ++it;
      }
    }
    tops.insert(it, w);
    std::string title = window_name ? user::GbkToUtf8(window_name) : std::string();
    host::WindowRole role =
        user::IsPopupRole(w) ? host::WindowRole::kPopup : host::WindowRole::kNormal;
    if (!user::CreateSurface(w, title, role)) {
      user::DestroyWindowAfterFailure(hwnd);
      // Set after the cleanup, whose WM_NCDESTROY handler could change the last error.
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    w->dpi = user::DpiForSurface(w->surface->host_id);
    user::SyncHostStacking();
  }

  if (parent_window == nullptr) {
    MINMAXINFO mmi{};
    user::DefaultMinMax(w, &mmi);
    Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    w = Peek(hwnd);
    if (w == nullptr) {
      return nullptr;
    }
    if (w->style & WS_THICKFRAME) {
      // std::clamp needs its lower bound not to exceed the upper one, and the procedure may have
      // answered otherwise. With a minimum of 120 and a maximum of 100 the upper bound becomes
      // 120, so the width is 120.
      int cx = std::clamp(w->Width(), static_cast<int>(mmi.ptMinTrackSize.x),
                          std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
      int cy = std::clamp(w->Height(), static_cast<int>(mmi.ptMinTrackSize.y),
                          std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
      w->rect.right = w->rect.left + cx;
      w->rect.bottom = w->rect.top + cy;
      w->client = RECT{0, 0, cx, cy};
      user::ResizeSurface(w);
    }
  }

  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu_or_id;
  cs.hwndParent = parent;
  cs.cy = w->Height();
  cs.cx = w->Width();
  cs.y = w->rect.top;
  cs.x = w->rect.left;
  cs.style = static_cast<LONG>(asked_style);
  cs.lpszName = window_name;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;

  if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    user::DestroyWindowAfterFailure(hwnd);
    return nullptr;
  }
  w = Peek(hwnd);
  if (w == nullptr) {
    return nullptr;
  }

  // Goes in as the outer rectangle and comes back as the client rectangle, both in the parent's
  // coordinates. With wparam FALSE, lparam points to a plain RECT.
  RECT calc = w->rect;
  Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
  w = Peek(hwnd);
  if (w == nullptr) {
    return nullptr;
  }
  user::SetClientFromParentRect(w, calc);

  // WM_CREATE has been delivered, so the window gets the full DestroyWindow sequence with
  // WM_DESTROY. Its stage is still kCreating, which keeps the parents from hearing of the end of a
  // window they were never told about.
  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  w = Peek(hwnd);
  if (w == nullptr) {
    return nullptr;
  }
  w->stage = Stage::kAlive;

  RECT client = user::ClientRectInParent(w);
  Send(hwnd, WM_SIZE, SIZE_RESTORED,
       MAKELPARAM(static_cast<WORD>(client.right - client.left),
                  static_cast<WORD>(client.bottom - client.top)));
  // Coordinates are packed as 16-bit values: -4 travels as 0xFFFC and has to be read back as
  // signed.
  Send(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(client.left), static_cast<WORD>(client.top)));
  w = Peek(hwnd);
  if (w == nullptr) {
    return nullptr;
  }

  if (w->parent != nullptr && (w->ex_style & WS_EX_NOPARENTNOTIFY) == 0) {
    user::SendParentNotify(w, WM_CREATE);
    w = Peek(hwnd);
    if (w == nullptr) {
      return nullptr;
    }
  }

  NotifyWinEvent(EVENT_OBJECT_CREATE, hwnd, OBJID_WINDOW, CHILDID_SELF);
  if (show && Peek(hwnd) != nullptr) {
    ShowWindow(hwnd, SW_SHOW);
  }
  return Peek(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  Window* w = user::FromHandleNotDesktop(hwnd);
  if (w == nullptr) {
    return FALSE;
  }
  // A handler that calls DestroyWindow again during the teardown gets success and nothing runs
  // twice. This works because the stage changes before the first message goes out.
  if (w->stage == Stage::kDestroying) {
    return TRUE;
  }
  // Only a window that announced its creation announces its end.
  const bool announced = w->stage == Stage::kAlive;
  w->stage = Stage::kDestroying;

  if (announced && w->parent != nullptr && (w->ex_style & WS_EX_NOPARENTNOTIFY) == 0) {
    user::SendParentNotify(w, WM_DESTROY);
    w = Peek(hwnd);
    if (w == nullptr) {
      return TRUE;
    }
  }

  if (w->style & WS_VISIBLE) {
    user::SetWindowPosInternal(
        hwnd, nullptr, 0, 0, 0, 0,
        SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE,
        user::MoveSource::kProgram);
    w = Peek(hwnd);
    if (w == nullptr) {
      return TRUE;
    }
  }
  user::OnWindowHiddenOrDestroyed(w, true);
  w = Peek(hwnd);
  if (w == nullptr) {
    return TRUE;
  }

  if (w->parent == nullptr) {
    // Collected first, since each destruction changes top_levels. The recursion also takes windows
    // owned by the owned ones.
    std::vector<HWND> owned;
    for (Window* t : State().top_levels) {
      if (t->owner == w) {
        owned.push_back(t->handle);
      }
    }
    for (HWND o : owned) {
      DestroyWindow(o);
    }
  }

  std::vector<HWND> subtree = user::SubtreeHandles(Peek(hwnd));
  // The windows stay allocated through this pass; FreeSubtree releases them afterwards. A handler
  // may destroy windows further down the list, and their handles are then skipped.
  for (HWND h : subtree) {
    Window* x = Peek(h);
    if (x == nullptr) {
      continue;
    }
    x->stage = Stage::kDestroying;
    NotifyWinEvent(EVENT_OBJECT_DESTROY, h, OBJID_WINDOW, CHILDID_SELF);
    Send(h, WM_DESTROY, 0, 0);
    user::caret::OnWindowDestroyed(h);
  }
  user::FreeSubtree(hwnd);
  return TRUE;
}

namespace user {

// Does nothing if the window procedure has already destroyed the window.
void DestroyWindowAfterFailure(HWND hwnd) { FreeSubtree(hwnd); }

// Confines the rectangle to the window and makes it relative to the outer corner. A window at
// (100,100)-(300,200) with client (104,126)-(296,196) stores (4,26)-(196,96). Left and top are
// clamped first, so an inverted answer becomes an empty client area.
void SetClientFromParentRect(Window* w, const RECT& client_in_parent) {
  RECT c = client_in_parent;
  c.left = std::clamp(c.left, w->rect.left, w->rect.right);
  c.right = std::clamp(c.right, c.left, w->rect.right);
  c.top = std::clamp(c.top, w->rect.top, w->rect.bottom);
  c.bottom = std::clamp(c.bottom, c.top, w->rect.bottom);
  w->client = RECT{c.left - w->rect.left, c.top - w->rect.top, c.right - w->rect.left,
                   c.bottom - w->rect.top};
}

}  // namespace user

// Counts windows from handle allocation until they are freed, including those still being created
// or destroyed, but not the desktop.
std::size_t UserLiveWindowCount() { return State().live_windows; }
