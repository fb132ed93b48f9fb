// The SDL host alone on a private display with a real input method (IBus with its pinyin
// engine, fcitx5 with its pinyin), which SDL's own clients speak to (IBus's protocol to IBus,
// fcitx5's own to fcitx5, as the session's SDL_IM_MODULE chooses): what the host hands the
// platform of a long composition. (The X11 host, which speaks IBus's protocol itself, is
// tested in tests/xvfb/x11; the two hosts do not link into one program.)

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/sdl_host.h"
#include "xvfb/x11/input_method_session.h"
#include "xvfb/xvfb_server.h"

namespace host {
namespace {

using namespace std::chrono_literals;

using xvfb::Daemon;

class SdlInputMethodTest : public ::testing::TestWithParam<Daemon> {
 protected:
  void SetUp() override {
    // SDL picks its input-method client once in a process's life (at its first video start)
    // and keeps it: one daemon's case per process (ctest runs each case in its own).
    static Daemon first = GetParam();
    if (GetParam() != first) {
      GTEST_SKIP() << "SDL chose its client for the other daemon in this process already";
    }
    if (!xvfb::Server::Available() || !xvfb::IbusSession::Installed(GetParam())) {
      GTEST_SKIP() << xvfb::kDaemonMissing;
    }
    std::string error;
    ASSERT_TRUE(server_.Start(800, 600, &error)) << error;
    ASSERT_TRUE(session_.StartPinyin(GetParam(), &error)) << error;
    // As in a desktop session: the address file and the session bus, no IBUS_ADDRESS.
    unsetenv("IBUS_ADDRESS");
    host_ = SdlHost::Create(&error);
    ASSERT_NE(host_, nullptr) << error;
    const Rect bounds{100, 100, 300, 100};
    id_ = host_->CreateWindow(WindowSpec{bounds, "窗口", WindowRole::kNormal});
    ASSERT_NE(id_, 0u);
    std::vector<std::uint32_t> pixels(300 * 100, 0xFFD4D0C8);
    const Rect all{0, 0, 300, 100};
    host_->ShowWindow(id_, true);
    host_->Present(id_, PixelsView{pixels.data(), 300, 100, 300 * 4}, &all, 1);
    host_->RaiseWindow(id_, true);
    ASSERT_TRUE(PumpUntil([this](const Event& e) {
      return e.type == Event::Type::kFocusGained && e.window == id_;
    })) << "the window never got the focus";
    host_->StartTextInput({150, 120, 1, 14});
    // fcitx5 takes the focus it is told of while the program goes on: a key pressed in the
    // same moment passes it by. A user's first key comes a moment later.
    PumpFor(300ms);
    seen_.clear();
  }

  void TearDown() override {
    host_.reset();
    server_.Stop();
  }

  bool PumpUntil(const std::function<bool(const Event&)>& done,
                 std::chrono::milliseconds limit = 5s) {
    for (const Event& e : seen_) {
      if (done(e)) return true;
    }
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      Event event;
      if (!host_->WaitEvent(&event, 20)) continue;
      seen_.push_back(event);
      if (done(event)) return true;
    }
    return false;
  }

  void PumpFor(std::chrono::milliseconds span) {
    PumpUntil([](const Event&) { return false; }, span);
  }

  // Runs xdotool while the host takes its events, as a program would while a user types.
  void Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    xvfb::Background xdotool(args);
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!xdotool.Finished() && std::chrono::steady_clock::now() < deadline) {
      Event event;
      if (host_->WaitEvent(&event, 10)) seen_.push_back(event);
    }
    ASSERT_TRUE(xdotool.Finished()) << "xdotool did not finish within 20 s";
    ASSERT_EQ(xdotool.result().exit_code, 0) << "xdotool failed";
  }

  std::vector<Event> Only(Event::Type type) const {
    std::vector<Event> out;
    for (const Event& e : seen_) {
      if (e.type == type) out.push_back(e);
    }
    return out;
  }

  xvfb::Server server_;
  xvfb::IbusSession session_;
  std::unique_ptr<SdlHost> host_;
  WindowId id_ = 0;
  std::vector<Event> seen_;
};

TEST_P(SdlInputMethodTest, ALongCompositionArrivesWholeAndIsCommittedWhole) {
  // 36 letters: the composition (the letters, or the engine's characters for them) is longer
  // than the 31 bytes SDL puts in one text-editing event.
  std::vector<std::string> keys = {"key", "--delay", "40"};
  for (char c : std::string("zhonghuarenmingongheguowansuiwansui")) keys.push_back({c});
  Xdotool(keys);
  PumpFor(500ms);
  std::string last;
  for (const Event& e : Only(Event::Type::kComposition)) last = e.text;
  EXPECT_GT(last.size(), 31u) << "the composition arrived cut short: " << last;
  std::string reached;
  for (const Event& e : Only(Event::Type::kKeyDown)) {
    reached.append(" ").append(std::to_string(e.key));
  }
  EXPECT_EQ(reached, "") << "the input method's keys reached the program";

  // Space commits it; the committed text, in as many events as the host likes, is Chinese.
  seen_.clear();
  Xdotool({"key", "space"});
  PumpFor(500ms);
  std::string committed;
  for (const Event& e : Only(Event::Type::kTextInput)) committed += e.text;
  EXPECT_GE(committed.size(), 3u * 2) << committed;
  EXPECT_GE(static_cast<unsigned char>(committed[0]), 0xE4u) << committed;
  std::string after;
  for (const Event& e : Only(Event::Type::kComposition)) after = e.text;
  EXPECT_EQ(after, "") << "the composition did not end with the commit";
}

INSTANTIATE_TEST_SUITE_P(Daemons, SdlInputMethodTest,
                         ::testing::Values(Daemon::kIbus, Daemon::kFcitx5),
                         [](const auto& info) { return xvfb::DaemonName(info.param); });

}  // namespace
}  // namespace host
