// Movable global memory, as the clipboard trades in it. Handles are checked against the set
// of live blocks, so a stale or made-up handle fails instead of touching freed memory.
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "win32/kernel.h"

namespace {

struct Block {
  void* data;
  std::size_t size;
  int locks;
};

std::unordered_map<HGLOBAL, Block>& Blocks() {
  static std::unordered_map<HGLOBAL, Block> blocks;
  return blocks;
}

Block* Find(HGLOBAL mem) {
  auto it = Blocks().find(mem);
  return it == Blocks().end() ? nullptr : &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
  // A zero-byte block still gets a distinct address, so the handle is unique.
  void* data =
      (flags & GMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (data == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto handle = static_cast<HGLOBAL>(data);
  Blocks()[handle] = Block{data, bytes, 0};
  return handle;
}

LPVOID GlobalLock(HGLOBAL mem) {
  Block* b = Find(mem);
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++b->locks;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
  Block* b = Find(mem);
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (b->locks > 0) --b->locks;
  // Documented: nonzero while the block stays locked, 0 with NO_ERROR once it is unlocked.
  if (b->locks == 0) {
    SetLastError(ERROR_SUCCESS);
    return FALSE;
  }
  return TRUE;
}

std::size_t GlobalSize(HGLOBAL mem) {
  Block* b = Find(mem);
  return b ? b->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  if (mem == nullptr) return nullptr;
  auto it = Blocks().find(mem);
  if (it == Blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return mem;
  }
  std::free(it->second.data);
  Blocks().erase(it);
  return nullptr;
}
