// The X clipboard (the CLIPBOARD selection) in UTF-8, on a connection of its own.
//
// SDL's clipboard cannot serve here: it fetches a foreign selection in one property only (a
// large one, sent by INCR, reads as nothing), sends ours in one request (a large one fails
// with BadLength), and when the owner does not answer within a second it takes the
// clipboard and empties it, losing another program's text. This one receives and sends by
// INCR, gives up on a silent owner without touching the selection, and on one that takes
// longer or sends more than a paste may (foreign_paste.h), and fetches a foreign text once
// for everything the platform asks while it handles one event (a paste asks whether there
// is text, opens the clipboard and reads it).
//
// Its own connection keeps its events away from SDL's loop and lets it wait for an owner's
// answer without taking SDL's events. It is opened on first use, so a program that never
// touches the clipboard pays nothing.
//
// Left out: PRIMARY (the platform's clipboard is Windows' one clipboard), MULTIPLE requests,
// and handing the text to a clipboard manager when the program ends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class XlibClipboard {
 public:
  XlibClipboard() = default;
  ~XlibClipboard();
  XlibClipboard(const XlibClipboard&) = delete;
  XlibClipboard& operator=(const XlibClipboard&) = delete;

  // Connects to this display on first use; false when it cannot (then the clipboard stays
  // empty for this program).
  bool Open(const char* display_name);
  bool open() const { return display_ != nullptr; }
  // The connection's descriptor, to wait on beside the display's; -1 when not open.
  int fd() const;

  // Answers the requests that have arrived and goes on with transfers under way; never
  // waits.
  void Serve();
  // A new event is being handled: what the owner gave before may have changed.
  void ForgetFetched() { fetched_.reset(); }

  // Takes the clipboard with this text.
  void SetText(std::string_view utf8);
  // The clipboard's text: ours, or the owner's (fetched once per event, see above); empty
  // when there is none, the owner refuses, or it does not serve the text within the bounds
  // (then for a while, kSilentOwnerRestMs, it is not asked again).
  std::string GetText();
  bool HasText() { return !GetText().empty(); }

  // How long an owner may take to answer a request or to send the next part of an INCR
  // transfer before the paste gives up.
  static constexpr int kAnswerLimitMs = 1000;
  // How long an owner that did not serve its text within the bounds is taken for one that
  // has no text.
  static constexpr std::uint64_t kSilentOwnerRestMs = 10000;
  // Transfers by INCR served at once: each holds a part in the server for a reader that may
  // never take it; a desktop has a few readers at once (the program pasted into, a clipboard
  // manager), and a reader beyond these is refused, as an owner without the form refuses.
  static constexpr std::size_t kMostTransfers = 16;

 private:
  // One text being sent by INCR to one requestor's property.
  struct Outgoing {
    unsigned long requestor = 0;
    unsigned long property = 0;
    unsigned long type = 0;
    std::shared_ptr<const std::string> bytes;
    std::size_t sent = 0;
    bool finished = false;  // the closing empty part is on the property
    std::uint64_t last_progress_ms = 0;
  };
  // Takes one event of the connection; the paste's wait calls it for events that are not
  // the answer it waits for.
  void Handle(void* event);
  void Answer(void* request);
  void ContinueOutgoing(unsigned long requestor, unsigned long property);
  void DropStalledOutgoing();
  // Waits up to kAnswerLimitMs, and not past `deadline` (SDL's milliseconds), for an event
  // that `wanted` accepts, handling the others; false when the time runs out.
  bool WaitFor(bool (*wanted)(const void* event, const XlibClipboard* self), void* event,
               std::uint64_t deadline = UINT64_MAX);
  // kNoAnswer: the owner fell silent or took longer than a paste may; kTooLarge: it announced
  // or sent more than a paste takes.
  enum class Fetched { kText, kRefused, kNoAnswer, kTooLarge };
  // Asks the owner for the selection in this target, until `deadline` at the latest.
  Fetched Fetch(unsigned long target, std::uint64_t deadline, std::string* bytes);
  Fetched ReceiveIncrementally(std::uint64_t deadline, std::string* bytes);
  unsigned long ServerTime();
  unsigned long Intern(const char* name);

  void* display_ = nullptr;  // Display*, kept opaque so Xlib's macros stay out of the host
  unsigned long window_ = 0;
  bool owning_ = false;
  unsigned long owned_since_ = 0;            // server time of taking the clipboard
  std::shared_ptr<const std::string> text_;  // ours while owning_; shared with transfers
  // Its Latin-1 form, made for the first reader that asks for STRING and shared as text_ is.
  std::shared_ptr<const std::string> latin1_;
  std::optional<std::string> fetched_;
  unsigned long silent_owner_ = 0;
  std::uint64_t silent_since_ms_ = 0;
  std::vector<Outgoing> outgoing_;
  std::size_t chunk_bytes_ = 0;
  struct {
    unsigned long clipboard, targets, timestamp, utf8, text_plain_utf8, text, incr, property,
        integer, atom;
  } atoms_{};
};

}  // namespace host
