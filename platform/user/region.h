// Region: an owning, copyable pixman region, the algebra behind update regions, visible
// regions and the damage presented to the host. USER keeps its own small wrapper so that it
// depends on GDI only through gdi/surface_dc.h.
#pragma once

#include <pixman.h>

#include <utility>

#include "win32/win32.h"

namespace user {

// Wraps one pixman region and releases it on destruction, so copies are deep and moves are
// exchanges. Every constructor leaves the pixman struct initialised, which the swaps and the
// destructor count on. The editing methods change the region in place, while the queries reach it
// through Mutable. Rectangles are half-open, so one from 0 to 10 covers 0 to 9, and one without
// positive width and height counts as empty.
class Region {
 public:
  Region() { pixman_region32_init(&region_); }
  Region(int left, int top, int right, int bottom) {
    // Pixman takes unsigned sizes, so the order is checked before subtracting: left 10 and right 5
    // would otherwise turn -5 into a width of about four billion.
    if (right > left && bottom > top) {
      pixman_region32_init_rect(&region_, left, top, static_cast<unsigned>(right - left),
                                static_cast<unsigned>(bottom - top));
    } else {
      pixman_region32_init(&region_);
    }
  }
  explicit Region(const RECT& r) : Region(r.left, r.top, r.right, r.bottom) {}
  explicit Region(const pixman_region32_t* source) {
    pixman_region32_init(&region_);
    if (source != nullptr) pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(source));
  }
  Region(const Region& other) : Region(&other.region_) {}
  // Starts from an empty region because Swap hands the old contents of this object to other, which
  // still runs its destructor.
  Region(Region&& other) noexcept : Region() { Swap(other); }
  Region& operator=(const Region& other) {
    if (this != &other)
      pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(&other.region_));
    return *this;
  }
  Region& operator=(Region&& other) noexcept {
    Swap(other);
    return *this;
  }
  ~Region() { pixman_region32_fini(&region_); }

  // Exchanging the structs is enough: pixman keeps the box list behind a pointer that does not
  // point into the struct itself.
  void Swap(Region& other) noexcept { std::swap(region_, other.region_); }

  pixman_region32_t* get() { return &region_; }
  const pixman_region32_t* get() const { return &region_; }

  bool Empty() const { return !pixman_region32_not_empty(Mutable()); }
  RECT Bounds() const {
    if (Empty()) return RECT{0, 0, 0, 0};
    const pixman_box32_t* b = pixman_region32_extents(Mutable());
    return RECT{b->x1, b->y1, b->x2, b->y2};
  }
  void Clear() { pixman_region32_clear(&region_); }
  void Set(const RECT& r) { *this = Region(r); }

  void Union(const Region& o) { pixman_region32_union(&region_, &region_, o.Mutable()); }
  void Union(const RECT& r) {
    if (r.right > r.left && r.bottom > r.top) {
      pixman_region32_union_rect(&region_, &region_, r.left, r.top,
                                 static_cast<unsigned>(r.right - r.left),
                                 static_cast<unsigned>(r.bottom - r.top));
    }
  }
  void Intersect(const Region& o) { pixman_region32_intersect(&region_, &region_, o.Mutable()); }
  void Intersect(const RECT& r) {
    // An empty rectangle has nothing in common with the region, so the result is empty; in Union
    // and Subtract the same input changes nothing.
    if (r.right <= r.left || r.bottom <= r.top) {
      Clear();
      return;
    }
    pixman_region32_intersect_rect(&region_, &region_, r.left, r.top,
                                   static_cast<unsigned>(r.right - r.left),
                                   static_cast<unsigned>(r.bottom - r.top));
  }
  void Subtract(const Region& o) { pixman_region32_subtract(&region_, &region_, o.Mutable()); }
  void Subtract(const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    Region cut(r);
    Subtract(cut);
  }
  void Translate(int dx, int dy) {
    if (dx != 0 || dy != 0) pixman_region32_translate(&region_, dx, dy);
  }
  bool Contains(int x, int y) const {
    return pixman_region32_contains_point(Mutable(), x, y, nullptr) != 0;
  }
  bool Intersects(const RECT& r) const {
    if (r.right <= r.left || r.bottom <= r.top) return false;
    pixman_box32_t box{r.left, r.top, r.right, r.bottom};
    // Pixman answers out, in or partly in; the last two both mean an overlap.
    return pixman_region32_contains_rectangle(Mutable(), &box) != PIXMAN_REGION_OUT;
  }
  bool Intersects(const Region& o) const {
    Region both(*this);
    both.Intersect(o);
    return !both.Empty();
  }

 private:
  // pixman's read-only queries take non-const pointers.
  pixman_region32_t* Mutable() const { return const_cast<pixman_region32_t*>(&region_); }

  pixman_region32_t region_;
};

}  // namespace user
