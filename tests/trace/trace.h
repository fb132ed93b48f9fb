// What every trace program shares: printing one answer a line, letting the system finish
// what it has queued, the messages a key press makes, and the tool's kind of window.
//
// A trace program is written against win32/ only and built twice, for our platform on the
// headless host and for Windows; the two traces are compared line by line. A line is
// "<case>: <answer>", every answer a fact a program can rely on. Pixel positions that follow
// from a font (caret x, margins taken from the font, text extents) are left out: the two
// targets have different faces, and their sizes are no behaviour of USER.
#pragma once

#include <string>
#include <string_view>

#include "win32/win32.h"

namespace trace {

// The trace program's body, defined once per program.
void Run();

// Every trace program is per-monitor DPI aware, as the tool is, and runs at the DPI it is
// given (`<program> --dpi N`, 96 without it): on our platform the headless host's scale, on
// Windows the system's (the prefix's LogPixels under Wine), which the program checks. At
// 96 DPI awareness changes nothing.
UINT Dpi();
// Reads --dpi N from the command line; ends the program with a message when it is not a DPI
// between 96 and 480.
UINT DpiArgument(int argc, char** argv);

// Writes "<key>: <value>" and a line end to standard output. Texts are written as the
// program holds them (GBK); the comparison reads them as such.
void Line(std::string_view key, std::string_view value);
std::string Format(const char* format, ...);

// Dispatches what is queued, then lets a short thread timer run out while dispatching, so
// that what the system delivers later (a window system's focus events) comes in first.
void Settle();

// Modifier keys held around a key, set where GetKeyState reads them (SetKeyboardState).
enum Modifier : unsigned { kNone = 0, kShift = 1, kCtrl = 2 };

// The messages one press of vk makes, sent to target: WM_KEYDOWN, the WM_CHAR the US layout
// gives the key (none for keys that type nothing), WM_KEYUP; lParam holds the repeat count,
// the scan code, the extended-key bit and, for the release, the previous-state and
// transition bits. The modifiers are held for the three messages and released after. The
// modifier keys' own messages are not sent: the controls act on their state, not on them.
void Press(HWND target, int vk, unsigned modifiers = kNone);
// The press without its WM_CHAR, and the WM_CHAR alone.
void PressWithoutChar(HWND target, int vk, unsigned modifiers = kNone);
void SendChar(HWND target, unsigned char ch, unsigned modifiers = kNone);
// A GBK text as an input method delivers it: WM_IME_CHAR with the lead byte in the high byte
// for a double-byte character, WM_CHAR for a single byte.
void Type(HWND target, std::string_view gbk);
// The same text as WM_CHAR messages, one a byte (lead byte, then trail byte), posted and
// dispatched, as DefWindowProc turns WM_IME_CHAR into them for an ANSI window.
void TypeBytes(HWND target, std::string_view gbk);
// "VK_HOME" or "Shift+Ctrl+VK_RIGHT"-like name of a key; the parser of such names, for tables.
bool ParseKey(std::string_view name, int* vk, unsigned* modifiers);

// The name of a message ("WM_CREATE"), or its number in hex.
std::string MessageName(UINT message);

// The main window's styles: a caption, the system menu's close box, children clipped.
constexpr DWORD kToolStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kToolExStyle = 0;
// The plate-number field's: a single line that scrolls, a sunken border, selection hidden
// when the focus leaves.
constexpr DWORD kFieldStyle =
    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
constexpr DWORD kFieldExStyle = WS_EX_CLIENTEDGE;

// Registers class_name (arrow cursor, button-face background) with proc and creates a window
// of the tool's styles and size (728 x 413) at (50, 50), not yet shown. Ends the program with
// a message on standard error when the system refuses.
HWND CreateToolWindow(const char* class_name, WNDPROC proc, const char* title = "Varnelo");
// Shows the window as the tool does (SW_SHOWNORMAL, UpdateWindow) and settles.
void ShowTool(HWND hwnd);
// Ends the program with code 1 after writing what failed and what to do.
[[noreturn]] void Fail(const std::string& what);

}  // namespace trace
