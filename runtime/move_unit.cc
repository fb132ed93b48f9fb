// MoveUnit. An ordinary control is moved as MoveWindow moves it. A transparent label erases
// nothing beneath it, so after a plain move the pixels under its old rectangle would keep
// its old letters; the runtime repaints what lies beneath both rectangles before the label
// draws again.
#include <vector>

#include "form_window.h"
#include "program_state.h"

namespace varnelo::runtime {
namespace {

RECT InParent(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Repaints, at once, what lies beneath the label inside area (parent client coordinates).
void RepaintBeneath(HWND parent, HWND label, const RECT& area) {
  RedrawWindow(parent, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_NOCHILDREN);
  std::vector<HWND> beneath;  // top to bottom
  for (HWND s = GetWindow(label, GW_HWNDNEXT); s != nullptr; s = GetWindow(s, GW_HWNDNEXT)) {
    beneath.push_back(s);
  }
  for (auto it = beneath.rbegin(); it != beneath.rend(); ++it) {
    HWND sibling = *it;
    RECT bounds = InParent(sibling);
    RECT part;
    if (!IsWindowVisible(sibling) || !IntersectRect(&part, &bounds, &area)) continue;
    // To the sibling's client coordinates, which reach into its frame where it has one.
    POINT origin{0, 0};
    MapWindowPoints(sibling, parent, &origin, 1);
    OffsetRect(&part, -origin.x, -origin.y);
    RedrawWindow(sibling, &part, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

}  // namespace

BOOL MoveUnit(HWND hwnd, int x, int y, int width, int height) {
  FormWindow* window = FormWindowOf(hwnd);
  Control* control = window != nullptr ? window->ControlFor(hwnd) : nullptr;
  if (control == nullptr || control->hwnd() != hwnd) return FALSE;
  if (control->unit().kind != form::Kind::kTransLabel) {
    return MoveWindow(hwnd, x, y, width, height, TRUE);
  }
  HWND parent = GetParent(hwnd);
  const RECT before = InParent(hwnd);
  if (!SetWindowPos(hwnd, nullptr, x, y, width, height,
                    SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW)) {
    return FALSE;
  }
  const RECT after = InParent(hwnd);
  RepaintBeneath(parent, hwnd, before);
  RepaintBeneath(parent, hwnd, after);
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  return TRUE;
}

}  // namespace varnelo::runtime
