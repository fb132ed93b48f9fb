// The GDI handle table: every brush, pen, font, bitmap, region and device context is an
// Object registered here under a handle that is never reused, so a stale or made-up handle
// is simply not found and the call answers with its documented failure value.
//
// Stock objects live in the same table, marked as stock: DeleteObject leaves them alone and
// GdiLiveObjectCount does not count them.
#pragma once

#include <cstdint>
#include <memory>

#include "win32/win32.h"

namespace gdi {

enum class Kind : std::uint8_t { kBrush, kPen, kFont, kBitmap, kRegion, kDC };

class Object {
 public:
  explicit Object(Kind kind) : kind_(kind) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Kind kind() const { return kind_; }
  HGDIOBJ handle() const { return handle_; }
  bool is_stock() const { return stock_; }
  // Device-context states (current or saved) that have the object selected.
  int selections() const { return selections_; }

  // The OBJ_ value GetObjectType reports.
  virtual DWORD ObjectType() const = 0;
  // GetObjectA: writes the object's description (BITMAP, LOGBRUSH, LOGFONTA) into out, or
  // with out == nullptr reports the size it needs. 0 when size is too small or the kind has
  // no description.
  virtual int Describe(int size, void* out) const {
    (void)size;
    (void)out;
    return 0;
  }

 private:
  friend class ObjectTable;
  friend void Select(HGDIOBJ);
  friend void Deselect(HGDIOBJ);
  Kind kind_;
  HGDIOBJ handle_ = nullptr;
  bool stock_ = false;
  bool counted_ = false;
  int selections_ = 0;
};

// kCreated: the program's, counted by GdiLiveObjectCount; kStock: never freed; kPlatform:
// owned by another part of the platform (USER's surface DCs), freed by it, not counted.
enum class Lifetime { kCreated, kStock, kPlatform };

// Registers an object and returns its new handle.
HGDIOBJ AddObject(std::unique_ptr<Object> object, Lifetime lifetime = Lifetime::kCreated);
// The object behind a handle, or nullptr.
Object* FindObject(const void* handle);
template <typename T>
T* Find(const void* handle) {
  Object* o = FindObject(handle);
  return o != nullptr && o->kind() == T::kKind ? static_cast<T*>(o) : nullptr;
}
// Frees a created object (DeleteObject, DeleteDC after their checks).
void RemoveObject(HGDIOBJ handle);
// HDC is a handle of this table too, though the API types keep it apart from HGDIOBJ.
inline HDC AsDC(HGDIOBJ handle) { return reinterpret_cast<HDC>(handle); }
inline HGDIOBJ AsObject(HDC dc) { return reinterpret_cast<HGDIOBJ>(dc); }
// A device-context state took or let go of the object (no-ops for unknown handles).
void Select(HGDIOBJ handle);
void Deselect(HGDIOBJ handle);
// Frees every created object (device contexts first), keeping the stock ones.
void RemoveAllObjects();

}  // namespace gdi
