// What the desktop probes ask of X (the window a program mapped, and whether it is drawn) and
// of the program (starting and ending it, its memory and CPU time).

#include "x_probe.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <signal.h>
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

// Whether the window shows a drawn picture: four or more colours on a sampling grid.
bool Drawn(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  XImage* image =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  std::set<unsigned long> colours;
  for (int y = 0; y < attributes.height && colours.size() < 4; y += 3) {
    for (int x = 0; x < attributes.width && colours.size() < 4; x += 3) {
      colours.insert(XGetPixel(image, x, y));
    }
  }
  XDestroyImage(image);
  return colours.size() >= 4;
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
