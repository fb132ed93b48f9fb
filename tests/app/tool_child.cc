// A child process for the process tests: runs the tool (or a variant of its start routine) on
// a headless host with a scripted driver and reports on standard output what the runtime did
// (one line per milestone), what any box said (through the box's own Ctrl+C copy) and the exit
// code. The parent checks the exit status the way a shell sees it.
//
//   tool_child <scenario> [<form file>]
//
// Scenarios: close-box, system-menu, alt-f4, escape (ways of closing the window); fatal (a
// form description from the file; the error box and its icon are read and dismissed); no-window
// (the loop runs without a window); destroyed-before-loop (the window dies before the loop starts).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "headless_entry.h"
#include "start_routine.h"
#include "support/icon_pixels.h"
#include "tool_driver.h"
#include "win32/platform.h"

namespace {

using tool_test::Script;

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    out += c == '\n' ? '|' : c;
  }
  return out;
}

// Which message icon the box shows at its top left margin, as the system draws it.
std::string BoxIcon(const host::HeadlessHost& host, HWND box) {
  const host::Image image = host.CaptureWindow(PlatformHostWindow(box));
  RECT outer{};
  GetWindowRect(box, &outer);
  POINT origin{0, 0};
  ClientToScreen(box, &origin);
  const int margin = MulDiv(12, static_cast<int>(GetDpiForWindow(box)), 96);
  struct Named {
    const char* name;
    LPCSTR id;
  };
  for (const Named& icon : {Named{"error", IDI_ERROR}, Named{"question", IDI_QUESTION},
                            Named{"warning", IDI_WARNING}, Named{"information", IDI_INFORMATION}}) {
    if (testing_support::IconMismatches(image, origin.x - outer.left + margin,
                                        origin.y - outer.top + margin, LoadIconA(nullptr, icon.id),
                                        GetSysColor(COLOR_BTNFACE)) == 0) {
      return icon.name;
    }
  }
  return "none";
}

// Reads the box on top through Ctrl+C and its icon, then presses OK.
Script ReadTheBoxAndDismissIt() {
  return Script()
      .Then([](host::HeadlessHost& host) {
        const std::vector<HWND> boxes = tool_test::OtherWindows();
        Say(boxes.empty() ? "no-box" : "box-open");
        if (!boxes.empty()) Say("box-icon " + BoxIcon(host, boxes.front()));
        host.PressKey('C', tool_test::kCtrl);
      })
      .Then([](host::HeadlessHost& host) {
        Say("box " + OneLine(host.GetClipboardText()));
        if (OpenClipboard(nullptr)) {
          EmptyClipboard();
          CloseClipboard();
        }
        host.PressKey(VK_RETURN);
      });
}

int StartWithoutWindow() {
  varnelo::runtime::PrepareProgram();
  varnelo::InitGlobals();
  varnelo::runtime::RegisterCleanUp(&varnelo::CleanUp);
  varnelo::runtime::RunMessageLoop();
  return 0;
}

int StartAndDestroyBeforeTheLoop() {
  varnelo::runtime::PrepareProgram();
  varnelo::InitGlobals();
  varnelo::runtime::RegisterCleanUp(&varnelo::CleanUp);
  varnelo::runtime::LoadStartupWindow(varnelo::MainWindowId);
  DestroyWindow(tool_test::MainWindow());
  varnelo::runtime::RunMessageLoop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tool_child <scenario> [<form file>]\n");
    return 2;
  }
  const std::string scenario = argv[1];
  varnelo::runtime::SetObserver([](varnelo::runtime::Milestone m, std::string_view detail) {
    std::string line(varnelo::runtime::MilestoneName(m));
    if (!detail.empty()) line.append(" ").append(detail);
    Say(line);
  });

  varnelo::runtime::Program program = varnelo::ToolProgram();
  static std::string form;  // a resource's bytes must outlive the program
  if (argc >= 3) {
    std::ifstream in(argv[2], std::ios::binary);
    form.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    RegisterModuleResource("TEST_FORM", RT_RCDATA, form.data(), static_cast<DWORD>(form.size()));
    program.form_resource = "TEST_FORM";
  }

  host::HeadlessHost host;
  Script script;
  if (scenario == "close-box") {
    script.Then([](host::HeadlessHost& h) {
      RECT r;
      GetWindowRect(tool_test::MainWindow(), &r);
      // The close box: 16 x 14 at the caption's right end, inside the 3-pixel frame.
      h.Click(r.right - 3 - 2 - 8, r.top + 3 + 2 + 7);
    });
  } else if (scenario == "system-menu") {
    script.Then([](host::HeadlessHost& h) { h.PressKey(VK_SPACE, tool_test::kAlt); })
        .Then([](host::HeadlessHost& h) {
          Say(tool_test::OtherWindows().empty() ? "no-menu" : "menu-open");
          h.PressKey('C');
        });
  } else if (scenario == "alt-f4") {
    script.Then([](host::HeadlessHost& h) { h.PressKey(VK_F4, tool_test::kAlt); });
  } else if (scenario == "escape") {
    script.Then([](host::HeadlessHost& h) { h.PressKey(VK_ESCAPE); });
  } else if (scenario == "fatal") {
    script = ReadTheBoxAndDismissIt();
  } else if (scenario == "no-window") {
    program.start = &StartWithoutWindow;
  } else if (scenario == "destroyed-before-loop") {
    program.start = &StartAndDestroyBeforeTheLoop;
  } else {
    std::fprintf(stderr, "tool_child: unknown scenario %s\n", scenario.c_str());
    return 2;
  }
  // Anything the script did not end leaves the window open: say so before the end.
  script.Then([](host::HeadlessHost&) { Say("still-open"); });
  script.Install(host);
  int code = varnelo::RunProgramHeadless(host, program);
  Say("exit " + std::to_string(code));
  return code;
}
