// USER's device contexts into a top-level window's surface, their damage record, and the
// bridge between HRGNs and USER's pixman regions.
#include "gdi/surface_dc.h"

#include "gdi/dc.h"
#include "gdi/font_faces.h"
#include "gdi/font_instance.h"
#include "gdi/objects.h"

namespace gdi {

// Keeps USER's device contexts in the shared handle table, so a call with an unknown DC handle
// changes nothing. A DC is created on a target, re-aimed when needed, drained of its damage and
// finally removed. Regions cross between handles and pixman through the same table.
HDC CreateSurfaceDC(pixman_image_t* surface, POINT origin, const pixman_region32_t* system_clip) {
  auto dc = std::make_unique<Dc>(DcKind::kSurface);
  dc->SetTarget(surface, origin, system_clip);
  return AsDC(AddObject(std::move(dc), Lifetime::kPlatform));
}

void SetSurfaceDCTarget(HDC dc, pixman_image_t* surface, POINT origin,
                        const pixman_region32_t* system_clip) {
  Dc* d = FindDc(dc);
  if (d == nullptr || d->kind != DcKind::kSurface) {
    return;
  }
  d->SetTarget(surface, origin, system_clip);
}

void TakeSurfaceDCDamage(HDC dc, pixman_region32_t* damage) {
  Dc* d = FindDc(dc);
  if (d == nullptr || damage == nullptr) {
    return;
  }
  // The union comes before the clear and keeps what the caller's region already holds, so one
  // region can gather the damage of several DCs.
  pixman_region32_union(damage, damage, d->damage.get());
  d->damage.Clear();
}

void DeleteSurfaceDC(HDC dc) {
  Dc* d = FindDc(dc);
  if (d == nullptr || d->kind != DcKind::kSurface) {
    return;
  }
  RemoveObject(AsObject(dc));
}

bool IsSurfaceDC(HDC dc) {
  Dc* d = FindDc(dc);
  return d != nullptr && d->kind == DcKind::kSurface;
}

pixman_region32_t* RegionOf(HRGN region) {
  Region* r = Find<Region>(region);
  // Points into the Region object itself, so it lasts only as long as the handle, and writes
  // through it change that region.
  return r ? r->region.get() : nullptr;
}

HRGN CreateRegionFrom(const pixman_region32_t* region) {
  // The default lifetime is kCreated, so unlike a surface DC this handle is counted as live until
  // deleted.
  return static_cast<HRGN>(AddObject(std::make_unique<Region>(Region32(region))));
}

}  // namespace gdi

namespace gdi {

void ShutdownGdi() {
  RemoveAllObjects();
  fonts::RemoveAllPrivateFaces();
  fonts::FontInstance::ReleaseAll();
  fonts::ForgetLookups();
}

}  // namespace gdi
