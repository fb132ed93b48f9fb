// The USER declarations the upstream message tests use beyond our API. The functions the suite
// runs reach few of them: GetMenu, the wide spelling of GetWindowLong, MsgWaitForMultipleObjects
// (tests/peer/kernel_calls.cc) and the hooks, which our layer does not have and which fail as
// documented (tests/peer/missing.cc). The rest is declared for the file to build, with
// Microsoft's values, and has no definition.
#pragma once

#include "winbase.h"

// ---- handles ----
struct HHOOK__;
using HHOOK = HHOOK__*;
// A separate incomplete structure for each kind of handle makes mixing them a compile error: an
// HACCEL does not convert to an HKL. HDWP, a plain HANDLE, has no such type of its own.
struct HACCEL__;
using HACCEL = HACCEL__*;
struct HKL__;
using HKL = HKL__*;
struct HMONITOR__;
using HMONITOR = HMONITOR__*;
using HDWP = HANDLE;
// A value that stands for all top-level windows when a message is sent or posted; it is not a
// window to query.
inline const HWND HWND_BROADCAST = HandleFromValue<HWND>(0xFFFF);

// ---- messages ----
constexpr UINT WM_QUERYOPEN = 0x0013;
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_TIMECHANGE = 0x001E;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_GETOBJECT = 0x003D;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_NOTIFYFORMAT = 0x0055;
constexpr UINT WM_SYNCPAINT = 0x0088;
constexpr UINT WM_NCXBUTTONUP = 0x00AC;
constexpr UINT WM_MENUCOMMAND = 0x0126;
constexpr UINT WM_CHANGEUISTATE = 0x0127;
constexpr UINT WM_UPDATEUISTATE = 0x0128;
constexpr UINT WM_QUERYUISTATE = 0x0129;
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr UINT WM_MDICREATE = 0x0220;
constexpr UINT WM_MDIDESTROY = 0x0221;
constexpr UINT WM_MDIACTIVATE = 0x0222;
constexpr UINT WM_MDIMAXIMIZE = 0x0225;
constexpr UINT WM_MDIGETACTIVE = 0x0229;
constexpr UINT WM_MDIREFRESHMENU = 0x0234;
constexpr UINT WM_IME_SELECT = 0x0285;
constexpr UINT WM_IME_KEYDOWN = 0x0290;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_NCMOUSELEAVE = 0x02A2;
constexpr UINT WM_DESTROYCLIPBOARD = 0x0307;
constexpr UINT WM_DRAWCLIPBOARD = 0x0308;
constexpr UINT WM_CHANGECBCHAIN = 0x030D;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTEISCHANGING = 0x0310;
constexpr UINT WM_HOTKEY = 0x0312;
constexpr UINT WM_APPCOMMAND = 0x0319;
constexpr UINT WM_DWMNCRENDERINGCHANGED = 0x031F;
constexpr UINT WM_GETTITLEBARINFOEX = 0x033F;
constexpr LRESULT HTOBJECT = 19;
// Two names for one hit-test code, so a switch cannot have a case for each.
constexpr LRESULT HTSIZE = HTGROWBOX;
// In WM_SYSCOMMAND the low four bits of wparam are the system's own, so mask with 0xFFF0 before
// comparing.
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WORD APPCOMMAND_BROWSER_BACKWARD = 1;
constexpr WORD APPCOMMAND_BROWSER_FORWARD = 2;
// Combined with the command in the high word of WM_APPCOMMAND's lparam: a backward command from
// the mouse is 0x8000 | 1 = 0x8001, so remove it before comparing commands.
constexpr WORD FAPPCOMMAND_MOUSE = 0x8000;
constexpr WORD XBUTTON1 = 0x0001;
constexpr WORD XBUTTON2 = 0x0002;

// ---- styles and showing ----
constexpr DWORD WS_EX_MDICHILD = 0x00000040;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_COMPOSITED = 0x02000000;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_FORCEMINIMIZE = 11;
constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;
constexpr DWORD ULW_OPAQUE = 0x00000004;
// The caller sets length to the structure's size before the call.
struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
// The three calls form a chain: DeferWindowPos may return a different handle, which the next call
// must use, and EndDeferWindowPos applies the moves together. After a null from DeferWindowPos the
// chain is abandoned without the End call.
HDWP BeginDeferWindowPos(int count);
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insert_after, int x, int y, int cx, int cy,
                    UINT flags);
BOOL EndDeferWindowPos(HDWP info);
// On success the window owns the region, so the caller must no longer use or delete it; on failure
// it stays the caller's.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
HWND FindWindowA(LPCSTR class_name, LPCSTR window_name);
DWORD GetClassLongA(HWND hwnd, int index);

// ---- wide-character windows ----
// Our layer's windows are ANSI (code page 936): these fail as documented (missing.cc), or
// forward where a resource number stands in for the name. L"" literals are 32 bits a character
// on Linux, so the few calls and the member the tests pass them to take them too.
struct WideClassName {
  // The constructors are implicit so that a plain assignment to lpszClassName takes either width.
  // The default argument lets WNDCLASSW be declared without naming a class. A bare nullptr fits
  // both constructors equally and needs a cast.
  WideClassName(LPCWSTR name = nullptr) : utf16(name) {}
  WideClassName(const wchar_t* name) : wide(name) {}
  // At most one of the two pointers is set, since each constructor leaves the other at null. Code
  // that reads the name checks which one it has. Neither owns the text, which must outlive the
  // structure's use.
  LPCWSTR utf16 = nullptr;
  const wchar_t* wide = nullptr;
};
// Still an aggregate despite the member with constructors: an empty initializer zeroes the fields,
// while a plain declaration initializes just lpszClassName.
struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  WideClassName lpszClassName;
};
// WM_NCCREATE and WM_CREATE point to this in lparam. The position and size run cy, cx, y, x, the
// reverse of the creation call's parameters, so filling it by position would swap them.
struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};
ATOM RegisterClassW(const WNDCLASSW* wc);
BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE instance);
// Taken for L"" literals, whose type does not convert to LPCWSTR here. A bare nullptr as the name
// would be ambiguous between the two.
BOOL UnregisterClassW(const wchar_t* class_name, HINSTANCE instance);
// Overloads the declaration in windows.h for L"" literals. Both names must have the same width: a
// literal beside an LPCWSTR matches neither overload, while a literal beside nullptr chooses this
// one.
HWND CreateWindowExW(DWORD ex_style, const wchar_t* class_name, const wchar_t* window_name,
                     DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, LPVOID param);
// Forwards to the LPCWSTR overload with no extended style. It has no counterpart for L"" literals,
// which need CreateWindowExW.
inline HWND CreateWindowW(LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                          LPVOID param) {
  return CreateWindowExW(0, class_name, window_name, style, x, y, width, height, parent, menu,
                         instance, param);
}
// CALLBACK is part of the type, so that this can serve directly as a class's lpfnWndProc.
LRESULT CALLBACK DefWindowProcW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LONG GetWindowLongW(HWND hwnd, int index);  // the same values as the ANSI spelling
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
// The BOOL has three answers: 0 for WM_QUIT, -1 for an error and otherwise non-zero, so a loop
// that tests just for non-zero keeps running on errors.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max);
// The remove argument also takes the PM_QS_ masks below, in its high word, to limit which kinds of
// message are looked at.
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
LRESULT DispatchMessageW(const MSG* msg);
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// The message arrives with a null hwnd, so DispatchMessage has no window to give it to and the
// thread's own loop must handle it.
BOOL PostThreadMessageW(DWORD thread_id, UINT msg, WPARAM wparam, LPARAM lparam);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);

// ---- sending ----
using SENDASYNCPROC = void(CALLBACK*)(HWND, UINT, ULONG_PTR, LRESULT);
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr DWORD ISMEX_NOSEND = 0x00000000;
constexpr DWORD ISMEX_SEND = 0x00000001;
constexpr DWORD ISMEX_NOTIFY = 0x00000002;
constexpr DWORD ISMEX_CALLBACK = 0x00000004;
// Added to another of these bits once the receiver has answered: a sent message that was replied
// to gives 1 | 8 = 9. A sender is still blocked when ISMEX_SEND is set and this bit is not.
constexpr DWORD ISMEX_REPLIED = 0x00000008;
// Zero means failure or time run out; the window's own answer goes to result, so an answer of zero
// is not taken for a failure.
LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
                            UINT timeout, PDWORD_PTR result);
BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// The call does not wait for the answer. The callback runs later in the sending thread, while it
// handles messages, and gets data back unchanged; whatever data points to must live until then.
BOOL SendMessageCallbackA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, SENDASYNCPROC callback,
                          ULONG_PTR data);
BOOL SendMessageCallbackW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, SENDASYNCPROC callback,
                          ULONG_PTR data);
BOOL ReplyMessage(LRESULT result);
DWORD InSendMessageEx(LPVOID reserved);

// ---- the queue's state ----
constexpr UINT QS_KEY = 0x0001;
constexpr UINT QS_MOUSEMOVE = 0x0002;
constexpr UINT QS_MOUSEBUTTON = 0x0004;
constexpr UINT QS_POSTMESSAGE = 0x0008;
constexpr UINT QS_TIMER = 0x0010;
constexpr UINT QS_PAINT = 0x0020;
constexpr UINT QS_SENDMESSAGE = 0x0040;
constexpr UINT QS_HOTKEY = 0x0080;
constexpr UINT QS_ALLPOSTMESSAGE = 0x0100;
constexpr UINT QS_RAWINPUT = 0x0400;
constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
// Works out to 0x0006 | 0x0001 | 0x0400 = 0x0407.
constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY | QS_RAWINPUT;
// Comes to 0x04BF. Sent messages are left out, and QS_ALLINPUT adds them for 0x04FF;
// QS_ALLPOSTMESSAGE is in neither.
constexpr UINT QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
constexpr UINT QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;
// The PM_QS_ masks are the QS_ bits moved into the high word, clear of PeekMessage's removal flags
// in the low one: 0x0407 becomes 0x04070000.
constexpr UINT PM_QS_INPUT = QS_INPUT << 16;
// Hot keys and timers go with posted messages: 0x0008 | 0x0080 | 0x0010 = 0x0098, moved up to
// 0x00980000.
constexpr UINT PM_QS_POSTMESSAGE = (QS_POSTMESSAGE | QS_HOTKEY | QS_TIMER) << 16;
constexpr UINT PM_QS_PAINT = QS_PAINT << 16;
constexpr UINT PM_QS_SENDMESSAGE = QS_SENDMESSAGE << 16;
constexpr DWORD MWMO_ALERTABLE = 0x0002;
// Makes the wait return for input that is already in the queue, even if an earlier call has seen
// it and left it there.
constexpr DWORD MWMO_INPUTAVAILABLE = 0x0004;
// The high word tells what is in the queue now, the low word what has come since the last such
// call: a waiting paint shows as 0x0020 in the high word.
DWORD GetQueueStatus(UINT flags);
// Waits for input in the queue (no objects here): WAIT_OBJECT_0 + count when there is, or comes
// within the time, WAIT_TIMEOUT otherwise. The headless clock moves by the time waited.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                                DWORD milliseconds, DWORD wake_mask);
// The flags replace the wait_all argument of the plain call and come last, after the wake mask.
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                  DWORD wake_mask, DWORD flags);
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// ---- hooks ----
using HOOKPROC = LRESULT(CALLBACK*)(int, WPARAM, LPARAM);
constexpr int WH_GETMESSAGE = 3;
constexpr int WH_CALLWNDPROC = 4;
constexpr int WH_CBT = 5;
constexpr int WH_KEYBOARD_LL = 13;
constexpr int WH_MOUSE_LL = 14;
constexpr int HC_ACTION = 0;
// Zero, like HC_ACTION: a code has meaning only together with the kind of hook that received it.
constexpr int HCBT_MOVESIZE = 0;
constexpr int HCBT_MINMAX = 1;
constexpr int HCBT_QS = 2;
constexpr int HCBT_CREATEWND = 3;
constexpr int HCBT_DESTROYWND = 4;
constexpr int HCBT_ACTIVATE = 5;
constexpr int HCBT_CLICKSKIPPED = 6;
constexpr int HCBT_KEYSKIPPED = 7;
constexpr int HCBT_SYSCOMMAND = 8;
constexpr int HCBT_SETFOCUS = 9;
constexpr DWORD LLKHF_EXTENDED = 0x00000001;
constexpr DWORD LLKHF_INJECTED = 0x00000010;
constexpr DWORD LLKHF_ALTDOWN = 0x00000020;
constexpr DWORD LLKHF_UP = 0x00000080;
// The same bit as LLKHF_EXTENDED; the injected bit for keys is 0x10, so the two sets of flags must
// not be exchanged.
constexpr DWORD LLMHF_INJECTED = 0x00000001;
// What lparam points to in a WH_CALLWNDPROC hook. The members run in the reverse order of a window
// procedure's parameters.
struct CWPSTRUCT {
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
};
// What lparam points to in a WH_KEYBOARD_LL hook; MSLLHOOKSTRUCT is its counterpart for
// WH_MOUSE_LL.
struct KBDLLHOOKSTRUCT {
  DWORD vkCode;
  DWORD scanCode;
  DWORD flags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};
struct MSLLHOOKSTRUCT {
  POINT pt;
  DWORD mouseData;
  DWORD flags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};
// A zero thread_id asks for a hook on all threads. Null is the failure answer, so check the handle
// before unhooking.
HHOOK SetWindowsHookExA(int id, HOOKPROC proc, HINSTANCE module, DWORD thread_id);
HHOOK SetWindowsHookExW(int id, HOOKPROC proc, HINSTANCE module, DWORD thread_id);
BOOL UnhookWindowsHookEx(HHOOK hook);
// A hook procedure that gets a negative code passes it on through this call and returns the result
// without acting on it.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam);

// ---- accessibility events ----
constexpr DWORD EVENT_SYSTEM_SOUND = 0x0001;
constexpr DWORD EVENT_SYSTEM_ALERT = 0x0002;
// From here to EVENT_SYSTEM_MINIMIZEEND the events come in pairs whose end is the start plus one,
// as 0x0004 and 0x0005 for menus.
constexpr DWORD EVENT_SYSTEM_MENUSTART = 0x0004;
constexpr DWORD EVENT_SYSTEM_MENUEND = 0x0005;
constexpr DWORD EVENT_SYSTEM_MENUPOPUPSTART = 0x0006;
constexpr DWORD EVENT_SYSTEM_MENUPOPUPEND = 0x0007;
constexpr DWORD EVENT_SYSTEM_CAPTURESTART = 0x0008;
constexpr DWORD EVENT_SYSTEM_CAPTUREEND = 0x0009;
constexpr DWORD EVENT_SYSTEM_MOVESIZESTART = 0x000A;
constexpr DWORD EVENT_SYSTEM_MOVESIZEEND = 0x000B;
constexpr DWORD EVENT_SYSTEM_CONTEXTHELPSTART = 0x000C;
constexpr DWORD EVENT_SYSTEM_CONTEXTHELPEND = 0x000D;
constexpr DWORD EVENT_SYSTEM_DRAGDROPSTART = 0x000E;
constexpr DWORD EVENT_SYSTEM_DRAGDROPEND = 0x000F;
constexpr DWORD EVENT_SYSTEM_DIALOGSTART = 0x0010;
constexpr DWORD EVENT_SYSTEM_DIALOGEND = 0x0011;
constexpr DWORD EVENT_SYSTEM_SCROLLINGSTART = 0x0012;
constexpr DWORD EVENT_SYSTEM_SCROLLINGEND = 0x0013;
constexpr DWORD EVENT_SYSTEM_SWITCHSTART = 0x0014;
constexpr DWORD EVENT_SYSTEM_SWITCHEND = 0x0015;
constexpr DWORD EVENT_SYSTEM_MINIMIZESTART = 0x0016;
constexpr DWORD EVENT_SYSTEM_MINIMIZEEND = 0x0017;
// Events about objects have numbers from 0x8000 up, apart from the system events above.
constexpr DWORD EVENT_OBJECT_REORDER = 0x8004;
constexpr DWORD EVENT_OBJECT_SELECTION = 0x8006;
constexpr DWORD EVENT_OBJECT_PARENTCHANGE = 0x800F;
constexpr DWORD EVENT_OBJECT_DEFACTIONCHANGE = 0x8011;
constexpr DWORD EVENT_OBJECT_INVOKED = 0x8013;
constexpr LONG OBJID_SYSMENU = -1;
// The system's own object identifiers are negative. Keep comparisons signed: OBJID_MENU, -3,
// becomes 0xFFFFFFFD once converted to a DWORD.
constexpr LONG OBJID_TITLEBAR = -2;
constexpr LONG OBJID_MENU = -3;
constexpr LONG OBJID_VSCROLL = -5;
constexpr LONG OBJID_HSCROLL = -6;
constexpr LONG OBJID_SIZEGRIP = -7;
constexpr LONG OBJID_CURSOR = -9;
constexpr LONG OBJID_ALERT = -10;
constexpr LONG OBJID_SOUND = -11;
constexpr LONG OBJID_QUERYCLASSNAMEIDX = -12;
constexpr LONG OBJID_NATIVEOM = -16;

// ---- input ----
constexpr DWORD INPUT_MOUSE = 0;
constexpr DWORD INPUT_KEYBOARD = 1;
constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
// There is no flag for a press: leaving this one out means the key goes down, so a full keystroke
// takes two events.
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
constexpr DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
constexpr DWORD MOUSEEVENTF_LEFTUP = 0x0004;
constexpr DWORD MOUSEEVENTF_RIGHTDOWN = 0x0008;
constexpr DWORD MOUSEEVENTF_RIGHTUP = 0x0010;
// With this flag dx and dy are positions from 0 to 65535 across the primary screen; without it
// they are movements relative to the current position.
constexpr DWORD MOUSEEVENTF_ABSOLUTE = 0x8000;
struct MOUSEINPUT {
  LONG dx;
  LONG dy;
  DWORD mouseData;
  DWORD dwFlags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};
struct KEYBDINPUT {
  WORD wVk;
  WORD wScan;
  DWORD dwFlags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};
struct HARDWAREINPUT {
  DWORD uMsg;
  WORD wParamL;
  WORD wParamH;
};
// The type chooses the union's member: INPUT_MOUSE goes with mi, INPUT_KEYBOARD with ki. They
// share storage, so filling one overwrites the others.
struct INPUT {
  DWORD type;
  union {
    MOUSEINPUT mi;
    KEYBDINPUT ki;
    HARDWAREINPUT hi;
  };
};
// The size is sizeof(INPUT), the same for each kind of event. The result counts the events
// inserted, so fewer than count means some were not.
UINT SendInput(UINT count, INPUT* inputs, int size);
void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra);
BOOL SetCursorPos(int x, int y);
BOOL AttachThreadInput(DWORD attach, DWORD to, BOOL doing);
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_NONCLIENT = 0x00000010;
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
// As dwHoverTime, asks for the system's hover time, the one SPI_GETMOUSEHOVERTIME reads.
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
// The caller sets cbSize. dwHoverTime matters with TME_HOVER, and TME_CANCEL is combined with the
// flag of the tracking to end.
struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
constexpr UINT SPI_GETMOUSEHOVERWIDTH = 0x0062;
constexpr UINT SPI_GETMOUSEHOVERHEIGHT = 0x0064;
constexpr UINT SPI_GETMOUSEHOVERTIME = 0x0066;
// What value points to depends on the action; for the three hover settings above it is a UINT.
BOOL SystemParametersInfoA(UINT action, UINT param, PVOID value, UINT win_ini);

// ---- keyboard layouts and hot keys ----
HKL GetKeyboardLayout(DWORD thread_id);
HKL LoadKeyboardLayoutA(LPCSTR id, UINT flags);
HKL ActivateKeyboardLayout(HKL layout, UINT flags);
BOOL UnloadKeyboardLayout(HKL layout);
constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_WIN = 0x0008;
// WM_HOTKEY brings the id back in wparam, and UnregisterHotKey needs the same window and id.
// Modifiers combine as bits: Control with Shift is 2 | 4 = 6.
BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk);
BOOL UnregisterHotKey(HWND hwnd, int id);
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
// Non-zero means the key was turned into a command, and the message must not be translated or
// dispatched again.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg);
BOOL DestroyAcceleratorTable(HACCEL table);

// ---- menus ----
constexpr UINT MF_SYSMENU = 0x00002000;
constexpr UINT MF_RIGHTJUSTIFY = 0x00004000;
constexpr DWORD MIM_STYLE = 0x00000010;
constexpr DWORD MNS_NOTIFYBYPOS = 0x08000000;
// The caller sets cbSize, and fMask names the fields to read or write: dwStyle takes part with
// MIM_STYLE.
struct MENUINFO {
  DWORD cbSize;
  DWORD fMask;
  DWORD dwStyle;
  UINT cyMax;
  HBRUSH hbrBack;
  DWORD dwContextHelpID;
  ULONG_PTR dwMenuData;
};
// A window's menu bar; for a child window, as in Windows, its identifier.
HMENU GetMenu(HWND hwnd);
// The window's previous menu is detached but not destroyed, so the caller still has to dispose of
// it.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU CreateMenu();
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
// Null when the item opens no submenu. A submenu is destroyed along with its parent menu.
HMENU GetSubMenu(HMENU menu, int position);
BOOL DrawMenuBar(HWND hwnd);
BOOL GetMenuInfo(HMENU menu, MENUINFO* info);
BOOL SetMenuInfo(HMENU menu, const MENUINFO* info);

// ---- dialogs ----
constexpr UINT DM_SETDEFID = WM_USER + 1;
// Returns the dialog's window at once, unlike DialogBoxParamA, so the caller's message loop must
// pass its messages through IsDialogMessageA.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR template_name, HWND parent, DLGPROC proc,
                        LPARAM param);
// The zero passed on is what the dialog procedure finds in WM_INITDIALOG's lparam.
inline INT_PTR DialogBoxA(HINSTANCE instance, LPCSTR template_name, HWND parent, DLGPROC proc) {
  return DialogBoxParamA(instance, template_name, parent, proc, 0);
}
// For the window procedure of a private dialog class. It calls the dialog procedure itself, so
// calling it from there would recurse.
LRESULT CALLBACK DefDlgProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
BOOL IsDialogMessageA(HWND dialog, LPMSG msg);

// ---- MDI ----
struct CLIENTCREATESTRUCT {
  HANDLE hWindowMenu;
  // Child windows are numbered upwards from this, so the range must stay clear of the frame's
  // command identifiers.
  UINT idFirstChild;
};
struct MDICREATESTRUCTA {
  LPCSTR szClass;
  LPCSTR szTitle;
  HANDLE hOwner;
  int x;
  int y;
  int cx;
  int cy;
  DWORD style;
  LPARAM lParam;
};
constexpr DWORD MDIS_ALLCHILDSTYLES = 0x0001;
// The extra client parameter keeps this from fitting WNDPROC: a frame's own procedure has to call
// it and supply the client window.
LRESULT CALLBACK DefFrameProcA(HWND hwnd, HWND client, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK DefMDIChildProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// ---- owner-drawn items ----
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
// WM_DRAWITEM points to this in lparam. CtlType says how to read the rest; for a menu, hwndItem
// holds the menu's handle.
struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};
// The handler of WM_MEASUREITEM answers by writing itemWidth and itemHeight into this structure.
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
};
// Describes two items of a sorted control; the handler returns -1, 0 or 1 as the first goes
// before, with or after the second.
struct COMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  ULONG_PTR itemData1;
  UINT itemID2;
  ULONG_PTR itemData2;
  DWORD dwLocaleId;
};

// ---- the static, list box and combo box controls ----
inline constexpr const char* WC_STATICA = "Static";
constexpr DWORD SS_LEFT = 0x00000000;
// The static control's types are numbers in the style's low bits and not separate flags: 0x0E
// shares bits with other types, so mask the type out and compare it whole.
constexpr DWORD SS_BITMAP = 0x0000000E;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
// The message carries no buffer size, so the buffer must hold LB_GETTEXTLEN's answer plus one for
// the terminator.
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr LRESULT LB_OKAY = 0;
// Negative because 0 is a valid answer, the index of the first item; compare with this value and
// not with zero.
constexpr LRESULT LB_ERR = -1;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_SETFOCUS = 4;
constexpr DWORD CBS_DROPDOWN = 0x0002;
// Contains CBS_DROPDOWN's bit (3 = 2 | 1), so testing for that bit alone finds both styles;
// compare the low two bits.
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT CB_GETCOMBOBOXINFO = 0x0164;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_SETFOCUS = 3;
// The same number as LBN_SETFOCUS, 4, so a notification code can be read only once the kind of
// control is known.
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;
struct COMBOBOXINFO {
  DWORD cbSize;
  RECT rcItem;
  RECT rcButton;
  DWORD stateButton;
  HWND hwndCombo;
  HWND hwndItem;
  HWND hwndList;
};
BOOL GetComboBoxInfo(HWND combo, COMBOBOXINFO* info);

// ---- the edit control's input-method messages ----
constexpr UINT EM_SETIMESTATUS = 0x00D8;
constexpr UINT EM_GETIMESTATUS = 0x00D9;
// Goes in wparam to choose which status is meant; the EIMES_ bits below are the status itself, in
// lparam.
constexpr WPARAM EMSIS_COMPOSITIONSTRING = 0x0001;
constexpr LPARAM EIMES_GETCOMPSTRATONCE = 0x0001;
constexpr LPARAM EIMES_CANCELCOMPSTRINFOCUS = 0x0002;
constexpr LPARAM EIMES_COMPLETECOMPSTRKILLFOCUS = 0x0004;

// ---- scrolling ----
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
// Means that hwnd is itself a scroll bar control; the other two name the bars in a window's frame.
constexpr int SB_CTL = 2;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;
// These are flags for ScrollWindowEx, not the values for showing a window that share the prefix: 1
// | 2 would equal SW_MAXIMIZE.
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
// The caller sets cbSize, and fMask chooses the fields used. The page shortens the travel: with a
// range of 0 to 99 and a page of 10, the furthest position is 99 - 10 + 1 = 90.
struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, LPINT min_pos, LPINT max_pos);
BOOL SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip);
int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN update,
                   LPRECT update_rect, UINT flags);

// ---- the clipboard's viewers ----
HWND SetClipboardViewer(HWND hwnd);
HWND GetClipboardViewer();
// The next argument is the window SetClipboardViewer returned when remove joined the chain. Each
// viewer keeps that handle and passes the chain's messages on to it, or later viewers hear
// nothing.
BOOL ChangeClipboardChain(HWND remove, HWND next);
int CountClipboardFormats();

// ---- icons ----
struct ICONINFO {
  // Non-zero for an icon and zero for a cursor; the hot spot fields have an effect for cursors.
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};
HICON CreateIconIndirect(ICONINFO* info);
// The bitmaps it puts in info are new copies, which the caller must delete. hbmColor is null for a
// black and white icon.
BOOL GetIconInfo(HICON icon, ICONINFO* info);

// ---- monitors ----
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 0x00000001;
// The caller sets cbSize before the call. rcWork is rcMonitor without the space taken by the
// taskbar and docked bars.
struct MONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};
// With MONITOR_DEFAULTTOPRIMARY, a point that lies on no monitor gives the primary one instead of
// null.
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);
