// The CLIPBOARD selection: owning and serving it, and reading another client's.

#include "host/x11/x11_clipboard.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/foreign_paste.h"
#include "host/x11/x11_atoms.h"
#include "host/x11/x11_host.h"
#include "host/x11/x11_text.h"

namespace host {
namespace {

// How long the next wait on the owner may be: a second for its next word, and nothing past
// the end of the paste's time.
int WaitMs(std::uint64_t now, std::uint64_t deadline, int most_ms) {
  if (now >= deadline) return 0;
  return static_cast<int>(std::min<std::uint64_t>(deadline - now, most_ms));
}

// The bytes of a GetProperty reply's value, or false when the reply claims more than it
// carries.
bool PropertyBytes(const xcb_get_property_reply_t* reply, std::string_view* bytes) {
  const std::size_t unit = reply->format / 8;
  // Format 0 is what the server reports for a property that does not exist. It passes as empty
  // here, and ReadProperty then turns it down by its type.
  if (reply->format != 8 && reply->format != 16 && reply->format != 32) {
    *bytes = std::string_view();
    return reply->value_len == 0;
  }
  // value_len counts units of the format, while length counts 4-byte words with padding. Five
  // bytes in format 8 give claimed 5 and length 2, so carried 8, which passes; a value_len of 9
  // with the same length would not.
  const std::size_t claimed = static_cast<std::size_t>(reply->value_len) * unit;
  const std::size_t carried = static_cast<std::size_t>(reply->length) * 4;
  if (claimed > carried) return false;
  *bytes = std::string_view(static_cast<const char*>(xcb_get_property_value(reply)), claimed);
  return true;
}

}  // namespace

X11Clipboard::X11Clipboard(X11Host& host) : host_(host) {}

X11Clipboard::~X11Clipboard() {
  // The window exists only once Window() has been called, and a connection that is no longer
  // usable can take no request.
  if (window_ != 0 && host_.Usable()) xcb_destroy_window(host_.connection(), window_);
}

// Creates the window on the first call and returns the same one afterwards, so owning, converting
// and reading all name one window.
std::uint32_t X11Clipboard::Window() {
  if (window_ != 0) return window_;
  // An unmapped window of its own: the selection's owner, and where answers are delivered.
  window_ = xcb_generate_id(host_.connection());
  // Convert waits for PropertyNotify on this window to learn of each INCR piece, and the server
  // sends that event only to clients that select it. The selection events need no mask.
  const std::uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
  // An input-only window must have depth 0 and border width 0; XCB_COPY_FROM_PARENT is 0, so it
  // serves as the depth.
  xcb_create_window(host_.connection(), XCB_COPY_FROM_PARENT, window_, host_.root(), -10, -10, 1, 1,
                    0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                    events);
  return window_;
}

void X11Clipboard::SetText(std::string_view utf8) {
  if (!host_.Usable()) return;
  text_ = std::make_shared<const std::string>(KeepValidUtf8(utf8));
  latin1_.reset();
  owned_ = true;
  fetched_valid_ = false;
  xcb_set_selection_owner(host_.connection(), Window(), host_.Atom(kAtomClipboard),
                          host_.last_time());
  host_.Flush();
}

std::uint32_t X11Clipboard::Owner() {
  auto* reply = static_cast<xcb_get_selection_owner_reply_t*>(host_.AwaitReply(
      xcb_get_selection_owner(host_.connection(), host_.Atom(kAtomClipboard)).sequence));
  const std::uint32_t owner = reply != nullptr ? reply->owner : XCB_NONE;
  free(reply);
  return owner;
}

bool X11Clipboard::Resting(std::uint32_t owner) const {
  return owner != XCB_NONE && owner == resting_owner_ &&
         host_.NowMs() - resting_since_ms_ < kOwnerRestMs;
}

bool X11Clipboard::HasText() {
  if (!host_.Usable()) return false;
  // Another client may have taken the selection since we last looked.
  host_.Drain();
  if (owned_) return !text_->empty();
  if (fetched_valid_) return !fetched_.empty();
  const std::uint32_t owner = Owner();
  return owner != XCB_NONE && !Resting(owner);
}

std::string X11Clipboard::GetText() {
  if (!host_.Usable()) return std::string();
  host_.Drain();
  if (owned_) return *text_;
  if (fetched_valid_) return fetched_;
  std::string data;
  std::uint32_t type = 0;
  std::string text;
  const std::uint32_t owner = Owner();
  if (owner != XCB_NONE && !Resting(owner)) {
    const std::uint64_t deadline = host_.NowMs() + kForeignPasteMostMs;
    Converted result = Convert(host_.Atom(kAtomUtf8String), deadline, &data, &type);
    if (result == Converted::kText) {
      text = type == XCB_ATOM_STRING ? Latin1ToUtf8(data) : KeepValidUtf8(data);
    } else if (result == Converted::kRefused && host_.Usable()) {
      // An older owner may know only STRING. One that did not serve within the bounds is not
      // asked again.
      result = Convert(XCB_ATOM_STRING, deadline, &data, &type);
      if (result == Converted::kText) {
        text = type == host_.Atom(kAtomUtf8String) ? KeepValidUtf8(data) : Latin1ToUtf8(data);
      }
    }
    const bool gave_nothing = result == Converted::kNoAnswer || result == Converted::kTooLarge;
    resting_owner_ = gave_nothing ? owner : XCB_NONE;
    resting_since_ms_ = host_.NowMs();
  }
  fetched_ = text;
  fetched_valid_ = true;
  return text;
}

X11Clipboard::Converted X11Clipboard::Convert(std::uint32_t target, std::uint64_t deadline,
                                              std::string* data, std::uint32_t* type) {
  xcb_connection_t* c = host_.connection();
  const std::uint32_t window = Window();
  const std::uint32_t property = host_.Atom(kAtomVarneloSelection);
  xcb_delete_property(c, window, property);
  xcb_convert_selection(c, window, host_.Atom(kAtomClipboard), target, property, host_.last_time());
  xcb_generic_event_t* answer = host_.AwaitEvent(
      [window](const xcb_generic_event_t* e) {
        return (e->response_type & 0x7F) == XCB_SELECTION_NOTIFY &&
               reinterpret_cast<const xcb_selection_notify_event_t*>(e)->requestor == window;
      },
      WaitMs(host_.NowMs(), deadline, kAnswerTimeoutMs));
  if (answer == nullptr) return Converted::kNoAnswer;
  const std::uint32_t answered = reinterpret_cast<xcb_selection_notify_event_t*>(answer)->property;
  free(answer);
  if (answered == XCB_NONE) return Converted::kRefused;  // the owner has no such form
  bool incr = false;
  std::uint32_t announced = 0;
  const Converted first =
      ReadProperty(property, kForeignPasteMostBytes, data, type, &incr, &announced);
  if (first != Converted::kText || !incr) return first;
  // In pieces: each new value of the property is one, an empty one ends it. The size the
  // owner announced is at least what it will send.
  if (announced > kForeignPasteMostBytes) return Converted::kTooLarge;
  data->clear();
  data->reserve(announced);
  while (true) {
    xcb_generic_event_t* piece = host_.AwaitEvent(
        [window, property](const xcb_generic_event_t* e) {
          if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
          auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
          return p->window == window && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
        },
        WaitMs(host_.NowMs(), deadline, kAnswerTimeoutMs));
    // The owner stopped, or has taken all of the paste's time: the paste is dropped.
    if (piece == nullptr) return Converted::kNoAnswer;
    free(piece);
    std::string chunk;
    bool again = false;
    const Converted read = ReadProperty(property, kForeignPasteMostBytes - data->size(), &chunk,
                                        type, &again, nullptr);
    if (read != Converted::kText) return read;
    if (again) return Converted::kRefused;
    if (chunk.empty()) return Converted::kText;
    data->append(chunk);
  }
}

X11Clipboard::Converted X11Clipboard::ReadProperty(std::uint32_t property, std::size_t room,
                                                   std::string* data, std::uint32_t* type,
                                                   bool* incr, std::uint32_t* announced) {
  // In 32-bit units, one more than the room: a value that fills it all holds more than fits.
  const auto longest = static_cast<std::uint32_t>(room / 4 + 1);
  auto* reply = static_cast<xcb_get_property_reply_t*>(
      host_.AwaitReply(xcb_get_property(host_.connection(), 1, Window(), property,
                                        XCB_GET_PROPERTY_TYPE_ANY, 0, longest)
                           .sequence));
  if (reply == nullptr) return Converted::kRefused;
  std::string_view bytes;
  Converted result = Converted::kRefused;
  *incr = false;
  if (PropertyBytes(reply, &bytes)) {
    *type = reply->type;
    if (reply->type == host_.Atom(kAtomIncr)) {
      *incr = true;
      if (announced != nullptr) {
        *announced = 0;
        if (reply->format == 32 && bytes.size() >= 4) std::memcpy(announced, bytes.data(), 4);
      }
      result = Converted::kText;
    } else {
      const bool text = reply->type == host_.Atom(kAtomUtf8String) ||
                        reply->type == XCB_ATOM_STRING ||
                        reply->type == host_.Atom(kAtomTextPlainUtf8);
      if (!text || (reply->format != 8 && !bytes.empty())) {
        result = Converted::kRefused;
      } else if (reply->bytes_after > 0 || bytes.size() > room) {
        // More than the paste takes. The property is left as it is (a read of part of it
        // does not delete it), so an owner sending in pieces is not asked for the next.
        result = Converted::kTooLarge;
      } else {
        data->assign(bytes);
        result = Converted::kText;
      }
    }
  }
  free(reply);
  host_.Flush();  // the deletion tells an INCR owner to go on
  return result;
}

void X11Clipboard::Handle(const xcb_generic_event_t* event) {
  switch (event->response_type & 0x7F) {
    case XCB_SELECTION_REQUEST:
      Serve(event);
      return;
    case XCB_SELECTION_CLEAR: {
      auto* e = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
      if (e->owner == window_ && e->selection == host_.Atom(kAtomClipboard)) {
        owned_ = false;
        fetched_valid_ = false;
        // Transfers under way keep what they send; nobody else will ask for it.
        text_.reset();
        latin1_.reset();
      }
      return;
    }
    case XCB_PROPERTY_NOTIFY: {
      auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if (e->state != XCB_PROPERTY_DELETE) return;
      for (Outgoing& out : outgoing_) {
        if (out.requestor == e->window && out.property == e->atom) SendNextPiece(out);
      }
      outgoing_.erase(std::remove_if(outgoing_.begin(), outgoing_.end(),
                                     [](const Outgoing& o) { return o.finished; }),
                      outgoing_.end());
      return;
    }
    default:
      return;
  }
}

void X11Clipboard::Serve(const xcb_generic_event_t* event) {
  // A transfer past its time makes room for this one.
  Expire();
  auto* e = reinterpret_cast<const xcb_selection_request_event_t*>(event);
  xcb_connection_t* c = host_.connection();
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = e->time;
  notify.requestor = e->requestor;
  notify.selection = e->selection;
  notify.target = e->target;
  // An obsolete client names no property: the target is the property then.
  const std::uint32_t property = e->property != XCB_NONE ? e->property : e->target;
  notify.property = XCB_NONE;
  const std::uint32_t utf8 = host_.Atom(kAtomUtf8String);
  if (owned_ && e->owner == window_ && e->selection == host_.Atom(kAtomClipboard)) {
    if (e->target == host_.Atom(kAtomTargets)) {
      const std::uint32_t targets[] = {
          host_.Atom(kAtomTargets),       host_.Atom(kAtomTimestamp), utf8,
          host_.Atom(kAtomTextPlainUtf8), host_.Atom(kAtomText),      XCB_ATOM_STRING};
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, e->requestor, property, XCB_ATOM_ATOM, 32,
                          static_cast<std::uint32_t>(std::size(targets)), targets);
      notify.property = property;
    } else if (e->target == host_.Atom(kAtomTimestamp)) {
      const std::uint32_t time = host_.last_time();
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, e->requestor, property, XCB_ATOM_INTEGER, 32, 1,
                          &time);
      notify.property = property;
    } else if (e->target == utf8 || e->target == host_.Atom(kAtomTextPlainUtf8) ||
               e->target == host_.Atom(kAtomText) || e->target == XCB_ATOM_STRING) {
      Outgoing out;
      out.requestor = e->requestor;
      out.property = property;
      out.type = e->target == XCB_ATOM_STRING                  ? std::uint32_t{XCB_ATOM_STRING}
                 : e->target == host_.Atom(kAtomTextPlainUtf8) ? e->target
                                                               : utf8;
      if (e->target == XCB_ATOM_STRING && latin1_ == nullptr) {
        latin1_ = std::make_shared<const std::string>(Utf8ToLatin1(*text_));
      }
      out.data = e->target == XCB_ATOM_STRING ? latin1_ : text_;
      // A quarter of the largest request leaves room for the request's own fields.
      const std::size_t piece = std::max<std::size_t>(4096, host_.max_request_bytes() / 4);
      if (out.data->size() <= piece) {
        // A request this large is written at once, and waits while the server does not read.
        host_.Bounded(X11Host::kWhileSending, [&] {
          xcb_change_property(c, XCB_PROP_MODE_REPLACE, e->requestor, property, out.type, 8,
                              static_cast<std::uint32_t>(out.data->size()), out.data->data());
        });
        notify.property = property;
      } else if (outgoing_.size() < kMostTransfers) {
        // Too large for one request: announce the size, then one piece per deletion.
        const std::uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_change_window_attributes(c, e->requestor, XCB_CW_EVENT_MASK, events);
        const auto size = static_cast<std::uint32_t>(out.data->size());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, e->requestor, property, host_.Atom(kAtomIncr),
                            32, 1, &size);
        out.deadline = host_.NowMs() + kTransferTimeoutMs;
        outgoing_.push_back(std::move(out));
        notify.property = property;
      }
    }
  }
  xcb_send_event(c, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&notify));
  host_.Flush();
}

void X11Clipboard::SendNextPiece(Outgoing& out) {
  xcb_connection_t* c = host_.connection();
  if (out.finished) return;
  const std::size_t piece = std::max<std::size_t>(4096, host_.max_request_bytes() / 4);
  const std::size_t size = std::min(piece, out.data->size() - out.sent);
  host_.Bounded(X11Host::kWhileSending, [&] {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, out.requestor, out.property, out.type, 8,
                        static_cast<std::uint32_t>(size), out.data->data() + out.sent);
  });
  out.sent += size;
  out.deadline = host_.NowMs() + kTransferTimeoutMs;
  if (size == 0) {
    out.finished = true;
    // The reader's window is its own again.
    const std::uint32_t none[] = {XCB_EVENT_MASK_NO_EVENT};
    xcb_change_window_attributes(c, out.requestor, XCB_CW_EVENT_MASK, none);
  }
  host_.Flush();
}

// Drops transfers whose reader has stopped deleting the property, which would otherwise hold their
// text indefinitely.
void X11Clipboard::Expire() {
  const std::uint64_t now = host_.NowMs();
  outgoing_.erase(std::remove_if(outgoing_.begin(), outgoing_.end(),
                                 [now](const Outgoing& o) { return o.deadline <= now; }),
                  outgoing_.end());
}

// How long a wait may last before Expire has work: -1 for no transfer, 0 for one already due. A
// deadline of 5000 at time 4200 gives 800.
int X11Clipboard::MsUntilExpiry() const {
  if (outgoing_.empty()) return -1;
  const std::uint64_t now = host_.NowMs();
  std::uint64_t next = outgoing_.front().deadline;
  for (const Outgoing& o : outgoing_) next = std::min(next, o.deadline);
  // The comparison comes first because the times are unsigned and a passed deadline would wrap
  // round. Its <= matches the one in Expire, so whenever this returns 0 Expire removes something
  // and the caller does not spin.
  return next <= now ? 0 : static_cast<int>(next - now);
}

}  // namespace host
