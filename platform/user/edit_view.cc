// What the edit control shows: where every character stands, the sideways scroll that keeps
// the caret in view, the caret itself, and painting with the colours the parent chooses.
//
// Positions are kept per run of characters, not per byte: each run knows its first byte and
// its x, and the positions inside a run are measured again when asked for, with the few runs
// asked about last kept at hand. A text of tens of megabytes so costs its runs (a few
// hundredths of its size) and a few hundred positions. An edit inside one run patches that
// run's positions and moves the runs after it; any other edit measures again only the runs it
// touches. Widths add up character by character (the fonts here have no kerning), which is
// what lets a run be measured on its own.
#include <algorithm>
#include <climits>

#include "host/host.h"
#include "kernel/gbk.h"
#include "user/edit_window.h"
#include "win32/platform.h"

namespace user {

namespace {

// The margins EC_USEFONTINFO sets, at 96 DPI, whatever the face: one pixel, which with the
// formatting rectangle's own pixel inside a sunken edge leaves the first glyph two pixels off
// the edge, where the system's control draws the tool's field under Wine too.
constexpr int kFontInfoMargin = 1;
// Typing past an edge scrolls by this many average characters (at most a third of the field).
constexpr int kJumpCharacters = 10;

// A device context of the field with its font selected, for measuring outside WM_PAINT.
class MeasureDc {
 public:
  MeasureDc(HWND hwnd, HFONT font) : hwnd_(hwnd), dc_(GetDC(hwnd)) {
    if (dc_) {
      old_font_ = SelectObject(dc_, font);
    }
  }
  ~MeasureDc() {
    if (!dc_) {
      return;
    }
    SelectObject(dc_, old_font_);
    ReleaseDC(hwnd_, dc_);
  }
  MeasureDc(const MeasureDc&) = delete;
  MeasureDc& operator=(const MeasureDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
  HGDIOBJ old_font_ = nullptr;
};

}  // namespace

HFONT EditWindow::CurrentFont() const {
  return font_ ? font_ : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

int EditWindow::FontInfoMargin() const {
  return std::max(1, MulDiv(kFontInfoMargin, static_cast<int>(GetDpiForWindow(hwnd_)), 96));
}

void EditWindow::SetDefaultMargins() { left_margin_ = right_margin_ = FontInfoMargin(); }

std::vector<int> EditWindow::MeasurePiece(HDC dc, std::string_view piece) const {
  std::vector<int> x(piece.size() + 1, 0);
  if (piece.empty() || !dc) {
    return x;
  }
  const char* bytes = piece.data();
  std::size_t size = piece.size();
  if (Password()) {
    SIZE star{};
    GetTextExtentPoint32A(dc, "*", 1, &star);
    for (std::size_t i = 0; i < size;) {
      std::size_t len = gbk::CharLength(bytes, size, i);
      for (std::size_t j = 1; j < len; ++j) {
        x[i + j] = x[i];
      }
      x[i + len] = x[i] + star.cx;
      i += len;
    }
    return x;
  }
  // The extents go into x itself, one entry to the right: entry i + 1 holds the extent of
  // the bytes up to i, which is what becomes the position after the character.
  INT fit = 0;
  SIZE total{};
  if (!GetTextExtentExPointA(dc, bytes, static_cast<int>(size), INT_MAX, &fit, x.data() + 1,
                             &total)) {
    std::fill(x.begin(), x.end(), 0);
    return x;
  }
  for (std::size_t i = 0; i < size;) {
    std::size_t len = gbk::CharLength(bytes, size, i);
    int after = std::max(x[i], x[i + len]);
    for (std::size_t j = 1; j < len; ++j) {
      x[i + j] = x[i];
    }
    x[i + len] = after;
    i += len;
  }
  return x;
}

namespace {

// Runs are split at about kRunBytes; one is never longer than kMaxRunBytes, and none but the
// last shorter than kMinRunBytes, so there are at most two runs per kRunBytes of text.
constexpr std::size_t kRunBytes = 256;
constexpr std::size_t kMaxRunBytes = kRunBytes + kRunBytes / 2;
constexpr std::size_t kMinRunBytes = kRunBytes / 2;

// Vectors of runs keep no more spare room than this beyond what they hold, so deleting a long
// text gives its memory back.
template <typename T>
void TrimSpare(std::vector<T>& v) {
  if (v.capacity() > 2 * v.size() + 1024) {
    v.shrink_to_fit();
  }
}

}  // namespace

void EditWindow::AppendRuns(HDC dc, std::size_t from, std::size_t end, std::int64_t x,
                            std::vector<std::size_t>& starts, std::vector<std::int64_t>& xs) const {
  std::string_view text = model_.text();
  while (from < end) {
    std::size_t stop = end - from <= kMaxRunBytes ? end : model_.FloorBoundary(from + kRunBytes);
    starts.push_back(from);
    xs.push_back(x);
    x += MeasurePiece(dc, text.substr(from, stop - from)).back();
    from = stop;
  }
  starts.push_back(end);
  xs.push_back(x);
}

void EditWindow::ForgetRunPositions() const {
  for (RunCache& entry : run_cache_) {
    entry.run = SIZE_MAX;
    entry.x.clear();
  }
}

std::vector<int>* EditWindow::CachedRun(std::size_t run) const {
  for (RunCache& entry : run_cache_) {
    if (entry.run == run) {
      return &entry.x;
    }
  }
  return nullptr;
}

const std::vector<int>& EditWindow::RunPositions(std::size_t run) const {
  if (std::vector<int>* cached = CachedRun(run)) {
    return *cached;
  }
  RunCache& entry = run_cache_[next_cache_];
  next_cache_ = (next_cache_ + 1) % run_cache_.size();
  MeasureDc dc(hwnd_, CurrentFont());
  std::size_t from = run_start_[run];
  entry.x = MeasurePiece(dc.get(),
                         std::string_view(model_.text()).substr(from, run_start_[run + 1] - from));
  entry.run = run;
  return entry.x;
}

std::size_t EditWindow::RunOf(std::size_t pos) const {
  // The last run starting at or before pos; pos at the end of the text is in the last run.
  auto last_run = run_start_.end() - 1;
  return static_cast<std::size_t>(std::upper_bound(run_start_.begin(), last_run, pos) -
                                  run_start_.begin()) -
         1;
}

std::int64_t EditWindow::TextX(std::size_t pos) const {
  if (pos >= run_start_.back()) {
    return TextWidth();
  }
  std::size_t run = RunOf(pos);
  return run_x_[run] + RunPositions(run)[pos - run_start_[run]];
}

std::size_t EditWindow::Bound(std::int64_t x, bool upper) const {
  // The same search over the runs' starts, then within one run's positions.
  auto search = [upper](auto first, auto last, auto value) {
    return upper ? std::upper_bound(first, last, value) : std::lower_bound(first, last, value);
  };
  auto next = search(run_x_.begin(), run_x_.end(), x);
  if (next == run_x_.begin()) {
    return 0;
  }
  if (next == run_x_.end()) {
    return run_start_.back() + 1;
  }
  // x lies inside run - 1: at or after its start, before its end.
  std::size_t run = static_cast<std::size_t>(next - run_x_.begin()) - 1;
  const std::vector<int>& in = RunPositions(run);
  auto local = static_cast<int>(x - run_x_[run]);
  return run_start_[run] +
         static_cast<std::size_t>(search(in.begin(), in.end(), local) - in.begin());
}

void EditWindow::Remeasure() {
  MeasureDc dc(hwnd_, CurrentFont());
  TEXTMETRICA metrics{};
  if (dc.get() && GetTextMetricsA(dc.get(), &metrics)) {
    line_height_ = std::max<int>(1, metrics.tmHeight);
    average_char_width_ = std::max<int>(1, metrics.tmAveCharWidth);
  }
  ForgetRunPositions();
  // Fresh vectors: the old ones may be sized for a far longer text.
  std::vector<std::size_t> starts;
  std::vector<std::int64_t> xs;
  AppendRuns(dc.get(), 0, model_.size(), 0, starts, xs);
  run_start_ = std::move(starts);
  run_x_ = std::move(xs);
}

void EditWindow::MeasureEdit(const EditResult& result) {
  std::size_t old_size = run_start_.back();
  std::size_t old_end = result.from + result.removed;
  std::size_t runs = run_start_.size() - 1;
  if (old_end > old_size || old_size - result.removed + result.inserted != model_.size() ||
      runs == 0) {
    return Remeasure();  // the runs no longer match the text, or there were none
  }
  // The runs the edit touches: [first, end) of the old ones.
  std::size_t first = RunOf(result.from);
  std::size_t end = static_cast<std::size_t>(
      std::lower_bound(run_start_.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                       run_start_.end(), old_end) -
      run_start_.begin());
  // Bytes from here on move by the same amount, x by a delta found below.
  std::size_t moved = result.inserted - result.removed;  // wraps when the text shrinks
  auto new_pos = [&](std::size_t old_pos) { return old_pos + moved; };
  std::size_t region_start = run_start_[first];
  std::size_t region_end = new_pos(run_start_[end]);
  std::size_t region = region_end - region_start;
  // An edit that moved a boundary past itself would leave the runs after it stale.
  auto on_boundary = [&](std::size_t pos) {
    return pos >= model_.size() || model_.FloorBoundary(pos) == pos;
  };
  if (!on_boundary(region_end)) {
    return Remeasure();
  }
  MeasureDc dc(hwnd_, CurrentFont());

  std::vector<int>* cached = end == first + 1 ? CachedRun(first) : nullptr;
  if (cached && region > 0 && region <= kMaxRunBytes && (region >= kMinRunBytes || end == runs)) {
    // Inside one run whose positions are at hand: patch them, measuring only what came in.
    std::vector<int>& x = *cached;
    std::size_t at = result.from - region_start;
    std::vector<int> piece = MeasurePiece(
        dc.get(), std::string_view(model_.text()).substr(result.from, result.inserted));
    int base = x[at];
    int delta = base + piece.back() - x[at + result.removed];
    auto it = x.begin() + static_cast<std::ptrdiff_t>(at) + 1;
    it = x.erase(it, it + static_cast<std::ptrdiff_t>(result.removed));
    it = x.insert(it, piece.begin() + 1, piece.end());
    for (std::size_t i = 0; i < result.inserted; ++i, ++it) {
      *it += base;
    }
    for (; it != x.end(); ++it) {
      *it += delta;
    }
    for (std::size_t i = first + 1; i <= runs; ++i) {
      run_start_[i] = new_pos(run_start_[i]);
      run_x_[i] += delta;
    }
    return;
  }

  // A short region takes in the run after it, so short runs do not pile up.
  if (region < kMinRunBytes && end < runs) {
    ++end;
    region_end = new_pos(run_start_[end]);
  }
  if (!on_boundary(region_end)) {
    return Remeasure();
  }
  std::vector<std::size_t> starts;
  std::vector<std::int64_t> xs;
  AppendRuns(dc.get(), region_start, region_end, run_x_[first], starts, xs);
  std::int64_t delta = xs.back() - run_x_[end];
  // The region's own closing entry is the start of the run after it, kept below.
  starts.pop_back();
  xs.pop_back();
  for (std::size_t i = end; i <= runs; ++i) {
    run_start_[i] = new_pos(run_start_[i]);
    run_x_[i] += delta;
  }
  auto replace = [&](auto& runs_of, auto& fresh) {
    auto from = runs_of.begin() + static_cast<std::ptrdiff_t>(first);
    from = runs_of.erase(from, runs_of.begin() + static_cast<std::ptrdiff_t>(end));
    runs_of.insert(from, fresh.begin(), fresh.end());
    TrimSpare(runs_of);
  };
  replace(run_start_, starts);
  replace(run_x_, xs);
  ForgetRunPositions();
}

int EditWindow::Inset() const {
  const int border = GetSystemMetricsForDpi(SM_CXBORDER, GetDpiForWindow(hwnd_));
  if (GetWindowLongA(hwnd_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) {
    return border;
  }
  return BorderInClient() ? border + 1 : 0;
}

RECT EditWindow::FormatRect() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int inset = Inset();
  RECT r = client;
  r.left += inset + left_margin_;
  r.right -= inset + right_margin_;
  if (r.right < r.left) {
    r.right = r.left;
  }
  // One line high, below the inset when the client area has room for the line and the inset
  // above and below it, else at the top; never below the client area.
  const LONG height = client.bottom - client.top;
  r.top = client.top + (height >= line_height_ + 2 * inset ? inset : 0);
  r.bottom = std::min<LONG>(r.top + line_height_, client.bottom);
  return r;
}

int EditWindow::ClientX(std::size_t pos) const {
  // Far outside the field an x only has to stay on its side of it: clamped well inside int,
  // so the rectangles built from it cannot overflow.
  constexpr std::int64_t kFar = std::int64_t{1} << 30;
  std::int64_t x = FormatRect().left + TextX(pos) - scroll_x_;
  return static_cast<int>(std::clamp(x, -kFar, kFar));
}

std::size_t EditWindow::PosFromClientX(int x) const {
  std::int64_t text_x = std::int64_t{x} - FormatRect().left + scroll_x_;
  if (text_x <= 0) {
    return 0;
  }
  if (text_x >= TextWidth()) {
    return model_.size();
  }
  std::size_t at = model_.FloorBoundary(UpperBound(text_x) - 1);
  std::size_t next = model_.NextBoundary(at);
  // The nearer edge of the character under the point.
  return 2 * text_x >= TextX(at) + TextX(next) ? next : at;
}

bool EditWindow::ScrollCaretIntoView(ScrollStep step) {
  RECT format = FormatRect();
  int width = std::max<LONG>(1, format.right - format.left);
  std::int64_t caret_x = TextX(model_.caret());
  std::int64_t jump = std::max(1, std::min(kJumpCharacters * average_char_width_, width / 3));
  std::int64_t old = scroll_x_;
  if (TextWidth() < width) {
    scroll_x_ = 0;  // everything fits
  } else if (caret_x < scroll_x_) {
    scroll_x_ = step == ScrollStep::kJump ? std::max<std::int64_t>(0, caret_x - jump) : caret_x;
  } else if (caret_x - scroll_x_ >= width) {
    scroll_x_ = step == ScrollStep::kJump ? caret_x - width + jump : caret_x - width + 1;
  }
  if (scroll_x_ == old) {
    return false;
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
  return true;
}

void EditWindow::InvalidateRange(std::size_t from, std::size_t to) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  RECT r{std::max(client.left, static_cast<LONG>(ClientX(from))), client.top,
         std::min(client.right, static_cast<LONG>(ClientX(to))), client.bottom};
  if (r.left < r.right) {
    InvalidateRect(hwnd_, &r, FALSE);
  }
}

void EditWindow::InvalidateFrom(std::size_t from, std::int64_t text_right) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  auto right = static_cast<LONG>(std::clamp<std::int64_t>(
      FormatRect().left + text_right - scroll_x_ + 1, client.left, client.right));
  RECT r{std::max(client.left, static_cast<LONG>(ClientX(from))), client.top,
         std::min(client.right, right), client.bottom};
  if (r.left < r.right) {
    InvalidateRect(hwnd_, &r, FALSE);
  }
}

void EditWindow::UpdateCaret() {
  if (!focused_) {
    return;
  }
  POINT at{ClientX(model_.caret()), FormatRect().top};
  SetCaretPos(at.x, at.y);
  if (host::Host* host = PlatformHost()) {
    ClientToScreen(hwnd_, &at);
    host->StartTextInput(host::Rect{at.x, at.y, 1, line_height_});
  }
}

bool EditWindow::SelectionShown() const {
  return model_.has_selection() && (focused_ || (Style() & ES_NOHIDESEL));
}

std::string EditWindow::DisplayText(std::size_t from, std::size_t to) const {
  if (!Password()) {
    return model_.text().substr(from, to - from);
  }
  std::size_t count = 0;
  for (std::size_t i = from; i < to; i = model_.NextBoundary(i)) {
    ++count;
  }
  return std::string(count, '*');
}

std::size_t EditWindow::FitToWidth(std::string_view piece) const {
  RECT format = FormatRect();
  std::int64_t kept =
      TextWidth() - (TextX(model_.selection_end()) - TextX(model_.selection_start()));
  std::int64_t room = (format.right - format.left) - kept;
  if (room <= 0) {
    return 0;
  }
  // A run at a time, so a long piece is measured only as far as it fits.
  MeasureDc dc(hwnd_, CurrentFont());
  std::size_t fit = 0;
  std::int64_t used = 0;
  while (fit < piece.size()) {
    std::size_t stop = fit;
    while (stop < piece.size() && stop - fit < kRunBytes) {
      stop += gbk::CharLength(piece.data(), piece.size(), stop);
    }
    std::string_view run = piece.substr(fit, stop - fit);
    std::vector<int> x = MeasurePiece(dc.get(), run);
    for (std::size_t i = 0; i < run.size();) {
      std::size_t next = i + gbk::CharLength(run.data(), run.size(), i);
      if (used + x[next] > room) {
        return fit + i;
      }
      i = next;
    }
    used += x.back();
    fit = stop;
  }
  return fit;
}

HBRUSH EditWindow::PrepareColors(HDC dc) const {
  // Read-only and disabled fields ask as static text does, as Windows' own do.
  bool enabled = IsWindowEnabled(hwnd_) != FALSE;
  bool static_look = ReadOnly() || !enabled;
  int background = static_look ? COLOR_3DFACE : COLOR_WINDOW;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(background));
  HBRUSH brush = nullptr;
  if (HWND parent = GetParent(hwnd_)) {
    brush = reinterpret_cast<HBRUSH>(
        SendMessageA(parent, static_look ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                     reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd_)));
  }
  if (!brush) {
    brush = GetSysColorBrush(background);
  }
  if (!enabled) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  return brush;
}

void EditWindow::PaintBorder(HDC dc) const {
  if (!BorderInClient()) {
    return;
  }
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int width = GetSystemMetricsForDpi(SM_CXBORDER, GetDpiForWindow(hwnd_));
  HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
  for (int i = 0; i < width && client.left < client.right && client.top < client.bottom; ++i) {
    FrameRect(dc, &client, frame);
    InflateRect(&client, -1, -1);
  }
}

LRESULT EditWindow::OnEraseBackground(HDC dc) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, PrepareColors(dc));
  PaintBorder(dc);
  return 1;
}

void EditWindow::PaintComposition(HDC dc, const RECT& clip) {
  HGDIOBJ old_font = SelectObject(dc, CurrentFont());
  int saved = SaveDC(dc);
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  SIZE size{};
  GetTextExtentPoint32A(dc, composition_.data(), static_cast<int>(composition_.size()), &size);
  const int left = ClientX(model_.caret());
  const int top = FormatRect().top;
  // On the field's own background, over the text it stands in front of, with a line beneath
  // it as input methods' compositions are shown.
  RECT band{left, top, left + size.cx, top + line_height_};
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  ExtTextOutA(dc, band.left, top, ETO_OPAQUE | ETO_CLIPPED, &band, composition_.data(),
              static_cast<UINT>(composition_.size()), nullptr);
  RECT underline{band.left, band.bottom - 1, band.right, band.bottom};
  FillRect(dc, &underline, GetSysColorBrush(COLOR_WINDOWTEXT));
  RestoreDC(dc, saved);
  SelectObject(dc, old_font);
}

LRESULT EditWindow::OnPaint() {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd_, &ps);
  if (!dc) {
    return 0;
  }
  RECT client{};
  GetClientRect(hwnd_, &client);
  RECT area{};
  if (IntersectRect(&area, &ps.rcPaint, &client)) {
    HBRUSH brush = PrepareColors(dc);
    FillRect(dc, &area, brush);
    PaintBorder(dc);
    RECT format = FormatRect();
    RECT text_area{};
    if (model_.size() > 0 && IntersectRect(&text_area, &area, &format)) {
      HGDIOBJ old_font = SelectObject(dc, CurrentFont());
      int saved = SaveDC(dc);
      IntersectClipRect(dc, text_area.left, text_area.top, text_area.right, text_area.bottom);
      // Only the characters that meet the painted columns are drawn.
      std::int64_t left = text_area.left - format.left + scroll_x_;
      std::int64_t right = text_area.right - format.left + scroll_x_;
      std::size_t first = UpperBound(left);
      first = model_.FloorBoundary(first == 0 ? 0 : first - 1);
      std::size_t last = std::min(model_.size(), LowerBound(right));
      if (first < last) {
        SetBkMode(dc, TRANSPARENT);
        std::string run = DisplayText(first, last);
        TextOutA(dc, ClientX(first), format.top, run.data(), static_cast<int>(run.size()));
        if (SelectionShown()) {
          std::size_t start = std::max(model_.selection_start(), first);
          std::size_t end = std::min(model_.selection_end(), last);
          if (start < end) {
            RECT band{ClientX(start), format.top, ClientX(end), format.top + line_height_};
            SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            std::string selected = DisplayText(start, end);
            ExtTextOutA(dc, band.left, format.top, ETO_OPAQUE | ETO_CLIPPED, &band, selected.data(),
                        static_cast<UINT>(selected.size()), nullptr);
          }
        }
      }
      RestoreDC(dc, saved);
      SelectObject(dc, old_font);
    }
    if (!composition_.empty() && focused_ && IntersectRect(&text_area, &area, &format)) {
      PaintComposition(dc, text_area);
    }
  }
  EndPaint(hwnd_, &ps);
  return 0;
}

}  // namespace user
