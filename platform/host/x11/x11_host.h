// The X11 host: the program's windows on an X server, spoken to directly over xcb.
//
// Each top-level window is one X window of its whole outer rectangle at its exact screen
// position, undecorated by the window manager (Motif hints; the platform draws the classic
// frame itself). Its pixels live in one frame buffer that the X server reads: a MIT-SHM segment
// where the server offers one, a plain buffer put with PutImage where it does not (a remote
// display) or where sharing fails, then or later. On a screen whose visual takes the
// platform's pixels as they are (32-bit 0x00RRGGBB, the usual 24-bit TrueColor), the platform
// draws into that frame directly (ProvideFrame), so presenting is one put of each changed
// rectangle and no copy. On other TrueColor screens (depth 16, 30, channels in another order)
// the platform draws into memory of its own, and presenting converts the changed rectangles
// into the frame in the visual's layout (x11_pixel_format.h) before they are put. Either way
// an exposure is served from the frame without asking the platform, and a surface the platform
// keeps in its own memory is copied (or converted) into the frame first.
// Before the platform draws into a presented frame again, BeginDrawing waits (bounded) for
// the server's completion of the last shared put, so the server never reads a frame that is
// half drawn.
//
// Start-up asks the server only what the first frame needs, in one round trip where it can
// (atoms, extensions); the keyboard map and compose table are set up the first time a key
// arrives or the window has been shown, whichever comes first. Every reply is waited for
// with a bound, and a lost connection ends the process (one line, exit -1). Where xcb or
// xkbcommon wait on the server themselves (connecting, reading the keymap, writing to a server
// that has stopped reading), a watchdog armed around the call ends the process the same way
// once the server has not answered for ten seconds (Bounded). No worker threads, no session
// bus: the host never starts one.
//
// The window manager drags a window by its caption (_NET_WM_MOVERESIZE, asked for when the
// platform's hit test names the caption); where no window manager runs the press goes to
// the platform, which moves the window itself. With an IBus daemon running, keys go to it
// while text input is on, and its composition and commits come back as events (x11_ibus.h);
// without one, dead keys and Compose sequences are composed with the locale's compose
// table. Left out: several screens
// (the primary output's size is the screen), and visuals with a palette or a colour map to
// fill, such as depth 8's PseudoColor (Create fails, saying so).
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
#include <type_traits>
#include <vector>

#include "host/host.h"
#include "host/x11/x11_ibus.h"
#include "host/x11/x11_pixel_format.h"

namespace host {

class X11Keyboard;
class X11Clipboard;

// Milliseconds of the monotonic clock every wait and deadline of the X11 host counts in.
std::uint64_t MonotonicMs();

// Runs call(), which waits in a system call nothing else can bound (libdbus connecting to a
// socket whose listen queue is full waits in connect for as long as the listener does not
// accept), so that once timeout_ms have passed the call under way fails with EINTR: the
// watchdog's signal, armed without SA_RESTART, interrupts it, and again every 50 ms after.
// For libraries that take EINTR for a failure and return it, and never the X connection's
// own calls (X11Host::Bounded). On the user-interface thread only; not inside Bounded.
void StartInterrupting(int timeout_ms);
void StopInterrupting();
template <typename Call>
auto InterruptAfter(int timeout_ms, Call&& call) {
  StartInterrupting(timeout_ms);
  auto result = call();
  StopInterrupting();
  return result;
}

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
  // another client, ends the process at once with -1 after one line on standard error. A
  // connection the host let go itself, because SIGTERM came while a call waited on a server
  // that had stopped, is no loss: the program ends in order, and Gone() stays false.
  bool Gone() const { return gone_ && !ended_for_term_; }
  // Whether frames go through MIT-SHM (false: PutImage).
  bool SharedMemoryFrames() const { return shm_available_; }
  // The screen's pixel layout; not Native() where presenting converts.
  const X11PixelFormat& PixelFormat() const { return format_; }
  // The frame a window is shown from (tests look at it): its pixels (in the screen's layout),
  // and the MIT-SHM segment its puts go through (0: PutImage). Null pixels for an unknown id or
  // before the first frame.
  const std::uint32_t* FramePixelsOf(WindowId id) const;
  std::uint32_t FrameSegmentOf(WindowId id) const;

  // ---- Host ----
  int ScreenWidth() const override;
  // The desktop's scale (x11_scale.h), the same for every window; followed while running.
  int Dpi(WindowId) const override { return dpi_; }
  int ScreenHeight() const override;
  std::uint64_t NowMs() const override;
  // Without an input method, the host looks for one as a field takes the focus, at most once
  // in this many milliseconds.
  static constexpr int kInputMethodLookMs = 2000;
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
  FrameBuffer ProvideFrame(WindowId id, int width, int height) override;
  void BeginDrawing(WindowId id) override;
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
  bool WatchDescriptor(int fd) override;
  void UnwatchDescriptor(int fd) override;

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
  // null on timeout, a lost connection or SIGTERM.
  xcb_generic_event_t* AwaitEvent(const std::function<bool(const xcb_generic_event_t*)>& accept,
                                  int timeout_ms);
  // The latest server time seen in an event, for selection ownership.
  std::uint32_t last_time() const { return last_time_; }
  std::uint32_t max_request_bytes() const { return max_request_bytes_; }
  // Whether the connection still works; the first failure notes the loss.
  bool Usable();
  // Runs call(), a wait on the server inside a library that AwaitReply cannot reach (xcb's
  // own blocking calls, xkbcommon's reads of the keymap), under a watchdog: if it has not
  // returned after timeout_ms, a one-shot timer's signal shuts the connection's socket down
  // under it, which fails the wait at once, and the program then ends as for a lost display,
  // saying it stopped answering `while` (e.g. "while the keyboard map was read"). Before
  // there is a connection (xcb_connect) the signal ends the program itself, with that line.
  // Once SIGTERM has come, a call has half a second, and the connection it then loses is no
  // loss: the program ends in order, with 0.
  // On the user-interface thread only; not nested.
  template <typename Call>
  auto Bounded(const char* while_doing, Call&& call, int timeout_ms = kServerCallTimeoutMs) {
    ArmWatchdog(while_doing, timeout_ms);
    if constexpr (std::is_void_v<decltype(call())>) {
      call();
      DisarmWatchdog();
    } else {
      auto result = call();
      DisarmWatchdog();
      return result;
    }
  }

  // Sends what xcb holds, under the watchdog: a server that has stopped reading fills the
  // socket, and xcb's write would wait for it for ever.
  void Flush() {
    Bounded(kWhileSending, [this] { xcb_flush(connection_); });
  }
  static constexpr const char* kWhileSending = "while the program sent it requests";

  static constexpr int kReplyTimeoutMs = 2000;
  // A library call makes several round trips (a keymap takes about eight); the limit is only
  // there to tell a server that has stopped from a slow one, so it is generous.
  static constexpr int kServerCallTimeoutMs = 10000;
  // How long BeginDrawing waits for the server to finish reading a frame.
  static constexpr int kFrameReadTimeoutMs = 250;

 private:
  X11Host();

  Window* Find(WindowId id) const;
  Window* FindByXWindow(std::uint32_t xid) const;
  bool Connect(std::string* error);
  void SetProperties(Window* window, const WindowSpec& desc);
  void SetTitleProperties(Window* window, std::string_view utf8_title);
  // Puts the rectangles of the window's frame to the server. Shared puts leave the server
  // reading the frame (Frame::reading) until their completion arrives.
  void PutFrame(Window* window, const Rect* rects, int count);
  // Gives the frame memory of width x height: a shared segment while MIT-SHM works, else our
  // own. False when there is no memory for it.
  bool AllocateFrame(Frame* frame, int width, int height);
  void FreeFrame(Frame* frame);
  // Both of the window's frames.
  void ReleaseFrame(Window* window);
  // What a shared put's completion, or its failure, says about the frames.
  void NoteFrameRead(const xcb_generic_event_t* event);
  bool EndsFrameRead(const Frame& frame, const xcb_generic_event_t* event) const;
  // A segment the server could not read from: the window's frame is put with PutImage from
  // then on, and so is every new frame.
  void StopSharing(Window* window);
  // Waits, bounded, until the server has run every request sent so far.
  void AwaitServer();
  bool WindowManagerRunning();
  // Hands a press on the caption to the window manager's drag; false when it is the
  // program's own press.
  bool StartWindowManagerMove(Window* window, const xcb_button_press_event_t& press);
  // Whether a request without a reply succeeded (a bounded round trip).
  bool AwaitVoid(unsigned sequence);
  void ActivateThroughWindowManager(Window* window);
  void WindowManagerChanged();
  // Whether SIGTERM came since the last look.
  bool TermAsked();
  // Maps again the shown windows whose map has not come after kMapAgainMs; the milliseconds
  // until the next such ask, -1 with none pending.
  int AskAgainForMaps();
  static constexpr int kMapAgainMs = 1000;
  void ReadScreenSize();
  void SetUpKeyboard();
  // Connects to the input method when none is connected (none ran before, or the one there
  // was has gone), looking at most once in kInputMethodLookMs.
  void ConnectInputMethod();
  // Reads what the connection has and turns it into pending events, until kMostPendingEvents
  // wait; false when nothing was there.
  bool Drain();
  static constexpr std::size_t kMostPendingEvents = 256;
  // with_watched: the program's watched descriptors wake the wait too.
  bool WaitReadable(int timeout_ms, bool with_watched = false);
  // A watched descriptor with something to read, as a kDescriptorReady event.
  bool TakeReadyDescriptor(Event* event);
  void Handle(xcb_generic_event_t* event);
  void HandleKey(xcb_generic_event_t* event, bool press);
  // A key the input method did not take, or was not offered: the program's.
  void DeliverKey(const xcb_key_press_event_t& key, bool press, bool repeat);
  void HandleButton(xcb_generic_event_t* event, bool press);
  void HandleClientMessage(xcb_generic_event_t* event);
  void HandleConfigure(xcb_generic_event_t* event);
  bool TakePending(Event* event);
  // Turns what the input method sent into composition and text events for the focused
  // window, and hands the keys it has answered for to the program, each in its order.
  void TakeInputMethodOutput();
  void DeliverInputMethodOutput(X11InputMethod::Output output);
  // The window moved by (dx, dy): when it holds the text caret, the input method's candidate
  // window goes along with the caret.
  void MoveTextCaretWith(const Window& window, int dx, int dy);
  // Ends the process with -1 after one line on standard error: the program's name, then
  // `why`.
  void NoteLost(const char* why);
  void ArmWatchdog(const char* while_doing, int timeout_ms);
  // Stops the timer; if it fired, the program ends here (the connection is shut down).
  void DisarmWatchdog();

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint32_t root_visual_ = 0;
  std::uint8_t root_depth_ = 0;
  X11PixelFormat format_;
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
  std::uint8_t shm_major_opcode_ = 0;

  std::map<WindowId, std::unique_ptr<Window>> windows_;
  WindowId next_id_ = 1;
  std::deque<Event> pending_;
  std::vector<int> watched_;  // the program's descriptors (WatchDescriptor)
  std::unique_ptr<X11Keyboard> keyboard_;
  std::unique_ptr<X11Clipboard> clipboard_;
  std::unique_ptr<X11InputMethod> input_method_;  // null without a running IBus daemon
  // A key offered to the input method and waiting for its answer, and whatever came after it
  // (keys, what the input method sent), which waits behind it.
  struct BehindInputMethod {
    std::uint32_t offered = 0;  // the offer's number while its answer is awaited
    bool is_key = false;
    bool taken = false;  // answered: the input method took the key
    xcb_key_press_event_t key{};
    bool press = false;
    bool repeat = false;
    X11InputMethod::Output output;  // when not a key
  };
  std::deque<BehindInputMethod> behind_input_method_;
  std::uint64_t input_method_looked_at_ = 0;  // monotonic ms; 0: never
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
  bool ended_for_term_ = false;   // gone_, because SIGTERM cut a bounded call short
  bool term_taken_ = false;       // SIGTERM came and was reported: the program is ending
  const char* watch_while_ = "";  // what the bounded call under way is doing
  bool gone_reported_ = false;
  // The window manager check is asked on every press in a caption; its answer holds until
  // the root or the manager's window says it changed (WindowManagerRunning).
  bool wm_running_ = false;
  bool wm_checked_ = false;
  std::uint64_t wm_checked_at_ = 0;
  std::uint32_t wm_window_ = 0;  // the running manager's own window, watched for its end
  std::uint32_t wm_named_ = 0;   // the window the root names as the manager's (0: none)
  // The desktop's scale, and the XSETTINGS manager's window it is read from (0: none runs).
  int dpi_ = 96;
  std::uint32_t xsettings_owner_ = 0;
  // Reads the scale anew (x11_host_scale.cc); a change is reported as kDpiChanged when
  // report is set.
  enum class ScaleReport { kSilently, kAsEvent };
  void ReadDesktopScale(ScaleReport report);
  // The window the platform last activated: it asks again when a window manager comes or
  // goes, since a starting one puts the focus on a window of its own and one that ends
  // leaves it nowhere.
  WindowId activated_ = 0;
  // A window of ours that the program is destroying (its DestroyNotify is expected).
  std::vector<std::uint32_t> destroying_;
  friend class X11Clipboard;
};

}  // namespace host
