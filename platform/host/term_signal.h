// SIGTERM, the session or a service manager asking the program to end, as the display hosts
// take it: the handler only notes it and writes a byte to a pipe the hosts' waits watch, and
// the host reports it as the end of the host, so that the program ends in order (its windows
// destroyed, its clean-up run) with 0. One handler and one pipe for the process, made with the
// first host that watches.
#pragma once

namespace host {

// Takes SIGTERM where the program has left it at its default: a program that handles it
// itself keeps its own way. restart: system calls the signal interrupts are restarted
// (SA_RESTART). also, where given, runs inside the handler after the note, so it must be
// async-signal-safe. Nothing changes where SIGTERM is already watched.
void WatchForTerm(bool restart, void (*also)() = nullptr);

// The host declined its display: SIGTERM goes back to its default, for whatever the program
// does next (another host, or its one line and its end), whose waits know nothing of the
// pipe. A SIGTERM that came meanwhile is raised again, for whatever handles it then.
void StopWatchingForTerm();

// Whether a SIGTERM came that has not been taken yet; a look costs no system call.
bool TermPending();

// True once for each SIGTERM that came: it is taken, and the pipe emptied.
bool TakeTerm();

// The pipe's end to watch for reading; -1 while SIGTERM is not watched.
int TermFd();

}  // namespace host
