// Scaling: the program's DPI awareness, the DPI of each top-level window as the host says it,
// and WM_DPICHANGED when the host's scale changes.
//
// An unaware program sees 96 everywhere (our hosts show surfaces unstretched, so it is drawn
// at 1x). A system-aware one sees the system DPI, fixed when it declared itself, for every
// window. A per-monitor-aware one sees each window at its host's scale; when that changes,
// the window's frame is laid out at the new DPI and the window hears WM_DPICHANGED with the
// rectangle suggested for it: the same top-left corner, and a client area scaled from the
// old DPI to the new, in the frame of the new. Its children have its DPI. The host's scales
// are taken between 96 and 480 DPI (100 % to 500 %), the range Windows offers.
#include <algorithm>

#include "user/window.h"

namespace user {
namespace {

constexpr int kLowestDpi = 96;
constexpr int kHighestDpi = 480;

UINT Clamped(int host_dpi) {
  return static_cast<UINT>(std::clamp(host_dpi, kLowestDpi, kHighestDpi));
}

// The DPI a window with the host's scale host_dpi has for this program.
UINT EffectiveDpi(int host_dpi) {
  const UserState& s = State();
  switch (s.dpi_awareness) {
    case UserState::DpiAwareness::kUnaware:
      return USER_DEFAULT_SCREEN_DPI;
    case UserState::DpiAwareness::kSystem:
      return s.system_dpi;
    case UserState::DpiAwareness::kPerMonitor:
      return Clamped(host_dpi);
  }
  return USER_DEFAULT_SCREEN_DPI;
}

// The rectangle (screen) a window laid out at old_dpi is suggested at new_dpi.
RECT SuggestedRect(const Window* w, UINT old_dpi, UINT new_dpi) {
  const int client_width = w->client.right - w->client.left;
  const int client_height = w->client.bottom - w->client.top;
  RECT r{0, 0, MulDiv(client_width, static_cast<int>(new_dpi), static_cast<int>(old_dpi)),
         MulDiv(client_height, static_cast<int>(new_dpi), static_cast<int>(old_dpi))};
  AdjustWindowRectExForDpi(&r, w->style, FALSE, w->ex_style, new_dpi);
  return RECT{w->rect.left, w->rect.top, w->rect.left + (r.right - r.left),
              w->rect.top + (r.bottom - r.top)};
}

void ChangeDpi(HWND hwnd, UINT new_dpi) {
  Window* w = Peek(hwnd);
  if (w == nullptr || w->dpi == new_dpi) return;
  const UINT old_dpi = w->dpi;
  RECT suggested = SuggestedRect(w, old_dpi, new_dpi);
  const RECT before = w->rect;
  w->dpi = new_dpi;
  Send(hwnd, WM_DPICHANGED, MAKEWPARAM(new_dpi, new_dpi), reinterpret_cast<LPARAM>(&suggested));
  w = Peek(hwnd);
  if (w == nullptr) return;
  if (EqualRect(&before, &w->rect)) {
    // The window kept its rectangle: its frame is laid out at the new DPI all the same.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace

UINT DpiForNewWindow() {
  host::Host* h = Host();
  return EffectiveDpi(h != nullptr ? h->Dpi(0) : kLowestDpi);
}

UINT DpiForSurface(host::WindowId id) {
  host::Host* h = Host();
  return h != nullptr ? EffectiveDpi(h->Dpi(id)) : DpiForNewWindow();
}

void OnHostDpiChanged(host::WindowId id) {
  UserState& s = State();
  if (s.dpi_awareness != UserState::DpiAwareness::kPerMonitor || s.host == nullptr) return;
  std::vector<HWND> affected;
  for (Window* w : s.top_levels) {
    if (w->surface && (id == 0 || w->surface->host_id == id)) affected.push_back(w->handle);
  }
  for (HWND hwnd : affected) {
    Window* w = Peek(hwnd);
    if (w == nullptr || !w->surface) continue;
    ChangeDpi(hwnd, EffectiveDpi(s.host->Dpi(w->surface->host_id)));
  }
}

}  // namespace user

using user::State;
using user::UserState;

BOOL SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT value) {
  UserState& s = State();
  UserState::DpiAwareness awareness;
  if (value == DPI_AWARENESS_CONTEXT_UNAWARE || value == DPI_AWARENESS_CONTEXT_UNAWARE_GDISCALED) {
    awareness = UserState::DpiAwareness::kUnaware;
  } else if (value == DPI_AWARENESS_CONTEXT_SYSTEM_AWARE) {
    awareness = UserState::DpiAwareness::kSystem;
  } else if (value == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE ||
             value == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) {
    awareness = UserState::DpiAwareness::kPerMonitor;
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (s.dpi_awareness_set) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  s.dpi_awareness_set = true;
  s.dpi_awareness = awareness;
  s.system_dpi = awareness == UserState::DpiAwareness::kUnaware || s.host == nullptr
                     ? USER_DEFAULT_SCREEN_DPI
                     : user::Clamped(s.host->Dpi(0));
  return TRUE;
}

UINT GetDpiForWindow(HWND hwnd) {
  user::Window* w = user::FromHandle(hwnd);
  if (w == nullptr) return 0;
  if (w->desktop) return GetDpiForSystem();
  return user::Root(w)->dpi;
}

UINT GetDpiForSystem() { return State().system_dpi; }
