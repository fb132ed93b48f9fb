// What the desktop probes ask of X (the window a program mapped, and whether it is drawn) and
// of the program (starting and ending it, its memory and CPU time).

#include "x_probe.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

std::string TitleOf(Display* display, Window window) {
  Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && type == utf8) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

// The mapped window titled `title`: a child of the root, or a child of one (a window
// manager's frame).
Window FindMapped(Display* display, const std::string& title) {
  Window root = DefaultRootWindow(display);
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    std::vector<Window> candidates = {children[i]};
    Window* inner = nullptr;
    unsigned int inner_count = 0;
    Window unused_root = 0;
    Window unused_parent = 0;
    if (XQueryTree(display, children[i], &unused_root, &unused_parent, &inner, &inner_count)) {
      candidates.insert(candidates.end(), inner, inner + inner_count);
      if (inner != nullptr) XFree(inner);
    }
    for (Window w : candidates) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, w, &attributes) && attributes.map_state == IsViewable &&
          TitleOf(display, w) == title) {
        found = w;
        break;
      }
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

namespace {

// Windows' pixels read through a MIT-SHM segment of the screen's size, made and filled once
// before the program starts, so that no read pays for new memory on either side: the server
// copies the pixels into it, where XGetImage would send them down the socket. Over the socket
// a 1450x819 window takes 3.5 ms a read (0.9 ms at 728x413), which the probe's own reading
// would add to a larger window's first frame; through the segment, 0.2 ms.
//
// It has no destructor: at the process's end the display may be closed already, and the
// segment, marked for removal when it is made, goes once both sides have detached.
class SharedReader {
 public:
  void Prepare(Display* display) {
    if (display_ != nullptr || !XShmQueryExtension(display)) return;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes)) return;
    XImage* image =
        Header(display, attributes.visual, attributes.depth, attributes.width, attributes.height);
    if (image == nullptr) return;
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * image->height;
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment_.shmid < 0) return Forget(image);
    segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    // Marked for removal at once: it goes when both sides have detached.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
      segment_.shmaddr = nullptr;
      return Forget(image);
    }
    segment_.readOnly = False;
    if (!XShmAttach(display, &segment_)) return Forget(image);
    // The whole screen once: every page of the segment is the server's and ours from now on.
    image->data = segment_.shmaddr;
    const bool read = XShmGetImage(display, root, image, 0, 0, AllPlanes);
    // The server has written every page; the probe's own mapping of them is made here too.
    for (size_t at = 0; at < bytes; at += 4096) segment_.shmaddr[at] = 0;
    Forget(image);
    if (read) {
      display_ = display;
      screen_bytes_ = bytes;
    }
  }

  // The window's image (for XGetPixel; the caller destroys it), or nullptr where the segment
  // cannot take it: then the caller reads over the socket.
  XImage* Read(Display* display, Window window, const XWindowAttributes& attributes) {
    if (display != display_) return nullptr;
    XImage* image =
        Header(display, attributes.visual, attributes.depth, attributes.width, attributes.height);
    if (image == nullptr) return nullptr;
    if (static_cast<size_t>(image->bytes_per_line) * image->height > screen_bytes_) {
      Forget(image);
      return nullptr;
    }
    image->data = segment_.shmaddr;
    // A window that went away between the look and the read is an X error, not a read.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const bool read = XShmGetImage(display, window, image, 0, 0, AllPlanes);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!read) {
      Forget(image);
      return nullptr;
    }
    return image;
  }

  // Destroys an image whose pixels are the segment's.
  static void Forget(XImage* image) {
    image->data = nullptr;
    XDestroyImage(image);
  }

 private:
  XImage* Header(Display* display, Visual* visual, int depth, int width, int height) {
    return XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                           &segment_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  }

  Display* display_ = nullptr;
  XShmSegmentInfo segment_{};
  size_t screen_bytes_ = 0;
};

SharedReader& Reader() {
  static SharedReader reader;
  return reader;
}

bool FourColours(XImage* image, int width, int height) {
  std::set<unsigned long> colours;
  for (int y = 0; y < height && colours.size() < 4; y += 3) {
    for (int x = 0; x < width && colours.size() < 4; x += 3) {
      colours.insert(XGetPixel(image, x, y));
    }
  }
  return colours.size() >= 4;
}

}  // namespace

void PrepareReading(Display* display) { Reader().Prepare(display); }

// Whether the window shows a drawn picture: four or more colours on a sampling grid.
bool Drawn(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  if (XImage* image = Reader().Read(display, window, attributes)) {
    const bool drawn = FourColours(image, attributes.width, attributes.height);
    SharedReader::Forget(image);
    return drawn;
  }
  XImage* image =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  const bool drawn = FourColours(image, attributes.width, attributes.height);
  XDestroyImage(image);
  return drawn;
}

pid_t StartProgram(char** program, const char* probe) {
  pid_t child = fork();
  if (child == 0) {
    execvp(program[0], program);
    std::fprintf(stderr, "%s: cannot run %s: %s\n", probe, program[0], std::strerror(errno));
    _exit(127);
  }
  return child;
}

void EndProgram(pid_t child) {
  kill(child, SIGTERM);
  int status = 0;
  for (int tries = 0; tries < 300 && waitpid(child, &status, WNOHANG) == 0; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
}

long ProcStatusKib(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0)
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

long long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  for (int i = 3; i <= 13; ++i) fields >> skip;  // fields 3..13 (state .. majflt)
  long long utime = 0;
  long long stime = 0;
  fields >> utime >> stime;
  return utime + stime;
}
