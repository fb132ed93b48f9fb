// The clipboard: OpenClipboard, EmptyClipboard, SetClipboardData, GetClipboardData and the
// rest, over the host's clipboard, which holds UTF-8 text.
//
// Text goes to the host as soon as it is set: CF_TEXT (and CF_OEMTEXT, the same code page
// here) as GBK, CF_UNICODETEXT as UTF-16, with Windows' CR LF line ends turned into LF.
// Reading synthesises either text format from the host's text (LF back to CR LF), so text
// that another program put on the host's clipboard reads like any other. Every handle set
// into the clipboard or handed out by it belongs to the clipboard and is freed when the
// clipboard is emptied or the format is replaced.
//
// Other formats are kept for this program alone (the host carries only text). Delayed
// rendering (SetClipboardData with a NULL handle, WM_RENDERFORMAT) is left out: nothing here
// uses it.
#include <cstring>
#include <map>
#include <string>

#include "host/host.h"
#include "win32/platform.h"
#include "win32/win32.h"

namespace {

void FreeBlocks(std::map<UINT, HGLOBAL>& data) {
  for (auto& [format, mem] : data) GlobalFree(mem);
  data.clear();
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
  // The host text as we last saw or set it: a different text means another program
  // changed the clipboard, and what we hold is stale.
  std::string host_text;
  host::Host* host = nullptr;
};

ClipboardState& State() {
  static ClipboardState state;
  return state;
}

bool IsTextFormat(UINT format) {
  return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT;
}

void FreeAll(ClipboardState& s) { FreeBlocks(s.data); }

// Drops what we hold when the host's text is no longer ours, or the host changed (a new
// platform session).
void SyncWithHost(ClipboardState& s) {
  host::Host* host = PlatformHost();
  if (host != s.host) {
    FreeAll(s);
    s.host = host;
    s.owner = nullptr;
    s.host_text = host != nullptr ? host->GetClipboardText() : std::string();
    return;
  }
  if (host == nullptr) return;
  std::string now = host->GetClipboardText();
  if (now != s.host_text) {
    FreeAll(s);
    s.owner = nullptr;
    s.host_text = std::move(now);
  }
}

std::string WithoutCarriageReturns(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out.push_back(s[i]);
  }
  return out;
}

std::string WithCarriageReturns(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out.push_back('\r');
    out.push_back(s[i]);
  }
  return out;
}

// Converts between byte code pages (CP_ACP for GBK, CP_UTF8) through UTF-16.
std::u16string ToWide(UINT code_page, const char* bytes, size_t size) {
  if (size == 0) return {};
  const int n = MultiByteToWideChar(code_page, 0, bytes, static_cast<int>(size), nullptr, 0);
  if (n <= 0) return {};
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(code_page, 0, bytes, static_cast<int>(size), wide.data(), n);
  return wide;
}

std::string FromWide(UINT code_page, const std::u16string& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), n,
                      nullptr, nullptr);
  return bytes;
}

// The text in a memory block, up to its terminator or its end, as UTF-8.
bool TextOfBlock(UINT format, HGLOBAL mem, std::string* utf8) {
  const void* p = GlobalLock(mem);
  if (p == nullptr) return false;
  const size_t size = GlobalSize(mem);
  std::u16string wide;
  if (format == CF_UNICODETEXT) {
    const auto* chars = static_cast<const char16_t*>(p);
    size_t n = 0;
    while (n < size / 2 && chars[n] != u'\0') ++n;
    wide.assign(chars, n);
  } else {
    const auto* bytes = static_cast<const char*>(p);
    const size_t n = strnlen(bytes, size);
    wide = ToWide(CP_ACP, bytes, n);
  }
  GlobalUnlock(mem);
  *utf8 = FromWide(CP_UTF8, wide);
  return true;
}

// A new block holding the host's text in the given format, zero-terminated.
HGLOBAL BlockOfText(UINT format, const std::string& utf8) {
  const std::u16string wide = ToWide(CP_UTF8, utf8.data(), utf8.size());
  HGLOBAL mem = nullptr;
  if (format == CF_UNICODETEXT) {
    mem = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(char16_t));
    if (mem == nullptr) return nullptr;
    auto* out = static_cast<char16_t*>(GlobalLock(mem));
    std::memcpy(out, wide.data(), wide.size() * sizeof(char16_t));
    out[wide.size()] = u'\0';
  } else {
    const std::string bytes = FromWide(CP_ACP, wide);
    mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    if (mem == nullptr) return nullptr;
    auto* out = static_cast<char*>(GlobalLock(mem));
    std::memcpy(out, bytes.data(), bytes.size());
    out[bytes.size()] = '\0';
  }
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
  s.host_text.clear();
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
    if (!TextOfBlock(format, block, &utf8)) return nullptr;
    // The other text formats are made from this one when asked for.
    for (UINT other : {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT}) {
      auto it = s.data.find(other);
      if (it != s.data.end() && it->second != block) {
        GlobalFree(it->second);
        s.data.erase(it);
      }
    }
    const std::string host_text = WithoutCarriageReturns(utf8);
    if (host::Host* host = PlatformHost()) host->SetClipboardText(host_text);
    s.host_text = host_text;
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
  SyncWithHost(s);
  auto it = s.data.find(format);
  if (it != s.data.end()) return it->second;
  if (!IsTextFormat(format) || s.host_text.empty()) return nullptr;
  HGLOBAL mem = BlockOfText(format, WithCarriageReturns(s.host_text));
  if (mem != nullptr) s.data[format] = mem;
  return mem;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  ClipboardState& s = State();
  SyncWithHost(s);
  if (IsTextFormat(format) && !s.host_text.empty()) return TRUE;
  return s.data.count(format) != 0 ? TRUE : FALSE;
}

HWND GetClipboardOwner() {
  ClipboardState& s = State();
  SyncWithHost(s);
  return IsWindow(s.owner) ? s.owner : nullptr;
}
