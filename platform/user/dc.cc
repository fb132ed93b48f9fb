// Window device contexts: GetDC, GetWindowDC, GetDCEx, ReleaseDC, WindowFromDC, and the DCs
// of BeginPaint. Each draws into its top-level window's surface through gdi::CreateSurfaceDC,
// clipped to the window's visible region; what it draws is collected as damage when it is
// released (and before each presentation, for DCs a program keeps).
//
// Every DC behaves as a cache DC: CS_OWNDC and CS_CLASSDC get fresh DCs too. A DC of the
// desktop (GetDC(NULL)) measures text but draws nowhere: the screen belongs to the host.
#include <algorithm>

#include "gdi/surface_dc.h"
#include "user/window.h"

namespace user {

namespace {

// Made on first use and then shared by the DCs that have no surface to draw into, so that these
// still get an image to be created on. A null result here is what MakeDc tests for.
pixman_image_t* ScratchImage() {
  UserState& s = State();
  if (s.scratch_image == nullptr) {
    s.scratch_image = pixman_image_create_bits(PIXMAN_x8r8g8b8, 1, 1, nullptr, 0);
  }
  return s.scratch_image;
}

struct Target {
  pixman_image_t* image = nullptr;
  POINT origin{};
  Region clip;
};

// Works only from the record and the windows as they are now, so MakeDc and RefreshDcTargets get
// their targets by the same steps. Origin and clip are in the coordinates of the top-level
// window's surface. A window that is gone, the desktop, or a root without a surface keeps the
// scratch image and the default clip.
Target ComputeTarget(const DcRecord& rec) {
  Target t;
  t.image = ScratchImage();
  Window* w = Peek(rec.hwnd);
  if (w == nullptr || w->desktop) {
    return t;
  }
  Window* top = Root(w);
  if (!top->surface) {
    return t;
  }
  // Whatever the DC draws from now on goes into the surface.
  PrepareSurfaceForDrawing(top);
  t.image = top->surface->image;
  const Area area = (rec.flags & DCX_WINDOW) ? Area::kWindow : Area::kClient;
  RECT r = area == Area::kWindow ? WindowRectInSurface(w) : ClientRectInSurface(w);
  t.origin = POINT{r.left, r.top};
  // With parent clipping the DC may draw over its siblings: the clip is the parent's visible
  // client area cut to this window's rectangle, and the window's own child and sibling flags are
  // not consulted. A window that is not visible takes the other branch.
  if ((rec.flags & DCX_PARENTCLIP) && w->parent != nullptr && IsVisibleChain(w)) {
    t.clip = VisibleRegion(w->parent, Area::kClient,
                           ClipStyle{false, (w->parent->style & WS_CLIPSIBLINGS) != 0});
    t.clip.Intersect(r);
  } else {
    t.clip = VisibleRegion(
        w, area,
        ClipStyle{(rec.flags & DCX_CLIPCHILDREN) != 0, (rec.flags & DCX_CLIPSIBLINGS) != 0});
  }
  // The paint region is kept relative to the window, so it is moved by the window's place in the
  // surface each time. A copy is translated, as the record is used again at the next refresh.
  if (rec.paint) {
    Region p(rec.paint_region);
    POINT o = SurfaceOrigin(w);
    p.Translate(o.x, o.y);
    t.clip.Intersect(p);
  }
  if (rec.has_intersect || rec.has_exclude) {
    // The caller's region is in screen coordinates. With the top-level window at (100, 50), a
    // region starting at screen (130, 70) starts at (30, 20) in the surface.
    Region e(rec.extra);
    POINT so = ScreenOrigin(top);
    e.Translate(-so.x, -so.y);
    if (rec.has_intersect) {
      t.clip.Intersect(e);
    }
    if (rec.has_exclude) {
      t.clip.Subtract(e);
    }
  }
  return t;
}

DcRecord* FindRecord(HDC dc) {
  for (DcRecord& r : State().dcs) {
    if (r.dc == dc) {
      return &r;
    }
  }
  return nullptr;
}

// Must run while the DC still exists, as the damage is read from it. The surface is found through
// the window's root at the time of the call; without one the damage is left where it is.
void TakeDamage(const DcRecord& rec) {
  Window* w = Peek(rec.hwnd);
  if (w == nullptr || w->desktop) {
    return;
  }
  Window* top = Root(w);
  if (!top->surface) {
    return;
  }
  gdi::TakeSurfaceDCDamage(rec.dc, top->surface->damage.get());
}

}  // namespace

DWORD StyleDcFlags(const Window* w) {
  DWORD flags = 0;
  if (w->style & WS_CLIPCHILDREN) {
    flags |= DCX_CLIPCHILDREN;
  }
  if (w->style & WS_CLIPSIBLINGS) {
    flags |= DCX_CLIPSIBLINGS;
  }
  if (w->parent != nullptr && w->cls != nullptr && (w->cls->style & CS_PARENTDC)) {
    flags |= DCX_PARENTCLIP;
  }
  return flags;
}

// The region flags count only when extra is given, and both regions are copied into the record, so
// the caller's may go away after the call.
HDC MakeDc(Window* w, DWORD flags, const Region* extra, bool paint, const Region* paint_region) {
  DcRecord rec;
  rec.hwnd = w->handle;
  rec.flags = flags;
  rec.paint = paint;
  if (paint && paint_region != nullptr) {
    rec.paint_region = *paint_region;
  }
  if (extra != nullptr) {
    rec.extra = *extra;
    rec.has_intersect = (flags & DCX_INTERSECTRGN) != 0;
    rec.has_exclude = (flags & DCX_EXCLUDERGN) != 0;
  }
  Target t = ComputeTarget(rec);
  if (t.image == nullptr) {
    return nullptr;
  }
  rec.dc = gdi::CreateSurfaceDC(t.image, t.origin, t.clip.get());
  if (rec.dc == nullptr) {
    return nullptr;
  }
  // The handle is copied out first because the record is moved into the list.
  HDC dc = rec.dc;
  State().dcs.push_back(std::move(rec));
  return dc;
}

void FreeDc(HDC dc) {
  auto& dcs = State().dcs;
  auto it = std::find_if(dcs.begin(), dcs.end(), [dc](const DcRecord& r) { return r.dc == dc; });
  if (it == dcs.end()) {
    return;
  }
  TakeDamage(*it);
  gdi::DeleteSurfaceDC(dc);
  dcs.erase(it);
}

// Gives the DCs a program keeps a new image, origin and clip. Damage is taken first, while the DC
// still has the target it was drawn on.
void RefreshDcTargets() {
  for (DcRecord& rec : State().dcs) {
    TakeDamage(rec);
    Target t = ComputeTarget(rec);
    gdi::SetSurfaceDCTarget(rec.dc, t.image, t.origin, t.clip.get());
  }
}

void ReleaseDcsOf(Window* w) {
  auto& dcs = State().dcs;
  for (auto it = dcs.begin(); it != dcs.end();) {
    if (it->hwnd == w->handle) {
      if (w->parent != nullptr) {
        TakeDamage(*it);
      }
      gdi::DeleteSurfaceDC(it->dc);
      it = dcs.erase(it);
    } else {
      ++it;
    }
  }
}

void CollectAllDamage() {
  for (const DcRecord& rec : State().dcs) {
    TakeDamage(rec);
  }
}

}  // namespace user

using user::State;
using user::Window;

// A null hwnd means the desktop, while a handle that finds no window gives no DC.
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  Window* w = hwnd ? user::FromHandle(hwnd) : State().desktop;
  if (w == nullptr) {
    return nullptr;
  }
  user::Region extra;
  const user::Region* extra_ptr = nullptr;
  if (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)) {
    // (HRGN)1 stands for the whole window, as WM_NCPAINT passes it.
    if (clip == reinterpret_cast<HRGN>(1)) {
      if (flags & DCX_EXCLUDERGN) {
        // Excluding the whole window must leave nothing to draw on, so a rectangle larger than any
        // window is subtracted. Its width, 0x7FFFFFFE, still fits a signed 32-bit integer.
        extra = user::Region(RECT{-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF});
        extra_ptr = &extra;
      }
      // Intersecting with the whole window changes nothing, so the flag is simply dropped.
      flags &= ~DCX_INTERSECTRGN;
    } else if (pixman_region32_t* r = gdi::RegionOf(clip)) {
      extra = user::Region(r);
      extra_ptr = &extra;
    } else {
      flags &= ~(DCX_INTERSECTRGN | DCX_EXCLUDERGN);
    }
  }
  return user::MakeDc(w, flags, extra_ptr, false, nullptr);
}

HDC GetDC(HWND hwnd) {
  Window* w = hwnd ? user::FromHandle(hwnd) : State().desktop;
  if (w == nullptr) {
    return nullptr;
  }
  return user::MakeDc(w, user::StyleDcFlags(w), nullptr, false, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
  Window* w = hwnd ? user::FromHandle(hwnd) : State().desktop;
  if (w == nullptr) {
    return nullptr;
  }
  return user::MakeDc(w, DCX_WINDOW | user::StyleDcFlags(w), nullptr, false, nullptr);
}

int ReleaseDC(HWND, HDC dc) {
  if (dc == nullptr || user::FindRecord(dc) == nullptr) {
    return 0;
  }
  user::FreeDc(dc);
  return 1;
}

HWND WindowFromDC(HDC dc) {
  user::DcRecord* r = user::FindRecord(dc);
  return r ? r->hwnd : nullptr;
}
