// What the edit control shows: the x position of every character, the sideways scroll that
// keeps the caret in view, the caret itself, and painting with the colours the parent chooses.
//
// The positions are kept for the whole text and patched after each edit, so typing into a
// long text measures only the characters typed and repaints only from the change to the right
// edge.
#include <algorithm>
#include <climits>

#include "host/host.h"
#include "kernel/gbk.h"
#include "user/edit_window.h"
#include "win32/platform.h"

namespace user {

namespace {

// The margins EC_USEFONTINFO sets for a face without double-byte characters, and without a
// font of the field's own: one pixel keeps the first glyph off the sunken edge.
constexpr int kFontInfoMargin = 1;

// An East Asian face gets margins half an average character wide, as the classic control
// leaves them. The Chinese sets are the only double-byte ones this platform's fonts report.
bool IsEastAsianCharSet(BYTE char_set) {
  return char_set == GB2312_CHARSET || char_set == CHINESEBIG5_CHARSET;
}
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
  if (!font_) {
    return kFontInfoMargin;
  }
  MeasureDc dc(hwnd_, font_);
  TEXTMETRICA metrics{};
  if (!dc.get() || !GetTextMetricsA(dc.get(), &metrics) || !IsEastAsianCharSet(metrics.tmCharSet)) {
    return kFontInfoMargin;
  }
  return std::max<int>(kFontInfoMargin, metrics.tmAveCharWidth / 2);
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
  std::vector<INT> extents(size, 0);
  INT fit = 0;
  SIZE total{};
  if (!GetTextExtentExPointA(dc, bytes, static_cast<int>(size), INT_MAX, &fit, extents.data(),
                             &total)) {
    return x;
  }
  for (std::size_t i = 0; i < size;) {
    std::size_t len = gbk::CharLength(bytes, size, i);
    for (std::size_t j = 1; j < len; ++j) {
      x[i + j] = x[i];
    }
    x[i + len] = std::max(x[i], static_cast<int>(extents[i + len - 1]));
    i += len;
  }
  return x;
}

void EditWindow::Remeasure() {
  MeasureDc dc(hwnd_, CurrentFont());
  TEXTMETRICA metrics{};
  if (dc.get() && GetTextMetricsA(dc.get(), &metrics)) {
    line_height_ = std::max<int>(1, metrics.tmHeight);
    average_char_width_ = std::max<int>(1, metrics.tmAveCharWidth);
  }
  x_ = MeasurePiece(dc.get(), model_.text());
}

void EditWindow::MeasureEdit(const EditResult& result) {
  std::size_t old_size = x_.size() - 1;
  if (result.from + result.removed > old_size ||
      old_size - result.removed + result.inserted != model_.size()) {
    return Remeasure();  // the positions no longer match the text: start afresh
  }
  MeasureDc dc(hwnd_, CurrentFont());
  std::vector<int> piece =
      MeasurePiece(dc.get(), std::string_view(model_.text()).substr(result.from, result.inserted));
  int base = x_[result.from];
  int delta = base + piece.back() - x_[result.from + result.removed];
  auto at = x_.begin() + static_cast<std::ptrdiff_t>(result.from) + 1;
  at = x_.erase(at, at + static_cast<std::ptrdiff_t>(result.removed));
  at = x_.insert(at, piece.begin() + 1, piece.end());
  for (std::size_t i = 0; i < result.inserted; ++i, ++at) {
    *at += base;
  }
  for (; at != x_.end(); ++at) {
    *at += delta;
  }
}

RECT EditWindow::FormatRect() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  r.left += left_margin_;
  r.right -= right_margin_;
  if (r.right < r.left) {
    r.right = r.left;
  }
  return r;
}

int EditWindow::ClientX(std::size_t pos) const {
  return FormatRect().left + x_[std::min(pos, x_.size() - 1)] - scroll_x_;
}

std::size_t EditWindow::PosFromClientX(int x) const {
  int text_x = x - FormatRect().left + scroll_x_;
  if (text_x <= 0) {
    return 0;
  }
  if (text_x >= x_.back()) {
    return model_.size();
  }
  auto it = std::upper_bound(x_.begin(), x_.end(), text_x);
  std::size_t at = model_.FloorBoundary(static_cast<std::size_t>(it - x_.begin()) - 1);
  std::size_t next = model_.NextBoundary(at);
  // The nearer edge of the character under the point.
  return 2 * text_x >= x_[at] + x_[next] ? next : at;
}

bool EditWindow::ScrollCaretIntoView(ScrollStep step) {
  RECT format = FormatRect();
  int width = std::max<LONG>(1, format.right - format.left);
  int caret_x = x_[model_.caret()];
  int jump = std::max(1, std::min(kJumpCharacters * average_char_width_, width / 3));
  int old = scroll_x_;
  if (x_.back() < width) {
    scroll_x_ = 0;  // everything fits
  } else if (caret_x < scroll_x_) {
    scroll_x_ = step == ScrollStep::kJump ? std::max(0, caret_x - jump) : caret_x;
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

void EditWindow::InvalidateFrom(std::size_t from, int text_right) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  LONG right = FormatRect().left + text_right - scroll_x_ + 1;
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
  POINT at{ClientX(model_.caret()), 0};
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
  int kept = x_.back() - (x_[model_.selection_end()] - x_[model_.selection_start()]);
  int room = (format.right - format.left) - kept;
  if (room <= 0) {
    return 0;
  }
  MeasureDc dc(hwnd_, CurrentFont());
  std::vector<int> x = MeasurePiece(dc.get(), piece);
  std::size_t fit = 0;
  for (std::size_t i = 0; i < piece.size();) {
    std::size_t next = i + gbk::CharLength(piece.data(), piece.size(), i);
    if (x[next] > room) {
      break;
    }
    fit = i = next;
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

LRESULT EditWindow::OnEraseBackground(HDC dc) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, PrepareColors(dc));
  return 1;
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
    RECT format = FormatRect();
    RECT text_area{};
    if (model_.size() > 0 && IntersectRect(&text_area, &area, &format)) {
      HGDIOBJ old_font = SelectObject(dc, CurrentFont());
      int saved = SaveDC(dc);
      IntersectClipRect(dc, text_area.left, text_area.top, text_area.right, text_area.bottom);
      // Only the characters that meet the painted columns are drawn.
      int left = text_area.left - format.left + scroll_x_;
      int right = text_area.right - format.left + scroll_x_;
      auto first_it = std::upper_bound(x_.begin(), x_.end(), left);
      std::size_t first =
          first_it == x_.begin() ? 0 : static_cast<std::size_t>(first_it - x_.begin()) - 1;
      first = model_.FloorBoundary(first);
      std::size_t last = std::min(
          model_.size(),
          static_cast<std::size_t>(std::lower_bound(x_.begin(), x_.end(), right) - x_.begin()));
      if (first < last) {
        SetBkMode(dc, TRANSPARENT);
        std::string run = DisplayText(first, last);
        TextOutA(dc, ClientX(first), 0, run.data(), static_cast<int>(run.size()));
        if (SelectionShown()) {
          std::size_t start = std::max(model_.selection_start(), first);
          std::size_t end = std::min(model_.selection_end(), last);
          if (start < end) {
            RECT band{ClientX(start), 0, ClientX(end), line_height_};
            SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            std::string selected = DisplayText(start, end);
            ExtTextOutA(dc, band.left, 0, ETO_OPAQUE | ETO_CLIPPED, &band, selected.data(),
                        static_cast<UINT>(selected.size()), nullptr);
          }
        }
      }
      RestoreDC(dc, saved);
      SelectObject(dc, old_font);
    }
  }
  EndPaint(hwnd_, &ps);
  return 0;
}

}  // namespace user
