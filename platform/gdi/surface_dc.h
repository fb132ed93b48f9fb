// What USER needs of GDI to paint windows: device contexts that draw into a top-level
// window's surface, with a system clip that USER computes from the window tree, and the
// record of what each DC touched so that only changed pixels are presented.
//
// Internal to the platform: the runtime and the tool never include this.
#pragma once

#include <pixman.h>

#include "win32/win32.h"

namespace gdi {

// A DC drawing into `surface` (PIXMAN_x8r8g8b8, owned by the caller) whose logical (0, 0) is
// `origin` in surface pixels. Every pixel it writes is limited to `system_clip` (surface
// coordinates; copied), intersected with whatever clip the program selects itself.
HDC CreateSurfaceDC(pixman_image_t* surface, POINT origin, const pixman_region32_t* system_clip);
// Re-targets a DC (GetDC on a window that moved or whose visible region changed), keeping
// its selected objects.
void SetSurfaceDCTarget(HDC dc, pixman_image_t* surface, POINT origin,
                        const pixman_region32_t* system_clip);
// Adds to `damage` (surface coordinates) every pixel drawn since the last call, and forgets.
void TakeSurfaceDCDamage(HDC dc, pixman_region32_t* damage);
// Frees a DC made by CreateSurfaceDC; its selected objects are deselected, not deleted.
void DeleteSurfaceDC(HDC dc);
bool IsSurfaceDC(HDC dc);

// The pixman region behind an HRGN (NULL for an invalid handle). USER keeps update regions
// as pixman regions and hands HRGNs to programs (WM_NCPAINT, GetUpdateRgn).
pixman_region32_t* RegionOf(HRGN region);
HRGN CreateRegionFrom(const pixman_region32_t* region);

// Draws premultiplied ARGB pixels (0xAARRGGBB, top-down rows) at (x, y) scaled to
// width x height, blended over what is there (icons, cursors).
BOOL DrawPremultipliedArgb(HDC dc, int x, int y, int width, int height, const std::uint32_t* pixels,
                           int src_width, int src_height, int src_stride_bytes);

// Frees every object the program and USER created (DCs first) and every private face, for
// PlatformShutdown; stock objects stay.
void ShutdownGdi();

}  // namespace gdi
