// The accessibility model over the window tree, built as Windows' own proxies build theirs:
// the role from the window's class and styles, the name from its text (a field's from the
// label before it), the states from the styles, the focus and the activation, the value,
// caret and selection from the EDIT itself. A window of the program's own class adds what
// its class cannot say through its AccessibleNote (win32/platform.h).
//
// It is written against the Win32 API alone and hears changes through the accessibility
// events (SetWinEventHook): only while an observer is set, so a program without assistive
// technology runs no line of it. Texts cross it as UTF-8 with offsets in characters; the
// windows' GBK texts are converted as they are read.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "a11y/tree.h"
#include "win32/win32.h"

namespace a11y {

class WindowTree final : public Tree {
 public:
  WindowTree() = default;
  ~WindowTree() override;
  WindowTree(const WindowTree&) = delete;
  WindowTree& operator=(const WindowTree&) = delete;

  static NodeId NodeOf(HWND hwnd);
  static HWND WindowOf(NodeId node);  // the window of a node (its owner for a box's text)

  std::vector<NodeId> TopLevels() override;
  bool Exists(NodeId node) override;
  NodeId Parent(NodeId node) override;
  std::vector<NodeId> Children(NodeId node) override;
  NodeId Focus() override;
  NodeId ActiveWindow() override;
  Role RoleOf(NodeId node) override;
  std::string Name(NodeId node) override;
  std::string Description(NodeId node) override;
  States StatesOf(NodeId node) override;
  Rect Extents(NodeId node) override;
  NodeId LabelledBy(NodeId node) override;
  NodeId LabelFor(NodeId node) override;
  NodeId NodeAt(NodeId node, int x, int y) override;
  bool HasText(NodeId node) override;
  std::string Text(NodeId node) override;
  int CaretOffset(NodeId node) override;
  void Selection(NodeId node, int* start, int* end) override;
  bool SetSelection(NodeId node, int start, int end) override;
  bool SetCaretOffset(NodeId node, int offset) override;
  Rect CharacterExtents(NodeId node, int offset) override;
  int OffsetAtPoint(NodeId node, int x, int y) override;
  bool ReplaceText(NodeId node, int start, int end, const std::string& text) override;
  std::vector<Action> Actions(NodeId node) override;
  bool DoAction(NodeId node, int index) override;
  bool GrabFocus(NodeId node) override;
  void SetObserver(TreeObserver* observer) override;

 private:
  // What was last told of a field, to tell what changed.
  struct FieldSeen {
    std::u32string text;
    int caret = 0;
    int selection_start = 0;
    int selection_end = 0;
  };

  static void CALLBACK OnEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG id_object,
                               LONG id_child, DWORD thread, DWORD time);
  void Handle(DWORD event, HWND hwnd, LONG id_object);
  void Remember(HWND hwnd);
  void RememberSubtree(HWND hwnd);
  void CompareStates(HWND hwnd);
  void CompareField(HWND field, bool text_changed);
  void Activated(HWND top_level);
  void Deactivated();
  void Destroyed(HWND hwnd);
  bool Listed(HWND top_level) const;
  bool IsShownTopLevel(HWND hwnd);
  NodeId Node(HWND hwnd) const { return NodeOf(hwnd); }

  TreeObserver* observer_ = nullptr;
  HWINEVENTHOOK hook_ = nullptr;
  std::vector<HWND> top_levels_;  // shown, in the order they appeared
  HWND focus_ = nullptr;
  HWND active_ = nullptr;
  std::map<HWND, States> states_;
  std::map<HWND, FieldSeen> fields_;
};

}  // namespace a11y
