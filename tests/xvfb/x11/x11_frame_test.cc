// The frames the X11 host lends the platform (ProvideFrame), on a server with MIT-SHM and on
// one without: what is drawn in the lent memory is what the server shows, with no copy kept
// elsewhere; a frame drawn again while the server has not yet read the last one shows what
// was presented, never the later drawing; a resize keeps the old frame until it has been
// copied from; a segment the server stops reading turns into PutImage from the same memory;
// and the platform itself, drawing into those frames, puts on the screen exactly what the
// headless host draws. On screens of depth 15, 16 and 30 no frame is lent: the platform's own
// surface is converted as it is presented, each channel at the nearest level the screen holds,
// only the rectangles said to have changed (of any width, in rows padded as the server pads
// them), in pieces where one request cannot carry them, and exposures are served from what was
// converted.

#include <gtest/gtest.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/x11/x11_host.h"
#include "win32/platform.h"
#include "win32/win32.h"
#include "xvfb/x11/other_client.h"
#include "xvfb/x11/x11_host_fixture.h"

namespace host {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr std::uint32_t kYellow = 0xFFFFFF00;

void Fill(const FrameBuffer& frame, const Rect& r, std::uint32_t colour) {
  for (int y = r.y; y < r.y + r.height; ++y) {
    auto* row =
        reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(frame.pixels) +
                                         static_cast<std::ptrdiff_t>(y) * frame.stride_bytes);
    for (int x = r.x; x < r.x + r.width; ++x) row[x] = colour;
  }
}

PixelsView ViewOf(const FrameBuffer& frame, int width, int height) {
  return PixelsView{frame.pixels, width, height, frame.stride_bytes};
}

// How many pixels of the screen's rectangle are not `colour` (the alpha byte aside).
int Unlike(const Image& screen, const Rect& r, std::uint32_t colour) {
  int n = 0;
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      if ((screen.At(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF)) ++n;
    }
  }
  return n;
}

struct ServerKind {
  const char* name;
  bool shared_memory;
};
void PrintTo(const ServerKind& k, std::ostream* os) { *os << k.name; }

class X11FrameTest : public xvfb::X11HostFixture, public ::testing::WithParamInterface<ServerKind> {
 protected:
  void SetUp() override {
    std::vector<std::string> args;
    if (!GetParam().shared_memory) args = {"-extension", "MIT-SHM"};
    StartDisplay(1024, 768, args);
  }
  void TearDown() override {
    PlatformShutdown();
    X11HostFixture::TearDown();
  }

  // A window shown at `bounds` with its lent frame filled with `colour` and presented.
  WindowId ShowLent(const Rect& bounds, std::uint32_t colour, FrameBuffer* frame) {
    WindowId id = host_->CreateWindow(WindowSpec{bounds, "帧", WindowRole::kNormal});
    EXPECT_NE(id, 0u);
    *frame = host_->ProvideFrame(id, bounds.width, bounds.height);
    EXPECT_NE(frame->pixels, nullptr);
    if (frame->pixels == nullptr) return id;
    Fill(*frame, {0, 0, bounds.width, bounds.height}, colour);
    host_->ShowWindow(id, true);
    const Rect all{0, 0, bounds.width, bounds.height};
    host_->Present(id, ViewOf(*frame, bounds.width, bounds.height), &all, 1);
    return id;
  }
};

TEST_P(X11FrameTest, WhatIsDrawnInTheLentFrameIsWhatTheServerShows) {
  const Rect bounds{100, 80, 200, 150};
  FrameBuffer frame;
  WindowId id = ShowLent(bounds, kRed, &frame);
  ASSERT_NE(frame.pixels, nullptr);
  EXPECT_EQ(frame.stride_bytes, 200 * 4);
  EXPECT_EQ(host_->FramePixelsOf(id), frame.pixels) << "the lent memory is the frame itself";
  EXPECT_EQ(host_->SharedMemoryFrames(), GetParam().shared_memory);
  EXPECT_EQ(host_->FrameSegmentOf(id) != 0, GetParam().shared_memory);
  PumpFor(150ms);
  EXPECT_EQ(Unlike(Screenshot(), bounds, kRed), 0);

  // One rectangle drawn and said to have changed; the rest of the frame is left as it was.
  host_->BeginDrawing(id);
  Fill(frame, {10, 20, 30, 40}, kBlue);
  const Rect changed{10, 20, 30, 40};
  host_->Present(id, ViewOf(frame, 200, 150), &changed, 1);
  PumpFor(100ms);
  Image screen = Screenshot();
  EXPECT_EQ(Unlike(screen, {110, 100, 30, 40}, kBlue), 0);
  EXPECT_EQ(Unlike(screen, {150, 80, 150, 150}, kRed), 0);
  EXPECT_EQ(host_->FramePixelsOf(id), frame.pixels);

  // Covered and uncovered: the exposure is served from the same memory.
  FrameBuffer cover_frame;
  WindowId cover = ShowLent({50, 50, 400, 300}, kYellow, &cover_frame);
  PumpFor(150ms);
  EXPECT_EQ(Unlike(Screenshot(), bounds, kYellow), 0);
  host_->DestroyWindow(cover);
  PumpFor(200ms);
  screen = Screenshot();
  EXPECT_EQ(Unlike(screen, {110, 100, 30, 40}, kBlue), 0);
  EXPECT_EQ(Unlike(screen, {150, 80, 150, 150}, kRed), 0);
}

TEST_P(X11FrameTest, AFrameDrawnAgainBeforeTheServerReadItShowsWhatWasPresented) {
  const Rect bounds{100, 80, 160, 120};
  const Rect all{0, 0, 160, 120};
  FrameBuffer frame;
  WindowId id = ShowLent(bounds, kRed, &frame);
  ASSERT_NE(frame.pixels, nullptr);
  PumpFor(150ms);
  ASSERT_EQ(Unlike(Screenshot(), bounds, kRed), 0);

  // Green is presented while the server runs nobody's requests but another client's: its put
  // waits there. The platform then draws blue at once, after BeginDrawing, as it would on the
  // next key; the server must have read green before that.
  host_->BeginDrawing(id);
  Fill(frame, all, kGreen);
  {
    xvfb::ServerHold hold(server_.display(), 40ms);
    ASSERT_TRUE(hold.held());
    host_->Present(id, ViewOf(frame, 160, 120), &all, 1);
    host_->BeginDrawing(id);
    Fill(frame, all, kBlue);
  }
  PumpFor(150ms);
  EXPECT_EQ(Unlike(Screenshot(), bounds, kGreen), 0)
      << "the server showed what was drawn after the presentation";

  // Presented twice in a row, each drawing whole: the second shows completely.
  host_->Present(id, ViewOf(frame, 160, 120), &all, 1);
  host_->BeginDrawing(id);
  Fill(frame, all, kYellow);
  host_->Present(id, ViewOf(frame, 160, 120), &all, 1);
  PumpFor(150ms);
  EXPECT_EQ(Unlike(Screenshot(), bounds, kYellow), 0);
}

TEST_P(X11FrameTest, AResizeLendsANewFrameAndKeepsTheOldOneToCopyFrom) {
  FrameBuffer old_frame;
  WindowId id = ShowLent({100, 80, 200, 150}, kRed, &old_frame);
  ASSERT_NE(old_frame.pixels, nullptr);
  PumpFor(100ms);

  // As the platform resizes: a new frame, what is kept copied over from the old one.
  FrameBuffer frame = host_->ProvideFrame(id, 300, 200);
  ASSERT_NE(frame.pixels, nullptr);
  EXPECT_NE(frame.pixels, old_frame.pixels);
  EXPECT_EQ(host_->FramePixelsOf(id), frame.pixels);
  EXPECT_EQ(host_->FrameSegmentOf(id) != 0, GetParam().shared_memory);
  Fill(frame, {0, 0, 300, 200}, kYellow);
  for (int y = 0; y < 150; ++y) {
    std::memcpy(frame.pixels + y * 300, old_frame.pixels + y * 200, 200 * 4);
  }
  host_->SetWindowBounds(id, {100, 80, 300, 200});
  const Rect all{0, 0, 300, 200};
  host_->Present(id, ViewOf(frame, 300, 200), &all, 1);
  PumpFor(200ms);
  Image screen = Screenshot();
  EXPECT_EQ(Unlike(screen, {100, 80, 200, 150}, kRed), 0);
  EXPECT_EQ(Unlike(screen, {300, 80, 100, 200}, kYellow), 0);
  EXPECT_EQ(Unlike(screen, {100, 230, 300, 50}, kYellow), 0);

  // Destroyed and made again: a frame of its own, shown as drawn.
  host_->DestroyWindow(id);
  FrameBuffer again_frame;
  WindowId again = ShowLent({100, 80, 300, 200}, kBlue, &again_frame);
  EXPECT_NE(again, id);
  PumpFor(200ms);
  EXPECT_EQ(Unlike(Screenshot(), {100, 80, 300, 200}, kBlue), 0);
}

// Only a shared segment can fail so.
class X11SharedFrameTest : public X11FrameTest {};

TEST_P(X11SharedFrameTest, ASegmentTheServerStopsReadingGoesOnThroughPutImageFromTheSameMemory) {
  const Rect bounds{100, 80, 200, 150};
  const Rect all{0, 0, 200, 150};
  FrameBuffer frame;
  WindowId id = ShowLent(bounds, kRed, &frame);
  ASSERT_NE(frame.pixels, nullptr);
  PumpFor(100ms);
  const std::uint32_t segment = host_->FrameSegmentOf(id);
  ASSERT_NE(segment, 0u);
  // The server forgets the segment behind the host's back: every put through it fails.
  xcb_shm_detach(host_->connection(), segment);
  host_->BeginDrawing(id);
  Fill(frame, all, kBlue);
  host_->Present(id, ViewOf(frame, 200, 150), &all, 1);
  PumpFor(200ms);
  EXPECT_EQ(Unlike(Screenshot(), bounds, kBlue), 0) << "what the failed put would have shown";
  EXPECT_EQ(host_->FrameSegmentOf(id), 0u);
  EXPECT_EQ(host_->FramePixelsOf(id), frame.pixels) << "the platform's memory stays where it is";
  EXPECT_FALSE(host_->SharedMemoryFrames());

  host_->BeginDrawing(id);
  Fill(frame, {0, 0, 50, 50}, kGreen);
  const Rect corner{0, 0, 50, 50};
  host_->Present(id, ViewOf(frame, 200, 150), &corner, 1);
  FrameBuffer second_frame;
  WindowId second = ShowLent({400, 300, 100, 100}, kYellow, &second_frame);
  EXPECT_EQ(host_->FrameSegmentOf(second), 0u) << "new frames are put with PutImage";
  PumpFor(200ms);
  Image screen = Screenshot();
  EXPECT_EQ(Unlike(screen, {100, 80, 50, 50}, kGreen), 0);
  EXPECT_EQ(Unlike(screen, {400, 300, 100, 100}, kYellow), 0);
}

// ---- The platform on the X11 host ----

// Takes and dispatches messages until none is left, for a while, so that what was drawn has
// been presented and the server has run the puts.
void PumpPlatform() {
  const auto until = std::chrono::steady_clock::now() + 150ms;
  MSG msg;
  while (std::chrono::steady_clock::now() < until) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    std::this_thread::sleep_for(5ms);
  }
}

int g_paints = 0;

// Paints shapes and text that change with each paint.
LRESULT CALLBACK PaintingProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wparam, lparam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBRUSH brush = CreateSolidBrush(RGB(40 * (g_paints % 6), 90, 200 - 30 * (g_paints % 5)));
  RECT box{10 + 7 * g_paints, 30, 60 + 7 * g_paints, client.bottom - 10};
  FillRect(dc, &box, brush);
  DeleteObject(brush);
  const std::string text = "paint " + std::to_string(g_paints);
  TextOutA(dc, 10, 8, text.c_str(), static_cast<int>(text.size()));
  EndPaint(hwnd, &ps);
  return 0;
}

// The steps, on whichever host the platform runs: shoot takes a picture of the window.
void PaintResizeRecreate(const std::function<void()>& pump,
                         const std::function<void(HWND)>& shoot) {
  g_paints = 0;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PaintingProc;
  wc.lpszClassName = "FramePainting";
  RegisterClassExA(&wc);
  const DWORD style = WS_POPUP | WS_DLGFRAME | WS_CLIPCHILDREN | WS_VISIBLE;
  HWND w = CreateWindowExA(0, "FramePainting", "", style, 120, 90, 300, 180, nullptr, nullptr,
                           nullptr, nullptr);
  CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 180, 120, 80, 26, w,
                  nullptr, nullptr, nullptr);
  pump();
  shoot(w);
  for (int i = 0; i < 3; ++i) {
    ++g_paints;
    InvalidateRect(w, nullptr, FALSE);
    pump();
  }
  shoot(w);
  ++g_paints;
  SetWindowPos(w, nullptr, 0, 0, 420, 240, SWP_NOMOVE | SWP_NOZORDER);
  pump();
  shoot(w);
  ++g_paints;
  SetWindowPos(w, nullptr, 0, 0, 240, 140, SWP_NOMOVE | SWP_NOZORDER);
  InvalidateRect(w, nullptr, FALSE);
  pump();
  shoot(w);
  DestroyWindow(w);
  pump();
  ++g_paints;
  w = CreateWindowExA(0, "FramePainting", "", style, 120, 90, 260, 160, nullptr, nullptr, nullptr,
                      nullptr);
  pump();
  shoot(w);
  DestroyWindow(w);
}

// The platform on the X11 host shows what it shows on the headless host, as a screen of this
// depth holds it.
void ExpectThePlatformDrawsAsTheHeadlessHost(X11Host* host, int depth) {
  std::vector<Image> expected;
  {
    HeadlessHost headless(1024, 768);
    PlatformStartup(&headless);
    auto pump = [] {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    };
    PaintResizeRecreate(pump, [&](HWND w) {
      expected.push_back(
          xvfb::ReducedToDepth(headless.CaptureWindow(PlatformHostWindow(w)), depth));
    });
    PlatformShutdown();
  }
  PlatformStartup(host);
  std::vector<Image> shots;
  PaintResizeRecreate(PumpPlatform, [&](HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    shots.push_back(
        xvfb::XScreenshot(1024, 768).Crop({r.left, r.top, r.right - r.left, r.bottom - r.top}));
  });
  PlatformShutdown();
  ASSERT_EQ(shots.size(), expected.size());
  for (std::size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE("picture " + std::to_string(i));
    ASSERT_EQ(shots[i].width, expected[i].width);
    ASSERT_EQ(shots[i].height, expected[i].height);
    int differing = 0;
    for (std::size_t p = 0; p < shots[i].pixels.size(); ++p) {
      if ((shots[i].pixels[p] & 0xFFFFFF) != (expected[i].pixels[p] & 0xFFFFFF)) ++differing;
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST_P(X11FrameTest, ThePlatformPutsOnTheScreenWhatTheHeadlessHostDraws) {
  ExpectThePlatformDrawsAsTheHeadlessHost(host_.get(), 24);
}

TEST_P(X11FrameTest, ThePlatformDrawsInTheHostsFrameMemory) {
  PlatformStartup(host_.get());
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "FrameMemory";
  RegisterClassExA(&wc);
  HWND w = CreateWindowExA(0, "FrameMemory", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 120, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  PumpPlatform();
  const std::uint32_t* frame = host_->FramePixelsOf(PlatformHostWindow(w));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame[50 * 200 + 50] & 0xFFFFFF, 0xFFFFFFu);
  HDC dc = GetWindowDC(w);
  // A pixel the platform draws is in the host's frame at once, before any presentation...
  SetPixel(dc, 5, 7, RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(frame[7 * 200 + 5] & 0xFFFFFF, 0x102030u);
  // ... and one written in the frame is what the platform reads back.
  const_cast<std::uint32_t*>(frame)[9 * 200 + 11] = 0x00405060;
  EXPECT_EQ(GetPixel(dc, 11, 9), RGB(0x40, 0x50, 0x60));
  ReleaseDC(w, dc);
  PumpPlatform();
  const Image screen = Screenshot();
  EXPECT_EQ(screen.At(105, 107) & 0xFFFFFF, 0x102030u);
  DestroyWindow(w);
}

// ---- Screens of another layout ----

struct ConvertedScreen {
  const char* name;
  int depth;
  bool shared_memory;
};
void PrintTo(const ConvertedScreen& k, std::ostream* os) { *os << k.name; }

// Rows of colours, few of which a screen of less than 24 bits holds exactly.
std::vector<std::uint32_t> Bands(int width, int height) {
  static constexpr std::uint32_t kColours[] = {0xFFD4D0C8, 0xFF0A246A, 0xFFA6CAF0, 0xFF102030,
                                               0xFFFFFFFF, 0xFF808080, 0xFF3A6EA5, 0xFF000000};
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y) * width + x] = kColours[(y / 7 + x / 13) % 8];
    }
  }
  return pixels;
}

Image ImageOf(const std::vector<std::uint32_t>& pixels, int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels = pixels;
  return image;
}

// How many pixels of the screen's rectangle at (x, y) differ from the picture.
int Differing(const Image& screen, int x, int y, const Image& picture) {
  int n = 0;
  for (int py = 0; py < picture.height; ++py) {
    for (int px = 0; px < picture.width; ++px) {
      if ((screen.At(x + px, y + py) & 0xFFFFFF) != (picture.At(px, py) & 0xFFFFFF)) ++n;
    }
  }
  return n;
}

class X11ConvertedFrameTest : public xvfb::X11HostFixture,
                              public ::testing::WithParamInterface<ConvertedScreen> {
 protected:
  void SetUp() override {
    std::vector<std::string> args;
    if (!GetParam().shared_memory) args = {"-extension", "MIT-SHM"};
    StartDisplay(1024, 768, args, GetParam().depth);
  }
  void TearDown() override {
    PlatformShutdown();
    X11HostFixture::TearDown();
  }
  Image Reduced(const Image& picture) const {
    return xvfb::ReducedToDepth(picture, GetParam().depth);
  }
};

TEST_P(X11ConvertedFrameTest, TheChangedRectanglesAreShownConvertedAndExposuresComeFromTheFrame) {
  EXPECT_FALSE(host_->PixelFormat().Native());
  EXPECT_EQ(host_->SharedMemoryFrames(), GetParam().shared_memory);
  const Rect bounds{100, 80, 301, 157};
  WindowId id = host_->CreateWindow(WindowSpec{bounds, "帧", WindowRole::kNormal});
  ASSERT_NE(id, 0u);
  EXPECT_EQ(host_->ProvideFrame(id, bounds.width, bounds.height).pixels, nullptr)
      << "no frame is lent where the screen's layout is not the platform's";
  // The platform's own surface, its rows wider than the window.
  const int stride = 320;
  std::vector<std::uint32_t> surface(static_cast<std::size_t>(stride) * bounds.height);
  const std::vector<std::uint32_t> bands = Bands(bounds.width, bounds.height);
  for (int y = 0; y < bounds.height; ++y) {
    std::copy_n(bands.begin() + static_cast<std::ptrdiff_t>(y) * bounds.width, bounds.width,
                surface.begin() + static_cast<std::ptrdiff_t>(y) * stride);
  }
  const PixelsView view{surface.data(), bounds.width, bounds.height, stride * 4};
  host_->ShowWindow(id, true);
  const Rect all{0, 0, bounds.width, bounds.height};
  host_->Present(id, view, &all, 1);
  PumpFor(150ms);
  Image shown = Reduced(ImageOf(bands, bounds.width, bounds.height));
  EXPECT_EQ(Differing(Screenshot(), bounds.x, bounds.y, shown), 0);
  EXPECT_EQ(host_->FrameSegmentOf(id) != 0, GetParam().shared_memory);

  // The whole surface changes, but one narrow rectangle at an odd place is said to have
  // changed: only it changes on the screen.
  std::fill(surface.begin(), surface.end(), 0xFF2F7F3F);
  const Rect changed{7, 5, 33, 21};
  host_->Present(id, view, &changed, 1);
  for (int y = changed.y; y < changed.y + changed.height; ++y) {
    for (int x = changed.x; x < changed.x + changed.width; ++x) {
      shown.pixels[static_cast<std::size_t>(y) * shown.width + x] =
          Reduced(ImageOf({0xFF2F7F3F}, 1, 1)).pixels[0];
    }
  }
  PumpFor(150ms);
  EXPECT_EQ(Differing(Screenshot(), bounds.x, bounds.y, shown), 0);

  // The surface is the platform's: once presented, what it holds no longer matters. Covered
  // and uncovered, the window shows what was presented.
  std::fill(surface.begin(), surface.end(), 0xFFFF00FF);
  WindowId cover = host_->CreateWindow(WindowSpec{{50, 50, 500, 300}, "盖", WindowRole::kNormal});
  xvfb::Surface yellow(500, 300, kYellow);
  const Rect cover_all{0, 0, 500, 300};
  host_->ShowWindow(cover, true);
  host_->Present(cover, yellow.View(), &cover_all, 1);
  PumpFor(150ms);
  EXPECT_EQ(Unlike(Screenshot(), bounds, kYellow), 0);
  host_->DestroyWindow(cover);
  PumpFor(200ms);
  EXPECT_EQ(Differing(Screenshot(), bounds.x, bounds.y, shown), 0);
}

TEST_P(X11ConvertedFrameTest, ThePlatformPutsOnTheScreenWhatTheHeadlessHostDrawsAtThatDepth) {
  ExpectThePlatformDrawsAsTheHeadlessHost(host_.get(), GetParam().depth);
}

// One request carries at most 16 MiB (BIG-REQUESTS, which Xvfb always offers): a window whose
// converted pixels are more goes in pieces, whole rows and a narrower rectangle alike.
class X11ConvertedPutImageTest : public X11ConvertedFrameTest {
 protected:
  void SetUp() override { StartDisplay(1200, 7300, {"-extension", "MIT-SHM"}, GetParam().depth); }
};

TEST_P(X11ConvertedPutImageTest, AWindowLargerThanARequestGoesInPieces) {
  const Rect bounds{0, 0, 1200, 7200};
  const std::size_t bytes = static_cast<std::size_t>(host_->PixelFormat().RowBytes(1200)) * 7200;
  ASSERT_GT(bytes, host_->max_request_bytes()) << "the window fits one request";
  WindowId id = host_->CreateWindow(WindowSpec{bounds, "大", WindowRole::kNormal});
  ASSERT_NE(id, 0u);
  std::vector<std::uint32_t> surface = Bands(bounds.width, bounds.height);
  const PixelsView view{surface.data(), bounds.width, bounds.height, bounds.width * 4};
  host_->ShowWindow(id, true);
  const Rect all{0, 0, bounds.width, bounds.height};
  host_->Present(id, view, &all, 1);
  PumpFor(300ms);
  Image shown = Reduced(ImageOf(surface, bounds.width, bounds.height));
  EXPECT_EQ(Differing(Screenshot(), 0, 0, shown), 0);

  // A rectangle narrower than the window, and as tall: packed rows, in pieces too.
  std::fill(surface.begin(), surface.end(), kBlue);
  const Rect column{501, 0, 699, 7200};
  host_->Present(id, view, &column, 1);
  const std::uint32_t blue = Reduced(ImageOf({kBlue}, 1, 1)).pixels[0];
  for (int y = 0; y < bounds.height; ++y) {
    for (int x = column.x; x < column.x + column.width; ++x) {
      shown.pixels[static_cast<std::size_t>(y) * shown.width + x] = blue;
    }
  }
  PumpFor(300ms);
  EXPECT_EQ(Differing(Screenshot(), 0, 0, shown), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, X11ConvertedFrameTest,
                         ::testing::Values(ConvertedScreen{"Depth16MitShm", 16, true},
                                           ConvertedScreen{"Depth16WithoutMitShm", 16, false},
                                           ConvertedScreen{"Depth15MitShm", 15, true},
                                           ConvertedScreen{"Depth30MitShm", 30, true},
                                           ConvertedScreen{"Depth30WithoutMitShm", 30, false}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Screens, X11ConvertedPutImageTest,
                         ::testing::Values(ConvertedScreen{"Depth16", 16, false},
                                           ConvertedScreen{"Depth30", 30, false}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Servers, X11FrameTest,
                         ::testing::Values(ServerKind{"MitShm", true},
                                           ServerKind{"WithoutMitShm", false}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Servers, X11SharedFrameTest, ::testing::Values(ServerKind{"MitShm", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
