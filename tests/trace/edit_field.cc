// The EDIT traces' field and steps (see edit_field.h).
#include "edit_field.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace trace {

namespace {

// Runs scripted steps against one EDIT control and prints the text, selection and notifications
// after each. CreateField has to come first, since it finds the unit of positions that ToByte and
// FromCharacter go by. RunEditCase then resets the field and, step by step, lets RunStep act and
// State read the result. While the control works, its parent's FieldParentProc gathers
// notifications here, and State empties them, so a printed line carries just what arrived since
// the last one.
std::string notes;

const char* NotificationName(WORD code) {
  switch (code) {
    case EN_SETFOCUS:
      return "EN_SETFOCUS";
    case EN_KILLFOCUS:
      return "EN_KILLFOCUS";
    case EN_CHANGE:
      return "EN_CHANGE";
    case EN_UPDATE:
      return "EN_UPDATE";
    case EN_MAXTEXT:
      return "EN_MAXTEXT";
    case EN_HSCROLL:
      return "EN_HSCROLL";
    default:
      return nullptr;
  }
}

LRESULT CALLBACK FieldParentProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // A control sends its window handle in lparam; menu and accelerator commands have zero there and
  // go on to DefWindowProcA.
  if (msg == WM_COMMAND && lparam != 0) {
    const char* name = NotificationName(HIWORD(wparam));
    // The leading space separates the notes and makes the comparison below cover a whole name.
    // After " EN_UPDATE EN_CHANGE", another EN_CHANGE equals the last 10 characters and is
    // dropped, but another EN_UPDATE is added, since only the latest note is compared.
    const std::string note =
        std::string(" ") + (name != nullptr ? name : Format("EN_0x%04X", HIWORD(wparam)));
    // A notification repeated at once is shown once: how often one action repeats it is not
    // what a parent acts on (Wine's undo sends EN_CHANGE twice, ours once).
    if (notes.size() < note.size() ||
        notes.compare(notes.size() - note.size(), note.size(), note) != 0) {
      notes += note;
    }
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

std::string Text(HWND field) {
  char buffer[512] = {};
  // Copies at most 511 bytes and a terminator, so a longer text is shown cut.
  GetWindowTextA(field, buffer, static_cast<int>(sizeof buffer));
  return buffer;
}

// Whether EM_GETSEL and EM_SETSEL count bytes of the ANSI text or characters; found once.
bool positions_in_bytes = true;

// The byte offset of a position in the control's unit, and back.
int ToByte(const std::string& text, int position) {
  if (positions_in_bytes || position < 0) return position;
  int byte = 0;
  // Walks the text from its start, two bytes for a lead byte and one otherwise: in "京A", position
  // 1 becomes 2 and position 2 becomes 3. IsDBCSLeadByte goes by the system's ANSI code page, so
  // the widths hold where that is GBK.
  for (int i = 0; i < position && byte < static_cast<int>(text.size()); ++i) {
    byte += IsDBCSLeadByte(static_cast<BYTE>(text[static_cast<size_t>(byte)])) ? 2 : 1;
  }
  return byte;
}

// A position past the end stays as far past it, so the control's own clamping shows.
int FromCharacter(const std::string& text, int character) {
  // Negative values pass unchanged, because -1 has its own meaning in EM_SETSEL.
  if (!positions_in_bytes || character < 0) return character;
  int byte = 0;
  int i = 0;
  for (; i < character && byte < static_cast<int>(text.size()); ++i) {
    byte += IsDBCSLeadByte(static_cast<BYTE>(text[static_cast<size_t>(byte)])) ? 2 : 1;
  }
  // In "京A", character 2 gives byte 3. For character 5 the text runs out at i = 2 and byte = 3,
  // which gives 3 + (5 - 2) = 6, still three past the end.
  return byte + (character - i);
}

// The text with the selection marked: "ab|cd" for a caret, "a[bc]d" for a selection, so the
// two targets compare what is selected whatever unit their positions count.
std::string State(HWND field) {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageA(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const std::string text = Text(field);
  const size_t a = static_cast<size_t>(ToByte(text, static_cast<int>(start)));
  const size_t b = static_cast<size_t>(ToByte(text, static_cast<int>(end)));
  std::string s;
  // GCC 12 reports an overlapping copy inside std::string's operator+(const char*, string&&),
  // a false positive of that release series' -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  if (a > text.size() || b > text.size() || a > b) {
    s = "\"" + text + "\"" +
        Format(" sel %lu,%lu", static_cast<unsigned long>(start), static_cast<unsigned long>(end));
  } else if (a == b) {
    s = "\"" + text.substr(0, a) + "|" + text.substr(a) + "\"";
  } else {
    s = "\"" + text.substr(0, a) + "[" + text.substr(a, b - a) + "]" + text.substr(b) + "\"";
  }
#pragma GCC diagnostic pop
  s += notes;
  notes.clear();
  return s;
}

void SelectCharacters(HWND field, int a, int b) {
  const std::string text = Text(field);
  // Converts against the text as it is now, so the text must be set before the selection. The
  // order of a and b is kept: "sel 4 1" reaches the control with the larger number first.
  SendMessageA(field, EM_SETSEL, static_cast<WPARAM>(FromCharacter(text, a)),
               static_cast<LPARAM>(FromCharacter(text, b)));
}

void PutOnClipboard(HWND owner, std::string_view text) {
  if (!OpenClipboard(owner)) Fail("OpenClipboard failed");
  EmptyClipboard();
  // SetClipboardData needs a movable block, and CF_TEXT ends at a zero byte, which a string_view
  // need not have; hence the extra byte. Once handed over, the block belongs to the system and is
  // not freed here.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  char* p = static_cast<char*>(GlobalLock(mem));
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  GlobalUnlock(mem);
  SetClipboardData(CF_TEXT, mem);
  CloseClipboard();
}

std::string Clipboard(HWND owner) {
  if (!OpenClipboard(owner)) return "(cannot open)";
  std::string text = "(empty)";
  HGLOBAL mem = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
  if (mem != nullptr) {
    const char* p = static_cast<const char*>(GlobalLock(mem));
    // GCC 12 reports an overlapping copy inside std::string's operator+(const char*, string&&),
    // a false positive of that release series' -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    text = "\"" + std::string(p != nullptr ? p : "") + "\"";
#pragma GCC diagnostic pop
    GlobalUnlock(mem);
  }
  CloseClipboard();
  return text;
}

void Key(HWND field, std::string_view name, bool with_char) {
  int vk = 0;
  unsigned modifiers = kNone;
  // Fail ends the program, so a misspelt key in a case stops the trace instead of sending key 0.
  if (!ParseKey(name, &vk, &modifiers)) Fail("unknown key name " + std::string(name));
  if (with_char) {
    Press(field, vk, modifiers);
  } else {
    PressWithoutChar(field, vk, modifiers);
  }
}

// Runs one step; returns what it answers beyond the field's state ("" for nothing).
std::string RunStep(HWND field, std::string_view step) {
  const size_t space = step.find(' ');
  // Only the first space splits the step: "type 1 2" gives the word "type" and the argument "1 2".
  // Without a space the whole step is the word and the argument is empty.
  const std::string_view word = step.substr(0, space);
  const std::string arg(space == std::string_view::npos ? "" : step.substr(space + 1));
  HWND parent = GetParent(field);
  auto send = [&](UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(field, msg, w, l); };
  if (word == "type") {
    Type(field, arg);
  } else if (word == "bytes") {
    TypeBytes(field, arg);
  } else if (word == "key") {
    Key(field, arg, true);
  } else if (word == "keyonly") {
    Key(field, arg, false);
  } else if (word == "char") {
    SendChar(field, static_cast<unsigned char>(std::strtoul(arg.c_str(), nullptr, 16)));
  } else if (word == "sel" || word == "rawsel") {
    char* rest = nullptr;
    // strtol leaves rest just after the first number, and the second call skips the space: "0 -1"
    // gives a = 0 and b = -1.
    const long a = std::strtol(arg.c_str(), &rest, 10);
    const long b = std::strtol(rest, nullptr, 10);
    if (word == "sel") {
      SelectCharacters(field, static_cast<int>(a), static_cast<int>(b));
    } else {
      send(EM_SETSEL, static_cast<WPARAM>(a), static_cast<LPARAM>(b));
    }
  } else if (word == "replace") {
    send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(arg.c_str()));
  } else if (word == "undo") {
    return Format("-> %ld", static_cast<long>(send(EM_UNDO)));
  } else if (word == "wmundo") {
    return Format("-> %ld", static_cast<long>(send(WM_UNDO)));
  } else if (word == "cut") {
    send(WM_CUT);
  } else if (word == "copy") {
    send(WM_COPY);
  } else if (word == "paste") {
    send(WM_PASTE);
  } else if (word == "clear") {
    send(WM_CLEAR);
  } else if (word == "clip") {
    PutOnClipboard(parent, arg);
  } else if (word == "showclip") {
    return "clipboard " + Clipboard(parent);
  } else if (word == "limit") {
    send(EM_LIMITTEXT, std::strtoul(arg.c_str(), nullptr, 10));
  } else if (word == "getlimit") {
    return Format("-> %ld", static_cast<long>(send(EM_GETLIMITTEXT)));
  } else if (word == "settext") {
    return Format("-> %ld",
                  static_cast<long>(send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(arg.c_str()))));
  } else if (word == "gettext") {
    char buffer[64];
    // Bytes that WM_GETTEXT leaves alone stay '#' in the answer. "京A12" has 5 bytes, so with
    // "gettext 9" a control that writes the text and one terminator leaves "###" at the end.
    std::memset(buffer, '#', sizeof buffer);
    const int size = std::atoi(arg.c_str());
    const LRESULT copied =
        send(WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer));
    // The bytes written, up to the first untouched one: a terminator is shown as \0.
    std::string seen;
    for (int i = 0; i < size && i < static_cast<int>(sizeof buffer); ++i) {
      seen += buffer[i] == '\0' ? std::string("\\0") : std::string(1, buffer[i]);
    }
    return Format("-> %ld [", static_cast<long>(copied)) + seen + "]";
  } else if (word == "canundo") {
    return Format("-> %ld", static_cast<long>(send(EM_CANUNDO)));
  } else if (word == "selptr") {
    // Marker values, so a position the control did not store shows up as 43690 or 48059.
    DWORD start = 0xAAAA;
    DWORD end = 0xBBBB;
    const LRESULT r =
        send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return Format("-> %u,%u stored %lu,%lu", static_cast<unsigned>(LOWORD(r)),
                  static_cast<unsigned>(HIWORD(r)), static_cast<unsigned long>(start),
                  static_cast<unsigned long>(end));
  } else if (word == "margins") {
    char* rest = nullptr;
    const long l = std::strtol(arg.c_str(), &rest, 10);
    const long r = std::strtol(rest, nullptr, 10);
    // Left goes in the low word and right in the high word, and the answer is packed the same way.
    // Both flags are needed for both values to count.
    send(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(l, r));
    const LRESULT m = send(EM_GETMARGINS);
    return Format("-> %u,%u", static_cast<unsigned>(LOWORD(m)), static_cast<unsigned>(HIWORD(m)));
  } else {
    Fail("unknown step " + std::string(step));
  }
  return "";
}

}  // namespace

HWND CreateField() {
  HWND tool = CreateToolWindow("TraceField", FieldParentProc);
  HWND field = CreateWindowExA(kFieldExStyle, "EDIT", "", kFieldStyle, 120, 112, 400, 32, tool,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(100)),
                               GetModuleHandleA(nullptr), nullptr);
  if (field == nullptr) Fail("CreateWindowExA(EDIT) failed");
  SendMessageA(field, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  ShowTool(tool);
  SetFocus(field);
  Settle();
  // "京A" is three bytes but two characters in GBK, so the end of a full selection is 3 if the
  // control counts bytes and 2 if it counts characters. This must precede any SelectCharacters
  // call.
  SetWindowTextA(field, "京A");
  SendMessageA(field, EM_SETSEL, 0, -1);
  DWORD end = 0;
  SendMessageA(field, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
  positions_in_bytes = end == 3;
  Line("positions count", positions_in_bytes ? "bytes" : "characters");
  notes.clear();
  return field;
}

void RunEditCase(HWND field, const EditCase& c) {
  // Zero restores the control's default limit, so a "limit" step does not reach into the next
  // case. The clipboard is not reset: a case that pastes should fill it first.
  SendMessageA(field, EM_LIMITTEXT, 0, 0);
  SetWindowTextA(field, c.text);
  SelectCharacters(field, c.sel_start, c.sel_end);
  // Emptied after the text is set, so "canundo" and "undo" answer for the case's own steps.
  SendMessageA(field, EM_EMPTYUNDOBUFFER, 0, 0);
  SendMessageA(field, EM_SETMODIFY, FALSE, 0);
  notes.clear();
  Line(Format("%s start", c.name), State(field));
  int index = 1;
  for (const char* step : c.steps) {
    const std::string answer = RunStep(field, step);
    // Read after the step has run, so the line shows its effect and the notifications it caused.
    std::string value = State(field);
    if (!answer.empty()) value = answer + " " + value;
    Line(Format("%s #%d %s", c.name, index++, step), value);
  }
}

}  // namespace trace
