// Windows only: a window that answers WM_GETOBJECT itself with the system's standard object
// for it (CreateStdAccessibleObject), wrapped so that its role, name and description are the
// ones the runtime gives. It works wherever oleacc does, also where the system's annotation
// service does nothing (Wine's), and costs nothing until assistive technology asks: oleacc is
// loaded at the first WM_GETOBJECT.
#pragma once

#include <windows.h>

#include <string>

namespace varnelo::runtime {

struct AccessibleOverride {
  LONG role = 0;             // ROLE_SYSTEM_*; 0: the standard object's
  std::wstring description;  // "" : the standard object's
  // The window whose text names this one (a field's caption), read when asked; null: the
  // standard object's name, or the window's text without its mnemonic mark for static text.
  HWND label = nullptr;
};

// Subclasses hwnd (a window of this thread) to answer WM_GETOBJECT for its client object;
// a second call replaces what the first gave. The subclass goes with the window.
void AnswerAccessibleObject(HWND hwnd, const AccessibleOverride& what);

}  // namespace varnelo::runtime
