// Attaching the platform to a host and detaching it: the desktop window, the system classes,
// and at shutdown every window, timer and queued message left. Tests start and stop the
// platform many times in one process, so shutdown leaves nothing behind.
#include "gdi/surface_dc.h"
#include "user/system_classes.h"
#include "user/window.h"
#include "win32/platform.h"

namespace {

constexpr char kDesktopClass[] = "#32769";

void RegisterDesktopClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_DESKTOP + 1));
  wc.lpszClassName = kDesktopClass;
  RegisterClassExA(&wc);
}

}  // namespace

void PlatformShutdown() {
  auto& s = user::State();
  if (s.host == nullptr) {
    return;
  }
  // Owned windows go with their owners; destroy from the top of the list until none is left.
  while (!s.top_levels.empty()) {
    HWND top = s.top_levels.front()->handle;
    DestroyWindow(top);
    if (!s.top_levels.empty() && s.top_levels.front()->handle == top) {
      // A window that refuses to go (destroyed while being destroyed) is freed outright.
      user::DestroyWindowAfterFailure(top);
    }
  }
  user::DestroyDesktop(s.desktop);
  s.desktop = nullptr;
  for (user::DcRecord& r : s.dcs) {
    gdi::DeleteSurfaceDC(r.dc);
  }
  if (s.scratch_image != nullptr) {
    pixman_image_unref(s.scratch_image);
  }
  s = user::UserState{};
  // Objects the program left behind (brushes, fonts, regions, private faces) go with the
  // session, so a later session starts as clean as a new process.
  gdi::ShutdownGdi();
}

void PlatformStartup(host::Host* host) {
  if (user::State().host != nullptr) {
    PlatformShutdown();
  }
  auto& s = user::State();
  s = user::UserState{};
  s.host = host;
  if (host == nullptr) {
    return;
  }
  RegisterDesktopClass();
  s.desktop = user::CreateDesktop(host->ScreenWidth(), host->ScreenHeight());
  s.cursor = user::SystemCursor(IDC_ARROW);
  user::RegisterControlClasses();
  user::RegisterMenuClasses();
}

host::Host* PlatformHost() { return user::State().host; }

std::uint64_t PlatformHostWindow(HWND top_level) {
  user::Window* w = user::Peek(top_level);
  if (w == nullptr || w->parent != nullptr || !w->surface) {
    return 0;
  }
  return w->surface->host_id;
}
