// What a host for a real display does, each test run against every host for X (the X11 host)
// on its own private Xvfb; the Wayland host answers to the same cases on weston
// (tests/wayland). Where windows appear, what reaches the X screen, the keys, text, mouse and
// focus that X reports, moves and close requests, icons, the clipboard shared with other
// clients (large, incremental and silent owners included), the screen's size, timed waits, a
// missing display, SIGTERM, and a display or window that goes away.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>
#include <tuple>

#include "host/headless/headless_host.h"
#include "host_kinds.h"
#include "xvfb/clipboard_owner.h"
#include "xvfb/x11/other_client.h"
#include "xvfb/x_client.h"
#include "xvfb/xvfb_server.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using xvfb::Surface;

constexpr int VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_LEFT = 0x25, VK_F4 = 0x73;
constexpr int VK_OEM_1 = 0xBA;
constexpr unsigned kShift = static_cast<unsigned>(Modifier::kShift);
constexpr unsigned kCtrl = static_cast<unsigned>(Modifier::kCtrl);
constexpr unsigned kAlt = static_cast<unsigned>(Modifier::kAlt);

class HostContractTest : public HostTestBase, public ::testing::WithParamInterface<HostKind> {
 protected:
  void SetUp() override { StartDisplay(1920, 1080); }
  const HostKind& Kind() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Hosts, HostContractTest, ::testing::ValuesIn(kHosts), HostName);

// Another program's clipboard, as programs serve it: in one property, by INCR (toolkits
// and xclip do for large texts), or not at all (a stopped or hung program); and as a hostile
// one does: by INCR without end, slowly or as fast as it is read, or more than a paste takes.
struct ForeignOwner {
  const char* name;
  const char* mode;  // clipboard_owner's
  std::string piece;
  long count;  // the text is the piece this many times
  bool answers;
};
void PrintTo(const ForeignOwner& o, std::ostream* os) { *os << o.name; }

class HostForeignClipboardTest
    : public HostTestBase,
      public ::testing::WithParamInterface<std::tuple<HostKind, ForeignOwner>> {
 protected:
  void SetUp() override { StartDisplay(1920, 1080); }
  const HostKind& Kind() const override { return std::get<0>(GetParam()); }
};

TEST_P(HostContractTest, WindowsAppearAtTheirExactOuterRectangleWithTheirTitle) {
  const Rect cases[] = {
      {596, 333, 728, 413},   // centred on 1920 x 1080
      {-44, 20, 728, 413},    // partly off the left edge
      {1800, 1000, 300, 200}  // running off the right and bottom
  };
  for (const Rect& bounds : cases) {
    SCOPED_TRACE(testing::Message() << bounds.x << "," << bounds.y);
    WindowId id = ShowWindow(bounds, 0xFF808080, "Varnelo");
    PumpFor(50ms);
    xvfb::Geometry g = GeometryOf(id);
    EXPECT_TRUE(g.viewable);
    EXPECT_EQ(g.x, bounds.x);
    EXPECT_EQ(g.y, bounds.y);
    EXPECT_EQ(g.width, bounds.width);
    EXPECT_EQ(g.height, bounds.height);
    host_->DestroyWindow(id);
  }

  WindowId id = host_->CreateWindow(WindowSpec{{10, 10, 100, 50}, "Varnelo", WindowRole::kNormal});
  PumpFor(50ms);
  EXPECT_FALSE(GeometryOf(id).viewable) << "windows start hidden";
  host_->SetWindowTitle(id, "详情");
  EXPECT_NE(Property(id, "_NET_WM_NAME").find("\"详情\""), std::string::npos);
  host_->ShowWindow(id, true);
  host_->SetWindowBounds(id, {-30, 200, 240, 120});
  PumpFor(100ms);
  xvfb::Geometry g = GeometryOf(id);
  EXPECT_EQ(g.x, -30);
  EXPECT_EQ(g.y, 200);
  EXPECT_EQ(g.width, 240);
  EXPECT_EQ(g.height, 120);
  host_->ShowWindow(id, false);
  PumpFor(50ms);
  EXPECT_FALSE(GeometryOf(id).viewable);

  WindowId popup = host_->CreateWindow(WindowSpec{{300, 300, 120, 80}, "", WindowRole::kPopup});
  host_->ShowWindow(popup, true);
  PumpFor(50ms);
  g = GeometryOf(popup);
  EXPECT_EQ(g.x, 300);
  EXPECT_EQ(g.width, 120);
}

TEST_P(HostContractTest, PresentedRectanglesReachTheScreenAndExposureShowsTheKeptPixels) {
  constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
  const Rect bounds{100, 100, 200, 150};
  WindowId id = ShowWindow(bounds, kRed);
  PumpFor(200ms);
  Image screen = Screenshot();
  ASSERT_EQ(screen.width, 1920);
  EXPECT_EQ(screen.At(150, 150), kRed);
  EXPECT_EQ(screen.ColorRefAt(99, 99), 0x000000u) << "a bare X server's root is black";

  // The whole surface changes, but only one rectangle is said to have changed.
  Surface blue(200, 150, kBlue);
  const Rect changed{10, 20, 30, 40};
  host_->Present(id, blue.View(), &changed, 1);
  PumpFor(50ms);
  screen = Screenshot();
  EXPECT_EQ(screen.At(110, 120), kBlue);
  EXPECT_EQ(screen.At(139, 159), kBlue);
  EXPECT_EQ(screen.At(140, 160), kRed);
  EXPECT_EQ(screen.At(109, 119), kRed);

  // A window over it, then gone: X lost the pixels beneath, the host shows them again.
  WindowId cover = ShowWindow({50, 50, 400, 300}, kWhite);
  PumpFor(200ms);
  EXPECT_EQ(Screenshot().At(150, 150), kWhite);
  host_->DestroyWindow(cover);
  PumpFor(300ms);
  screen = Screenshot();
  EXPECT_EQ(screen.At(150, 150), kRed);
  EXPECT_EQ(screen.At(115, 125), kBlue);

  // Pixels presented while hidden show when the window does.
  host_->ShowWindow(id, false);
  Surface white(200, 150, kWhite);
  const Rect all{0, 0, 200, 150};
  host_->Present(id, white.View(), &all, 1);
  host_->ShowWindow(id, true);
  PumpFor(300ms);
  EXPECT_EQ(Screenshot().At(115, 125), kWhite);
}

TEST_P(HostContractTest, StackingDecidesWhichWindowShowsWhereTheyOverlap) {
  constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00;
  WindowId a = ShowWindow({0, 0, 100, 100}, kRed);
  WindowId b = ShowWindow({50, 50, 100, 100}, kGreen);
  PumpFor(200ms);
  seen_.clear();
  const WindowId a_on_top[] = {a, b};
  host_->SetStacking(a_on_top, 2);
  PumpFor(200ms);
  EXPECT_EQ(Screenshot().At(75, 75), kRed);
  const WindowId b_on_top[] = {b, a};
  host_->SetStacking(b_on_top, 2);
  PumpFor(200ms);
  EXPECT_EQ(Screenshot().At(75, 75), kGreen);
  host_->RaiseWindow(a, false);
  PumpFor(200ms);
  EXPECT_EQ(Screenshot().At(75, 75), kRed);
  EXPECT_TRUE(Only(Event::Type::kFocusGained).empty()) << "raising without activating";
}

TEST_P(HostContractTest, ActivationMovesTheFocusAndTheServerReportsIt) {
  WindowId a = ShowWindow({0, 0, 100, 100}, 0xFF000000);
  WindowId b = ShowWindow({200, 0, 100, 100}, 0xFF000000);
  PumpFor(200ms);
  for (WindowId next : {a, b, a}) {
    SCOPED_TRACE(next);
    WindowId other = next == a ? b : a;
    const bool first = seen_.empty() && Only(Event::Type::kFocusGained).empty();
    seen_.clear();
    host_->RaiseWindow(next, true);
    ASSERT_TRUE(PumpUntil([next](const Event& e) {
      return e.type == Event::Type::kFocusGained && e.window == next;
    }));
    std::vector<Event> lost = Only(Event::Type::kFocusLost);
    if (first) continue;  // nothing of ours had the focus before
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].window, other);
  }
}

struct KeyDown {
  int vk;
  unsigned modifiers;
};

TEST_P(HostContractTest, KeysArriveAsVirtualKeysWithTheirModifiersAndScanCodes) {
  WindowId id = ShowFocusedWindow({100, 100, 200, 100});
  Xdotool({"key", "--delay", "20", "Tab", "shift+Tab", "a", "Escape", "alt+F4", "ctrl+c", "Left",
           "KP_Enter", "semicolon"});
  ASSERT_TRUE(
      PumpUntil([](const Event& e) { return e.type == Event::Type::kKeyUp && e.key == VK_OEM_1; }));
  const KeyDown expected[] = {
      {VK_TAB, 0},    {VK_SHIFT, kShift}, {VK_TAB, kShift}, {'A', 0},
      {VK_ESCAPE, 0}, {VK_MENU, kAlt},    {VK_F4, kAlt},    {VK_CONTROL, kCtrl},
      {'C', kCtrl},   {VK_LEFT, 0},       {VK_RETURN, 0},   {VK_OEM_1, 0},
  };
  std::vector<Event> downs = Only(Event::Type::kKeyDown);
  ASSERT_EQ(downs.size(), std::size(expected));
  for (size_t i = 0; i < downs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(downs[i].key, expected[i].vk);
    EXPECT_EQ(downs[i].modifiers, expected[i].modifiers);
    EXPECT_EQ(downs[i].window, id);
    EXPECT_FALSE(downs[i].repeat);
  }
  EXPECT_EQ(downs[0].scan_code, 0x0F);
  EXPECT_EQ(downs[9].scan_code, 0xE04B) << "Left is an extended key";
  EXPECT_EQ(downs[10].scan_code, 0xE01C) << "the numpad's Enter is the extended Return";
  EXPECT_EQ(Only(Event::Type::kKeyUp).size(), downs.size());
  EXPECT_TRUE(Only(Event::Type::kTextInput).empty()) << "text input is off until asked for";
}

// A key goes down once, whichever of the program's windows has the focus when it does: Alt
// held from Alt+Space into the system menu, or through a switch of windows, is not pressed
// again in the window the focus comes to (where its press would close the menu, or its
// release begin menu mode).
TEST_P(HostContractTest, AModifierHeldAsTheFocusMovesIsPressedOnce) {
  WindowId a = ShowFocusedWindow({0, 0, 100, 100});
  WindowId b = ShowWindow({200, 0, 100, 100}, 0xFF000000);
  Xdotool({"keydown", "alt"});
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kKeyDown; }));
  host_->RaiseWindow(b, true);
  ASSERT_TRUE(PumpUntil(
      [b](const Event& e) { return e.type == Event::Type::kFocusGained && e.window == b; }));
  PumpFor(200ms);
  Xdotool({"keyup", "alt"});
  ASSERT_TRUE(
      PumpUntil([b](const Event& e) { return e.type == Event::Type::kKeyUp && e.window == b; }));
  std::vector<Event> downs = Only(Event::Type::kKeyDown);
  ASSERT_EQ(downs.size(), 1u) << "the held Alt was pressed again as the focus came";
  EXPECT_EQ(downs[0].key, VK_MENU);
  EXPECT_EQ(downs[0].window, a);
}

TEST_P(HostContractTest, AHeldKeyRepeats) {
  ShowFocusedWindow({100, 100, 200, 100});
  Xdotool({"keydown", "b"});
  PumpFor(900ms);
  Xdotool({"keyup", "b"});
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kKeyUp; }));
  std::vector<Event> downs = Only(Event::Type::kKeyDown);
  ASSERT_GE(downs.size(), 2u) << "the X server's auto-repeat did not reach the host";
  EXPECT_FALSE(downs.front().repeat);
  EXPECT_TRUE(downs.back().repeat);
  EXPECT_EQ(downs.back().key, 'B');
  EXPECT_EQ(Only(Event::Type::kKeyUp).size(), 1u) << "repeats come as presses alone";
}

TEST_P(HostContractTest, TypedTextArrivesAsUtf8WhileTextInputIsOn) {
  WindowId id = ShowFocusedWindow({100, 100, 200, 100});
  host_->StartTextInput({150, 120, 1, 14});
  // xdotool types a character the keyboard map lacks by mapping it to a spare key for a
  // moment; a keyboard map that has them, as a Chinese keyboard layout would, takes the race
  // away.
  ASSERT_TRUE(xvfb::MapCharactersToSpareKeys(server_.display(), U"粤·沪"));
  PumpFor(100ms);
  const std::string typed[] = {"Plate 12 ;-)", "粤B·沪A"};
  for (const std::string& text : typed) {
    SCOPED_TRACE(text);
    seen_.clear();
    Xdotool({"type", "--delay", "100", text});
    PumpFor(200ms);
    std::string got;
    for (const Event& e : Only(Event::Type::kTextInput)) {
      EXPECT_EQ(e.window, id);
      got += e.text;
    }
    EXPECT_EQ(got, text);
  }
  host_->StopTextInput();
  seen_.clear();
  Xdotool({"type", "x"});
  PumpFor(300ms);
  EXPECT_FALSE(Only(Event::Type::kKeyDown).empty());
  EXPECT_TRUE(Only(Event::Type::kTextInput).empty());
}

TEST_P(HostContractTest, MouseEventsArriveInScreenCoordinates) {
  WindowId id = ShowFocusedWindow({100, 80, 200, 100});
  Xdotool({"mousemove", "150", "130", "click", "1", "click", "3", "click", "4", "click", "5"});
  ASSERT_TRUE(PumpUntil(
      [](const Event& e) { return e.type == Event::Type::kMouseWheel && e.wheel_delta < 0; }));
  std::vector<Event> moves = Only(Event::Type::kMouseMove);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().x, 150);
  EXPECT_EQ(moves.back().y, 130);
  std::vector<Event> downs = Only(Event::Type::kMouseDown);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].button, MouseButton::kLeft);
  EXPECT_EQ(downs[1].button, MouseButton::kRight);
  for (const Event& e : downs) {
    EXPECT_EQ(e.window, id);
    EXPECT_EQ(e.x, 150);
    EXPECT_EQ(e.y, 130);
  }
  EXPECT_EQ(Only(Event::Type::kMouseUp).size(), 2u);
  std::vector<Event> wheel = Only(Event::Type::kMouseWheel);
  ASSERT_EQ(wheel.size(), 2u);
  EXPECT_EQ(wheel[0].wheel_delta, 120);
  EXPECT_EQ(wheel[1].wheel_delta, -120);
  EXPECT_EQ(wheel[0].x, 150);
}

TEST_P(HostContractTest, CapturedMouseIsReportedOutsideTheWindow) {
  WindowId id = ShowFocusedWindow({100, 80, 200, 100});
  Xdotool({"mousemove", "150", "130"});
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kMouseMove; }));
  host_->SetMouseCapture(true);
  seen_.clear();
  Xdotool({"mousemove", "900", "700"});
  ASSERT_TRUE(PumpUntil([](const Event& e) {
    return e.type == Event::Type::kMouseMove && e.x == 900 && e.y == 700;
  })) << "no move outside the window while captured";
  EXPECT_EQ(seen_.back().window, id);
  host_->SetMouseCapture(false);
  seen_.clear();
  Xdotool({"mousemove", "950", "750"});
  PumpFor(300ms);
  EXPECT_TRUE(Only(Event::Type::kMouseMove).empty()) << "moves outside after the capture ended";
}

HitArea CaptionAbove19(WindowId, int, int y, void* context) {
  if (context != nullptr) ++*static_cast<int*>(context);
  return y < 19 ? HitArea::kCaption : HitArea::kClient;
}

TEST_P(HostContractTest, WithoutAWindowManagerACaptionPressGoesToThePlatform) {
  // With a window manager the caption's press becomes the manager's drag; a bare X server has
  // nobody to drag, so the platform gets the press and moves the window itself. A manager's
  // check window left behind by one that has gone is no manager either.
  WindowId id = ShowFocusedWindow({100, 80, 200, 100});
  int asked = 0;
  host_->SetHitTest(id, CaptionAbove19, &asked);
  // None at all; one naming a window that does not exist; one naming a window that exists
  // but does not name itself back.
  const std::uint32_t stale_checks[] = {0, 0x7fffff, static_cast<std::uint32_t>(XWindowOf(id))};
  for (std::uint32_t check : stale_checks) {
    SCOPED_TRACE(check);
    if (check != 0) {
      ASSERT_TRUE(
          xvfb::SetRootWindowProperty(server_.display(), "_NET_SUPPORTING_WM_CHECK", check));
    }
    std::this_thread::sleep_for(1100ms);  // the host's answer holds for a second
    seen_.clear();
    Xdotool({"mousemove", "150", "85", "click", "1"});
    ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kMouseUp; }));
    std::vector<Event> downs = Only(Event::Type::kMouseDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].y, 85);
  }
  EXPECT_EQ(asked, 0) << "the platform is not asked where nobody can drag";
}

TEST_P(HostContractTest, AMoveByAnotherClientIsReportedOnceAndItsOwnMovesNot) {
  WindowId id = ShowWindow({100, 80, 200, 100}, 0xFF000000);
  PumpFor(200ms);
  host_->SetWindowBounds(id, {150, 90, 200, 100});
  host_->SetWindowBounds(id, {160, 95, 200, 100});
  PumpFor(300ms);
  EXPECT_TRUE(Only(Event::Type::kMoved).empty()) << "the echo of our own moves";
  // Another client's claim of a place, in the synthetic ConfigureNotify only a window manager
  // may send (none runs here), moves nothing: the window is where the server has it.
  xvfb::CommandResult forged = xvfb::Run(
      {XVFB_HOSTILE_CLIENT, "forge-configure", std::to_string(XWindowOf(id)), "700", "500"});
  ASSERT_EQ(forged.exit_code, 0) << "the forged event was not sent";
  PumpFor(300ms);
  EXPECT_TRUE(Only(Event::Type::kMoved).empty()) << "a forged place was taken for the window's";
  Xdotool({"windowmove", std::to_string(XWindowOf(id)), "-20", "300"});
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kMoved; }));
  EXPECT_EQ(seen_.back().window, id);
  EXPECT_EQ(seen_.back().x, -20);
  EXPECT_EQ(seen_.back().y, 300);
  EXPECT_EQ(Only(Event::Type::kMoved).size(), 1u);
  // Mouse coordinates follow the window to its new place.
  host_->RaiseWindow(id, true);
  Xdotool({"mousemove", "0", "310", "click", "1"});
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kMouseDown; }));
  EXPECT_EQ(seen_.back().x, 0);
  EXPECT_EQ(seen_.back().y, 310);
  EXPECT_EQ(seen_.back().window, id);
}

TEST_P(HostContractTest, TheWindowManagersCloseBecomesACloseRequestAndItsPingIsAnswered) {
  WindowId id = ShowWindow({0, 0, 100, 100}, 0xFF000000);
  ASSERT_TRUE(xvfb::SendDeleteWindow(server_.display(), XWindowOf(id)));
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kCloseRequest; }));
  EXPECT_EQ(seen_.back().window, id);

  xvfb::PingWatcher ping(server_.display(), XWindowOf(id));
  bool answered = false;
  for (int i = 0; i < 50 && !answered; ++i) {
    PumpFor(20ms);
    answered = ping.Answered();
  }
  EXPECT_TRUE(answered) << "_NET_WM_PING went unanswered";
}

TEST_P(HostContractTest, TheIconsAreSetWithStraightAlpha) {
  WindowId id = ShowWindow({0, 0, 100, 100}, 0xFF000000);
  Surface big(32, 32, 0x80400000);  // premultiplied: half-covered, red 0x80 in straight alpha
  Surface small(16, 16, 0xFF00FF00);
  host_->SetWindowIcons(id, big.View(), small.View());
  PumpFor(100ms);
  std::string icon = Property(id, "_NET_WM_ICON", "32c");
  EXPECT_EQ(icon.rfind("_NET_WM_ICON = 32, 32, ", 0), 0u) << icon.substr(0, 80);
  EXPECT_NE(icon.find("32, 32, " + std::to_string(0x80800000u) + ","), std::string::npos)
      << icon.substr(0, 80);
  EXPECT_NE(icon.find(", 16, 16, " + std::to_string(0xFF00FF00u) + ","), std::string::npos)
      << "the small icon follows the big one";
}

// Another client reads the clipboard while the host serves it from its event loop.
std::string ReadWithXclip(Host* host) {
  xvfb::Background reader({"xclip", "-o", "-selection", "clipboard"});
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!reader.Finished() && std::chrono::steady_clock::now() < deadline) {
    Event event;
    host->WaitEvent(&event, 20);
  }
  EXPECT_TRUE(reader.Finished()) << "xclip did not finish reading";
  return reader.Finished() ? reader.result().output : std::string();
}

TEST_P(HostContractTest, TheClipboardIsSharedWithOtherClientsInUtf8) {
  ShowFocusedWindow({0, 0, 100, 100});
  const std::string ours = "粤B·12345 查询";
  host_->SetClipboardText(ours);
  EXPECT_TRUE(host_->HasClipboardText());
  EXPECT_EQ(host_->GetClipboardText(), ours);
  EXPECT_EQ(ReadWithXclip(host_.get()), ours);
  // A client that asks for STRING gets Latin-1, with '?' for what Latin-1 lacks.
  const struct {
    const char* text;
    std::string latin1;
  } strings[] = {{"Café B·12",
                  "Caf\xE9 B\xB7"
                  "12"},
                 {"粤B·12345 查询",
                  "?B\xB7"
                  "12345 ??"}};
  for (const auto& c : strings) {
    SCOPED_TRACE(c.text);
    host_->SetClipboardText(c.text);
    xvfb::Background latin1({"xclip", "-o", "-selection", "clipboard", "-target", "STRING"});
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!latin1.Finished() && std::chrono::steady_clock::now() < deadline) {
      Event event;
      host_->WaitEvent(&event, 20);
    }
    EXPECT_EQ(latin1.result().output, c.latin1);
  }

  const std::string theirs = "沪A 00001";
  xvfb::Background writer({"xclip", "-i", "-selection", "clipboard", "-quiet", "-loops", "1"},
                          theirs);
  std::this_thread::sleep_for(300ms);  // until xclip owns the selection
  EXPECT_TRUE(host_->HasClipboardText());
  EXPECT_EQ(host_->GetClipboardText(), theirs);
}

TEST_P(HostContractTest, FiveMegabytesGoBothWaysInPieces) {
  ShowFocusedWindow({0, 0, 100, 100});
  std::string big;
  for (int i = 0; big.size() < 5 * 1024 * 1024; ++i) big += "粤B" + std::to_string(i) + " ";
  host_->SetClipboardText(big);
  const std::string read = ReadWithXclip(host_.get());
  EXPECT_EQ(read.size(), big.size());
  EXPECT_TRUE(read == big) << "the text came back changed";

  const std::string path = ::testing::TempDir() + "x11_clip_" + std::to_string(getpid());
  big = std::string(5 * 1024 * 1024, 'x') + "沪";
  std::ofstream(path, std::ios::binary) << big;
  xvfb::Background writer(
      {"xclip", "-i", "-selection", "clipboard", "-quiet", "-loops", "1", path});
  std::this_thread::sleep_for(500ms);
  const std::string pasted = host_->GetClipboardText();
  EXPECT_EQ(pasted.size(), big.size());
  EXPECT_TRUE(pasted == big) << "the large paste did not arrive whole";
  std::remove(path.c_str());
}

// Readers that ask for a large text of ours and never take it, in both its forms (UTF-8,
// and Latin-1 made for them): their number costs no copy of the text each, only so many are
// served at once, and once their time is up a reader gets the text whole again.
TEST_P(HostContractTest, ReadersThatNeverTakeTheTextShareOneCopyAndAreCapped) {
  ShowFocusedWindow({0, 0, 100, 100});
  // Latin letters: the Latin-1 form is as large as the text itself.
  const std::string ours(5u << 20, 'Q');
  host_->SetClipboardText(ours);
  PumpFor(100ms);
  const long before = xvfb::ResidentKib(getpid());
  std::vector<std::unique_ptr<xvfb::Background>> hoarders;
  for (const char* target : {"UTF8_STRING", "STRING"}) {
    hoarders.push_back(std::make_unique<xvfb::Background>(
        std::vector<std::string>{XVFB_HOSTILE_CLIENT, "hoard", "50", target}));
  }
  int by_incr = 0, whole = 0, refused = 0;
  for (auto& hoarder : hoarders) {
    auto answered = [&] { return hoarder->Output().find('\n') != std::string::npos; };
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!answered() && std::chrono::steady_clock::now() < deadline) {
      Event event;
      host_->WaitEvent(&event, 20);
    }
    ASSERT_TRUE(answered()) << "the readers' requests went unanswered";
    int incr_here = 0, whole_here = 0, refused_here = 0;
    ASSERT_EQ(std::sscanf(hoarder->Output().c_str(), "incr %d whole %d refused %d", &incr_here,
                          &whole_here, &refused_here),
              3)
        << hoarder->Output();
    by_incr += incr_here;
    whole += whole_here;
    refused += refused_here;
  }
  EXPECT_GT(by_incr, 0) << "no reader was served";
  EXPECT_EQ(whole, 0) << "5 MB went in one property";
  EXPECT_GT(refused, 0) << "every one of 100 readers was served at once";
  const long grown_kib = xvfb::ResidentKib(getpid()) - before;
  // A copy is 5 MiB; one per reader served would be dozens of them.
  EXPECT_LT(grown_kib, 4 * 5 * 1024) << "the readers cost a copy of the text each";

  hoarders.clear();
  std::string read;
  auto deadline = std::chrono::steady_clock::now() + 30s;
  while (read != ours && std::chrono::steady_clock::now() < deadline) {
    read = ReadWithXclip(host_.get());
    if (read != ours) PumpFor(500ms);
  }
  EXPECT_TRUE(read == ours) << "the stalled transfers never made room for a reader";
}

TEST_P(HostForeignClipboardTest, IsReadWholeOrNotAtAllAndStaysTheOwners) {
  const ForeignOwner& o = std::get<1>(GetParam());
  ShowFocusedWindow({0, 0, 100, 100});
  std::unique_ptr<xvfb::Background> started = xvfb::StartClipboardOwner(o.mode, o.piece, o.count);
  ASSERT_NE(started, nullptr) << "the clipboard owner did not start";
  xvfb::Background& owner = *started;
  const unsigned long theirs = xvfb::SelectionOwner(server_.display(), "CLIPBOARD");
  ASSERT_NE(theirs, 0u);

  const long before_kib = xvfb::ResidentKib(getpid());
  ASSERT_TRUE(xvfb::ResetPeakResident(getpid()));
  const std::string text = host_->GetClipboardText();
  // Whatever the owner sends, the paste holds no more than it takes (64 MiB, and what the
  // sanitizers' quarantine keeps of it here), not what the owner would go on sending.
  const long grown_kib = xvfb::PeakResidentKib(getpid()) - before_kib;
  EXPECT_LT(grown_kib, 1024 * 1024) << "the paste took the process " << grown_kib << " KiB larger";
  if (o.answers) {
    std::string expected;
    for (long i = 0; i < o.count; ++i) expected += o.piece;
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected) << "the text differs from what the owner served";
    // By INCR the owner counts a transfer once its last part is taken, a moment after.
    EXPECT_TRUE(owner.WaitForOutput("served ", 5s)) << owner.Output();
    PumpFor(200ms);
    EXPECT_EQ(xvfb::TransfersServed(owner), 1);
  } else {
    EXPECT_TRUE(text.empty()) << "pasted " << text.size() << " bytes";
    // Asked once, for one target: a second target would be a second wait.
    EXPECT_EQ(xvfb::RequestsAsked(owner), 1) << owner.Output();
    // Asked again at the next event (the next key, the menu), it is not waited for again.
    Event event;
    host_->WaitEvent(&event, 10);
    EXPECT_FALSE(host_->HasClipboardText());
    EXPECT_EQ(xvfb::RequestsAsked(owner), 1) << owner.Output();
    // A transfer given up takes no more parts: the owner may put one more (a trickle's next
    // falls due after the last read), then waits for a read that never comes.
    PumpFor(1500ms);
    const int parts = xvfb::PartReports(owner);
    PumpFor(2s);
    EXPECT_EQ(xvfb::PartReports(owner), parts) << "the host went on reading what it gave up";
  }
  // Whatever the owner did, the clipboard is still theirs.
  PumpFor(200ms);
  EXPECT_EQ(xvfb::SelectionOwner(server_.display(), "CLIPBOARD"), theirs);
  EXPECT_FALSE(xvfb::Cleared(owner));
}

INSTANTIATE_TEST_SUITE_P(
    Owners, HostForeignClipboardTest,
    ::testing::Combine(
        ::testing::ValuesIn(kHosts),
        ::testing::Values(
            ForeignOwner{"InOnePiece", "once", "沪A 00001", 1, true},
            ForeignOwner{"OneMegabyteInOnePiece", "once", "粤B·12345 查询\n", 50000, true},
            ForeignOwner{"ShortByIncr", "incr", "沪A 00001", 1, true},
            ForeignOwner{"TwoMegabytesByIncr", "incr", "Q", 2000000, true},
            // Well within the bounds: a paste of this size takes a local owner
            // a fraction of a second.
            ForeignOwner{"ThirtyMegabytesByIncr", "incr", std::string(4096, 'Q'), 30 * 256, true},
            ForeignOwner{"Silent", "silent", "沪A 00001", 1, false},
            ForeignOwner{"TricklingForever", "trickle", "沪A 00001", 1, false},
            ForeignOwner{"SendingWithoutEnd", "endless", "Q", 65536, false},
            ForeignOwner{"MoreThanAPasteTakesByIncr", "incr", std::string(4096, 'Q'), 65 * 256,
                         false})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

TEST_P(HostContractTest, AForeignTextIsFetchedOncePerEvent) {
  ShowFocusedWindow({0, 0, 100, 100});
  std::unique_ptr<xvfb::Background> started = xvfb::StartClipboardOwner("once", "沪A 00001");
  ASSERT_NE(started, nullptr) << "the clipboard owner did not start";
  xvfb::Background& owner = *started;
  // A paste asks three times while it handles one key.
  EXPECT_TRUE(host_->HasClipboardText());
  EXPECT_EQ(host_->GetClipboardText(), "沪A 00001");
  EXPECT_EQ(host_->GetClipboardText(), "沪A 00001");
  EXPECT_EQ(xvfb::TransfersServed(owner), 1);
  // The next event may come after the owner changed its text: it is asked again.
  Event event;
  host_->WaitEvent(&event, 10);
  EXPECT_EQ(host_->GetClipboardText(), "沪A 00001");
  EXPECT_EQ(xvfb::TransfersServed(owner), 2);
}

TEST_P(HostContractTest, ALargeTextIsSentByIncr) {
  ShowFocusedWindow({0, 0, 100, 100});
  // 30 MB: more than one X request can carry even with big requests.
  std::string ours;
  const std::string piece = "粤B·12345 查询\n";
  while (ours.size() < (30u << 20)) ours += piece;
  host_->SetClipboardText(ours);
  xvfb::Background reader({"xclip", "-o", "-selection", "clipboard"}, "",
                          xvfb::ErrorOutput::kCaptured);
  auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!reader.Finished() && std::chrono::steady_clock::now() < deadline) {
    Event event;
    host_->WaitEvent(&event, 20);
  }
  ASSERT_TRUE(reader.Finished()) << "xclip did not receive the text";
  EXPECT_EQ(reader.result().exit_code, 0) << reader.result().errors;
  EXPECT_EQ(reader.result().output.size(), ours.size());
  EXPECT_TRUE(reader.result().output == ours) << "xclip received another text";
}

TEST_P(HostContractTest, TheScreenSizeIsThePrimaryDisplays) {
  EXPECT_EQ(host_->ScreenWidth(), 1920);
  EXPECT_EQ(host_->ScreenHeight(), 1080);
  StartDisplay(1366, 768);
  EXPECT_EQ(host_->ScreenWidth(), 1366);
  EXPECT_EQ(host_->ScreenHeight(), 768);
}

TEST_P(HostContractTest, TimedWaitsSleepUntilTheirEnd) {
  ShowWindow({0, 0, 100, 100}, 0xFF000000);
  PumpFor(200ms);
  Event event;
  std::uint64_t before = host_->NowMs();
  while (host_->PollEvent(&event)) {
  }
  EXPECT_FALSE(host_->WaitEvent(&event, 150));
  EXPECT_GE(host_->NowMs() - before, 150u);
  EXPECT_FALSE(host_->PollEvent(&event));
}

class HostStartTest : public ::testing::TestWithParam<HostKind> {};

INSTANTIATE_TEST_SUITE_P(Hosts, HostStartTest, ::testing::ValuesIn(kHosts), HostName);

TEST_P(HostStartTest, WithoutADisplayCreateSaysWhatToDo) {
  const char* saved = std::getenv("DISPLAY");
  std::string keep = saved != nullptr ? saved : "";
  unsetenv("WAYLAND_DISPLAY");
  for (const char* display : {"", ":9999"}) {
    SCOPED_TRACE(display);
    if (*display == '\0') {
      unsetenv("DISPLAY");
    } else {
      setenv("DISPLAY", display, 1);
    }
    std::string error;
    std::unique_ptr<Host> host = GetParam().create(&error);
    EXPECT_EQ(host, nullptr);
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
  }
  if (!keep.empty()) setenv("DISPLAY", keep.c_str(), 1);
}

// SIGTERM (a session ending, a service manager) is the end of the host, reported as such, so
// the program ends in order rather than by the signal. In a child process, as the signal is
// the process's.
TEST_P(HostStartTest, SigtermIsReportedAsTheEnd) {
  if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
  xvfb::Server server;
  std::string error;
  ASSERT_TRUE(server.Start(800, 600, &error)) << error;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<Host> host = GetParam().create(&error);
    if (host == nullptr) _exit(10);
    WindowId id = host->CreateWindow(WindowSpec{{10, 10, 200, 100}, "w", WindowRole::kNormal});
    host->ShowWindow(id, true);
    char byte = 'r';
    if (write(ready[1], &byte, 1) != 1) _exit(11);
    Event event;
    for (int i = 0; i < 1000; ++i) {
      if (host->WaitEvent(&event, 100) && event.type == Event::Type::kHostGone) _exit(0);
    }
    _exit(12);  // no end was reported
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child could not open its window";
  ASSERT_EQ(kill(child, SIGTERM), 0);
  int status = 0;
  const bool done = xvfb::ReapChild(child, 15s, &status);
  close(ready[0]);
  close(ready[1]);
  ASSERT_TRUE(done) << "the host went on waiting after SIGTERM";
  ASSERT_TRUE(WIFEXITED(status)) << "the process died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The display dies, or another client destroys the program's window, while the program
// waits in one of three ways and draws on as the platform would: the process ends at once with
// -1 after one line saying why, with no crash, no hang and no return into the program. Runs in
// a child process that the test can kill if it hangs.
enum class WaitStyle { kUntimed, kTimed, kPolling };
constexpr const char* kWaitStyleNames[] = {"Untimed", "Timed", "Polling"};
enum class Loss { kServerStops, kWindowDestroyed };

class DisplayLossTest : public ::testing::TestWithParam<std::tuple<HostKind, Loss, WaitStyle>> {};

int RunUntilTheDisplayGoes(const HostKind& kind, WaitStyle style, int ready_fd) {
  std::string error;
  std::unique_ptr<Host> host = kind.create(&error);
  if (host == nullptr) return 10;
  WindowId id = host->CreateWindow(WindowSpec{{10, 10, 200, 100}, "w", WindowRole::kNormal});
  Surface s(200, 100, 0xFF808080);
  Rect all{0, 0, 200, 100};
  host->ShowWindow(id, true);
  host->Present(id, s.View(), &all, 1);
  host->RaiseWindow(id, true);
  // A clipboard owned too, so whatever connection serves it meets the loss as well.
  host->SetClipboardText("x");
  const std::uint32_t xid = static_cast<std::uint32_t>(kind.xwindow(host.get(), id));
  if (write(ready_fd, &xid, sizeof xid) != sizeof xid) return 11;
  Event event;
  for (int i = 0; i < 100000; ++i) {
    switch (style) {
      case WaitStyle::kUntimed:
        host->WaitEvent(&event, -1);
        break;
      case WaitStyle::kTimed:
        host->WaitEvent(&event, 100);
        break;
      case WaitStyle::kPolling:
        if (!host->PollEvent(&event)) usleep(10000);
        break;
    }
    if (event.type == Event::Type::kHostGone) return 12;  // the host was to end the process
    host->Present(id, s.View(), &all, 1);
  }
  return 13;
}

TEST_P(DisplayLossTest, EndsTheProcessWithOneLineAndMinusOne) {
  if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
  const auto& [kind, loss, style] = GetParam();
  xvfb::Server server;
  std::string error;
  ASSERT_TRUE(server.Start(800, 600, &error)) << error;
  int ready_pipe[2];
  int error_pipe[2];
  ASSERT_EQ(pipe(ready_pipe), 0);
  ASSERT_EQ(pipe(error_pipe), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready_pipe[0]);
    close(error_pipe[0]);
    dup2(error_pipe[1], STDERR_FILENO);
    _exit(RunUntilTheDisplayGoes(kind, style, ready_pipe[1]));
  }
  close(ready_pipe[1]);
  close(error_pipe[1]);
  std::uint32_t xid = 0;
  ASSERT_EQ(read(ready_pipe[0], &xid, sizeof xid), static_cast<ssize_t>(sizeof xid))
      << "the child could not open its window";
  close(ready_pipe[0]);
  std::this_thread::sleep_for(300ms);
  if (loss == Loss::kWindowDestroyed) {
    ASSERT_TRUE(xvfb::DestroyOtherClientsWindow(server.display(), xid));
  } else {
    server.Stop();
  }

  int status = 0;
  if (!xvfb::ReapChild(child, 15s, &status)) FAIL() << "the program hung";
  std::string errors;
  char buffer[512];
  for (ssize_t n; (n = read(error_pipe[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, n);
  close(error_pipe[0]);
  ASSERT_TRUE(WIFEXITED(status)) << "the program died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_EQ(errors.rfind(std::string(program_invocation_short_name) + ": ", 0), 0u)
      << "not in the form of the program's other lines: " << errors;
  if (loss == Loss::kWindowDestroyed) {
    EXPECT_NE(errors.find("destroyed"), std::string::npos) << errors;
    EXPECT_NE(errors.find("another X client"), std::string::npos) << errors;
  } else {
    EXPECT_NE(errors.find("connection to the X display was lost"), std::string::npos) << errors;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Losses, DisplayLossTest,
    ::testing::Combine(::testing::ValuesIn(kHosts),
                       ::testing::Values(Loss::kServerStops, Loss::kWindowDestroyed),
                       ::testing::Values(WaitStyle::kUntimed, WaitStyle::kTimed,
                                         WaitStyle::kPolling)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == Loss::kServerStops ? "ServerStops" : "WindowDestroyed") +
             kWaitStyleNames[static_cast<int>(std::get<2>(info.param))];
    });

}  // namespace
}  // namespace host
