// Device contexts: creation, the selection of objects, SaveDC/RestoreDC, origins, modes and
// colours, and the effective clip.
#include "gdi/dc.h"

#include "gdi/objects.h"

namespace gdi {

// Keeps a DC's drawing state, its stack of saved states and the clip worked out from them, and
// puts the handle-based GDI calls on top. Each DcState, current or saved, holds its own selection
// count on its objects, so HoldState and ReleaseState must stay paired. A memory DC draws into its
// selected bitmap, while SetTarget can supply a surface, origin and system clip from outside.
// Clip() caches its result, so a change to the target, program clip or temporary clip must reset
// clip_valid_. The exported functions resolve the handle first, then act on the Dc or one state
// field.
Dc::Dc(DcKind kind) : Object(kKind), kind(kind) {
  state.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  state.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  state.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  if (kind == DcKind::kMemory) {
    state.bitmap = DefaultBitmap();
  }
  HoldState(state);
  if (kind == DcKind::kMemory) {
    RetargetToBitmap();
  }
}

// Saved levels that were never restored still hold their objects, so they are released along with
// the current state.
Dc::~Dc() {
  ReleaseState(state);
  for (const DcState& s : saved) {
    ReleaseState(s);
  }
}

void Dc::HoldState(const DcState& s) {
  Select(s.brush);
  Select(s.pen);
  Select(s.font);
  if (s.bitmap) {
    Select(s.bitmap);
    if (Bitmap* b = Find<Bitmap>(s.bitmap)) {
      b->selected_into = hdc();
    }
  }
}

void Dc::ReleaseState(const DcState& s) {
  Deselect(s.brush);
  Deselect(s.pen);
  Deselect(s.font);
  if (s.bitmap) {
    Deselect(s.bitmap);
    // The same bitmap may still be held by another saved level, so its owner is cleared only when
    // the last selection goes. The lookup follows Deselect and skips a handle that no longer
    // resolves.
    if (Bitmap* b = Find<Bitmap>(s.bitmap); b && b->selections() == 0) {
      b->selected_into = nullptr;
    }
  }
}

// Reads state.bitmap, so it must run after that field changes. With no bitmap the surface is null
// and the system clip empty, so nothing can be drawn.
void Dc::RetargetToBitmap() {
  Bitmap* b = Find<Bitmap>(state.bitmap);
  surface_ = b ? b->image : nullptr;
  origin_ = {0, 0};
  system_clip_ = b ? Region32(0, 0, b->width, b->height) : Region32();
  clip_valid_ = false;
}

void Dc::SetTarget(pixman_image_t* surface, POINT origin, const pixman_region32_t* system_clip) {
  surface_ = surface;
  origin_ = origin;
  system_clip_ = Region32(system_clip);
  clip_valid_ = false;
}

namespace {

// Puts object in a DC's slot for its kind, holding it and letting go of what was there.
template <typename Handle>
HGDIOBJ SwapSelected(HGDIOBJ object, Handle& slot) {
  HGDIOBJ previous = slot;
  // Selecting the new object before letting go of the old keeps the count above zero when both are
  // the same object.
  Select(object);
  Deselect(previous);
  slot = static_cast<Handle>(object);
  return previous;
}

}  // namespace

HGDIOBJ Dc::SelectInto(HGDIOBJ object) {
  Object* o = FindObject(object);
  if (o == nullptr) {
    return nullptr;
  }
  HGDIOBJ previous = nullptr;
  switch (o->kind()) {
    case Kind::kBrush:
      return SwapSelected(object, state.brush);
    case Kind::kPen:
      return SwapSelected(object, state.pen);
    case Kind::kFont:
      return SwapSelected(object, state.font);
    case Kind::kBitmap: {
      if (kind != DcKind::kMemory) {
        return nullptr;
      }
      auto* bitmap = static_cast<Bitmap*>(o);
      // A bitmap is selected into one memory DC at a time; the stock 1x1 bitmap every new
      // memory DC starts with is shared by all of them.
      if (!bitmap->is_stock() && bitmap->selected_into != nullptr &&
          bitmap->selected_into != hdc()) {
        return nullptr;
      }
      previous = state.bitmap;
      Select(object);
      bitmap->selected_into = hdc();
      Deselect(previous);
      // A saved level may still hold the old bitmap; it then stays tied to this DC and cannot be
      // selected into another.
      if (Bitmap* old = Find<Bitmap>(previous); old && old->selections() == 0) {
        old->selected_into = nullptr;
      }
      state.bitmap = static_cast<HBITMAP>(object);
      RetargetToBitmap();
      return previous;
    }
    case Kind::kRegion: {
      // The DC gets its own Region32, so the region object is neither held nor tied to the DC
      // afterwards. The return value is the complexity of the resulting effective clip, not a
      // previous handle.
      SetProgramClip(std::make_shared<Region32>(static_cast<Region*>(o)->region));
      return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(Clip().Complexity()));
    }
    case Kind::kDC:
      return nullptr;
  }
  return nullptr;
}

int Dc::Save() {
  saved.push_back(state);
  // The pushed copy names the same objects as the current state, so they are counted once more.
  // The size returned is the level Restore expects: 1 for the first save.
  HoldState(state);
  return static_cast<int>(saved.size());
}

bool Dc::Restore(int level) {
  int depth = static_cast<int>(saved.size());
  // Negative levels count back from the newest: at depth 3, -1 means level 3 and -2 means level 2.
  // Restoring level 2 drops level 3, takes level 2 off the stack and leaves depth 1.
  int target = level < 0 ? depth + 1 + level : level;
  if (level == 0 || target < 1 || target > depth) {
    return false;
  }
  while (static_cast<int>(saved.size()) > target) {
    ReleaseState(saved.back());
    saved.pop_back();
  }
  ReleaseState(state);
  // The saved level's hold passes to the current state along with its handles, so HoldState is not
  // called again.
  state = std::move(saved.back());
  saved.pop_back();
  if (kind == DcKind::kMemory) {
    // The restored state may name a different bitmap, so the surface has to follow it. Other kinds
    // of DC keep the target they have.
    RetargetToBitmap();
  }
  clip_valid_ = false;
  return true;
}

// Intersects the system clip, the surface bounds, the program's clip and the temporary clip. The
// reference is to the cached region, whose contents change when a later call recomputes it.
const Region32& Dc::Clip() {
  if (clip_valid_) {
    return clip_;
  }
  clip_ = system_clip_;
  if (surface_ == nullptr) {
    clip_.Clear();
  } else {
    clip_.IntersectRect(0, 0, pixman_image_get_width(surface_), pixman_image_get_height(surface_));
  }
  if (state.clip) {
    Region32 program(*state.clip);
    // The program's clip is stored relative to the DC's origin. With the origin at (10, 20), a
    // clip of (0, 0, 50, 50) becomes (10, 20, 60, 70) on the surface. A copy is moved because
    // saved states may share the stored region.
    program.Translate(origin_.x, origin_.y);
    clip_.Intersect(program);
  }
  if (temporary_clip_) {
    clip_.Intersect(*temporary_clip_);
  }
  clip_valid_ = true;
  return clip_;
}

// The surface seen from the DC's origin: 800x600 with the origin at (100, 50) gives (-100, -50,
// 700, 550).
Region32 Dc::DeviceBounds() const {
  if (surface_ == nullptr) {
    return Region32();
  }
  return Region32(-origin_.x, -origin_.y, pixman_image_get_width(surface_) - origin_.x,
                  pixman_image_get_height(surface_) - origin_.y);
}

void Dc::SetProgramClip(std::shared_ptr<const Region32> clip) {
  state.clip = std::move(clip);
  clip_valid_ = false;
}

void Dc::AddDamageBox(const pixman_box32_t& box) {
  if (box.x2 <= box.x1 || box.y2 <= box.y1) {
    return;
  }
  Region32 area(box.x1, box.y1, box.x2, box.y2);
  // Limits the damage to pixels that drawing could have reached.
  area.Intersect(Clip());
  damage.Union(area);
}

// Nested clips can only narrow: a new area is cut by the one already in force. The earlier clip is
// put back on destruction, so these objects must end in the reverse order of their creation.
Dc::TemporaryClip::TemporaryClip(Dc& dc, const Region32& surface_area) : dc_(dc) {
  previous_ = dc.temporary_clip_;
  Region32 area = surface_area;
  if (previous_) {
    area.Intersect(*previous_);
  }
  dc.temporary_clip_ = area;
  dc.clip_valid_ = false;
}

Dc::TemporaryClip::~TemporaryClip() {
  dc_.temporary_clip_ = previous_;
  dc_.clip_valid_ = false;
}

Dc* FindDc(HDC dc) { return Find<Dc>(dc); }

}  // namespace gdi

using gdi::FindDc;

HDC CreateCompatibleDC(HDC dc) {
  // Null is allowed. A given DC is only checked for validity; the new one starts from the default
  // bitmap either way.
  if (dc != nullptr && FindDc(dc) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return gdi::AsDC(gdi::AddObject(std::make_unique<gdi::Dc>(gdi::DcKind::kMemory)));
}

int GetDeviceCaps(HDC dc, int index) {
  if (FindDc(dc) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return index == LOGPIXELSX || index == LOGPIXELSY ? 96 : 0;
}

BOOL DeleteDC(HDC dc) {
  gdi::Dc* d = FindDc(dc);
  // USER's DCs are given back with ReleaseDC/EndPaint, never deleted by the program.
  if (d == nullptr || d->kind != gdi::DcKind::kMemory) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  gdi::RemoveObject(gdi::AsObject(dc));
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  gdi::Dc* d = FindDc(dc);
  if (d == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return d->SelectInto(object);
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  gdi::Dc* d = FindDc(dc);
  if (d == nullptr) {
    return nullptr;
  }
  switch (type) {
    case OBJ_BRUSH:
      return d->state.brush;
    case OBJ_PEN:
      return d->state.pen;
    case OBJ_FONT:
      return d->state.font;
    case OBJ_BITMAP:
      return d->state.bitmap;
    default:
      return nullptr;
  }
}

int SaveDC(HDC dc) {
  gdi::Dc* d = FindDc(dc);
  // Zero cannot be mistaken for a level, since levels start at 1.
  return d ? d->Save() : 0;
}

BOOL RestoreDC(HDC dc, int saved) {
  gdi::Dc* d = FindDc(dc);
  return d && d->Restore(saved) ? TRUE : FALSE;
}

namespace {

// The pointer to member lets the viewport and window calls share one body. The old origin is
// stored before it is overwritten.
BOOL SetOrigin(HDC dc, POINT gdi::DcState::*field, int x, int y, LPPOINT old) {
  gdi::Dc* d = FindDc(dc);
  if (d == nullptr) {
    return FALSE;
  }
  if (old) {
    *old = d->state.*field;
  }
  d->state.*field = POINT{x, y};
  return TRUE;
}

BOOL GetOrigin(HDC dc, POINT gdi::DcState::*field, LPPOINT origin) {
  gdi::Dc* d = FindDc(dc);
  if (d == nullptr || origin == nullptr) {
    return FALSE;
  }
  *origin = d->state.*field;
  return TRUE;
}

// Reads and replaces one attribute of the DC's state; `failure` for an invalid DC.
template <typename T>
T Exchange(HDC dc, T gdi::DcState::*field, T value, T failure) {
  gdi::Dc* d = FindDc(dc);
  if (d == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failure;
  }
  T previous = d->state.*field;
  d->state.*field = value;
  return previous;
}

// Unlike Exchange, a failed read does not set the last error.
template <typename T>
T Read(HDC dc, T gdi::DcState::*field, T failure) {
  gdi::Dc* d = FindDc(dc);
  return d ? d->state.*field : failure;
}

}  // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old) {
  return SetOrigin(dc, &gdi::DcState::viewport_org, x, y, old);
}
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin) {
  return GetOrigin(dc, &gdi::DcState::viewport_org, origin);
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old) {
  return SetOrigin(dc, &gdi::DcState::window_org, x, y, old);
}
BOOL GetWindowOrgEx(HDC dc, LPPOINT origin) {
  return GetOrigin(dc, &gdi::DcState::window_org, origin);
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old) {
  gdi::Dc* d = FindDc(dc);
  if (d == nullptr) {
    return FALSE;
  }
  if (old) {
    *old = d->state.viewport_org;
  }
  d->state.viewport_org.x += dx;
  d->state.viewport_org.y += dy;
  return TRUE;
}

int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Exchange(dc, &gdi::DcState::bk_mode, mode, 0);
}
int GetBkMode(HDC dc) { return Read(dc, &gdi::DcState::bk_mode, 0); }
COLORREF SetBkColor(HDC dc, COLORREF color) {
  // Dropping the top byte also means that a colour stored here can never equal CLR_INVALID, so a
  // later return of that value signals failure alone.
  return Exchange(dc, &gdi::DcState::bk_color, color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc) { return Read(dc, &gdi::DcState::bk_color, CLR_INVALID); }
COLORREF SetTextColor(HDC dc, COLORREF color) {
  return Exchange(dc, &gdi::DcState::text_color, color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc) { return Read(dc, &gdi::DcState::text_color, CLR_INVALID); }
COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
  return Exchange(dc, &gdi::DcState::dc_brush_color, color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF SetDCPenColor(HDC dc, COLORREF color) {
  return Exchange(dc, &gdi::DcState::dc_pen_color, color & 0x00FFFFFF, CLR_INVALID);
}

UINT SetTextAlign(HDC dc, UINT align) {
  // GDI_ERROR for an invalid DC.
  return Exchange(dc, &gdi::DcState::text_align, align, static_cast<UINT>(0xFFFFFFFF));
}
UINT GetTextAlign(HDC dc) {
  return Read(dc, &gdi::DcState::text_align, static_cast<UINT>(0xFFFFFFFF));
}

int SetStretchBltMode(HDC dc, int mode) {
  // Zero is outside the accepted range, so callers can tell a failure from a previous mode.
  if (mode < BLACKONWHITE || mode > HALFTONE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Exchange(dc, &gdi::DcState::stretch_mode, mode, 0);
}
int GetStretchBltMode(HDC dc) { return Read(dc, &gdi::DcState::stretch_mode, 0); }

int SetROP2(HDC dc, int mode) {
  if (mode < R2_BLACK || mode > R2_WHITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Exchange(dc, &gdi::DcState::rop2, mode, 0);
}
