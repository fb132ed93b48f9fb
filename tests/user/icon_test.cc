// Icons: LoadImageA picking and scaling the entry of an RT_GROUP_ICON resource for the size
// asked, LR_SHARED, the built-in application and message icons, damaged resources failing
// cleanly, and DrawIconEx blending the pixels into a DC.
#include "user/icon.h"
#include "frame_test_support.h"
#include "user/system_icon_art.h"

namespace {

using frame_testing::IcoImage;
using frame_testing::MakeIco;
using frame_testing::RegisterIconResource;

// Pixels are 0xAARRGGBB. With alpha at FF the premultiplied value equals the plain one, so these
// constants can be compared directly with the pixels read back.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// A resource with 16 (red), 32 (green) and 48 (blue) pixel images, registered once.
const std::string& ThreeSizes() {
  // The static runs the registration on the first call and keeps the name, so later calls ask for
  // the same resource. The shared-handle checks depend on that.
  static const std::string name =
      RegisterIconResource(MakeIco({{16, kRed}, {32, kGreen}, {48, kBlue}}));
  return name;
}

// Looks the name up in the test program's own module. Without LR_SHARED the caller owns the icon
// and must destroy it.
HICON Load(const std::string& name, int cx, int cy, UINT flags) {
  return static_cast<HICON>(
      LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_ICON, cx, cy, flags));
}

class IconTest : public testing_support::HeadlessTest {};

// The first three fields are the request, the rest is what the loaded icon must report.
struct SizeCase {
  int cx, cy;
  UINT flags;
  int width, height;
  std::uint32_t pixel;  // premultiplied, at the centre
};

// The colour tells which entry was picked. A request for 24 must give green, so the 32 entry was
// shrunk rather than the 16 one enlarged; 64 has nothing larger to use and must give the blue of
// 48.
TEST_F(IconTest, PicksTheEntryForTheSizeAndScalesWhenNoneHasIt) {
  const SizeCase cases[] = {
      {16, 16, 0, 16, 16, kRed},   {32, 32, 0, 32, 32, kGreen},
      {48, 48, 0, 48, 48, kBlue},  {0, 0, LR_DEFAULTSIZE, 32, 32, kGreen},  // SM_CXICON
      {0, 0, 0, 32, 32, kGreen},                                            // the entry's own size
      {24, 24, 0, 24, 24, kGreen},  // scaled down from the next larger
      {64, 64, 0, 64, 64, kBlue},   // scaled up from the largest
  };
  for (const SizeCase& c : cases) {
    HICON icon = Load(ThreeSizes(), c.cx, c.cy, c.flags);
    ASSERT_NE(icon, nullptr) << c.cx << "x" << c.cy;
    const user::icon::IconPixels px = user::icon::PixelsOf(icon);
    EXPECT_EQ(px.width, c.width) << c.cx << "x" << c.cy;
    EXPECT_EQ(px.height, c.height) << c.cx << "x" << c.cy;
    // The size checks above do not stop the test, so a null pointer has to be kept away from the
    // index below.
    if (px.pixels != nullptr) {
      // Rows follow one another without padding, so the centre of a 24x24 icon is index 12 * 24 +
      // 12 = 300.
      EXPECT_EQ(px.pixels[(px.height / 2) * px.width + px.width / 2], c.pixel)
          << c.cx << "x" << c.cy;
    }
    EXPECT_TRUE(DestroyIcon(icon));
  }
}

// With LR_SHARED the same name and size give the same handle, while another size gives another
// one. DestroyIcon reports success on it but the handle stays valid.
TEST_F(IconTest, SharedIconsAreOneHandleThatDestroyIconLeavesAlone) {
  HICON a = Load(ThreeSizes(), 16, 16, LR_SHARED);
  HICON b = Load(ThreeSizes(), 16, 16, LR_SHARED);
  EXPECT_EQ(a, b);
  EXPECT_NE(Load(ThreeSizes(), 32, 32, LR_SHARED), a);
  EXPECT_TRUE(DestroyIcon(a));
  EXPECT_TRUE(user::icon::IsIcon(a));

  // Without LR_SHARED the load makes a separate icon even though a shared one of that name and
  // size exists, and DestroyIcon really ends it.
  HICON own = Load(ThreeSizes(), 16, 16, 0);
  EXPECT_NE(own, a);
  EXPECT_TRUE(DestroyIcon(own));
  EXPECT_FALSE(user::icon::IsIcon(own));
  EXPECT_EQ(user::icon::PixelsOf(own).pixels, nullptr);
  // Cleared first, so that the code read afterwards can only come from the second DestroyIcon.
  SetLastError(0);
  EXPECT_FALSE(DestroyIcon(own));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ICON_HANDLE);

  // LoadIconA takes no size: it uses the system icon size and shares the result, so a repeat gives
  // the same handle.
  HICON loaded = LoadIconA(GetModuleHandleA(nullptr), ThreeSizes().c_str());
  EXPECT_EQ(user::icon::PixelsOf(loaded).width, GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), ThreeSizes().c_str()), loaded);
}

TEST_F(IconTest, BuiltInApplicationIcon) {
  HICON app = LoadIconA(nullptr, IDI_APPLICATION);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(LoadIconA(nullptr, IDI_APPLICATION), app);
  const user::icon::IconPixels px = user::icon::PixelsOf(app);
  EXPECT_EQ(px.width, 32);
  EXPECT_EQ(px.height, 32);
  EXPECT_EQ(px.pixels[0], 0u) << "transparent outside the picture";
  // Row 16, column 16 of a 32-pixel-wide image, the middle of the picture.
  EXPECT_EQ(px.pixels[16 * 32 + 16], 0xFFFFFFFFu) << "white body";
  auto small =
      static_cast<HICON>(LoadImageA(nullptr, IDI_APPLICATION, IMAGE_ICON, 16, 16, LR_SHARED));
  EXPECT_EQ(user::icon::PixelsOf(small).width, 16);
  SetLastError(0);
  // An id with no built-in picture must fail with an error code and not fall back to the
  // application icon.
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(32517)), nullptr);  // IDI_WINLOGO
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

// What a message icon's pixel is like, enough to tell the four apart.
enum class Looks { kClear, kWhite, kBlack, kRed, kBlue, kYellow };

// Compares by ranges, so different shades of a colour pass. Clear needs alpha 0 and the other
// looks need alpha 255, so a half-transparent edge pixel such as 0x80FF0000 (alpha 128) matches
// none of them.
bool LooksLike(std::uint32_t p, Looks looks) {
  const int a = static_cast<int>(p >> 24);
  const int r = static_cast<int>((p >> 16) & 0xFF);
  const int g = static_cast<int>((p >> 8) & 0xFF);
  const int b = static_cast<int>(p & 0xFF);
  if (looks == Looks::kClear) return a == 0;
  if (a != 255) return false;
  switch (looks) {
    case Looks::kWhite:
      return r > 240 && g > 240 && b > 240;
    case Looks::kBlack:
      return r < 20 && g < 20 && b < 20;
    case Looks::kRed:
      return r > 180 && g < 80 && b < 80;
    case Looks::kBlue:
      return b > 160 && r < 80;
    // Only kYellow gets here, since kClear has returned above.
    default:
      return r > 200 && g > 160 && b < 80;
  }
}

TEST_F(IconTest, MessageIconsAreDrawnAtEachSizeTheDpiAsks) {
  // Positions are fractions, so one table serves each size in the loop.
  struct Spot {
    double x, y;  // fractions of the side
    Looks looks;
  };
  // The alias is a second name that must lead to the same icon; a kind without one repeats its id.
  // Round marks the pictures whose disc edge is measured below.
  struct Kind {
    const char* name;
    LPCSTR id;
    LPCSTR alias;
    bool round;
    std::vector<Spot> spots;
  };
  const Kind kinds[] = {
      {"error",
       IDI_HAND,
       IDI_ERROR,
       true,
       {{0.5, 0.5, Looks::kWhite}, {0.5, 0.15, Looks::kRed}, {0.02, 0.02, Looks::kClear}}},
      {"question",
       IDI_QUESTION,
       IDI_QUESTION,
       true,
       {{0.5, 0.745, Looks::kWhite},
        {0.2, 0.5, Looks::kBlue},
        {0.5, 0.385, Looks::kBlue},
        {0.98, 0.98, Looks::kClear}}},
      {"warning",
       IDI_EXCLAMATION,
       IDI_WARNING,
       false,
       {{0.5, 0.5, Looks::kBlack},
        {0.5, 0.76, Looks::kBlack},
        {0.3, 0.8, Looks::kYellow},
        {0.05, 0.2, Looks::kClear},
        {0.5, 0.97, Looks::kClear}}},
      {"information",
       IDI_ASTERISK,
       IDI_INFORMATION,
       true,
       {{0.5, 0.6, Looks::kWhite},
        {0.5, 0.285, Looks::kWhite},
        {0.35, 0.6, Looks::kBlue},
        {0.2, 0.5, Looks::kBlue}}},
  };
  // SM_CXICON from 100 % to 300 %, and the small icon.
  for (int size : {16, 32, 40, 48, 64, 96}) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(testing::Message() << kind.name << " at " << size);
      auto icon =
          static_cast<HICON>(LoadImageA(nullptr, kind.id, IMAGE_ICON, size, size, LR_SHARED));
      ASSERT_NE(icon, nullptr);
      // Both names are loaded shared, so the handles themselves must be equal, not just the
      // pictures.
      EXPECT_EQ(LoadImageA(nullptr, kind.alias, IMAGE_ICON, size, size, LR_SHARED), icon);
      const user::icon::IconPixels px = user::icon::PixelsOf(icon);
      // These stop the test on a mismatch because the lambda below indexes with the requested size
      // and would read outside a smaller image.
      ASSERT_EQ(px.width, size);
      ASSERT_EQ(px.height, size);
      const auto at = [&](int x, int y) { return px.pixels[y * size + x]; };
      // The 16-pixel icons skip the spots and are checked by their disc edge alone.
      if (size >= 32) {
        for (const Spot& spot : kind.spots) {
          // The product is cut to a whole pixel: 0.745 at size 32 is 23.84, so row 23. Fractions
          // must stay below 1 to remain inside the image.
          const int x = static_cast<int>(spot.x * size);
          const int y = static_cast<int>(spot.y * size);
          EXPECT_TRUE(LooksLike(at(x, y), spot.looks))
              << "at " << x << "," << y << ": " << std::hex << at(x, y);
        }
      }
      if (!kind.round) continue;
      // The disc's edge on the middle row: clear up to a pixel before where the size puts
      // it, opaque from a pixel after, and the one or two pixels between are all its softness,
      // as an image drawn at this size has and an enlarged smaller one has not.
      const double edge = size / 2.0 - user::icon::DiscRadius(size);
      // The disc is widest on the middle row, so its left edge there lies one radius from the
      // centre. Only the left half is walked.
      const int row = size / 2;
      int soft = 0;
      for (int x = 0; x < row; ++x) {
        // Pixel x spans x to x + 1, so its middle is compared with the edge. For an edge at 2.3,
        // pixel 0 (0.5) must be clear, pixels 1 and 2 (1.5 and 2.5) may be soft, and pixel 3 (3.5)
        // must be opaque.
        const double centre = x + 0.5;
        const std::uint32_t alpha = at(x, row) >> 24;
        if (centre < edge - 1) {
          EXPECT_EQ(alpha, 0u) << "x " << x;
        } else if (centre > edge + 1) {
          EXPECT_EQ(alpha, 255u) << "x " << x;
        } else if (alpha != 0 && alpha != 255) {
          ++soft;
        }
      }
      // No soft pixel would mean a jagged edge, and more than two a blurred one.
      EXPECT_GE(soft, 1);
      EXPECT_LE(soft, 2);
    }
  }
  // LoadIconA gives the icon of the system's size, the same shared handle.
  HICON error = LoadIconA(nullptr, IDI_ERROR);
  EXPECT_EQ(user::icon::PixelsOf(error).width, GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(LoadIconA(nullptr, IDI_HAND), error);
  EXPECT_TRUE(DestroyIcon(error));
  EXPECT_TRUE(user::icon::IsIcon(error));
}

TEST_F(IconTest, DamagedOrMissingResourcesFailWithAnErrorCode) {
  // The cases each spoil one thing in this file. It has a 6-byte header (reserved, type, count),
  // then a 16-byte directory entry whose last four bytes, from 6 + 12, hold the image offset, then
  // the image itself at 6 + 16.
  std::vector<std::uint8_t> good = MakeIco({{16, kRed}});
  std::vector<std::uint8_t> cursor = good;
  cursor[2] = 2;  // a cursor file
  std::vector<std::uint8_t> far_offset = good;
  // The offset is little-endian, so setting its two low bytes gives at least 65535.
  far_offset[6 + 12] = 0xFF;  // the image starts far past the end
  far_offset[6 + 13] = 0xFF;
  std::vector<std::uint8_t> cut = good;
  // The directory is left as it was, so the loss shows only when the image is checked against the
  // bytes present.
  cut.resize(good.size() - 200);  // the image is cut short
  std::vector<std::uint8_t> no_entries = {0, 0, 1, 0, 0, 0};
  std::vector<std::uint8_t> header_only = {0, 0, 1, 0};
  std::vector<std::uint8_t> bad_header = good;
  bad_header[6 + 16] = 7;  // BITMAPINFOHEADER size 7
  struct Damaged {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Damaged cases[] = {
      {"cursor file", cursor},
      {"offset past the end", far_offset},
      {"image cut short", cut},
      {"no entries", no_entries},
      {"directory cut short", header_only},
      {"bad image header", bad_header},
  };
  for (const Damaged& d : cases) {
    const std::string name = RegisterIconResource(d.bytes);
    // Reset in each round, or the code left by the previous case would satisfy the check.
    SetLastError(0);
    EXPECT_EQ(Load(name, 16, 16, 0), nullptr) << d.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << d.what;
  }
  SetLastError(0);
  EXPECT_EQ(Load("NO_SUCH_ICON", 16, 16, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  // Bad requests rather than bad data: an image type other than icon, no name, and a negative
  // width. Each must give null.
  EXPECT_EQ(LoadImageA(nullptr, ThreeSizes().c_str(), IMAGE_BITMAP, 0, 0, 0), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, nullptr, IMAGE_ICON, 0, 0, 0), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, ThreeSizes().c_str(), IMAGE_ICON, -1, 16, 0), nullptr);
}

// A 40x40 white DIB selected into a memory DC, for drawing icons into.
class Canvas {
 public:
  Canvas() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 40;
    // A negative height makes the DIB top-down, so row 0 comes first in memory and Rgb can index
    // from the top-left corner.
    info.bmiHeader.biHeight = -40;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ =
        CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    // The DC's original bitmap is kept so that the destructor can put it back.
    old_ = SelectObject(dc_, bitmap_);
    const RECT all{0, 0, 40, 40};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    // The order matters: the bitmap must be out of the DC before it is deleted.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // The top byte is masked off because GDI gives it no defined colour meaning. Coordinates are not
  // checked and must lie in 0 to 39.
  std::uint32_t Rgb(int x, int y) const { return bits_[y * 40 + x] & 0xFFFFFF; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  // Points into the memory of bitmap_ and is gone once that is deleted, so it is not freed
  // separately.
  std::uint32_t* bits_ = nullptr;
};

TEST_F(IconTest, DrawIconExBlendsAtTheSizeAsked) {
  const std::string half = RegisterIconResource(MakeIco({{16, 0x80FF0000}}));  // half-clear red
  HICON icon = Load(half, 16, 16, 0);
  ASSERT_NE(icon, nullptr);
  {
    Canvas canvas;
    // Zero width and height without DI_DEFAULTSIZE mean the icon's own size. It covers 2 to 17
    // both ways, so (1, 1) and (18, 18) lie just outside and must stay white.
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 2, 2, icon, 0, 0, 0, nullptr, DI_NORMAL));
    const std::uint32_t p = canvas.Rgb(10, 10);
    // Half-clear red over white: red is 128 + 127 = 255, while green keeps only the white's share,
    // about 127 (0x7F).
    EXPECT_EQ(p >> 16, 0xFFu);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x7F, 2);
    EXPECT_EQ(canvas.Rgb(1, 1), 0xFFFFFFu);
    EXPECT_EQ(canvas.Rgb(18, 18), 0xFFFFFFu) << "drawn at its own 16x16";
  }
  {
    Canvas canvas;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The brush is laid under the icon first. Over black the red comes to about 0x80; straight
    // onto the white canvas it would be 0xFF. Pixel 30 is reached only if the icon was scaled to
    // 32.
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 32, 32, 0, black, DI_NORMAL));
    EXPECT_NEAR(static_cast<int>(canvas.Rgb(30, 30) >> 16), 0x80, 2) << "over the brush, scaled";
    EXPECT_EQ(canvas.Rgb(33, 33), 0xFFFFFFu);
  }
  {
    Canvas canvas;
    // Alpha 0x80 darkens the white canvas equally in each channel: 255 - 128 = 127, or 0x7F.
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_MASK));
    EXPECT_EQ(canvas.Rgb(5, 5), 0x7F7F7Fu) << "the mask is black at the icon's alpha";
  }
  {
    Canvas canvas;
    HICON solid = Load(ThreeSizes(), 32, 32, 0);
    ASSERT_TRUE(DrawIcon(canvas.dc(), 4, 4, solid));
    // Drawn at 4 with a side of 32, the last pixel is 4 + 31 = 35.
    EXPECT_EQ(canvas.Rgb(4 + 31, 4 + 31), 0x00FF00u) << "DrawIcon uses the system size";
    DestroyIcon(solid);
  }
  Canvas canvas;
  // Three refusals: a handle that is no icon, no DC, and flags that ask for neither image nor
  // mask.
  EXPECT_FALSE(
      DrawIconEx(canvas.dc(), 0, 0, HandleFromValue<HICON>(0x55), 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_FALSE(DrawIconEx(nullptr, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_FALSE(DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, 0));
  DestroyIcon(icon);
}

TEST_F(IconTest, WindowIconsReachTheHost) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "IconWindow";
  RegisterClassExA(&wc);
  HWND hwnd = CreateWindowExA(0, "IconWindow", "x", WS_CAPTION | WS_SYSMENU, 0, 0, 100, 100,
                              nullptr, nullptr, nullptr, nullptr);
  HICON big = Load(ThreeSizes(), 32, 32, 0);
  HICON small = Load(ThreeSizes(), 16, 16, 0);
  SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  // The second argument selects the big icon or the small one. The different sizes and colours
  // would show up a swap.
  const host::Image host_big = host_.WindowIcon(PlatformHostWindow(hwnd), true);
  const host::Image host_small = host_.WindowIcon(PlatformHostWindow(hwnd), false);
  EXPECT_EQ(host_big.width, 32);
  EXPECT_EQ(host_small.width, 16);
  // The width check above does not stop the test, so the pixel is read only from an image of the
  // expected size.
  if (host_big.width == 32) {
    EXPECT_EQ(host_big.At(5, 5), kGreen);
  }
  if (host_small.width == 16) {
    EXPECT_EQ(host_small.At(5, 5), kRed);
  }
  // WM_SETICON does not hand over ownership, so the test destroys the icons itself, after the
  // window that uses them.
  DestroyWindow(hwnd);
  DestroyIcon(big);
  DestroyIcon(small);
}

}  // namespace
