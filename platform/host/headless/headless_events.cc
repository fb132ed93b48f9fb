// The headless host's input side: the clock, the event queue, the input helpers that queue
// what a keyboard, a mouse and a window manager would deliver, and the waiting rules with
// the test's driver.

#include <algorithm>
#include <cstdio>

#include "host/headless/headless_host.h"
#include "host/headless/headless_window.h"
#include "host/headless/scan_codes.h"

namespace host {
namespace {

// How many driver steps in a row may neither queue input nor move the clock before the host
// gives up and ends the program. Such a step lets a timed wait run out, so this many cover a
// driver waiting for the effect of any timer; without a limit a driver that forgot to
// return false would keep a blinking caret's program running for ever.
constexpr int kIdleStepsBeforeGivingUp = 1000;
// In a wait with a timeout, a bound on the steps of a driver that only nudges the clock.
constexpr int kMaxStepsInOneWait = 100000;

struct ModifierKey {
  Modifier modifier;
  int vk;
};
// The order a hand presses them in; released in reverse.
constexpr ModifierKey kModifierKeys[] = {
    {Modifier::kCtrl, VK_CONTROL},
    {Modifier::kShift, VK_SHIFT},
    {Modifier::kAlt, VK_MENU},
};

unsigned ModifierOfKey(int vk) {
  for (const auto& key : kModifierKeys) {
    if (key.vk == vk) return static_cast<unsigned>(key.modifier);
  }
  switch (vk) {
    case 0xA0:  // VK_LSHIFT
    case 0xA1:  // VK_RSHIFT
      return static_cast<unsigned>(Modifier::kShift);
    case 0xA2:  // VK_LCONTROL
    case 0xA3:  // VK_RCONTROL
      return static_cast<unsigned>(Modifier::kCtrl);
    case 0xA4:  // VK_LMENU
    case 0xA5:  // VK_RMENU
      return static_cast<unsigned>(Modifier::kAlt);
    default:
      return 0;
  }
}

bool IsKeyboardEvent(Event::Type type) {
  return type == Event::Type::kKeyDown || type == Event::Type::kKeyUp ||
         type == Event::Type::kTextInput;
}

bool IsMouseEvent(Event::Type type) {
  return type == Event::Type::kMouseMove || type == Event::Type::kMouseDown ||
         type == Event::Type::kMouseUp || type == Event::Type::kMouseWheel;
}

Event HostGone() {
  Event event;
  event.type = Event::Type::kHostGone;
  return event;
}

}  // namespace

void HeadlessHost::AdvanceClock(std::uint64_t ms) { now_ms_ += ms; }

void HeadlessHost::Queue(const Event& event) { queue_.push_back(event); }

void HeadlessHost::SetDriver(Driver driver) {
  driver_ = std::move(driver);
  driver_done_ = false;
  idle_driver_steps_ = 0;
}

Event HeadlessHost::MakeKeyEvent(Event::Type type, int vk, unsigned modifiers, bool repeat) const {
  Event event;
  event.type = type;
  event.key = vk;
  event.scan_code = ScanCodeForVirtualKey(vk);
  event.repeat = repeat;
  event.modifiers = modifiers;
  return event;
}

void HeadlessHost::KeyDown(int vk, unsigned modifiers, bool repeat) {
  // A modifier key reports itself as held in its own down event, as the X11 host reports it.
  if (unsigned own = ModifierOfKey(vk)) {
    held_modifiers_ |= own;
    modifiers |= own;
  }
  queue_.push_back(MakeKeyEvent(Event::Type::kKeyDown, vk, modifiers, repeat));
}

void HeadlessHost::KeyUp(int vk, unsigned modifiers) {
  if (unsigned own = ModifierOfKey(vk)) {
    held_modifiers_ &= ~own;
    modifiers &= ~own;
  }
  queue_.push_back(MakeKeyEvent(Event::Type::kKeyUp, vk, modifiers, false));
}

void HeadlessHost::PressKey(int vk, unsigned modifiers, ModifierKeys keys) {
  if (keys == ModifierKeys::kWithout) {
    queue_.push_back(MakeKeyEvent(Event::Type::kKeyDown, vk, modifiers, false));
    queue_.push_back(MakeKeyEvent(Event::Type::kKeyUp, vk, modifiers, false));
    return;
  }
  unsigned held = 0;
  for (const auto& key : kModifierKeys) {
    if (!HasModifier(modifiers, key.modifier)) continue;
    held |= static_cast<unsigned>(key.modifier);
    queue_.push_back(MakeKeyEvent(Event::Type::kKeyDown, key.vk, held, false));
  }
  queue_.push_back(MakeKeyEvent(Event::Type::kKeyDown, vk, held, false));
  queue_.push_back(MakeKeyEvent(Event::Type::kKeyUp, vk, held, false));
  for (auto it = std::rbegin(kModifierKeys); it != std::rend(kModifierKeys); ++it) {
    if (!HasModifier(modifiers, it->modifier)) continue;
    held &= ~static_cast<unsigned>(it->modifier);
    queue_.push_back(MakeKeyEvent(Event::Type::kKeyUp, it->vk, held, false));
  }
}

void HeadlessHost::TypeText(const std::string& utf8) {
  if (utf8.empty()) return;
  Event event;
  event.type = Event::Type::kTextInput;
  event.text = utf8;
  queue_.push_back(event);
}

void HeadlessHost::Compose(const std::string& utf8, int cursor) {
  Event event;
  event.type = Event::Type::kComposition;
  event.text = utf8;
  event.x = cursor;
  queue_.push_back(event);
}

void HeadlessHost::MouseMove(int x, int y) {
  Event event;
  event.type = Event::Type::kMouseMove;
  event.x = x;
  event.y = y;
  event.modifiers = held_modifiers_;
  queue_.push_back(event);
}

void HeadlessHost::MouseDown(MouseButton button, int x, int y, int clicks) {
  Event event;
  event.type = Event::Type::kMouseDown;
  event.button = button;
  event.x = x;
  event.y = y;
  event.clicks = std::max(clicks, 1);
  event.modifiers = held_modifiers_;
  queue_.push_back(event);
}

void HeadlessHost::MouseUp(MouseButton button, int x, int y) {
  Event event;
  event.type = Event::Type::kMouseUp;
  event.button = button;
  event.x = x;
  event.y = y;
  event.modifiers = held_modifiers_;
  queue_.push_back(event);
}

void HeadlessHost::Click(int x, int y, MouseButton button) {
  MouseMove(x, y);
  MouseDown(button, x, y, 1);
  MouseUp(button, x, y);
}

void HeadlessHost::DoubleClick(int x, int y) {
  // The second press carries the click count, as the host counts it.
  MouseMove(x, y);
  MouseDown(MouseButton::kLeft, x, y, 1);
  MouseUp(MouseButton::kLeft, x, y);
  MouseDown(MouseButton::kLeft, x, y, 2);
  MouseUp(MouseButton::kLeft, x, y);
}

void HeadlessHost::Wheel(int x, int y, int delta) {
  Event event;
  event.type = Event::Type::kMouseWheel;
  event.x = x;
  event.y = y;
  event.wheel_delta = delta;
  event.modifiers = held_modifiers_;
  queue_.push_back(event);
}

void HeadlessHost::RequestClose(WindowId window) {
  Event event;
  event.type = Event::Type::kCloseRequest;
  event.window = window;
  queue_.push_back(event);
}

void HeadlessHost::MoveByHost(WindowId window, int x, int y) {
  Window* w = Find(window);
  if (w == nullptr) return;
  w->info.bounds.x = x;
  w->info.bounds.y = y;
  Event event;
  event.type = Event::Type::kMoved;
  event.window = window;
  event.x = x;
  event.y = y;
  queue_.push_back(event);
}

void HeadlessHost::Expose(WindowId window) {
  if (Find(window) == nullptr) return;
  Event event;
  event.type = Event::Type::kExposed;
  event.window = window;
  queue_.push_back(event);
}

void HeadlessHost::Disconnect() { queue_.push_back(HostGone()); }

void HeadlessHost::DropEventsFor(WindowId id) {
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                              [id](const Event& event) { return event.window == id; }),
               queue_.end());
}

void HeadlessHost::AimEvent(Event* event) const {
  if (event->window != 0) return;
  if (IsKeyboardEvent(event->type)) {
    event->window = focused_;
  } else if (IsMouseEvent(event->type)) {
    event->window = WindowAt(event->x, event->y);
  }
}

bool HeadlessHost::TakeQueued(Event* event) {
  // An event aimed at a window destroyed since it was queued is dropped, as a real host
  // drops events for windows that are gone.
  while (!queue_.empty()) {
    Event next = std::move(queue_.front());
    queue_.pop_front();
    if (next.window != 0 && Find(next.window) == nullptr) continue;
    AimEvent(&next);
    if (next.type == Event::Type::kHostGone) disconnected_ = true;
    *event = std::move(next);
    return true;
  }
  return false;
}

bool HeadlessHost::PollEvent(Event* event) {
  if (event == nullptr) return false;
  // Once the display is gone nothing more arrives; the waits keep reporting it.
  if (disconnected_) return false;
  return TakeQueued(event);
}

bool HeadlessHost::WaitEvent(Event* event, int timeout_ms) {
  if (event == nullptr) return false;
  wait_timeouts_.push_back(timeout_ms);
  if (disconnected_) {
    *event = HostGone();
    return true;
  }
  if (TakeQueued(event)) return true;
  // A finished script ends every wait, timed ones too, so a program whose caret blinks
  // cannot run on by itself once the test has nothing more to say.
  if (driver_done_) {
    *event = HostGone();
    return true;
  }
  if (timeout_ms == 0) return false;

  const bool timed = timeout_ms > 0;
  const std::uint64_t deadline = timed ? now_ms_ + static_cast<std::uint64_t>(timeout_ms) : 0;
  auto time_out = [&] {
    now_ms_ = std::max(now_ms_, deadline);
    return false;
  };

  if (!driver_) {
    if (timed) return time_out();
    *event = HostGone();
    return true;
  }

  for (int step = 0; step < kMaxStepsInOneWait; ++step) {
    const std::uint64_t before = now_ms_;
    const std::size_t queued_before = queue_.size();
    // The driver may replace itself (SetDriver inside a step), so call a copy.
    Driver driver = driver_;
    if (!driver(*this)) {
      // The script has run out. What it queued last is still delivered first.
      driver_ = nullptr;
      driver_done_ = true;
      if (TakeQueued(event)) return true;
      *event = HostGone();
      return true;
    }
    if (queue_.size() != queued_before || now_ms_ != before) {
      idle_driver_steps_ = 0;
    } else if (++idle_driver_steps_ >= kIdleStepsBeforeGivingUp) {
      std::fprintf(stderr,
                   "headless host: the test's driver ran %d steps in a row without queueing "
                   "input or moving the clock; ending the program. Make each driver step do "
                   "something, or return false when the script is done.\n",
                   idle_driver_steps_);
      driver_ = nullptr;
      driver_done_ = true;
      *event = HostGone();
      return true;
    }
    if (TakeQueued(event)) return true;
    if (timed) {
      if (now_ms_ >= deadline) return false;
      // A step that changed nothing lets the wait's time pass, so a driver that waits for
      // something a timer brings about sees the timer fire.
      if (now_ms_ == before) return time_out();
    }
  }
  if (timed) return time_out();
  *event = HostGone();
  return true;
}

}  // namespace host
