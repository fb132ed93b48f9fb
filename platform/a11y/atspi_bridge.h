// The AT-SPI2 exposure of the accessibility model: the program on the accessibility bus as an
// application whose children are its top-level windows, each node an object with the
// Accessible, Component, Action, Text, EditableText (and for the root Application)
// interfaces, and the model's changes as AT-SPI events.
//
// It lives in a module of its own (libvarnelo_a11y.so, atspi_module.cc), loaded only once the
// session asks for accessibility, and speaks D-Bus over libdbus on a connection of its own.
// It reads the model through a11y::Tree alone and reaches the platform through the calls in
// BridgeServices, so it needs no symbol of the executable.
#pragma once

#include <string>

#include "a11y/tree.h"

namespace a11y {

// What the program lends the bridge: its message loop's descriptor watch and idle call
// (PlatformWatchDescriptor, PlatformUnwatchDescriptor, PlatformCallWhenIdle), and its version.
struct BridgeServices {
  int (*watch)(int fd, void (*ready)(void* context), void* context);
  void (*unwatch)(int fd);
  void (*when_idle)(void (*call)(void* context), void* context);
  const char* toolkit_version;
};

// A bridge registered with the accessibility bus's registry; deleting it (StopBridgeFn)
// leaves the bus.
class Bridge {
 public:
  virtual ~Bridge() = default;
};

// The module's two entry points, found with dlsym. Start returns null when the bus cannot be
// joined (it says nothing: the program goes on unread).
using StartBridgeFn = Bridge* (*)(Tree* tree, const char* bus_address,
                                  const BridgeServices* services);
using StopBridgeFn = void (*)(Bridge* bridge);
inline constexpr char kStartBridge[] = "VarneloStartAtspiBridge";
inline constexpr char kStopBridge[] = "VarneloStopAtspiBridge";

}  // namespace a11y
