// The SDL host's display side: starting SDL, the windows (placement, showing, stacking,
// focus, titles, icons), presenting pixels, cursors, text input, the clipboard and the
// platform's hit test.

#include "host/sdl/sdl_host.h"
#include "host/pixels.h"

#include <SDL2/SDL.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/sdl/sdl_window.h"
#include "host/sdl/wayland_seat.h"
#include "host/utf8_text.h"

namespace host {
namespace {

constexpr std::uint32_t kUnpainted = 0xFF000000;

SDL_SystemCursor SystemCursorFor(CursorShape shape) {
  switch (shape) {
    case CursorShape::kIBeam:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case CursorShape::kWait:
      return SDL_SYSTEM_CURSOR_WAIT;
    case CursorShape::kSizeAll:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case CursorShape::kNo:
      return SDL_SYSTEM_CURSOR_NO;
    case CursorShape::kHand:
      return SDL_SYSTEM_CURSOR_HAND;
    case CursorShape::kArrow:
      break;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

// The video drivers worth trying, in SDL's own order of preference: the ones whose display
// the environment names. Wayland is left out when its socket cannot be found (no
// XDG_RUNTIME_DIR and no absolute WAYLAND_DISPLAY): the Wayland library would print its own
// complaint before the program could say why it cannot start.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

std::string DisplayDrivers(std::string* why_none) {
  auto set = Set;
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  const bool wayland_socket = set("WAYLAND_SOCKET") ||
                              (wayland_display != nullptr && wayland_display[0] == '/') ||
                              (set("XDG_RUNTIME_DIR") && set("WAYLAND_DISPLAY"));
  std::string drivers;
  if (set("DISPLAY")) drivers = "x11";
  if (wayland_socket) drivers += drivers.empty() ? "wayland" : ",wayland";
  if (drivers.empty()) {
    *why_none = set("WAYLAND_DISPLAY")
                    ? "WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR, where its socket lives, is not"
                    : "neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  return drivers;
}

// SDL falls back to drivers that draw into memory (offscreen, dummy, and the dummy's evdev
// variant chosen through SDL_VIDEODRIVER): for a desktop tool that is no display.
bool ShowsWindows(const std::string& driver) { return driver == "x11" || driver == "wayland"; }

// Without a session bus, libdbus would launch one through the X server for SDL's
// input-method and screen-saver code: a daemon that outlives the program, files under the
// home folder, seconds of start-up. Where no bus was given and none listens at its usual
// place, there is none, and no input-method bus either.
void NoSessionBusUnlessOneRuns() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return;
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  if (runtime_dir != nullptr && *runtime_dir != '\0') {
    const std::string socket = std::string(runtime_dir) + "/bus";
    struct stat info {};
    if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
      setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
      return;
    }
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::Create(std::string* error) {
  X11Display::InstallHandlers();
  NoSessionBusUnlessOneRuns();
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Every window is borderless (the platform draws the frame): on a compositor without
  // server-side decorations SDL would otherwise load libdecor, and its plugins (GTK among
  // them) or its complaint that it has none, for frames that are never shown.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  // A desktop tool: Ctrl+C in a terminal ends it as usual, the screen saver may run, other
  // windows keep their compositing, and a click on an inactive window is not swallowed.
  // SIGTERM (the session or a service manager asking the program to end) becomes SDL's quit
  // event, which the host turns into an orderly end: SDL's handler is the only one that
  // wakes SDL's wait, so SDL installs it, and SIGINT gets back what it had.
  struct sigaction interrupt {};
  sigaction(SIGINT, nullptr, &interrupt);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The platform decides when the program ends, from the windows' close requests.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // An input method's composition arrives whole (SDL_TEXTEDITING_EXT when it is long);
  // otherwise SDL cuts it into pieces of 31 bytes, and the field would show the last piece.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  const char* failure = nullptr;
  std::string reason;
  std::string driver;
  const std::string drivers = DisplayDrivers(&reason);
  const char* x_display = std::getenv("DISPLAY");
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const bool wayland_possible =
      chosen == nullptr || std::string(chosen).find("wayland") != std::string::npos;
  if ((x_display == nullptr || *x_display == '\0') && wayland_possible &&
      ProbeWaylandSeat() == WaylandSeat::kMissing) {
    // SDL would crash there (wayland_seat.h); say so instead.
    reason =
        "the Wayland compositor offers no input seat (wl_seat), and SDL cannot open a window "
        "without one; start the compositor with an input device";
    failure = reason.c_str();
  } else if (drivers.empty() && !Set("SDL_VIDEODRIVER")) {
    // A SDL_VIDEODRIVER the user set decides (the hint below does not override it); its
    // choice is still checked for showing windows.
    failure = reason.c_str();
  } else {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    const int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    sigaction(SIGINT, &interrupt, nullptr);
    if (started != 0) {
      const char* display = std::getenv("DISPLAY");
      reason = std::string("no display answered") +
               (Set("DISPLAY") ? std::string(" at DISPLAY=") + display : std::string()) + " (" +
               SDL_GetError() + ")";
      failure = reason.c_str();
    } else {
      const char* current = SDL_GetCurrentVideoDriver();
      driver = current != nullptr ? current : "";
      if (!ShowsWindows(driver)) {
        reason = "SDL's " + driver + " video driver shows no window";
        failure = reason.c_str();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
      }
    }
  }
  if (failure != nullptr) {
    if (error != nullptr) {
      *error = std::string("cannot open a display: ") + failure +
               ". Run the program in a desktop session, or set DISPLAY to a running X server "
               "(for example one started with Xvfb).";
    }
    SDL_Quit();
    return nullptr;
  }
  // SDL names no pixel format for a palette, nor for 10 bits a channel: X decides whether
  // the screen is one the program can draw on.
  SDL_DisplayMode mode{};
  std::string visual;
  if (driver == "x11" && SDL_GetDesktopDisplayMode(0, &mode) == 0 &&
      (mode.format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(mode.format)) &&
      !X11Display::DefaultVisualServable(&visual)) {
    if (error != nullptr) {
      *error = "the X screen's visual (" + visual +
               ") has a colour palette, which the program cannot draw on. Run the X server "
               "with a TrueColor visual of depth 16, 24 or 30 (for Xvfb, -screen 0 "
               "1920x1080x24).";
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return nullptr;
  }
  // SDL starts with text input on; the platform turns it on where a text field has the
  // focus.
  SDL_StopTextInput();
  std::unique_ptr<SdlHost> host(new SdlHost());
  host->on_x11_ = driver == "x11";
  // X's own events, for the windows that another client destroys.
  if (host->on_x11_) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return host;
}

SdlHost::SdlHost() = default;

SdlHost::~SdlHost() {
  for (auto& [id, window] : windows_) SDL_DestroyWindow(window->sdl);
  windows_.clear();
  for (SDL_Cursor*& cursor : cursors_) {
    if (cursor != nullptr) SDL_FreeCursor(cursor);
    cursor = nullptr;
  }
  x11_.Detach();
  wayland_.Detach();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

XlibClipboard* SdlHost::Clipboard() {
  if (!on_x11_) return nullptr;
  if (!clipboard_.open()) clipboard_.Open(x11_.DisplayName());
  return clipboard_.open() ? &clipboard_ : nullptr;
}

SdlHost::Window* SdlHost::Find(WindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

SdlHost::Window* SdlHost::FindBySdlId(Uint32 sdl_id) const {
  auto it = by_sdl_id_.find(sdl_id);
  return it == by_sdl_id_.end() ? nullptr : Find(it->second);
}

SDL_Window* SdlHost::SdlWindow(WindowId id) const {
  Window* window = Find(id);
  return window == nullptr ? nullptr : window->sdl;
}

Rect SdlHost::Screen() const {
  SDL_Rect r;
  if (SDL_GetDisplayBounds(0, &r) == 0) last_screen_ = Rect{r.x, r.y, r.w, r.h};
  Rect screen = last_screen_;
  // SDL keeps the sizes it found at start; X reports the screen's resizing on the root
  // window, which bounds the primary display. (A primary monitor that shrinks inside an
  // unchanged screen of several is not seen.)
  if (x11_.root_width() > 0) {
    screen.width = std::max(1, std::min(screen.width, x11_.root_width() - screen.x));
    screen.height = std::max(1, std::min(screen.height, x11_.root_height() - screen.y));
  }
  return screen;
}

int SdlHost::ScreenWidth() const { return Screen().width; }

int SdlHost::ScreenHeight() const { return Screen().height; }

std::uint64_t SdlHost::NowMs() const { return SDL_GetTicks64(); }

WindowId SdlHost::CreateWindow(const WindowSpec& desc) {
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
  if (desc.role == WindowRole::kPopup) {
    flags |= SDL_WINDOW_SKIP_TASKBAR;
    // Not on Wayland, where SDL 2.26 makes a popup an xdg_popup of the window under the
    // pointer: it dereferences a null window when the pointer is over none of the program's
    // (a menu opened from the keyboard), and its positioner lacks the size and anchor the
    // protocol requires, which the compositor answers by closing the connection. A menu is a
    // window of its own there, placed by the compositor.
    if (on_x11_) flags |= SDL_WINDOW_POPUP_MENU;
  }
  // SDL has no empty windows; a zero-sized one is shown as one pixel.
  int width = std::max(desc.bounds.width, 1);
  int height = std::max(desc.bounds.height, 1);
  SDL_Window* sdl =
      SDL_CreateWindow(desc.title.c_str(), desc.bounds.x, desc.bounds.y, width, height, flags);
  if (sdl == nullptr) return 0;
  if (on_x11_) {
    x11_.Attach(sdl);
    x11_.Undecorate(x11_.XWindowOf(sdl));
  } else {
    wayland_.Attach(sdl);
  }

  auto window = std::make_unique<Window>();
  window->id = next_id_++;
  window->sdl = sdl;
  window->sdl_id = SDL_GetWindowID(sdl);
  window->x_window = x11_.XWindowOf(sdl);
  window->bounds = desc.bounds;
  window->role = desc.role;
  window->host = this;
  WindowId id = window->id;
  by_sdl_id_[window->sdl_id] = id;
  windows_.emplace(id, std::move(window));
  return id;
}

void SdlHost::DestroyWindow(WindowId id) {
  auto it = windows_.find(id);
  if (it == windows_.end()) return;
  std::unique_ptr<Window> window = std::move(it->second);
  windows_.erase(it);
  if (active_ == id) active_ = 0;
  by_sdl_id_.erase(window->sdl_id);
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [id](const Event& e) { return e.window == id; }),
                 pending_.end());
  SDL_DestroyWindow(window->sdl);
  wayland_.Forget(window->sdl);
}

void SdlHost::SetWindowBounds(WindowId id, const Rect& bounds) {
  Window* window = Find(id);
  if (window == nullptr) return;
  Rect old = window->bounds;
  window->bounds = bounds;
  if (old.x != bounds.x || old.y != bounds.y)
    SDL_SetWindowPosition(window->sdl, bounds.x, bounds.y);
  if (old.width != bounds.width || old.height != bounds.height) {
    SDL_SetWindowSize(window->sdl, std::max(bounds.width, 1), std::max(bounds.height, 1));
  }
}

void SdlHost::ShowWindow(WindowId id, bool visible) {
  Window* window = Find(id);
  if (window == nullptr || window->visible == visible) return;
  window->visible = visible;
  if (x11_.attached()) {
    // SDL would wait for the server to map the window, for ever where a window manager that
    // is starting takes the request and never carries it out; and without a window manager
    // it would focus every window it shows, menus included. The host asks and goes on, and
    // asks again while the window stays unmapped.
    x11_.Map(window->x_window, visible);
    window->map_pending = visible;
    window->map_asked_at = NowMs();
  } else if (visible) {
    SDL_ShowWindow(window->sdl);
  } else {
    SDL_HideWindow(window->sdl);
  }
  if (visible && window->width > 0) {
    // Pixels presented while the window was hidden were only kept; show them now rather than
    // waiting for the exposure to come round.
    Rect all{0, 0, window->width, window->height};
    ShowKeptPixels(window, &all, 1);
  }
}

void SdlHost::RaiseWindow(WindowId id, bool activate) {
  Window* window = Find(id);
  if (window == nullptr) return;
  // Popups (menus) never take the focus from their owner.
  if (!activate || window->role == WindowRole::kPopup) {
    if (x11_.attached()) {
      x11_.Raise(window->x_window);
    } else {
      SDL_RaiseWindow(window->sdl);
    }
    return;
  }
  active_ = id;
  Activate(window);
}

int SdlHost::AskAgainForMaps() {
  const std::uint64_t now = NowMs();
  int next = -1;
  for (auto& [id, window] : windows_) {
    if (!window->visible || !window->map_pending) continue;
    if (now >= window->map_asked_at + kMapAgainMs) {
      x11_.Map(window->x_window, true);
      window->map_asked_at = now;
    }
    const int wait = static_cast<int>(window->map_asked_at + kMapAgainMs - now);
    next = next < 0 ? wait : std::min(next, wait);
  }
  return next;
}

void SdlHost::Activate(Window* window) {
  // SDL asks the window manager to raise and activate; with none running the X server
  // gives the focus only when told directly.
  SDL_RaiseWindow(window->sdl);
  if (window->visible && x11_.attached() && !x11_.WindowManagerRunning()) {
    SDL_SetWindowInputFocus(window->sdl);
  }
}

void SdlHost::SetStacking(const WindowId* top_to_bottom, int count) {
  if (top_to_bottom == nullptr || count <= 0) return;
  std::vector<Window*> order;
  for (int i = 0; i < count; ++i) {
    Window* window = Find(top_to_bottom[i]);
    if (window != nullptr && std::find(order.begin(), order.end(), window) == order.end()) {
      order.push_back(window);
    }
  }
  if (order.size() < 2) return;
  if (x11_.attached()) {
    std::vector<unsigned long> x_windows;
    x_windows.reserve(order.size());
    for (Window* window : order) x_windows.push_back(window->x_window);
    x11_.Restack(x_windows);
    return;
  }
  // Without X, raising from the bottom up is the only way SDL offers.
  for (auto it = order.rbegin(); it != order.rend(); ++it) SDL_RaiseWindow((*it)->sdl);
}

void SdlHost::SetWindowTitle(WindowId id, std::string_view utf8_title) {
  Window* window = Find(id);
  if (window == nullptr) return;
  SDL_SetWindowTitle(window->sdl, std::string(utf8_title).c_str());
}

void SdlHost::SetWindowIcons(WindowId id, const PixelsView& big, const PixelsView& small) {
  Window* window = Find(id);
  if (window == nullptr) return;
  if (x11_.attached()) {
    // Both images, as the X11 host gives them: the window manager picks the size it needs.
    std::vector<std::uint32_t> icons;
    AppendIcon(big, &icons);
    AppendIcon(small, &icons);
    x11_.SetIcons(window->x_window, icons);
    return;
  }
  // Elsewhere SDL takes one image; the larger one serves best when scaled.
  const PixelsView& icon = UsableView(big) ? big : small;
  if (!UsableView(icon)) return;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, icon.width, icon.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  for (int y = 0; y < icon.height; ++y) {
    const std::uint32_t* from = RowOf(icon, y);
    auto* to = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(surface->pixels) +
                                                static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < icon.width; ++x) to[x] = Unpremultiply(from[x]);
  }
  SDL_SetWindowIcon(window->sdl, surface);
  SDL_FreeSurface(surface);
}

void SdlHost::Present(WindowId id, const PixelsView& surface, const Rect* changed,
                      int changed_count) {
  Window* window = Find(id);
  if (window == nullptr || !UsableView(surface) || changed == nullptr || changed_count <= 0) {
    return;
  }
  if (window->width != surface.width || window->height != surface.height) {
    window->width = surface.width;
    window->height = surface.height;
    window->pixels.assign(static_cast<size_t>(surface.width) * surface.height, kUnpainted);
  }
  std::vector<Rect> rects;
  rects.reserve(changed_count);
  const Rect whole{0, 0, surface.width, surface.height};
  for (int i = 0; i < changed_count; ++i) {
    Rect r = Intersect(changed[i], whole);
    if (r.width == 0) continue;
    for (int y = r.y; y < r.y + r.height; ++y) {
      const std::uint32_t* from = RowOf(surface, y) + r.x;
      std::uint32_t* to = window->pixels.data() + static_cast<size_t>(y) * window->width + r.x;
      // Opaque, so a window surface with an alpha channel (a compositing visual) shows it.
      for (int x = 0; x < r.width; ++x) to[x] = from[x] | 0xFF000000u;
    }
    rects.push_back(r);
  }
  // A hidden window's pixels are only kept; showing it puts them on the screen.
  if (window->visible && !rects.empty()) {
    ShowKeptPixels(window, rects.data(), static_cast<int>(rects.size()));
  }
}

void SdlHost::ShowKeptPixels(Window* window, const Rect* rects, int count) {
  if (window->width == 0) return;
  if (wayland_.attached()) {
    std::vector<Rect> shown;
    for (int i = 0; i < count; ++i) {
      Rect r = Intersect(rects[i], Rect{0, 0, window->width, window->height});
      if (r.width > 0) shown.push_back(r);
    }
    wayland_.Show(window->sdl, window->pixels.data(), window->width, window->height, shown.data(),
                  static_cast<int>(shown.size()));
    return;
  }
  SDL_Surface* target = window->drawn_by_x ? nullptr : SDL_GetWindowSurface(window->sdl);
  if (target == nullptr) {
    // A visual SDL has no pixel format for (10 bits a channel): Xlib draws it.
    window->drawn_by_x = x11_.attached();
    for (int i = 0; i < count && window->drawn_by_x; ++i) {
      Rect r = Intersect(rects[i], Rect{0, 0, window->width, window->height});
      if (r.width == 0) continue;
      x11_.PutPixels(window->x_window,
                     window->pixels.data() + static_cast<size_t>(r.y) * window->width + r.x,
                     window->width, r.x, r.y, r.width, r.height);
    }
    return;
  }
  // The SDL window may not have the kept pixels' size (resized, not yet presented anew).
  const Rect limit{0, 0, std::min(window->width, target->w), std::min(window->height, target->h)};
  std::vector<SDL_Rect> shown;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  const int bytes_per_pixel = target->format->BytesPerPixel;
  for (int i = 0; i < count; ++i) {
    Rect r = Intersect(rects[i], limit);
    if (r.width == 0) continue;
    const std::uint32_t* from =
        window->pixels.data() + static_cast<size_t>(r.y) * window->width + r.x;
    unsigned char* to = static_cast<unsigned char*>(target->pixels) +
                        static_cast<std::ptrdiff_t>(r.y) * target->pitch +
                        static_cast<std::ptrdiff_t>(r.x) * bytes_per_pixel;
    SDL_ConvertPixels(r.width, r.height, SDL_PIXELFORMAT_ARGB8888, from, window->width * 4,
                      target->format->format, to, target->pitch);
    shown.push_back(SDL_Rect{r.x, r.y, r.width, r.height});
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (!shown.empty()) {
    SDL_UpdateWindowSurfaceRects(window->sdl, shown.data(), static_cast<int>(shown.size()));
  }
}

void SdlHost::SetMouseCapture(bool captured) { SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE); }

void SdlHost::SetCursor(CursorShape shape) {
  SDL_Cursor*& cursor = cursors_[static_cast<size_t>(shape)];
  if (cursor == nullptr) cursor = SDL_CreateSystemCursor(SystemCursorFor(shape));
  if (cursor != nullptr) SDL_SetCursor(cursor);
}

void SdlHost::StartTextInput(const Rect& caret) {
  if (!SDL_IsTextInputActive()) SDL_StartTextInput();
  text_input_caret_ = caret;
  PlaceTextInputRect();
}

void SdlHost::PlaceTextInputRect() {
  // SDL gives the input method the rectangle plus the position of the window with the
  // keyboard focus, whenever it asks for keys or the window moves. The field's window may
  // not have SDL's focus yet (the field takes the focus before the window manager gives
  // it): the rectangle is then made relative to the window being activated, and again to
  // whichever window SDL's focus goes to.
  Window* window = nullptr;
  if (SDL_Window* focus = SDL_GetKeyboardFocus()) window = FindBySdlId(SDL_GetWindowID(focus));
  if (window == nullptr) window = Find(active_);
  if (window == nullptr) return;
  const Rect& caret = text_input_caret_;
  SDL_Rect r{caret.x - window->bounds.x, caret.y - window->bounds.y, std::max(caret.width, 1),
             std::max(caret.height, 1)};
  SDL_SetTextInputRect(&r);
}

void SdlHost::StopTextInput() {
  if (SDL_IsTextInputActive()) SDL_StopTextInput();
}

SDL_HitTestResult SdlHost::HitTestThunk(SDL_Window*, const SDL_Point* point, void* data) {
  auto* window = static_cast<Window*>(data);
  if (window == nullptr || window->hit_test == nullptr || point == nullptr) {
    return SDL_HITTEST_NORMAL;
  }
  // Without a window manager nobody would carry out the drag, and the press would be lost:
  // the platform gets it and moves the window itself.
  X11Display& x11 = window->host->x11_;
  if (x11.attached() && !x11.WindowManagerRunning()) return SDL_HITTEST_NORMAL;
  HitArea area = window->hit_test(window->id, point->x, point->y, window->hit_test_context);
  return area == HitArea::kCaption ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

void SdlHost::SetHitTest(WindowId id, HitTestFn fn, void* context) {
  Window* window = Find(id);
  if (window == nullptr) return;
  window->hit_test = fn;
  window->hit_test_context = context;
  SDL_SetWindowHitTest(window->sdl, fn != nullptr ? HitTestThunk : nullptr, window);
}

void SdlHost::SetClipboardText(std::string_view utf8) {
  if (XlibClipboard* clipboard = Clipboard()) {
    clipboard->SetText(utf8);
    return;
  }
  SDL_SetClipboardText(std::string(utf8).c_str());
}

std::string SdlHost::GetClipboardText() {
  if (XlibClipboard* clipboard = Clipboard()) return clipboard->GetText();
  char* text = SDL_GetClipboardText();
  std::string result = text != nullptr ? KeepValidUtf8(text) : std::string();
  SDL_free(text);
  return result;
}

bool SdlHost::HasClipboardText() {
  if (XlibClipboard* clipboard = Clipboard()) return clipboard->HasText();
  return SDL_HasClipboardText() == SDL_TRUE;
}

}  // namespace host
