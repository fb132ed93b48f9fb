// The handle table and the generic object calls: GetObjectType, DeleteObject, GetObjectA and
// the leak counter.
//
// DeleteObject follows the documented rule: an object selected into a device context (in
// its current state or a state kept by SaveDC) is not deleted and the call returns FALSE.
//
// The table is a function-local static, so it goes when the process ends, perhaps with
// device contexts still taken. Their destructors let go of what they have selected through
// the table, so the table empties itself in order before its members go, and after that
// every call answers as for an unknown handle.
#include "gdi/object_table.h"

#include <unordered_map>
#include <vector>

#include "win32/platform.h"

namespace gdi {
namespace {

// Set once the table has been emptied at process end. A plain flag with constant
// initialisation: it outlives every static object, the table included.
bool table_closed = false;

}  // namespace

class ObjectTable {
 public:
  static ObjectTable& Get() {
    static ObjectTable table;
    return table;
  }
  static bool Closed() { return table_closed; }

  ObjectTable() = default;
  ObjectTable(const ObjectTable&) = delete;
  ObjectTable& operator=(const ObjectTable&) = delete;

  ~ObjectTable() {
    // While the DCs and then the other created objects go, the table is whole: a DC's
    // destructor finds its selections and its bitmap here.
    RemoveAll();
    // The stock objects go last, out of the table, after which nothing can be found.
    std::vector<std::unique_ptr<Object>> stock;
    stock.reserve(objects_.size());
    for (auto& [value, object] : objects_) {
      stock.push_back(std::move(object));
    }
    objects_.clear();
    live_ = 0;
    table_closed = true;
  }

  HGDIOBJ Add(std::unique_ptr<Object> object, Lifetime lifetime) {
    // Handles step by 16 from a high base: never 0, never reused, clear of the small
    // (HBRUSH)(COLOR_xxx + 1) values FillRect accepts.
    next_ += 16;
    auto handle = reinterpret_cast<HGDIOBJ>(next_);
    object->handle_ = handle;
    object->stock_ = lifetime == Lifetime::kStock;
    object->counted_ = lifetime == Lifetime::kCreated;
    if (object->counted_) {
      ++live_;
    }
    objects_.emplace(next_, std::move(object));
    return handle;
  }

  Object* Find(const void* handle) {
    auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == objects_.end() ? nullptr : it->second.get();
  }

  void Remove(HGDIOBJ handle) {
    auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == objects_.end() || it->second->stock_) {
      return;
    }
    // Take it out of the table before its destructor runs: a DC's destructor deselects.
    std::unique_ptr<Object> doomed = std::move(it->second);
    objects_.erase(it);
    if (doomed->counted_) {
      --live_;
    }
  }

  void RemoveAll() {
    std::vector<std::uintptr_t> dcs;
    std::vector<std::uintptr_t> others;
    for (auto& [value, object] : objects_) {
      if (object->stock_) {
        continue;
      }
      (object->kind() == Kind::kDC ? dcs : others).push_back(value);
    }
    for (auto v : dcs) {
      Remove(reinterpret_cast<HGDIOBJ>(v));
    }
    for (auto v : others) {
      Remove(reinterpret_cast<HGDIOBJ>(v));
    }
  }

  std::size_t live() const { return live_; }

 private:
  std::unordered_map<std::uintptr_t, std::unique_ptr<Object>> objects_;
  std::uintptr_t next_ = 0x4000000;
  std::size_t live_ = 0;
};

HGDIOBJ AddObject(std::unique_ptr<Object> object, Lifetime lifetime) {
  if (ObjectTable::Closed()) {
    return nullptr;  // the process is ending: the object goes at once
  }
  return ObjectTable::Get().Add(std::move(object), lifetime);
}

Object* FindObject(const void* handle) {
  if (handle == nullptr || ObjectTable::Closed()) {
    return nullptr;
  }
  return ObjectTable::Get().Find(handle);
}

void RemoveObject(HGDIOBJ handle) {
  if (!ObjectTable::Closed()) {
    ObjectTable::Get().Remove(handle);
  }
}

void Select(HGDIOBJ handle) {
  if (Object* o = FindObject(handle)) {
    ++o->selections_;
  }
}

void Deselect(HGDIOBJ handle) {
  if (Object* o = FindObject(handle); o != nullptr && o->selections_ > 0) {
    --o->selections_;
  }
}

void RemoveAllObjects() {
  if (!ObjectTable::Closed()) {
    ObjectTable::Get().RemoveAll();
  }
}

}  // namespace gdi

std::size_t GdiLiveObjectCount() {
  return gdi::ObjectTable::Closed() ? 0 : gdi::ObjectTable::Get().live();
}

DWORD GetObjectType(HGDIOBJ object) {
  gdi::Object* o = gdi::FindObject(object);
  if (o == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return o->ObjectType();
}

BOOL DeleteObject(HGDIOBJ object) {
  gdi::Object* o = gdi::FindObject(object);
  if (o == nullptr || o->kind() == gdi::Kind::kDC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->is_stock()) {
    return TRUE;
  }
  if (o->selections() > 0) {
    return FALSE;
  }
  gdi::RemoveObject(object);
  return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
  gdi::Object* o = gdi::FindObject(object);
  if (o == nullptr || size < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return o->Describe(size, out);
}
