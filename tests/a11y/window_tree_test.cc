// The accessibility model over the real tool on the headless host: the tree a screen reader
// meets (roles, names, descriptions, states, relations), what it hears as the user types and
// as the Query box comes and goes, what it may do (press, activate, edit), and references
// that outlive their windows.
#include "a11y/window_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_entry.h"
#include "tool_driver.h"
#include "win32/platform.h"

namespace tool_test {
namespace {

using a11y::NodeId;
using a11y::Role;
using a11y::WindowTree;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Every event as one line, in order.
class Recorder : public a11y::TreeObserver {
 public:
  explicit Recorder(a11y::Tree& tree) : tree_(tree) {}
  std::vector<std::string> lines;

  void FocusMoved(NodeId n) override { Add("focus " + tree_.Name(n)); }
  void WindowShown(NodeId n) override { Add("shown " + tree_.Name(n)); }
  void WindowGone(NodeId n) override { Add("gone"); }
  void WindowActivated(NodeId n) override { Add("activate " + tree_.Name(n)); }
  void WindowDeactivated(NodeId n) override { Add("deactivate " + tree_.Name(n)); }
  void StateChanged(NodeId n, State state, bool now) override {
    constexpr const char* kNames[] = {"enabled", "visible", "focused", "active", "editable"};
    Add(std::string("state ") + kNames[static_cast<int>(state)] + (now ? "+ " : "- ") +
        tree_.Name(n));
  }
  void NameChanged(NodeId) override {}
  void ChildrenChanged(NodeId) override {}
  void TextInserted(NodeId, int offset, int length, const std::string& text) override {
    Add("insert " + std::to_string(offset) + " " + std::to_string(length) + " " + text);
  }
  void TextDeleted(NodeId, int offset, int length, const std::string& text) override {
    Add("delete " + std::to_string(offset) + " " + std::to_string(length) + " " + text);
  }
  void CaretMoved(NodeId, int offset) override { Add("caret " + std::to_string(offset)); }
  void SelectionChanged(NodeId) override { Add("selection"); }
  void BoundsChanged(NodeId) override {}
  void NodeGone(NodeId n) override { gone.push_back(n); }

  std::vector<NodeId> gone;
  // The lines since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> out(lines.begin() + static_cast<long>(taken_), lines.end());
    taken_ = lines.size();
    return out;
  }

 private:
  void Add(std::string line) { lines.push_back(std::move(line)); }
  a11y::Tree& tree_;
  std::size_t taken_ = 0;
};

// Input that changes nothing, so that the program takes what the model posted before the
// script's next step (a wait without a timer would run it at once): the mouse moves to the
// screen's corner, where no window is.
void Nudge(host::HeadlessHost& host) { host.MouseMove(0, 0); }

class WindowTreeTest : public ::testing::Test {
 protected:
  void Run(const Script& script) {
    script.Install(host_);
    varnelo::RunToolHeadless(host_);
  }
  static NodeId Unit(std::uint32_t id) { return WindowTree::NodeOf(UnitWindow(id)); }
  host::HeadlessHost host_;
  WindowTree tree_;
};

TEST_F(WindowTreeTest, TheToolsWindowReadsAsAFrameWithItsFiveControls) {
  struct Expected {
    std::uint32_t unit;
    Role role;
    std::string name;
    bool focusable;
  };
  const std::vector<Expected> expected = {
      {kBanner, Role::kLabel, "Varnelo QQ:" VARNELO_CONTACT_NUMBER, false},
      {kQueryButton, Role::kPushButton, U8(u8"查询"), true},
      {kCaption, Role::kLabel, U8(u8"车牌号码"), false},
      {kPlateField, Role::kEntry, U8(u8"车牌号码"), true},
      {kPicture, Role::kImage, "", false},
  };
  Run(Script().Then([&](host::HeadlessHost&) {
    const std::vector<NodeId> tops = tree_.TopLevels();
    ASSERT_EQ(tops.size(), 1u);
    const NodeId frame = tops[0];
    EXPECT_EQ(tree_.RoleOf(frame), Role::kFrame);
    EXPECT_EQ(tree_.Name(frame), "Varnelo");
    EXPECT_TRUE(tree_.StatesOf(frame).active);
    EXPECT_EQ(tree_.Parent(frame), 0u);

    std::vector<NodeId> units;
    for (const Expected& e : expected) units.push_back(Unit(e.unit));
    // In z-order, as Windows lists a window's children.
    EXPECT_EQ(tree_.Children(frame), units);
    for (const Expected& e : expected) {
      const NodeId node = Unit(e.unit);
      SCOPED_TRACE(e.name);
      EXPECT_EQ(tree_.RoleOf(node), e.role);
      EXPECT_EQ(tree_.Name(node), e.name);
      EXPECT_EQ(tree_.Parent(node), frame);
      const a11y::States s = tree_.StatesOf(node);
      EXPECT_TRUE(s.enabled);
      EXPECT_TRUE(s.visible);
      EXPECT_EQ(s.focusable, e.focusable);
      RECT r;
      GetWindowRect(UnitWindow(e.unit), &r);
      const a11y::Rect extents = tree_.Extents(node);
      EXPECT_EQ(extents.x, r.left);
      EXPECT_EQ(extents.y, r.top);
      EXPECT_EQ(extents.width, r.right - r.left);
    }
    EXPECT_THAT(tree_.Description(Unit(kPicture)), HasSubstr(U8(u8"星号")));
    EXPECT_EQ(tree_.Description(Unit(kPlateField)), "");

    const a11y::States field = tree_.StatesOf(Unit(kPlateField));
    EXPECT_TRUE(field.focused) << "the focus is in the field at start";
    EXPECT_TRUE(field.editable);
    EXPECT_TRUE(field.single_line);
    EXPECT_FALSE(field.multi_line);
    EXPECT_EQ(tree_.Focus(), Unit(kPlateField));
    EXPECT_EQ(tree_.LabelledBy(Unit(kPlateField)), Unit(kCaption));
    EXPECT_EQ(tree_.LabelFor(Unit(kCaption)), Unit(kPlateField));
    EXPECT_EQ(tree_.LabelFor(Unit(kBanner)), 0u);

    EXPECT_EQ(tree_.Actions(Unit(kQueryButton)).at(0).name, "press");
    EXPECT_EQ(tree_.Actions(Unit(kPlateField)).at(0).name, "activate");
    EXPECT_TRUE(tree_.Actions(Unit(kPicture)).empty());
    EXPECT_EQ(tree_.Text(Unit(kCaption)), U8(u8"车牌号码"));

    // The point at the button's centre is the button.
    const a11y::Rect b = tree_.Extents(Unit(kQueryButton));
    EXPECT_EQ(tree_.NodeAt(frame, b.x + b.width / 2, b.y + b.height / 2), Unit(kQueryButton));
  }));
}

TEST_F(WindowTreeTest, TypingIsToldAsInsertedTextAndCaretMovesInCharacters) {
  Recorder events(tree_);
  std::vector<std::string> typed, erased, selected;
  int caret = -1, start = -1, end = -1;
  std::string text;
  Run(Script()
          .Then([&](host::HeadlessHost& host) {
            tree_.SetObserver(&events);
            host.TypeText(U8(u8"京A12"));
          })
          .Then([&](host::HeadlessHost& host) {
            typed = events.Take();
            text = tree_.Text(Unit(kPlateField));
            caret = tree_.CaretOffset(Unit(kPlateField));
            host.PressKey(VK_BACK);
          })
          .Then([&](host::HeadlessHost& host) {
            erased = events.Take();
            host.PressKey(VK_HOME, kShift);
          })
          .Then([&](host::HeadlessHost&) {
            selected = events.Take();
            tree_.Selection(Unit(kPlateField), &start, &end);
            tree_.SetObserver(nullptr);
          }));
  EXPECT_EQ(text, U8(u8"京A12"));
  EXPECT_EQ(caret, 4);
  EXPECT_THAT(typed, ElementsAre(U8(u8"insert 0 1 京"), "caret 1", "insert 1 1 A", "caret 2",
                                 "insert 2 1 1", "caret 3", "insert 3 1 2", "caret 4"));
  EXPECT_THAT(erased, ElementsAre("delete 3 1 2", "caret 3"));
  EXPECT_THAT(selected, ElementsAre("caret 0", "selection"));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 3);
}

TEST_F(WindowTreeTest, TheBoxAppearsAsAModalAlertWithItsMessageAndDisablesTheMainWindow) {
  Recorder events(tree_);
  NodeId box = 0, message = 0, ok = 0;
  bool pressed = false, box_before_return = true, refused_while_open = true;
  a11y::States box_states, field_states;
  std::vector<std::string> opening, closing;
  std::vector<NodeId> box_children, tops_after;
  std::string box_name, message_text, ok_name;
  Role box_role = Role::kPanel, message_role = Role::kPanel;
  Run(Script()
          .Then([&](host::HeadlessHost&) {
            tree_.SetObserver(&events);
            pressed = tree_.DoAction(Unit(kQueryButton), 0);
            box_before_return = !OtherWindows().empty();
          })
          .Then([&](host::HeadlessHost& host) {
            opening = events.Take();
            const std::vector<NodeId> tops = tree_.TopLevels();
            ASSERT_EQ(tops.size(), 2u);
            box = tops[1];
            box_role = tree_.RoleOf(box);
            box_name = tree_.Name(box);
            box_states = tree_.StatesOf(box);
            box_children = tree_.Children(box);
            ASSERT_EQ(box_children.size(), 2u);
            message = box_children[0];
            ok = box_children[1];
            message_text = tree_.Text(message);
            message_role = tree_.RoleOf(message);
            ok_name = tree_.Name(ok);
            field_states = tree_.StatesOf(Unit(kPlateField));
            refused_while_open = !tree_.DoAction(Unit(kQueryButton), 0) &&
                                 !tree_.ReplaceText(Unit(kPlateField), 0, 0, "x") &&
                                 !tree_.GrabFocus(Unit(kPlateField));
            EXPECT_TRUE(tree_.DoAction(ok, 0));
            Nudge(host);
          })
          .Then([&](host::HeadlessHost&) {
            closing = events.Take();
            tops_after = tree_.TopLevels();
            tree_.SetObserver(nullptr);
          }));
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(box_before_return) << "the press is done after its caller has the answer";
  EXPECT_EQ(box_role, Role::kAlert);
  EXPECT_EQ(box_name, U8(u8"详情"));
  EXPECT_TRUE(box_states.modal);
  EXPECT_TRUE(box_states.active);
  EXPECT_EQ(message_role, Role::kLabel);
  EXPECT_THAT(message_text, HasSubstr(U8(u8"QQ:") + VARNELO_CONTACT_NUMBER));
  EXPECT_EQ(ok_name, U8(u8"确定"));
  EXPECT_FALSE(field_states.enabled) << "the main window's controls take no input meanwhile";
  EXPECT_TRUE(refused_while_open);
  EXPECT_THAT(opening,
              IsSupersetOf(std::vector<std::string>{
                  U8(u8"state enabled- 车牌号码"), U8(u8"state enabled- 查询"), U8(u8"shown 详情"),
                  U8(u8"activate 详情"), "deactivate Varnelo", U8(u8"focus 确定")}));
  EXPECT_THAT(closing, IsSupersetOf(std::vector<std::string>{
                           "gone", U8(u8"state enabled+ 车牌号码"), "activate Varnelo"}));
  EXPECT_THAT(events.gone, IsSupersetOf(std::vector<NodeId>{box, message, ok}));
  EXPECT_EQ(tops_after.size(), 1u);
}

TEST_F(WindowTreeTest, ReferencesToAGoneBoxFindNothingAndDoNothing) {
  std::vector<NodeId> stale;
  Run(Script()
          .Then([&](host::HeadlessHost& host) { ClickCentre(host, UnitWindow(kQueryButton)); })
          .Then([&](host::HeadlessHost& host) {
            const std::vector<NodeId> tops = tree_.TopLevels();
            ASSERT_EQ(tops.size(), 2u);
            stale = tree_.Children(tops[1]);
            stale.push_back(tops[1]);
            host.PressKey(VK_RETURN);
          })
          .Then([&](host::HeadlessHost&) {
            // A new window does not take a gone one's id.
            ClickCentre(host_, UnitWindow(kQueryButton));
          })
          .Then([&](host::HeadlessHost& host) {
            for (NodeId node : stale) {
              EXPECT_FALSE(tree_.Exists(node));
              EXPECT_EQ(tree_.Name(node), "");
              EXPECT_TRUE(tree_.Children(node).empty());
              EXPECT_EQ(tree_.Parent(node), 0u);
              EXPECT_FALSE(tree_.DoAction(node, 0));
              EXPECT_FALSE(tree_.GrabFocus(node));
              EXPECT_EQ(tree_.Text(node), "");
              EXPECT_EQ(tree_.CaretOffset(node), -1);
              EXPECT_FALSE(tree_.SetSelection(node, 0, 1));
            }
            host.PressKey(VK_RETURN);
          }));
  ASSERT_EQ(stale.size(), 3u);
}

TEST_F(WindowTreeTest, EditingThroughTheModelWorksAsTypingDoes) {
  std::string after_insert, after_replace;
  int start = -1, end = -1, caret = -1;
  Run(Script().Then([&](host::HeadlessHost&) {
    EXPECT_TRUE(tree_.ReplaceText(Unit(kPlateField), 0, 0, U8(u8"粤B")));
    after_insert = tree_.Text(Unit(kPlateField));
    EXPECT_TRUE(tree_.ReplaceText(Unit(kPlateField), 1, 2, U8(u8"C123")));
    after_replace = tree_.Text(Unit(kPlateField));
    EXPECT_TRUE(tree_.SetSelection(Unit(kPlateField), 1, 3));
    tree_.Selection(Unit(kPlateField), &start, &end);
    caret = tree_.CaretOffset(Unit(kPlateField));
  }));
  EXPECT_EQ(after_insert, U8(u8"粤B"));
  EXPECT_EQ(after_replace, U8(u8"粤C123"));
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(caret, 3);
}

TEST_F(WindowTreeTest, TheActivateActionAndGrabFocusMoveTheFocus) {
  Recorder events(tree_);
  std::vector<std::string> to_button, to_field;
  Run(Script().Then([&](host::HeadlessHost&) {
    tree_.SetObserver(&events);
    EXPECT_TRUE(tree_.GrabFocus(Unit(kQueryButton)));
    to_button = events.Take();
    EXPECT_FALSE(tree_.GrabFocus(Unit(kPicture))) << "a picture takes no focus";
    EXPECT_TRUE(tree_.DoAction(Unit(kPlateField), 0));
    to_field = events.Take();
    tree_.SetObserver(nullptr);
  }));
  EXPECT_THAT(to_button, ElementsAre(U8(u8"state focused- 车牌号码"), U8(u8"state focused+ 查询"),
                                     U8(u8"focus 查询")));
  EXPECT_THAT(to_field, Contains(U8(u8"focus 车牌号码")));
}

}  // namespace
}  // namespace tool_test
