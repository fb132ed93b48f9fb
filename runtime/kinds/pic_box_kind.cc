// The kind `PicBox`: a picture box. Its picture (an RT_RCDATA resource holding a whole image
// file) is decoded once, when the box is created, and kept as 24-bit DIB rows for as long as
// the box exists. Painting fills the client area with BackColor and copies the picture at its
// natural size to (0, 0). Data that is no picture, or that the decoder rejects, leaves the box
// showing only its background, without a message; a resource that does not exist is a
// damaged form description.
#include "accessible.h"
#include "kinds/kinds.h"
#include "kinds/unit_gdi.h"
#include "picture/picture.h"
#include "window_classes.h"

namespace varnelo::runtime {
namespace {

constexpr char kPicBoxClass[] = "VarneloPicBox";

class PicBoxControl : public PaintedControl {
 public:
  explicit PicBoxControl(const form::Unit& unit)
      : PaintedControl(unit), back_brush_(settings().back_color) {}

  const form::PicBoxSettings& settings() const {
    return std::get<form::PicBoxSettings>(unit().settings);
  }

  void SetPicture(picture::Picture decoded) { picture_ = std::move(decoded); }

  void Paint() override {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    if (dc == nullptr) return;
    RECT r;
    GetClientRect(hwnd(), &r);
    FillRect(dc, &r, back_brush_.get());
    if (picture_.width > 0 && picture_.height > 0) {
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = picture_.width;
      info.bmiHeader.biHeight = -picture_.height;  // top-down rows
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 24;
      info.bmiHeader.biCompression = BI_RGB;
      SetDIBitsToDevice(
          dc, 0, 0, static_cast<DWORD>(picture_.width), static_cast<DWORD>(picture_.height), 0, 0,
          0, static_cast<UINT>(picture_.height), picture_.pixels.data(), &info, DIB_RGB_COLORS);
    }
    EndPaint(hwnd(), &ps);
  }

 private:
  Brush back_brush_;
  picture::Picture picture_;
};

}  // namespace

CreateResult CreatePicBox(const CreateArgs& args) {
  if (!EnsureWindowClass(kPicBoxClass, &PaintedControlProc, 0)) {
    return {nullptr, "the platform refused to register the picture box class"};
  }
  const form::Unit& unit = args.unit;
  auto control = std::make_unique<PicBoxControl>(unit);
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
