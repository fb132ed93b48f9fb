// What the peer suite records of an upstream test function while it runs: each check (pass or
// fail, at the upstream file's line), each skip, and each call of a function our layer does not
// have. The running child writes one line per event to the record stream; the runner reads them.
//
// Record lines:  pass <line> | fail <line> <message> | missing <function>
#pragma once

namespace peer {

// sprintf with the Microsoft C library's formats (see ms_format.h), which the upstream files'
// own sprintf calls use.
int Sprintf(char* out, const char* format, ...);

void SetLocation(const char* file, int line);
int Ok(int condition, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Skip(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PushContext(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PopContext();
int MainArgs(char*** argv);

// A function of the Win32 API that our layer does not have was called; it answers as the
// documentation says a failure answers, and the call is counted.
void NoteMissing(const char* function);

// Where the running child writes its records (a pipe to the runner).
void SetRecordStream(int fd);

}  // namespace peer
