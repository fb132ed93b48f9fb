// The headless host's windows on their own: bookkeeping, stacking and focus, presented
// pixels and the present log, the composed screen, icons and hit tests.

#include "host/headless/headless_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

// Creates windows on a HeadlessHost, changes them and reads the outcome back through its queries
// and captures. A Surface plays the program's pixel buffer: Present copies rectangles of it into
// the host, and CaptureWindow and CaptureScreen read that copy, so drawing on a Surface shows
// nothing until it is presented. CaptureScreen leaves out hidden windows, while CaptureWindow
// reads them too. Pixels are 0xAARRGGBB, but ColorRefAt returns 0x00BBGGRR.
constexpr std::uint32_t kDesktop = 0xFF3A6EA5;
// Expected wherever a window has no presented pixels, whether nothing was ever presented or a new
// surface size discarded them.
constexpr std::uint32_t kUnpainted = 0xFF000000;

// A surface the platform would own: one colour, a given size.
struct Surface {
  Surface(int w, int h, std::uint32_t colour) : width(w), height(h), pixels(w * h, colour) {}
  // The view points into pixels and owns nothing, so the Surface must outlive the call that uses
  // it. The last field is the row length in bytes: 8 pixels make 32.
  PixelsView View() const { return PixelsView{pixels.data(), width, height, width * 4}; }
  // Does no clipping: the rectangle must lie wholly inside the surface.
  void Fill(const Rect& r, std::uint32_t colour) {
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) pixels[y * width + x] = colour;
  }
  int width;
  int height;
  std::vector<std::uint32_t> pixels;
};

// Leaves the window hidden; a test that needs it on screen must call ShowWindow.
WindowId MakeWindow(HeadlessHost& host, Rect bounds, WindowRole role = WindowRole::kNormal) {
  return host.CreateWindow(WindowSpec{bounds, "窗口", role});
}

// Adds one entry to the present log. Callers may pass a temporary Surface, because the host keeps
// its own copy of the pixels.
void PresentAll(HeadlessHost& host, WindowId id, const Surface& s) {
  Rect all{0, 0, s.width, s.height};
  host.Present(id, s.View(), &all, 1);
}

// Appends to windows without clearing it, so pass an empty vector if its indexes are to match
// those of the returned types.
std::vector<Event::Type> DrainTypes(HeadlessHost& host, std::vector<WindowId>* windows) {
  std::vector<Event::Type> types;
  Event event;
  while (host.PollEvent(&event)) {
    types.push_back(event.type);
    windows->push_back(event.window);
  }
  return types;
}

TEST(HeadlessWindows, StartHiddenWithTheirSpecAndKeepBookkeeping) {
  HeadlessHost host(640, 480);
  EXPECT_EQ(host.ScreenWidth(), 640);
  EXPECT_EQ(host.ScreenHeight(), 480);
  WindowId id = MakeWindow(host, {-44, 33, 728, 413}, WindowRole::kPopup);
  // Id 0 stands for no window, as in FocusedWindow, so a real window must never get it.
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(host.HasWindow(id));
  WindowInfo info = host.Info(id);
  EXPECT_EQ(info.bounds.x, -44);
  EXPECT_EQ(info.bounds.width, 728);
  EXPECT_EQ(info.title, "窗口");
  EXPECT_EQ(info.role, WindowRole::kPopup);
  EXPECT_FALSE(info.visible);
  EXPECT_FALSE(info.focused);

  host.SetWindowBounds(id, {1, 2, 3, 4});
  host.SetWindowTitle(id, "详情");
  host.ShowWindow(id, true);
  // info is a copy taken before the changes and has to be fetched again.
  info = host.Info(id);
  EXPECT_EQ(info.bounds.y, 2);
  EXPECT_EQ(info.bounds.height, 4);
  EXPECT_EQ(info.title, "详情");
  EXPECT_TRUE(info.visible);

  host.DestroyWindow(id);
  EXPECT_FALSE(host.HasWindow(id));
  EXPECT_TRUE(host.Stacking().empty());
  EXPECT_EQ(host.Info(id).title, "");
  // Calls on a window that is gone are ignored.
  host.ShowWindow(id, true);
  host.RaiseWindow(id, true);
  host.Present(id, Surface(1, 1, 0).View(), nullptr, 0);
  EXPECT_EQ(host.FocusedWindow(), 0u);
  EXPECT_EQ(host.CaptureWindow(id).width, 0);
  EXPECT_TRUE(host.PresentedRects(id).empty());
}

TEST(HeadlessWindows, StackingFollowsCreationRaisingAndRestacking) {
  HeadlessHost host;
  WindowId a = MakeWindow(host, {0, 0, 10, 10});
  WindowId b = MakeWindow(host, {0, 0, 10, 10});
  WindowId c = MakeWindow(host, {0, 0, 10, 10});
  // The list runs from the topmost window down, and a new window goes on top.
  EXPECT_EQ(host.Stacking(), (std::vector<WindowId>{c, b, a}));
  // The second argument asks for the focus; with false only the stacking changes.
  host.RaiseWindow(a, false);
  EXPECT_EQ(host.Stacking(), (std::vector<WindowId>{a, c, b}));
  EXPECT_EQ(host.FocusedWindow(), 0u);
  const WindowId order[] = {b, 999, b, a};  // unknown and repeated ids are ignored
  host.SetStacking(order, 4);
  // c, left out, stays beneath the listed windows.
  EXPECT_EQ(host.Stacking(), (std::vector<WindowId>{b, a, c}));
  // A null list is ignored even though the count is 3.
  host.SetStacking(nullptr, 3);
  EXPECT_EQ(host.Stacking(), (std::vector<WindowId>{b, a, c}));
}

TEST(HeadlessWindows, FocusMovesLikeAWindowManagersAndReportsLossBeforeGain) {
  HeadlessHost host;
  WindowId a = MakeWindow(host, {0, 0, 10, 10});
  WindowId b = MakeWindow(host, {0, 0, 10, 10});
  host.ShowWindow(a, true);
  host.ShowWindow(b, true);
  // Showing a window did not focus it; this call queues the first focus event.
  host.RaiseWindow(a, true);
  host.RaiseWindow(a, true);  // already focused: nothing new
  host.RaiseWindow(b, true);
  EXPECT_TRUE(host.Info(b).focused);
  EXPECT_FALSE(host.Info(a).focused);
  host.ShowWindow(b, false);  // hiding the focused window leaves nobody focused
  EXPECT_EQ(host.FocusedWindow(), 0u);
  host.RaiseWindow(a, true);
  WindowId menu = MakeWindow(host, {0, 0, 10, 10}, WindowRole::kPopup);
  host.ShowWindow(menu, true);
  host.RaiseWindow(menu, true);  // a popup is raised but the focus stays
  EXPECT_EQ(host.Stacking().front(), menu);
  EXPECT_EQ(host.FocusedWindow(), a);
  host.DestroyWindow(a);  // its queued events go with it
  EXPECT_EQ(host.FocusedWindow(), 0u);

  std::vector<WindowId> windows;
  // Before a was destroyed the sequence was a gained, a lost, b gained, b lost, a gained. Dropping
  // a's events leaves the two of b.
  std::vector<Event::Type> types = DrainTypes(host, &windows);
  using T = Event::Type;
  // a's gain and loss went with it; b's gain and its loss on hiding remain.
  EXPECT_EQ(types, (std::vector<T>{T::kFocusGained, T::kFocusLost}));
  EXPECT_EQ(windows, (std::vector<WindowId>{b, b}));
}

TEST(HeadlessPresent, CopiesOnlyTheChangedRectanglesAndLogsThem) {
  HeadlessHost host;
  WindowId id = MakeWindow(host, {0, 0, 8, 6});
  Surface s(8, 6, 0xFF112233);
  PresentAll(host, id, s);
  // The whole surface changes but only parts are presented, so any pixel copied outside the
  // rectangles shows up below.
  s.Fill({0, 0, 8, 6}, 0x00445566);  // alpha is not shown: the host keeps it opaque
  const Rect changed[] = {{1, 1, 2, 2}, {6, 4, 5, 5}};  // the second one reaches past the edge
  host.Present(id, s.View(), changed, 2);

  Image kept = host.CaptureWindow(id);
  ASSERT_EQ(kept.width, 8);
  ASSERT_EQ(kept.height, 6);
  EXPECT_EQ(kept.At(0, 0), 0xFF112233u);
  EXPECT_EQ(kept.At(1, 1), 0xFF445566u);
  EXPECT_EQ(kept.At(2, 2), 0xFF445566u);
  EXPECT_EQ(kept.At(3, 3), 0xFF112233u);
  // The second rectangle is clipped to columns 6 and 7 and rows 4 and 5; (5, 5) lies just to its
  // left and keeps the old colour.
  EXPECT_EQ(kept.At(7, 5), 0xFF445566u);
  EXPECT_EQ(kept.At(5, 5), 0xFF112233u);
  // Red and blue change places and alpha is dropped: 0xFF445566 becomes 0x00665544.
  EXPECT_EQ(kept.ColorRefAt(1, 1), 0x00665544u);

  const std::vector<Rect>& log = host.PresentedRects(id);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].width, 8);
  EXPECT_EQ(log[2].x, 6);
  // The log keeps the rectangle as passed: width 5, although only two columns fit in the surface.
  EXPECT_EQ(log[2].width, 5);
  host.ResetPresentLog();
  EXPECT_TRUE(host.PresentedRects(id).empty());
}

TEST(HeadlessPresent, ANewSurfaceSizeForgetsWhatWasShown) {
  HeadlessHost host;
  WindowId id = MakeWindow(host, {0, 0, 4, 4});
  // A window has a picture of its own size even before its first Present.
  EXPECT_EQ(host.CaptureWindow(id).At(3, 3), kUnpainted);  // never presented
  PresentAll(host, id, Surface(4, 4, 0xFFFFFFFF));
  host.SetWindowBounds(id, {0, 0, 6, 6});
  Surface bigger(6, 6, 0xFF00FF00);
  const Rect part{0, 0, 2, 2};
  host.Present(id, bigger.View(), &part, 1);
  Image kept = host.CaptureWindow(id);
  ASSERT_EQ(kept.width, 6);
  EXPECT_EQ(kept.At(1, 1), 0xFF00FF00u);
  // (3, 3) was white in the old 4x4 surface and lies outside the 2x2 part just presented, so white
  // here would mean stale pixels survived.
  EXPECT_EQ(kept.At(3, 3), kUnpainted);
}

TEST(HeadlessCapture, ComposesVisibleWindowsInStackingOrderOverTheDesktop) {
  HeadlessHost host(100, 80);
  // Covers columns and rows -10 to 39, so it overlaps high from 30 to 39.
  WindowId low = MakeWindow(host, {-10, -10, 50, 50});
  WindowId high = MakeWindow(host, {30, 30, 100, 100});  // runs off the screen
  WindowId hidden = MakeWindow(host, {0, 0, 100, 80});
  WindowId unpainted = MakeWindow(host, {90, 0, 5, 5});
  PresentAll(host, low, Surface(50, 50, 0xFFFF0000));
  PresentAll(host, high, Surface(100, 100, 0xFF0000FF));
  PresentAll(host, hidden, Surface(100, 80, 0xFFFFFFFF));
  host.ShowWindow(low, true);
  host.ShowWindow(high, true);
  host.ShowWindow(unpainted, true);
  // hidden sits above high and spans the screen; it would turn nearly everything white if the
  // capture ignored visibility.
  const WindowId order[] = {unpainted, hidden, high, low};
  host.SetStacking(order, 4);

  Image screen = host.CaptureScreen();
  ASSERT_EQ(screen.width, 100);
  ASSERT_EQ(screen.height, 80);
  EXPECT_EQ(screen.ColorRefAt(50, 5), 0x00A56E3Au);  // RGB(58, 110, 165)
  EXPECT_EQ(screen.At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(screen.At(39, 39), 0xFF0000FFu);  // high covers low
  EXPECT_EQ(screen.At(29, 29), 0xFFFF0000u);
  EXPECT_EQ(screen.At(99, 79), 0xFF0000FFu);
  // Shown but never presented, the window still covers the desktop, in opaque black.
  EXPECT_EQ(screen.At(92, 2), kUnpainted);
  EXPECT_EQ(screen.At(45, 10), kDesktop);

  host.RaiseWindow(low, false);
  EXPECT_EQ(host.CaptureScreen().At(39, 39), 0xFFFF0000u);
  // A window shrunk since its last Present shows only what its bounds hold.
  host.SetWindowBounds(low, {-10, -10, 20, 20});
  screen = host.CaptureScreen();
  // The shrunk window ends before -10 + 20 = 10, so (9, 9) is its last pixel and (10, 10) is
  // desktop again.
  EXPECT_EQ(screen.At(9, 9), 0xFFFF0000u);
  EXPECT_EQ(screen.At(10, 10), kDesktop);
  host.SetScreenSize(40, 30);
  EXPECT_EQ(host.CaptureScreen().width, 40);
}

TEST(HeadlessWindows, IconsHitTestsAndInputState) {
  HeadlessHost host;
  WindowId id = MakeWindow(host, {0, 0, 100, 100});
  Surface big(32, 32, 0x80400000);  // premultiplied, half transparent
  // The empty view means no small icon, which reads back as a picture of width 0.
  host.SetWindowIcons(id, big.View(), PixelsView{});
  Image icon = host.WindowIcon(id, true);
  ASSERT_EQ(icon.width, 32);
  // An icon keeps its alpha, unlike presented pixels, which are made opaque.
  EXPECT_EQ(icon.At(5, 5), 0x80400000u);
  EXPECT_EQ(host.WindowIcon(id, false).width, 0);

  // Without a hit test of its own, a window answers kClient.
  EXPECT_EQ(host.HitTest(id, 5, 5), HitArea::kClient);
  struct Seen {
    WindowId id = 0;
    int x = 0;
  } seen;
  // The lambda captures nothing; its state travels through the context pointer, so seen must live
  // as long as the hit test can be called.
  host.SetHitTest(
      id,
      [](WindowId w, int x, int y, void* context) {
        auto* s = static_cast<Seen*>(context);
        s->id = w;
        s->x = x;
        return y < 19 ? HitArea::kCaption : HitArea::kClient;
      },
      &seen);
  EXPECT_EQ(host.HitTest(id, 7, 3), HitArea::kCaption);
  EXPECT_EQ(seen.id, id);
  EXPECT_EQ(seen.x, 7);
  EXPECT_EQ(host.HitTest(id, 7, 30), HitArea::kClient);

  host.StartTextInput({120, 112, 1, 14});
  EXPECT_TRUE(host.TextInputActive());
  EXPECT_EQ(host.TextInputRect().x, 120);
  host.StopTextInput();
  EXPECT_FALSE(host.TextInputActive());
  host.SetCursor(CursorShape::kIBeam);
  EXPECT_EQ(host.Cursor(), CursorShape::kIBeam);
  host.SetMouseCapture(true);
  EXPECT_TRUE(host.MouseCaptured());
  EXPECT_FALSE(host.HasClipboardText());
  host.SetClipboardText("粤B·12345");
  EXPECT_TRUE(host.HasClipboardText());
  EXPECT_EQ(host.GetClipboardText(), "粤B·12345");
}

}  // namespace
}  // namespace host
