// The X11 host's keyboard on a private Xvfb: the server's layout decides what a key is and
// types, a layout switched while the program runs takes effect at once, and dead keys
// compose through the locale's compose table.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "host/x11/x11_host.h"
#include "xvfb/x11/x11_host_fixture.h"
#include "xvfb/xvfb_server.h"

namespace host {
namespace {

using namespace std::chrono_literals;

// X key codes (the kernel's key numbers plus 8) of keys whose meaning the layout changes.
constexpr const char* kKeyY = "29";           // Y on a US keyboard, Z on a German one
constexpr const char* kKeyApostrophe = "48";  // ' on US, a dead acute on US international
constexpr const char* kKeyE = "26";
constexpr const char* kKeyS = "39";

class X11KeyboardTest : public xvfb::X11HostFixture {
 protected:
  void SetUp() override {
    if (!xvfb::OnPath("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
    StartDisplay(800, 600);
    if (IsSkipped() || HasFatalFailure()) return;
    id_ = ShowFocusedWindow({100, 100, 200, 100});
    host_->StartTextInput({110, 110, 1, 14});
  }

  void Layout(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"setxkbmap"};
    argv.insert(argv.end(), args.begin(), args.end());
    RunPumping(argv);
    PumpFor(200ms);  // the server's news of the new keymap
    seen_.clear();
  }

  // Presses keys by key code and returns what they typed and the first key's virtual key.
  std::string Type(const std::vector<std::string>& keycodes, int* first_vk = nullptr) {
    std::vector<std::string> args = {"key", "--delay", "30"};
    args.insert(args.end(), keycodes.begin(), keycodes.end());
    Xdotool(args);
    PumpFor(150ms);
    std::string text;
    for (const Event& e : Only(Event::Type::kTextInput)) text += e.text;
    std::vector<Event> downs = Only(Event::Type::kKeyDown);
    if (first_vk != nullptr) *first_vk = downs.empty() ? 0 : downs.front().key;
    seen_.clear();
    return text;
  }

  WindowId id_ = 0;
};

TEST_F(X11KeyboardTest, ALayoutSwitchChangesWhatAKeyTypesAndIsNamed) {
  struct Step {
    const char* layout;
    const char* typed;
    int vk;
  };
  const Step steps[] = {{"us", "y", 'Y'}, {"de", "z", 'Z'}, {"us", "y", 'Y'}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.layout);
    Layout({step.layout});
    int vk = 0;
    EXPECT_EQ(Type({kKeyY}, &vk), step.typed);
    EXPECT_EQ(vk, step.vk);
  }
}

TEST_F(X11KeyboardTest, DeadKeysComposeThroughTheComposeTable) {
  Layout({"us", "-variant", "intl"});
  struct Case {
    std::vector<std::string> keys;
    const char* typed;
  };
  const Case cases[] = {
      {{kKeyApostrophe, kKeyE}, "é"},  // a composed form GBK holds
      {{kKeyApostrophe, kKeyS}, "ś"},  // the compose table's sequence for acute and s
      {{kKeyE}, "e"},                  // nothing left over from the compositions
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(Type(c.keys), c.typed);
  }
  // A dead key alone types nothing yet; focus moving away drops it.
  EXPECT_EQ(Type({kKeyApostrophe}), "");
  host_->StopTextInput();
  host_->StartTextInput({110, 110, 1, 14});
  EXPECT_EQ(Type({kKeyE}), "e");
}

}  // namespace
}  // namespace host
