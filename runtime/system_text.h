// The runtime's calls that carry text across the system's boundary: window classes and
// windows with their texts, window procedures and the message loop (which carry typed
// characters and window texts), text drawing, fonts from a record's face name, message boxes.
//
// Every text of the runtime and the tool is GBK (code page 936), as the form description and
// the tool's own texts hold it. Each target has its own side of this boundary, chosen by
// CMake:
//   - system_text_ansi.cc, on our platform: the ANSI calls, whose code page is 936, take the
//     texts as they are;
//   - system_text_windows.cc, on Windows, whose ANSI code page may be any: the texts are
//     converted with code page 936 (never the system's) and go to the Unicode calls, so the
//     windows are Unicode windows. A Chinese Windows shows what the ANSI calls would show;
//     every other Windows shows the Chinese texts too, and typed Chinese reaches the field.
//
// Everything else the runtime calls carries no text and is called directly.
#pragma once

#include <string>

#include "win32/win32.h"

namespace varnelo::runtime {

// Registers a private window class with the arrow pointer, no background brush and no icon.
// False when the system refuses it.
bool RegisterPrivateClass(const char* name, WNDPROC proc, UINT style);
void UnregisterPrivateClass(const char* name);

// CreateWindowEx with a GBK window text. class_name is ASCII (a system class or one of
// RegisterPrivateClass's).
HWND CreateTextWindow(DWORD ex_style, const char* class_name, const char* text, DWORD style, int x,
                      int y, int width, int height, HWND parent, HMENU menu, void* param);

// The window text of hwnd, as GBK.
std::string WindowText(HWND hwnd);

// The creation parameter of the CREATESTRUCT that WM_NCCREATE and WM_CREATE carry.
void* CreationParam(LPARAM lparam);

// The default window procedure, and subclassing, in the character set the windows are made in.
LRESULT DefaultWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Puts proc in place of hwnd's window procedure; returns the one it replaces.
WNDPROC ReplaceWindowProc(HWND hwnd, WNDPROC proc);
LRESULT CallReplacedProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// GetMessage for every window of the thread, and its dispatch: typed characters reach the
// windows in the character set they are made in.
BOOL TakeMessage(MSG* msg);
void DispatchTakenMessage(const MSG* msg);

// DrawText of a GBK text.
int DrawGbkText(HDC dc, const std::string& text, RECT* rect, UINT format);

// CreateFontIndirect of a record whose face name is GBK.
HFONT CreateRecordFont(const LOGFONTA& record);

// The character set in which the runtime asks for the system's default GUI font, given the
// stock font's own. On Windows GB2312, which GBK extends: a Chinese system's stock font is in
// it already, and elsewhere the stock face may have no Chinese glyphs, where asking for the
// character set lets the font mapper choose the system's Chinese face instead. On our
// platform the font's own: its faces are chosen for Chinese.
BYTE GuiFontCharSet(BYTE stock_charset);

// MessageBox with GBK texts.
int GbkMessageBox(HWND owner, const char* text, const char* caption, UINT style);

}  // namespace varnelo::runtime
