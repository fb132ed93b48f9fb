// The X clipboard of the SDL host: taking and serving the CLIPBOARD selection, and fetching
// another owner's, in one property or by INCR (ICCCM section 2).

#include "host/sdl/xlib_clipboard.h"

#include <SDL2/SDL_timer.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <climits>

#include "host/foreign_paste.h"
#include "host/sdl/x11_display.h"
#include "host/utf8_text.h"

namespace host {
namespace {

// A requestor that stops deleting the property is given up after this long.
constexpr std::uint64_t kOutgoingStallMs = 10000;

// The length to read a property with, in 32-bit units: one more than `room` bytes, so that a
// value that fills it all is seen to hold more than fits.
long LongestRead(std::size_t room) { return static_cast<long>(room / 4 + 1); }

}  // namespace

XlibClipboard::~XlibClipboard() {
  if (display_ == nullptr) return;
  X11Display::QuietFailuresOf(nullptr);
  XCloseDisplay(static_cast<Display*>(display_));
}

unsigned long XlibClipboard::Intern(const char* name) {
  return XInternAtom(static_cast<Display*>(display_), name, False);
}

bool XlibClipboard::Open(const char* display_name) {
  if (display_ != nullptr) return true;
  Display* display = XOpenDisplay(display_name);
  if (display == nullptr) return false;
  display_ = display;
  X11Display::QuietFailuresOf(display);
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  window_ = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent,
                          InputOnly, CopyFromParent, CWEventMask, &attributes);
  atoms_.clipboard = Intern("CLIPBOARD");
  atoms_.targets = Intern("TARGETS");
  atoms_.timestamp = Intern("TIMESTAMP");
  atoms_.utf8 = Intern("UTF8_STRING");
  atoms_.text_plain_utf8 = Intern("text/plain;charset=utf-8");
  atoms_.text = Intern("TEXT");
  atoms_.incr = Intern("INCR");
  atoms_.property = Intern("VARNELO_CLIPBOARD");
  atoms_.integer = XA_INTEGER;
  atoms_.atom = XA_ATOM;
  // A part of a transfer must fit in one request of the smallest size every server takes,
  // with room for the request's own header.
  chunk_bytes_ = static_cast<std::size_t>(XMaxRequestSize(display)) * 4 - 1024;
  return true;
}

int XlibClipboard::fd() const {
  return display_ == nullptr ? -1 : ConnectionNumber(static_cast<Display*>(display_));
}

unsigned long XlibClipboard::ServerTime() {
  // ICCCM wants a real time for taking a selection: appending nothing to a property of our
  // own brings an event that carries the server's.
  auto* display = static_cast<Display*>(display_);
  XChangeProperty(display, window_, atoms_.property, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  auto is_ours = [](const void* e, const XlibClipboard* self) {
    const auto* x = static_cast<const XEvent*>(e);
    return x->type == PropertyNotify && x->xproperty.window == self->window_ &&
           x->xproperty.atom == self->atoms_.property;
  };
  if (!WaitFor(is_ours, &event)) return CurrentTime;
  return event.xproperty.time;
}

void XlibClipboard::SetText(std::string_view utf8) {
  if (display_ == nullptr) return;
  auto* display = static_cast<Display*>(display_);
  fetched_.reset();
  text_ = std::make_shared<const std::string>(utf8);
  latin1_.reset();
  owned_since_ = ServerTime();
  XSetSelectionOwner(display, atoms_.clipboard, window_, owned_since_);
  owning_ = XGetSelectionOwner(display, atoms_.clipboard) == window_;
}

std::string XlibClipboard::GetText() {
  if (display_ == nullptr) return std::string();
  auto* display = static_cast<Display*>(display_);
  Serve();
  const ::Window owner = XGetSelectionOwner(display, atoms_.clipboard);
  if (owner == window_ && owning_ && text_ != nullptr) return *text_;
  owning_ = false;
  if (fetched_.has_value()) return *fetched_;
  std::string bytes;
  // An owner that let the answer time pass is not asked again for a while, so a hung
  // program costs one wait and not one per menu and key.
  const bool still_silent =
      owner == silent_owner_ && SDL_GetTicks64() - silent_since_ms_ < kSilentOwnerRestMs;
  if (owner != None && !still_silent) {
    // Nor is it asked for a second target.
    const std::uint64_t deadline = SDL_GetTicks64() + kForeignPasteMostMs;
    Fetched fetched = Fetch(atoms_.utf8, deadline, &bytes);
    if (fetched == Fetched::kText) {
      bytes = KeepValidUtf8(bytes);
    } else if (fetched == Fetched::kRefused) {
      fetched = Fetch(XA_STRING, deadline, &bytes);
      if (fetched == Fetched::kText) bytes = Latin1ToUtf8(bytes);
    }
    if (fetched != Fetched::kText) bytes.clear();
    const bool gave_nothing = fetched == Fetched::kNoAnswer || fetched == Fetched::kTooLarge;
    silent_owner_ = gave_nothing ? owner : 0;
    silent_since_ms_ = SDL_GetTicks64();
  }
  fetched_ = std::move(bytes);
  return *fetched_;
}

bool XlibClipboard::WaitFor(bool (*wanted)(const void*, const XlibClipboard*), void* event,
                            std::uint64_t paste_deadline) {
  auto* display = static_cast<Display*>(display_);
  const std::uint64_t deadline = std::min(SDL_GetTicks64() + kAnswerLimitMs, paste_deadline);
  while (true) {
    while (XPending(display) > 0) {
      XEvent e;
      XNextEvent(display, &e);
      if (wanted(&e, this)) {
        *static_cast<XEvent*>(event) = e;
        return true;
      }
      Handle(&e);
    }
    const std::uint64_t now = SDL_GetTicks64();
    if (now >= deadline) return false;
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    poll(&p, 1, static_cast<int>(deadline - now));
  }
}

XlibClipboard::Fetched XlibClipboard::Fetch(unsigned long target, std::uint64_t deadline,
                                            std::string* bytes) {
  auto* display = static_cast<Display*>(display_);
  bytes->clear();
  XDeleteProperty(display, window_, atoms_.property);
  XConvertSelection(display, atoms_.clipboard, target, atoms_.property, window_, CurrentTime);
  XEvent answer;
  auto is_answer = [](const void* e, const XlibClipboard* self) {
    const auto* x = static_cast<const XEvent*>(e);
    return x->type == SelectionNotify && x->xselection.requestor == self->window_ &&
           x->xselection.selection == self->atoms_.clipboard;
  };
  // A silent owner: nothing is pasted, and the clipboard stays theirs.
  if (!WaitFor(is_answer, &answer, deadline)) return Fetched::kNoAnswer;
  if (answer.xselection.property == None) return Fetched::kRefused;

  ::Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window_, atoms_.property, 0, LongestRead(kForeignPasteMostBytes),
                         True, AnyPropertyType, &type, &format, &count, &after, &data) != Success) {
    return Fetched::kRefused;
  }
  if (type == atoms_.incr) {
    // The owner's lower bound of the size: more than a paste takes is not read at all, and
    // the rest saves regrowing the text part by part.
    long announced = 0;
    if (data != nullptr && format == 32 && count == 1) {
      announced = *reinterpret_cast<const long*>(data);
    }
    if (data != nullptr) XFree(data);
    if (announced > 0 && static_cast<unsigned long>(announced) > kForeignPasteMostBytes) {
      return Fetched::kTooLarge;
    }
    if (announced > 0) bytes->reserve(static_cast<std::size_t>(announced));
    // The deletion above asked for the first part.
    const Fetched received = ReceiveIncrementally(deadline, bytes);
    if (received != Fetched::kText) std::string().swap(*bytes);
    return received;
  }
  Fetched fetched = format == 8 ? Fetched::kText : Fetched::kRefused;
  if (fetched == Fetched::kText && (after > 0 || count > kForeignPasteMostBytes)) {
    fetched = Fetched::kTooLarge;
  } else if (fetched == Fetched::kText && data != nullptr) {
    bytes->assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return fetched;
}

XlibClipboard::Fetched XlibClipboard::ReceiveIncrementally(std::uint64_t deadline,
                                                           std::string* bytes) {
  auto* display = static_cast<Display*>(display_);
  auto is_part = [](const void* e, const XlibClipboard* self) {
    const auto* x = static_cast<const XEvent*>(e);
    return x->type == PropertyNotify && x->xproperty.window == self->window_ &&
           x->xproperty.atom == self->atoms_.property && x->xproperty.state == PropertyNewValue;
  };
  while (true) {
    XEvent part;
    // The owner stopped, or has taken all of the paste's time.
    if (!WaitFor(is_part, &part, deadline)) return Fetched::kNoAnswer;
    ::Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const std::size_t room = kForeignPasteMostBytes - bytes->size();
    // Reading with deletion asks the owner for the next part (a part larger than the room is
    // not deleted, so the owner is not asked for more).
    if (XGetWindowProperty(display, window_, atoms_.property, 0, LongestRead(room), True,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success) {
      return Fetched::kRefused;
    }
    const bool too_large = after > 0 || count > room;
    const bool last = count == 0;
    if (data != nullptr && format == 8 && !too_large) {
      bytes->append(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    if (too_large) return Fetched::kTooLarge;
    if (last) return Fetched::kText;
  }
}

void XlibClipboard::Serve() {
  if (display_ == nullptr) return;
  auto* display = static_cast<Display*>(display_);
  while (XPending(display) > 0) {
    XEvent e;
    XNextEvent(display, &e);
    Handle(&e);
  }
  DropStalledOutgoing();
}

void XlibClipboard::Handle(void* event) {
  auto* e = static_cast<XEvent*>(event);
  switch (e->type) {
    case SelectionRequest:
      Answer(&e->xselectionrequest);
      break;
    case SelectionClear:
      if (e->xselectionclear.selection == atoms_.clipboard) {
        owning_ = false;
        text_.reset();
        latin1_.reset();
      }
      break;
    case PropertyNotify:
      if (e->xproperty.state == PropertyDelete && e->xproperty.window != window_) {
        ContinueOutgoing(e->xproperty.window, e->xproperty.atom);
      }
      break;
    default:
      break;
  }
}

void XlibClipboard::Answer(void* request_event) {
  auto* display = static_cast<Display*>(display_);
  const auto& request = *static_cast<XSelectionRequestEvent*>(request_event);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // Obsolete requestors name no property: the target's name serves.
  const ::Atom property = request.property != None ? request.property : request.target;
  reply.xselection.property = None;

  const bool ours = owning_ && text_ != nullptr && request.selection == atoms_.clipboard &&
                    (request.time == CurrentTime || request.time >= owned_since_);
  if (ours && request.target == atoms_.targets) {
    const ::Atom targets[] = {atoms_.targets,         atoms_.timestamp, atoms_.utf8,
                              atoms_.text_plain_utf8, atoms_.text,      XA_STRING};
    XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets),
                    static_cast<int>(sizeof targets / sizeof targets[0]));
    reply.xselection.property = property;
  } else if (ours && request.target == atoms_.timestamp) {
    long time = static_cast<long>(owned_since_);
    XChangeProperty(display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
    reply.xselection.property = property;
  } else if (ours && (request.target == atoms_.utf8 || request.target == atoms_.text_plain_utf8 ||
                      request.target == atoms_.text || request.target == XA_STRING)) {
    std::shared_ptr<const std::string> bytes = text_;
    ::Atom type = request.target == atoms_.text ? atoms_.utf8 : request.target;
    if (request.target == XA_STRING) {
      if (latin1_ == nullptr) latin1_ = std::make_shared<const std::string>(Utf8ToLatin1(*text_));
      bytes = latin1_;
    }
    DropStalledOutgoing();
    if (bytes->size() <= chunk_bytes_) {
      XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(bytes->data()),
                      static_cast<int>(bytes->size()));
      reply.xselection.property = property;
    } else if (outgoing_.size() < kMostTransfers) {
      // Too large for one request: announce the size, then one part each time the
      // requestor deletes the property.
      XSelectInput(display, request.requestor, PropertyChangeMask);
      long size = static_cast<long>(std::min<std::size_t>(bytes->size(), LONG_MAX));
      XChangeProperty(display, request.requestor, property, atoms_.incr, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&size), 1);
      Outgoing transfer;
      transfer.requestor = request.requestor;
      transfer.property = property;
      transfer.type = type;
      transfer.bytes = std::move(bytes);
      transfer.last_progress_ms = SDL_GetTicks64();
      outgoing_.push_back(std::move(transfer));
      reply.xselection.property = property;
    }
  }
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
  XFlush(display);
}

void XlibClipboard::ContinueOutgoing(unsigned long requestor, unsigned long property) {
  auto* display = static_cast<Display*>(display_);
  auto it = std::find_if(outgoing_.begin(), outgoing_.end(), [&](const Outgoing& o) {
    return o.requestor == requestor && o.property == property;
  });
  if (it == outgoing_.end()) return;
  if (it->finished) {
    outgoing_.erase(it);
    bool still_sending = std::any_of(outgoing_.begin(), outgoing_.end(),
                                     [&](const Outgoing& o) { return o.requestor == requestor; });
    if (!still_sending) XSelectInput(display, requestor, NoEventMask);
    XFlush(display);
    return;
  }
  const std::size_t n = std::min(chunk_bytes_, it->bytes->size() - it->sent);
  // The empty part that ends the transfer goes like any other.
  XChangeProperty(display, requestor, property, it->type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(it->bytes->data() + it->sent),
                  static_cast<int>(n));
  it->sent += n;
  it->finished = n == 0;
  it->last_progress_ms = SDL_GetTicks64();
  XFlush(display);
}

void XlibClipboard::DropStalledOutgoing() {
  const std::uint64_t now = SDL_GetTicks64();
  outgoing_.erase(std::remove_if(outgoing_.begin(), outgoing_.end(),
                                 [now](const Outgoing& o) {
                                   return now - o.last_progress_ms > kOutgoingStallMs;
                                 }),
                  outgoing_.end());
}

}  // namespace host
