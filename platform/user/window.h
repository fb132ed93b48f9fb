// The window manager's internal model: window classes, the window object and its tree, the
// handle table, and the state of the one user-interface thread (message queue, timers,
// activation, focus, capture, keyboard state, device contexts).
//
// Internal to USER. Each concern lives in its own file (window.cc, window_pos.cc, paint.cc,
// message_queue.cc, ...); this header is where they meet. Code that calls a window procedure
// must look its windows up again by handle afterwards: the procedure may have destroyed them.
#pragma once

#include <pixman.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "user/region.h"
#include "win32/platform.h"
#include "win32/win32.h"

namespace user {

// WM_IME_COMPOSITION's lparam when the composition string changed (GCS_COMPSTR).
constexpr LPARAM kCompositionString = 0x0008;

// Flags Windows adds to WINDOWPOS::flags in WM_WINDOWPOSCHANGED (not in the public header):
// the client area kept its size / position, so DefWindowProc sends no WM_SIZE / WM_MOVE.
constexpr UINT kSwpNoClientSize = 0x0800;
constexpr UINT kSwpNoClientMove = 0x1000;

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cls_extra = 0;
  int wnd_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON icon_small = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCSTR menu_name = nullptr;  // an integer resource, or points into menu_name_text
  std::string menu_name_text;
  std::vector<unsigned char> extra;
  int window_count = 0;
};

// The host side of a top-level window: its surface and what changed in it since the last
// presentation. The image's pixels are the host's frame where the host lends one
// (host::Host::ProvideFrame), else memory of the image's own.
struct TopLevelSurface {
  pixman_image_t* image = nullptr;
  int width = 0;  // the window's outer size; the image is at least 1x1
  int height = 0;
  host::WindowId host_id = 0;
  Region damage;  // surface coordinates
  bool host_visible = false;
  bool host_frame = false;  // the image is drawn in the host's frame
  // Presented from the host's frame and perhaps still read by the display: the host is told
  // (BeginDrawing) before anything writes into it again.
  bool being_read = false;
};

enum class Stage { kCreating, kAlive, kDestroying };

struct Window {
  HWND handle = nullptr;
  WindowClass* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  Window* parent = nullptr;       // nullptr for a top-level window
  Window* owner = nullptr;        // top-level windows only
  std::vector<Window*> children;  // z-order, topmost first
  RECT rect{};    // outer rectangle, in the parent's client coordinates (screen for top-levels)
  RECT client{};  // client rectangle, relative to the outer rectangle's top-left corner
  UINT_PTR id = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR user_data = 0;
  std::vector<unsigned char> extra;
  std::string text;
  HICON icon_big = nullptr;
  HICON icon_small = nullptr;
  Stage stage = Stage::kCreating;
  bool desktop = false;
  // Top-level windows: the DPI the window is laid out and drawn at (dpi.cc); a child has
  // its top-level window's.
  UINT dpi = USER_DEFAULT_SCREEN_DPI;

  // Painting. The update region is in window coordinates (origin: the outer top-left).
  Region update;
  bool erase_pending = false;
  bool frame_pending = false;
  bool internal_paint = false;

  std::unique_ptr<TopLevelSurface> surface;  // top-level windows only

  // How the window presents itself to assistive technology beyond what its class and styles
  // say (SetWindowAccessible); nullptr: nothing more.
  std::unique_ptr<AccessibleNote> accessible;

  bool IsChild() const { return parent != nullptr; }
  int Width() const { return rect.right - rect.left; }
  int Height() const { return rect.bottom - rect.top; }
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  std::uint64_t due = 0;
};

// Input as the host delivered it, waiting for the message loop to take it.
struct RawInput {
  host::Event event;
  DWORD time = 0;
  POINT pt{};  // the cursor when it happened
};

// A device context handed out by GetDC/GetDCEx/GetWindowDC/BeginPaint.
struct DcRecord {
  HDC dc = nullptr;
  HWND hwnd = nullptr;
  DWORD flags = 0;             // DCX_ flags as resolved
  bool paint = false;          // from BeginPaint
  bool has_intersect = false;  // DCX_INTERSECTRGN
  bool has_exclude = false;    // DCX_EXCLUDERGN
  Region extra;                // screen coordinates
  Region paint_region;         // BeginPaint: the validated update region, window coordinates
};

struct LastClick {
  HWND hwnd = nullptr;
  UINT down_message = 0;
  DWORD time = 0;
  POINT pt{};
};

struct HandleSlot {
  Window* window = nullptr;
  std::uint32_t generation = 1;
};

struct UserState {
  host::Host* host = nullptr;

  std::vector<HandleSlot> slots;
  std::vector<std::size_t> free_slots;
  std::size_t live_windows = 0;
  Window* desktop = nullptr;

  std::vector<std::unique_ptr<WindowClass>> classes;
  ATOM next_atom = 0xC000;

  std::vector<Window*> top_levels;  // z-order, topmost first

  std::deque<MSG> posted;
  std::deque<RawInput> raw_input;
  std::deque<MSG> cooked_input;
  bool quit_pending = false;
  int quit_code = 0;
  bool host_gone = false;
  DWORD message_time = 0;
  POINT message_pos{};
  bool paint_maybe_pending = false;

  std::vector<Timer> timers;
  UINT_PTR next_thread_timer_id = 1;

  Window* active = nullptr;
  Window* focus = nullptr;
  Window* capture = nullptr;
  bool app_active = false;
  // The host's last word on its keyboard focus, applied once its queue is drained: the host
  // also echoes the raising the platform itself asked for, and only the final state counts.
  enum class HostFocus { kNone, kGained, kLost };
  HostFocus host_focus = HostFocus::kNone;
  host::WindowId host_focus_window = 0;

  std::array<BYTE, 256> key_state{};
  // Key presses whose characters the host also sends as text: TranslateMessage leaves their
  // printable characters to that text.
  std::deque<MSG> host_typed_keys;
  // The input method's composition (GBK) the focused field shows, as the last host event
  // gave it; the field takes it on WM_IME_COMPOSITION with kCompositionString.
  std::string composition;
  bool escape_cancelled_composition = false;  // its release is the input method's too
  POINT cursor_pos{};
  LastClick last_click;
  HCURSOR cursor = nullptr;

  std::vector<DcRecord> dcs;
  pixman_image_t* scratch_image = nullptr;  // target of GetDC(NULL): measuring only

  // The program's DPI awareness (SetProcessDpiAwarenessContext), once set, and the system
  // DPI, fixed when it was set (96 for an unaware program).
  enum class DpiAwareness { kUnaware, kSystem, kPerMonitor };
  DpiAwareness dpi_awareness = DpiAwareness::kUnaware;
  bool dpi_awareness_set = false;
  UINT system_dpi = USER_DEFAULT_SCREEN_DPI;

  // Accessibility event hooks (win_event.cc), in the order they were set.
  struct WinEventHook {
    HWINEVENTHOOK handle = nullptr;
    DWORD min = 0;
    DWORD max = 0;
    WINEVENTPROC proc = nullptr;
  };
  std::vector<WinEventHook> win_event_hooks;
  std::uintptr_t next_win_event_hook = 1;

  // Descriptors of the program's own that the host watches, and what is called when the
  // thread next has nothing to do (program_sources.cc).
  struct WatchedDescriptor {
    int fd = -1;
    void (*ready)(void* context) = nullptr;
    void* context = nullptr;
  };
  std::vector<WatchedDescriptor> watched_descriptors;
  struct IdleCall {
    void (*call)(void* context) = nullptr;
    void* context = nullptr;
  };
  std::vector<IdleCall> idle_calls;
};

UserState& State();
host::Host* Host();  // nullptr before PlatformStartup
std::uint64_t NowMs();

// ---- Handles (window.cc), classes (window_class.cc), lifetime (window_lifetime.cc) ----
HWND AllocateHandle(Window* w);
void ReleaseHandle(HWND hwnd);
WindowClass* FindClass(LPCSTR name);
Window* CreateDesktop(int width, int height);
void DestroyDesktop(Window* desktop);
// Frees a window whose creation failed (WM_NCDESTROY only; it never was shown).
void DestroyWindowAfterFailure(HWND hwnd);
void SetClientFromParentRect(Window* w, const RECT& client_in_parent);

// The window behind a handle, or nullptr (with ERROR_INVALID_WINDOW_HANDLE) for a handle
// that is not a live window.
Window* FromHandle(HWND hwnd);
// The same without touching the last error.
Window* Peek(HWND hwnd);
// A window that may still receive messages and be worked on: not the desktop.
Window* FromHandleNotDesktop(HWND hwnd);
Window* Root(Window* w);  // the top-level window containing w (w itself for a top-level)
bool IsDescendantOrSelf(const Window* ancestor, const Window* w);
bool IsVisibleChain(const Window* w);         // WS_VISIBLE on w and every ancestor
bool IsEnabledChain(const Window* w);         // no WS_DISABLED on w or an ancestor
std::vector<HWND> SubtreeHandles(Window* w);  // w then its descendants, pre-order
std::vector<Window*>& Siblings(Window* w);    // the z-order list w is in
LRESULT Send(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// ---- Geometry (window_pos.cc) ----
POINT ScreenOrigin(const Window* w);   // the outer top-left, in screen coordinates
POINT SurfaceOrigin(const Window* w);  // the outer top-left, in its top-level's surface
RECT WindowRectInSurface(const Window* w);
RECT ClientRectInSurface(const Window* w);
RECT ClientRectInParent(const Window* w);  // the client rectangle in the parent's coordinates
// Internal move/size/z-order/show; from_host is set when the host reported the move.
enum class MoveSource { kProgram, kHost };
BOOL SetWindowPosInternal(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags,
                          MoveSource source);
void SyncHostStacking();
void BringToTopQuietly(Window* top_level);

// ---- Visible regions and painting (paint.cc) ----
enum class Area { kClient, kWindow };
struct ClipStyle {
  bool clip_children = false;
  bool clip_siblings = false;
};
ClipStyle StyleClip(const Window* w);
// The part of w's client area or outer rectangle that shows, in surface coordinates.
Region VisibleRegion(const Window* w, Area area, ClipStyle clip);
// Invalidation and validation with RDW_ semantics; region in surface coordinates, nullptr
// for the whole client area (with RDW_FRAME: the whole window).
void RedrawInternal(Window* w, const Region* region, UINT flags);
void ClearUpdateTree(Window* w);
bool NeedsPaint(const Window* w);
// The next window to receive WM_PAINT (parents before children, a transparent window after
// the siblings beneath it); filter as GetMessage's hwnd (nullptr: any).
Window* FindPaintWindow(HWND filter);
void PaintNow(HWND hwnd, UINT flags);  // RDW_UPDATENOW / RDW_ERASENOW

// ---- Scaling (dpi.cc) ----
// The DPI a new top-level window gets: the host's scale for new windows, as the program's
// awareness lets it see it.
UINT DpiForNewWindow();
// The DPI of a top-level window whose surface the host has just made (host id): a box or a
// menu opens on its owner's screen, at that screen's scale.
UINT DpiForSurface(host::WindowId id);
// The host's scale changed for one top-level window (host id) or, with 0, for all of them:
// each whose DPI changes is told with WM_DPICHANGED and laid out again.
void OnHostDpiChanged(host::WindowId id);

// ---- Surfaces and presentation (surface.cc) ----
bool CreateSurface(Window* w, const std::string& utf8_title, host::WindowRole role);
void DestroySurface(Window* w);
void ResizeSurface(Window* w);
void AddDamageAll(Window* top_level);
void PresentAll();
// Before anything writes into the top-level window's surface: waits, if the surface is the
// host's frame and was presented since, until the display has finished reading it.
void PrepareSurfaceForDrawing(Window* top_level);
Window* FromHostId(host::WindowId id);

// ---- Device contexts (dc.cc) ----
DWORD StyleDcFlags(const Window* w);  // DCX_CLIPCHILDREN / DCX_CLIPSIBLINGS from the styles
// A DC for w. extra (screen coordinates) is applied as DCX_INTERSECTRGN / DCX_EXCLUDERGN in
// flags say; paint_region (window coordinates) limits a BeginPaint DC to what it validated.
HDC MakeDc(Window* w, DWORD flags, const Region* extra, bool paint, const Region* paint_region);
void FreeDc(HDC dc);
void RefreshDcTargets();
void ReleaseDcsOf(Window* w);
void CollectAllDamage();

// ---- Activation, focus, capture (activation.cc) ----
enum class ActivationSource { kProgram, kHost };
void ActivateWindow(Window* top_level, WORD how, ActivationSource source);
void SetFocusInternal(Window* w);
void OnWindowHiddenOrDestroyed(Window* w, bool destroying);
void ReleaseCaptureInternal();
Window* NextWindowToActivate(const Window* leaving);

// ---- Messages and the queue (message_queue.cc) ----
void HandleHostEvent(const host::Event& event);
void RemoveMessagesFor(HWND hwnd);
// Runs what asked to be called when the thread has nothing left to do (program_sources.cc).
void RunIdleCalls();
void OnDescriptorReady(int fd);

// ---- Timers (timer.cc) ----
struct MessageFilter {
  HWND hwnd = nullptr;  // nullptr: any; (HWND)-1: thread messages only
  UINT min = 0;
  UINT max = 0;
  bool Accepts(UINT message) const {
    if (min == 0 && max == 0) return true;
    return message >= min && message <= max;
  }
  bool AcceptsWindow(HWND target) const {
    if (hwnd == nullptr) return true;
    if (hwnd == reinterpret_cast<HWND>(-1)) return target == nullptr;
    return target == hwnd;
  }
};
bool TakeDueTimer(const MessageFilter& filter, bool remove, MSG* msg);
int MsUntilNextTimer(const MessageFilter& filter);  // -1: no timer
void KillTimersOf(HWND hwnd);
bool IsTimerProc(HWND hwnd, UINT_PTR id, TIMERPROC proc);

// ---- Input (input.cc) ----
void QueueInput(const host::Event& event);
bool TakeInput(const MessageFilter& filter, bool remove, MSG* msg);

// ---- Cursors (cursor.cc) ----
void ApplyCursor(HCURSOR cursor);
HCURSOR SystemCursor(LPCSTR id);

// ---- Styles ----
inline bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }
inline bool IsPopupRole(const Window* w) {
  return (w->style & WS_POPUP) != 0 && !HasCaption(w->style);
}

// GBK text to UTF-8 for the host (titles).
std::string GbkToUtf8(const std::string& gbk);

}  // namespace user
