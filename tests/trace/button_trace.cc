// The push button's notifications and the capture rule, driven with the messages a mouse and
// a keyboard make: a click inside, a press released outside (no BN_CLICKED), a press that
// leaves and comes back, Space down and up, BM_CLICK, a press that loses the capture to
// another window, and what BM_GETSTATE and GetCapture answer in between. The parent lists
// the WM_COMMAND notifications it gets.
#include <string>

#include "trace.h"

namespace {

// ParentProc appends to this and Step prints and empties it, so each trace line shows only what
// arrived since the line before.
std::string notes;
HWND button = nullptr;

// Gives nullptr for a code not listed, which ParentProc then prints as a number.
const char* CodeName(WORD code) {
  switch (code) {
    case BN_CLICKED:
      return "BN_CLICKED";
    case BN_DOUBLECLICKED:
      return "BN_DOUBLECLICKED";
    case BN_SETFOCUS:
      return "BN_SETFOCUS";
    case BN_KILLFOCUS:
      return "BN_KILLFOCUS";
    default:
      return nullptr;
  }
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // A control's notification carries its window handle in lparam; menu and accelerator commands
  // have 0 there and are left out.
  if (msg == WM_COMMAND && lparam != 0) {
    const char* name = CodeName(HIWORD(wparam));
    notes += ' ';
    notes += name != nullptr ? name : trace::Format("BN_0x%04X", HIWORD(wparam));
    notes += trace::Format("(id %u)", static_cast<unsigned>(LOWORD(wparam)));
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

// Coordinates are packed as 16-bit halves, so -5 travels as 0xFFFB and is negative again when read
// as signed.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// The message goes straight to the button in its client coordinates, whatever window has the
// capture. That is how moves and releases outside still reach it. The button-up and double-click
// messages are sent with no key flags.
void Mouse(UINT msg, int x, int y) {
  const WPARAM keys = msg == WM_LBUTTONDOWN || msg == WM_MOUSEMOVE ? MK_LBUTTON : 0;
  SendMessageA(button, msg, keys, At(x, y));
}

std::string CaptureName() {
  HWND c = GetCapture();
  if (c == nullptr) return "none";
  return c == button ? "button" : "another";
}

// Asks for the state before printing, then clears the notes. Skipping a Step would credit its
// notifications to the next line.
void Step(const char* name) {
  const LRESULT state = SendMessageA(button, BM_GETSTATE, 0, 0);
  trace::Line(name, trace::Format("pushed %d focus %d capture %s", (state & BST_PUSHED) ? 1 : 0,
                                  (state & BST_FOCUS) ? 1 : 0, CaptureName().c_str()) +
                        (notes.empty() ? " (no notification)" : notes));
  notes.clear();
}

}  // namespace

void trace::Run() {
  HWND tool = CreateToolWindow("TraceButton", ParentProc);
  button = CreateWindowExA(
      0, "BUTTON", "查询",
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE, 536, 112,
      144, 32, tool, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(200)), GetModuleHandleA(nullptr),
      nullptr);
  // This second button gives the focus somewhere else to be. Its id, 201, tells its notifications
  // from those of 200 in the shared parent.
  HWND other = CreateWindowExA(0, "BUTTON", "other", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10,
                               80, 24, tool, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(201)),
                               GetModuleHandleA(nullptr), nullptr);
  ShowTool(tool);
  // The focus starts elsewhere so that the first press has to move it. Notes from creation and
  // showing are dropped before the first line.
  SetFocus(other);
  Settle();
  notes.clear();
  Step("at rest");

  Mouse(WM_LBUTTONDOWN, 10, 10);
  Step("press inside");
  Line("focus after the press", GetFocus() == button ? "button" : "not the button");
  Mouse(WM_LBUTTONUP, 10, 10);
  Step("release inside");

  Mouse(WM_LBUTTONDOWN, 10, 10);
  // The button is 144 x 32, so x 200 and x -5 are outside and (20, 20) is inside.
  Mouse(WM_MOUSEMOVE, 200, 10);
  Step("press, move outside");
  Mouse(WM_MOUSEMOVE, 20, 20);
  Step("move back inside");
  Mouse(WM_MOUSEMOVE, -5, 10);
  Step("move outside again");
  Mouse(WM_LBUTTONUP, -5, 10);
  Step("release outside");

  Mouse(WM_LBUTTONDOWN, 10, 10);
  // Taking the capture in mid-press makes the button lose it. It is then released, so the
  // button-up arrives with no window holding it.
  SetCapture(tool);
  Step("press, capture taken by the parent");
  ReleaseCapture();
  Mouse(WM_LBUTTONUP, 10, 10);
  Step("release after the capture is lost");

  Mouse(WM_LBUTTONDOWN, 10, 10);
  Mouse(WM_LBUTTONUP, 10, 10);
  // The second press of a double click arrives as WM_LBUTTONDBLCLK in place of a second
  // WM_LBUTTONDOWN.
  Mouse(WM_LBUTTONDBLCLK, 10, 10);
  Mouse(WM_LBUTTONUP, 10, 10);
  Step("double click");

  Press(button, VK_SPACE);
  Step("space");
  PressWithoutChar(button, VK_SPACE);
  Step("space without its character");
  // Space is sent down here and up only after a full mouse click, to show how the two kinds of
  // press interact. In the key-up's lparam the top two bits mark a key that was down and is being
  // released.
  SendMessageA(button, WM_KEYDOWN, VK_SPACE, 0x00390001);
  Step("space down");
  Mouse(WM_LBUTTONDOWN, 10, 10);
  Mouse(WM_LBUTTONUP, 10, 10);
  Step("click while space is down");
  SendMessageA(button, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001u));
  Step("space up");

  Press(button, VK_RETURN);
  Step("enter");

  SendMessageA(button, BM_CLICK, 0, 0);
  Step("BM_CLICK");
  EnableWindow(button, FALSE);
  SendMessageA(button, BM_CLICK, 0, 0);
  Step("BM_CLICK while disabled");
  // Enabled again so that the last step starts from a usable button.
  EnableWindow(button, TRUE);

  SetFocus(other);
  Step("focus elsewhere");
  // Destroying the parent destroys both buttons, so the handle in button is stale from here on.
  DestroyWindow(tool);
}
