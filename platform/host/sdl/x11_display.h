// What the SDL host asks of Xlib itself, where SDL has no call for it or answers wrongly:
// restacking windows without activating them, seeing whether a window manager really runs,
// keeping the window manager's decoration off, noticing a window destroyed by another
// client, and the fatal end when the X connection is lost.
//
// A lost display is fatal. Xlib's own answer is exit(1) from inside whatever call noticed the
// loss, and returning from its handler instead lets that call go on with a dead connection
// (SDL then waits for ever or touches freed state). The handlers installed here print one
// line and end the process with exit code -1 at once, from any call, at any moment of the
// program's life, start-up included: they are installed before SDL opens the display.
// SIGPIPE is ignored, so a write to the closed socket comes back as Xlib's error.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_video.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Ends the process with exit code -1 (255 to a POSIX parent) after one line on standard
// error saying what was lost; never returns.
[[noreturn]] void EndForLostDisplay(const char* what);

class X11Display {
 public:
  X11Display() = default;
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;
  // The display is SDL's: SDL closes it, after Detach.
  ~X11Display() = default;

  // Installs the process's Xlib handlers (lost connection, failed requests) and ignores
  // SIGPIPE. Called once before SDL starts, so a loss during start-up is handled too.
  static void InstallHandlers();
  // Requests on this connection may fail in the normal course of things (the clipboard's
  // requestors go away mid-transfer): their failures are not reported. One at a time.
  static void QuietFailuresOf(void* display);
  // Writes the failed requests noted since the last call to standard error. Called once the
  // events read with them are handled.
  static void ReportFailures();

  // Whether the default visual of the display SDL opens is one PutPixels and SDL can draw
  // on (TrueColor or DirectColor); false with its depth and class in *description.
  static bool DefaultVisualServable(std::string* description);

  // Hooks the X connection behind one of SDL's windows; false when SDL does not run on X11
  // (the host then goes without these services). Once attached, later calls do nothing.
  bool Attach(SDL_Window* window);
  bool attached() const { return display_ != nullptr; }
  // Frees what was made on SDL's connection; called before SDL closes it.
  void Detach();
  // The name of the display SDL connected to (for a second connection to the same server).
  const char* DisplayName() const;

  // Waits until the X connection, or one of extra_fds (negative ones are passed over), has
  // something to read, up to timeout_ms (negative: no limit); true unless the time ran out.
  // Events Xlib has already read off the connection count as something to read.
  bool WaitReadable(int timeout_ms, const std::vector<int>& extra_fds);

  unsigned long XWindowOf(SDL_Window* window) const;
  // Maps or withdraws a window without SDL, which waits for the server's answer and, when
  // no window manager runs, gives every window it shows the focus. Does not wait.
  void Map(unsigned long window, bool mapped);
  // Stacks the windows in this order, topmost first, without changing the focus.
  void Restack(const std::vector<unsigned long>& top_to_bottom);
  void Raise(unsigned long window);
  // Whether a window manager (EWMH) manages the screen, which decides whether the window
  // manager can move windows and give them the focus. A window manager that has ended
  // leaves its announcement on the root window; it counts only while the window it names
  // exists and names itself.
  bool WindowManagerRunning();
  // Where the server has the window's upper-left corner on the screen (a round trip); false
  // when it cannot say.
  bool PlaceOnScreen(unsigned long window, int* x, int* y);
  // Draws 0xAARRGGBB pixels (a rectangle of them, row stride in pixels) into a window at
  // (x, y) in the visual's own channel layout. SDL draws only the visuals whose layout it
  // has a name for, and leaves a window on a 10-bit (depth 30) screen black; this serves
  // every TrueColor visual, and the DirectColor ones SDL picks where they exist (it gives
  // their windows a linear colour map, which makes them TrueColor in effect). False for any
  // other visual.
  bool PutPixels(unsigned long window, const std::uint32_t* pixels, int stride, int x, int y,
                 int width, int height);
  // Asks every window manager, present or later, to draw no frame around the window. SDL
  // does so only when a window manager has already made the hint's atom, and otherwise
  // marks the window transient for the root window, which a later window manager takes for
  // a dialog and frames.
  void Undecorate(unsigned long window);
  // Sets the window's icons (_NET_WM_ICON): width, height, then the straight-alpha ARGB
  // pixels of each, one after the other. SDL sets one image only.
  void SetIcons(unsigned long window, const std::vector<std::uint32_t>& icons);
  // Whether this SDL system event says a window manager came or went (its announcement on
  // the root window changed, or the window it names was destroyed); the next
  // WindowManagerRunning asks afresh.
  bool WindowManagerChanged(const SDL_SysWMmsg& msg);
  // Takes in a new size of the root window (the screen resized, for one through RandR)
  // from this SDL system event; false for any other event.
  bool RootResized(const SDL_SysWMmsg& msg);
  // The root window's size as the server last reported it; 0 before Attach.
  int root_width() const { return root_width_; }
  int root_height() const { return root_height_; }
  // The window a DestroyNotify in this SDL system event names; 0 for any other event.
  static unsigned long DestroyedWindow(const SDL_SysWMmsg& msg);

 private:
  void* display_ = nullptr;  // Display*, kept opaque so Xlib's macros stay out of the host
  // The layout PutPixels writes: each 8-bit channel's value in the visual's, ready to OR.
  struct Layout {
    void* visual = nullptr;  // Visual*
    int depth = 0;
    std::vector<std::uint32_t> red, green, blue;  // 256 entries each
  };
  Layout layout_;
  void* gc_ = nullptr;  // GC
  unsigned long wm_check_atom_ = 0;
  unsigned long wm_window_ = 0;  // the running window manager's announcing window
  int root_width_ = 0;
  int root_height_ = 0;
  // The window manager check is asked on every press in a caption; a second's answer holds.
  bool wm_running_ = false;
  std::uint64_t wm_checked_at_ = 0;
  bool wm_checked_ = false;
};

}  // namespace host
