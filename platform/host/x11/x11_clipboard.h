// The X11 host's clipboard: the CLIPBOARD selection both ways, in UTF-8 (with Latin-1 STRING
// for the clients that want it), and INCR transfers both ways for text larger than one
// request carries.
//
// Nothing waits without a bound: a paste gives the owner a second to answer and a second
// for every piece after that, and the whole transfer the time and the size of
// foreign_paste.h, then is dropped (nothing is pasted, the clipboard stays as it was, what had
// come is let go, and an owner that did not answer, or did not finish within the bounds, is
// taken for one without text for ten seconds, so a hung or hostile program costs one wait and
// not one per menu and key); a transfer to a reader that stops taking pieces is given up
// after five seconds.
//
// Every transfer of our text shares one copy of it (and one of its Latin-1 form, made for the
// first reader that asks for STRING), so readers that never take what they asked for cost
// the memory of their number of small records, not of their number of texts; at most
// kMostTransfers are served at once, and a reader beyond them is refused, as an owner that
// has no such form refuses.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class X11Host;

class X11Clipboard {
 public:
  explicit X11Clipboard(X11Host& host);
  ~X11Clipboard();
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  void SetText(std::string_view utf8);
  std::string GetText();
  bool HasText();

  // Selection and property events, whoever they are for.
  void Handle(const xcb_generic_event_t* event);
  // Gives up transfers past their deadline.
  void Expire();
  // Milliseconds until the next transfer deadline; -1 with none running.
  int MsUntilExpiry() const;
  // The platform is about to take its next event: another client's text is fetched anew on
  // the next read. Until then every read answers from the last fetch, so one paste (which
  // reads the clipboard several times) costs the owner one transfer; then the text is let go,
  // which may be tens of megabytes that the platform has copied where it wanted them.
  void NewEvent() {
    fetched_valid_ = false;
    std::string().swap(fetched_);
  }

  static constexpr int kAnswerTimeoutMs = 1000;
  static constexpr int kTransferTimeoutMs = 5000;
  static constexpr std::uint64_t kOwnerRestMs = 10000;
  // Each transfer under way holds a piece of up to a quarter of the largest request (4 MiB
  // with BIG-REQUESTS) in the server for a reader that may never take it, and asks the
  // server for the reader's property changes; a few readers at once is what a desktop has
  // (the program pasted into, a clipboard manager), sixteen leaves room for many more.
  static constexpr std::size_t kMostTransfers = 16;

 private:
  // A transfer to another client in pieces.
  struct Outgoing {
    std::uint32_t requestor = 0;
    std::uint32_t property = 0;
    std::uint32_t type = 0;
    std::shared_ptr<const std::string> data;  // shared with every other transfer of it
    std::size_t sent = 0;
    bool finished = false;  // the closing empty piece has gone
    std::uint64_t deadline = 0;
  };

  std::uint32_t Window();
  void Serve(const xcb_generic_event_t* event);
  // What asking the owner for its text gave. kNoAnswer: the owner fell silent, or the
  // transfer ran past its deadline; kTooLarge: it announced or sent more than a paste takes.
  enum class Converted { kText, kRefused, kNoAnswer, kTooLarge };
  // Asks for the text in this target and reads it, in pieces where the owner sends it so,
  // until `deadline` (monotonic milliseconds) at the latest.
  Converted Convert(std::uint32_t target, std::uint64_t deadline, std::string* data,
                    std::uint32_t* type);
  // Reads (and deletes) the property the owner answered into: kText with the text in *data,
  // or with *incr set when the owner starts a transfer in pieces (the size it announced in
  // *announced); kRefused when it is not text or the wait ran out, kTooLarge when it holds
  // more than `room` bytes.
  Converted ReadProperty(std::uint32_t property, std::size_t room, std::string* data,
                         std::uint32_t* type, bool* incr, std::uint32_t* announced);
  // The selection's owner now (XCB_NONE for none or no answer).
  std::uint32_t Owner();
  // An owner that did not serve its text within the bounds, while it rests.
  bool Resting(std::uint32_t owner) const;
  void SendNextPiece(Outgoing& out);

  X11Host& host_;
  std::uint32_t window_ = 0;
  bool owned_ = false;
  std::shared_ptr<const std::string> text_;    // ours while owned_, UTF-8
  std::shared_ptr<const std::string> latin1_;  // its STRING form, once a reader asked
  std::vector<Outgoing> outgoing_;
  bool fetched_valid_ = false;
  std::string fetched_;
  std::uint32_t resting_owner_ = XCB_NONE;
  std::uint64_t resting_since_ms_ = 0;
};

}  // namespace host
