/*
 * Checks the main window's whole tree against a fixed table: the application, its frame, then the
 * frame's children in order, each read with Client::Look. It describes the window before any
 * input, with an empty field that has the focus, so call it before typing. A failed ASSERT leaves
 * only this function, and the calling test goes on.
 */
#include "a11y/bus/expected_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace a11y_bus {

using ::testing::Contains;
using ::testing::IsSupersetOf;
using ::testing::Not;

void ExpectTheMainWindow(AtspiAccessible* app, const std::optional<AtspiRect>& where) {
  const std::string kNumber = VARNELO_CONTACT_NUMBER;
  const Seen application = Client::Look(app);
  EXPECT_EQ(application.role, "application");
  Object frame = Client::Child(app, "frame", "Varnelo");
  ASSERT_NE(frame, nullptr) << "no frame named Varnelo";
  const Seen window = Client::Look(frame.get());
  EXPECT_THAT(window.states, IsSupersetOf({"active", "enabled", "showing", "visible"}));
  // Callers that cannot know the window's place on the screen pass nullopt, as the Wayland test
  // does.
  if (where) {
    EXPECT_EQ(window.extents.x, where->x);
    EXPECT_EQ(window.extents.y, where->y);
    EXPECT_EQ(window.extents.width, where->width);
    EXPECT_EQ(window.extents.height, where->height);
  }

  struct Expected {
    std::string role;
    std::string name;
    std::vector<std::string> states;
    std::string text;  // "-": no text interface
    std::string description;
    std::vector<std::string> actions;
  };
  const std::string banner = std::string("Varnelo QQ:") + kNumber;
  const std::vector<Expected> controls = {
      {"label", banner, {"enabled", "visible"}, banner, "", {}},
      {"push button", "查询", {"enabled", "focusable", "visible"}, "-", "", {"press"}},
      {"label", "车牌号码", {"enabled", "visible"}, "车牌号码", "", {}},
      {"entry",
       "车牌号码",
       {"editable", "enabled", "focusable", "focused", "single-line", "visible"},
       "",
       "",
       {"activate"}},
      {"image", "", {"enabled", "visible"}, "-", "车辆登记信息样例，所有内容均以星号遮盖", {}},
  };
  const std::vector<Object> children = Client::Children(frame.get());
  // Has to stop here on a mismatch: the loop and the fixed indexes 1 and 3 below rely on the
  // children being exactly these, in this order.
  ASSERT_EQ(children.size(), controls.size());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const Expected& want = controls[i];
    const Seen seen = Client::Look(children[i].get());
    SCOPED_TRACE(want.role + " " + want.name);
    EXPECT_EQ(seen.error, "");
    EXPECT_EQ(seen.role, want.role);
    EXPECT_EQ(seen.name, want.name);
    EXPECT_EQ(seen.description, want.description);
    // States may include more than those listed, while the actions further down must match
    // exactly.
    EXPECT_THAT(seen.states, IsSupersetOf(want.states));
    // For the entry the wanted text is "", not "-", so it must offer the text interface and be
    // empty.
    EXPECT_EQ(seen.has_text, want.text != "-");
    if (want.text != "-") {
      EXPECT_EQ(seen.text, want.text);
    }
    EXPECT_EQ(seen.actions, want.actions);
    EXPECT_GT(seen.extents.width, 0);
  }
  // Child 3 is the entry and child 1 the button; the superset check above cannot show that a state
  // is absent, so that is checked here.
  const Seen field = Client::Look(children[3].get());
  EXPECT_EQ(field.labelled_by, "车牌号码") << "the field is named by its caption";
  EXPECT_THAT(field.states, Not(Contains("multi-line")));
  EXPECT_EQ(field.caret, 0);
  EXPECT_THAT(Client::Look(children[1].get()).states, Not(Contains("focused")));
}

}  // namespace a11y_bus
