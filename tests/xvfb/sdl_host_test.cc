// The SDL host alone on a private Xvfb: where windows appear, what reaches the X screen,
// the keys, text, mouse and focus that X reports, the clipboard shared with other clients,
// and a display that goes away.

#include "host/sdl/sdl_host.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "host/headless/headless_host.h"
#include "xvfb/clipboard_owner.h"
#include "xvfb/sdl_host_fixture.h"
#include "xvfb/x_client.h"
#include "xvfb/xvfb_server.h"

namespace host {
namespace {

using namespace std::chrono_literals;

// Windows virtual-key numbers. Letter keys have no constant here because their number is the
// capital's ASCII code, so the tests write 'A' for the a key.
constexpr int VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_LEFT = 0x25, VK_F4 = 0x73;
constexpr int VK_OEM_1 = 0xBA;
// Plain numbers, so that they can be compared directly with the modifiers an event carries.
constexpr unsigned kShift = static_cast<unsigned>(Modifier::kShift);
constexpr unsigned kCtrl = static_cast<unsigned>(Modifier::kCtrl);
constexpr unsigned kAlt = static_cast<unsigned>(Modifier::kAlt);

using xvfb::Surface;

// What xwininfo reports of a window, with the position counted from the root window's corner. X
// calls a window viewable when it and its ancestors are mapped, even if another window covers it.
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};

// The X tools take a window id in this form after -id, for example 0x400003 for 4194307.
std::string Hex(unsigned long id) {
  std::ostringstream out;
  out << "0x" << std::hex << id;
  return out.str();
}

// Reads the number after the first place the label occurs: with "Width:" and "Width: 728" the
// result is 728, as stoi skips the blanks and stops at the end of the digits. The search minds
// case, so "Width:" does not match xwininfo's "Border width:". A missing label gives -99999, which
// no expected value here equals, so the comparison fails instead of the helper.
int FieldAfter(const std::string& text, const std::string& label) {
  size_t at = text.find(label);
  if (at == std::string::npos) return -99999;
  return std::stoi(text.substr(at + label.size()));
}

// Gives a test its own display and helpers that ask the X server from outside, through xwininfo,
// xprop and import. The checks thus see what other programs see and not the host's own account of
// it.
class SdlHostTest : public xvfb::SdlHostFixture {
 protected:
  void SetUp() override { StartDisplay(1920, 1080); }

  // May be called again within a test to change to another screen size. The old host goes first,
  // because it must not outlive the display it is connected to. When SetUp skips or fails here,
  // gtest does not run the test's body.
  void StartDisplay(int width, int height) {
    if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
    host_.reset();
    std::string error;
    ASSERT_TRUE(server_.Start(width, height, &error)) << error;
    host_ = SdlHost::Create(&error);
    ASSERT_NE(host_, nullptr) << error;
  }

  unsigned long XWindow(WindowId id) { return xvfb::XWindowOf(host_->SdlWindow(id)); }

  // The absolute position is relative to the root window, so it compares directly with the bounds
  // given to the host. It works for a hidden window too, since the X window exists before it is
  // mapped.
  Geometry GeometryOf(WindowId id) {
    xvfb::CommandResult r = xvfb::Run({"xwininfo", "-id", Hex(XWindow(id))});
    Geometry g;
    g.x = FieldAfter(r.output, "Absolute upper-left X:");
    g.y = FieldAfter(r.output, "Absolute upper-left Y:");
    g.width = FieldAfter(r.output, "Width:");
    g.height = FieldAfter(r.output, "Height:");
    g.viewable = r.output.find("IsViewable") != std::string::npos;
    return g;
  }

  // With -notype the output reads "NAME = value". The format has to stand before the name, since
  // xprop applies it to the property that follows.
  std::string Property(WindowId id, const std::string& name, const std::string& format = "") {
    std::vector<std::string> argv = {"xprop", "-id", Hex(XWindow(id)), "-notype"};
    if (!format.empty()) argv.push_back(format);
    argv.push_back(name);
    return xvfb::Run(argv).output;
  }

  Image Screenshot() {
    // Tests run side by side, each on its own display: each keeps its own picture.
    std::string path =
        ::testing::TempDir() + "sdl_host_screen_" + std::to_string(getpid()) + ".png";
    // The png24: prefix asks ImageMagick for plain RGB, where it might otherwise pick a palette or
    // grey for a screen with few colours.
    xvfb::CommandResult r =
        xvfb::Run({"import", "-window", "root", "-depth", "8", "png24:" + path});
    Image image;
    std::string error;
    // An ASSERT macro needs a function that returns void, so a failure is recorded here and a
    // picture is still returned.
    EXPECT_EQ(r.exit_code, 0) << "import failed";
    if (!Image::ReadPng(path, &image, &error)) {
      ADD_FAILURE() << error;
      // A picture that matches nothing, so the comparisons fail instead of reading past it.
      image.width = host_->ScreenWidth();
      image.height = host_->ScreenHeight();
      image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0x12345678);
    }
    std::remove(path.c_str());
    return image;
  }

  // The condition is never met, so PumpUntil runs for the whole span. Unlike a plain sleep, this
  // lets the host handle what X sends, such as exposures, and keeps the events in seen_.
  void PumpFor(std::chrono::milliseconds span) {
    PumpUntil([](const Event&) { return false; }, span);
  }

  // The picture is presented before the window is shown, so the host already holds the pixels when
  // X first asks for them. No events are taken here: a test that looks at the screen pumps first.
  WindowId ShowWindow(const Rect& bounds, std::uint32_t colour, const std::string& title = "窗口") {
    WindowId id = host_->CreateWindow(WindowSpec{bounds, title, WindowRole::kNormal});
    EXPECT_NE(id, 0u);
    Surface s(bounds.width, bounds.height, colour);
    Rect all{0, 0, bounds.width, bounds.height};
    host_->Present(id, s.View(), &all, 1);
    host_->ShowWindow(id, true);
    return id;
  }

  // Keys from xdotool go to the window with the focus, so typing before the server has confirmed
  // it could lose them. Clearing seen_ afterwards lets the tests count events from zero.
  WindowId ShowFocusedWindow(const Rect& bounds) {
    WindowId id = ShowWindow(bounds, 0xFFD4D0C8);
    host_->RaiseWindow(id, true);
    EXPECT_TRUE(PumpUntil([id](const Event& e) {
      return e.type == Event::Type::kFocusGained && e.window == id;
    })) << "the window never got the focus";
    seen_.clear();
    return id;
  }

  // Copies the matching events in the order they arrived, which the tests rely on when they
  // compare by index. It takes no new events, so a test has to pump before it calls this.
  std::vector<Event> Only(Event::Type type) const {
    std::vector<Event> out;
    for (const Event& e : seen_) {
      if (e.type == type) out.push_back(e);
    }
    return out;
  }
};

TEST_F(SdlHostTest, WindowsAppearAtTheirExactOuterRectangleWithTheirTitle) {
  // Centring gives (1920 - 728) / 2 = 596 and (1080 - 413) / 2 = 333.5, cut to 333. The other two
  // cases would show a host or toolkit that pushes windows back onto the screen.
  const Rect cases[] = {
      {596, 333, 728, 413},   // centred on 1920 x 1080
      {-44, 20, 728, 413},    // partly off the left edge
      {1800, 1000, 300, 200}  // running off the right and bottom
  };
  for (const Rect& bounds : cases) {
    SCOPED_TRACE(testing::Message() << bounds.x << "," << bounds.y);
    WindowId id = ShowWindow(bounds, 0xFF808080, "Varnelo");
    Geometry g = GeometryOf(id);
    EXPECT_TRUE(g.viewable);
    EXPECT_EQ(g.x, bounds.x);
    EXPECT_EQ(g.y, bounds.y);
    EXPECT_EQ(g.width, bounds.width);
    EXPECT_EQ(g.height, bounds.height);
    host_->DestroyWindow(id);
  }

  WindowId id = host_->CreateWindow(WindowSpec{{10, 10, 100, 50}, "Varnelo", WindowRole::kNormal});
  EXPECT_FALSE(GeometryOf(id).viewable) << "windows start hidden";
  host_->SetWindowTitle(id, "详情");
  // The quotes are xprop's own, so finding them around the title shows that nothing precedes or
  // follows it.
  EXPECT_NE(Property(id, "_NET_WM_NAME").find("\"详情\""), std::string::npos);
  host_->ShowWindow(id, true);
  host_->SetWindowBounds(id, {-30, 200, 240, 120});
  PumpFor(100ms);
  Geometry g = GeometryOf(id);
  EXPECT_EQ(g.x, -30);
  EXPECT_EQ(g.y, 200);
  EXPECT_EQ(g.width, 240);
  EXPECT_EQ(g.height, 120);
  host_->ShowWindow(id, false);
  EXPECT_FALSE(GeometryOf(id).viewable);

  WindowId popup = host_->CreateWindow(WindowSpec{{300, 300, 120, 80}, "", WindowRole::kPopup});
  host_->ShowWindow(popup, true);
  g = GeometryOf(popup);
  EXPECT_EQ(g.x, 300);
  EXPECT_EQ(g.width, 120);
}

TEST_F(SdlHostTest, PresentedRectanglesReachTheScreenAndExposureShowsTheKeptPixels) {
  constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
  const Rect bounds{100, 100, 200, 150};
  WindowId id = ShowWindow(bounds, kRed);
  PumpFor(200ms);
  Image screen = Screenshot();
  // Later checks index the picture by screen position, so a wrong size has to stop the test here.
  ASSERT_EQ(screen.width, 1920);
  EXPECT_EQ(screen.At(150, 150), kRed);
  EXPECT_EQ(screen.ColorRefAt(99, 99), 0x000000u) << "a bare X server's root is black";

  // The whole surface changes, but only one rectangle is said to have changed.
  Surface blue(200, 150, kBlue);
  // With the window at 100,100 this covers screen columns 110 to 139 and rows 120 to 159. So
  // 110,120 and 139,159 are its corners and turn blue, while 109,119 and 140,160 lie just outside
  // and stay red.
  const Rect changed{10, 20, 30, 40};
  // Nothing is pumped before the next picture: Present by itself has to bring the pixels to the
  // server.
  host_->Present(id, blue.View(), &changed, 1);
  screen = Screenshot();
  EXPECT_EQ(screen.At(110, 120), kBlue);
  EXPECT_EQ(screen.At(139, 159), kBlue);
  EXPECT_EQ(screen.At(140, 160), kRed);
  EXPECT_EQ(screen.At(109, 119), kRed);

  // A window over it, then gone: X lost the pixels beneath, the host shows them again.
  WindowId cover = ShowWindow({50, 50, 400, 300}, kWhite);
  PumpFor(200ms);
  EXPECT_EQ(Screenshot().At(150, 150), kWhite);
  // The cover spans 50 to 449 across and 50 to 349 down, so it hid the whole window. What returns
  // must be red with the blue rectangle in it; a host that repainted from the last surface it was
  // given would show blue at 150,150.
  host_->DestroyWindow(cover);
  PumpFor(300ms);
  screen = Screenshot();
  EXPECT_EQ(screen.At(150, 150), kRed);
  EXPECT_EQ(screen.At(115, 125), kBlue);
}

TEST_F(SdlHostTest, StackingDecidesWhichWindowShowsWhereTheyOverlap) {
  constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00;
  WindowId a = ShowWindow({0, 0, 100, 100}, kRed);
  WindowId b = ShowWindow({50, 50, 100, 100}, kGreen);
  PumpFor(200ms);
  seen_.clear();  // a bare X server focuses what is shown; restacking must not
  // SetStacking takes the windows from the top down. The two overlap from 50 to 99 both ways, so
  // the pixel at 75,75 tells which one is in front.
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

TEST_F(SdlHostTest, ActivationMovesTheFocusAndTheServerReportsIt) {
  WindowId a = ShowWindow({0, 0, 100, 100}, 0xFF000000);
  WindowId b = ShowWindow({200, 0, 100, 100}, 0xFF000000);
  // Showing gives no focus (the platform activates what it shows); b takes it first.
  host_->RaiseWindow(b, true);
  // Once b has the focus, the loop can go to a and then back to b, and in both passes the other
  // window is the one that loses it.
  ASSERT_TRUE(PumpUntil(
      [b](const Event& e) { return e.type == Event::Type::kFocusGained && e.window == b; }));
  for (WindowId next : {a, b}) {
    SCOPED_TRACE(next);
    WindowId other = next == a ? b : a;
    // PumpUntil looks through seen_ first, so an old focus event left there would satisfy the wait
    // at once.
    seen_.clear();
    host_->RaiseWindow(next, true);
    ASSERT_TRUE(PumpUntil([next](const Event& e) {
      return e.type == Event::Type::kFocusGained && e.window == next;
    }));
    // Nothing is pumped after the gain, so the loss must have been reported before it, and exactly
    // once.
    std::vector<Event> lost = Only(Event::Type::kFocusLost);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].window, other);
  }
}

// An expected key press: the virtual key and the modifiers that hold at that moment, the pressed
// key itself included.
struct KeyDown {
  int vk;
  unsigned modifiers;
};

TEST_F(SdlHostTest, KeysArriveAsVirtualKeysWithTheirModifiersAndScanCodes) {
  WindowId id = ShowFocusedWindow({100, 100, 200, 100});
  // Nine names make twelve presses, because shift+Tab, alt+F4 and ctrl+c press two keys each.
  Xdotool({"key", "--delay", "20", "Tab", "shift+Tab", "a", "Escape", "alt+F4", "ctrl+c", "Left",
           "KP_Enter", "semicolon"});
  // The semicolon is typed last, so its release means that the earlier keys have been reported
  // too.
  ASSERT_TRUE(
      PumpUntil([](const Event& e) { return e.type == Event::Type::kKeyUp && e.key == VK_OEM_1; }));
  // A modifier's own press already carries its bit: Shift goes down with kShift set, not with 0.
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
  // Scan codes are those of the PC keyboard's set 1. An extended key has 0xE0 in the high byte:
  // 0x1C is the main Enter and 0xE01C the numpad's.
  EXPECT_EQ(downs[0].scan_code, 0x0F);
  EXPECT_EQ(downs[9].scan_code, 0xE04B) << "Left is an extended key";
  EXPECT_EQ(downs[10].scan_code, 0xE01C) << "the numpad's Enter is the extended Return";
  EXPECT_EQ(Only(Event::Type::kKeyUp).size(), downs.size());
  EXPECT_TRUE(Only(Event::Type::kTextInput).empty()) << "text input is off until asked for";
}

TEST_F(SdlHostTest, AHeldKeyRepeats) {
  ShowFocusedWindow({100, 100, 200, 100});
  Xdotool({"keydown", "b"});
  // The span has to outlast the server's delay before it starts repeating. The events are taken
  // meanwhile, so the repeats are in seen_ when the key is released.
  PumpFor(900ms);
  Xdotool({"keyup", "b"});
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kKeyUp; }));
  std::vector<Event> downs = Only(Event::Type::kKeyDown);
  ASSERT_GE(downs.size(), 2u) << "the X server's auto-repeat did not reach the host";
  EXPECT_FALSE(downs.front().repeat);
  EXPECT_TRUE(downs.back().repeat);
  EXPECT_EQ(downs.back().key, 'B');
}

TEST_F(SdlHostTest, TypedTextArrivesAsUtf8WhileTextInputIsOn) {
  WindowId id = ShowFocusedWindow({100, 100, 200, 100});
  host_->StartTextInput({150, 120, 1, 14});
  // xdotool types a character the keyboard map lacks by mapping it to a spare key for a
  // moment; a client that looks the key up after the moment gets nothing. A keyboard map
  // that has them, as a Chinese keyboard layout would, takes the race away.
  ASSERT_TRUE(xvfb::MapCharactersToSpareKeys(server_.display(), U"粤·沪"));
  const std::string typed[] = {"Plate 12 ;-)", "粤B·沪A"};
  for (const std::string& text : typed) {
    SCOPED_TRACE(text);
    seen_.clear();
    Xdotool({"type", "--delay", "100", text});
    // xdotool may end before its last character has reached the host, so the test waits a little
    // more.
    PumpFor(200ms);
    // The text may come in several events, one for each character for example, so the pieces are
    // joined and only the whole is compared.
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
  // The key press shows that the x did arrive; without it, the lack of text would prove nothing.
  EXPECT_FALSE(Only(Event::Type::kKeyDown).empty());
  EXPECT_TRUE(Only(Event::Type::kTextInput).empty());
}

TEST_F(SdlHostTest, MouseEventsArriveInScreenCoordinates) {
  WindowId id = ShowFocusedWindow({100, 80, 200, 100});
  // X reports the wheel as buttons 4 (up) and 5 (down). They must become wheel events of 120 and
  // -120 and not presses, so just two presses are expected below. Position 150,130 would be 50,50
  // if it were counted from the window's corner.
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

TEST_F(SdlHostTest, CapturedMouseIsReportedOutsideTheWindow) {
  WindowId id = ShowFocusedWindow({100, 80, 200, 100});
  Xdotool({"mousemove", "150", "130"});
  // The pointer is known to be inside before the capture starts, so the next move really is one
  // that leaves the window.
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kMouseMove; }));
  host_->SetMouseCapture(true);
  seen_.clear();
  // The window covers 100 to 299 across and 80 to 179 down, so this point is far outside it.
  Xdotool({"mousemove", "900", "700"});
  ASSERT_TRUE(PumpUntil([](const Event& e) {
    return e.type == Event::Type::kMouseMove && e.x == 900 && e.y == 700;
  })) << "no move outside the window while captured";
  EXPECT_EQ(seen_.back().window, id);
  host_->SetMouseCapture(false);
  seen_.clear();
  Xdotool({"mousemove", "950", "750"});
  // That an event does not come can only be seen by waiting, so the test pumps for a fixed time.
  PumpFor(300ms);
  EXPECT_TRUE(Only(Event::Type::kMouseMove).empty()) << "moves outside after the capture ended";
}

TEST_F(SdlHostTest, WithoutAWindowManagerACaptionPressGoesToThePlatform) {
  // With a window manager the caption's press becomes the manager's drag; a bare X server has
  // nobody to drag, so the platform gets the press and moves the window itself.
  WindowId id = ShowFocusedWindow({100, 80, 200, 100});
  int asked = 0;
  host_->SetHitTest(
      id,
      [](WindowId, int, int y, void* context) {
        // The callback captures nothing; its count goes through the context pointer handed over
        // with it.
        ++*static_cast<int*>(context);
        return y < 19 ? HitArea::kCaption : HitArea::kClient;
      },
      &asked);
  // Row 85 is 5 rows below the window's top at 80, inside the 19 rows the callback calls caption.
  // A host that asked would be told kCaption and raise the count.
  Xdotool({"mousemove", "150", "85", "click", "1"});
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kMouseUp; }));
  std::vector<Event> downs = Only(Event::Type::kMouseDown);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].y, 85);
  EXPECT_EQ(asked, 0) << "the platform is not asked where nobody can drag";
}

TEST_F(SdlHostTest, AMoveByAnotherClientIsReportedOnceAndItsOwnMovesNot) {
  WindowId id = ShowWindow({100, 80, 200, 100}, 0xFF000000);
  PumpFor(200ms);
  host_->SetWindowBounds(id, {150, 90, 200, 100});
  // Time for the server's notice of the move to come back, so that an echo would be in seen_ by
  // the check.
  PumpFor(300ms);
  EXPECT_TRUE(Only(Event::Type::kMoved).empty()) << "the echo of our own move";
  // xdotool takes the window id in decimal. It moves the window as a client of its own, so the
  // host learns of this move from the server alone.
  Xdotool({"windowmove", std::to_string(XWindow(id)), "-20", "300"});
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kMoved; }));
  EXPECT_EQ(seen_.back().window, id);
  EXPECT_EQ(seen_.back().x, -20);
  EXPECT_EQ(seen_.back().y, 300);
  // Mouse coordinates follow the window to its new place.
  host_->RaiseWindow(id, true);
  // The window now starts at -20,300, so this point is 20,10 inside it. A host that still added
  // the old place, 150,90, would report 170,100 instead of 0,310.
  Xdotool({"mousemove", "0", "310", "click", "1"});
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kMouseDown; }));
  EXPECT_EQ(seen_.back().x, 0);
  EXPECT_EQ(seen_.back().y, 310);
  EXPECT_EQ(seen_.back().window, id);
}

TEST_F(SdlHostTest, TheWindowManagersCloseBecomesACloseRequest) {
  WindowId id = ShowWindow({0, 0, 100, 100}, 0xFF000000);
  // No window manager runs on this display, so the test sends the close message in its place.
  ASSERT_TRUE(xvfb::SendDeleteWindow(server_.display(), XWindow(id)));
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kCloseRequest; }));
  EXPECT_EQ(seen_.back().window, id);
}

TEST_F(SdlHostTest, TheIconIsSetWithStraightAlpha) {
  WindowId id = ShowWindow({0, 0, 100, 100}, 0xFF000000);
  // Straight red is 0x40 * 255 / 0x80, that is 64 * 255 / 128 = 127.5, rounded up to 128 or 0x80.
  // The pixel should therefore read 0x80800000.
  Surface big(32, 32, 0x80400000);  // premultiplied: half-covered, red 0x80 in straight alpha
  Surface small(16, 16, 0xFF00FF00);
  host_->SetWindowIcons(id, big.View(), small.View());
  PumpFor(100ms);
  // The property is a list of numbers: width, height, then the pixels as ARGB. The format 32c
  // prints them in decimal, so the first pixel appears as 2155872256 right after "32, 32, ".
  std::string icon = Property(id, "_NET_WM_ICON", "32c");
  EXPECT_EQ(icon.rfind("_NET_WM_ICON = 32, 32, ", 0), 0u) << icon.substr(0, 80);
  EXPECT_NE(icon.find("32, 32, " + std::to_string(0x80800000u) + ","), std::string::npos)
      << icon.substr(0, 80);
}

TEST_F(SdlHostTest, TheClipboardIsSharedWithOtherClientsInUtf8) {
  ShowFocusedWindow({0, 0, 100, 100});
  const std::string ours = "粤B·12345 查询";
  host_->SetClipboardText(ours);
  EXPECT_TRUE(host_->HasClipboardText());
  EXPECT_EQ(host_->GetClipboardText(), ours);
  {
    // Another client reads it; the host serves the request from its event loop.
    xvfb::Background reader({"xclip", "-o", "-selection", "clipboard"});
    auto deadline = std::chrono::steady_clock::now() + 5s;
    // Blocking on the reader instead would leave it waiting for an answer that this same thread
    // has to give.
    while (!reader.Finished() && std::chrono::steady_clock::now() < deadline) {
      Event event;
      host_->WaitEvent(&event, 20);
    }
    ASSERT_TRUE(reader.Finished());
    EXPECT_EQ(reader.result().output, ours);
  }
  const std::string theirs = "沪A 00001";
  // With -quiet xclip stays in the foreground, so the process started here is the one that owns
  // the clipboard. With -loops 1 it can end by itself once it has served the text.
  xvfb::Background writer({"xclip", "-i", "-selection", "clipboard", "-quiet", "-loops", "1"},
                          theirs);
  std::this_thread::sleep_for(300ms);  // until xclip owns the selection
  EXPECT_EQ(host_->GetClipboardText(), theirs);
}

// Another program's clipboard, as programs serve it: in one property, by INCR (toolkits
// and xclip do for large texts), or not at all (a stopped or hung program).
struct ForeignOwner {
  const char* name;
  const char* mode;  // clipboard_owner's
  std::string piece;
  long count;  // the text is the piece this many times
  bool answers;
};
// gtest finds this by the argument's type and prints the name in its messages in place of the
// struct's bytes.
void PrintTo(const ForeignOwner& o, std::ostream* os) { *os << o.name; }

class SdlHostForeignClipboardTest : public SdlHostTest,
                                    public ::testing::WithParamInterface<ForeignOwner> {};

TEST_P(SdlHostForeignClipboardTest, IsReadWholeOrNotAtAllAndStaysTheOwners) {
  const ForeignOwner& o = GetParam();
  ShowFocusedWindow({0, 0, 100, 100});
  std::unique_ptr<xvfb::Background> started = xvfb::StartClipboardOwner(o.mode, o.piece, o.count);
  ASSERT_NE(started, nullptr) << "the clipboard owner did not start";
  xvfb::Background& owner = *started;
  // The owner's window as the X server names it, kept to compare with at the end.
  const unsigned long theirs = xvfb::SelectionOwner(server_.display(), "CLIPBOARD");
  ASSERT_NE(theirs, 0u);

  const std::string text = host_->GetClipboardText();
  if (o.answers) {
    std::string expected;
    for (long i = 0; i < o.count; ++i) expected += o.piece;
    EXPECT_EQ(text.size(), expected.size());
    // A failed EXPECT_EQ would print both texts, up to two million bytes each; the size check
    // above already gives a short hint.
    EXPECT_TRUE(text == expected) << "the text differs from what the owner served";
    // By INCR the owner counts a transfer once its last part is taken, a moment after.
    EXPECT_TRUE(owner.WaitForOutput("served ", 5s)) << owner.Output();
    // Leaves time for a second transfer, if the host had asked for one, to show up in the count.
    PumpFor(200ms);
    EXPECT_EQ(xvfb::TransfersServed(owner), 1);
  } else {
    EXPECT_EQ(text, "");
    // Asked once, for one target: a second target would be a second wait.
    EXPECT_EQ(xvfb::RequestsAsked(owner), 1) << owner.Output();
    // Asked again at the next event (the next key, the menu), it is not waited for again.
    Event event;
    host_->WaitEvent(&event, 10);
    EXPECT_FALSE(host_->HasClipboardText());
    EXPECT_EQ(xvfb::RequestsAsked(owner), 1) << owner.Output();
  }
  // Whatever the owner did, the clipboard is still theirs.
  PumpFor(200ms);
  // Reading must not make the host the new owner. The server has to name the same window as
  // before, and the owner must not have reported a loss.
  EXPECT_EQ(xvfb::SelectionOwner(server_.display(), "CLIPBOARD"), theirs);
  EXPECT_FALSE(xvfb::Cleared(owner));
}

// The large single piece is 19 bytes * 50000 = 950000 bytes. By INCR, the owner sends 2000000
// bytes as 30 parts of 65536 and one of 33920, then an empty part that marks the end; the short
// text is one part of 10 bytes and the empty one. The names end up in the test names, where gtest
// allows letters and digits but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Owners, SdlHostForeignClipboardTest,
    ::testing::Values(ForeignOwner{"InOnePiece", "once", "沪A 00001", 1, true},
                      ForeignOwner{"OneMegabyteInOnePiece", "once", "粤B·12345 查询\n", 50000,
                                   true},
                      ForeignOwner{"ShortByIncr", "incr", "沪A 00001", 1, true},
                      ForeignOwner{"TwoMegabytesByIncr", "incr", "Q", 2000000, true},
                      ForeignOwner{"Silent", "silent", "沪A 00001", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdlHostTest, AForeignTextIsFetchedOncePerEvent) {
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
  // Whether an event comes does not matter: going back to the event loop is what makes the host
  // ask the owner anew.
  host_->WaitEvent(&event, 10);
  EXPECT_EQ(host_->GetClipboardText(), "沪A 00001");
  EXPECT_EQ(xvfb::TransfersServed(owner), 2);
}

TEST_F(SdlHostTest, ALargeTextIsSentByIncr) {
  ShowFocusedWindow({0, 0, 100, 100});
  // 30 MB: more than one X request can carry even with big requests.
  std::string ours;
  // The piece is 19 bytes in UTF-8, so the loop ends at 31457293 bytes, the first multiple of 19
  // that reaches 30 * 2^20 = 31457280.
  const std::string piece = "粤B·12345 查询\n";
  while (ours.size() < (30u << 20)) ours += piece;
  host_->SetClipboardText(ours);
  xvfb::Background reader({"xclip", "-o", "-selection", "clipboard"}, "",
                          xvfb::ErrorOutput::kCaptured);
  // The limit is generous because in INCR the reader has to take one part before the next is sent,
  // and each step passes through this loop.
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

TEST_F(SdlHostTest, TheScreenSizeIsThePrimaryDisplays) {
  EXPECT_EQ(host_->ScreenWidth(), 1920);
  EXPECT_EQ(host_->ScreenHeight(), 1080);
  // A second size shows that the host reads it from the display and does not assume one.
  StartDisplay(1366, 768);
  EXPECT_EQ(host_->ScreenWidth(), 1366);
  EXPECT_EQ(host_->ScreenHeight(), 768);
}

TEST_F(SdlHostTest, TimedWaitsSleepUntilTheirEnd) {
  ShowWindow({0, 0, 100, 100}, 0xFF000000);
  PumpFor(200ms);
  Event event;
  std::uint64_t before = host_->NowMs();
  // Events still queued would end the timed wait early, so they are taken out first.
  while (host_->PollEvent(&event)) {
  }
  EXPECT_FALSE(host_->WaitEvent(&event, 150));
  // Only the lower bound is checked, as a busy machine may wake the wait later than asked.
  EXPECT_GE(host_->NowMs() - before, 150u);
  EXPECT_FALSE(host_->PollEvent(&event));
}

TEST(SdlHostStart, WithoutADisplayCreateSaysWhatToDo) {
  const char* saved = std::getenv("DISPLAY");
  // A copy, because the pointer from getenv may no longer be valid after unsetenv.
  std::string keep = saved != nullptr ? saved : "";
  unsetenv("DISPLAY");
  // Without this SDL could find a Wayland session on the machine and open that instead of failing.
  unsetenv("WAYLAND_DISPLAY");
  std::string error;
  std::unique_ptr<SdlHost> host = SdlHost::Create(&error);
  EXPECT_EQ(host, nullptr);
  EXPECT_NE(error.find("cannot open a display"), std::string::npos) << error;
  EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
  if (!keep.empty()) setenv("DISPLAY", keep.c_str(), 1);
}

// The display dies while the program waits in one of three ways; the loss is fatal: one
// line on standard error and exit code -1 (255 here), with no crash, no hang and no return
// into the program. Runs in a child process that the test can kill if it hangs.
enum class WaitStyle { kUntimed, kTimed, kPolling };
// Indexed by the value of WaitStyle, so the order here must follow the enum's.
constexpr const char* kWaitStyleNames[] = {"Untimed", "Timed", "Polling"};
void PrintTo(WaitStyle style, std::ostream* os) { *os << kWaitStyleNames[static_cast<int>(style)]; }

class DisplayLossTest : public ::testing::TestWithParam<WaitStyle> {};

// Runs in the child. The host is expected to end the process from within, so a return means the
// test fails, and the number tells why: 10 for no host, 11 for a pipe that could not be written,
// 12 for a loop that outlived the display.
int RunUntilTheDisplayGoes(WaitStyle style, int ready_fd) {
  std::string error;
  std::unique_ptr<SdlHost> host = SdlHost::Create(&error);
  if (host == nullptr) return 10;
  WindowId id = host->CreateWindow(WindowSpec{{10, 10, 200, 100}, "w", WindowRole::kNormal});
  Surface s(200, 100, 0xFF808080);
  Rect all{0, 0, 200, 100};
  host->Present(id, s.View(), &all, 1);
  host->ShowWindow(id, true);
  host->RaiseWindow(id, true);
  // The clipboard's own connection is open too, so its loss is met as well.
  host->SetClipboardText("x");
  char ready = 'r';
  // The parent stops the server after this byte, so it is sent once the window and the clipboard
  // are set up.
  if (write(ready_fd, &ready, 1) != 1) return 11;
  Event event;
  // The count is a last bound. When polling, 100000 idle turns of 10 ms take about 1000 s, far
  // beyond the 15 s the parent waits.
  for (int i = 0; i < 100000; ++i) {
    switch (style) {
      case WaitStyle::kUntimed:
        // With no time limit, the loss of the connection itself has to end this wait.
        host->WaitEvent(&event, -1);
        break;
      case WaitStyle::kTimed:
        host->WaitEvent(&event, 100);
        break;
      case WaitStyle::kPolling:
        if (!host->PollEvent(&event)) usleep(10000);
        break;
    }
    // Drawing goes on as the platform would, into the dying connection.
    host->Present(id, s.View(), &all, 1);
  }
  return 12;
}

TEST_P(DisplayLossTest, EndsTheProgramWithOneLineAndExitCodeMinusOne) {
  if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
  xvfb::Server server;
  std::string error;
  ASSERT_TRUE(server.Start(800, 600, &error)) << error;
  int ready_pipe[2];
  int error_pipe[2];
  ASSERT_EQ(pipe(ready_pipe), 0);
  ASSERT_EQ(pipe(error_pipe), 0);
  // The child creates its own host after the fork, as an X connection cannot be shared between two
  // processes.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready_pipe[0]);
    close(error_pipe[0]);
    dup2(error_pipe[1], STDERR_FILENO);
    // Leaves at once, without the exit handlers and buffered output copied from the parent and
    // without going on with the parent's tests.
    _exit(RunUntilTheDisplayGoes(GetParam(), ready_pipe[1]));
  }
  // While the parent held a write end, its reads would never see the end of the pipe: a child that
  // died early would block the wait for the ready byte, and the loop that collects the errors
  // would not finish.
  close(ready_pipe[1]);
  close(error_pipe[1]);
  char ready = 0;
  ASSERT_EQ(read(ready_pipe[0], &ready, 1), 1) << "the child could not open its window";
  close(ready_pipe[0]);
  // Gives the child time to get into its waiting loop before the display goes.
  std::this_thread::sleep_for(300ms);
  server.Stop();

  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + 15s;
  pid_t done = 0;
  while ((done = waitpid(child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  if (done == 0) {
    // After the kill the child still has to be waited for, or it would remain as a zombie.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the program hung after the display went away";
  }
  std::string errors;
  char buffer[512];
  // Reading can wait until the child has ended, as the single line expected fits easily in the
  // pipe's buffer. The loop stops when read returns 0.
  for (ssize_t n; (n = read(error_pipe[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, n);
  close(error_pipe[0]);
  // The exit code below has a meaning only if the child exited, so a death by signal stops the
  // test here.
  ASSERT_TRUE(WIFEXITED(status)) << "the program died of signal " << WTERMSIG(status);
  // The system keeps the low eight bits of an exit code, so -1 becomes 255, which also differs
  // from the child's own 10, 11 and 12.
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("connection to the X display was lost"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Waits, DisplayLossTest,
                         ::testing::Values(WaitStyle::kUntimed, WaitStyle::kTimed,
                                           WaitStyle::kPolling),
                         [](const auto& info) {
                           // Names the cases by their wait, so the polling one ends in "/Polling"
                           // and can be picked with a gtest filter.
                           return kWaitStyleNames[static_cast<int>(info.param)];
                         });

}  // namespace
}  // namespace host
