// The headless host's windows: bookkeeping of bounds, visibility, stacking and focus, the
// copy of each window's presented pixels, and the screen composed from them.

#include "host/headless/headless_host.h"
#include "host/pixels.h"

#include <algorithm>
#include <cstring>

#include "host/headless/headless_window.h"

namespace host {
namespace {

// Each window is a record in windows_, and its id also stands in stacking_, top first; creating
// and destroying a window change both together, while raising and restacking only reorder the ids.
// Present copies pixels into the record and draws nothing further; CaptureScreen later paints the
// visible records from the back to the front. Focus is held twice, in focused_ and in the record's
// info.focused, so a change of focus has to go through MoveFocus, which also queues the events.
// Calls that name an unknown window id change nothing, and queries answer with an empty or default
// value.
constexpr std::uint32_t kDesktopColour = 0xFF3A6EA5;  // RGB(58, 110, 165)
// What a screen shows of a window whose pixels it does not have (never presented, or
// grown since the last Present).
constexpr std::uint32_t kUnpaintedColour = 0xFF000000;

// Clipping comes first because the row pointers are used unchecked: a window at x = -10 that is
// 100 wide fills columns 0 to 89.
void FillRect(Image* image, const Rect& r, std::uint32_t colour) {
  Rect clipped = Intersect(r, Rect{0, 0, image->width, image->height});
  for (int y = clipped.y; y < clipped.y + clipped.height; ++y) {
    std::uint32_t* row = image->pixels.data() + static_cast<size_t>(y) * image->width;
    std::fill(row + clipped.x, row + clipped.x + clipped.width, colour);
  }
}

// Draws src with its top-left corner at (x, y) of dst, clipped to dst.
void Blit(const Image& src, int x, int y, Image* dst) {
  Rect clipped = Intersect(Rect{x, y, src.width, src.height}, Rect{0, 0, dst->width, dst->height});
  for (int row = clipped.y; row < clipped.y + clipped.height; ++row) {
    // Clipping at the left or top skips the same number of source pixels. With x = -10, clipped.x
    // is 0, so each row is read from source column 10.
    const std::uint32_t* from =
        src.pixels.data() + static_cast<size_t>(row - y) * src.width + (clipped.x - x);
    std::uint32_t* to = dst->pixels.data() + static_cast<size_t>(row) * dst->width + clipped.x;
    std::memcpy(to, from, static_cast<size_t>(clipped.width) * sizeof(std::uint32_t));
  }
}

// Negative sizes become 0, giving an empty pixel vector. The cast to size_t comes before the
// multiplication, so the product is not computed in int.
Image BlankImage(int width, int height, std::uint32_t colour) {
  Image image;
  image.width = std::max(width, 0);
  image.height = std::max(height, 0);
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, colour);
  return image;
}

}  // namespace

Image CopyPixels(const PixelsView& view) {
  // An unusable view gives a 0x0 image, so SetWindowIcons called with one clears that icon.
  if (!UsableView(view)) return Image{};
  Image image = BlankImage(view.width, view.height, 0);
  for (int y = 0; y < view.height; ++y) {
    // Rows are copied one by one because RowOf decides where a source row starts, while the image
    // is tightly packed.
    std::memcpy(image.pixels.data() + static_cast<size_t>(y) * view.width, RowOf(view, y),
                static_cast<size_t>(view.width) * sizeof(std::uint32_t));
  }
  return image;
}

HeadlessHost::HeadlessHost(int screen_width, int screen_height)
    : screen_width_(std::max(screen_width, 1)), screen_height_(std::max(screen_height, 1)) {}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::SetScreenSize(int width, int height) {
  // Clamped before the comparison, so asking for 0x0 on a 1x1 screen counts as no change and
  // queues nothing.
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == screen_width_ && height == screen_height_) return;
  screen_width_ = width;
  screen_height_ = height;
  Event changed;
  changed.type = Event::Type::kScreenChanged;
  Queue(changed);  // as a display reports a change of resolution
}

void HeadlessHost::SetDpi(int dpi) {
  dpi = std::max(dpi, 1);
  if (dpi == dpi_) return;
  dpi_ = dpi;
  // This overwrites any scale a window was given on its own by SetWindowDpi or took from its
  // owner.
  for (auto& [id, window] : windows_) window->dpi = dpi;
  Event changed;
  changed.type = Event::Type::kDpiChanged;
  Queue(changed);
}

void HeadlessHost::SetWindowDpi(WindowId window, int dpi) {
  Window* w = Find(window);
  dpi = std::max(dpi, 1);
  if (w == nullptr || w->dpi == dpi) return;
  w->dpi = dpi;
  Event changed;
  changed.type = Event::Type::kDpiChanged;
  changed.window = window;
  Queue(changed);
}

int HeadlessHost::Dpi(WindowId id) const {
  // Id 0 and unknown ids both fall back to the desktop's scale.
  const Window* w = id != 0 ? Find(id) : nullptr;
  return w != nullptr ? w->dpi : dpi_;
}

HeadlessHost::Window* HeadlessHost::Find(WindowId id) {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

const HeadlessHost::Window* HeadlessHost::Find(WindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

WindowId HeadlessHost::CreateWindow(const WindowSpec& desc) {
  auto window = std::make_unique<Window>();
  window->info.bounds = desc.bounds;
  window->info.bounds.width = std::max(desc.bounds.width, 0);
  window->info.bounds.height = std::max(desc.bounds.height, 0);
  window->info.title = desc.title;
  window->info.role = desc.role;
  // A box or a menu opens on its owner's screen, at that screen's scale.
  const Window* owner = desc.owner != 0 ? Find(desc.owner) : nullptr;
  window->dpi = owner != nullptr ? owner->dpi : dpi_;
  // Ids start at 1 and count up, which leaves 0 free to mean no window and keeps a destroyed
  // window's id from being handed out again.
  WindowId id = next_id_++;
  windows_.emplace(id, std::move(window));
  // A new window starts above its siblings, as a new X window does; the platform restacks.
  stacking_.insert(stacking_.begin(), id);
  return id;
}

void HeadlessHost::DestroyWindow(WindowId id) {
  if (Find(id) == nullptr) return;
  // Cleared directly rather than through MoveFocus: a kFocusLost for this id would be dropped with
  // its other events below.
  if (focused_ == id) focused_ = 0;
  windows_.erase(id);
  stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), id), stacking_.end());
  DropEventsFor(id);
}

// Only the bounds change here. The kept pixels stay at their old size until the next Present, and
// no event is queued.
void HeadlessHost::SetWindowBounds(WindowId id, const Rect& bounds) {
  Window* window = Find(id);
  if (window == nullptr) return;
  window->info.bounds = bounds;
  window->info.bounds.width = std::max(bounds.width, 0);
  window->info.bounds.height = std::max(bounds.height, 0);
}

void HeadlessHost::ShowWindow(WindowId id, bool visible) {
  Window* window = Find(id);
  if (window == nullptr || window->info.visible == visible) return;
  window->info.visible = visible;
  // An unmapped window loses the keyboard focus and nothing takes it: the window manager
  // waits for the program to activate another one.
  if (!visible && focused_ == id) MoveFocus(0);
}

void HeadlessHost::MoveFocus(WindowId to) {
  // Activating the window that already has the focus queues no events.
  if (focused_ == to) return;
  WindowId from = focused_;
  if (Window* old = Find(from)) {
    old->info.focused = false;
    Event lost;
    lost.type = Event::Type::kFocusLost;
    lost.window = from;
    queue_.push_back(lost);
  }
  // Cleared before the lookup, so a target of 0 or an unknown id leaves no window focused.
  focused_ = 0;
  if (Window* now = Find(to)) {
    now->info.focused = true;
    focused_ = to;
    Event gained;
    gained.type = Event::Type::kFocusGained;
    gained.window = to;
    queue_.push_back(gained);
  }
}

void HeadlessHost::RaiseWindow(WindowId id, bool activate) {
  Window* window = Find(id);
  if (window == nullptr) return;
  stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), id), stacking_.end());
  stacking_.insert(stacking_.begin(), id);
  // A popup (a menu) never takes the focus from its owner, as on the real display.
  if (activate && window->info.role != WindowRole::kPopup) MoveFocus(id);
}

// Unknown ids and repeats in the list are skipped, so each window still appears once. With windows
// 1, 2, 3, 4 from the top and a list of 3, 9, 3, 1, the result is 3, 1, 2, 4.
void HeadlessHost::SetStacking(const WindowId* top_to_bottom, int count) {
  if (top_to_bottom == nullptr || count <= 0) return;
  std::vector<WindowId> order;
  for (int i = 0; i < count; ++i) {
    WindowId id = top_to_bottom[i];
    if (Find(id) != nullptr && std::find(order.begin(), order.end(), id) == order.end()) {
      order.push_back(id);
    }
  }
  // Windows the list leaves out keep their relative order beneath the listed ones.
  for (WindowId id : stacking_) {
    if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
  }
  stacking_ = std::move(order);
}

void HeadlessHost::SetWindowTitle(WindowId id, std::string_view utf8_title) {
  if (Window* window = Find(id)) window->info.title = std::string(utf8_title);
}

void HeadlessHost::SetWindowIcons(WindowId id, const PixelsView& big, const PixelsView& small) {
  Window* window = Find(id);
  if (window == nullptr) return;
  window->big_icon = CopyPixels(big);
  window->small_icon = CopyPixels(small);
}

Image HeadlessHost::WindowIcon(WindowId id, bool big) const {
  const Window* window = Find(id);
  if (window == nullptr) return Image{};
  return big ? window->big_icon : window->small_icon;
}

void HeadlessHost::Present(WindowId id, const PixelsView& surface, const Rect* changed,
                           int changed_count) {
  Window* window = Find(id);
  if (window == nullptr || !UsableView(surface)) return;
  Image& kept = window->pixels;
  if (kept.width != surface.width || kept.height != surface.height) {
    // A surface of a new size: what it showed before is gone, and only the rectangles
    // presented now are known.
    kept = BlankImage(surface.width, surface.height, kUnpaintedColour);
  }
  // Checked after the resize above, so a call without rectangles can still reset the kept pixels
  // to the new size.
  if (changed == nullptr) return;
  for (int i = 0; i < changed_count; ++i) {
    // Logged as the caller gave it, before clipping, so a test sees the exact request.
    window->presented.push_back(changed[i]);
    Rect r = Intersect(changed[i], Rect{0, 0, surface.width, surface.height});
    for (int y = r.y; y < r.y + r.height; ++y) {
      const std::uint32_t* from = RowOf(surface, y) + r.x;
      std::uint32_t* to = kept.pixels.data() + static_cast<size_t>(y) * kept.width + r.x;
      // Forces the alpha that captured pictures promise: 0x00123456 is kept as 0xFF123456.
      for (int x = 0; x < r.width; ++x) to[x] = from[x] | 0xFF000000u;
    }
  }
}

Image HeadlessHost::CaptureScreen() const {
  Image screen = BlankImage(screen_width_, screen_height_, kDesktopColour);
  // Painting runs from the last id to the first, so higher windows cover lower ones.
  for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
    const Window* window = Find(*it);
    if (window == nullptr || !window->info.visible) continue;
    const Rect& b = window->info.bounds;
    // Fills the whole bounds first, so a window grown from 150 to 200 columns shows black in the
    // last 50 until it is presented again.
    FillRect(&screen, b, kUnpaintedColour);
    // The kept pixels may be larger than the window (shrunk since the last Present): the
    // window's bounds cut them.
    Image shown = window->pixels.Crop(Rect{0, 0, b.width, b.height});
    Blit(shown, b.x, b.y, &screen);
  }
  return screen;
}

Image HeadlessHost::CaptureWindow(WindowId id) const {
  const Window* window = Find(id);
  if (window == nullptr) return Image{};
  // After a Present the result has the surface's size, which can differ from the bounds; before
  // one, the bounds give the size. Visibility plays no part.
  if (window->pixels.width == 0) {
    return BlankImage(window->info.bounds.width, window->info.bounds.height, kUnpaintedColour);
  }
  return window->pixels;
}

std::vector<WindowId> HeadlessHost::Stacking() const { return stacking_; }

bool HeadlessHost::HasWindow(WindowId window) const { return Find(window) != nullptr; }

WindowInfo HeadlessHost::Info(WindowId window) const {
  const Window* w = Find(window);
  return w == nullptr ? WindowInfo{} : w->info;
}

const std::vector<Rect>& HeadlessHost::PresentedRects(WindowId window) const {
  // Static because the method returns a reference, which must outlive the call. The reference for
  // a real window follows later Presents and ends with DestroyWindow.
  static const std::vector<Rect> kNone;
  const Window* w = Find(window);
  return w == nullptr ? kNone : w->presented;
}

void HeadlessHost::ResetPresentLog() {
  for (auto& [id, window] : windows_) window->presented.clear();
}

void HeadlessHost::StartTextInput(const Rect& caret) {
  text_input_active_ = true;
  text_input_rect_ = caret;
}

void HeadlessHost::SetHitTest(WindowId id, HitTestFn fn, void* context) {
  Window* window = Find(id);
  if (window == nullptr) return;
  // The context pointer is stored as given and handed back on every hit test; the host neither
  // copies nor frees what it points to.
  window->hit_test = fn;
  window->hit_test_context = context;
}

HitArea HeadlessHost::HitTest(WindowId id, int x, int y) const {
  const Window* window = Find(id);
  if (window == nullptr || window->hit_test == nullptr) return HitArea::kClient;
  return window->hit_test(id, x, y, window->hit_test_context);
}

WindowId HeadlessHost::WindowAt(int x, int y) const {
  for (WindowId id : stacking_) {
    const Window* window = Find(id);
    if (window == nullptr || !window->info.visible) continue;
    const Rect& b = window->info.bounds;
    // Right and bottom edges are exclusive: x = 10 with width 100 covers 10 to 109, and a window
    // of zero width or height is never hit. The first match is the topmost because stacking_ runs
    // from the top.
    if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return id;
  }
  return 0;
}

}  // namespace host
