// Starting the tests' own clipboard owner (clients/clipboard_owner.cc) and reading what it
// reports.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "xvfb/xvfb_server.h"

namespace xvfb {

// Starts the owner ("once", "incr", "silent", "trickle" or "endless") with the piece repeated
// count times, and waits until it owns the clipboard; null (with a test failure) when it does
// not.
inline std::unique_ptr<Background> StartClipboardOwner(const std::string& mode,
                                                       const std::string& piece, long count = 1) {
  auto owner = std::make_unique<Background>(
      std::vector<std::string>{XVFB_CLIPBOARD_OWNER, mode, piece, std::to_string(count)});
  if (!owner->WaitForOutput("ready\n", std::chrono::seconds(5))) return nullptr;
  return owner;
}

// How many lines the owner has printed that start with this word.
inline int Reported(Background& owner, const std::string& word) {
  const std::string& out = owner.Output();
  const std::string line = word + " ";
  int n = 0;
  for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) {
    if (at == 0 || out[at - 1] == '\n') ++n;
  }
  return n;
}

// How many transfers of the text the owner has completed.
inline int TransfersServed(Background& owner) { return Reported(owner, "served"); }

// How often an owner that never ends its transfer has reported parts put for its reader: it
// goes up for as long as the reader takes them.
inline int PartReports(Background& owner) { return Reported(owner, "parts"); }

// How many requests (for any target) the owner has been sent.
inline int RequestsAsked(Background& owner) { return Reported(owner, "asked"); }

// Whether another client has taken the clipboard from the owner.
inline bool Cleared(Background& owner) {
  return owner.Output().find("cleared") != std::string::npos;
}

}  // namespace xvfb
