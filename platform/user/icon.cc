// Icons: LoadImageA and LoadIconA on RT_GROUP_ICON resources (each a whole ICO file), the
// built-in IDI_APPLICATION picture and the message icons (user/system_icon_art.h), each drawn
// at the size asked, DestroyIcon, DrawIconEx and DrawIcon, and the pixels
// behind an HICON for the caption and the host's window icons.
//
// The entry that fits the asked size best is decoded (user/icon_file.h); when no entry has
// that size it is scaled with pixman (a box filter going down, bilinear going up). An icon
// is premultiplied ARGB. Bitmaps and cursors through LoadImageA are left out: nothing here
// loads them.
#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gdi/surface_dc.h"
#include "user/icon.h"
#include "user/icon_file.h"
#include "user/system_icon_art.h"

namespace user::icon {
namespace {

// The integer resource id that IDI_APPLICATION stands for.
constexpr WORD kIdiApplication = 32512;

// `pixels` holds width * height premultiplied ARGB values, top row first, with no padding between
// rows; DrawIconEx relies on that when it passes a stride of width * 4.
struct Icon {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool shared = false;  // LR_SHARED and built-in icons live until the process ends
};

// `icons` owns the pixels; `shared` only maps a key to a handle in it. Handles come from a counter
// that only goes up, so a destroyed icon's handle is not given to a later icon and Find reports it
// as unknown.
struct IconTable {
  std::map<HICON, std::unique_ptr<Icon>> icons;
  std::map<std::string, HICON> shared;  // LoadImageA's LR_SHARED cache
  ULONG_PTR next = 0x2000;
};

IconTable& Table() {
  static IconTable table;
  return table;
}

// Returns nullptr for a null, unknown or destroyed handle. The pointer stays good while other
// icons are added, but not past DestroyIcon.
Icon* Find(HICON handle) {
  auto it = Table().icons.find(handle);
  return it == Table().icons.end() ? nullptr : it->second.get();
}

HICON Add(int width, int height, std::vector<std::uint32_t> pixels, bool shared) {
  auto icon = std::make_unique<Icon>();
  icon->width = width;
  icon->height = height;
  icon->pixels = std::move(pixels);
  icon->shared = shared;
  auto handle = reinterpret_cast<HICON>(Table().next++);
  Table().icons[handle] = std::move(icon);
  return handle;
}

// Premultiplied ARGB scaled to width x height.
std::vector<std::uint32_t> Scale(const IconImage& image, int width, int height) {
  // Starts out all zero, so if pixman cannot create an image the caller gets a fully transparent
  // icon of the right size.
  std::vector<std::uint32_t> out(static_cast<size_t>(width) * height);
  std::vector<std::uint32_t> in = image.pixels;  // pixman wants writable bits
  // pixman works on these buffers directly, so `in` and `out` must outlive both images. Strides
  // are in bytes, hence the 4.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width, image.height,
                                                 in.data(), image.width * 4);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, out.data(), width * 4);
  if (src == nullptr || dst == nullptr) {
    if (src) pixman_image_unref(src);
    if (dst) pixman_image_unref(dst);
    return out;
  }
  // pixman maps each destination pixel back to the source, so the factor is source over
  // destination: 48 pixels drawn at 16 give 3.0, 16 drawn at 32 give 0.5.
  const double sx = static_cast<double>(image.width) / width;
  const double sy = static_cast<double>(image.height) / height;
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
  pixman_image_set_transform(src, &transform);
  // Near the border the filter reaches outside the source. Padding repeats the edge pixel there;
  // otherwise transparency would bleed in and fade the rim.
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  // One shrinking axis is enough to choose the box filter. An axis that grows is clamped to 1.0,
  // so its box does not get narrower than a source pixel.
  if (sx > 1.0 || sy > 1.0) {
    int n_values = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n_values, pixman_double_to_fixed(sx > 1.0 ? sx : 1.0),
        pixman_double_to_fixed(sy > 1.0 ? sy : 1.0), PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX,
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n_values);
    // pixman_image_set_filter keeps its own copy of the parameters.
    std::free(params);
  } else {
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  }
  pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width, height);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  return out;
}

// The classic "application" picture: a little window with a navy title bar and a white
// body on a black outline.
std::vector<std::uint32_t> ApplicationPicture(int size) {
  // Pixels outside the frame stay transparent. At size 32 the frame covers x 2 to 29 and y 6 to
  // 25; the bar is 4, so rows 7 to 10 are navy below the outline in row 6.
  std::vector<std::uint32_t> px(static_cast<size_t>(size) * size, 0);
  const int left = size / 16;
  const int right = size - size / 16;
  const int top = size * 3 / 16;
  const int bottom = size - size * 3 / 16;
  const int bar = std::max(2, size / 8);
  constexpr std::uint32_t kOutline = 0xFF000000;
  constexpr std::uint32_t kTitle = 0xFF0A246A;  // the active caption's navy
  constexpr std::uint32_t kBody = 0xFFFFFFFF;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const bool edge = x == left || x == right - 1 || y == top || y == bottom - 1;
      std::uint32_t c = kBody;
      if (edge) {
        c = kOutline;
      } else if (y <= top + bar) {
        c = kTitle;
      }
      px[static_cast<size_t>(y) * size + x] = c;
    }
  }
  return px;
}

// A built-in icon at size x size, made once for each size and shared.
HICON BuiltInIcon(LPCSTR name, int size) {
  const auto id = reinterpret_cast<ULONG_PTR>(name);
  const std::string key = "builtin:" + std::to_string(id) + ":" + std::to_string(size);
  auto it = Table().shared.find(key);
  if (it != Table().shared.end()) return it->second;
  const std::optional<SystemIcon> system = SystemIconFor(id);
  HICON icon = Add(size, size, system ? DrawSystemIcon(*system, size) : ApplicationPicture(size),
                   /*shared=*/true);
  Table().shared[key] = icon;
  return icon;
}

std::string NameKey(HINSTANCE instance, LPCSTR name) {
  std::string key = std::to_string(reinterpret_cast<ULONG_PTR>(instance)) + ":";
  if (IS_INTRESOURCE(name)) {
    key.append("#").append(std::to_string(reinterpret_cast<ULONG_PTR>(name)));
  } else {
    for (const char* p = name; *p; ++p) {
      key += static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
    }
  }
  return key;
}

bool IsBuiltInName(HINSTANCE instance, LPCSTR name) {
  if (instance != nullptr || !IS_INTRESOURCE(name)) return false;
  const auto id = reinterpret_cast<ULONG_PTR>(name);
  return id == kIdiApplication || SystemIconFor(id).has_value();
}

HICON LoadFromResource(HINSTANCE instance, LPCSTR name, int cx, int cy, UINT flags) {
  HRSRC resource = FindResourceA(instance, name, RT_GROUP_ICON);
  if (resource == nullptr) return nullptr;  // FindResourceA said why
  HGLOBAL loaded = LoadResource(instance, resource);
  const void* data = LockResource(loaded);
  const DWORD size = SizeofResource(instance, resource);
  if (data == nullptr || size == 0) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data), size);
  const IconFileResult file = ParseIconFile(bytes);
  if (!file.ok()) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The size asked for; 0 means the system size with LR_DEFAULTSIZE, else the entry's own.
  const bool default_size = (flags & LR_DEFAULTSIZE) != 0;
  const int want_w = cx != 0 ? cx : default_size ? GetSystemMetrics(SM_CXICON) : 0;
  const int want_h = cy != 0 ? cy : default_size ? GetSystemMetrics(SM_CYICON) : 0;
  // Choosing an entry needs a concrete size even when the caller left it open. With cx = cy = 0
  // and no LR_DEFAULTSIZE, the entry is chosen for the system size but then kept at its own size.
  // With cx = 16 and cy = 0 the search is for 16 x 16.
  const int choose_w = want_w != 0 ? want_w : GetSystemMetrics(SM_CXICON);
  const int choose_h = want_h != 0 ? want_h : want_w != 0 ? want_w : GetSystemMetrics(SM_CYICON);
  const std::optional<size_t> index = ChooseIconEntry(file.file, choose_w, choose_h);
  if (!index) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  IconImageResult decoded = DecodeIconImage(bytes, file.file.entries[*index]);
  if (!decoded.ok() || decoded.image.width <= 0 || decoded.image.height <= 0) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  IconImage& image = decoded.image;
  const int width = want_w != 0 ? want_w : image.width;
  const int height = want_h != 0 ? want_h : image.height;
  std::vector<std::uint32_t> pixels = (width == image.width && height == image.height)
                                          ? std::move(image.pixels)
                                          : Scale(image, width, height);
  return Add(width, height, std::move(pixels), (flags & LR_SHARED) != 0);
}

}  // namespace

// The view points into the icon's own storage, so it must not be used after DestroyIcon has
// removed the icon.
IconPixels PixelsOf(HICON handle) {
  const Icon* icon = Find(handle);
  if (icon == nullptr) return {};
  return IconPixels{icon->pixels.data(), icon->width, icon->height};
}

bool IsIcon(HICON handle) { return Find(handle) != nullptr; }

}  // namespace user::icon

using user::icon::Find;

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (name == nullptr || cx < 0 || cy < 0 || cx > user::kMaxIconSide || cy > user::kMaxIconSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (type != IMAGE_ICON) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (user::icon::IsBuiltInName(instance, name)) {
    const int size = cx != 0 ? cx : GetSystemMetrics(SM_CXICON);
    return user::icon::BuiltInIcon(name, size);
  }
  std::string key;
  if (flags & LR_SHARED) {
    key = user::icon::NameKey(instance, name) + ":" + std::to_string(cx) + "x" +
          std::to_string(cy) + ":" + std::to_string(flags & LR_DEFAULTSIZE);
    auto it = user::icon::Table().shared.find(key);
    if (it != user::icon::Table().shared.end()) return it->second;
  }
  HICON icon = user::icon::LoadFromResource(instance, name, cx, cy, flags);
  if (icon != nullptr && (flags & LR_SHARED)) user::icon::Table().shared[key] = icon;
  return icon;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (user::icon::IsBuiltInName(instance, name)) {
    return user::icon::BuiltInIcon(name, GetSystemMetrics(SM_CXICON));
  }
  if (instance == nullptr && IS_INTRESOURCE(name)) {
    // The other system icons (IDI_WINLOGO, IDI_SHIELD) are not drawn here.
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return static_cast<HICON>(
      LoadImageA(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

BOOL DestroyIcon(HICON icon) {
  user::icon::Icon* found = Find(icon);
  if (found == nullptr) {
    SetLastError(ERROR_INVALID_ICON_HANDLE);
    return FALSE;
  }
  // A shared icon stays: others hold the same handle.
  if (!found->shared) user::icon::Table().icons.erase(icon);
  return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker_free,
                UINT flags) {
  const user::icon::Icon* found = Find(icon);
  if (found == nullptr) {
    SetLastError(ERROR_INVALID_ICON_HANDLE);
    return FALSE;
  }
  if (dc == nullptr || (flags & DI_NORMAL) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool default_size = (flags & DI_DEFAULTSIZE) != 0;
  // Each axis is settled separately: a 32 x 32 icon drawn with cx = 48, cy = 0 and no
  // DI_DEFAULTSIZE comes out 48 wide and 32 high.
  const int width = cx != 0 ? cx : default_size ? GetSystemMetrics(SM_CXICON) : found->width;
  const int height = cy != 0 ? cy : default_size ? GetSystemMetrics(SM_CYICON) : found->height;
  // Filled before the icon is drawn, so the brush shows through its transparent pixels.
  if (flicker_free != nullptr) {
    const RECT r{x, y, x + width, y + height};
    FillRect(dc, &r, flicker_free);
  }
  const std::uint32_t* pixels = found->pixels.data();
  // Declared out here because `pixels` may point into it until the draw call. Working on a copy
  // leaves the stored icon unchanged for its later uses.
  std::vector<std::uint32_t> adjusted;
  if ((flags & DI_NORMAL) == DI_IMAGE) {
    // The colour image alone, copied without its transparency.
    adjusted = found->pixels;
    // The colours are stored premultiplied, so 0x80400000 becomes 0xFF400000, and a pixel that was
    // fully transparent comes out black.
    for (auto& p : adjusted) p |= 0xFF000000;
    pixels = adjusted.data();
  } else if ((flags & DI_NORMAL) == DI_MASK) {
    // The mask alone: black where the icon is opaque, the background left where it is not.
    adjusted = found->pixels;
    // Only alpha is kept: 0x80402010 becomes 0x80000000, a half-transparent black.
    for (auto& p : adjusted) p &= 0xFF000000;
    pixels = adjusted.data();
  }
  return gdi::DrawPremultipliedArgb(dc, x, y, width, height, pixels, found->width, found->height,
                                    found->width * 4);
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
