// A trace program on our platform: the platform attached to a fresh headless host (a
// 1920 x 1080 screen whose clock moves when the program waits) around the program's body.
#include "host/headless/headless_host.h"
#include "trace.h"
#include "win32/platform.h"

int main() {
  host::HeadlessHost host;
  PlatformStartup(&host);
  trace::Run();
  PlatformShutdown();
  return 0;
}
