// A trace program on Windows: a console program whose standard output is binary, so that its
// lines end in "\n" alone as on Linux and the GBK texts pass unchanged.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "trace.h"

int main() {
  _setmode(_fileno(stdout), _O_BINARY);
  trace::Run();
  return 0;
}
