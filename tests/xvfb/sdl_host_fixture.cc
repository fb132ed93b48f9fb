/*
 * Gathers the host's events in seen_ while a test waits or xdotool acts. PumpUntil and Xdotool
 * append to the same list, so a wait after an xdotool run still finds what came during it. Both
 * need host_ to be set.
 */
#include "xvfb/sdl_host_fixture.h"

namespace xvfb {

// A host still running when its display goes would end the whole test program.
void SdlHostFixture::TearDown() {
  host_.reset();
  server_.Stop();
}

bool SdlHostFixture::PumpUntil(const std::function<bool(const host::Event&)>& done,
                               std::chrono::milliseconds limit) {
  for (const host::Event& e : seen_) {
    if (done(e)) return true;
  }
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    host::Event event;
    if (!host_->WaitEvent(&event, 20)) continue;
    seen_.push_back(event);
    if (done(event)) return true;
  }
  return false;
}

void SdlHostFixture::Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  Background xdotool(args);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!xdotool.Finished() && std::chrono::steady_clock::now() < deadline) {
    host::Event event;
    if (host_->WaitEvent(&event, 10)) seen_.push_back(event);
  }
  ASSERT_TRUE(xdotool.Finished()) << "xdotool did not finish within 20 s";
  ASSERT_EQ(xdotool.result().exit_code, 0) << "xdotool failed";
}

}  // namespace xvfb
