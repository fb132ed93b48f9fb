// The hosts for an X display, as the suites run against each see them: how to start one and
// how to find the X window of one of its windows; and the fixture those suites share.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "host/host.h"
#include "xvfb/host_on_display.h"

namespace host {

struct HostKind {
  const char* name;
  std::unique_ptr<Host> (*create)(std::string* error);
  unsigned long (*xwindow)(const Host* host, WindowId id);
};
inline void PrintTo(const HostKind& kind, std::ostream* os) { *os << kind.name; }

// The X11 host.
extern const HostKind kHosts[1];

// A host of the kind Kind() names on a private display; SetUp is the suite's.
class HostTestBase : public xvfb::HostOnDisplay<Host> {
 protected:
  virtual const HostKind& Kind() const = 0;
  std::unique_ptr<Host> MakeHost(std::string* error) override { return Kind().create(error); }
  unsigned long XWindowOf(WindowId id) const override { return Kind().xwindow(host_.get(), id); }
};

// The test's name for a host, for INSTANTIATE_TEST_SUITE_P.
inline std::string HostName(const ::testing::TestParamInfo<HostKind>& info) {
  return info.param.name;
}

}  // namespace host
