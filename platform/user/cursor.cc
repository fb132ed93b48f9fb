// Cursors: the system cursors of LoadCursorA (IDC_ARROW and friends), SetCursor handing the
// shape to the host, GetCursor.
//
// The host knows a few shapes; a system cursor it has no shape for (the sizing arrows, the
// cross) shows as the nearest one it has. Cursors from the program's resources are not part
// of this USER: nothing here ships one.
#include "user/window.h"

namespace user {

namespace {

struct SystemCursorEntry {
  WORD id;
  host::CursorShape shape;
};

constexpr SystemCursorEntry kCursors[] = {
    {32512, host::CursorShape::kArrow},    // IDC_ARROW
    {32513, host::CursorShape::kIBeam},    // IDC_IBEAM
    {32514, host::CursorShape::kWait},     // IDC_WAIT
    {32515, host::CursorShape::kArrow},    // IDC_CROSS
    {32642, host::CursorShape::kSizeAll},  // IDC_SIZENWSE
    {32643, host::CursorShape::kSizeAll},  // IDC_SIZENESW
    {32644, host::CursorShape::kSizeAll},  // IDC_SIZEWE
    {32645, host::CursorShape::kSizeAll},  // IDC_SIZENS
    {32646, host::CursorShape::kSizeAll},  // IDC_SIZEALL
    {32648, host::CursorShape::kNo},       // IDC_NO
    {32649, host::CursorShape::kHand},     // IDC_HAND
};
constexpr std::size_t kCursorCount = sizeof(kCursors) / sizeof(kCursors[0]);

// The cursor objects: their addresses are the handles.
struct CursorObject {
  std::size_t index;
};
CursorObject cursor_objects[kCursorCount] = {{0}, {1}, {2}, {3}, {4}, {5},
                                             {6}, {7}, {8}, {9}, {10}};

const CursorObject* Lookup(HCURSOR cursor) {
  auto* p = reinterpret_cast<const CursorObject*>(cursor);
  for (const CursorObject& c : cursor_objects) {
    if (&c == p) {
      return p;
    }
  }
  return nullptr;
}

}  // namespace

HCURSOR SystemCursor(LPCSTR id) {
  if (!IS_INTRESOURCE(id)) {
    return nullptr;
  }
  WORD value = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(id));
  for (std::size_t i = 0; i < kCursorCount; ++i) {
    if (kCursors[i].id == value) {
      return reinterpret_cast<HCURSOR>(&cursor_objects[i]);
    }
  }
  return nullptr;
}

void ApplyCursor(HCURSOR cursor) {
  UserState& s = State();
  s.cursor = cursor;
  const CursorObject* c = Lookup(cursor);
  if (c != nullptr && s.host != nullptr) {
    s.host->SetCursor(kCursors[c->index].shape);
  }
}

}  // namespace user

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (instance == nullptr) {
    if (HCURSOR c = user::SystemCursor(name)) {
      return c;
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = user::State().cursor;
  user::ApplyCursor(cursor);
  return previous;
}

HCURSOR GetCursor() { return user::State().cursor; }
