// Frames: the client rectangle each style combination leaves (WM_NCCALCSIZE), and the
// classic look of the main window's frame and caption at fixed pixels, active and inactive.
#include "frame_test_support.h"

namespace {

using frame_testing::ColorDistance;
using frame_testing::FrameTest;
using frame_testing::kMainHeight;
using frame_testing::kMainStyle;
using frame_testing::kMainWidth;

struct FrameCase {
  const char* name;
  DWORD style;
  DWORD ex_style;
  RECT client;  // in window coordinates, for a 200x150 window
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// Classic metrics: border 1, fixed frame 3, sizing frame 4, client edge 2, static edge 1,
// caption 19.
constexpr FrameCase kFrames[] = {
    {"no frame", WS_POPUP, 0, {0, 0, 200, 150}},
    {"border", WS_POPUP | WS_BORDER, 0, {1, 1, 199, 149}},
    {"dialog frame", WS_POPUP | WS_DLGFRAME, 0, {3, 3, 197, 147}},
    {"modal dialog frame", WS_POPUP, WS_EX_DLGMODALFRAME, {3, 3, 197, 147}},
    {"modal frame over a border", WS_POPUP | WS_BORDER, WS_EX_DLGMODALFRAME, {3, 3, 197, 147}},
    {"sizing frame", WS_POPUP | WS_THICKFRAME, 0, {4, 4, 196, 146}},
    {"client edge", WS_POPUP, WS_EX_CLIENTEDGE, {2, 2, 198, 148}},
    {"static edge", WS_POPUP, WS_EX_STATICEDGE, {1, 1, 199, 149}},
    {"border and client edge", WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 197, 147}},
    {"caption", WS_POPUP | WS_CAPTION, 0, {3, 22, 197, 147}},
    {"caption and system menu", WS_CAPTION | WS_SYSMENU, 0, {3, 22, 197, 147}},
    {"caption, sizing frame", WS_CAPTION | WS_THICKFRAME, 0, {4, 23, 196, 146}},
    {"overlapped window", WS_OVERLAPPEDWINDOW, 0, {4, 23, 196, 146}},
    {"overlapped window, client edge", WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE, {6, 25, 194, 144}},
    {"modal dialog with caption",
     WS_POPUP | WS_CAPTION | WS_SYSMENU,
     WS_EX_DLGMODALFRAME,
     {3, 22, 197, 147}},
};

class FrameSizeTest : public FrameTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameSizeTest, ClientAreaIsWhatTheFrameLeaves) {
  const FrameCase& c = GetParam();
  HWND hwnd = MakeWindow(c.style, c.ex_style, 10, 20, 200, 150);
  ASSERT_NE(hwnd, nullptr);
  const RECT outer = WindowRect(hwnd);
  EXPECT_EQ(outer.left, 10);
  EXPECT_EQ(outer.top, 20);
  EXPECT_EQ(outer.right - outer.left, 200);
  EXPECT_EQ(outer.bottom - outer.top, 150);

  RECT client{};
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(client.right, c.client.right - c.client.left);
  EXPECT_EQ(client.bottom, c.client.bottom - c.client.top);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  EXPECT_EQ(origin.x - outer.left, c.client.left);
  EXPECT_EQ(origin.y - outer.top, c.client.top);

  // AdjustWindowRectEx answers the same question the other way round.
  RECT adjusted = c.client;
  ASSERT_TRUE(AdjustWindowRectEx(&adjusted, c.style, FALSE, c.ex_style));
  EXPECT_EQ(adjusted.left, 0);
  EXPECT_EQ(adjusted.top, 0);
  EXPECT_EQ(adjusted.right, 200);
  EXPECT_EQ(adjusted.bottom, 150);
}

INSTANTIATE_TEST_SUITE_P(Styles, FrameSizeTest, ::testing::ValuesIn(kFrames), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
});

TEST_F(FrameTest, MainWindowHasA722By388ClientArea) {
  HWND hwnd = MakeMainWindow();
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 722);
  EXPECT_EQ(client.bottom, 388);
  const RECT outer = WindowRect(hwnd);
  EXPECT_EQ(outer.left, (1920 - kMainWidth) / 2);
  EXPECT_EQ(outer.top, (1080 - kMainHeight) / 2);
}

TEST_F(FrameTest, ToolWindowHasTheSmallCaption) {
  HWND hwnd = MakeWindow(WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, 0, 0, 200, 150);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  EXPECT_EQ(origin.y, 3 + GetSystemMetrics(SM_CYSMCAPTION));
  EXPECT_LT(GetSystemMetrics(SM_CYSMCAPTION), GetSystemMetrics(SM_CYCAPTION));
}

TEST_F(FrameTest, ChildWindowFramesCountInsideTheParent) {
  HWND parent = MakeWindow(WS_POPUP, 0, 0, 0, 300, 300);
  HWND child =
      CreateWindowExA(WS_EX_CLIENTEDGE, frame_testing::kClassName, "", WS_CHILD | WS_BORDER, 10, 10,
                      100, 50, parent, nullptr, nullptr, nullptr);
  RECT client{};
  GetClientRect(child, &client);
  EXPECT_EQ(client.right, 100 - 6);
  EXPECT_EQ(client.bottom, 50 - 6);
}

TEST_F(FrameTest, WindowSmallerThanItsFrameHasAnEmptyClientArea) {
  HWND hwnd = MakeWindow(WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE, 0, 0, 5, 5);
  ASSERT_NE(hwnd, nullptr);
  SetWindowPos(hwnd, nullptr, 0, 0, 5, 5, SWP_NOZORDER | SWP_NOMOVE);
  RECT client{1, 1, 1, 1};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 0);
  EXPECT_EQ(client.bottom, 0);
  ShowWindow(hwnd, SW_SHOW);
  Pump();  // painting a frame with no room in it draws what fits
}

TEST_F(FrameTest, CalcSizeMessageTurnsAWindowRectIntoItsClientRect) {
  HWND hwnd = MakeWindow(kMainStyle, 0, 0, 0, 100, 100);
  RECT r{100, 200, 100 + kMainWidth, 200 + kMainHeight};
  EXPECT_EQ(SendMessageA(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r)), 0);
  EXPECT_EQ(r.left, 103);
  EXPECT_EQ(r.top, 222);
  EXPECT_EQ(r.right, 100 + kMainWidth - 3);
  EXPECT_EQ(r.bottom, 200 + kMainHeight - 3);

  NCCALCSIZE_PARAMS params{};
  params.rgrc[0] = RECT{0, 0, 200, 150};
  SendMessageA(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
  EXPECT_EQ(params.rgrc[0].left, 3);
  EXPECT_EQ(params.rgrc[0].top, 22);
  EXPECT_EQ(params.rgrc[0].right, 197);
  EXPECT_EQ(params.rgrc[0].bottom, 147);
}

// ---- The look of the frame --------------------------------------------------------------

constexpr COLORREF kFace = RGB(212, 208, 200);
constexpr COLORREF kLight = RGB(212, 208, 200);
constexpr COLORREF kHighlight = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kDarkShadow = RGB(64, 64, 64);
constexpr COLORREF kActiveLeft = RGB(10, 36, 106);
constexpr COLORREF kActiveRight = RGB(166, 202, 240);
constexpr COLORREF kInactiveLeft = RGB(128, 128, 128);
constexpr COLORREF kInactiveRight = RGB(192, 192, 192);

// How many pixels of a colour a rectangle of the image holds.
int CountColor(const host::Image& image, const RECT& r, COLORREF color, int tolerance = 0) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (ColorDistance(image.ColorRefAt(x, y), color) <= tolerance) ++n;
    }
  }
  return n;
}

TEST_F(FrameTest, FixedFrameIsARaisedEdgeAroundAFaceColouredLine) {
  HWND hwnd = MakeMainWindow();
  const host::Image image = CaptureWindow(hwnd);
  ASSERT_EQ(image.width, kMainWidth);
  ASSERT_EQ(image.height, kMainHeight);
  const int r = kMainWidth - 1;
  const int b = kMainHeight - 1;
  struct Pixel {
    int x, y;
    COLORREF color;
  };
  const Pixel pixels[] = {
      {300, 0, kLight},      {0, 200, kLight},      {300, 1, kHighlight},  {1, 200, kHighlight},
      {300, 2, kFace},       {2, 200, kFace},       {300, b, kDarkShadow}, {r, 200, kDarkShadow},
      {300, b - 1, kShadow}, {r - 1, 200, kShadow}, {300, b - 2, kFace},   {r - 2, 200, kFace},
      {300, 21, kFace},  // the line between the caption and the client area
  };
  for (const Pixel& p : pixels) {
    EXPECT_EQ(image.ColorRefAt(p.x, p.y), p.color) << "at (" << p.x << ", " << p.y << ")";
  }
}

TEST_F(FrameTest, CaptionShowsTheActiveAndInactiveGradients) {
  HWND main = MakeMainWindow();
  // Left end of the bar (right of the frame, below the icon's rows) and the right end (right
  // of the close box).
  const POINT left{3, 12};
  const POINT right{724, 12};
  host::Image active = CaptureWindow(main);
  EXPECT_LE(ColorDistance(active.ColorRefAt(left.x, left.y), kActiveLeft), 8);
  EXPECT_LE(ColorDistance(active.ColorRefAt(right.x, right.y), kActiveRight), 8);

  HWND other = MakeWindow(WS_CAPTION | WS_SYSMENU, 0, 0, 0, 200, 100, "Other");
  ShowWindow(other, SW_SHOW);
  Pump();
  ASSERT_EQ(GetActiveWindow(), other);
  host::Image inactive = CaptureWindow(main);
  EXPECT_LE(ColorDistance(inactive.ColorRefAt(left.x, left.y), kInactiveLeft), 8);
  EXPECT_LE(ColorDistance(inactive.ColorRefAt(right.x, right.y), kInactiveRight), 8);

  SetActiveWindow(main);
  Pump();
  host::Image again = CaptureWindow(main);
  EXPECT_LE(ColorDistance(again.ColorRefAt(left.x, left.y), kActiveLeft), 8);
}

TEST_F(FrameTest, TitleIsDrawnInTheCaptionTextColourOfEachState) {
  HWND main = MakeMainWindow();
  // The title runs from just right of the icon; "Varnelo" fits well inside 80 pixels.
  const RECT title{24, 5, 104, 19};
  EXPECT_GT(CountColor(CaptureWindow(main), title, RGB(255, 255, 255)), 20);

  HWND other = MakeWindow(WS_CAPTION | WS_SYSMENU, 0, 0, 0, 200, 100, "Other");
  ShowWindow(other, SW_SHOW);
  Pump();
  const host::Image inactive = CaptureWindow(main);
  EXPECT_EQ(CountColor(inactive, title, RGB(255, 255, 255)), 0);
  EXPECT_GT(CountColor(inactive, title, RGB(212, 208, 200)), 20);

  // Nothing of the title spills past its end into the empty caption.
  SetActiveWindow(main);
  Pump();
  const RECT empty{400, 5, 700, 19};
  EXPECT_EQ(CountColor(CaptureWindow(main), empty, RGB(255, 255, 255)), 0);
}

TEST_F(FrameTest, CloseBoxIsDrawnAndNoMinimizeOrMaximizeBoxes) {
  HWND main = MakeMainWindow();
  const host::Image image = CaptureWindow(main);
  // The close box (707..723 x 5..19) is a face-coloured button on the gradient.
  EXPECT_GT(CountColor(image, RECT{707, 5, 723, 19}, kFace), 60);
  // Where the maximize and minimize boxes would be there is only gradient.
  EXPECT_EQ(CountColor(image, RECT{673, 5, 705, 19}, kFace), 0);

  HWND boxes = MakeWindow(WS_OVERLAPPEDWINDOW, 0, 0, 0, 300, 200);
  ShowWindow(boxes, SW_SHOW);
  Pump();
  const host::Image with_boxes = CaptureWindow(boxes);
  // Sizing frame 4: the bar ends at 296, close box 278..294, maximize 260..276,
  // minimize 244..260.
  EXPECT_GT(CountColor(with_boxes, RECT{262, 6, 274, 18}, kFace), 50);
  EXPECT_GT(CountColor(with_boxes, RECT{246, 6, 258, 18}, kFace), 50);
}

TEST_F(FrameTest, CaptionShowsTheSmallIconItIsGiven) {
  HWND main = MakeMainWindow();
  const POINT icon_centre{3 + 2 + 8, 3 + 1 + 8};
  // Without an icon of its own the window shows the application icon, whose centre is white.
  EXPECT_EQ(CaptureWindow(main).ColorRefAt(icon_centre.x, icon_centre.y), RGB(255, 255, 255));

  const std::string name = frame_testing::RegisterIconResource(
      frame_testing::MakeIco({{16, 0xFFC00000}, {32, 0xFF00C000}}));
  auto icon = static_cast<HICON>(
      LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_ICON, 16, 16, 0));
  ASSERT_NE(icon, nullptr);
  SendMessageA(main, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  Pump();
  EXPECT_EQ(CaptureWindow(main).ColorRefAt(icon_centre.x, icon_centre.y), RGB(0xC0, 0, 0));

  // Only a big icon: it is shown scaled down.
  SendMessageA(main, WM_SETICON, ICON_SMALL, 0);
  auto big = static_cast<HICON>(
      LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_ICON, 32, 32, 0));
  SendMessageA(main, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  Pump();
  EXPECT_EQ(CaptureWindow(main).ColorRefAt(icon_centre.x, icon_centre.y), RGB(0, 0xC0, 0));
  DestroyWindow(main);
  DestroyIcon(icon);
  DestroyIcon(big);
}

TEST_F(FrameTest, ClientEdgeIsSunken) {
  HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, WS_EX_CLIENTEDGE, 0, 0, 100, 80);
  Pump();
  const host::Image image = CaptureWindow(hwnd);
  EXPECT_EQ(image.ColorRefAt(50, 0), kShadow);
  EXPECT_EQ(image.ColorRefAt(50, 1), kDarkShadow);
  EXPECT_EQ(image.ColorRefAt(50, 79), kHighlight);
  EXPECT_EQ(image.ColorRefAt(50, 78), kLight);
}

TEST_F(FrameTest, DrawCaptionPaintsIntoAnyDC) {
  HWND main = MakeMainWindow();
  HDC dc = GetDC(main);
  RECT r{10, 10, 210, 28};
  EXPECT_TRUE(DrawCaption(main, dc, &r, DC_ACTIVE | DC_TEXT | DC_GRADIENT));
  EXPECT_TRUE(DrawCaption(main, dc, &r, DC_TEXT));  // solid inactive colour
  ReleaseDC(main, dc);
  Pump();
  const host::Image image = CaptureWindow(main);
  // Client (10, 10) is window (13, 32); the solid inactive caption colour is the left end of
  // the inactive gradient.
  EXPECT_EQ(image.ColorRefAt(13 + 150, 32 + 2), kInactiveLeft);
  EXPECT_FALSE(DrawCaption(main, dc, nullptr, DC_TEXT));
  EXPECT_FALSE(DrawCaption(nullptr, dc, &r, DC_TEXT));
}

}  // namespace
