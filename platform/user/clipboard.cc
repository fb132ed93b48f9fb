// The clipboard: OpenClipboard, EmptyClipboard, SetClipboardData, GetClipboardData and the
// rest, over the host's clipboard, which holds UTF-8 text.
//
// Text goes to the host as soon as it is set: CF_TEXT (and CF_OEMTEXT, the same code page
// here) as GBK, CF_UNICODETEXT as UTF-16, with Windows' CR LF line ends turned into LF.
// Reading synthesises either text format from the host's text (LF back to CR LF), so text
// that another program put on the host's clipboard reads like any other. Every handle set
// into the clipboard or handed out by it belongs to the clipboard and is freed when the
// clipboard is emptied or the format is replaced; a block made from the host's text lives
// only until the clipboard is closed, as a program may not use it longer, so a large text
// from another program is not held twice after the paste.
//
// Texts may be tens of megabytes: conversions go a piece at a time straight into their
// block or string, measured first, and the host's text is remembered only by its size and
// hash, enough to see that another program changed it.
//
// Other formats are kept for this program alone (the host carries only text). Delayed
// rendering (SetClipboardData with a NULL handle, WM_RENDERFORMAT) is left out: nothing here
// uses it.
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "kernel/gbk.h"
#include "win32/platform.h"
#include "win32/win32.h"

namespace {

void FreeBlocks(std::map<UINT, HGLOBAL>& data) {
  for (auto& [format, mem] : data) GlobalFree(mem);
  data.clear();
}

// The host's text as last seen or set, by size and hash: a different mark means another
// program changed the clipboard, and what we hold is stale.
struct HostMark {
  std::size_t size = 0;
  std::size_t hash = 0;
  bool operator==(const HostMark&) const = default;
};

HostMark MarkOf(std::string_view utf8) {
  return HostMark{utf8.size(), std::hash<std::string_view>{}(utf8)};
}

struct ClipboardState {
  ClipboardState() {
    // The kernel's table of blocks must outlive this state, which frees what it holds when
    // the process ends: touching the table first makes it the later one to be destroyed.
    const DWORD error = GetLastError();
    GlobalSize(nullptr);
    SetLastError(error);
  }
  ~ClipboardState() { FreeBlocks(data); }
  ClipboardState(const ClipboardState&) = delete;
  ClipboardState& operator=(const ClipboardState&) = delete;

  bool open = false;
  HWND opener = nullptr;
  HWND owner = nullptr;
  std::map<UINT, HGLOBAL> data;  // owned
  std::vector<UINT> lent;        // formats in data made from the host's text: freed on close
  HostMark host_mark;
  host::Host* host = nullptr;
};

ClipboardState& State() {
  static ClipboardState state;
  return state;
}

bool IsTextFormat(UINT format) {
  return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT;
}

void FreeAll(ClipboardState& s) {
  FreeBlocks(s.data);
  s.lent.clear();
}

// Frees the format's block if the clipboard made it from the host's text.
void ForgetLent(ClipboardState& s, UINT format) {
  auto lent = std::find(s.lent.begin(), s.lent.end(), format);
  if (lent == s.lent.end()) return;
  s.lent.erase(lent);
  auto it = s.data.find(format);
  if (it != s.data.end()) {
    GlobalFree(it->second);
    s.data.erase(it);
  }
}

// Drops what we hold when the host's text is no longer ours, or the host changed (a new
// platform session). The text read from the host goes to *text when asked for.
void SyncWithHost(ClipboardState& s, std::string* text = nullptr) {
  host::Host* host = PlatformHost();
  std::string now = host != nullptr ? host->GetClipboardText() : std::string();
  const HostMark mark = MarkOf(now);
  if (host != s.host || mark != s.host_mark) {
    FreeAll(s);
    s.owner = nullptr;
    s.host = host;
    s.host_mark = mark;
  }
  if (text != nullptr) *text = std::move(now);
}

constexpr std::size_t kPiece = std::size_t{32} * 1024;

// The host's UTF-8 text as UTF-16 with LF turned into CR LF, handed to put(units, count) a
// piece at a time. Pieces end between whole UTF-8 sequences.
template <typename Put>
void ForEachWindowsPiece(std::string_view utf8, Put put) {
  std::vector<char16_t> wide(kPiece);
  std::vector<char16_t> out(2 * kPiece);
  char16_t previous = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t end = std::min(utf8.size(), pos + kPiece);
    std::size_t cut = end;
    while (cut > pos && cut < utf8.size() &&
           (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) {
      --cut;
    }
    if (cut > pos) end = cut;
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data() + pos, static_cast<int>(end - pos),
                                      wide.data(), static_cast<int>(wide.size()));
    std::size_t m = 0;
    for (int i = 0; i < n; ++i) {
      const char16_t c = wide[static_cast<std::size_t>(i)];
      if (c == u'\n' && previous != u'\r') out[m++] = u'\r';
      out[m++] = c;
      previous = c;
    }
    if (m > 0) put(out.data(), m);
    pos = end;
  }
}

// A block's text up to its terminator or its end as UTF-16 with CR LF turned into LF,
// handed to put(units, count) a piece at a time. Pieces end between whole characters.
template <typename Put>
void ForEachHostPiece(UINT format, const void* block, std::size_t size, Put put) {
  std::vector<char16_t> wide(kPiece);
  std::vector<char16_t> out(kPiece + 1);
  bool held_cr = false;  // a CR at the end of a piece waits to see what follows it
  auto strip = [&](std::size_t n) {
    std::size_t m = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t c = wide[i];
      if (held_cr && c != u'\n') out[m++] = u'\r';
      held_cr = c == u'\r';
      if (!held_cr) out[m++] = c;
    }
    if (m > 0) put(out.data(), m);
  };
  if (format == CF_UNICODETEXT) {
    const auto* chars = static_cast<const char16_t*>(block);
    std::size_t length = 0;
    while (length < size / 2 && chars[length] != u'\0') ++length;
    for (std::size_t pos = 0; pos < length;) {
      std::size_t end = std::min(length, pos + kPiece);
      // A surrogate pair stays in one piece.
      if (end < length && end - pos > 1 && chars[end - 1] >= 0xD800 && chars[end - 1] <= 0xDBFF) {
        --end;
      }
      std::copy(chars + pos, chars + end, wide.begin());
      strip(end - pos);
      pos = end;
    }
  } else {
    const auto* bytes = static_cast<const char*>(block);
    const std::size_t length = strnlen(bytes, size);
    for (std::size_t pos = 0; pos < length;) {
      std::size_t end = pos;
      while (end < length && end - pos + 2 <= kPiece) end += gbk::CharLength(bytes, length, end);
      const int n = MultiByteToWideChar(CP_ACP, 0, bytes + pos, static_cast<int>(end - pos),
                                        wide.data(), static_cast<int>(wide.size()));
      strip(n > 0 ? static_cast<std::size_t>(n) : 0);
      pos = end;
    }
  }
  if (held_cr) {
    const char16_t cr = u'\r';
    put(&cr, 1);
  }
}

// Bytes of UTF-16 units in a byte code page (CP_ACP for GBK, CP_UTF8).
int EncodedLength(UINT code_page, const char16_t* units, std::size_t n) {
  return WideCharToMultiByte(code_page, 0, units, static_cast<int>(n), nullptr, 0, nullptr,
                             nullptr);
}

// The text in a memory block as UTF-8 with LF line ends, for the host.
bool HostTextOfBlock(UINT format, HGLOBAL mem, std::string* utf8) {
  const void* p = GlobalLock(mem);
  if (p == nullptr) return false;
  const size_t size = GlobalSize(mem);
  std::size_t length = 0;
  ForEachHostPiece(format, p, size, [&](const char16_t* units, std::size_t n) {
    length += static_cast<std::size_t>(std::max(0, EncodedLength(CP_UTF8, units, n)));
  });
  utf8->assign(length, '\0');
  std::size_t at = 0;
  ForEachHostPiece(format, p, size, [&](const char16_t* units, std::size_t n) {
    const int room = static_cast<int>(std::min<std::size_t>(utf8->size() - at, INT_MAX));
    const int written = WideCharToMultiByte(CP_UTF8, 0, units, static_cast<int>(n),
                                            utf8->data() + at, room, nullptr, nullptr);
    at += static_cast<std::size_t>(std::max(0, written));
  });
  utf8->resize(at);
  GlobalUnlock(mem);
  return true;
}

// A new block holding the host's text in the given format with CR LF line ends,
// zero-terminated.
HGLOBAL BlockOfHostText(UINT format, std::string_view utf8) {
  const bool wide = format == CF_UNICODETEXT;
  std::size_t units = 0;
  ForEachWindowsPiece(utf8, [&](const char16_t* w, std::size_t n) {
    units += wide ? n : static_cast<std::size_t>(std::max(0, EncodedLength(CP_ACP, w, n)));
  });
  const std::size_t unit_size = wide ? sizeof(char16_t) : 1;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (units + 1) * unit_size);
  if (mem == nullptr) return nullptr;
  auto* out = static_cast<char*>(GlobalLock(mem));
  std::size_t at = 0;
  ForEachWindowsPiece(utf8, [&](const char16_t* w, std::size_t n) {
    if (wide) {
      std::memcpy(out + at * unit_size, w, n * unit_size);
      at += n;
      return;
    }
    const int room = static_cast<int>(std::min<std::size_t>(units - at, INT_MAX));
    const int written =
        WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(n), out + at, room, nullptr, nullptr);
    at += static_cast<std::size_t>(std::max(0, written));
  });
  std::memset(out + at * unit_size, 0, unit_size);
  GlobalUnlock(mem);
  return mem;
}

bool RequireOpen(const ClipboardState& s) {
  if (s.open) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  ClipboardState& s = State();
  if (owner != nullptr && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (s.open && s.opener != owner) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  SyncWithHost(s);
  s.open = true;
  s.opener = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  ClipboardState& s = State();
  if (!RequireOpen(s)) return FALSE;
  while (!s.lent.empty()) ForgetLent(s, s.lent.back());
  s.open = false;
  s.opener = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipboardState& s = State();
  if (!RequireOpen(s)) return FALSE;
  FreeAll(s);
  s.owner = s.opener;
  if (host::Host* host = PlatformHost()) host->SetClipboardText("");
  s.host_mark = MarkOf("");
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
  ClipboardState& s = State();
  if (!RequireOpen(s)) return nullptr;
  auto block = static_cast<HGLOBAL>(mem);
  if (mem == nullptr || GlobalLock(block) == nullptr) {
    SetLastError(mem == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  GlobalUnlock(block);
  if (IsTextFormat(format)) {
    std::string utf8;
    if (!HostTextOfBlock(format, block, &utf8)) return nullptr;
    // The other text formats are made from this one when asked for.
    for (UINT other : {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT}) {
      auto it = s.data.find(other);
      if (it != s.data.end() && it->second != block) {
        GlobalFree(it->second);
        s.data.erase(it);
      }
      s.lent.erase(std::remove(s.lent.begin(), s.lent.end(), other), s.lent.end());
    }
    if (host::Host* host = PlatformHost()) host->SetClipboardText(utf8);
    s.host_mark = MarkOf(utf8);
  } else {
    auto it = s.data.find(format);
    if (it != s.data.end() && it->second != block) GlobalFree(it->second);
  }
  s.data[format] = block;
  return mem;
}

HANDLE GetClipboardData(UINT format) {
  ClipboardState& s = State();
  if (!RequireOpen(s)) return nullptr;
  std::string host_text;
  SyncWithHost(s, &host_text);
  auto it = s.data.find(format);
  if (it != s.data.end()) return it->second;
  if (!IsTextFormat(format) || host_text.empty()) return nullptr;
  HGLOBAL mem = BlockOfHostText(format, host_text);
  if (mem != nullptr) {
    s.data[format] = mem;
    s.lent.push_back(format);
  }
  return mem;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  ClipboardState& s = State();
  SyncWithHost(s);
  if (IsTextFormat(format) && s.host_mark.size > 0) return TRUE;
  return s.data.count(format) != 0 ? TRUE : FALSE;
}

HWND GetClipboardOwner() {
  ClipboardState& s = State();
  SyncWithHost(s);
  return IsWindow(s.owner) ? s.owner : nullptr;
}
