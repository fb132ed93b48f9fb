// The plate-number field for the EDIT traces, and a small language of steps to drive it: a
// case sets the text and the selection, then runs its steps; after each step the trace shows
// the text, EM_GETSEL's answer and the notifications the parent got (EN_UPDATE, EN_CHANGE,
// EN_MAXTEXT, ...), so a case shows where a difference starts.
//
// Positions in cases and in "sel" count characters; the trace finds whether the control counts
// bytes or characters and converts, and shows the selection as marks in the text.
//
// Steps (the rest of a step after its word is its argument; texts are GBK):
//   type <text>      as an input method types it    key <name>      a press (trace::Press)
//   bytes <text>     WM_CHAR for each byte, posted (trace::TypeBytes)
//   keyonly <name>   the press without its WM_CHAR  char <hex>      WM_CHAR alone
//   sel <a> <b>      EM_SETSEL (characters)         replace <text>  EM_REPLACESEL, undoable
//   rawsel <a> <b>   EM_SETSEL with the numbers as they are (the control's own unit)
//   undo             EM_UNDO (answer shown)         wmundo          WM_UNDO
//   cut | copy | paste | clear    the clipboard messages
//   clip <text>      puts the text on the clipboard  showclip       shows what it holds
//   limit <n>        EM_LIMITTEXT                   getlimit        EM_GETLIMITTEXT's answer
//   settext <text>   WM_SETTEXT                     gettext <n>     WM_GETTEXT into n bytes
//   canundo          EM_CANUNDO's answer
//   selptr           EM_GETSEL's return value next to what it stores (DWORD pointers)
//   margins <l> <r>  EM_SETMARGINS with both values, then EM_GETMARGINS' answer
#pragma once

#include <initializer_list>

#include "trace.h"

namespace trace {

struct EditCase {
  const char* name;
  const char* text;  // GBK
  int sel_start;     // characters
  int sel_end;
  std::initializer_list<const char*> steps;
};

// Creates the tool's window with the field (400 x 32 at 120, 112, DEFAULT_GUI_FONT), shows
// it and gives the field the focus. Returns the field.
HWND CreateField();
void RunEditCase(HWND field, const EditCase& c);

}  // namespace trace
