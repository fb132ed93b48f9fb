// The Wayland host: the program's windows on a Wayland compositor, spoken to directly through
// libwayland-client.
//
// Each top-level window is one xdg-shell toplevel whose surface is its whole outer rectangle:
// the platform draws the classic frame itself, and where the compositor offers xdg-decoration
// the host asks it for client-side decorations (none of its own). Menus and other popups are
// xdg popups of the window that owns them, placed where the platform puts them relative to it
// (the compositor may slide one back onto the screen, and the platform is told where it went);
// a box is a toplevel whose parent is its owner, so compositors keep it above that window.
//
// Wayland lets no client place its windows, nor learn where they are: the compositor puts each
// toplevel where it likes (the main window is not centred by the program there). The platform
// keeps its own coordinates, and the host keeps them consistent for everything else: pointer
// positions are the surface's own plus the window's rectangle as the platform has it, popups
// stand at the platform's offset from their owner, and the caret given to an input method is
// relative to the window it stands in. A caption press becomes the compositor's drag
// (xdg_toplevel.move), which the platform never hears of: its rectangle stays as it was, and
// so do all of these.
//
// Pixels: the platform draws straight into a wl_shm buffer of each window (ProvideFrame), so
// presenting attaches that buffer again with damage for each changed rectangle and copies
// nothing. Commits follow the compositor's frame callbacks: a presentation made while the
// compositor has not yet drawn the last one is gathered and committed when it has. Before the
// platform draws into a presented frame again, BeginDrawing waits (bounded) for that frame
// callback, so the compositor does not read a frame half drawn; a compositor that has let a
// wait run out is not waited for again until it draws. No EGL, no GL: nothing but shared
// memory.
//
// Keys come from the compositor's keymap through xkbcommon, with the locale's compose table
// for dead keys; repeats are the host's own, at the rate and delay the compositor gives. An
// input method speaks through zwp_text_input_v3 where the compositor offers it
// (wayland_text_input.h): its composition and commits come as events for the field. The
// clipboard is the compositor's data device, served and read through pipes that never block
// the program (a reader or an owner that stalls is given up after a bound).
//
// One bound for every wait: each round trip with the compositor (start-up, reading the
// clipboard) and each wait for a frame ends after its limit. SIGTERM ends every wait at once
// and is reported as kHostGone, so the platform ends in order and the program with 0, also
// while the compositor has stopped. A compositor that goes away (it ends, crashes, or closes
// the connection for a protocol error) ends the process at once with -1, after one line on
// standard error: the platform cannot go on without its windows, and no close of its own ran.
//
// Activation: a program may take the keyboard only with a token the compositor judges, so
// where it offers xdg-activation the host asks for one with the serial of the latest input
// (a key, a button press, the keyboard's entry) and the surface that has the keyboard, and
// activates the window with it when it comes; nothing waits for it, and a token refused
// changes nothing. A launcher's token (XDG_ACTIVATION_TOKEN) is spent on the first window.
//
// Scale: the platform lays a window out at its DPI in the output's own pixels, and the host
// shows the buffer as it is, never stretched. Where the compositor offers fractional scales
// (wp_fractional_scale_v1 with wp_viewporter: 125 %, 150 %, 175 %), each window is drawn at
// the scale the compositor prefers for it and shown through a viewport of its logical size;
// elsewhere at the integer scale of the outputs it is on (wl_surface.set_buffer_scale). A
// window that moves to an output of another scale says so with kDpiChanged. The screen is the
// first output's mode, in its own pixels.
//
// Left out: window icons (Wayland has no request for them here: the compositor takes the icon
// from the desktop entry the app id names), stacking of the program's own toplevels (the
// compositor's), mouse capture beyond the pointer's implicit grab while a button is held, and
// the primary selection (the platform has no use for it).
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

struct wl_buffer;
struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_keyboard;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct xdg_activation_v1;
struct xdg_activation_token_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;

namespace host {

class WaylandKeyboard;
class WaylandPointer;
class WaylandClipboard;
class WaylandTextInput;

// Milliseconds of the monotonic clock every wait and deadline of the Wayland host counts in.
std::uint64_t WaylandMonotonicMs();

class WaylandHost final : public Host {
 public:
  // Connects to the compositor WAYLAND_DISPLAY (or WAYLAND_SOCKET) names, and takes the
  // launcher's activation token out of the environment (XDG_ACTIVATION_TOKEN: it is the
  // program's own, not for the programs it starts) for its first window. Returns null, with
  // *error saying what failed and what to do, when there is none, it does not answer within
  // kReplyTimeoutMs, or it lacks what the host needs (wl_compositor, wl_shm, xdg_wm_base).
  static std::unique_ptr<WaylandHost> Create(std::string* error);
  ~WaylandHost() override;
  WaylandHost(const WaylandHost&) = delete;
  WaylandHost& operator=(const WaylandHost&) = delete;

  // ---- For tests ----
  // Round trip: true once the compositor has answered everything sent so far (a test that
  // drives the compositor's seat from another connection knows then that a request the host
  // made, a drag say, has been handled before its next input). What arrives meanwhile waits
  // for WaitEvent. The host makes round trips of its own too.
  bool Roundtrip(int timeout_ms);
  // Whether the compositor has configured the window and been given its pixels (it is on the
  // screen unless the compositor hides it).
  bool Mapped(WindowId id) const;
  // The frame the window is shown from; null for an unknown id or before the first frame.
  const std::uint32_t* FramePixelsOf(WindowId id) const;
  // Whether the window is a popup of another (its xdg role); false for a toplevel.
  bool ShownAsPopup(WindowId id) const;
  // The toplevel this toplevel was given as its parent (xdg_toplevel.set_parent); 0 for none.
  WindowId ParentOf(WindowId id) const;
  // How many commits with pixels the window's surfaces have had.
  int CommitsOf(WindowId id) const;

  // ---- Host ----
  int ScreenWidth() const override;
  int ScreenHeight() const override;
  std::uint64_t NowMs() const override;
  int Dpi(WindowId id) const override;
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
  bool WatchDescriptor(int fd) override;
  void UnwatchDescriptor(int fd) override;
  void SetClipboardText(std::string_view utf8) override;
  std::string GetClipboardText() override;
  bool HasClipboardText() override;

  // A round trip with the compositor, a transfer of the clipboard: none waits longer.
  static constexpr int kReplyTimeoutMs = 2000;
  // How long BeginDrawing waits for the compositor to draw a presented frame.
  static constexpr int kFrameReadTimeoutMs = 250;

  // ---- For the host's own files ----
  struct Window;
  struct Frame;
  wl_display* display() const { return display_; }
  wl_compositor* compositor() const { return compositor_; }
  wl_shm* shm() const { return shm_; }
  wl_seat* seat() const { return seat_; }
  Window* Find(WindowId id) const;
  Window* FindBySurface(const wl_surface* surface) const;
  // The toplevel a window belongs to: itself, or the owner a popup stands on.
  Window* ToplevelOf(Window* window) const;
  void Queue(Event event) { pending_.push_back(std::move(event)); }
  // The serial of the latest key event, button press or keyboard entry, which the compositor
  // asks of requests that only input may justify (a popup's grab, the clipboard, activation).
  std::uint32_t input_serial() const { return input_serial_; }
  void NoteInputSerial(std::uint32_t serial) { input_serial_ = serial; }
  // The window the keyboard is in (a popup's keys count as its owner's), 0 for none.
  WindowId focused() const { return focused_; }
  void KeyboardEntered(wl_surface* surface);
  void KeyboardLeft(wl_surface* surface);
  bool text_input_on() const { return text_input_on_; }
  // Sends what libwayland holds; a compositor that does not read now gets it later.
  void Flush();
  // Reads and dispatches what the compositor has sent, waiting up to timeout_ms (negative:
  // no limit) for something to arrive; returns after the first wake-up (a message, SIGTERM,
  // a clipboard transfer ready, or the time; with_watched: a watched descriptor too, which
  // only the program's own wait is woken by).
  void Pump(int timeout_ms, bool with_watched = false);
  // Dispatches until *done is true or timeout_ms has passed; false on the time.
  bool PumpUntil(const bool* done, int timeout_ms);
  // Whether the connection still works; a failure ends the process (one line, -1).
  void CheckConnection();
  // A frame callback came: the compositor has drawn the window's last commit.
  void FrameDrawn(Window* window);
  // The compositor's configure for the window (its first maps it).
  void Configured(Window* window, std::uint32_t serial);
  void PopupPlaced(Window* window, int x, int y, int width, int height);
  void PopupDismissed(Window* window);
  // Called from the registry listener.
  void AddGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                 std::uint32_t version);
  void RemoveGlobal(std::uint32_t name);
  void OutputChanged();
  // The compositor put the window's surface on an output, or took it off one (its integer
  // scale follows the outputs'), or said the fractional scale it prefers for it.
  void SurfaceEntered(Window* window, wl_output* output);
  void SurfaceLeft(Window* window, wl_output* output);
  void PreferredScale(Window* window, int scale120);
  // The pointer's hit test on a toplevel's caption: the compositor drags it; true when it
  // took the press.
  bool StartMove(Window* window, int x, int y, std::uint32_t serial);
  // An activation asked of the compositor, until its token comes: the window to activate, and
  // the surface it was shown on then.
  struct ActivationAsk {
    xdg_activation_token_v1* token = nullptr;
    WindowId window = 0;
    wl_surface* surface = nullptr;
  };
  // The compositor's token for the ask came: the window is activated with it if it is still
  // shown on the same surface.
  void TokenDone(ActivationAsk* ask, const char* token);

 private:
  WaylandHost();
  bool Connect(std::string* error);
  bool TakePending(Event* event);
  // A watched descriptor with something to read, as a kDescriptorReady event.
  bool TakeReadyDescriptor(Event* event);
  // Turns what arrived into pending events and runs what is due (key repeat, SIGTERM).
  void Collect();
  // The milliseconds until the host has something due of its own (-1: nothing).
  int MsUntilDue() const;
  void MapWindow(Window* window);
  void UnmapWindow(Window* window);
  void Commit(Window* window);
  bool AllocateFrame(Frame* frame, int width, int height, int scale120);
  void FreeFrame(Frame* frame);
  void NoteLost(const std::string& why);
  struct Output {
    std::uint32_t name = 0;
    wl_output* output = nullptr;
    int width = 0;  // the current mode, in the output's pixels
    int height = 0;
    int scale = 1;
    bool done = false;
  };
  Rect ScreenRect() const;
  // Scales in 120ths, as the fractional scale protocol gives them (120 is 1x).
  int DefaultScale120() const;
  // The scale of the outputs the window is on (the largest), without a fractional scale.
  int OutputScale120(const Window& window) const;
  void SetScale(Window* window, int scale120);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  std::uint32_t compositor_version_ = 0;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wm_base_ = nullptr;
  zxdg_decoration_manager_v1* decorations_ = nullptr;
  xdg_activation_v1* activation_ = nullptr;
  std::list<ActivationAsk> activation_asks_;  // asked, the token still to come
  std::string launch_token_;                  // the launcher's, until the first activation
  wp_viewporter* viewporter_ = nullptr;
  wp_fractional_scale_manager_v1* fractional_ = nullptr;
  int preferred_scale120_ = 0;  // the latest fractional scale the compositor preferred
  wl_seat* seat_ = nullptr;
  std::uint32_t seat_name_ = 0;
  std::uint32_t seat_version_ = 0;
  std::uint32_t data_device_manager_name_ = 0;
  std::uint32_t data_device_manager_version_ = 0;
  std::vector<std::unique_ptr<Output>> outputs_;
  Rect screen_{0, 0, 1920, 1080};
  std::map<WindowId, std::unique_ptr<Window>> windows_;
  WindowId next_id_ = 1;
  std::deque<Event> pending_;
  std::vector<int> watched_;
  std::unique_ptr<WaylandKeyboard> keyboard_;
  std::unique_ptr<WaylandPointer> pointer_;
  std::unique_ptr<WaylandClipboard> clipboard_;
  std::unique_ptr<WaylandTextInput> text_input_;
  std::uint32_t input_serial_ = 0;
  WindowId focused_ = 0;
  wl_surface* keyboard_surface_ = nullptr;
  bool keyboard_left_ = false;  // it left our surfaces; unless it enters another, focus is lost
  bool text_input_on_ = false;
  bool gone_reported_ = false;
  bool flush_blocked_ = false;  // the compositor has not read all we sent
  friend class WaylandKeyboard;
  friend class WaylandPointer;
};

}  // namespace host
