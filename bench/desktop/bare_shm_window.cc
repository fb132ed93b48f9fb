// bare_shm_window: the floor for a window drawn in software and shown through MIT-SHM, as
// varnelo's X11 host shows its windows: one window titled "bench-shm" of the size asked
// (728x413 unless given), its pixels in a new shared segment written once in four colour
// bands, put once, then waiting for its end.
//
//   bare_shm_window [WIDTHxHEIGHT]
//
// What the first frame of a window of that size cannot cost less than on this display: the
// connection, the window, the new memory's pages, one write of every pixel and the server's
// copy. The desktop benchmark starts it at varnelo's 1x and 2x sizes beside varnelo.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
  int width = 728;
  int height = 413;
  if (argc > 1 && (std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 ||
                   height <= 0 || width > 8192 || height > 8192)) {
    std::fprintf(stderr, "usage: bare_shm_window [WIDTHxHEIGHT]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "bare_shm_window: cannot open the X display; set DISPLAY\n");
    return 1;
  }
  if (!XShmQueryExtension(display)) {
    std::fprintf(stderr, "bare_shm_window: the X server offers no MIT-SHM\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;  // the program draws every pixel itself
  attributes.event_mask = ExposureMask;
  const Window window =
      XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, depth, InputOutput, visual,
                    CWBackPixmap | CWEventMask, &attributes);
  XStoreName(display, window, "bench-shm");
  XMapWindow(display, window);

  XShmSegmentInfo segment{};
  XImage* image =
      XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr || image->bits_per_pixel != 32) {
    std::fprintf(stderr, "bare_shm_window: the screen is not of 32-bit pixels\n");
    return 1;
  }
  segment.shmid =
      shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
  if (segment.shmid < 0) return 1;
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  shmctl(segment.shmid, IPC_RMID, nullptr);
  if (segment.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(display, &segment)) return 1;

  const std::uint32_t colours[] = {0xD4D0C8, 0x0A246A, 0xFFFFFF, 0x000000};
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image->data + y * image->bytes_per_line);
    std::fill(row, row + width, colours[std::min(3, y * 4 / height)]);
  }
  GC gc = XCreateGC(display, window, 0, nullptr);
  XShmPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
               static_cast<unsigned>(height), False);
  XFlush(display);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose && event.xexpose.count == 0) {
      XShmPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
                   static_cast<unsigned>(height), False);
      XFlush(display);
    }
  }
}
