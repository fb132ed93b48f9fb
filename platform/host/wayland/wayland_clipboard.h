// The Wayland host's clipboard: the compositor's data device.
//
// Ours: a data source offering UTF-8 text (and the plain and X names other programs ask by),
// and a type of its own by which the host knows its own source in the selection (a compositor
// may refuse a selection, so setting one is no proof of owning it);
// each reader's pipe is written from the host's loop as the reader takes it, never blocking
// the program, and one that stalls for kReplyTimeoutMs is given up. Theirs: the selection's
// offer is read through a pipe once per host event (a paste asks several times while it
// handles one key), and let go at the next; an owner that falls silent for the same limit, or
// does not finish within the time and size of foreign_paste.h, gives an empty text, and its
// offer is taken for one without text for kOfferRestMs, so a hung or hostile program costs
// one wait and not one per menu and key.
#pragma once

#include <poll.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct wl_data_device;
struct wl_data_device_manager;
struct wl_data_offer;
struct wl_data_source;
struct wl_registry;

namespace host {

class WaylandHost;

class WaylandClipboard {
 public:
  explicit WaylandClipboard(WaylandHost& host);
  ~WaylandClipboard();
  WaylandClipboard(const WaylandClipboard&) = delete;
  WaylandClipboard& operator=(const WaylandClipboard&) = delete;

  void Bind(wl_registry* registry, std::uint32_t name, std::uint32_t version);

  void SetText(std::string_view utf8);
  std::string GetText();
  bool HasText();
  // A new host event: what a foreign owner served is asked for again next time.
  void NewEvent();

  // How long an offer that gave nothing within the bounds is taken for one without text.
  static constexpr std::uint64_t kOfferRestMs = 10000;

  // The host's loop waits on the readers' pipes too, and serves them when they can take more.
  void AddPollFds(std::vector<pollfd>* fds) const;
  void ServePollFds(const std::vector<pollfd>& fds, std::size_t from);
  int MsUntilExpiry() const;

  // ---- The data device's and offers' events ----
  void Offered(wl_data_offer* offer);
  void OfferMimeType(wl_data_offer* offer, const char* mime_type);
  void Selection(wl_data_offer* offer);
  void Send(const char* mime_type, int fd);
  void Cancelled(wl_data_source* source);

 private:
  struct Offer {
    wl_data_offer* offer = nullptr;
    std::string text_type;              // the best text type it has, empty for none
    bool ours = false;                  // it offers our own source (it has our marker type)
    std::uint64_t gave_nothing_at = 0;  // when a read of it last failed; 0: none has
  };
  // An offer whose last read failed, while it rests.
  bool Resting(const Offer& offer) const;
  struct Transfer {
    int fd = -1;
    std::shared_ptr<const std::string> text;
    std::size_t written = 0;
    std::uint64_t due = 0;  // given up unless the reader takes more by then
  };
  void EnsureDevice();
  // Whether the selection is our own source's.
  bool Owned();
  Offer* FindOffer(wl_data_offer* offer);
  void EndTransfer(std::size_t index);
  // The offer's text; false when the owner fell silent, or did not send it all within the
  // bounds.
  bool ReadOffer(const Offer& offer, std::string* text);

  WaylandHost& host_;
  wl_data_device_manager* manager_ = nullptr;
  wl_data_device* device_ = nullptr;
  wl_data_source* source_ = nullptr;  // the latest source we set as the selection
  std::shared_ptr<const std::string> ours_;
  // Set since the compositor last said what the selection is: until it does, ours is.
  bool ours_pending_ = false;
  std::string marker_;                  // the type only our own sources offer
  std::vector<Offer> offers_;           // announced, the selection's among them
  wl_data_offer* selection_ = nullptr;  // null: the clipboard is empty
  std::vector<Transfer> transfers_;
  // What the foreign selection gave in this event, read at most once an event.
  bool fetched_ = false;
  std::string fetched_text_;
};

}  // namespace host
