// The bounds of a paste from another program, the same on every display host.
//
// The platform waits for another program's text while it handles the paste's key, so the tool
// answers nothing until the text has come. An owner that sends a piece now and then for ever,
// or sends without end, would hold the tool for as long as it liked and grow it without limit;
// each host gives such a transfer up at these bounds, whatever the owner's pace. Then nothing
// is pasted (part of a text would be wrong), what had come is let go, and the owner is taken
// for one without text for a while, as one that never answers is.
#pragma once

#include <cstddef>

namespace host {

// The whole transfer, from the ask to its last byte. A local owner serves 30 MiB in about a
// tenth of a second (by INCR in pieces on X, through a pipe on Wayland), even in a build with
// the sanitizers; five seconds leave room for a loaded machine or a display across a network,
// and are still a slow paste to a user rather than a hang.
constexpr int kForeignPasteMostMs = 5000;

// The most bytes taken from another program for one paste. The field holds far more, but a
// paste costs some four times its size while it goes into the field (the host's text, the
// clipboard's block, the field's text and what it keeps to undo), so 64 MiB, twice the largest
// text the tool is tried with, already takes a few hundred megabytes. A larger text is not
// pasted at all.
constexpr std::size_t kForeignPasteMostBytes = std::size_t{64} << 20;

}  // namespace host
