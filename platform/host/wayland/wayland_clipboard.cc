// The clipboard through the compositor's data device: our text served through readers' pipes,
// theirs read through one, every wait bounded.

#include "host/wayland/wayland_clipboard.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "host/foreign_paste.h"
#include "host/term_signal.h"
#include "host/utf8_text.h"
#include "host/wayland/wayland_host.h"

namespace host {
namespace {

// The names text goes by, best first: the UTF-8 ones, then Latin-1 (STRING), which X
// programs ask for through Xwayland.
constexpr const char* kUtf8Types[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain",
                                      "TEXT"};
constexpr const char* kLatin1Type = "STRING";

int Rank(const char* mime_type) {
  for (int i = 0; i < static_cast<int>(std::size(kUtf8Types)); ++i) {
    if (std::strcmp(mime_type, kUtf8Types[i]) == 0) return i;
  }
  if (std::strcmp(mime_type, kLatin1Type) == 0) return static_cast<int>(std::size(kUtf8Types));
  return -1;
}

const wl_data_offer_listener kOfferListener = {
    [](void* data, wl_data_offer* offer, const char* mime_type) {
      static_cast<WaylandClipboard*>(data)->OfferMimeType(offer, mime_type);
    },
    [](void*, wl_data_offer*, std::uint32_t) {},  // source_actions (drag and drop)
    [](void*, wl_data_offer*, std::uint32_t) {},  // action
};

const wl_data_device_listener kDeviceListener = {
    [](void* data, wl_data_device*, wl_data_offer* offer) {
      static_cast<WaylandClipboard*>(data)->Offered(offer);
    },
    // Drag and drop is not the program's: its offers are dropped when the drag leaves.
    [](void*, wl_data_device*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer*) {
    },
    [](void*, wl_data_device*) {},
    [](void*, wl_data_device*, std::uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_data_device*) {},
    [](void* data, wl_data_device*, wl_data_offer* offer) {
      static_cast<WaylandClipboard*>(data)->Selection(offer);
    },
};

const wl_data_source_listener kSourceListener = {
    [](void*, wl_data_source*, const char*) {},  // target (drag and drop)
    [](void* data, wl_data_source*, const char* mime_type, std::int32_t fd) {
      static_cast<WaylandClipboard*>(data)->Send(mime_type, fd);
    },
    [](void* data, wl_data_source* source) {
      static_cast<WaylandClipboard*>(data)->Cancelled(source);
    },
    [](void*, wl_data_source*) {},                 // dnd_drop_performed
    [](void*, wl_data_source*) {},                 // dnd_finished
    [](void*, wl_data_source*, std::uint32_t) {},  // action
};

}  // namespace

WaylandClipboard::WaylandClipboard(WaylandHost& host)
    : host_(host), marker_("application/x-varnelo-source;pid=" + std::to_string(getpid())) {}

WaylandClipboard::~WaylandClipboard() {
  while (!transfers_.empty()) EndTransfer(transfers_.size() - 1);
  for (Offer& offer : offers_) wl_data_offer_destroy(offer.offer);
  if (source_ != nullptr) wl_data_source_destroy(source_);
  if (device_ != nullptr) {
    if (wl_data_device_get_version(device_) >= WL_DATA_DEVICE_RELEASE_SINCE_VERSION) {
      wl_data_device_release(device_);
    } else {
      wl_data_device_destroy(device_);
    }
  }
  if (manager_ != nullptr) wl_data_device_manager_destroy(manager_);
}

void WaylandClipboard::Bind(wl_registry* registry, std::uint32_t name, std::uint32_t version) {
  if (manager_ != nullptr) return;
  manager_ = static_cast<wl_data_device_manager*>(wl_registry_bind(
      registry, name, &wl_data_device_manager_interface, std::min<std::uint32_t>(version, 3)));
  EnsureDevice();
}

void WaylandClipboard::EnsureDevice() {
  if (device_ != nullptr || manager_ == nullptr || host_.seat() == nullptr) return;
  device_ = wl_data_device_manager_get_data_device(manager_, host_.seat());
  wl_data_device_add_listener(device_, &kDeviceListener, this);
}

WaylandClipboard::Offer* WaylandClipboard::FindOffer(wl_data_offer* offer) {
  for (Offer& o : offers_) {
    if (o.offer == offer) return &o;
  }
  return nullptr;
}

void WaylandClipboard::Offered(wl_data_offer* offer) {
  offers_.push_back(Offer{offer, ""});
  wl_data_offer_add_listener(offer, &kOfferListener, this);
}

void WaylandClipboard::OfferMimeType(wl_data_offer* offer, const char* mime_type) {
  Offer* o = FindOffer(offer);
  if (o == nullptr) return;
  if (marker_ == mime_type) o->ours = true;
  const int rank = Rank(mime_type);
  if (rank < 0) return;
  if (o->text_type.empty() || rank < Rank(o->text_type.c_str())) o->text_type = mime_type;
}

void WaylandClipboard::Selection(wl_data_offer* offer) {
  // The selection's offer is one of those announced; the others (the selection it replaces,
  // drags) go.
  std::vector<Offer> kept;
  for (Offer& o : offers_) {
    if (o.offer == offer) {
      kept.push_back(o);
    } else {
      wl_data_offer_destroy(o.offer);
    }
  }
  offers_ = std::move(kept);
  selection_ = offer;
  fetched_ = false;
  ours_pending_ = false;
}

bool WaylandClipboard::Owned() {
  if (ours_ == nullptr) return false;
  if (ours_pending_) return true;
  Offer* offer = FindOffer(selection_);
  return offer != nullptr && offer->ours;
}

void WaylandClipboard::SetText(std::string_view utf8) {
  EnsureDevice();
  const bool owned = Owned() && source_ != nullptr;
  ours_ = std::make_shared<const std::string>(KeepValidUtf8(utf8));
  // Still the selection's source: it serves the new text from now on. (A copy empties the
  // clipboard and then fills it, for one key: a second selection for the same input would be
  // refused, and dropping the first would leave the clipboard empty.)
  if (owned) return;
  if (source_ != nullptr) wl_data_source_destroy(source_);
  source_ = nullptr;
  if (manager_ == nullptr || device_ == nullptr) return;
  source_ = wl_data_device_manager_create_data_source(manager_);
  wl_data_source_add_listener(source_, &kSourceListener, this);
  for (const char* type : kUtf8Types) wl_data_source_offer(source_, type);
  wl_data_source_offer(source_, kLatin1Type);
  wl_data_source_offer(source_, marker_.c_str());
  ours_pending_ = true;
  // The compositor takes it only with the serial of the input that asked for it (the key of
  // the copy).
  wl_data_device_set_selection(device_, source_, host_.input_serial());
  host_.Flush();
}

void WaylandClipboard::Cancelled(wl_data_source* source) {
  // Another program took the clipboard: it is theirs now.
  if (source == source_) {
    source_ = nullptr;
    ours_.reset();
    ours_pending_ = false;
  }
  wl_data_source_destroy(source);
}

void WaylandClipboard::Send(const char* mime_type, int fd) {
  if (ours_ == nullptr || Rank(mime_type) < 0) {
    close(fd);
    return;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  Transfer transfer;
  transfer.fd = fd;
  transfer.text = std::strcmp(mime_type, kLatin1Type) == 0
                      ? std::make_shared<const std::string>(Utf8ToLatin1(*ours_))
                      : ours_;
  transfer.due = WaylandMonotonicMs() + WaylandHost::kReplyTimeoutMs;
  transfers_.push_back(std::move(transfer));
  // As much as the pipe takes now; the rest as the reader takes it.
  std::vector<pollfd> ready = {{fd, POLLOUT, POLLOUT}};
  ServePollFds(ready, 0);
}

void WaylandClipboard::EndTransfer(std::size_t index) {
  close(transfers_[index].fd);
  transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(index));
}

void WaylandClipboard::AddPollFds(std::vector<pollfd>* fds) const {
  for (const Transfer& t : transfers_) fds->push_back({t.fd, POLLOUT, 0});
}

void WaylandClipboard::ServePollFds(const std::vector<pollfd>& fds, std::size_t from) {
  for (std::size_t i = from; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
                           [&](const Transfer& t) { return t.fd == fds[i].fd; });
    if (it == transfers_.end()) continue;
    const std::size_t index = static_cast<std::size_t>(it - transfers_.begin());
    Transfer& t = *it;
    bool ended = (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    while (!ended && t.written < t.text->size()) {
      const ssize_t n = write(t.fd, t.text->data() + t.written, t.text->size() - t.written);
      if (n > 0) {
        t.written += static_cast<std::size_t>(n);
        t.due = WaylandMonotonicMs() + WaylandHost::kReplyTimeoutMs;
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        ended = n < 0 && errno != EAGAIN;
        break;
      }
    }
    // The whole text, or a reader that went away: closing the pipe ends its read.
    if (ended || t.written == t.text->size()) EndTransfer(index);
  }
  // Readers that took nothing for the whole bound are given up.
  const std::uint64_t now = WaylandMonotonicMs();
  for (std::size_t i = transfers_.size(); i-- > 0;) {
    if (transfers_[i].due <= now) EndTransfer(i);
  }
}

int WaylandClipboard::MsUntilExpiry() const {
  if (transfers_.empty()) return -1;
  const std::uint64_t now = WaylandMonotonicMs();
  std::uint64_t first = transfers_.front().due;
  for (const Transfer& t : transfers_) first = std::min(first, t.due);
  return first <= now ? 0 : static_cast<int>(first - now);
}

void WaylandClipboard::NewEvent() {
  // The platform has copied what it wanted of the text, which may be tens of megabytes.
  fetched_ = false;
  std::string().swap(fetched_text_);
}

bool WaylandClipboard::Resting(const Offer& offer) const {
  return offer.gave_nothing_at != 0 && WaylandMonotonicMs() - offer.gave_nothing_at < kOfferRestMs;
}

bool WaylandClipboard::HasText() {
  if (Owned()) return !ours_->empty();
  Offer* offer = FindOffer(selection_);
  return offer != nullptr && !offer->text_type.empty() && !Resting(*offer);
}

std::string WaylandClipboard::GetText() {
  if (Owned()) return *ours_;
  Offer* offer = FindOffer(selection_);
  if (offer == nullptr || offer->text_type.empty() || Resting(*offer)) return std::string();
  if (!fetched_) {
    const bool read = ReadOffer(*offer, &fetched_text_);
    offer->gave_nothing_at = read ? 0 : std::max<std::uint64_t>(1, WaylandMonotonicMs());
    fetched_ = true;
  }
  return fetched_text_;
}

bool WaylandClipboard::ReadOffer(const Offer& offer, std::string* text) {
  text->clear();
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) return true;  // nothing to read it with
  wl_data_offer_receive(offer.offer, offer.text_type.c_str(), pipe_fds[1]);
  close(pipe_fds[1]);
  host_.Flush();
  std::string bytes;
  // The owner may be silent for the reply limit at a time, and take the paste's time at most.
  const std::uint64_t start = WaylandMonotonicMs();
  const std::uint64_t deadline = start + kForeignPasteMostMs;
  std::uint64_t silent_until = start + WaylandHost::kReplyTimeoutMs;
  bool complete = false;
  char buffer[65536];
  while (true) {
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n > 0) {
      // More than a paste takes: closing the pipe below tells the owner to stop.
      if (static_cast<std::size_t>(n) > kForeignPasteMostBytes - bytes.size()) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
      silent_until = WaylandMonotonicMs() + WaylandHost::kReplyTimeoutMs;
      continue;
    }
    if (n == 0) {
      complete = true;
      break;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) break;
    const std::uint64_t now = WaylandMonotonicMs();
    const std::uint64_t until = std::min(deadline, silent_until);
    if (now >= until) break;
    // SIGTERM ends the wait: the program is to end, and the host's loop says so next.
    pollfd p[2] = {{pipe_fds[0], POLLIN, 0}, {TermFd(), POLLIN, 0}};
    poll(p, 2, static_cast<int>(until - now));
    if ((p[1].revents & POLLIN) != 0) break;
  }
  close(pipe_fds[0]);
  // An owner that stopped half way gave no text: a paste of part of it would be wrong.
  if (!complete) return false;
  *text = offer.text_type == kLatin1Type ? Latin1ToUtf8(bytes) : KeepValidUtf8(bytes);
  return true;
}

}  // namespace host
