// The X11 host: the program's windows on an X server, spoken to directly over xcb.
//
// Each top-level window is one X window of its whole outer rectangle at its exact screen
// position, undecorated by the window manager (Motif hints; the platform draws the classic
// frame itself). Its pixels live in one frame buffer that the X server reads: a MIT-SHM
// segment where the server offers one, a plain buffer put with PutImage where it does not
// (a remote display). The platform's surface already has the server's pixel layout (32-bit
// 0x00RRGGBB, which is what a 24-bit TrueColor visual takes), so presenting is one copy of
// the changed rectangles and one put each, and an exposure is served from the frame without
// asking the platform.
//
// Start-up asks the server only what the first frame needs, in one round trip where it can
// (atoms, extensions); the keyboard map and compose table are set up the first time a key
// arrives or the window has been shown, whichever comes first. Every reply is waited for
// with a bound, and a lost connection ends the process (one line, exit -1). No worker threads, no
// session bus: the host never starts one.
//
// The window manager drags a window by its caption (_NET_WM_MOVERESIZE, asked for when the
// platform's hit test names the caption); where no window manager runs the press goes to
// the platform, which moves the window itself. With an IBus daemon running, keys go to it
// while text input is on, and its composition and commits come back as events (x11_ibus.h);
// without one, dead keys and Compose sequences are composed with the locale's compose
// table. Left out: several screens
// (the primary output's size is the screen), and colour depths other than 24 and 32 bits
// (Create fails and the caller falls back to another host).
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace host {

class X11Keyboard;
class X11Clipboard;
class X11InputMethod;

class X11Host final : public Host {
 public:
  // Connects to the display DISPLAY names. Returns null, with *error saying what failed and
  // what to do, when there is none or it cannot be used.
  static std::unique_ptr<X11Host> Create(std::string* error);
  ~X11Host() override;
  X11Host(const X11Host&) = delete;
  X11Host& operator=(const X11Host&) = delete;

  // The X window behind a host window (tests look at it); 0 for an unknown id.
  std::uint32_t XWindowOf(WindowId id) const;
  // Never true while the program runs: a lost connection, or a window of ours destroyed by
  // another client, ends the process at once with -1 after one line on standard error.
  bool Gone() const { return gone_; }
  // Whether frames go through MIT-SHM (false: PutImage).
  bool SharedMemoryFrames() const { return shm_available_; }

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
  void SetClipboardText(std::string_view utf8) override;
  std::string GetClipboardText() override;
  bool HasClipboardText() override;

  // ---- For the host's own files ----
  struct Window;
  struct Frame;
  xcb_connection_t* connection() const { return connection_; }
  std::uint32_t root() const { return root_; }
  std::uint32_t Atom(int which) const { return atoms_[which]; }
  // Waits up to timeout_ms for the reply to request `sequence`; null on timeout, on an error
  // reply or a lost connection. The caller frees the reply with free(). Events read
  // meanwhile stay queued in xcb for the event loop.
  void* AwaitReply(unsigned sequence, int timeout_ms = kReplyTimeoutMs);
  // Waits up to timeout_ms for an event `accept` takes; every other event is handled as
  // usual (translated into pending events). The accepted event is returned (free() it), or
  // null on timeout or a lost connection.
  xcb_generic_event_t* AwaitEvent(const std::function<bool(const xcb_generic_event_t*)>& accept,
                                  int timeout_ms);
  // The latest server time seen in an event, for selection ownership.
  std::uint32_t last_time() const { return last_time_; }
  std::uint32_t max_request_bytes() const { return max_request_bytes_; }
  // Whether the connection still works; the first failure notes the loss.
  bool Usable();

  static constexpr int kReplyTimeoutMs = 2000;

 private:
  X11Host();

  Window* Find(WindowId id) const;
  Window* FindByXWindow(std::uint32_t xid) const;
  bool Connect(std::string* error);
  void SetProperties(Window* window, const WindowSpec& desc);
  void SetTitleProperties(Window* window, std::string_view utf8_title);
  void PutFrame(Window* window, const Rect* rects, int count);
  bool EnsureFrame(Window* window, int width, int height);
  void ReleaseFrame(Window* window);
  bool WindowManagerRunning();
  // Hands a press on the caption to the window manager's drag; false when it is the
  // program's own press.
  bool StartWindowManagerMove(Window* window, const xcb_button_press_event_t& press);
  // Whether a request without a reply succeeded (a bounded round trip).
  bool AwaitVoid(unsigned sequence);
  void ActivateThroughWindowManager(Window* window);
  void ReadScreenSize();
  void SetUpKeyboard();
  // Reads what the connection has and turns it into pending events; false when nothing was
  // there.
  bool Drain();
  bool WaitReadable(int timeout_ms);
  void Handle(xcb_generic_event_t* event);
  void HandleKey(xcb_generic_event_t* event, bool press);
  void HandleButton(xcb_generic_event_t* event, bool press);
  void HandleClientMessage(xcb_generic_event_t* event);
  void HandleConfigure(xcb_generic_event_t* event);
  bool TakePending(Event* event);
  // Turns what the input method sent into composition and text events for `window`.
  void TakeInputMethodOutput(WindowId window);
  // The window moved by (dx, dy): when it holds the text caret, the input method's candidate
  // window goes along with the caret.
  void MoveTextCaretWith(const Window& window, int dx, int dy);
  void NoteLost(const char* why);

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint32_t root_visual_ = 0;
  std::uint8_t root_depth_ = 0;
  std::uint32_t gc_ = 0;
  std::vector<std::uint32_t> atoms_;
  std::string machine_;
  std::uint32_t max_request_bytes_ = 0;
  bool shm_available_ = false;
  bool shm_fd_passing_ = false;
  bool xkb_available_ = false;
  std::uint8_t xkb_event_base_ = 0;
  bool randr_available_ = false;
  std::uint8_t shm_event_base_ = 0;

  std::map<WindowId, std::unique_ptr<Window>> windows_;
  WindowId next_id_ = 1;
  std::deque<Event> pending_;
  std::unique_ptr<X11Keyboard> keyboard_;
  std::unique_ptr<X11Clipboard> clipboard_;
  std::unique_ptr<X11InputMethod> input_method_;  // null without a running IBus daemon
  std::string display_name_;
  std::uint32_t cursor_font_ = 0;
  std::uint32_t cursors_[6] = {};
  CursorShape cursor_shape_ = CursorShape::kArrow;
  bool cursor_set_ = false;
  std::uint32_t captured_by_ = 0;
  WindowId focused_ = 0;               // the window X last gave the keyboard to
  std::array<bool, 256> keys_down_{};  // by key code: a press of a held key is a repeat
  bool text_input_on_ = false;
  Rect text_caret_;
  std::uint32_t last_time_ = 0;
  Rect screen_{0, 0, 0, 0};
  bool gone_ = false;
  bool gone_reported_ = false;
  // The window manager check is asked on every press in a caption; a second's answer holds.
  bool wm_running_ = false;
  bool wm_checked_ = false;
  std::uint64_t wm_checked_at_ = 0;
  // A window of ours that the program is destroying (its DestroyNotify is expected).
  std::vector<std::uint32_t> destroying_;
  friend class X11Clipboard;
};

}  // namespace host
