// Device contexts: the state a program sets (selected objects, colours, modes, origins, its
// own clip) and the target they draw into (a window's surface for USER's DCs, the selected
// bitmap for memory DCs).
//
// Coordinates: logical (what the program passes) -> device (logical - window origin +
// viewport origin) -> surface (device + the DC's origin in its surface). Clip regions are
// kept in device coordinates, as Windows keeps them; the effective clip, in surface
// coordinates, is the system clip (USER's visible region, or the bitmap's bounds) intersected
// with the program's clip.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <pixman.h>

#include "gdi/object_table.h"
#include "gdi/region32.h"
#include "win32/win32.h"

namespace gdi {

struct DcState {
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;  // memory DCs only
  int bk_mode = OPAQUE;
  COLORREF bk_color = RGB(255, 255, 255);
  COLORREF text_color = RGB(0, 0, 0);
  UINT text_align = TA_LEFT | TA_TOP;
  int rop2 = R2_COPYPEN;
  int stretch_mode = BLACKONWHITE;
  POINT viewport_org{0, 0};
  POINT window_org{0, 0};
  POINT position{0, 0};
  COLORREF dc_brush_color = RGB(255, 255, 255);
  COLORREF dc_pen_color = RGB(0, 0, 0);
  // The program's clip in device coordinates; null: none. Shared between saved states and
  // replaced, never changed in place.
  std::shared_ptr<const Region32> clip;
};

enum class DcKind { kMemory, kSurface };

class Dc : public Object {
 public:
  static constexpr Kind kKind = Kind::kDC;
  explicit Dc(DcKind kind);
  ~Dc() override;
  DWORD ObjectType() const override { return kind == DcKind::kMemory ? OBJ_MEMDC : OBJ_DC; }
  HDC hdc() const { return AsDC(handle()); }

  // Selects an object of any kind into the current state; returns the previous one (or for
  // a region, its complexity cast to a handle), nullptr on failure.
  HGDIOBJ SelectInto(HGDIOBJ object);
  int Save();
  bool Restore(int saved);

  // Surface DC targets; memory DCs take theirs from the selected bitmap.
  void SetTarget(pixman_image_t* surface, POINT origin, const pixman_region32_t* system_clip);

  // Logical to surface coordinates.
  int OffsetX() const { return origin_.x + state.viewport_org.x - state.window_org.x; }
  int OffsetY() const { return origin_.y + state.viewport_org.y - state.window_org.y; }
  // Device to surface.
  POINT origin() const { return origin_; }
  pixman_image_t* surface() const { return surface_; }

  // The effective clip in surface coordinates (system clip, program clip and any temporary
  // clip of the call in progress).
  const Region32& Clip();
  void InvalidateClip() { clip_valid_ = false; }
  // The device's whole area in device coordinates (the surface's bounds).
  Region32 DeviceBounds() const;
  // Replaces the program's clip (device coordinates); nullptr removes it.
  void SetProgramClip(std::shared_ptr<const Region32> clip);

  // Records pixels written (surface coordinates, already clipped).
  void AddDamage(const Region32& area) { damage.Union(area); }
  void AddDamageBox(const pixman_box32_t& box);

  // A clip of the call in progress (ETO_CLIPPED, DrawTextA's rectangle), in surface
  // coordinates, stacked on the DC's own.
  class TemporaryClip {
   public:
    TemporaryClip(Dc& dc, const Region32& surface_area);
    ~TemporaryClip();
    TemporaryClip(const TemporaryClip&) = delete;
    TemporaryClip& operator=(const TemporaryClip&) = delete;

   private:
    Dc& dc_;
    std::optional<Region32> previous_;
  };

  DcKind kind;
  DcState state;
  std::vector<DcState> saved;
  Region32 damage;

 private:
  void HoldState(const DcState& s);
  void ReleaseState(const DcState& s);
  void RetargetToBitmap();

  pixman_image_t* surface_ = nullptr;
  POINT origin_{0, 0};
  Region32 system_clip_;
  std::optional<Region32> temporary_clip_;
  Region32 clip_;
  bool clip_valid_ = false;
};

Dc* FindDc(HDC dc);

}  // namespace gdi
