// The window's keyboard handling on forms made for it: the Tab order by TabOrder and list
// position, stops that are hidden, disabled or of a kind that never takes the focus, Enter
// and default push buttons, EnterMovesFocus, keys with modifiers, and EscapeCloses.
#include <gtest/gtest.h>

#include "runtime/form_program.h"

namespace form_test {
namespace {

int clicks_a = 0, clicks_b = 0, clicks_c = 0;
void OnA() { ++clicks_a; }
void OnB() { ++clicks_b; }
void OnC() { ++clicks_c; }
constexpr varnelo::form::HandlerBinding kHandlers[] = {{"OnA", &OnA}, {"OnB", &OnB}, {"OnC", &OnC}};

std::string ClickBy(const char* handler) {
  return std::string("[{ event = \"Click\", handler = \"") + handler + "\" }]";
}

class WindowKeysTest : public FormProgramTest {
 protected:
  void SetUp() override { clicks_a = clicks_b = clicks_c = 0; }

  // Presses each key in turn and records which unit has the focus after it (0: none).
  std::vector<std::uint32_t> FocusAfter(const std::string& form,
                                        const std::vector<std::pair<int, unsigned>>& keys) {
    std::vector<std::uint32_t> seen;
    auto look = [&seen] {
      HWND focus = GetFocus();
      seen.push_back(focus ? static_cast<std::uint32_t>(GetDlgCtrlID(focus)) : 0);
    };
    Script script;
    for (const auto& [key, mods] : keys) {
      script.Then([&look, key = key, mods = mods](host::HeadlessHost& h) {
        look();
        h.PressKey(key, mods);
      });
    }
    script.Then([&look](host::HeadlessHost&) { look(); });
    Run(form, script, kHandlers);
    return seen;
  }
};

TEST_F(WindowKeysTest, TabFollowsTabOrderAndLaterUnitsFirstAmongEquals) {
  // List order A, B, C, and a label that claims TabStop: Tab order C, B, A.
  const std::string form = FormText({
      {"Button", 11, 10, 10, 80, 30, true, 2},
      {"Button", 12, 10, 50, 80, 30, true, 1},
      {"Button", 13, 10, 90, 80, 30, true, 1},
      {"Label", 14, 10, 130, 80, 30, true, 0},
  });
  EXPECT_EQ(FocusAfter(form, {{VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}}),
            (std::vector<std::uint32_t>{13, 12, 11, 13}));
  EXPECT_EQ(FocusAfter(form, {{VK_TAB, kShift}, {VK_TAB, kShift}, {VK_TAB, kShift}}),
            (std::vector<std::uint32_t>{13, 11, 12, 13}));
}

TEST_F(WindowKeysTest, HiddenAndDisabledStopsAreSkipped) {
  TestUnit hidden{"Button", 12, 10, 50, 80, 30, true, 1};
  hidden.visible = false;
  TestUnit disabled{"EditBox", 14, 10, 130, 80, 30, true, 0};
  disabled.disabled = true;
  const std::string form = FormText({
      {"Button", 11, 10, 10, 80, 30, true, 2},
      hidden,
      {"Button", 13, 10, 90, 80, 30, true, 1},
      disabled,
  });
  EXPECT_EQ(FocusAfter(form, {{VK_TAB, 0}, {VK_TAB, 0}}), (std::vector<std::uint32_t>{13, 11, 13}));
}

TEST_F(WindowKeysTest, EnterPressesTheFocusedOrTheFirstEnabledDefaultButton) {
  TestUnit disabled_default{"Button", 11, 10, 10, 80, 30, true, 0, true};
  disabled_default.settings = {{"ButtonType", "\"Default\""}};
  disabled_default.events = ClickBy("OnA");
  TestUnit ordinary{"Button", 12, 10, 50, 80, 30, true, 0};
  ordinary.events = ClickBy("OnB");
  TestUnit first_default{"Button", 13, 10, 90, 80, 30, true, 0};
  first_default.settings = {{"ButtonType", "\"Default\""}};
  first_default.events = ClickBy("OnC");
  // Tab order: the field 14, then 13, 12 (11 is disabled).
  const std::string form = FormText(
      {disabled_default, ordinary, first_default, {"EditBox", 14, 100, 10, 200, 30, true, 0}});

  std::vector<int> clicks;  // after each Enter: a, b, c
  auto record = [&] {
    clicks.push_back(clicks_a);
    clicks.push_back(clicks_b);
    clicks.push_back(clicks_c);
  };
  Run(form,
      Script()
          .Then([](host::HeadlessHost& h) { h.PressKey(VK_RETURN); })  // in the field
          .Then([&](host::HeadlessHost& h) {
            record();
            h.PressKey(VK_TAB);
            h.PressKey(VK_RETURN);  // on the default button itself
          })
          .Then([&](host::HeadlessHost& h) {
            record();
            h.PressKey(VK_TAB);
            h.PressKey(VK_RETURN);  // on the ordinary button: the first enabled default
          })
          .Then([&](host::HeadlessHost&) { record(); }),
      kHandlers);
  EXPECT_EQ(clicks, (std::vector<int>{0, 0, 1, 0, 0, 2, 0, 0, 3}));
}

TEST_F(WindowKeysTest, EnterMovesTheFocusWhenTheWindowSaysSo) {
  TestUnit button{"Button", 11, 10, 10, 80, 30, true, 0};
  button.events = ClickBy("OnA");
  const std::string form =
      FormText({button, {"EditBox", 12, 100, 10, 200, 30, true, 0}}, {{"EnterMovesFocus", "true"}});
  EXPECT_EQ(FocusAfter(form, {{VK_RETURN, 0}, {VK_RETURN, 0}}),
            (std::vector<std::uint32_t>{12, 11, 12}));
  EXPECT_EQ(clicks_a, 0);
}

TEST_F(WindowKeysTest, KeysWithCtrlOrAltOrShiftAreNotTheWindows) {
  TestUnit default_button{"Button", 11, 10, 10, 80, 30, true, 0};
  default_button.settings = {{"ButtonType", "\"Default\""}};
  default_button.events = ClickBy("OnA");
  const std::string form = FormText({default_button, {"Button", 12, 10, 50, 80, 30, true, 0}});
  // Focus starts on 12; Ctrl+Tab stays; Enter with a modifier presses nothing.
  EXPECT_EQ(FocusAfter(form, {{VK_TAB, kCtrl}, {VK_RETURN, kShift}, {VK_RETURN, kCtrl}}),
            (std::vector<std::uint32_t>{12, 12, 12, 12}));
  EXPECT_EQ(clicks_a, 0);
}

TEST_F(WindowKeysTest, EscapeClosesOnlyWhenTheWindowSaysSo) {
  for (const char* escape_closes : {"true", "false"}) {
    SCOPED_TRACE(escape_closes);
    bool still_open = false;
    Run(FormText({{"Button", 11, 10, 10, 80, 30, true, 0}}, {{"EscapeCloses", escape_closes}}),
        Script()
            .Then([](host::HeadlessHost& h) { h.PressKey(VK_ESCAPE); })
            .Then([&](host::HeadlessHost&) { still_open = MainWindow() != nullptr; }));
    EXPECT_EQ(still_open, std::string(escape_closes) == "false");
  }
}

}  // namespace
}  // namespace form_test
