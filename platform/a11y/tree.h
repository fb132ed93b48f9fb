// The accessibility model as its exposures see it: the program's windows as a tree of nodes
// with roles, names, states, texts and actions, and the events that change them.
//
// The model (window_tree.h) builds it from the window tree as Windows' own proxies do; the
// AT-SPI2 bridge, a module loaded only when the session asks for accessibility, reads it
// through this interface alone (virtual calls need no symbol of the executable) and hears
// its changes as a TreeObserver. Texts are UTF-8; text offsets count characters (Unicode
// code points), whatever the bytes of the windows' own GBK texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace a11y {

// A node: a window, or the text a window draws itself (a message box's message). 0 is none.
// An id stays the same for the node's life and is never the id of another node soon after.
using NodeId = std::uint64_t;

// The roles, as the model knows them; each exposure names them in its own words.
enum class Role {
  kFrame,      // a top-level window with a caption
  kAlert,      // a message box
  kDialog,     // another dialog
  kLabel,      // static text
  kEntry,      // a one-line text field
  kMultiLine,  // a text field of several lines
  kPassword,   // a field that hides its text
  kPushButton,
  kCheckBox,
  kRadioButton,
  kGroup,
  kImage,
  kPanel,  // a window of a class the model does not know
};

struct States {
  bool enabled = false;  // the window and every window above it take input
  bool visible = false;  // the window and every window above it are shown
  bool focusable = false;
  bool focused = false;
  bool active = false;  // a top-level window that is the active one
  bool modal = false;   // a box that disables the program's other windows
  bool editable = false;
  bool read_only = false;
  bool single_line = false;
  bool multi_line = false;
  bool is_default = false;  // the default push button
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct Action {
  std::string name;         // "press", "activate"
  std::string description;  // UTF-8, for a user
  std::string key_binding;  // "" where there is none
};

// What changes, as the model tells its observer. Each is called after the change, with the
// model already answering the new state.
class TreeObserver {
 public:
  virtual ~TreeObserver() = default;
  virtual void FocusMoved(NodeId node) = 0;
  virtual void WindowShown(NodeId top_level) = 0;  // a top-level window appeared
  virtual void WindowGone(NodeId top_level) = 0;   // it was hidden or destroyed
  virtual void WindowActivated(NodeId top_level) = 0;
  virtual void WindowDeactivated(NodeId top_level) = 0;
  enum class State { kEnabled, kVisible, kFocused, kActive, kEditable };
  virtual void StateChanged(NodeId node, State state, bool now) = 0;
  virtual void NameChanged(NodeId node) = 0;
  virtual void ChildrenChanged(NodeId parent) = 0;
  // offset and length in characters; text the characters inserted or deleted (UTF-8).
  virtual void TextInserted(NodeId node, int offset, int length, const std::string& text) = 0;
  virtual void TextDeleted(NodeId node, int offset, int length, const std::string& text) = 0;
  virtual void CaretMoved(NodeId node, int offset) = 0;
  virtual void SelectionChanged(NodeId node) = 0;
  virtual void BoundsChanged(NodeId node) = 0;
  // The node no longer exists: every reference to it is stale from now on.
  virtual void NodeGone(NodeId node) = 0;
};

class Tree {
 public:
  virtual ~Tree() = default;

  // The program's shown top-level windows that a user meets (frames and boxes, not menus),
  // in the order they were created.
  virtual std::vector<NodeId> TopLevels() = 0;
  virtual bool Exists(NodeId node) = 0;
  virtual NodeId Parent(NodeId node) = 0;  // 0 for a top-level window
  virtual std::vector<NodeId> Children(NodeId node) = 0;
  virtual NodeId Focus() = 0;         // 0: none of the program's
  virtual NodeId ActiveWindow() = 0;  // 0: none

  virtual Role RoleOf(NodeId node) = 0;
  virtual std::string Name(NodeId node) = 0;
  virtual std::string Description(NodeId node) = 0;
  virtual States StatesOf(NodeId node) = 0;
  virtual Rect Extents(NodeId node) = 0;  // on the screen, as the platform places windows
  virtual NodeId LabelledBy(NodeId node) = 0;
  virtual NodeId LabelFor(NodeId node) = 0;
  // The deepest node under a point of the screen, within node (0: none).
  virtual NodeId NodeAt(NodeId node, int x, int y) = 0;

  // Text: fields and static texts. Offsets count characters.
  virtual bool HasText(NodeId node) = 0;
  virtual std::string Text(NodeId node) = 0;
  virtual int CaretOffset(NodeId node) = 0;  // -1: a text without a caret
  // start == end: no selection.
  virtual void Selection(NodeId node, int* start, int* end) = 0;
  virtual bool SetSelection(NodeId node, int start, int end) = 0;
  virtual bool SetCaretOffset(NodeId node, int offset) = 0;
  virtual Rect CharacterExtents(NodeId node, int offset) = 0;
  virtual int OffsetAtPoint(NodeId node, int x, int y) = 0;  // -1: none there
  // Editing, as typing would: refused on a field that is read-only or not enabled.
  virtual bool ReplaceText(NodeId node, int start, int end, const std::string& text) = 0;

  virtual std::vector<Action> Actions(NodeId node) = 0;
  // The action is done once the exposure's caller has its answer: a press opens a box only
  // after the call returned.
  virtual bool DoAction(NodeId node, int index) = 0;
  virtual bool GrabFocus(NodeId node) = 0;

  // At most one observer; nullptr stops the events.
  virtual void SetObserver(TreeObserver* observer) = 0;
};

}  // namespace a11y
