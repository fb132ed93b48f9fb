// The EDIT control's answers to the keys and messages the tool's users meet in the
// plate-number field: typing (ASCII and GBK), Home and End, Shift and Ctrl moves, word
// selection with Shift+Ctrl, Backspace and Delete, EM_GETSEL and EM_SETSEL at their edges,
// the text limit, undo, cut, copy and paste by message and by key, and WM_GETTEXT into short
// buffers. The margins are traced as EM_SETMARGINS sets them; the margins WM_SETFONT gives are
// left out, since the control takes them from the font's own widths (EC_USEFONTINFO), and the
// two targets have different faces.
#include "edit_field.h"

namespace {

using trace::EditCase;

const EditCase kCases[] = {
    {"typing", "", 0, 0, {"type ab", "type 京A", "type 1 2", "key Backspace"}},
    {"typing bytes", "", 0, 0, {"bytes 京A", "key Backspace"}},
    {"home end",
     "粤B12345",
     3,
     3,
     {"key Home", "key End", "key Shift+Home", "key Shift+End", "key Home", "key Shift+Right",
      "key Shift+Right"}},
    {"shift moves",
     "ab京cd",
     2,
     2,
     {"key Shift+Right", "key Shift+Right", "key Shift+Left", "key Shift+Left", "key Shift+Left",
      "key Right"}},
    {"word selection",
     "ab cd  ef",
     0,
     0,
     {"key Shift+Ctrl+Right", "key Shift+Ctrl+Right", "key Shift+Ctrl+Left", "key End",
      "key Shift+Ctrl+Left", "key Ctrl+Left", "key Ctrl+Right"}},
    {"backspace delete",
     "京A12",
     4,
     4,
     {"key Backspace", "key Backspace", "key Home", "key Delete", "key Delete", "key Delete"}},
    {"over a selection",
     "abcdef",
     1,
     4,
     {"key Backspace", "sel 0 2", "key Delete", "sel 0 1", "type 京", "undo"}},
    {"setsel edges",
     "abcd",
     0,
     0,
     {"sel 0 -1", "sel -1 0", "sel 5 2", "sel 1 1", "sel 3 100", "sel 100 100", "sel 1 0",
      "selptr"}},
    {"limit",
     "",
     0,
     0,
     {"getlimit", "limit 4", "getlimit", "type abcdef", "key Home", "type 京", "sel 0 1", "type 京",
      "settext abcdefgh", "clip 123456", "sel 4 4", "paste", "sel 0 0", "paste", "limit 0",
      "getlimit"}},
    {"undo",
     "abc",
     3,
     3,
     {"canundo", "type d", "canundo", "undo", "undo", "wmundo", "key Ctrl+Z", "key Ctrl+Z",
      "type x", "key Backspace", "undo"}},
    {"clipboard messages",
     "京A12345",
     0,
     2,
     {"copy", "showclip", "sel 2 4", "cut", "showclip", "sel 0 0", "paste", "sel 0 3", "clear",
      "showclip", "undo"}},
    {"clipboard keys",
     "abcdef",
     1,
     3,
     {"key Ctrl+C", "showclip", "key Ctrl+X", "showclip", "key End", "key Ctrl+V", "sel 0 1",
      "key Ctrl+Insert", "showclip", "key Shift+Delete", "showclip", "key Home",
      "key Shift+Insert"}},
    {"gettext",
     "京A12",
     0,
     0,
     {"gettext 0", "gettext 1", "gettext 2", "gettext 3", "gettext 4", "gettext 5", "gettext 6",
      "gettext 9"}},
    {"setsel mid character",
     "京A12",
     0,
     0,
     {"rawsel 1 1", "rawsel 0 1", "rawsel 1 3", "type x", "selptr"}},
    {"margins", "", 0, 0, {"margins 3 5", "margins 0 0"}},
};

}  // namespace

void trace::Run() {
  HWND field = CreateField();
  for (const EditCase& c : kCases) RunEditCase(field, c);
  DestroyWindow(GetParent(field));
}
