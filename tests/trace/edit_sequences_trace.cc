// The EDIT control's keys and undo in the sequences that tell one control's model from
// another: Ctrl+Delete and its undo, Shift+Delete and Shift+Ctrl+Delete, the vertical keys in
// a single line, Left and Right from either end of a selection, Ctrl+A, word moves over
// ideographs, mixed text and runs of spaces, and which edits one undo takes back together.
#include "edit_field.h"

namespace {

using trace::EditCase;

const EditCase kCases[] = {
    {"ctrl+delete at the caret",
     "ab cd  ef",
     3,
     3,
     {"key Ctrl+Delete", "key Ctrl+Delete", "undo", "undo"}},
    {"ctrl+delete over a selection", "ab cd  ef", 1, 4, {"key Ctrl+Delete", "undo"}},
    {"ctrl+delete at the end", "abc", 3, 3, {"key Ctrl+Delete", "canundo"}},
    {"shift+delete without a selection",
     "abc",
     1,
     1,
     {"clip keep", "key Shift+Delete", "showclip", "canundo"}},
    {"shift+ctrl+delete", "ab cd  ef", 3, 3, {"key Shift+Ctrl+Delete", "showclip", "undo"}},
    {"vertical keys",
     "ab京cd",
     3,
     3,
     {"key Up", "key Down", "sel 3 3", "key Shift+Up", "sel 3 3", "key Shift+Down", "sel 3 3",
      "key Ctrl+Shift+Down", "key Ctrl+Shift+Up", "key PageUp", "key PageDown"}},
    {"left right from a forward selection",
     "abcdef",
     1,
     4,
     {"key Left", "sel 1 4", "key Right", "sel 1 4", "key Shift+Right", "key Ctrl+Left"}},
    {"left right from a backward selection",
     "abcdef",
     4,
     1,
     {"key Left", "sel 4 1", "key Right", "sel 4 1", "key Shift+Left", "key Ctrl+Right"}},
    {"ctrl+a as a key", "abc", 1, 1, {"key Ctrl+A"}},
    {"ctrl+a without its character", "abc", 1, 1, {"keyonly Ctrl+A"}},
    {"ctrl+a as the control character", "abc", 1, 1, {"char 01"}},
    {"words in the caption",
     "车牌号码查询",
     0,
     0,
     {"key Ctrl+Right", "key Ctrl+Right", "key Ctrl+Right", "key Ctrl+Left", "key End",
      "key Ctrl+Left", "key Shift+Ctrl+Left"}},
    {"words in a plate",
     "京A·12345-沪B",
     0,
     0,
     {"key Ctrl+Right", "key Ctrl+Right", "key Ctrl+Right", "key Ctrl+Right", "key Ctrl+Right",
      "key Ctrl+Right", "key Ctrl+Left", "key Ctrl+Left", "key Ctrl+Left"}},
    {"words in spaced ideographs",
     "车 牌  x",
     0,
     0,
     {"key Ctrl+Right", "key Ctrl+Right", "key Ctrl+Right", "key Ctrl+Left", "key Ctrl+Left",
      "key Ctrl+Left"}},
    {"words in Latin text",
     "ab cd  ef",
     0,
     0,
     {"key Ctrl+Right", "key Ctrl+Right", "key Ctrl+Right", "key Ctrl+Left", "key Ctrl+Left",
      "key Ctrl+Left"}},
    {"type then paste", "", 0, 0, {"clip PQ", "type ab", "paste", "undo", "undo"}},
    {"type then replacesel", "", 0, 0, {"type ab", "replace PQ", "undo", "undo"}},
    {"paste then type", "", 0, 0, {"clip PQ", "paste", "type ab", "undo", "undo"}},
    {"type away and back", "", 0, 0, {"type ab", "key Home", "key End", "type cd", "undo", "undo"}},
    {"type, move, type elsewhere", "xy", 2, 2, {"type ab", "key Home", "type cd", "undo", "undo"}},
};

}  // namespace

void trace::Run() {
  HWND field = CreateField();
  for (const EditCase& c : kCases) RunEditCase(field, c);
  DestroyWindow(GetParent(field));
}
