// The recorder behind the shim's test macros: one record line per check, skip and missing
// call, written to the stream the runner reads. Messages carry the pushed contexts, as the
// upstream macros print them.
#include "recorder.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ms_format.h"

namespace peer {
namespace {

int record_fd = 2;
int current_line = 0;
std::vector<std::string> contexts;

std::string Format(const char* format, va_list args) {
  const std::string c_format = CFormat(format);
  va_list copy;
  va_copy(copy, args);
  int size = std::vsnprintf(nullptr, 0, c_format.c_str(), copy);
  va_end(copy);
  if (size <= 0) return {};
  std::string out(static_cast<size_t>(size) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), c_format.c_str(), args);
  out.resize(static_cast<size_t>(size));
  return out;
}

// One line per record: the message's own line breaks become spaces.
void Emit(const std::string& line) {
  std::string text = line;
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  text += '\n';
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(record_fd, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

std::string WithContext(const std::string& message) {
  std::string out;
  for (const std::string& c : contexts) out += c + ": ";
  return out + message;
}

}  // namespace

std::string CFormat(const char* format) {
  std::string out;
  for (const char* p = format; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    out += *p++;
    if (*p == '%') {
      out += *p++;
      continue;
    }
    while (*p && std::strchr("-+ #0123456789.*", *p)) out += *p++;
    if (*p == 'I') {
      // I64 is a 64-bit value, I32 an int, I alone a pointer-sized one.
      if (p[1] == '6' && p[2] == '4') {
        out += "ll";
        p += 3;
      } else if (p[1] == '3' && p[2] == '2') {
        p += 3;
      } else {
        out += 'z';
        p += 1;
      }
    }
  }
  return out;
}

int Sprintf(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The caller's buffer has room for what it prints, as with the C library's sprintf.
  int n = std::vsprintf(out, CFormat(format).c_str(), args);  // NOLINT(cert-err33-c)
  va_end(args);
  return n;
}

void SetRecordStream(int fd) { record_fd = fd; }

void SetLocation(const char*, int line) { current_line = line; }

int Ok(int condition, const char* format, ...) {
  if (condition) {
    Emit("pass " + std::to_string(current_line));
    return 1;
  }
  va_list args;
  va_start(args, format);
  std::string message = Format(format, args);
  va_end(args);
  Emit("fail " + std::to_string(current_line) + " " + WithContext(message));
  return 0;
}

void Skip(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = Format(format, args);
  va_end(args);
  Emit("fail " + std::to_string(current_line) + " skipped: " + WithContext(message));
}

void Trace(const char*, ...) {}

void PushContext(const char* format, ...) {
  va_list args;
  va_start(args, format);
  contexts.push_back(Format(format, args));
  va_end(args);
}

void PopContext() {
  if (!contexts.empty()) contexts.pop_back();
}

int MainArgs(char*** argv) {
  static char name[] = "peer";
  static char* args[] = {name, nullptr};
  *argv = args;
  return 1;
}

void NoteMissing(const char* function) { Emit(std::string("missing ") + function); }

}  // namespace peer
