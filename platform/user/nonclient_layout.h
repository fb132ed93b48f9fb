// Where the parts of a window's frame lie: the outer frame, the caption bar and its buttons,
// the system menu icon, the client edge and the client rectangle, for a window's styles and
// outer size. One function answers for WM_NCCALCSIZE, WM_NCHITTEST and WM_NCPAINT, so the
// three can never disagree about a pixel.
//
// Internal to the non-client code (nonclient*.cc, move_loop.cc, system_menu.cc).
#pragma once

#include "win32/win32.h"

namespace user::nonclient {

enum class FrameKind {
  kNone,    // no frame at all (a plain WS_POPUP or WS_CHILD)
  kBorder,  // WS_BORDER alone: one black line
  kFixed,   // WS_DLGFRAME, WS_CAPTION or WS_EX_DLGMODALFRAME without WS_THICKFRAME
  kThick,   // WS_THICKFRAME: the sizing frame
};

// Which caption buttons a window shows. Classic windows show the minimize and maximize boxes
// as a pair: one style alone shows both, the other greyed.
struct CaptionButtons {
  bool close = false;
  bool min_max = false;  // the pair is drawn
  bool can_minimize = false;
  bool can_maximize = false;
};

// All rectangles in window coordinates (0, 0 is the outer top-left corner). Absent parts are
// empty rectangles.
struct FrameLayout {
  FrameKind kind = FrameKind::kNone;
  UINT dpi = USER_DEFAULT_SCREEN_DPI;
  int frame = 0;        // width of the outer frame on every side
  RECT window{};        // (0, 0, width, height)
  RECT caption_band{};  // the whole caption height, the line beneath the bar included
  RECT caption_bar{};   // the part painted with the gradient
  RECT sys_icon{};      // the system menu icon's hit area
  RECT icon{};          // where the 16x16 small icon is drawn
  RECT close_box{};
  RECT max_box{};
  RECT min_box{};
  int text_left = 0;  // the title runs from here to text_right
  int text_right = 0;
  RECT inside_frame{};  // inside the frame and the caption, around the client edge
  RECT client{};        // the client area
  CaptionButtons buttons;
  bool tool_window = false;
  bool sizable = false;
};

// The layout for the styles and an outer size at a DPI (the metrics of that DPI). width and
// height may be smaller than the frame; the client rectangle then shrinks to nothing at its
// top-left.
FrameLayout LayoutFrame(DWORD style, DWORD ex_style, int width, int height, UINT dpi);
// The layout of a live window (its styles, current outer size and DPI).
FrameLayout LayoutOf(HWND hwnd);

// Whether the window's caption shows the system menu icon (WS_SYSMENU without the modal
// dialog frame or the tool window style).
bool HasSystemIcon(DWORD style, DWORD ex_style);

// ---- State shared by the non-client files ----
// Whether the frame is drawn active: the last WM_NCACTIVATE that reached DefWindowProcA, or
// before any, whether the window is the active one.
bool IsFrameActive(HWND hwnd);
// The caption button being held down in hwnd (HTCLOSE, HTMINBUTTON, HTMAXBUTTON), or
// HTNOWHERE: a repaint in the middle of a press keeps the pushed look.
LRESULT PushedCaptionButton(HWND hwnd);
// Paints one caption button (or all of them with HTNOWHERE) as the window's state says.
void PaintCaptionButtons(HWND hwnd, HDC window_dc, const FrameLayout& layout, LRESULT only);
// The window is going away: forget what was kept for it.
void ForgetFrameState(HWND hwnd);
// The icon the caption shows: the window's small icon, the class's, a big one scaled, or
// the system's application icon.
HICON CaptionIcon(HWND hwnd);

// ---- Moving and sizing (move_loop.cc) ----
enum class Drag { kMove, kSize };
enum class DragInput {
  kMouse,     // follows the pointer while the button is held; release ends it
  kKeyboard,  // arrows step, the pointer also moves it, Enter or a click ends it
};
// The WMSZ_ edge codes of SC_SIZE's low four bits (WMSZ_LEFT .. WMSZ_BOTTOMRIGHT).
constexpr int kSizeLeft = 1;
constexpr int kSizeRight = 2;
constexpr int kSizeTop = 3;
constexpr int kSizeTopLeft = 4;
constexpr int kSizeTopRight = 5;
constexpr int kSizeBottom = 6;
constexpr int kSizeBottomLeft = 7;
constexpr int kSizeBottomRight = 8;
// The modal loop of SC_MOVE and SC_SIZE: WM_ENTERSIZEMOVE, the window following the input
// through WM_MOVING / WM_SIZING and SetWindowPos, Esc putting it back where it started,
// WM_EXITSIZEMOVE. edge is a kSize* code for a mouse size, 0 otherwise.
void DragFrame(HWND hwnd, Drag what, DragInput input, int edge, POINT start);

}  // namespace user::nonclient
