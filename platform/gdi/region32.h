// Region32: an owning, copyable wrapper of pixman_region32_t, the region algebra every clip,
// update region and HRGN in GDI is built on.
#pragma once

#include <pixman.h>

#include "win32/win32.h"

namespace gdi {

// Ties the lifetime of a pixman region to a C++ object: constructors initialise it, copying
// duplicates the contents, and the destructor releases it. The set operations work in place, with
// this region as both first operand and result. Width and height reach pixman as unsigned numbers,
// so the methods taking corners deal with rectangles without area before calling it. No move
// operations exist, so passing or returning by value may copy the rectangles.
class Region32 {
 public:
  Region32() { pixman_region32_init(&region_); }
  // The rectangle [left, right) x [top, bottom); empty when it has no area.
  Region32(int left, int top, int right, int bottom) {
    // Without this test a right edge one less than left would turn into a width of 4294967295.
    if (right > left && bottom > top) {
      pixman_region32_init_rect(&region_, left, top, static_cast<unsigned>(right - left),
                                static_cast<unsigned>(bottom - top));
    } else {
      pixman_region32_init(&region_);
    }
  }
  explicit Region32(const RECT& r) : Region32(r.left, r.top, r.right, r.bottom) {}
  explicit Region32(const pixman_region32_t* source) {
    // pixman_region32_copy needs an initialised destination, so this comes first. A null source
    // leaves the region empty.
    pixman_region32_init(&region_);
    if (source) {
      pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(source));
    }
  }
  // A plain copy of the struct would share pixman's allocated rectangles, and both destructors
  // would then release them.
  Region32(const Region32& other) : Region32(&other.region_) {}
  Region32& operator=(const Region32& other) {
    if (this != &other) {
      pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(&other.region_));
    }
    return *this;
  }
  ~Region32() { pixman_region32_fini(&region_); }

  pixman_region32_t* get() { return &region_; }
  const pixman_region32_t* get() const { return &region_; }
  // Lets const methods and const operands be passed to pixman functions that take non-const
  // pointers but just read. Writing through it would change an object the caller believes is
  // const.
  pixman_region32_t* mut() const { return const_cast<pixman_region32_t*>(&region_); }

  bool empty() const { return !pixman_region32_not_empty(mut()); }
  int count() const { return pixman_region32_n_rects(mut()); }
  // Returned by value, so the box stays good after the region changes.
  pixman_box32_t extents() const { return *pixman_region32_extents(mut()); }
  // The pointer leads into the region's own storage: it holds until the region is changed or
  // destroyed, and the caller must not free it.
  const pixman_box32_t* boxes(int* n) const { return pixman_region32_rectangles(mut(), n); }

  // Unlike the constructor taking a pointer, this does not accept null.
  void Set(const pixman_region32_t* source) {
    pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(source));
  }
  void Clear() { pixman_region32_clear(&region_); }
  void Intersect(const Region32& other) {
    pixman_region32_intersect(&region_, &region_, other.mut());
  }
  void IntersectRect(int left, int top, int right, int bottom) {
    // Intersecting with nothing leaves nothing, so a rectangle without area clears the region.
    if (right <= left || bottom <= top) {
      Clear();
      return;
    }
    pixman_region32_intersect_rect(&region_, &region_, left, top,
                                   static_cast<unsigned>(right - left),
                                   static_cast<unsigned>(bottom - top));
  }
  void Union(const Region32& other) { pixman_region32_union(&region_, &region_, other.mut()); }
  void UnionRect(int left, int top, int right, int bottom) {
    // Adding nothing changes nothing, so here a rectangle without area is skipped.
    if (right <= left || bottom <= top) {
      return;
    }
    pixman_region32_union_rect(&region_, &region_, left, top, static_cast<unsigned>(right - left),
                               static_cast<unsigned>(bottom - top));
  }
  void Subtract(const Region32& other) {
    pixman_region32_subtract(&region_, &region_, other.mut());
  }
  void Translate(int dx, int dy) {
    if (dx != 0 || dy != 0) {
      pixman_region32_translate(&region_, dx, dy);
    }
  }
  bool Contains(int x, int y) const { return pixman_region32_contains_point(mut(), x, y, nullptr); }
  bool Equals(const Region32& other) const { return pixman_region32_equal(mut(), other.mut()); }

  // NULLREGION, SIMPLEREGION or COMPLEXREGION, as the region calls report it.
  int Complexity() const {
    // pixman keeps a region as separate rectangles, so an L shape counts as 2 and is COMPLEXREGION
    // even though it is one connected area.
    int n = count();
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
  }

 private:
  pixman_region32_t region_;
};

}  // namespace gdi
