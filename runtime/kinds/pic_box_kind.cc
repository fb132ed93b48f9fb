// The kind `PicBox`: a picture box. Its picture (an RT_RCDATA resource holding a whole image
// file) is decoded once, when the box is created, and kept as 24-bit DIB rows for as long as
// the box exists. Painting copies the picture at its natural size to (0, 0) and fills the
// rest of the client area with BackColor (only the rest: nothing is filled to be covered).
// Data that is no picture, or that the decoder rejects, leaves the box showing only its
// background, without a message; a resource that does not exist is a damaged form
// description.
//
// The natural size is the picture's pixels at 96 DPI. At another DPI the picture is scaled
// with the system's halftone filter to its size at that DPI (MulDiv): the first paint at a
// DPI scales it straight into the window, and a later one scales it into a bitmap that is
// kept until the DPI changes, which every paint after it only copies. So the first frame
// needs no bitmap of the scaled size (2.75 MB of new memory at 2x, whose first writes cost
// more than the scaling), and the picture is scaled at most twice a DPI, never each paint.
// Where the system's filter is not the same straight into a window (dpi.h), the first paint
// already scales it into the bitmap.
// At 96 DPI the decoded rows are copied as they are.
#include <algorithm>

#include "accessible.h"
#include "dpi.h"
#include "kinds/kinds.h"
#include "kinds/unit_gdi.h"
#include "picture/picture.h"
#include "window_classes.h"

namespace varnelo::runtime {
namespace {

constexpr char kPicBoxClass[] = "VarneloPicBox";

BITMAPINFO DibInfo(const picture::Picture& picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// A picture scaled to another size, held in a memory DC for copying to the screen.
class ScaledPicture {
 public:
  ScaledPicture() = default;
  ~ScaledPicture() { Release(); }
  ScaledPicture(const ScaledPicture&) = delete;
  ScaledPicture& operator=(const ScaledPicture&) = delete;

  // Scales picture to width x height with the halftone filter; false (and nothing held) when
  // the system refuses the DC or the bitmap.
  bool Make(const picture::Picture& picture, int width, int height) {
    Release();
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = dc_ != nullptr ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    if (bitmap_ == nullptr) {
      Release();
      return false;
    }
    old_bitmap_ = SelectObject(dc_, bitmap_);
    // No brush is drawn into this DC, so the brush origin that HALFTONE mode moves needs no
    // resetting.
    SetStretchBltMode(dc_, HALFTONE);
    const BITMAPINFO info = DibInfo(picture);
    if (StretchDIBits(dc_, 0, 0, width, height, 0, 0, picture.width, picture.height,
                      picture.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY) == 0) {
      Release();
      return false;
    }
    width_ = width;
    height_ = height;
    return true;
  }

  void Release() {
    if (dc_ != nullptr && old_bitmap_ != nullptr) SelectObject(dc_, old_bitmap_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (dc_ != nullptr) DeleteDC(dc_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    old_bitmap_ = nullptr;
    width_ = height_ = 0;
  }

  bool held() const { return dc_ != nullptr; }

  void CopyTo(HDC dc) const { BitBlt(dc, 0, 0, width_, height_, dc_, 0, 0, SRCCOPY); }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

class PicBoxControl : public PaintedControl {
 public:
  PicBoxControl(const form::Unit& unit, UINT dpi)
      : PaintedControl(unit), back_brush_(settings().back_color), dpi_(dpi) {}

  const form::PicBoxSettings& settings() const {
    return std::get<form::PicBoxSettings>(unit().settings);
  }

  void SetPicture(picture::Picture decoded) { picture_ = std::move(decoded); }

  void Rescale(UINT dpi) override {
    if (dpi != dpi_) {
      dpi_ = dpi;
      scaled_.Release();
      painted_at_dpi_ = false;
    }
    PaintedControl::Rescale(dpi);
  }

  void Paint() override {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    if (dc == nullptr) return;
    RECT client;
    GetClientRect(hwnd(), &client);
    const SIZE size = PictureSize();
    // Right of the picture, then below it.
    FillBackground(dc, RECT{size.cx, 0, client.right, client.bottom});
    FillBackground(dc, RECT{0, size.cy, std::min<LONG>(size.cx, client.right), client.bottom});
    if (!DrawPicture(dc, size)) {
      // Where the system cannot scale it, the picture is shown at its own size rather than
      // not at all.
      FillBackground(dc, RECT{0, 0, size.cx, size.cy});
      DrawNatural(dc);
    }
    EndPaint(hwnd(), &ps);
  }

 private:
  bool HasPicture() const { return picture_.width > 0 && picture_.height > 0; }

  // The picture's size at the box's DPI; nothing without a picture.
  SIZE PictureSize() const {
    if (!HasPicture()) return SIZE{0, 0};
    return SIZE{ScaleToDpi(picture_.width, dpi_), ScaleToDpi(picture_.height, dpi_)};
  }

  void FillBackground(HDC dc, const RECT& r) const {
    if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, back_brush_.get());
  }

  // The picture at size in the top-left corner; false when it could not be drawn so.
  bool DrawPicture(HDC dc, const SIZE& size) {
    if (!HasPicture()) return true;
    if (size.cx == picture_.width && size.cy == picture_.height) return DrawNatural(dc);
    if (scaled_.held()) {
      scaled_.CopyTo(dc);
      return true;
    }
    const bool keep_first = painted_at_dpi_ || !HalftoneIntoAWindowMatchesABitmap();
    if (keep_first && scaled_.Make(picture_, size.cx, size.cy)) {
      scaled_.CopyTo(dc);
      return true;
    }
    painted_at_dpi_ = true;
    // Nothing is drawn with a brush after this in the paint, so the brush origin that
    // HALFTONE mode moves needs no resetting.
    SetStretchBltMode(dc, HALFTONE);
    const BITMAPINFO info = DibInfo(picture_);
    return StretchDIBits(dc, 0, 0, size.cx, size.cy, 0, 0, picture_.width, picture_.height,
                         picture_.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY) != 0;
  }

  bool DrawNatural(HDC dc) const {
    if (!HasPicture()) return true;
    const BITMAPINFO info = DibInfo(picture_);
    return SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(picture_.width),
                             static_cast<DWORD>(picture_.height), 0, 0, 0,
                             static_cast<UINT>(picture_.height), picture_.pixels.data(), &info,
                             DIB_RGB_COLORS) != 0;
  }

  Brush back_brush_;
  UINT dpi_;
  picture::Picture picture_;
  ScaledPicture scaled_;         // from the second paint at dpi_ on
  bool painted_at_dpi_ = false;  // the picture has been scaled straight into the window
};

}  // namespace

CreateResult CreatePicBox(const CreateArgs& args) {
  if (!EnsureWindowClass(kPicBoxClass, &PaintedControlProc, 0)) {
    return {nullptr, "the platform refused to register the picture box class"};
  }
  const form::Unit& unit = args.unit;
  auto control = std::make_unique<PicBoxControl>(unit, args.dpi);
  const std::string& name = control->settings().picture;
  if (!name.empty()) {
    HRSRC res = FindResourceA(nullptr, name.c_str(), RT_RCDATA);
    const void* data = res != nullptr ? LockResource(LoadResource(nullptr, res)) : nullptr;
    if (data == nullptr) {
      return {nullptr, "the picture resource \"" + name + "\" named by `Picture` does not exist"};
    }
    std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data),
                                        SizeofResource(nullptr, res));
    picture::DecodeResult decoded = picture::Decode(bytes);
    if (decoded.ok()) control->SetPicture(std::move(decoded.picture));
  }
  HWND hwnd =
      CreatePaintedChild(*control, 0, kPicBoxClass, "", args.common_style, args.parent, args.dpi);
  if (hwnd == nullptr) return {nullptr, "the platform refused to create its window"};
  DescribeAccessible(hwnd, {AccessibleRole::kGraphic, control->settings().description, nullptr});
  return {std::move(control), ""};
}

}  // namespace varnelo::runtime
