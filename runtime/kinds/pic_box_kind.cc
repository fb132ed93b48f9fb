// The kind `PicBox`: a picture box. Its picture (an RT_RCDATA resource holding a whole image
// file) is decoded once, when the box is created, and kept as 24-bit DIB rows for as long as
// the box exists. Painting fills the client area with BackColor and copies the picture at its
// natural size to (0, 0). Data that is no picture, or that the decoder rejects, leaves the box
// showing only its background, without a message; a resource that does not exist is a
// damaged form description.
//
// The natural size is the picture's pixels at 96 DPI. At another DPI the picture is scaled
// once, with the system's halftone filter, to its size at that DPI (MulDiv), into a bitmap
// kept until the DPI changes; a paint only copies it. At 96 DPI the decoded rows are copied
// as they are.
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

  void SetPicture(picture::Picture decoded) {
    picture_ = std::move(decoded);
    ScaleTo(dpi_);
  }

  void Rescale(UINT dpi) override {
    if (dpi != dpi_) ScaleTo(dpi);
    PaintedControl::Rescale(dpi);
  }

  void Paint() override {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    if (dc == nullptr) return;
    RECT r;
    GetClientRect(hwnd(), &r);
    FillRect(dc, &r, back_brush_.get());
    if (scaled_.held()) {
      scaled_.CopyTo(dc);
    } else if (picture_.width > 0 && picture_.height > 0) {
      const BITMAPINFO info = DibInfo(picture_);
      SetDIBitsToDevice(
          dc, 0, 0, static_cast<DWORD>(picture_.width), static_cast<DWORD>(picture_.height), 0, 0,
          0, static_cast<UINT>(picture_.height), picture_.pixels.data(), &info, DIB_RGB_COLORS);
    }
    EndPaint(hwnd(), &ps);
  }

 private:
  // The picture at its size at dpi. Where the system cannot scale it, the picture is shown
  // at its own size rather than not at all.
  void ScaleTo(UINT dpi) {
    dpi_ = dpi;
    scaled_.Release();
    if (picture_.width <= 0 || picture_.height <= 0) return;
    const int width = ScaleToDpi(picture_.width, dpi);
    const int height = ScaleToDpi(picture_.height, dpi);
    if (width == picture_.width && height == picture_.height) return;
    scaled_.Make(picture_, width, height);
  }

  Brush back_brush_;
  UINT dpi_;
  picture::Picture picture_;
  ScaledPicture scaled_;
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
