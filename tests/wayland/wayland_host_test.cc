// The Wayland host in this process on weston's headless backend (pixman, a private socket) with
// the tests' seat: windows as toplevels of their size showing what was presented, only the
// changed rectangles, presentations gathered behind the compositor's frame callbacks, keys
// with their virtual keys, scan codes, modifiers and repeats, text while text input is on,
// pointer positions in the platform's coordinates wherever the compositor put the window, the
// caption's drag, the wheel, close requests, menus as popups of their owner, boxes kept above
// theirs, activation through xdg-activation (granted, refused, not offered, a launcher's
// token), the clipboard shared with wl-clipboard, and the ends: SIGTERM while the compositor
// is stopped, and a compositor that dies or never answers.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/wayland/wayland_host.h"
#include "wayland_host_fixture.h"
#include "weston_session.h"
#include "xvfb/host_on_display.h"
#include "xvfb/xvfb_server.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using wayland_test::View;
using wayland_test::WestonSession;
using xvfb::Surface;

constexpr int VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_LEFT = 0x25, VK_F4 = 0x73;
constexpr int VK_OEM_1 = 0xBA;
constexpr unsigned kShift = static_cast<unsigned>(Modifier::kShift);
constexpr unsigned kCtrl = static_cast<unsigned>(Modifier::kCtrl);
constexpr unsigned kAlt = static_cast<unsigned>(Modifier::kAlt);
constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

class WaylandHostTest : public WaylandHostFixture {
 protected:
  // Shown and drawn in one colour; waits until the compositor shows it, where *view says.
  WindowId ShowWindow(const Rect& bounds, std::uint32_t colour, const std::string& title,
                      View* view = nullptr, WindowRole role = WindowRole::kNormal,
                      WindowId owner = 0) {
    WindowSpec desc{bounds, title, role};
    desc.owner = owner;
    const WindowId id = host_->CreateWindow(desc);
    EXPECT_NE(id, 0u);
    Surface s(bounds.width, bounds.height, colour);
    const Rect all{0, 0, bounds.width, bounds.height};
    host_->ShowWindow(id, true);
    host_->Present(id, s.View(), &all, 1);
    EXPECT_TRUE(PumpUntil([&](const Event&) { return host_->Mapped(id); }))
        << "the compositor never mapped " << title;
    if (view != nullptr && role == WindowRole::kNormal) {
      EXPECT_TRUE(session_.WaitForView(title, view, 5s)) << title << " is not on the screen";
    }
    return id;
  }
  // Shown with the keyboard's focus; the events until then are forgotten.
  WindowId ShowFocusedWindow(const Rect& bounds, const std::string& title, View* view) {
    const WindowId id = ShowWindow(bounds, 0xFFD4D0C8, title, view);
    EXPECT_TRUE(PumpUntil([id](const Event& e) {
      return e.type == Event::Type::kFocusGained && e.window == id;
    })) << "the window never got the keyboard";
    seen_.clear();
    return id;
  }

  // The screen's pixel, opaque; 0 when there is no screenshot.
  Image Screen() {
    std::string error;
    Image shot = session_.Screenshot(&error);
    EXPECT_GT(shot.width, 0) << error;
    return shot;
  }
  // Pumps (the compositor draws what was committed) until the screen has colour at (x, y).
  bool ScreenShows(int x, int y, std::uint32_t colour) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
      PumpFor(50ms);
      Image shot = Screen();
      if (shot.width > x && shot.height > y && shot.At(x, y) == colour) return true;
    }
    return false;
  }
};

TEST_F(WaylandHostTest, AWindowIsAToplevelOfItsSizeShowingOnlyTheRectanglesPresented) {
  View view;
  const WindowId id = ShowWindow({596, 333, 200, 150}, kRed, "窗口", &view);
  EXPECT_EQ(view.width, 200);
  EXPECT_EQ(view.height, 150);
  EXPECT_FALSE(host_->ShownAsPopup(id));
  ASSERT_TRUE(ScreenShows(view.x + 100, view.y + 75, kRed));

  // The whole surface changes, but only one rectangle is said to have changed.
  Surface blue(200, 150, kBlue);
  const Rect changed{10, 20, 30, 40};
  host_->Present(id, blue.View(), &changed, 1);
  ASSERT_TRUE(ScreenShows(view.x + 10, view.y + 20, kBlue));
  Image shot = Screen();
  EXPECT_EQ(shot.At(view.x + 39, view.y + 59), kBlue);
  EXPECT_EQ(shot.At(view.x + 40, view.y + 60), kRed);
  EXPECT_EQ(shot.At(view.x + 9, view.y + 19), kRed);

  host_->SetWindowTitle(id, "详情");
  PumpFor(100ms);
  EXPECT_TRUE(session_.Shown("详情"));
  EXPECT_FALSE(session_.Shown("窗口"));
}

TEST_F(WaylandHostTest, TheLentFrameIsShownWithoutACopyAndPresentationsWaitForTheCompositor) {
  const WindowId id = host_->CreateWindow(WindowSpec{{0, 0, 120, 80}, "帧", WindowRole::kNormal});
  FrameBuffer frame = host_->ProvideFrame(id, 120, 80);
  ASSERT_NE(frame.pixels, nullptr);
  ASSERT_EQ(frame.stride_bytes, 120 * 4);
  EXPECT_EQ(host_->FramePixelsOf(id), frame.pixels);
  const PixelsView lent{frame.pixels, 120, 80, frame.stride_bytes};
  const Rect all{0, 0, 120, 80};
  std::fill(frame.pixels, frame.pixels + 120 * 80, kGreen);
  host_->ShowWindow(id, true);
  host_->Present(id, lent, &all, 1);
  ASSERT_TRUE(PumpUntil([&](const Event&) { return host_->Mapped(id); }));
  View view;
  ASSERT_TRUE(session_.WaitForView("帧", &view));
  ASSERT_TRUE(ScreenShows(view.x + 60, view.y + 40, kGreen));

  // The platform draws on after each presentation: once the compositor has drawn the last
  // one, and every strip it drew reaches the screen.
  for (int i = 0; i < 10; ++i) {
    host_->BeginDrawing(id);
    std::fill(frame.pixels + i * 8 * 120, frame.pixels + (i + 1) * 8 * 120,
              i % 2 == 0 ? kRed : kBlue);
    const Rect strip{0, i * 8, 120, 8};
    host_->Present(id, lent, &strip, 1);
  }
  ASSERT_TRUE(ScreenShows(view.x + 60, view.y + 76, kBlue)) << "the last strip never showed";
  const Image shot = Screen();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(shot.At(view.x + 60, view.y + i * 8 + 4), i % 2 == 0 ? kRed : kBlue) << i;
  }
}

TEST_F(WaylandHostTest, PresentationsGoOutOneAtATimeBehindTheFrameCallbacks) {
  const WindowId id =
      host_->CreateWindow(WindowSpec{{0, 0, 100, 100}, "节奏", WindowRole::kNormal});
  FrameBuffer frame = host_->ProvideFrame(id, 100, 100);
  ASSERT_NE(frame.pixels, nullptr);
  const PixelsView lent{frame.pixels, 100, 100, frame.stride_bytes};
  const Rect all{0, 0, 100, 100};
  host_->ShowWindow(id, true);
  host_->Present(id, lent, &all, 1);
  ASSERT_TRUE(PumpUntil([&](const Event&) { return host_->Mapped(id); }));
  PumpFor(100ms);  // the first frame drawn
  const int before = host_->CommitsOf(id);
  for (int i = 0; i < 5; ++i) {
    const Rect r{0, i * 20, 100, 20};
    host_->Present(id, lent, &r, 1);
  }
  // One commit now; the four after it wait for the compositor's frame callback and go as one.
  EXPECT_EQ(host_->CommitsOf(id) - before, 1);
  PumpFor(300ms);
  EXPECT_EQ(host_->CommitsOf(id) - before, 2);
}

TEST_F(WaylandHostTest, PixelsPresentedWhileHiddenShowWhenTheWindowDoes) {
  View view;
  const WindowId id = ShowWindow({0, 0, 160, 100}, kRed, "隐藏", &view);
  host_->ShowWindow(id, false);
  PumpFor(200ms);
  EXPECT_FALSE(session_.Shown("隐藏"));
  EXPECT_FALSE(host_->Mapped(id));
  Surface green(160, 100, kGreen);
  const Rect all{0, 0, 160, 100};
  host_->Present(id, green.View(), &all, 1);
  host_->ShowWindow(id, true);
  ASSERT_TRUE(PumpUntil([&](const Event&) { return host_->Mapped(id); }));
  ASSERT_TRUE(session_.WaitForView("隐藏", &view));
  EXPECT_TRUE(ScreenShows(view.x + 80, view.y + 50, kGreen));
}

struct KeyDown {
  int vk;
  unsigned modifiers;
};

TEST_F(WaylandHostTest, KeysArriveAsVirtualKeysWithTheirModifiersAndScanCodes) {
  View view;
  const WindowId id = ShowFocusedWindow({100, 100, 200, 100}, "键", &view);
  const std::vector<std::vector<int>> chords = {{KEY_TAB},
                                                {KEY_LEFTSHIFT, KEY_TAB},
                                                {KEY_A},
                                                {KEY_ESC},
                                                {KEY_LEFTALT, KEY_F4},
                                                {KEY_LEFTCTRL, KEY_C},
                                                {KEY_LEFT},
                                                {KEY_KPENTER},
                                                {KEY_SEMICOLON}};
  for (const auto& chord : chords) ASSERT_TRUE(session_.Chord(chord));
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
  std::vector<Event> ups = Only(Event::Type::kKeyUp);
  ASSERT_EQ(ups.size(), downs.size());
  EXPECT_EQ(ups[1].key, VK_TAB);
  EXPECT_EQ(ups[1].modifiers, kShift) << "Tab let go while Shift is held";
  EXPECT_EQ(ups[2].key, VK_SHIFT);
  EXPECT_EQ(ups[2].modifiers, 0u) << "Shift's own release lets it go";
  EXPECT_TRUE(Only(Event::Type::kTextInput).empty()) << "text input is off until asked for";
}

TEST_F(WaylandHostTest, AHeldKeyRepeatsAtTheCompositorsRate) {
  View view;
  ShowFocusedWindow({100, 100, 200, 100}, "重复", &view);
  // weston repeats after 400 ms, 40 times a second.
  ASSERT_TRUE(session_.Press(KEY_B));
  PumpFor(900ms);
  ASSERT_TRUE(session_.Release(KEY_B));
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kKeyUp; }));
  std::vector<Event> downs = Only(Event::Type::kKeyDown);
  ASSERT_GE(downs.size(), 3u) << "the key did not repeat";
  EXPECT_FALSE(downs.front().repeat);
  EXPECT_TRUE(downs.back().repeat);
  EXPECT_EQ(downs.back().key, 'B');
  EXPECT_EQ(Only(Event::Type::kKeyUp).size(), 1u) << "repeats come as presses alone";
  // After the release nothing more comes.
  seen_.clear();
  PumpFor(200ms);
  EXPECT_TRUE(Only(Event::Type::kKeyDown).empty());
}

TEST_F(WaylandHostTest, TypedTextArrivesAsUtf8WhileTextInputIsOn) {
  View view;
  const WindowId id = ShowFocusedWindow({100, 100, 200, 100}, "文字", &view);
  host_->StartTextInput({150, 120, 1, 14});
  ASSERT_TRUE(session_.Type("Plate 12"));
  ASSERT_TRUE(
      PumpUntil([](const Event& e) { return e.type == Event::Type::kKeyUp && e.key == '2'; }));
  std::string got;
  for (const Event& e : Only(Event::Type::kTextInput)) {
    EXPECT_EQ(e.window, id);
    got += e.text;
  }
  EXPECT_EQ(got, "Plate 12");
  host_->StopTextInput();
  seen_.clear();
  ASSERT_TRUE(session_.Type("x"));
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kKeyUp; }));
  EXPECT_FALSE(Only(Event::Type::kKeyDown).empty());
  EXPECT_TRUE(Only(Event::Type::kTextInput).empty());
}

// The compositor puts the window where it likes; the platform's rectangle is what pointer
// positions are measured from, so a click lands where the platform drew what is under it.
TEST_F(WaylandHostTest, PointerPositionsAreInThePlatformsCoordinatesWhereverTheWindowIs) {
  View view;
  const Rect bounds{100, 80, 200, 100};
  const WindowId id = ShowFocusedWindow(bounds, "指针", &view);
  ASSERT_TRUE(session_.Click(view.x + 50, view.y + 30, BTN_LEFT));
  ASSERT_TRUE(session_.Click(view.x + 50, view.y + 30, BTN_RIGHT));
  ASSERT_TRUE(session_.Wheel(-1));
  ASSERT_TRUE(session_.Wheel(2));
  ASSERT_TRUE(PumpUntil(
      [](const Event& e) { return e.type == Event::Type::kMouseWheel && e.wheel_delta < 0; }));
  std::vector<Event> moves = Only(Event::Type::kMouseMove);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().x, bounds.x + 50);
  EXPECT_EQ(moves.back().y, bounds.y + 30);
  std::vector<Event> downs = Only(Event::Type::kMouseDown);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].button, MouseButton::kLeft);
  EXPECT_EQ(downs[1].button, MouseButton::kRight);
  for (const Event& e : downs) {
    EXPECT_EQ(e.window, id);
    EXPECT_EQ(e.x, bounds.x + 50);
    EXPECT_EQ(e.y, bounds.y + 30);
  }
  EXPECT_EQ(Only(Event::Type::kMouseUp).size(), 2u);
  std::vector<Event> wheel = Only(Event::Type::kMouseWheel);
  ASSERT_EQ(wheel.size(), 2u);
  EXPECT_EQ(wheel[0].wheel_delta, 120) << "a notch away from the user";
  EXPECT_EQ(wheel[1].wheel_delta, -240);
  EXPECT_EQ(wheel[0].x, bounds.x + 50);
}

HitArea CaptionAbove19(WindowId, int, int y, void* context) {
  if (context != nullptr) ++*static_cast<int*>(context);
  return y < 19 ? HitArea::kCaption : HitArea::kClient;
}

TEST_F(WaylandHostTest, ACaptionPressIsTheCompositorsDragAndThePlatformNeverSeesIt) {
  View start;
  const WindowId id = ShowFocusedWindow({100, 80, 300, 200}, "拖动", &start);
  int asked = 0;
  host_->SetHitTest(id, CaptionAbove19, &asked);
  // Towards the middle of the screen, wherever weston placed the window: it stays on it.
  const int dx = start.x + start.width / 2 < 960 ? 120 : -120;
  const int dy = start.y + start.height / 2 < 540 ? 60 : -60;
  // The press, then the host's ask for the drag (this process serves both), then the moves.
  // The seat's commands reach the compositor on a connection of their own: the moves go only
  // once the compositor has handled the host's ask, or they would come before the drag.
  ASSERT_TRUE(session_.MovePointer(start.x + 100, start.y + 8));
  ASSERT_TRUE(session_.Button(BTN_LEFT, true));
  for (auto deadline = std::chrono::steady_clock::now() + 5s;
       asked == 0 && std::chrono::steady_clock::now() < deadline;) {
    PumpFor(20ms);
  }
  ASSERT_GE(asked, 1) << "the press never reached the host";
  ASSERT_TRUE(host_->Roundtrip(5000));
  ASSERT_TRUE(session_.MovePointer(start.x + 100 + dx / 2, start.y + 8 + dy / 2));
  ASSERT_TRUE(session_.MovePointer(start.x + 100 + dx, start.y + 8 + dy));
  ASSERT_TRUE(session_.Button(BTN_LEFT, false));
  View moved;
  for (auto deadline = std::chrono::steady_clock::now() + 5s;
       std::chrono::steady_clock::now() < deadline;) {
    PumpFor(20ms);
    if (session_.Shown("拖动", &moved) && moved.x == start.x + dx && moved.y == start.y + dy) {
      break;
    }
  }
  EXPECT_EQ(moved.x, start.x + dx);
  EXPECT_EQ(moved.y, start.y + dy);
  EXPECT_TRUE(Only(Event::Type::kMouseDown).empty()) << "the press went to the platform too";
  EXPECT_TRUE(Only(Event::Type::kMoved).empty()) << "Wayland says nothing of where it went";
  // Below the caption a press is the platform's, measured from its own rectangle still.
  seen_.clear();
  ASSERT_TRUE(session_.Click(moved.x + 100, moved.y + 50, BTN_LEFT));
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kMouseUp; }));
  std::vector<Event> downs = Only(Event::Type::kMouseDown);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].x, 200);
  EXPECT_EQ(downs[0].y, 130);
}

TEST_F(WaylandHostTest, TheCompositorsCloseBecomesACloseRequest) {
  View view;
  const WindowId id = ShowWindow({0, 0, 100, 100}, kRed, "关闭", &view);
  ASSERT_TRUE(session_.Close("关闭"));
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kCloseRequest; }));
  EXPECT_EQ(Only(Event::Type::kCloseRequest).back().window, id);
}

// A menu stands on the window that owns it, at the platform's offset from it, and takes the
// pointer; a press outside the program takes it down, which the platform hears as a press
// outside every window of its own.
TEST_F(WaylandHostTest, AMenuIsAPopupOfItsOwnerThatAPressElsewhereTakesDown) {
  View main_view;
  const Rect main_bounds{400, 300, 400, 300};
  const WindowId main = ShowFocusedWindow(main_bounds, "主窗口", &main_view);
  // A press to open it, as a right click does.
  ASSERT_TRUE(session_.Click(main_view.x + 100, main_view.y + 60, BTN_RIGHT));
  PumpFor(100ms);
  const Rect menu_bounds{500, 360, 120, 80};
  const WindowId menu = ShowWindow(menu_bounds, kGreen, "", nullptr, WindowRole::kPopup, main);
  EXPECT_TRUE(host_->ShownAsPopup(menu));
  ASSERT_TRUE(ScreenShows(main_view.x + 100 + 60, main_view.y + 60 + 40, kGreen))
      << "the menu is not at its offset from its owner";
  EXPECT_TRUE(Only(Event::Type::kFocusLost).empty()) << "the menu took the focus from its owner";
  // A click in it lands in the platform's coordinates of the menu.
  seen_.clear();
  ASSERT_TRUE(session_.Click(main_view.x + 110, main_view.y + 70, BTN_LEFT));
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kMouseUp; }));
  std::vector<Event> downs = Only(Event::Type::kMouseDown);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].window, menu);
  EXPECT_EQ(downs[0].x, 510);
  EXPECT_EQ(downs[0].y, 370);
  // A press on the desktop, away from both.
  seen_.clear();
  const int away_x = main_view.x > 960 ? 20 : 1900;
  ASSERT_TRUE(session_.Click(away_x, 1060, BTN_LEFT));
  ASSERT_TRUE(PumpUntil([menu](const Event& e) {
    return e.type == Event::Type::kMouseDown && e.window == menu;
  })) << "the platform never heard the menu was taken down";
  const Event down = Only(Event::Type::kMouseDown).back();
  EXPECT_LT(down.x, main_bounds.x);
  EXPECT_LT(down.y, main_bounds.y);
  host_->DestroyWindow(menu);
  PumpFor(100ms);
  EXPECT_TRUE(ScreenShows(main_view.x + 160, main_view.y + 100, 0xFFD4D0C8));
}

// A menu the platform moves once it is up (to keep it on the screen, say) stands at its new
// offset, and pointer positions in it follow.
TEST_F(WaylandHostTest, AMenuMovedByThePlatformStandsAtItsNewPlace) {
  View main_view;
  const WindowId main = ShowFocusedWindow({400, 300, 400, 300}, "主窗口", &main_view);
  ASSERT_TRUE(session_.Click(main_view.x + 100, main_view.y + 60, BTN_RIGHT));
  PumpFor(100ms);
  const WindowId menu =
      ShowWindow({500, 360, 120, 80}, kGreen, "", nullptr, WindowRole::kPopup, main);
  ASSERT_TRUE(ScreenShows(main_view.x + 160, main_view.y + 100, kGreen));
  host_->SetWindowBounds(menu, {600, 400, 120, 80});
  ASSERT_TRUE(ScreenShows(main_view.x + 200 + 110, main_view.y + 100 + 70, kGreen))
      << "the menu is not at its new offset";
  EXPECT_TRUE(host_->ShownAsPopup(menu));
  seen_.clear();
  ASSERT_TRUE(session_.Click(main_view.x + 210, main_view.y + 110, BTN_LEFT));
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kMouseUp; }));
  const std::vector<Event> downs = Only(Event::Type::kMouseDown);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].window, menu);
  EXPECT_EQ(downs[0].x, 610);
  EXPECT_EQ(downs[0].y, 410);
}

TEST_F(WaylandHostTest, ABoxIsAToplevelWhoseParentIsItsOwner) {
  View main_view;
  const WindowId main = ShowFocusedWindow({400, 300, 400, 300}, "主窗口", &main_view);
  View box_view;
  const WindowId box =
      ShowWindow({500, 400, 200, 100}, kBlue, "详情", &box_view, WindowRole::kNormal, main);
  EXPECT_FALSE(host_->ShownAsPopup(box));
  EXPECT_EQ(host_->ParentOf(box), main);
  EXPECT_EQ(host_->ParentOf(main), 0u);
  // The new toplevel takes the keyboard; its owner loses it.
  EXPECT_TRUE(PumpUntil(
      [box](const Event& e) { return e.type == Event::Type::kFocusGained && e.window == box; }));
  EXPECT_FALSE(Only(Event::Type::kFocusLost).empty());
  EXPECT_EQ(Only(Event::Type::kFocusLost).front().window, main);
}

// Activation where the compositor offers xdg-activation: the tests' module, which grants a
// token only when it was made with the serial of the seat's latest input, and says what each
// token and activation request held.
class WaylandHostActivationTest : public WaylandHostTest {
 protected:
  void SetUp() override {
    options_.activation = true;
    WaylandHostTest::SetUp();
  }
  // Until everything the host sent has been answered, the answers handled (a token's request
  // to activate sent on) and that answered too: what the compositor does about it is done.
  void Settle() {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(host_->Roundtrip(WaylandHost::kReplyTimeoutMs));
    PumpFor(50ms);
  }
  // The window the next typed key goes to.
  WindowId KeysGoTo() {
    seen_.clear();
    EXPECT_TRUE(session_.Chord({KEY_B}));
    EXPECT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kKeyDown; }))
        << "the key went to none of the host's windows";
    const std::vector<Event> downs = Only(Event::Type::kKeyDown);
    return downs.empty() ? 0 : downs.back().window;
  }
};

// The platform activating a window of its own (SetForegroundWindow, a box's owner given the
// keyboard back): the host asks for a token with the serial of the latest input and the
// window that has the keyboard, then activates the window with it, and the keyboard goes
// there. The window that has the keyboard already asks for nothing.
TEST_F(WaylandHostActivationTest, RaisingAWindowGivesItTheKeyboardForTheLatestInput) {
  const struct {
    const char* name;
    std::function<void(WestonSession&, const View&)> input;  // on the window with the keyboard
    const char* serial;                                      // what the token is made with
    // Input after that, which the host has not read as it asks (none: nothing).
    std::function<void(WestonSession&)> unread = [](WestonSession&) {};
  } cases[] = {
      {"a key", [](WestonSession& s, const View&) { ASSERT_TRUE(s.Chord({KEY_A})); }, "key"},
      {"a key's press, its release unread",
       [](WestonSession& s, const View&) { ASSERT_TRUE(s.Press(KEY_A)); }, "key",
       [](WestonSession& s) { ASSERT_TRUE(s.Release(KEY_A)); }},
      {"a click",
       [](WestonSession& s, const View& v) { ASSERT_TRUE(s.Click(v.x + 50, v.y + 50, BTN_LEFT)); },
       "button"},
      {"no input since the keyboard came", [](WestonSession&, const View&) {}, "enter"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string raised = "甲" + std::to_string(n), focused = "乙" + std::to_string(n);
    ++n;
    View view;
    const WindowId a = ShowFocusedWindow({100, 100, 300, 200}, raised, &view);
    const WindowId b = ShowFocusedWindow({500, 300, 300, 200}, focused, &view);
    ASSERT_NO_FATAL_FAILURE(c.input(session_, view));
    Settle();
    ASSERT_NO_FATAL_FAILURE(c.unread(session_));
    const size_t tokens = session_.Tokens().size();
    const size_t asked = session_.Activations().size();
    host_->RaiseWindow(b, true);
    host_->RaiseWindow(a, true);
    Settle();
    ASSERT_EQ(session_.Tokens().size(), tokens + 1)
        << "the window with the keyboard asked for it again";
    ASSERT_EQ(session_.Activations().size(), asked + 1);
    const WestonSession::Activation got = session_.Activations().back();
    EXPECT_TRUE(got.granted);
    EXPECT_EQ(got.input, c.serial);
    EXPECT_EQ(got.from, focused);
    EXPECT_EQ(got.to, raised);
    EXPECT_EQ(got.app_id, "varnelo");
    EXPECT_EQ(session_.KeyboardFocus(), raised);
    EXPECT_EQ(KeysGoTo(), a);
    host_->DestroyWindow(a);
    host_->DestroyWindow(b);
    Settle();
  }
}

// What cannot be activated asks for nothing or is dropped: a hidden window, and one hidden or
// gone before its token came. A host ended while a token is still to come leaves nothing
// behind (the leak check of the sanitizer build sees to that).
TEST_F(WaylandHostActivationTest, AWindowHiddenOrGoneBeforeItsTokenIsNotActivated) {
  View view;
  const WindowId hidden =
      host_->CreateWindow(WindowSpec{{0, 0, 100, 100}, "未显示", WindowRole::kNormal});
  const WindowId a = ShowFocusedWindow({100, 100, 300, 200}, "甲", &view);
  const WindowId gone = ShowFocusedWindow({500, 300, 300, 200}, "乙", &view);
  const WindowId b = ShowFocusedWindow({300, 600, 300, 200}, "丙", &view);
  ASSERT_TRUE(session_.Chord({KEY_A}));
  Settle();
  const size_t tokens = session_.Tokens().size();
  host_->RaiseWindow(hidden, true);
  host_->RaiseWindow(a, true);
  host_->ShowWindow(a, false);
  host_->RaiseWindow(gone, true);
  host_->DestroyWindow(gone);
  Settle();
  EXPECT_EQ(session_.Tokens().size(), tokens + 2) << "the hidden window asked for a token";
  for (const WestonSession::Activation& got : session_.Activations()) {
    EXPECT_NE(got.to, "甲") << "a window hidden before its token came was activated";
    EXPECT_NE(got.to, "乙") << "a window gone before its token came was activated";
  }
  EXPECT_EQ(KeysGoTo(), b);
  // Shown again, it is activated as ever.
  host_->ShowWindow(a, true);
  ASSERT_TRUE(PumpUntil([&](const Event&) { return host_->Mapped(a); }));
  ASSERT_TRUE(session_.WaitForKeyboard("甲"));  // the compositor's own, as it maps
  host_->RaiseWindow(b, true);
  Settle();
  EXPECT_EQ(session_.KeyboardFocus(), "丙");
  // The host ends with the token for this still to come.
  host_->RaiseWindow(a, true);
  host_.reset();
}

// A compositor that refuses the token (its focus stealing prevention refuses all), or offers
// no activation at all: raising a window changes nothing, the keys go on to the window that
// has the keyboard, and nothing waits for an answer that never comes.
class WaylandHostUnactivatedTest : public WaylandHostActivationTest,
                                   public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    options_.activation = GetParam();
    WaylandHostTest::SetUp();
    if (GetParam()) {
      ASSERT_TRUE(session_.RefuseActivations(true));
    }
  }
};
INSTANTIATE_TEST_SUITE_P(Compositors, WaylandHostUnactivatedTest, ::testing::Bool(),
                         [](const auto& info) {
                           return std::string(info.param ? "Refusing" : "NotOffering");
                         });

TEST_P(WaylandHostUnactivatedTest, RaisingAWindowChangesNothing) {
  View view;
  const WindowId a = ShowFocusedWindow({100, 100, 300, 200}, "甲", &view);
  const WindowId b = ShowFocusedWindow({500, 300, 300, 200}, "乙", &view);
  ASSERT_TRUE(session_.Chord({KEY_A}));
  Settle();
  seen_.clear();
  host_->RaiseWindow(a, true);
  Settle();
  EXPECT_TRUE(Only(Event::Type::kFocusLost).empty());
  EXPECT_TRUE(Only(Event::Type::kFocusGained).empty());
  EXPECT_EQ(session_.KeyboardFocus(), "乙");
  EXPECT_EQ(KeysGoTo(), b);
  if (GetParam()) {
    ASSERT_EQ(session_.Activations().size(), 1u);
    EXPECT_FALSE(session_.Activations().back().granted);
    EXPECT_EQ(session_.Activations().back().to, "甲");
  }
}

// A program started by a launcher spends the launcher's token (XDG_ACTIVATION_TOKEN) on its
// first window, and takes it out of the environment, so a program it starts does not take
// the keyboard with it; later activations ask for tokens of their own.
TEST_F(WaylandHostActivationTest, TheLaunchersTokenActivatesTheFirstWindowOnly) {
  host_.reset();
  const std::string token = session_.LaunchToken();
  ASSERT_FALSE(token.empty());
  {
    xvfb::ScopedEnv launched("XDG_ACTIVATION_TOKEN", token.c_str());
    std::string error;
    host_ = WaylandHost::Create(&error);
    ASSERT_NE(host_, nullptr) << error;
    EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr) << "the token is passed on";
  }
  View view;
  const WindowId a = ShowFocusedWindow({100, 100, 300, 200}, "甲", &view);
  host_->RaiseWindow(a, true);
  Settle();
  ASSERT_EQ(session_.Activations().size(), 1u);
  EXPECT_TRUE(session_.Activations()[0].granted);
  EXPECT_EQ(session_.Activations()[0].input, "launch");
  EXPECT_EQ(session_.Activations()[0].to, "甲");
  EXPECT_TRUE(session_.Tokens().empty());
  ShowFocusedWindow({500, 300, 300, 200}, "乙", &view);
  host_->RaiseWindow(a, true);
  Settle();
  ASSERT_EQ(session_.Activations().size(), 2u);
  EXPECT_EQ(session_.Activations()[1].input, "enter");
  EXPECT_EQ(session_.Tokens().size(), 1u);
  EXPECT_EQ(KeysGoTo(), a);
}

// Another client reads or sets the clipboard while the host serves its events.
xvfb::CommandResult RunPumping(WaylandHost* host, std::vector<Event>* seen,
                               const std::vector<std::string>& argv,
                               const std::string& input = "") {
  xvfb::Background program(argv, input, xvfb::ErrorOutput::kCaptured);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!program.Finished() && std::chrono::steady_clock::now() < deadline) {
    Event event;
    if (host->WaitEvent(&event, 20)) seen->push_back(event);
  }
  EXPECT_TRUE(program.Finished()) << argv[0] << " did not finish";
  return program.Finished() ? program.result() : xvfb::CommandResult{};
}

TEST_F(WaylandHostTest, TheClipboardIsSharedWithOtherClientsInUtf8) {
  if (!xvfb::OnPath("wl-paste") || !xvfb::OnPath("wl-copy")) {
    GTEST_SKIP() << "wl-clipboard is not installed (make test installs it)";
  }
  View view;
  ShowFocusedWindow({100, 100, 200, 100}, "剪贴板", &view);
  // The copy comes from a key, as the compositor wants it.
  ASSERT_TRUE(session_.Chord({KEY_LEFTCTRL, KEY_C}));
  PumpFor(100ms);
  const std::string ours = "粤B·12345 查询";
  host_->SetClipboardText(ours);
  EXPECT_TRUE(host_->HasClipboardText());
  EXPECT_EQ(host_->GetClipboardText(), ours);
  xvfb::CommandResult pasted = RunPumping(host_.get(), &seen_, {"wl-paste", "--no-newline"});
  EXPECT_EQ(pasted.output, ours) << pasted.errors;
  // Large: served in pieces as the reader takes them, the program going on meanwhile. A copy
  // of its own key again, in the window again (wl-paste took the keyboard to read): the
  // compositor takes a selection only for newer input.
  ASSERT_TRUE(session_.Click(view.x + 50, view.y + 50, BTN_LEFT));
  ASSERT_TRUE(session_.Chord({KEY_LEFTCTRL, KEY_C}));
  PumpFor(100ms);
  std::string big;
  while (big.size() < (4u << 20)) big += "沪A·" + std::to_string(big.size()) + "\n";
  host_->SetClipboardText(big);
  pasted = RunPumping(host_.get(), &seen_, {"wl-paste", "--no-newline"});
  EXPECT_EQ(pasted.output.size(), big.size());
  EXPECT_TRUE(pasted.output == big) << "the large text came back changed";

  // Theirs: wl-copy owns it and serves it.
  const std::string theirs = "沪A 00001";
  xvfb::Background copier({"wl-copy", "--foreground", theirs}, "", xvfb::ErrorOutput::kCaptured);
  PumpFor(500ms);
  // The compositor tells the window with the keyboard what the clipboard holds.
  ASSERT_TRUE(session_.Click(view.x + 50, view.y + 50, BTN_LEFT));
  ASSERT_TRUE(PumpUntil(
      [&](const Event&) {
        return host_->HasClipboardText() && host_->GetClipboardText() == theirs;
      },
      10s))
      << "the host never saw wl-copy's text: " << host_->GetClipboardText();
}

// Another program's text, from a source of the compositor's own: whole, and as a hostile owner
// serves it, the text again every 0.9 s or again and again as fast as it is read, never its
// end. What is not read whole within the bounds is not pasted and is let go at once (the host
// closes its end of the pipe, which the source's next write meets), the paste never holds
// more than it takes, and the owner is not read again at the next event.
struct ForeignSource {
  const char* name;
  const char* mode;  // the seat's source's
  long count;        // the text is the piece this many times
  const char* piece;
  bool answers;
};
void PrintTo(const ForeignSource& s, std::ostream* os) { *os << s.name; }

class WaylandForeignClipboardTest : public WaylandHostTest,
                                    public ::testing::WithParamInterface<ForeignSource> {
 protected:
  // Takes the host's events until `done` holds; false after `limit`.
  bool PumpWhile(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      Event event;
      if (host_->WaitEvent(&event, 20)) seen_.push_back(event);
    }
    return true;
  }
};

TEST_P(WaylandForeignClipboardTest, IsReadWholeOrNotAtAll) {
  const ForeignSource& s = GetParam();
  View view;
  ShowFocusedWindow({100, 100, 200, 100}, "剪贴板", &view);
  ASSERT_TRUE(session_.Offer(s.mode, s.count, s.piece)) << session_.Log();
  // The compositor tells the window with the keyboard what the clipboard holds.
  ASSERT_TRUE(PumpWhile([&] { return host_->HasClipboardText(); }, 10s))
      << "the host never saw the source's offer";

  const long before_kib = xvfb::ResidentKib(getpid());
  ASSERT_TRUE(xvfb::ResetPeakResident(getpid()));
  const std::string text = host_->GetClipboardText();
  // The paste holds no more than it takes (64 MiB, and what the sanitizers' quarantine keeps
  // of it here), not what the owner would go on sending.
  const long grown_kib = xvfb::PeakResidentKib(getpid()) - before_kib;
  EXPECT_LT(grown_kib, 1024 * 1024) << "the paste took the process " << grown_kib << " KiB larger";
  EXPECT_EQ(session_.Said("asked "), 1);
  if (s.answers) {
    std::string expected;
    for (long i = 0; i < s.count; ++i) expected += s.piece;
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected) << "the text differs from what the source served";
    return;
  }
  EXPECT_TRUE(text.empty()) << "pasted " << text.size() << " bytes";
  EXPECT_TRUE(PumpWhile([&] { return session_.Said("reader gone") > 0; }, 5s))
      << "the host still holds its end of the pipe";
  // Asked again at the next event (the next key, the menu), it is not read again.
  Event event;
  host_->WaitEvent(&event, 10);
  EXPECT_FALSE(host_->HasClipboardText());
  EXPECT_EQ(host_->GetClipboardText(), "");
  EXPECT_EQ(session_.Said("asked "), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, WaylandForeignClipboardTest,
    ::testing::Values(ForeignSource{"Whole", "once", 1, "沪A 00001", true},
                      ForeignSource{"FourMegabytes", "once", 1 << 18, "QQQQQQQQQQQQQQQQ", true},
                      ForeignSource{"TricklingForever", "trickle", 1, "沪A 00001", false},
                      ForeignSource{"SendingWithoutEnd", "endless", 4096, "QQQQQQQQQQQQQQQQ",
                                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Ends, each in a child process: the signal and the exit are the process's ----

// Runs `body` in a child with its standard error in a pipe; the child's status and what it said.
struct ChildEnd {
  bool finished = false;
  int status = 0;
  std::string errors;
};

class WaylandHostEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = WestonSession::Unavailable();
    if (!missing.empty()) GTEST_SKIP() << missing;
    std::string error;
    ASSERT_TRUE(session_.Start(800, 600, &error)) << error;
  }

  // Forks a child that creates the host, shows a window and says so on `ready`, then runs
  // `wait` until it returns the child's exit code.
  pid_t StartChild(int (*wait)(WaylandHost& host, WindowId id)) {
    int ready[2];
    int errors[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(errors), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      close(errors[0]);
      dup2(errors[1], STDERR_FILENO);
      std::string error;
      std::unique_ptr<WaylandHost> host = WaylandHost::Create(&error);
      if (host == nullptr) _exit(10);
      const WindowId id =
          host->CreateWindow(WindowSpec{{10, 10, 200, 100}, "结束", WindowRole::kNormal});
      Surface s(200, 100, kRed);
      const Rect all{0, 0, 200, 100};
      host->ShowWindow(id, true);
      host->Present(id, s.View(), &all, 1);
      Event event;
      for (int i = 0; i < 100 && !host->Mapped(id); ++i) host->WaitEvent(&event, 50);
      // A clipboard owned too, so what serves it meets the end as well.
      host->SetClipboardText("x");
      const char byte = host->Mapped(id) ? 'r' : 'n';
      if (write(ready[1], &byte, 1) != 1) _exit(11);
      _exit(wait(*host, id));
    }
    close(ready[1]);
    close(errors[1]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1) << "the child did not start";
    EXPECT_EQ(byte, 'r') << "the child's window was never mapped";
    close(ready[0]);
    errors_fd_ = errors[0];
    return child;
  }

  ChildEnd Reap(pid_t child) {
    ChildEnd end;
    end.finished = xvfb::ReapChild(child, 15s, &end.status);
    char buffer[512];
    for (ssize_t n; (n = read(errors_fd_, buffer, sizeof buffer)) > 0;) {
      end.errors.append(buffer, static_cast<std::size_t>(n));
    }
    close(errors_fd_);
    return end;
  }

  WestonSession session_;
  int errors_fd_ = -1;
};

// Waits as the platform does: for input or its next timer, drawing between.
enum class WaitStyle { kUntimed, kTimed, kPolling, kDrawing };

template <WaitStyle kStyle>
int WaitUntilTheEnd(WaylandHost& host, WindowId id) {
  Surface s(200, 100, kBlue);
  const Rect all{0, 0, 200, 100};
  Event event;
  for (int i = 0; i < 100000; ++i) {
    event = Event{};
    switch (kStyle) {
      case WaitStyle::kUntimed:
        host.WaitEvent(&event, -1);
        break;
      case WaitStyle::kTimed:
        host.WaitEvent(&event, 100);
        break;
      case WaitStyle::kPolling:
        if (!host.PollEvent(&event)) usleep(10000);
        break;
      case WaitStyle::kDrawing:
        host.WaitEvent(&event, 20);
        host.BeginDrawing(id);
        host.Present(id, s.View(), &all, 1);
        break;
    }
    if (event.type == Event::Type::kHostGone) return 0;
  }
  return 13;
}

struct EndCase {
  const char* name;
  int (*wait)(WaylandHost&, WindowId);
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
const EndCase kWaits[] = {{"Untimed", WaitUntilTheEnd<WaitStyle::kUntimed>},
                          {"Timed", WaitUntilTheEnd<WaitStyle::kTimed>},
                          {"Polling", WaitUntilTheEnd<WaitStyle::kPolling>},
                          {"Drawing", WaitUntilTheEnd<WaitStyle::kDrawing>}};

class WaylandHostEndsTest : public WaylandHostEndTest,
                            public ::testing::WithParamInterface<EndCase> {};
INSTANTIATE_TEST_SUITE_P(Waits, WaylandHostEndsTest, ::testing::ValuesIn(kWaits),
                         [](const auto& info) { return std::string(info.param.name); });

// SIGTERM (a session ending) is the end of the host, reported as such so the program ends in
// order, also while the compositor has stopped and answers nothing.
TEST_P(WaylandHostEndsTest, SigtermIsReportedAsTheEndEvenWithTheCompositorStopped) {
  const pid_t child = StartChild(GetParam().wait);
  std::this_thread::sleep_for(200ms);
  session_.Freeze();
  std::this_thread::sleep_for(500ms);
  ASSERT_EQ(kill(child, SIGTERM), 0);
  const ChildEnd end = Reap(child);
  session_.Thaw();
  ASSERT_TRUE(end.finished) << "the host went on waiting after SIGTERM";
  ASSERT_TRUE(WIFEXITED(end.status)) << "the process died of signal " << WTERMSIG(end.status);
  EXPECT_EQ(WEXITSTATUS(end.status), 0) << end.errors;
  EXPECT_EQ(end.errors, "");
}

// A compositor that dies ends the process at once with -1 after one line, whatever it was
// doing: no crash, no hang, no return into the program.
TEST_P(WaylandHostEndsTest, ACompositorThatDiesEndsTheProcessWithOneLineAndMinusOne) {
  const pid_t child = StartChild(GetParam().wait);
  std::this_thread::sleep_for(300ms);
  session_.Kill();
  const ChildEnd end = Reap(child);
  ASSERT_TRUE(end.finished) << "the program hung";
  ASSERT_TRUE(WIFEXITED(end.status)) << "the program died of signal " << WTERMSIG(end.status);
  EXPECT_EQ(WEXITSTATUS(end.status), 255);
  EXPECT_EQ(std::count(end.errors.begin(), end.errors.end(), '\n'), 1) << end.errors;
  EXPECT_NE(end.errors.find("connection to the Wayland display was lost"), std::string::npos)
      << end.errors;
}

TEST_F(WaylandHostEndTest, ACompositorThatDoesNotAnswerIsNoDisplay) {
  session_.Freeze();
  std::string error;
  std::unique_ptr<WaylandHost> host = WaylandHost::Create(&error);
  session_.Thaw();
  EXPECT_EQ(host, nullptr);
  EXPECT_NE(error.find("did not answer"), std::string::npos) << error;
}

TEST(WaylandHostStartTest, WithoutACompositorCreateSaysWhatToDo) {
  const struct {
    const char* name;
    const char* wayland_display;  // null: unset
    const char* runtime_dir;
    const char* says;
  } cases[] = {
      {"nothing named", nullptr, "/tmp", "WAYLAND_DISPLAY is not set"},
      {"no runtime folder", "wayland-0", nullptr, "XDG_RUNTIME_DIR"},
      {"nobody listening", "varnelo-nobody-here", "/tmp", "no compositor answers"},
  };
  xvfb::ScopedEnv socket("WAYLAND_SOCKET", nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    xvfb::ScopedEnv display("WAYLAND_DISPLAY", c.wayland_display);
    xvfb::ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime_dir);
    std::string error;
    EXPECT_EQ(WaylandHost::Create(&error), nullptr);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find("DISPLAY"), std::string::npos) << "says what to do: " << error;
  }
}

}  // namespace
}  // namespace host
