// The tests' private X servers keep off the display numbers other programs expect, each gets
// a number of its own, and a server that cannot start says what it said itself.

#include "xvfb/xvfb_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace xvfb {
namespace {

int NumberOf(const std::string& display) { return std::atoi(display.c_str() + 1); }

TEST(XvfbServerTest, TakesAFreeNumberFromOneHundredUpAndPointsDisplayAtIt) {
  if (!Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
  Server first;
  Server second;
  std::string error;
  ASSERT_TRUE(first.Start(320, 240, &error)) << error;
  ASSERT_TRUE(second.Start(320, 240, &error)) << error;
  EXPECT_GE(NumberOf(first.display()), 100);
  EXPECT_GE(NumberOf(second.display()), 100);
  EXPECT_NE(first.display(), second.display());
  EXPECT_EQ(std::getenv("DISPLAY"), second.display());
  // The number a server holds is never offered again while it runs.
  EXPECT_NE(FreeDisplayNumber(NumberOf(first.display()) - 1), NumberOf(first.display()));
}

TEST(XvfbServerTest, AServerThatCannotStartSaysWhyAtOnce) {
  if (!Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
  Server server;
  std::string error;
  EXPECT_FALSE(server.Start(320, 240, &error, 24, {"-no-such-option"}));
  EXPECT_NE(error.find("ended before it accepted connections"), std::string::npos) << error;
  EXPECT_NE(error.find("-no-such-option"), std::string::npos) << error;
  EXPECT_FALSE(server.running());
}

}  // namespace
}  // namespace xvfb
