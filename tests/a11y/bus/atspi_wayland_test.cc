// The built varnelo on the accessibility bus on a Wayland desktop: the Wayland host on weston's
// headless backend, with no X display, a private session and its accessibility bus launcher.
// The tree is the one the X hosts show (where the window is, only the compositor knows), the
// keys typed on the compositor's seat are told as text, and the button's action opens the box.
// (One test a process, as in atspi_bus_test.cc: libatspi connects only once.)
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "a11y/bus/accessibility_session.h"
#include "a11y/bus/atspi_client.h"
#include "a11y/bus/expected_tree.h"
#include "weston_session.h"
#include "xvfb/xvfb_server.h"

namespace a11y_bus {
namespace {

using namespace std::chrono_literals;
using ::testing::IsSupersetOf;

class AtspiOnWestonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!AccessibilitySession::Available()) GTEST_SKIP() << kLauncherMissing;
    const std::string missing = wayland_test::WestonSession::Unavailable();
    if (!missing.empty()) GTEST_SKIP() << missing;
    std::string error;
    // The session first: weston then points the runtime folder at its own socket's, and the
    // tool finds the session bus by its address.
    ASSERT_TRUE(session_.Start(&error)) << error;
    ASSERT_TRUE(session_.SetEnabled(true, &error)) << error;
    ASSERT_TRUE(weston_.Start(1024, 768, &error)) << error;
    tool_ = std::make_unique<xvfb::Background>(std::vector<std::string>{VARNELO_PATH}, "",
                                               xvfb::ErrorOutput::kCaptured);
    ASSERT_TRUE(weston_.WaitForView("Varnelo", nullptr)) << "the main window never appeared";
  }

  void TearDown() override {
    client_.reset();
    tool_.reset();
    session_.Stop();
  }

  AccessibilitySession session_;
  wayland_test::WestonSession weston_;
  std::unique_ptr<xvfb::Background> tool_;
  std::unique_ptr<Client> client_;
};

TEST_F(AtspiOnWestonTest, TheTreeTypingAndTheBoxAreTheSameAsOnX) {
  client_ = std::make_unique<Client>();
  Object app = client_->WaitForApplication("Varnelo", 20s);
  ASSERT_NE(app, nullptr) << "the tool never registered with the accessibility bus";
  ExpectTheMainWindow(app.get(), std::nullopt);

  client_->Listen({"object:text-changed"});
  ASSERT_TRUE(weston_.Type("A12"));
  EXPECT_TRUE(client_->WaitUntil([&] { return client_->events().size() >= 3; }, 15s));
  EXPECT_EQ(client_->events(), (std::vector<std::string>{
                                   "object:text-changed:insert 0 1 A|entry 车牌号码",
                                   "object:text-changed:insert 1 1 1|entry 车牌号码",
                                   "object:text-changed:insert 2 1 2|entry 车牌号码",
                               }));

  Object frame = Client::Child(app.get(), "frame", "Varnelo");
  Object button = Client::Child(frame.get(), "push button", "查询");
  ASSERT_NE(button, nullptr);
  std::string error;
  ASSERT_TRUE(Client::DoAction(button.get(), 0, &error)) << error;
  Object box;
  ASSERT_TRUE(client_->WaitUntil(
      [&] { return (box = Client::Child(app.get(), "alert", "详情")) != nullptr; }, 15s))
      << "no alert named 详情 after the press";
  EXPECT_THAT(Client::Look(box.get()).states, IsSupersetOf({"modal", "visible"}));
  EXPECT_TRUE(weston_.WaitForView("详情", nullptr)) << "the compositor never showed the box";
  Object ok = Client::Child(box.get(), "push button");
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(Client::DoAction(ok.get(), 0, &error)) << error;
  EXPECT_TRUE(
      client_->WaitUntil([&] { return Client::Child(app.get(), "alert") == nullptr; }, 15s));
  // The compositor's close, as a task bar's Close asks it.
  ASSERT_TRUE(weston_.Close("Varnelo"));
  ASSERT_TRUE(tool_->WaitFinished(20s));
  EXPECT_EQ(tool_->result().exit_code, 0) << tool_->result().errors;
  EXPECT_TRUE(client_->WaitUntil([&] { return !client_->HasApplication("Varnelo"); }, 10s))
      << "the tool's application stayed on the bus after it ended";
}

}  // namespace
}  // namespace a11y_bus
