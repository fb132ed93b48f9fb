// What only the X11 host does, on a private Xvfb (what both hosts do alike is tested once
// against each, in hosts/): the legacy and UTF-8 titles and what a window manager reads on a
// window, frames in shared memory, a clipboard owner that never finishes, a server without its
// usual extensions, and a window destroyed by the program itself.

#include "host/x11/x11_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "host/headless/headless_host.h"
#include "xvfb/x11/other_client.h"
#include "xvfb/x11/x11_host_fixture.h"
#include "xvfb/x_client.h"
#include "xvfb/xvfb_server.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using xvfb::Surface;

// GoogleTest builds a new fixture object for each test and runs SetUp before it, so every test
// here starts its display anew at 1920 by 1080.
class X11HostTest : public xvfb::X11HostFixture {
 protected:
  void SetUp() override { StartDisplay(1920, 1080); }
};

TEST_F(X11HostTest, TheLegacyAndTheUtf8TitlesDecodeToTheSameText) {
  struct Case {
    const char* title;
    const char* legacy_type;
  };
  // STRING holds only Latin-1, so é alone fits it. In the last title é stands beside Chinese
  // characters, and as a property has one type for its whole value, all of that title becomes
  // COMPOUND_TEXT.
  const Case cases[] = {
      {"详情", "COMPOUND_TEXT"},
      {"Varnelo", "STRING"},
      {"Café", "STRING"},                   // Latin-1 stays STRING
      {"车牌 Ab·é 查询", "COMPOUND_TEXT"},  // switching sets inside one title
  };
  // One window takes all the titles in turn, so each pass also shows that the new text and type
  // replace the old ones.
  WindowId id = ShowWindow({10, 10, 100, 50}, 0xFF000000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    host_->SetWindowTitle(id, c.title);
    PumpFor(20ms);
    std::string type;
    EXPECT_EQ(xvfb::DecodedName(server_.display(), host_->XWindowOf(id), "WM_NAME", &type),
              c.title);
    // Checked before the next call, which writes the type of _NET_WM_NAME into the same string.
    EXPECT_EQ(type, c.legacy_type);
    EXPECT_EQ(xvfb::DecodedName(server_.display(), host_->XWindowOf(id), "_NET_WM_NAME", &type),
              c.title);
    EXPECT_EQ(type, "UTF8_STRING");
  }
  // xdotool finds the window by its Chinese name.
  host_->SetWindowTitle(id, "详情");
  // The anchors make the pattern match the whole title. xdotool prints window ids in decimal, as
  // std::to_string does.
  xvfb::CommandResult found = xvfb::Run({"xdotool", "search", "--name", "^详情$"});
  EXPECT_NE(found.output.find(std::to_string(host_->XWindowOf(id))), std::string::npos)
      << found.output;
}

TEST_F(X11HostTest, WindowsCarryWhatAWindowManagerReads) {
  WindowId id = ShowWindow({10, 10, 100, 50}, 0xFF000000, "Varnelo");
  WindowId popup = host_->CreateWindow(WindowSpec{{300, 300, 120, 80}, "", WindowRole::kPopup});
  PumpFor(50ms);
  char machine[256] = {};
  // gethostname may leave a cut-off name without its ending zero. Offering it 255 of the 256
  // zeroed bytes keeps the last one zero.
  gethostname(machine, sizeof machine - 1);
  // Each value is searched for as a substring of the property's printed form. The leading "= "
  // ties it to the start of the value: "= 412" is not found in "= 1412".
  const std::pair<const char*, std::string> normal[] = {
      {"WM_CLASS", "= \"varnelo\", \"varnelo\""},
      {"_NET_WM_PID", "= " + std::to_string(getpid())},
      {"WM_CLIENT_MACHINE", std::string("= \"") + machine + "\""},
      {"WM_PROTOCOLS", "WM_DELETE_WINDOW, _NET_WM_PING"},
      {"_MOTIF_WM_HINTS", "= 0x2, 0x0, 0x0, 0x0, 0x0"},  // no decorations: our own frame
      {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL"},
      {"WM_NORMAL_HINTS", "user specified location: 10, 10"},
  };
  for (const auto& [name, expected] : normal) {
    SCOPED_TRACE(name);
    EXPECT_NE(Property(id, name).find(expected), std::string::npos) << Property(id, name);
  }
  const std::pair<const char*, std::string> popups[] = {
      {"_MOTIF_WM_HINTS", "= 0x2, 0x0, 0x0, 0x0, 0x0"},
      {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
      {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"},
  };
  for (const auto& [name, expected] : popups) {
    SCOPED_TRACE(name);
    EXPECT_NE(Property(popup, name).find(expected), std::string::npos) << Property(popup, name);
  }
  // Override redirect is an attribute of the window and not a property, so it is read with
  // xwininfo.
  EXPECT_NE(xvfb::Run({"xwininfo", "-id", Hex(popup)}).output.find("Override Redirect State: yes"),
            std::string::npos)
      << "a popup is no managed window";
}

TEST_F(X11HostTest, ALocalServerSharesTheFramesMemory) {
  ShowWindow({100, 100, 200, 150}, 0xFFFF0000);
  PumpFor(100ms);
  EXPECT_TRUE(host_->SharedMemoryFrames());
}

TEST_F(X11HostTest, AClipboardOwnerThatNeverFinishesCostsABoundedWaitAndPastesNothing) {
  ShowFocusedWindow({0, 0, 100, 100});
  // Each owner stays until the end, so the next one's window cannot take its id.
  std::vector<std::unique_ptr<xvfb::StuckClipboardOwner>> owners;
  // Both owners face the same host, so the second pass also shows that a paste it gave up on does
  // not keep it from asking again.
  for (auto kind :
       {xvfb::StuckClipboardOwner::Kind::kSilent, xvfb::StuckClipboardOwner::Kind::kStallsIncr}) {
    SCOPED_TRACE(static_cast<int>(kind));
    owners.push_back(std::make_unique<xvfb::StuckClipboardOwner>(server_.display(), kind));
    xvfb::StuckClipboardOwner& owner = *owners.back();
    // Without an owner in place the empty paste below would prove nothing.
    ASSERT_TRUE(owner.owning());
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(host_->GetClipboardText(), "");
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_GE(owner.requests(), 1) << "the host never asked";
    EXPECT_LT(waited, 10s) << "the wait has no bound";
    EXPECT_EQ(xvfb::ClipboardOwner(server_.display()), owner.owner())
        << "the clipboard changed hands";
    // The host still takes events afterwards.
    Xdotool({"key", "a"});
    EXPECT_FALSE(Only(Event::Type::kKeyDown).empty());
    // Forgets this key, so that the next pass cannot succeed on it.
    seen_.clear();
  }
}

TEST_F(X11HostTest, OurOwnDestructionOfAWindowIsNoLoss) {
  WindowId id = ShowWindow({0, 0, 100, 100}, 0xFF000000);
  PumpFor(100ms);
  host_->DestroyWindow(id);
  // X can report a destruction back to the very client that asked for it. Pumping gives such a
  // notice time to arrive before the host is checked for having taken it as a loss.
  PumpFor(200ms);
  EXPECT_TRUE(Only(Event::Type::kHostGone).empty());
  EXPECT_FALSE(host_->Gone());
}

// A server without MIT-SHM, XKB or RandR still gives a working window.
struct MissingExtension {
  const char* name;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failure would print the parameter as raw bytes.
void PrintTo(const MissingExtension& m, std::ostream* os) { *os << m.name; }

class X11HostWithoutExtensionTest : public xvfb::X11HostFixture,
                                    public ::testing::WithParamInterface<MissingExtension> {
 protected:
  void SetUp() override { StartDisplay(800, 600, {"-extension", GetParam().name}); }
};

TEST_P(X11HostWithoutExtensionTest, DrawsTakesKeysAndText) {
  if (std::string(GetParam().name) == "MIT-SHM") {
    EXPECT_FALSE(host_->SharedMemoryFrames());
  }
  constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
  WindowId id = ShowFocusedWindow({100, 100, 300, 200});
  Surface red(300, 200, kRed);
  const Rect all{0, 0, 300, 200};
  host_->Present(id, red.View(), &all, 1);
  Surface blue(300, 200, kBlue);
  const Rect part{10, 10, 50, 50};
  // The whole surface is blue but only the 50 by 50 part is named as changed, so the rest of the
  // window must stay red.
  host_->Present(id, blue.View(), &part, 1);
  PumpFor(200ms);
  Image screen = Screenshot();
  // With the window at (100, 100), this is its pixel (200, 150), outside the blue part. The next
  // one is its pixel (20, 20), inside the part's range of 10 to 59.
  EXPECT_EQ(screen.At(300, 250), kRed);
  EXPECT_EQ(screen.At(120, 120), kBlue);
  host_->StartTextInput({110, 110, 1, 14});
  Xdotool({"type", "--delay", "50", "aB1"});
  PumpFor(200ms);
  std::string text;
  // Joined together, because the text may come in more than one event.
  for (const Event& e : Only(Event::Type::kTextInput)) text += e.text;
  EXPECT_EQ(text, "aB1");
  std::vector<Event> downs = Only(Event::Type::kKeyDown);
  ASSERT_FALSE(downs.empty());
  // The key is the capital letter even though a small "a" was typed. Only the first press is
  // checked, since typing "B" can add a Shift press to the list.
  EXPECT_EQ(downs.front().key, 'A');
  EXPECT_EQ(host_->ScreenWidth(), 800);
}

INSTANTIATE_TEST_SUITE_P(Servers, X11HostWithoutExtensionTest,
                         ::testing::Values(MissingExtension{"MIT-SHM"},
                                           MissingExtension{"XKEYBOARD"},
                                           MissingExtension{"RANDR"}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "MIT-SHM" becomes "MITSHM".
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

}  // namespace
}  // namespace host
