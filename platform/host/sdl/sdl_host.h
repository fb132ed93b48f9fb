// The SDL host: the program's windows on a real display.
//
// Each top-level window is one borderless SDL window of its whole outer rectangle at its
// exact screen position (the platform draws the classic frame itself); on Wayland, which
// lets no client place its windows, the compositor chooses where it goes. Its pixels go
// through SDL's window surface in software: the framebuffer acceleration is switched off
// before SDL starts, since the accelerated default loads the GL stack for a surface filled by
// the CPU anyway, costing about 90 ms and 90 MB before the first frame. SDL has no such
// surface on Wayland, where the host attaches shared-memory buffers of its own to SDL's
// wl_surface instead (wayland_frames.h). The host keeps a copy of each window's pixels, so
// an exposed window is shown again without asking the platform.
//
// The window manager drags a window by its caption (SDL's hit test, answered by the
// platform); where no window manager runs (a bare X server) the press goes to the platform,
// which moves the window itself. An input method's composition arrives as kComposition (SDL's
// text-editing events, whole however long), for the field to show at the caret; the committed
// text as kTextInput. SDL's own clients speak to the input method (IBus, or fcitx5 where the
// session's SDL_IM_MODULE or XMODIFIERS names it); the caret goes to them relative to the
// window SDL measures from, which places the candidate window and keeps it there when the
// window moves.
//
// A lost display ends the process (exit code -1, one line on standard error), and so does a
// window of the program destroyed by another X client: the platform cannot go on with a
// window that is not there, and its close was never asked for. kHostGone is reported only
// when the program is asked to end from outside (SIGTERM): the platform then ends its loop
// and shuts down as after WM_QUIT, with exit code 0. The compositor's close request
// (xdg_toplevel.close) is the window's close request, as the window manager's is on X.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_video.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "host/host.h"
#include "host/sdl/wayland_frames.h"
#include "host/sdl/x11_display.h"
#include "host/sdl/xlib_clipboard.h"

namespace host {

class SdlHost final : public Host {
 public:
  // Opens the display. Returns null, with *error saying what failed and what to do, when
  // no display can be opened.
  static std::unique_ptr<SdlHost> Create(std::string* error);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // The SDL window behind a host window (tests look at it); null for an unknown id.
  SDL_Window* SdlWindow(WindowId id) const;

  // ---- Host ----
  int ScreenWidth() const override;
  int ScreenHeight() const override;
  std::uint64_t NowMs() const override;
  WindowId CreateWindow(const WindowSpec& desc) override;
  void DestroyWindow(WindowId id) override;
  void SetWindowBounds(WindowId id, const Rect& bounds) override;
  void ShowWindow(WindowId id, bool visible) override;
  void RaiseWindow(WindowId id, bool activate) override;
  void SetStacking(const WindowId* top_to_bottom, int count) override;
  void SetWindowTitle(WindowId id, std::string_view utf8_title) override;
  void SetWindowIcons(WindowId id, const PixelsView& big, const PixelsView& small) override;
  void Present(WindowId id, const PixelsView& surface, const Rect* changed,
               int changed_count) override;
  bool WaitEvent(Event* event, int timeout_ms) override;
  bool PollEvent(Event* event) override;
  void SetMouseCapture(bool captured) override;
  void SetCursor(CursorShape shape) override;
  void StartTextInput(const Rect& caret) override;
  void StopTextInput() override;
  void SetHitTest(WindowId id, HitTestFn fn, void* context) override;
  // Watched beside the X connection it sleeps on, which is where SDL runs on X. On Wayland SDL
  // sleeps in a wait of its own that watches nothing else, so there it cannot (the native
  // Wayland host can).
  bool WatchDescriptor(int fd) override;
  void UnwatchDescriptor(int fd) override;
  void SetClipboardText(std::string_view utf8) override;
  std::string GetClipboardText() override;
  bool HasClipboardText() override;

 private:
  struct Window;
  SdlHost();

  // The primary display's rectangle as it is now.
  Rect Screen() const;
  Window* Find(WindowId id) const;
  Window* FindBySdlId(Uint32 sdl_id) const;
  // The X clipboard, connected on first use; null where SDL does not run on X11 (SDL's own
  // clipboard serves there).
  XlibClipboard* Clipboard();
  // Copies rectangles of the kept pixels to the window's SDL surface and shows them.
  void ShowKeptPixels(Window* window, const Rect* rects, int count);
  // Turns one SDL event into host events at the back of pending_.
  void Translate(const SDL_Event& e);
  void TranslateWindowEvent(const SDL_WindowEvent& e);
  // Whether a key-down is SDL reporting a modifier already held as a window gains the focus.
  bool HeldAsTheFocusCame(const SDL_KeyboardEvent& key) const;
  void TranslateXEvent(const SDL_SysWMmsg& msg);
  // Repeats the map request of shown windows the server has not mapped for a while; the
  // milliseconds until the next repeat is due, or -1 when none is.
  int AskAgainForMaps();
  static constexpr int kMapAgainMs = 1000;
  // Gives the active window the focus the way the window manager (or its absence) allows.
  void Activate(Window* window);
  bool TakePending(Event* event);
  // A watched descriptor with something to read, as a kDescriptorReady event.
  bool TakeReadyDescriptor(Event* event);
  // Hands the caret of StartTextInput to SDL relative to the window it measures from.
  void PlaceTextInputRect();
  static SDL_HitTestResult HitTestThunk(SDL_Window* sdl, const SDL_Point* point, void* data);

  X11Display x11_;
  WaylandFrames wayland_;  // attached where SDL runs on Wayland
  std::map<WindowId, std::unique_ptr<Window>> windows_;
  std::map<Uint32, WindowId> by_sdl_id_;
  WindowId next_id_ = 1;
  std::deque<Event> pending_;
  std::vector<int> watched_;  // the program's descriptors (WatchDescriptor)
  std::array<SDL_Cursor*, 6> cursors_{};
  // The caret (screen) while text input is on, for the input method's candidate window.
  Rect text_input_caret_;
  // The window the program last activated or the host last focused: it keeps the focus
  // when a window manager starts (which puts the focus on a window of its own) or ends.
  WindowId active_ = 0;
  // The window that last gained the focus, and when (SDL's milliseconds): the modifier
  // presses SDL reports with it are keys held from before, not presses.
  Uint32 focus_gained_window_ = 0;
  Uint32 focus_gained_at_ = 0;
  bool on_x11_ = false;
  XlibClipboard clipboard_;
  mutable Rect last_screen_{0, 0, 1920, 1080};
};

}  // namespace host
