// The surfaces of top-level windows and their presentation: each top-level window owns a
// 32-bit pixman image of its outer size and a host window; what was drawn since the last
// presentation is handed to the host as rectangles, once, when the message loop is about to
// wait (not per DC).
//
// Where the host lends frame memory (host::Host::ProvideFrame, the X11 host's shared
// segment) the image is made over it, so GDI draws where the display reads and presenting
// copies nothing. The display may still be reading a presented frame, so nothing writes into
// it again before the host has been told (PrepareSurfaceForDrawing): every write goes through
// a DC, and a DC's target is prepared when the DC is made or retargeted, and right after the
// presentation for DCs kept across it.
#include <algorithm>
#include <vector>

#include "user/window.h"

namespace user {

namespace {

// Ties each top-level window to an image that holds its pixels and to a host window that shows
// them. CreateSurface attaches both and DestroySurface releases both; in between, damage gathers
// in the surface until PresentAll clips it, turns it into rectangles and passes them on with the
// pixels. The host's hit test carries only a host id, which FromHostId turns back into a window,
// so an id that matches no window gets kOther.
host::HitArea HitTestForHost(host::WindowId id, int x, int y, void*) {
  Window* w = FromHostId(id);
  if (w == nullptr) {
    return host::HitArea::kOther;
  }
  POINT screen{w->rect.left + x, w->rect.top + y};
  // The message carries screen coordinates in 16 bits each; the casts keep the low bits, so -5
  // travels as 0xFFFB.
  LRESULT hit = Send(w->handle, WM_NCHITTEST, 0,
                     MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
  if (hit == HTCLIENT) {
    return host::HitArea::kClient;
  }
  if (hit == HTCAPTION) {
    return host::HitArea::kCaption;
  }
  return host::HitArea::kOther;
}

// The surface's image for a window of width x height: over the frame the host lends, or in
// memory of its own when the host lends none. *host_frame says which.
pixman_image_t* NewImage(host::Host* h, host::WindowId id, int width, int height,
                         bool* host_frame) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  *host_frame = false;
  const host::FrameBuffer frame = h->ProvideFrame(id, width, height);
  if (frame.pixels != nullptr && frame.stride_bytes >= width * 4 && frame.stride_bytes % 4 == 0) {
    if (pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height,
                                                         frame.pixels, frame.stride_bytes)) {
      *host_frame = true;
      return image;
    }
  }
  return pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, nullptr, 0);
}

}  // namespace

bool CreateSurface(Window* w, const std::string& utf8_title, host::WindowRole role) {
  host::Host* h = Host();
  if (h == nullptr) {
    return false;
  }
  auto surface = std::make_unique<TopLevelSurface>();
  surface->width = w->Width();
  surface->height = w->Height();
  host::WindowSpec desc;
  desc.bounds = host::Rect{w->rect.left, w->rect.top, w->Width(), w->Height()};
  desc.title = utf8_title;
  desc.role = role;
  if (w->owner != nullptr && w->owner->surface != nullptr) {
    desc.owner = w->owner->surface->host_id;
  }
  surface->host_id = h->CreateWindow(desc);
  if (surface->host_id == 0) {
    return false;
  }
  surface->image =
      NewImage(h, surface->host_id, surface->width, surface->height, &surface->host_frame);
  if (surface->image == nullptr) {
    h->DestroyWindow(surface->host_id);
    return false;
  }
  h->SetHitTest(surface->host_id, HitTestForHost, nullptr);
  w->surface = std::move(surface);
  return true;
}

void DestroySurface(Window* w) {
  if (!w->surface) {
    return;
  }
  // The image first: its pixels may be the host's frame, which DestroyWindow ends.
  pixman_image_unref(w->surface->image);
  w->surface->image = nullptr;
  if (host::Host* h = Host()) {
    h->DestroyWindow(w->surface->host_id);
  }
  w->surface.reset();
}

void ResizeSurface(Window* w) {
  TopLevelSurface* s = w->surface.get();
  host::Host* h = Host();
  if (s == nullptr || h == nullptr || (s->width == w->Width() && s->height == w->Height())) {
    return;
  }
  // The host keeps the frame it lent before until what is kept has been copied out of it.
  bool host_frame = false;
  pixman_image_t* image = NewImage(h, s->host_id, w->Width(), w->Height(), &host_frame);
  if (image == nullptr) {
    return;  // keep drawing into the old one rather than nowhere
  }
  pixman_image_composite32(PIXMAN_OP_SRC, s->image, nullptr, image, 0, 0, 0, 0, 0, 0,
                           std::min(s->width, w->Width()), std::min(s->height, w->Height()));
  pixman_image_unref(s->image);
  s->image = image;
  s->host_frame = host_frame;
  s->being_read = false;  // a new frame, never presented
  s->width = w->Width();
  s->height = w->Height();
  AddDamageAll(w);
}

void PrepareSurfaceForDrawing(Window* top_level) {
  TopLevelSurface* s = top_level->surface.get();
  if (s == nullptr || !s->being_read) {
    return;
  }
  s->being_read = false;
  if (host::Host* h = Host()) {
    h->BeginDrawing(s->host_id);
  }
}

void AddDamageAll(Window* top_level) {
  if (!top_level->surface) {
    return;
  }
  top_level->surface->damage.Union(RECT{0, 0, top_level->Width(), top_level->Height()});
}

void PresentAll() {
  host::Host* h = Host();
  if (h == nullptr) {
    return;
  }
  CollectAllDamage();
  std::vector<host::Rect> rects;
  for (Window* t : State().top_levels) {
    TopLevelSurface* s = t->surface.get();
    if (s == nullptr || !s->host_visible || s->damage.Empty()) {
      continue;
    }
    s->damage.Intersect(RECT{0, 0, s->width, s->height});
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(s->damage.get(), &n);
    rects.clear();
    for (int i = 0; i < n; ++i) {
      rects.push_back(host::Rect{boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1,
                                 boxes[i].y2 - boxes[i].y1});
    }
    s->damage.Clear();
    if (rects.empty() || s->width == 0 || s->height == 0) {
      continue;
    }
    host::PixelsView view;
    view.pixels = reinterpret_cast<const std::uint32_t*>(pixman_image_get_data(s->image));
    view.width = s->width;
    view.height = s->height;
    view.stride_bytes = pixman_image_get_stride(s->image);
    h->Present(s->host_id, view, rects.data(), static_cast<int>(rects.size()));
    s->being_read = s->host_frame;
  }
  // A DC kept across the presentation may draw at any time from now on, unseen.
  for (const DcRecord& rec : State().dcs) {
    Window* w = Peek(rec.hwnd);
    if (w != nullptr && !w->desktop) {
      PrepareSurfaceForDrawing(Root(w));
    }
  }
}

Window* FromHostId(host::WindowId id) {
  if (id == 0) {
    return nullptr;
  }
  for (Window* t : State().top_levels) {
    if (t->surface && t->surface->host_id == id) {
      return t;
    }
  }
  return nullptr;
}

}  // namespace user
