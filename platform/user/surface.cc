// The surfaces of top-level windows and their presentation: each top-level window owns a
// 32-bit pixman image of its outer size and a host window; what was drawn since the last
// presentation is handed to the host as rectangles, once, when the message loop is about to
// wait (not per DC).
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

// Keeps at least one pixel per side, so a window of width 0 still gets an image; the surface
// records the real size and PresentAll skips it.
pixman_image_t* NewImage(int width, int height) {
  return pixman_image_create_bits(PIXMAN_x8r8g8b8, std::max(width, 1), std::max(height, 1), nullptr,
                                  0);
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
  surface->image = NewImage(surface->width, surface->height);
  if (surface->image == nullptr) {
    return false;
  }
  host::WindowSpec desc;
  desc.bounds = host::Rect{w->rect.left, w->rect.top, w->Width(), w->Height()};
  desc.title = utf8_title;
  desc.role = role;
  surface->host_id = h->CreateWindow(desc);
  if (surface->host_id == 0) {
    // w->surface is still unset here, so DestroySurface would not release this image later.
    pixman_image_unref(surface->image);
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
  if (host::Host* h = Host()) {
    h->DestroyWindow(w->surface->host_id);
  }
  pixman_image_unref(w->surface->image);
  w->surface.reset();
}

void ResizeSurface(Window* w) {
  TopLevelSurface* s = w->surface.get();
  if (s == nullptr || (s->width == w->Width() && s->height == w->Height())) {
    return;
  }
  pixman_image_t* image = NewImage(w->Width(), w->Height());
  if (image == nullptr) {
    return;  // keep drawing into the old one rather than nowhere
  }
  // Keeps the overlap: going from 300x200 to 400x150 copies 300x150 pixels. The old image must
  // live until this is done.
  pixman_image_composite32(PIXMAN_OP_SRC, s->image, nullptr, image, 0, 0, 0, 0, 0, 0,
                           std::min(s->width, w->Width()), std::min(s->height, w->Height()));
  pixman_image_unref(s->image);
  s->image = image;
  s->width = w->Width();
  s->height = w->Height();
  AddDamageAll(w);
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
    // A window skipped for not being host_visible keeps its damage for a later call.
    if (s == nullptr || !s->host_visible || s->damage.Empty()) {
      continue;
    }
    // Damage recorded before the window shrank may reach past the new image, and the rectangles
    // sent must lie within the pixels.
    s->damage.Intersect(RECT{0, 0, s->width, s->height});
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(s->damage.get(), &n);
    rects.clear();
    for (int i = 0; i < n; ++i) {
      rects.push_back(host::Rect{boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1,
                                 boxes[i].y2 - boxes[i].y1});
    }
    // The boxes belong to the damage region, so they are copied into rects before it is cleared.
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
