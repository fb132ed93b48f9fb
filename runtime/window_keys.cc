// The window's keyboard handling and its focus rules.
//
// A control takes the focus by keyboard when it has TabStop, is visible and enabled, and is
// not of a kind that never takes the focus. The first focus goes to the first stop in Tab
// order (the lowest TabOrder, and among equal values the unit that stands last in the list);
// when the window is activated again the focus returns to the control that had it.
#include <algorithm>

#include "form_window.h"
#include "kinds/kinds.h"

namespace varnelo::runtime {

std::vector<Control*> FormWindow::TabStops() const {
  struct Stop {
    int tab_order;
    size_t index;
    Control* control;
  };
  std::vector<Stop> stops;
  for (size_t i = 0; i < controls_.size(); ++i) {
    const form::Unit& unit = controls_[i]->unit();
    if (unit.tab_stop && OpsFor(unit.kind).focus == Focus::kTakes) {
      stops.push_back({unit.tab_order, i, controls_[i].get()});
    }
  }
  std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
    if (a.tab_order != b.tab_order) return a.tab_order < b.tab_order;
    return a.index > b.index;  // the later unit comes first
  });
  std::vector<Control*> order;
  order.reserve(stops.size());
  for (const auto& stop : stops) order.push_back(stop.control);
  return order;
}

bool FormWindow::CanTakeFocusNow(const Control& control) {
  return IsWindowVisible(control.hwnd()) && IsWindowEnabled(control.hwnd());
}

void FormWindow::FocusFirst() {
  for (Control* control : TabStops()) {
    if (CanTakeFocusNow(*control)) {
      SetFocus(control->hwnd());
      return;
    }
  }
}

void FormWindow::RestoreFocus() {
  if (saved_focus_ != nullptr && IsWindow(saved_focus_) && ControlFor(saved_focus_) != nullptr &&
      IsWindowVisible(saved_focus_) && IsWindowEnabled(saved_focus_)) {
    SetFocus(saved_focus_);
    return;
  }
  saved_focus_ = nullptr;
  FocusFirst();
}

void FormWindow::MoveFocus(Direction direction) {
  std::vector<Control*> stops = TabStops();
  const int count = static_cast<int>(stops.size());
  if (count == 0) return;
  Control* current = ControlFor(GetFocus());
  auto it = std::find(stops.begin(), stops.end(), current);
  // From outside the stops, Tab starts at the first and Shift+Tab at the last.
  int at = it == stops.end() ? (direction == Direction::kForward ? -1 : count)
                             : static_cast<int>(it - stops.begin());
  const int step = direction == Direction::kForward ? 1 : -1;
  for (int n = 1; n <= count; ++n) {
    Control* next = stops[static_cast<size_t>(((at + step * n) % count + count) % count)];
    if (CanTakeFocusNow(*next)) {
      SetFocus(next->hwnd());
      return;
    }
  }
}

void FormWindow::PressEnter(Control* focused) {
  if (focused != nullptr && IsWindowEnabled(focused->hwnd()) &&
      OpsFor(focused->unit().kind).is_default_button(*focused)) {
    focused->Raise(form::events::kButtonClick);
    return;
  }
  if (own_->settings().enter_moves_focus) {
    MoveFocus(Direction::kForward);
    return;
  }
  for (const auto& control : controls_) {
    if (IsWindowEnabled(control->hwnd()) &&
        OpsFor(control->unit().kind).is_default_button(*control)) {
      control->Raise(form::events::kButtonClick);
      return;
    }
  }
}

bool FormWindow::HandleKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || !own_) return false;
  const int key = static_cast<int>(msg.wParam);
  if (key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE) return false;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool alt = GetKeyState(VK_MENU) < 0;
  if (ctrl || alt || (shift && key != VK_TAB)) return false;

  Control* focused = ControlFor(GetFocus());
  if (focused != nullptr && OpsFor(focused->unit().kind).takes_key(*focused, key)) return false;

  switch (key) {
    case VK_TAB:
      MoveFocus(shift ? Direction::kBackward : Direction::kForward);
      return true;
    case VK_RETURN:
      PressEnter(focused);
      return true;
    case VK_ESCAPE:
      if (!own_->settings().escape_closes) return false;
      // Exactly the close box's request; the window may be destroyed by it.
      SendMessageA(hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
  }
  return false;
}

}  // namespace varnelo::runtime
