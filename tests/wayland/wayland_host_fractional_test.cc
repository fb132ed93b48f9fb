// The Wayland host in this process on a compositor that prefers a fractional scale (weston's
// headless backend with the tests' module offering wp_fractional_scale_v1 and text-input-v3):
// the scale is the window's DPI, and a change of it a DPI change; each buffer is the logical
// size times the scale as the protocol rounds it, holding every pixel the platform drew, with
// a viewport of the logical size; pointer positions, menus and the caret given to the input
// method are measured at the scale the window is shown at.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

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

namespace host {
namespace {

using namespace std::chrono_literals;
using wayland_test::View;
using wayland_test::WestonSession;

constexpr std::uint32_t kGrey = 0xFFD4D0C8, kGreen = 0xFF00FF00;

// A picture whose every pixel differs from its neighbours, so a pixel moved, lost or
// stretched shows.
std::uint32_t Pattern(int x, int y) {
  return 0xFF000000u | static_cast<std::uint32_t>((x * 7 + y * 131) & 0xFFFFFF);
}

class WaylandHostFractionalTest : public WaylandHostFixture {
 protected:
  void SetUp() override {
    options_.fractional_scale = 180;
    options_.text_input = true;
    WaylandHostFixture::SetUp();
  }

  bool DpiChangedFor(WindowId id) {
    return PumpUntil(
        [id](const Event& e) { return e.type == Event::Type::kDpiChanged && e.window == id; });
  }

  // Draws the window as the platform does at its scale: a frame of this size lent by the host,
  // filled by `paint`, and presented whole.
  void Draw(WindowId id, int width, int height,
            const std::function<std::uint32_t(int, int)>& paint) {
    FrameBuffer frame = host_->ProvideFrame(id, width, height);
    ASSERT_NE(frame.pixels, nullptr);
    for (int y = 0; y < height; ++y) {
      std::uint32_t* row = frame.pixels + static_cast<size_t>(y) * (frame.stride_bytes / 4);
      for (int x = 0; x < width; ++x) row[x] = paint(x, y);
    }
    const Rect all{0, 0, width, height};
    host_->Present(id, PixelsView{frame.pixels, width, height, frame.stride_bytes}, &all, 1);
  }

  // A toplevel shown at the compositor's scale: drawn first at the host's guess (the scale
  // the compositor preferred last, else the output's), told the scale once it is on the
  // screen (a DPI change where the guess was another), and drawn again at this size.
  WindowId ShowScaled(const Rect& bounds, const std::string& title, int dpi,
                      const std::function<std::uint32_t(int, int)>& paint) {
    const WindowId id = host_->CreateWindow(WindowSpec{bounds, title, WindowRole::kNormal});
    host_->ShowWindow(id, true);
    Draw(id, bounds.width, bounds.height, paint);
    EXPECT_TRUE(PumpUntil([&](const Event&) { return host_->Mapped(id); }))
        << "the compositor never mapped " << title;
    EXPECT_TRUE(host_->Roundtrip(WaylandHost::kReplyTimeoutMs));
    EXPECT_EQ(host_->Dpi(id), dpi) << "the compositor's scale never reached " << title;
    host_->SetWindowBounds(id, bounds);
    Draw(id, bounds.width, bounds.height, paint);
    return id;
  }

  // Waits until the compositor shows a buffer of this width for the window.
  bool WaitForBuffer(const std::string& title, int width, WestonSession::Buffer* buffer) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
      PumpFor(50ms);
      if (session_.LastBuffer(title, buffer) && buffer->width == width) return true;
    }
    return false;
  }
};

// Sizes the platform may draw at each scale, and what the protocol makes of them: the
// logical size is the smallest whose buffer (logical times scale, a half rounded up) holds
// every pixel.
struct SizeCase {
  int scale120;
  int dpi;
  int width, height;                  // what the platform drew
  int logical_width, logical_height;  // the viewport's destination
  int buffer_width, buffer_height;
};

TEST_F(WaylandHostFractionalTest, EachBufferIsTheLogicalSizeTimesTheScaleHoldingEveryPixel) {
  const SizeCase cases[] = {
      {180, 144, 1092, 620, 728, 413, 1092, 620},  // 150 %: the main window's size
      {180, 144, 1003, 600, 669, 400, 1004, 600},  // a pixel over: 668.67 logical
      {150, 120, 1002, 500, 802, 400, 1003, 500},  // 125 %
      {210, 168, 1000, 700, 572, 400, 1001, 700},  // 175 %
      {120, 96, 333, 222, 333, 222, 333, 222},     // 100 %: the buffer as drawn
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale120) + ": " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    ASSERT_TRUE(session_.PreferScale(c.scale120));
    const std::string title = "比例" + std::to_string(c.width);
    const WindowId id = ShowScaled({100, 80, c.width, c.height}, title, c.dpi, Pattern);
    WestonSession::Buffer buffer;
    ASSERT_TRUE(WaitForBuffer(title, c.buffer_width, &buffer))
        << "the compositor shows a buffer " << buffer.width << " wide";
    EXPECT_EQ(buffer.height, c.buffer_height);
    EXPECT_EQ(buffer.destination_width, c.logical_width);
    EXPECT_EQ(buffer.destination_height, c.logical_height);
    EXPECT_EQ(buffer.buffer_scale, 1) << "a fractional scale leaves the buffer scale at 1";
    View view;
    ASSERT_TRUE(session_.WaitForView(title, &view, 5s));
    EXPECT_EQ(view.width, c.logical_width);
    EXPECT_EQ(view.height, c.logical_height);
    // Every pixel where the platform drew it; beyond, the edge repeated.
    int wrong = 0;
    for (int y = 0; y < buffer.height; ++y) {
      for (int x = 0; x < buffer.width; ++x) {
        const std::uint32_t expected = Pattern(std::min(x, c.width - 1), std::min(y, c.height - 1));
        if (buffer.pixels.At(x, y) != expected && wrong++ < 5) {
          ADD_FAILURE() << "pixel " << x << "," << y;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    host_->DestroyWindow(id);
    PumpFor(50ms);
  }
}

// A change of the preferred scale while the window is up is a DPI change for it, and the
// buffer the platform draws after it is shown at the new scale, at the same logical size.
TEST_F(WaylandHostFractionalTest, AChangeOfScaleIsADpiChangeAndTheNextBufferIsAtTheNewScale) {
  const WindowId id = ShowScaled({100, 80, 900, 600}, "变", 144, Pattern);
  const struct {
    int scale120, dpi, width, height;
  } steps[] = {
      {150, 120, 750, 500}, {210, 168, 1050, 700}, {120, 96, 600, 400}, {180, 144, 900, 600}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.scale120);
    seen_.clear();
    ASSERT_TRUE(session_.PreferScale(step.scale120));
    ASSERT_TRUE(DpiChangedFor(id));
    EXPECT_EQ(host_->Dpi(id), step.dpi);
    host_->SetWindowBounds(id, {100, 80, step.width, step.height});
    Draw(id, step.width, step.height, Pattern);
    WestonSession::Buffer buffer;
    ASSERT_TRUE(WaitForBuffer("变", step.width, &buffer));
    EXPECT_EQ(buffer.height, step.height);
    EXPECT_EQ(buffer.destination_width, 600);
    EXPECT_EQ(buffer.destination_height, 400);
  }
  // The same scale again is no change.
  seen_.clear();
  ASSERT_TRUE(session_.PreferScale(180));
  PumpFor(200ms);
  EXPECT_TRUE(Only(Event::Type::kDpiChanged).empty());
}

// The compositor's pointer positions are in logical units: the platform hears them in its
// pixels at the window's scale, from the window's corner as the platform has it.
TEST_F(WaylandHostFractionalTest, PointerPositionsAreThePlatformsPixelsAtTheScale) {
  const Rect bounds{100, 80, 600, 450};
  const WindowId id = ShowScaled(bounds, "指针", 144, [](int, int) { return kGrey; });
  View view;
  ASSERT_TRUE(session_.WaitForView("指针", &view, 5s));
  ASSERT_TRUE(PumpUntil(
      [id](const Event& e) { return e.type == Event::Type::kFocusGained && e.window == id; }));
  const struct {
    int x, y;  // logical, from the window's corner
  } clicks[] = {{0, 0}, {100, 60}, {399, 299}};
  for (const auto& click : clicks) {
    seen_.clear();
    ASSERT_TRUE(session_.Click(view.x + click.x, view.y + click.y, BTN_LEFT));
    ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kMouseUp; }));
    const std::vector<Event> downs = Only(Event::Type::kMouseDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].window, id);
    EXPECT_EQ(downs[0].x, bounds.x + click.x * 3 / 2) << click.x;
    EXPECT_EQ(downs[0].y, bounds.y + click.y * 3 / 2) << click.y;
  }
}

// A menu stands at the platform's offset from its owner in the owner's logical units, is
// drawn at the owner's scale, and a click in it lands in the platform's pixels of it.
TEST_F(WaylandHostFractionalTest, AMenuStandsAtItsOffsetInLogicalUnitsAndIsDrawnAtTheScale) {
  const Rect main_bounds{300, 200, 600, 450};
  const WindowId main = ShowScaled(main_bounds, "主窗口", 144, [](int, int) { return kGrey; });
  View main_view;
  ASSERT_TRUE(session_.WaitForView("主窗口", &main_view, 5s));
  ASSERT_TRUE(PumpUntil(
      [main](const Event& e) { return e.type == Event::Type::kFocusGained && e.window == main; }));
  ASSERT_TRUE(session_.Click(main_view.x + 100, main_view.y + 60, BTN_RIGHT));
  PumpFor(100ms);
  // 150 x 90 pixels from the owner's corner: 100 x 60 logical.
  const Rect menu_bounds{450, 290, 180, 120};
  WindowSpec desc{menu_bounds, "", WindowRole::kPopup};
  desc.owner = main;
  const WindowId menu = host_->CreateWindow(desc);
  EXPECT_EQ(host_->Dpi(menu), 144) << "a menu starts at its owner's scale";
  host_->ShowWindow(menu, true);
  Draw(menu, 180, 120, [](int, int) { return kGreen; });
  ASSERT_TRUE(PumpUntil([&](const Event&) { return host_->Mapped(menu); }));
  EXPECT_TRUE(host_->ShownAsPopup(menu));
  for (const Event& e : Only(Event::Type::kDpiChanged)) {
    EXPECT_NE(e.window, menu) << "the menu's scale is its owner's";
  }
  WestonSession::Buffer buffer;
  ASSERT_TRUE(WaitForBuffer("", 180, &buffer));
  EXPECT_EQ(buffer.height, 120);
  EXPECT_EQ(buffer.destination_width, 120);
  EXPECT_EQ(buffer.destination_height, 80);
  // On the screen (at the output's 1x, the menu's pixels shrunk to its logical size), the
  // menu's colour begins at the offset; the pointer's sprite is away from both windows.
  ASSERT_TRUE(session_.MovePointer(main_view.x > 960 ? 20 : 1900, 1060));
  std::string error;
  Image shot;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  do {
    PumpFor(50ms);
    shot = session_.Screenshot(&error);
    ASSERT_GT(shot.width, 0) << error;
  } while (shot.At(main_view.x + 160, main_view.y + 100) != kGreen &&
           std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(shot.At(main_view.x + 101, main_view.y + 61), kGreen);
  EXPECT_EQ(shot.At(main_view.x + 218, main_view.y + 138), kGreen);
  EXPECT_EQ(shot.At(main_view.x + 98, main_view.y + 58), kGrey);
  EXPECT_EQ(shot.At(main_view.x + 222, main_view.y + 142), kGrey);
  seen_.clear();
  ASSERT_TRUE(session_.Click(main_view.x + 110, main_view.y + 70, BTN_LEFT));
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kMouseUp; }));
  const std::vector<Event> downs = Only(Event::Type::kMouseDown);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].window, menu);
  EXPECT_EQ(downs[0].x, 465);
  EXPECT_EQ(downs[0].y, 305);
}

// The caret rectangle the input method is given is in the surface's logical units at the
// scale the window is shown at, also when the caret moves for a new scale before the window
// has been drawn at it.
TEST_F(WaylandHostFractionalTest, TheCaretGivenToTheInputMethodIsInLogicalUnits) {
  const Rect bounds{100, 80, 600, 450};
  const WindowId id = ShowScaled(bounds, "光标", 144, [](int, int) { return kGrey; });
  ASSERT_TRUE(PumpUntil(
      [id](const Event& e) { return e.type == Event::Type::kFocusGained && e.window == id; }));
  auto wait_for_caret = [&](const WestonSession::TextInput& expected) {
    WestonSession::TextInput got;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
      PumpFor(50ms);
      if (session_.LastTextInput(&got) && got.enabled && got.x == expected.x &&
          got.y == expected.y && got.width == expected.width && got.height == expected.height) {
        return;
      }
    }
    ADD_FAILURE() << "the input method has the caret at " << got.x << "," << got.y << " "
                  << got.width << "x" << got.height << (got.enabled ? "" : ", disabled");
  };
  // At 150 %: 150, 90 pixels in, 3 x 30.
  host_->StartTextInput({bounds.x + 150, bounds.y + 90, 3, 30});
  wait_for_caret({true, 100, 60, 2, 20});

  // To 200 %: the platform lays the window out again and moves the caret first, then draws.
  seen_.clear();
  ASSERT_TRUE(session_.PreferScale(240));
  ASSERT_TRUE(DpiChangedFor(id));
  EXPECT_EQ(host_->Dpi(id), 192);
  const Rect doubled{100, 80, 800, 600};
  host_->SetWindowBounds(id, doubled);
  host_->StartTextInput({doubled.x + 200, doubled.y + 120, 4, 40});
  Draw(id, doubled.width, doubled.height, [](int, int) { return kGrey; });
  wait_for_caret({true, 100, 60, 2, 20});

  host_->StopTextInput();
  WestonSession::TextInput got;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  do {
    PumpFor(50ms);
    ASSERT_TRUE(session_.LastTextInput(&got));
  } while (got.enabled && std::chrono::steady_clock::now() < deadline);
  EXPECT_FALSE(got.enabled) << "text input stayed on after the field lost the focus";
}

}  // namespace
}  // namespace host
