/*
 * Turns SIGTERM into a flag and a readable pipe end. WatchForTerm makes the pipe before installing
 * OnTerm, and StopWatchingForTerm removes the handler before closing it, so the handler has a
 * descriptor to write to. An open term_pipe[0] also marks that watching is on.
 */
#include "host/term_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace host {

namespace {

int term_pipe[2] = {-1, -1};
// Set with the pipe's byte, so a look that finds nothing costs no read.
volatile sig_atomic_t term_asked = 0;
void (*volatile term_also)() = nullptr;

void OnTerm(int) {
  // The write may change errno under the code the signal interrupted.
  const int saved = errno;
  term_asked = 1;
  const char byte = 't';
  if (write(term_pipe[1], &byte, 1) < 0) {
    // Full already: the end is asked for.
  }
  if (term_also != nullptr) term_also();
  errno = saved;
}

}  // namespace

void WatchForTerm(bool restart, void (*also)()) {
  if (term_pipe[0] >= 0) return;
  struct sigaction current {};
  if (sigaction(SIGTERM, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  // Non-blocking at both ends: a full pipe cannot hang the handler, and TakeTerm's drain ends once
  // the pipe is empty.
  if (pipe2(term_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    term_pipe[0] = term_pipe[1] = -1;
    return;
  }
  term_also = also;
  struct sigaction action {};
  action.sa_handler = OnTerm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = restart ? SA_RESTART : 0;
  sigaction(SIGTERM, &action, nullptr);
}

void StopWatchingForTerm() {
  if (term_pipe[0] < 0) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  close(term_pipe[0]);
  close(term_pipe[1]);
  term_pipe[0] = term_pipe[1] = -1;
  term_also = nullptr;
  if (term_asked != 0) {
    term_asked = 0;
    raise(SIGTERM);
  }
}

bool TermPending() { return term_asked != 0; }

bool TakeTerm() {
  if (term_asked == 0) return false;
  // Cleared before the drain, so a signal landing during it leaves the flag set even if its byte
  // is read away.
  term_asked = 0;
  char bytes[16];
  while (read(term_pipe[0], bytes, sizeof bytes) > 0) {
  }
  return true;
}

int TermFd() { return term_pipe[0]; }

}  // namespace host
