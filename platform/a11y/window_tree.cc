// The accessibility model over the window tree (see window_tree.h).
//
// Ids: a window's node is its handle shifted left by one; the text a window draws itself (an
// AccessibleNote's content) is the same with the low bit set. Handles carry a generation, so a
// stale id from a client finds no window rather than another one.
#include "a11y/window_tree.h"

#include <algorithm>
#include <cstdint>

#include "a11y/text_offsets.h"
#include "win32/accessibility.h"
#include "win32/platform.h"

namespace a11y {
namespace {

// Answers queries about nodes by reading the windows at the time of the call, and turns window
// events into observer calls. SetObserver installs the hook and takes a snapshot; OnEvent passes
// events to the listening tree, and Handle compares the windows with the snapshot to work out what
// to tell. The snapshot (top_levels_, states_, fields_, focus_, active_) is updated before the
// observer hears of a change, since a callback may query the tree or remove the observer. Window
// text travels from GBK bytes through GbkText to UTF-8, and character offsets return to the
// controls as byte offsets.
constexpr NodeId kContentBit = 1;

// The hook callback is static and is given no context pointer, so this is how it finds its tree.
WindowTree* g_listening = nullptr;  // the tree whose hook is set (one at a time)

bool IsContent(NodeId node) { return (node & kContentBit) != 0; }
NodeId ContentOf(HWND hwnd) { return WindowTree::NodeOf(hwnd) | kContentBit; }

// Folded to ASCII capitals because window class names ignore case: "Edit" and "EDIT" must give the
// same role. A failed call leaves the zeroed buffer, hence "".
std::string ClassOf(HWND hwnd) {
  char name[64] = {};
  GetClassNameA(hwnd, name, sizeof name);
  std::string s = name;
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

// The window that holds a child; none for a top-level window (GetParent names an owned
// window's owner).
HWND ParentOf(HWND hwnd) { return (StyleOf(hwnd) & WS_CHILD) ? GetParent(hwnd) : nullptr; }

std::string GbkWindowText(HWND hwnd) {
  const int length = GetWindowTextLengthA(hwnd);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int got = GetWindowTextA(hwnd, text.data(), length + 1);
  // Cut to what was really copied: this drops the terminator's place, and covers a reported length
  // larger than the text.
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

// A label's text as shown: "&&" is an ampersand, a lone '&' marks the mnemonic and is not
// read. '&' is never a GBK trail byte.
std::string WithoutMnemonic(const std::string& gbk) {
  // "Save && E&xit" becomes "Save & Exit": the pair yields one '&' and skips the second, the lone
  // one is dropped. A '&' at the very end is dropped too.
  std::string out;
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    if (gbk[i] == '&') {
      if (i + 1 < gbk.size() && gbk[i + 1] == '&') out.push_back('&'), ++i;
      continue;
    }
    out.push_back(gbk[i]);
  }
  return out;
}

std::string Utf8OfGbk(const std::string& gbk) { return EncodeUtf8(DecodeGbk(gbk).characters); }

AccessibleNote NoteOf(HWND hwnd) {
  // The call's result is not looked at: whatever it does not fill in keeps its default, and
  // callers test the optional parts before using them.
  AccessibleNote note;
  GetWindowAccessible(hwnd, &note);
  return note;
}

Role RoleOfNoteRole(DWORD role, Role otherwise) {
  // The note's role wins over the class; a role not listed here falls back to the class role.
  // Styles are still read separately, so a multi-line edit noted as ROLE_SYSTEM_TEXT is kEntry
  // here yet has multi_line set in StatesOf.
  switch (role) {
    case ROLE_SYSTEM_STATICTEXT:
      return Role::kLabel;
    case ROLE_SYSTEM_GRAPHIC:
      return Role::kImage;
    case ROLE_SYSTEM_ALERT:
      return Role::kAlert;
    case ROLE_SYSTEM_DIALOG:
      return Role::kDialog;
    case ROLE_SYSTEM_TEXT:
      return Role::kEntry;
    case ROLE_SYSTEM_PUSHBUTTON:
      return Role::kPushButton;
    case ROLE_SYSTEM_CHECKBUTTON:
      return Role::kCheckBox;
    case ROLE_SYSTEM_RADIOBUTTON:
      return Role::kRadioButton;
    case ROLE_SYSTEM_GROUPING:
      return Role::kGroup;
    case ROLE_SYSTEM_WINDOW:
      return Role::kFrame;
    default:
      return otherwise;
  }
}

// The role the class and styles give, as the system's proxies read them.
Role ClassRole(HWND hwnd) {
  const std::string cls = ClassOf(hwnd);
  const DWORD style = StyleOf(hwnd);
  if (cls == "EDIT") {
    // Tested before ES_MULTILINE, so a field with both styles counts as a password.
    if (style & ES_PASSWORD) return Role::kPassword;
    return (style & ES_MULTILINE) ? Role::kMultiLine : Role::kEntry;
  }
  if (cls == "BUTTON") {
    // Button types are numbers in the low bits, not flags: BS_CHECKBOX is 2 and BS_AUTOCHECKBOX is
    // 3, so the masked value has to be compared whole.
    switch (style & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
        return Role::kCheckBox;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        return Role::kRadioButton;
      case BS_GROUPBOX:
        return Role::kGroup;
      default:
        return Role::kPushButton;
    }
  }
  if (cls == "STATIC") return Role::kLabel;
  // Only a window without a parent can be a dialog or a frame by its class and style; a "#32770"
  // placed inside another window ends up as a panel.
  if (ParentOf(hwnd) == nullptr) {
    if (cls == "#32770") return Role::kDialog;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Both must be set, or a popup with a mere
    // border would pass for a frame.
    if ((style & WS_CAPTION) == WS_CAPTION) return Role::kFrame;
  }
  return Role::kPanel;
}

bool IsBox(Role role) { return role == Role::kAlert || role == Role::kDialog; }

bool IsButton(Role role) {
  return role == Role::kPushButton || role == Role::kCheckBox || role == Role::kRadioButton;
}

bool IsField(Role role) {
  return role == Role::kEntry || role == Role::kMultiLine || role == Role::kPassword;
}

// Disabling a parent leaves the child's own flag as it was, so the whole chain is asked. The walk
// stops at the top-level window and does not go on to its owner.
bool EnabledChain(HWND hwnd) {
  for (HWND h = hwnd; h != nullptr; h = ParentOf(h)) {
    if (!IsWindowEnabled(h)) return false;
  }
  return true;
}

Rect RectOf(const RECT& r) {
  return Rect{r.left, r.top, static_cast<int>(r.right - r.left),
              static_cast<int>(r.bottom - r.top)};
}

RECT ClientOnScreen(HWND hwnd) {
  // GetClientRect puts the corner at 0,0; the offset moves the rectangle to where that corner lies
  // on the screen.
  RECT client{};
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  OffsetRect(&client, origin.x, origin.y);
  return client;
}

// The field's text as the model shows it: a password field shows one '*' a character.
GbkText FieldText(HWND hwnd) {
  // Masked after decoding, so a two-byte character gives one '*' and starts still matches the
  // bytes in the control. The style decides rather than the role, so a password edit whose note
  // calls it plain text is masked here too.
  GbkText text = DecodeGbk(GbkWindowText(hwnd));
  if (StyleOf(hwnd) & ES_PASSWORD) {
    std::fill(text.characters.begin(), text.characters.end(), U'*');
  }
  return text;
}

// The index of the first character where two texts differ, and the count of the characters
// they share at their ends after it.
void CommonEnds(const std::u32string& a, const std::u32string& b, std::size_t* prefix,
                std::size_t* suffix) {
  // "aab" against "aaab" gives prefix 2 and suffix 1, which leaves one "a" inserted at offset 2.
  std::size_t p = 0;
  while (p < a.size() && p < b.size() && a[p] == b[p]) ++p;
  // The suffix may not reach back into the prefix. For "aa" against "aaa" the prefix is 2 and the
  // suffix has to stay 0; counting the shared letters twice would make the callers' size - prefix
  // - suffix wrap around.
  std::size_t s = 0;
  while (s < a.size() - p && s < b.size() - p && a[a.size() - 1 - s] == b[b.size() - 1 - s]) ++s;
  *prefix = p;
  *suffix = s;
}

// param is the caller's vector. Windows arrive from the top of the z-order down, so callers that
// want the oldest first walk the result backwards.
BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

}  // namespace

// Removes the hook and clears g_listening, which would otherwise go on pointing at a destroyed
// tree.
WindowTree::~WindowTree() { SetObserver(nullptr); }

NodeId WindowTree::NodeOf(HWND hwnd) {
  // Handle 0x10004 becomes node 0x20008, and its content node is 0x20009. WindowOf shifts the low
  // bit out, so both lead back to 0x10004.
  return static_cast<NodeId>(reinterpret_cast<std::uintptr_t>(hwnd)) << 1;
}

HWND WindowTree::WindowOf(NodeId node) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(node >> 1));
}

bool WindowTree::IsShownTopLevel(HWND hwnd) {
  if (hwnd == nullptr || ParentOf(hwnd) != nullptr || !IsWindowVisible(hwnd)) return false;
  // Menus and bare popups come out as kPanel and are left out by the role test.
  const Role role = RoleOf(Node(hwnd));
  return role == Role::kFrame || IsBox(role);
}

bool WindowTree::Listed(HWND top_level) const {
  return std::find(top_levels_.begin(), top_levels_.end(), top_level) != top_levels_.end();
}

std::vector<NodeId> WindowTree::TopLevels() {
  if (observer_ == nullptr) {
    // Without events to follow there is no order of appearance: the bottom window is taken
    // as the oldest.
    std::vector<HWND> all;
    EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&all));
    std::vector<NodeId> out;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if (IsShownTopLevel(*it)) out.push_back(Node(*it));
    }
    return out;
  }
  std::vector<NodeId> out;
  // Handle appends a window when it is shown and removes it when it is hidden or destroyed, so one
  // that is hidden and shown again moves to the end.
  for (HWND h : top_levels_) out.push_back(Node(h));
  return out;
}

bool WindowTree::Exists(NodeId node) {
  if (node == 0) return false;
  HWND hwnd = WindowOf(node);
  if (!IsWindow(hwnd)) return false;
  // A content node exists as long as the window's note has content; losing the content ends the
  // node though the window lives on.
  if (IsContent(node)) return NoteOf(hwnd).content.has_value();
  return true;
}

NodeId WindowTree::Parent(NodeId node) {
  if (!Exists(node)) return 0;
  HWND hwnd = WindowOf(node);
  if (IsContent(node)) return Node(hwnd);
  HWND parent = ParentOf(hwnd);
  return parent != nullptr ? Node(parent) : 0;
}

std::vector<NodeId> WindowTree::Children(NodeId node) {
  std::vector<NodeId> out;
  if (!Exists(node) || IsContent(node)) return out;
  HWND hwnd = WindowOf(node);
  // The drawn text comes first, before the child windows. These follow in z-order, hidden ones
  // included; their states tell them apart.
  if (NoteOf(hwnd).content) out.push_back(ContentOf(hwnd));
  for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    out.push_back(Node(child));
  }
  return out;
}

NodeId WindowTree::Focus() {
  HWND focus = GetFocus();
  return focus != nullptr ? Node(focus) : 0;
}

NodeId WindowTree::ActiveWindow() {
  HWND active = GetActiveWindow();
  return active != nullptr ? Node(active) : 0;
}

Role WindowTree::RoleOf(NodeId node) {
  // A node that is gone reads as a panel, so the field, button and label tests that follow in the
  // callers all fail for it.
  if (!Exists(node)) return Role::kPanel;
  if (IsContent(node)) return Role::kLabel;
  HWND hwnd = WindowOf(node);
  return RoleOfNoteRole(NoteOf(hwnd).role, ClassRole(hwnd));
}

std::string WindowTree::Name(NodeId node) {
  if (!Exists(node)) return {};
  HWND hwnd = WindowOf(node);
  const AccessibleNote note = NoteOf(hwnd);
  // Exists has just confirmed that the content is there, which is what permits the dereference.
  if (IsContent(node)) return Utf8OfGbk(*note.content);
  if (note.name) return Utf8OfGbk(*note.name);
  const Role role = RoleOf(node);
  if (IsField(role)) {
    // A field is named by its label: the one its note names, else the static text just
    // before it (in z-order), as Windows names an edit.
    if (NodeId label = LabelledBy(node)) return Name(label);
    // An unlabelled field gets no name. Its window text is what the user typed, and falling
    // through would read that out as the name, for a password too.
    return {};
  }
  if (role == Role::kImage || role == Role::kPanel) return {};
  // Mnemonics are stripped from window texts alone; a '&' in a note's name or content is kept as
  // written.
  return Utf8OfGbk(WithoutMnemonic(GbkWindowText(hwnd)));
}

std::string WindowTree::Description(NodeId node) {
  if (!Exists(node) || IsContent(node)) return {};
  const AccessibleNote note = NoteOf(WindowOf(node));
  return note.description ? Utf8OfGbk(*note.description) : std::string();
}

States WindowTree::StatesOf(NodeId node) {
  States s;
  if (!Exists(node)) return s;
  HWND hwnd = WindowOf(node);
  s.enabled = EnabledChain(hwnd);
  s.visible = IsWindowVisible(hwnd) != FALSE;
  // A content node shares its window's enabled and visible states and has none of the others.
  if (IsContent(node)) return s;
  const Role role = RoleOf(node);
  const DWORD style = StyleOf(hwnd);
  // For windows that are neither field nor button, WS_TABSTOP counts on children alone: on a
  // top-level window the same bit means WS_MAXIMIZEBOX.
  s.focusable =
      IsField(role) || IsButton(role) || (ParentOf(hwnd) != nullptr && (style & WS_TABSTOP));
  s.focused = GetFocus() == hwnd;
  if (ParentOf(hwnd) == nullptr) {
    s.active = GetActiveWindow() == hwnd;
    if (IsBox(role) && s.visible) {
      // Task-modal: the program's other windows are disabled while it shows.
      std::vector<HWND> all;
      EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&all));
      // Modality is inferred: a visible box counts as modal while some other visible top-level
      // window is disabled. A box that is the program's sole window is therefore not modal.
      s.modal = std::any_of(all.begin(), all.end(), [&](HWND other) {
        return other != hwnd && IsWindowVisible(other) && !IsWindowEnabled(other);
      });
    }
  }
  if (IsField(role)) {
    s.read_only = (style & ES_READONLY) != 0;
    // Tells whether the field is read-only and nothing more; a disabled field can be editable
    // here, so ReplaceText tests enabled as well.
    s.editable = !s.read_only;
    s.multi_line = (style & ES_MULTILINE) != 0;
    s.single_line = !s.multi_line;
  }
  if (role == Role::kPushButton) s.is_default = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  return s;
}

Rect WindowTree::Extents(NodeId node) {
  if (!Exists(node)) return {};
  HWND hwnd = WindowOf(node);
  // Drawn text has no rectangle of its own and takes the window's whole client area.
  if (IsContent(node)) return RectOf(ClientOnScreen(hwnd));
  RECT r{};
  GetWindowRect(hwnd, &r);
  return RectOf(r);
}

NodeId WindowTree::LabelledBy(NodeId node) {
  if (!Exists(node) || IsContent(node) || !IsField(RoleOf(node))) return 0;
  HWND hwnd = WindowOf(node);
  const AccessibleNote note = NoteOf(hwnd);
  // The note's label is used while that window exists; once it is destroyed, the sibling just
  // before the field is tried instead.
  if (note.labelled_by != nullptr && IsWindow(note.labelled_by)) return Node(note.labelled_by);
  HWND before = GetWindow(hwnd, GW_HWNDPREV);
  // Only the immediate predecessor counts: in the order label, button, edit, the edit has no label
  // by position.
  if (before != nullptr && RoleOf(Node(before)) == Role::kLabel) return Node(before);
  return 0;
}

NodeId WindowTree::LabelFor(NodeId node) {
  if (!Exists(node) || IsContent(node) || RoleOf(node) != Role::kLabel) return 0;
  HWND hwnd = WindowOf(node);
  HWND parent = ParentOf(hwnd);
  if (parent == nullptr) return 0;
  // Found by asking each sibling for its label, so the two directions cannot disagree. The first
  // match in z-order wins, and a field under another parent is not found even if its note names
  // this label.
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (child != hwnd && LabelledBy(Node(child)) == node) return Node(child);
  }
  return 0;
}

NodeId WindowTree::NodeAt(NodeId node, int x, int y) {
  if (!Exists(node) || IsContent(node)) return 0;
  HWND hwnd = WindowOf(node);
  RECT r{};
  GetWindowRect(hwnd, &r);
  const POINT p{x, y};
  // A hidden window or a miss ends the search for the whole subtree, so a child reaching outside
  // its parent is not found there.
  if (!IsWindowVisible(hwnd) || !PtInRect(&r, p)) return 0;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    // Children come topmost first, so where two overlap the one in front is returned.
    if (NodeId inner = NodeAt(Node(child), x, y)) return inner;
  }
  return node;
}

bool WindowTree::HasText(NodeId node) {
  if (!Exists(node)) return false;
  const Role role = RoleOf(node);
  return IsField(role) || role == Role::kLabel;
}

std::string WindowTree::Text(NodeId node) {
  if (!HasText(node)) return {};
  if (IsField(RoleOf(node))) return EncodeUtf8(FieldText(WindowOf(node)).characters);
  // Static text reads the same as its name, with the mnemonic mark already removed.
  return Name(node);
}

int WindowTree::CaretOffset(NodeId node) {
  if (!HasText(node) || !IsField(RoleOf(node))) return -1;
  HWND hwnd = WindowOf(node);
  const GbkText text = DecodeGbk(GbkWindowText(hwnd));
  // The control counts bytes. With a two-byte character followed by 'a', starts is {0, 2, 3}, and
  // caret byte 2 is character 1.
  return text.CharacterAt(static_cast<std::size_t>(SendMessageA(hwnd, EM_GETCARETINDEX, 0, 0)));
}

void WindowTree::Selection(NodeId node, int* start, int* end) {
  *start = 0;
  *end = 0;
  if (!HasText(node) || !IsField(RoleOf(node))) return;
  HWND hwnd = WindowOf(node);
  DWORD from = 0;
  DWORD to = 0;
  // Read through the pointers because the packed return value has 16 bits for each end.
  SendMessageA(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  const GbkText text = DecodeGbk(GbkWindowText(hwnd));
  *start = text.CharacterAt(from);
  *end = text.CharacterAt(to);
}

bool WindowTree::SetSelection(NodeId node, int start, int end) {
  if (!HasText(node) || !IsField(RoleOf(node))) return false;
  HWND hwnd = WindowOf(node);
  // ByteOf clamps both ends: -1 becomes byte 0 and an offset past the end becomes the size. The
  // special meaning EM_SETSEL gives to -1 therefore cannot be reached from here.
  const GbkText text = DecodeGbk(GbkWindowText(hwnd));
  // EM_SETSEL keeps the order it is given: the caret goes to the second.
  SendMessageA(hwnd, EM_SETSEL, text.ByteOf(start), static_cast<LPARAM>(text.ByteOf(end)));
  return true;
}

bool WindowTree::SetCaretOffset(NodeId node, int offset) {
  return SetSelection(node, offset, offset);
}

Rect WindowTree::CharacterExtents(NodeId node, int offset) {
  if (!HasText(node)) return {};
  HWND hwnd = WindowOf(node);
  // Static text has no positions for single characters, so any offset gets the rectangle of the
  // whole node.
  if (!IsField(RoleOf(node))) return Extents(node);
  const GbkText text = DecodeGbk(GbkWindowText(hwnd));
  const int count = static_cast<int>(text.characters.size());
  // offset == count is allowed: it is the place after the last character and gives a rectangle of
  // width 0.
  if (offset < 0 || offset > count) return {};
  const RECT client = ClientOnScreen(hwnd);
  auto x_of = [&](int character) {
    if (character >= count) {
      // Past the last character: where the caret stands after it.
      if (count == 0) return 0;
      // EM_POSFROMCHAR has no position for an index past the text, so the end is worked out as the
      // last character's left edge plus its width in the control's font.
      const LRESULT last = SendMessageA(hwnd, EM_POSFROMCHAR, text.ByteOf(count - 1), 0);
      SIZE size{};
      HDC dc = GetDC(hwnd);
      // The previous font is kept so that it can be selected again before the context is released.
      HGDIOBJ old =
          SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(hwnd, WM_GETFONT, 0, 0)));
      const std::string ch =
          EncodeGbk(text.characters.substr(static_cast<std::size_t>(count - 1), 1));
      GetTextExtentPoint32A(dc, ch.data(), static_cast<int>(ch.size()), &size);
      SelectObject(dc, old);
      ReleaseDC(hwnd, dc);
      return static_cast<int>(static_cast<short>(LOWORD(last))) + static_cast<int>(size.cx);
    }
    const LRESULT pos = SendMessageA(hwnd, EM_POSFROMCHAR, text.ByteOf(character), 0);
    // The low word is signed: in a scrolled field a character left of the visible part may report
    // 0xFFF6, which is -10 and not 65526.
    return static_cast<int>(static_cast<short>(LOWORD(pos)));
  };
  const int left = x_of(offset);
  const int right = offset < count ? x_of(offset + 1) : left;
  return Rect{static_cast<int>(client.left) + left, static_cast<int>(client.top), right - left,
              static_cast<int>(client.bottom - client.top)};
}

int WindowTree::OffsetAtPoint(NodeId node, int x, int y) {
  if (!HasText(node) || !IsField(RoleOf(node))) return -1;
  HWND hwnd = WindowOf(node);
  const RECT client = ClientOnScreen(hwnd);
  const POINT p{x, y};
  if (!PtInRect(&client, p)) return -1;
  // The message takes client coordinates. Its answer holds the byte index in the low word and the
  // line in the high word, so the index still has to be turned into a character offset.
  const LRESULT at = SendMessageA(
      hwnd, EM_CHARFROMPOS, 0,
      MAKELPARAM(static_cast<WORD>(x - client.left), static_cast<WORD>(y - client.top)));
  const GbkText text = DecodeGbk(GbkWindowText(hwnd));
  return text.CharacterAt(LOWORD(at));
}

bool WindowTree::ReplaceText(NodeId node, int start, int end, const std::string& utf8) {
  if (!HasText(node) || !IsField(RoleOf(node))) return false;
  const States s = StatesOf(node);
  // Checked here because EM_REPLACESEL changes a read-only edit as well; ES_READONLY stops typing,
  // not this message.
  if (!s.enabled || !s.editable) return false;
  HWND hwnd = WindowOf(node);
  const GbkText text = DecodeGbk(GbkWindowText(hwnd));
  // The ends may come in either order. Equal ends insert without removing anything, and an empty
  // text just deletes the range.
  const std::size_t from = text.ByteOf(std::min(start, end));
  const std::size_t to = text.ByteOf(std::max(start, end));
  const std::string gbk = EncodeGbk(DecodeUtf8(utf8));
  SendMessageA(hwnd, EM_SETSEL, from, static_cast<LPARAM>(to));
  // TRUE lets the user undo the change. The text is passed as a C string, so it ends at the first
  // NUL.
  SendMessageA(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(gbk.c_str()));
  return true;
}

std::vector<Action> WindowTree::Actions(NodeId node) {
  if (!Exists(node) || IsContent(node)) return {};
  const Role role = RoleOf(node);
  // DoAction relies on this list for its index check and picks what to do by role, so an action
  // added here needs its own branch there.
  if (IsButton(role)) return {{"press", "Presses the button", ""}};
  if (IsField(role)) return {{"activate", "Puts the keyboard focus in the field", ""}};
  return {};
}

bool WindowTree::DoAction(NodeId node, int index) {
  const std::vector<Action> actions = Actions(node);
  // Nodes without actions, and nodes that are gone, have an empty list, so any index is refused.
  if (index < 0 || static_cast<std::size_t>(index) >= actions.size()) return false;
  if (!StatesOf(node).enabled) return false;
  HWND hwnd = WindowOf(node);
  if (IsButton(RoleOf(node))) {
    // Posted: the click may open a modal box, whose loop must not run inside the caller.
    return PostMessageA(hwnd, BM_CLICK, 0, 0) != FALSE;
  }
  return GrabFocus(node);
}

bool WindowTree::GrabFocus(NodeId node) {
  if (!Exists(node) || IsContent(node)) return false;
  const States s = StatesOf(node);
  if (!s.enabled || !s.visible) return false;
  HWND hwnd = WindowOf(node);
  HWND top = GetAncestor(hwnd, GA_ROOT);
  // Activation comes before SetFocus because the default handling of activation moves the focus
  // itself and would undo the choice.
  if (GetActiveWindow() != top) SetActiveWindow(top);
  if (ParentOf(hwnd) == nullptr) return GetActiveWindow() == hwnd;
  if (!s.focusable) return false;
  SetFocus(hwnd);
  // Read back rather than assumed, since a window can pass the focus on as it receives it.
  return GetFocus() == hwnd;
}

// ---- Events -------------------------------------------------------------------------------

void WindowTree::SetObserver(TreeObserver* observer) {
  // Setting the same observer again keeps the hook and the snapshot.
  if (observer == observer_) return;
  if (hook_ != nullptr) {
    // Unhooked before the snapshot is cleared, so that no event is compared with an empty one.
    UnhookWinEvent(hook_);
    hook_ = nullptr;
    if (g_listening == this) g_listening = nullptr;
  }
  observer_ = observer;
  top_levels_.clear();
  states_.clear();
  fields_.clear();
  focus_ = nullptr;
  active_ = nullptr;
  // With another tree listening, this one ends up without an observer, and TopLevels then
  // enumerates the windows instead of using the list.
  if (observer_ == nullptr || g_listening != nullptr) {
    if (g_listening != nullptr) observer_ = nullptr;  // another tree listens already
    return;
  }
  hook_ = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &WindowTree::OnEvent, 0, 0,
                          WINEVENT_INCONTEXT);
  g_listening = this;
  // What is there already, as it is now: later events are told against it.
  std::vector<HWND> all;
  EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&all));
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (IsShownTopLevel(*it)) top_levels_.push_back(*it);
    // Windows that are not shown are remembered too, so their first change has something to be
    // compared with.
    RememberSubtree(*it);
  }
  // Recorded without telling the observer, which hears of later changes and has to ask for the
  // present focus and active window.
  focus_ = GetFocus();
  active_ = GetActiveWindow();
}

void CALLBACK WindowTree::OnEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG id_object,
                                  LONG id_child, DWORD thread, DWORD time) {
  // Events from another hook, or about a part inside a window rather than the window itself, are
  // dropped.
  if (g_listening != nullptr && g_listening->hook_ == hook && id_child == CHILDID_SELF) {
    g_listening->Handle(event, hwnd, id_object);
  }
}

void WindowTree::Remember(HWND hwnd) {
  states_[hwnd] = StatesOf(Node(hwnd));
  if (IsField(RoleOf(Node(hwnd)))) {
    FieldSeen& seen = fields_[hwnd];
    // Kept because the control holds just the new text after an edit; the deleted characters can
    // be had from here alone.
    seen.text = FieldText(hwnd).characters;
    seen.caret = CaretOffset(Node(hwnd));
    Selection(Node(hwnd), &seen.selection_start, &seen.selection_end);
  }
}

void WindowTree::RememberSubtree(HWND hwnd) {
  Remember(hwnd);
  for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RememberSubtree(child);
  }
}

void WindowTree::CompareStates(HWND hwnd) {
  auto seen = states_.find(hwnd);
  const States now = StatesOf(Node(hwnd));
  if (seen != states_.end()) {
    const States before = seen->second;
    // Stored before the observer is called, so a nested comparison does not report the same change
    // again.
    seen->second = now;
    using S = TreeObserver::State;
    // Focus and activation are left out: they are told from their own events, in Handle, Activated
    // and Deactivated.
    if (before.enabled != now.enabled)
      observer_->StateChanged(Node(hwnd), S::kEnabled, now.enabled);
    if (before.visible != now.visible)
      observer_->StateChanged(Node(hwnd), S::kVisible, now.visible);
    if (before.editable != now.editable) {
      observer_->StateChanged(Node(hwnd), S::kEditable, now.editable);
    }
  } else {
    // A window met for the first time has no earlier state, so it is recorded and nothing is told.
    states_[hwnd] = now;
  }
  // The children are compared too, as disabling or hiding a window changes their effective states
  // without an event of their own.
  for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (observer_ == nullptr) return;
    CompareStates(child);
  }
}

void WindowTree::CompareField(HWND field, bool text_changed) {
  const NodeId node = Node(field);
  if (!IsField(RoleOf(node))) return;
  FieldSeen& seen = fields_[field];
  if (text_changed) {
    const std::u32string now = FieldText(field).characters;
    std::size_t prefix = 0;
    std::size_t suffix = 0;
    // "abcd" turned into "abXd" gives prefix 2 and suffix 1: "c" is deleted at 2, then "X"
    // inserted at 2. Password fields compare as stars, so a change that keeps the length tells no
    // text event.
    CommonEnds(seen.text, now, &prefix, &suffix);
    const std::u32string removed = seen.text.substr(prefix, seen.text.size() - prefix - suffix);
    const std::u32string added = now.substr(prefix, now.size() - prefix - suffix);
    seen.text = now;
    // Deletion is told first, so the insertion's offset fits the text as it stands after the
    // removal.
    if (!removed.empty()) {
      observer_->TextDeleted(node, static_cast<int>(prefix), static_cast<int>(removed.size()),
                             EncodeUtf8(removed));
    }
    if (!added.empty()) {
      observer_->TextInserted(node, static_cast<int>(prefix), static_cast<int>(added.size()),
                              EncodeUtf8(added));
    }
  }
  const int caret = CaretOffset(node);
  int start = 0;
  int end = 0;
  Selection(node, &start, &end);
  const bool had_selection = seen.selection_start != seen.selection_end;
  // A bare caret moving from 3,3 to 4,4 is no selection change; 2,5 collapsing to 5,5 is, because
  // there was a selection before.
  const bool selection_changed = (start != end || had_selection) &&
                                 (start != seen.selection_start || end != seen.selection_end);
  seen.selection_start = start;
  seen.selection_end = end;
  if (caret != seen.caret) {
    seen.caret = caret;
    observer_->CaretMoved(node, caret);
  }
  if (selection_changed) observer_->SelectionChanged(node);
}

void WindowTree::Activated(HWND top_level) {
  // Repeated foreground events for the same window stop here, so the observer hears one
  // activation.
  if (active_ == top_level) return;
  // The old window is told inactive before the new one is told active, so two are not active at
  // once for the observer.
  Deactivated();
  active_ = top_level;
  states_[top_level].active = true;
  observer_->StateChanged(Node(top_level), TreeObserver::State::kActive, true);
  observer_->WindowActivated(Node(top_level));
}

void WindowTree::Deactivated() {
  if (active_ == nullptr) return;
  HWND was = active_;
  active_ = nullptr;
  // A destroyed window gets no deactivation, and indexing states_ for it would bring back an entry
  // for a dead handle.
  if (!IsWindow(was)) return;
  states_[was].active = false;
  observer_->StateChanged(Node(was), TreeObserver::State::kActive, false);
  observer_->WindowDeactivated(Node(was));
}

void WindowTree::Destroyed(HWND hwnd) {
  // Taken before the list is changed, as WindowGone is told after the window has been forgotten
  // and just for windows that were listed.
  const bool listed = Listed(hwnd);
  if (listed) {
    top_levels_.erase(std::remove(top_levels_.begin(), top_levels_.end(), hwnd), top_levels_.end());
  }
  if (active_ == hwnd) active_ = nullptr;
  if (focus_ == hwnd) focus_ = nullptr;
  states_.erase(hwnd);
  fields_.erase(hwnd);
  if (listed) observer_->WindowGone(Node(hwnd));
  if (observer_ == nullptr) return;
  // Told child first: the drawn text goes before the window that holds it.
  if (GetWindowAccessible(hwnd, nullptr)) observer_->NodeGone(ContentOf(hwnd));
  observer_->NodeGone(Node(hwnd));
}

void WindowTree::Handle(DWORD event, HWND hwnd, LONG id_object) {
  if (observer_ == nullptr || hwnd == nullptr) return;
  switch (event) {
    case EVENT_OBJECT_CREATE:
      Remember(hwnd);
      if (HWND parent = ParentOf(hwnd)) observer_->ChildrenChanged(Node(parent));
      break;
    case EVENT_OBJECT_DESTROY:
      Destroyed(hwnd);
      break;
    case EVENT_OBJECT_SHOW:
    case EVENT_OBJECT_HIDE:
      // Other objects of a window, such as its caret, raise show and hide as well; those say
      // nothing about the window.
      if (id_object != OBJID_WINDOW) break;
      if (ParentOf(hwnd) == nullptr) {
        const bool shown = IsShownTopLevel(hwnd);
        if (shown && !Listed(hwnd)) {
          top_levels_.push_back(hwnd);
          // The snapshot is refreshed before WindowShown, so the CompareStates below finds no
          // difference and does not repeat the appearance as separate visible changes.
          RememberSubtree(hwnd);
          observer_->WindowShown(Node(hwnd));
        } else if (!shown && Listed(hwnd)) {
          top_levels_.erase(std::remove(top_levels_.begin(), top_levels_.end(), hwnd),
                            top_levels_.end());
          observer_->WindowGone(Node(hwnd));
        }
      }
      if (observer_ != nullptr) CompareStates(hwnd);
      break;
    case EVENT_OBJECT_FOCUS: {
      HWND was = focus_;
      focus_ = hwnd;
      // The order is old window unfocused, new window focused, then FocusMoved. A previous window
      // that has been destroyed is passed over.
      if (was != nullptr && was != hwnd && IsWindow(was)) {
        states_[was].focused = false;
        observer_->StateChanged(Node(was), TreeObserver::State::kFocused, false);
      }
      if (observer_ == nullptr) break;
      states_[hwnd].focused = true;
      // A field not seen before is recorded now; otherwise its first edit would be compared with
      // an empty text and reported as an insertion of everything in it.
      if (IsField(RoleOf(Node(hwnd))) && fields_.count(hwnd) == 0) Remember(hwnd);
      observer_->StateChanged(Node(hwnd), TreeObserver::State::kFocused, true);
      if (observer_ != nullptr) observer_->FocusMoved(Node(hwnd));
      break;
    }
    case EVENT_SYSTEM_FOREGROUND:
      if (ParentOf(hwnd) == nullptr) Activated(hwnd);
      break;
    case EVENT_OBJECT_STATECHANGE:
      // Losing activation shows up here: the recorded window reports a state change while
      // GetActiveWindow no longer names it.
      if (ParentOf(hwnd) == nullptr && active_ == hwnd && GetActiveWindow() != hwnd) {
        Deactivated();
      }
      if (observer_ != nullptr && IsWindow(hwnd)) CompareStates(hwnd);
      break;
    case EVENT_OBJECT_NAMECHANGE:
      observer_->NameChanged(Node(hwnd));
      break;
    case EVENT_OBJECT_VALUECHANGE:
      // The text is compared only on this event; selection and caret events pass false and leave
      // the remembered text alone.
      CompareField(hwnd, true);
      break;
    case EVENT_OBJECT_TEXTSELECTIONCHANGED:
      CompareField(hwnd, false);
      break;
    case EVENT_OBJECT_LOCATIONCHANGE:
      // A moved caret arrives as a location change of the caret object, and must not be told as
      // new bounds of the window.
      if (id_object == OBJID_CARET) {
        CompareField(hwnd, false);
      } else if (id_object == OBJID_WINDOW) {
        observer_->BoundsChanged(Node(hwnd));
      }
      break;
    default:
      break;
  }
}

}  // namespace a11y
