// The debug-string helpers of the shim's wine/debug.h: each answer lives in one of a ring of
// buffers, long enough for the few a message prints at once.
#include "wine/debug.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "ms_format.h"

namespace {

// Moves the text into the next of 32 static strings and returns a pointer into it. The pointer
// holds through the next 31 calls; the 32nd reuses the slot. The caller must not free it.
const char* Keep(std::string text) {
  static std::array<std::string, 32> ring;
  static size_t next = 0;
  std::string& slot = ring[next];
  next = (next + 1) % ring.size();
  slot = std::move(text);
  return slot.c_str();
}

template <typename Char>
const char* Quoted(const Char* text, int length, const char* prefix) {
  if (!text) return "(null)";
  // A value below 0x10000 is a number passed in place of a pointer, as Win32 does for atoms and
  // resources, so it is printed and not read through: 32770 gives #32770.
  if (reinterpret_cast<std::uintptr_t>(text) >> 16 == 0) {
    return Keep("#" + std::to_string(reinterpret_cast<std::uintptr_t>(text)));
  }
  std::string out = prefix;
  out += '"';
  // A negative length reads up to the terminating zero; otherwise exactly that many characters are
  // read, embedded zeros included.
  for (int i = 0; length < 0 ? text[i] != 0 : i < length; ++i) {
    // The mask undoes sign extension: a signed char holding 0xE9 widens to 0xFFFFFFE9 and is cut
    // back to 0xE9.
    unsigned c = static_cast<unsigned>(text[i]) & (sizeof(Char) == 1 ? 0xFFu : 0xFFFFu);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, sizeof(Char) == 1 ? "\\x%02x" : "\\x%04x", c);
      out += buf;
    }
  }
  out += '"';
  return Keep(out);
}

}  // namespace

const char* wine_dbgstr_rect(const RECT* rect) {
  if (!rect) return "(null)";
  return wine_dbg_sprintf("(%d,%d)-(%d,%d)", static_cast<int>(rect->left),
                          static_cast<int>(rect->top), static_cast<int>(rect->right),
                          static_cast<int>(rect->bottom));
}

const char* wine_dbgstr_point(const POINT* point) {
  if (!point) return "(null)";
  return wine_dbg_sprintf("(%d,%d)", static_cast<int>(point->x), static_cast<int>(point->y));
}

const char* wine_dbgstr_an(const char* text, int length) { return Quoted(text, length, ""); }
const char* wine_dbgstr_wn(const WCHAR* text, int length) { return Quoted(text, length, "L"); }

const char* wine_dbgstr_longlong(unsigned long long value) {
  return wine_dbg_sprintf("%llx", value);
}

const char* wine_dbg_sprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char buf[512];
  // Output beyond 511 characters is cut off. Keep then copies it, since buf ends with this call.
  std::vsnprintf(buf, sizeof buf, peer::CFormat(format).c_str(), args);
  va_end(args);
  return Keep(buf);
}
