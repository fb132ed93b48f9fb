// What the SDL host asks of Xlib itself, where SDL has no call for it: restacking windows
// without activating them, seeing whether a window manager runs, and surviving failed
// requests and the loss of the X connection.
//
// Xlib's answer to a lost connection is exit(1) from inside whatever call noticed it. Here
// the loss is recorded instead and the call returns, so the host can report kHostGone and
// the program end its own way. After the loss no SDL video call is made again: several of
// them wait for an X event in a loop that a dead connection never ends. For the same reason
// the host waits for X itself instead of in SDL_WaitEvent, which after a loss inside its own
// wait would go on waiting on a descriptor that no longer belongs to the connection.
#pragma once

#include <SDL2/SDL_video.h>

#include <cstdint>
#include <vector>

namespace host {

class X11Display {
 public:
  X11Display() = default;
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;
  // The display is SDL's: SDL closes it, while this object still lives (the host quits SDL
  // before its members go), so the hook needs no undoing.
  ~X11Display() = default;

  // Hooks the X connection behind one of SDL's windows; false when SDL does not run on X11
  // (the host then goes without these services). Once attached, later calls do nothing.
  bool Attach(SDL_Window* window);
  bool attached() const { return display_ != nullptr; }
  // The connection has been lost.
  bool lost() const { return lost_; }

  // Waits until the X connection has something to read (or fails), up to timeout_ms
  // (negative: no limit); true unless the time ran out. Events Xlib has already read off the
  // connection count as something to read.
  bool WaitReadable(int timeout_ms);

  unsigned long XWindowOf(SDL_Window* window) const;
  // Maps or unmaps a window without SDL, which would otherwise give it the focus when no
  // window manager runs.
  void Map(unsigned long window, bool mapped);
  // Stacks the windows in this order, topmost first, without changing the focus.
  void Restack(const std::vector<unsigned long>& top_to_bottom);
  void Raise(unsigned long window);
  // Whether a window manager (EWMH) manages the screen, which decides whether the window
  // manager can move windows and give them the focus.
  bool WindowManagerRunning();

  // Brackets an SDL call that waits for an X event in a loop of its own (showing, hiding,
  // destroying a mapped window). A connection lost inside one cannot be returned from: the
  // process ends there.
  class BlockingCall {
   public:
    explicit BlockingCall(X11Display& x) : x_(x) { ++x_.blocking_calls_; }
    ~BlockingCall() { --x_.blocking_calls_; }
    BlockingCall(const BlockingCall&) = delete;
    BlockingCall& operator=(const BlockingCall&) = delete;

   private:
    X11Display& x_;
  };

 private:
  static void OnConnectionLost(void* display, void* self);

  void* display_ = nullptr;  // Display*, kept opaque so Xlib's macros stay out of the host
  bool lost_ = false;
  int blocking_calls_ = 0;
  // The window manager check is asked on every press in a caption; a second's answer holds.
  bool wm_running_ = false;
  std::uint64_t wm_checked_at_ = 0;
  bool wm_checked_ = false;
};

}  // namespace host
