// The X11 host's clipboard: the CLIPBOARD selection both ways, in UTF-8 (with Latin-1 STRING
// for the clients that want it), and INCR transfers both ways for text larger than one
// request carries.
//
// Nothing waits without a bound: a paste gives the owner a second to answer and a second
// for every piece after that, then is dropped (nothing is pasted, the clipboard stays as it
// was); a transfer to a reader that stops taking pieces is given up after five seconds.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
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
  // The platform took an event: another client's text is fetched anew on the next read.
  // Until then every read answers from the last fetch, so one paste (which reads the
  // clipboard several times) costs the owner one transfer.
  void NewEvent() { fetched_valid_ = false; }

  static constexpr int kAnswerTimeoutMs = 1000;
  static constexpr int kTransferTimeoutMs = 5000;

 private:
  // A transfer to another client in pieces.
  struct Outgoing {
    std::uint32_t requestor = 0;
    std::uint32_t property = 0;
    std::uint32_t type = 0;
    std::string data;
    std::size_t sent = 0;
    bool finished = false;  // the closing empty piece has gone
    std::uint64_t deadline = 0;
  };

  std::uint32_t Window();
  void Serve(const xcb_generic_event_t* event);
  // Reads the property the owner answered into; false when it is not text or the wait ran
  // out. *incr is set when the owner starts a transfer in pieces.
  bool ReadProperty(std::uint32_t property, std::string* data, std::uint32_t* type, bool* incr);
  bool Convert(std::uint32_t target, std::string* data, std::uint32_t* type);
  void SendNextPiece(Outgoing& out);

  X11Host& host_;
  std::uint32_t window_ = 0;
  bool owned_ = false;
  std::string text_;
  std::vector<Outgoing> outgoing_;
  bool fetched_valid_ = false;
  std::string fetched_;
};

}  // namespace host
