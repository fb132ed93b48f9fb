// varnelo.exe, the Windows build, under Wine on a private Xvfb with openbox, driven with
// xdotool as a user would: where its window is and what its controls are (as the system
// reports them, through the Windows-side helper window_report.exe), typing, the Query box
// and its modality, the ways it ends and their exit codes, a damaged form description, the
// pixels of the sample picture and the background, what a screen reader reads of it through
// oleacc (the helper accessible_report.exe), and all of it on systems of other code pages than
// China's (Wine takes a program's code page from the locale it runs in), and on systems at 144
// and 192 DPI, where it stands where our platform puts it at that DPI.
//
// A window manager runs because Wine leaves activation to one: without it a window is not
// given the focus back when the box closes. Wine draws the frames itself (the prefix is made
// with its X11 driver's Decorated=N), so the window's outer rectangle is the X window's.
// Frame sizes come from the system's metrics as Wine reports them: Wine's caption is 20
// pixels, the classic scheme's 19, so its client area is a row shorter than on Windows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/tool_driver.h"
#include "headless_entry.h"
#include "host/headless/headless_host.h"
#include "picture/picture.h"
#include "support/halftone_reference.h"
#include "xvfb/xvfb_server.h"

namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 728;
constexpr int kHeight = 413;
const std::string kContact = VARNELO_CONTACT_NUMBER;

// One line of window_report.exe: its kind ("metrics", "window", "child") and its fields.
struct Line {
  std::string kind;
  std::map<std::string, std::string> fields;
  const std::string& operator[](const std::string& key) const {
    static const std::string none;
    auto it = fields.find(key);
    return it == fields.end() ? none : it->second;
  }
  int Int(const std::string& key) const { return std::stoi((*this)[key], nullptr, 0); }
  long Hex(const std::string& key) const { return std::stol((*this)[key], nullptr, 16); }
};

struct Report {
  bool found = false;
  Line metrics;
  Line window;
  std::vector<Line> children;  // top of the z-order first
};

Line ParseLine(const std::string& text) {
  Line line;
  std::istringstream in(text);
  in >> line.kind;
  std::string token;
  while (in >> token) {
    const size_t eq = token.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = token.substr(0, eq);
    if (key == "text") {  // the rest of the line, spaces included
      const size_t at = text.find(" text=");
      line.fields[key] = text.substr(at + 6);
      break;
    }
    line.fields[key] = token.substr(eq + 1);
  }
  return line;
}

Report ParseReport(const std::string& output) {
  Report report;
  std::istringstream in(output);
  std::string text;
  while (std::getline(in, text)) {
    Line line = ParseLine(text);
    if (line.kind == "metrics") report.metrics = line;
    if (line.kind == "window") {
      report.window = line;
      report.found = true;
    }
    if (line.kind == "child") report.children.push_back(line);
  }
  return report;
}

std::string RectOf(int left, int top, int right, int bottom) {
  return std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
         std::to_string(bottom);
}

class VarneloExeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
    if (!xvfb::OnPath("wine")) GTEST_SKIP() << "wine is not installed (make test installs it)";
    if (!xvfb::OnPath("openbox"))
      GTEST_SKIP() << "openbox is not installed (make test installs it)";
  }

  void TearDown() override {
    tool_.reset();  // stops the tool if a test left it running
    if (wine_started_) {
      xvfb::Run({kWineRun, wine_dir_, "--stop-server"}, "", 60s);
    }
    manager_.reset();
    server_.Stop();
  }

  // A private display of this size with openbox, and the prefix's wineserver on it.
  void StartDisplay(int width, int height) {
    std::string error;
    ASSERT_TRUE(server_.Start(width, height, &error)) << error;
    manager_ = xvfb::StartOpenbox();
    ASSERT_NE(manager_, nullptr) << "openbox did not start";
    ASSERT_EQ(xvfb::Run({kWineRun, wine_dir_, "--start-server"}, "", 120s).exit_code, 0)
        << "the wineserver did not start";
    wine_started_ = true;
  }

  // Starts a Windows program of the build under Wine.
  void Start(const std::string& exe, const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{kWineRun, wine_dir_, exe};
    argv.insert(argv.end(), args.begin(), args.end());
    tool_ = std::make_unique<xvfb::Background>(argv, "", xvfb::ErrorOutput::kOurs);
    ASSERT_GT(tool_->pid(), 0) << "cannot start " << exe;
  }

  // What the system says about the visible window with this title, waiting for it.
  Report ReportOn(const std::string& title, int wait_ms = 20000) {
    xvfb::CommandResult result =
        xvfb::Run({kWineRun, wine_dir_, kWindowReport, title, std::to_string(wait_ms)}, "",
                  std::chrono::milliseconds(wait_ms) + 20s);
    return ParseReport(result.output);
  }

  // What oleacc's objects say of the visible window with this title and its children, as
  // accessible_report.exe prints it (kinds "window", "client", "child"), with "pressed" after
  // an accDoDefaultAction on the first child of class `press` where one is named.
  std::vector<Line> AccessibleReport(const std::string& title, const std::string& press = "") {
    std::vector<std::string> argv{kWineRun, wine_dir_, kAccessibleReport, title, "20000"};
    if (!press.empty()) argv.insert(argv.end(), {"press", press});
    const xvfb::CommandResult result = xvfb::Run(argv, "", 60s);
    std::vector<Line> lines;
    std::istringstream in(result.output);
    std::string text;
    while (std::getline(in, text)) lines.push_back(ParseLine(text));
    return lines;
  }

  // Polls until a window with this title is no longer shown; false if it stays.
  bool WaitGone(const std::string& title) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (!ReportOn(title, 0).found) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  void Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(xvfb::Run(args).exit_code, 0) << "xdotool failed";
  }

  // Waits until the X server gives the keyboard to the X window with exactly this title. Wine
  // reports its window active as soon as it asks for the focus; the window manager may give
  // it a moment later, and keys typed before then go elsewhere.
  bool WaitForKeyboard(const std::string& title) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string focus = xvfb::Run({"xdotool", "getwindowfocus"}).output;
      const std::string ids = xvfb::Run({"xdotool", "search", "--name", "^" + title + "$"}).output;
      if (!focus.empty() && ids.find(focus) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  int ExitCode() {
    if (!tool_->WaitFinished(30s)) {
      ADD_FAILURE() << "the program did not end";
      return -1000;
    }
    return tool_->result().exit_code;
  }

  // Gives the private display's keyboard keys that type these characters (keysyms such as
  // "U4EAC"), as a layout holding them would, before the program reads the keyboard: xdotool types
  // characters that the layout lacks by remapping a key as it types, which Wine reads only
  // after the first such key has gone by.
  void BindKeys(const std::vector<std::string>& keysyms) {
    ASSERT_TRUE(xvfb::OnPath("xmodmap")) << "xmodmap is missing (make test installs it)";
    const std::string map = xvfb::Run({"xmodmap", "-pke"}).output;
    std::istringstream lines(map);
    std::string line;
    std::vector<int> free;
    while (std::getline(lines, line) && free.size() < keysyms.size()) {
      int code = 0;
      char rest[8] = {};
      // "keycode  93 =" with nothing after it is a key without symbols.
      if (std::sscanf(line.c_str(), "keycode %d =%7s", &code, rest) == 1) free.push_back(code);
    }
    ASSERT_EQ(free.size(), keysyms.size()) << "no free keys in the layout:\n" << map;
    std::vector<std::string> argv{"xmodmap"};
    for (size_t i = 0; i < keysyms.size(); ++i) {
      argv.push_back("-e");
      argv.push_back("keycode " + std::to_string(free[i]) + " = " + keysyms[i]);
    }
    ASSERT_EQ(xvfb::Run(argv).exit_code, 0) << "xmodmap failed";
  }

  // The text of the clipboard's UTF8_STRING, which Wine gives from CF_UNICODETEXT.
  std::string Clipboard() {
    return xvfb::Run({"xclip", "-o", "-selection", "clipboard", "-target", "UTF8_STRING"}).output;
  }

  // _NET_WM_NAME of the X window with exactly this title, as a window manager reads it.
  std::string NetWmName(const std::string& title) {
    const std::string id = xvfb::Run({"xdotool", "search", "--name", "^" + title + "$"}).output;
    if (id.empty()) return "(no X window titled " + title + ")";
    const std::string out =
        xvfb::Run({"xprop", "-id", id.substr(0, id.find('\n')), "_NET_WM_NAME"}).output;
    const size_t open = out.find(" = \"");
    const size_t close = out.rfind('"');
    if (open == std::string::npos || close <= open + 4) return out;
    return out.substr(open + 4, close - open - 4);
  }

  host::Image Screenshot() {
    std::string path = ::testing::TempDir() + "varnelo_exe_" + std::to_string(getpid()) + ".png";
    xvfb::Run({"import", "-window", "root", "-depth", "8", "png24:" + path});
    host::Image image;
    std::string error;
    if (!host::Image::ReadPng(path, &image, &error)) ADD_FAILURE() << error;
    std::remove(path.c_str());
    return image;
  }

  const std::string kWineRun = VARNELO_WINE_RUN;
  // The prefix and its server; the tests at other DPIs have a prefix of their own.
  std::string wine_dir_ = VARNELO_WINE_DIR;
  const std::string kVarnelo = VARNELO_EXE;
  const std::string kObserved = VARNELO_OBSERVED_EXE;
  const std::string kWindowReport = VARNELO_WINDOW_REPORT_EXE;
  const std::string kAccessibleReport = VARNELO_ACCESSIBLE_REPORT_EXE;

  xvfb::Server server_;
  std::unique_ptr<xvfb::Background> manager_;
  std::unique_ptr<xvfb::Background> tool_;
  bool wine_started_ = false;
};

struct Screen {
  int width;
  int height;
};
void PrintTo(const Screen& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class VarneloExePlacementTest : public VarneloExeTest,
                                public ::testing::WithParamInterface<Screen> {};

TEST_P(VarneloExePlacementTest, CentredFixedWindowWithItsFiveControlsAtTheirPlaces) {
  const Screen screen = GetParam();
  StartDisplay(screen.width, screen.height);
  Start(kVarnelo);
  const Report r = ReportOn("Varnelo");
  ASSERT_TRUE(r.found) << "no window titled Varnelo appeared";

  const int x = (screen.width - kWidth) / 2;
  const int y = (screen.height - kHeight) / 2;
  EXPECT_EQ(r.window["rect"], RectOf(x, y, x + kWidth, y + kHeight));
  const int frame_x = r.metrics.Int("cxfixedframe");
  const int frame_y = r.metrics.Int("cyfixedframe");
  const int caption = r.metrics.Int("cycaption");
  EXPECT_EQ(r.window["client"], std::to_string(kWidth - 2 * frame_x) + "," +
                                    std::to_string(kHeight - caption - 2 * frame_y));
  const long style = r.window.Hex("style");
  EXPECT_EQ(style & 0x02C80000L, 0x02C80000L) << "WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU";
  EXPECT_EQ(style & 0x00070000L, 0) << "no thick frame, minimize or maximize box";
  EXPECT_EQ(r.window["active"], "1");
  EXPECT_EQ(r.window["focus"], "Edit");

  struct Expected {
    const char* name;
    const char* rect;
    long style;
    long exstyle;
    std::string text;
  };
  // Visible children (WS_VISIBLE 0x10000000) in z-order, top first.
  const Expected expected[] = {
      {"banner", "40,8,760,104", 0x54000000L, 0x20L /*WS_EX_TRANSPARENT*/,
       "Varnelo QQ:" + kContact},
      {"button", "536,112,680,144", 0x54012F00L, 0, "查询"},
      {"label", "8,112,112,152", 0x54000000L, 0, "车牌号码"},
      {"field", "120,112,520,144", 0x54010080L, 0x200L /*WS_EX_CLIENTEDGE*/, ""},
      {"picture", "-8,168,720,408", 0x54000000L, 0, ""},
  };
  ASSERT_EQ(r.children.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(r.children[i]["rect"], expected[i].rect);
    EXPECT_EQ(r.children[i].Hex("style"), expected[i].style);
    EXPECT_EQ(r.children[i].Hex("exstyle"), expected[i].exstyle);
    EXPECT_EQ(r.children[i]["text"], expected[i].text);
  }
  EXPECT_EQ(r.children[1]["class"], "Button");
  EXPECT_EQ(r.children[3]["class"], "Edit");

  Xdotool({"key", "Escape"});
  EXPECT_EQ(ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, VarneloExePlacementTest,
                         ::testing::Values(Screen{1920, 1080}, Screen{1366, 768}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

TEST_F(VarneloExeTest, TypingReachesTheFieldAndTabSpaceOpensTheModalQueryBox) {
  StartDisplay(1920, 1080);
  Start(kVarnelo);
  ASSERT_TRUE(ReportOn("Varnelo").found);

  Xdotool({"type", "--delay", "30", "B12345 x"});
  Report r = ReportOn("Varnelo");
  ASSERT_EQ(r.children.size(), 5u);
  EXPECT_EQ(r.children[3]["text"], "B12345 x");

  Xdotool({"key", "--delay", "50", "Tab", "space"});
  const Report box = ReportOn("详情");
  ASSERT_TRUE(box.found) << "no box titled 详情 appeared";
  EXPECT_EQ(box.window["owner"], "0");
  EXPECT_EQ(box.window["active"], "1");
  std::string message;
  int buttons = 0;
  for (const Line& child : box.children) {
    if (child["class"] == "Static" && !child["text"].empty()) message = child["text"];
    if (child["class"] == "Button") ++buttons;
  }
  EXPECT_EQ(message, "详情咨询\\r\\nQQ:" + kContact);
  EXPECT_EQ(buttons, 1);
  r = ReportOn("Varnelo");
  EXPECT_EQ(r.window["enabled"], "0") << "the task-modal box leaves the main window enabled";

  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitGone("详情")) << "Return did not dismiss the box";
  r = ReportOn("Varnelo");
  EXPECT_EQ(r.window["enabled"], "1");
  EXPECT_EQ(r.window["active"], "1");
  EXPECT_EQ(r.children[3]["text"], "B12345 x") << "the field keeps its text";

  Xdotool({"key", "Escape"});
  EXPECT_EQ(ExitCode(), 0);
}

// What a screen reader reads through oleacc. The runtime's own windows (the banner, the
// caption, the picture box) and the field answer WM_GETOBJECT with the standard object wrapped
// to give their role, name and description, which Wine's oleacc carries to the reader as
// Windows' does; Wine's annotation service, the other way the runtime says the same, does
// nothing. The system's own controls are Wine's to describe, and Wine does less than Windows
// (each difference is listed in the README): no object for a frame (its role cannot be read,
// where Windows says window, 9), and no proxy for a button or a static text, which are plain
// client objects (10) without a default action, where Windows gives a push button (43) that
// "Press" clicks and static text (41).
TEST_F(VarneloExeTest, AScreenReaderReadsTheControlsThroughOleacc) {
  StartDisplay(1920, 1080);
  Start(kVarnelo);
  ASSERT_TRUE(ReportOn("Varnelo").found);

  struct Expected {
    std::string kind;
    std::string cls;
    std::string role;
    std::string name;
    std::string description;
  };
  const std::vector<Expected> main_window = {
      {"window", "VarneloForm", "-1", "-", "-"},  // Windows: 9, "Varnelo"
      {"client", "VarneloForm", "10", "Varnelo", "-"},
      {"child", "VarneloTransLabel", "41", "Varnelo\\sQQ:" + kContact, "-"},
      {"child", "Button", "10", "查询", "-"},  // Windows: 43, default action "Press"
      {"child", "VarneloLabel", "41", "车牌号码", "-"},
      {"child", "Edit", "42", "车牌号码", "-"},  // named by its caption
      {"child", "VarneloPicBox", "40", "-", "车辆登记信息样例，所有内容均以星号遮盖"},
  };
  const std::vector<Line> lines = AccessibleReport("Varnelo", "Button");
  ASSERT_EQ(lines.size(), main_window.size() + 1) << "one line per object, then the press";
  for (std::size_t i = 0; i < main_window.size(); ++i) {
    const Expected& want = main_window[i];
    SCOPED_TRACE(want.cls);
    EXPECT_EQ(lines[i].kind, want.kind);
    EXPECT_EQ(lines[i]["class"], want.cls);
    EXPECT_EQ(lines[i]["role"], want.role);
    EXPECT_EQ(lines[i]["name"], want.name);
    EXPECT_EQ(lines[i]["description"], want.description);
    EXPECT_EQ(lines[i]["failed"], "") << "oleacc gave no object";
  }
  // Wine: E_NOTIMPL for the button's client object, so the press opens nothing.
  EXPECT_EQ(lines.back().kind, "pressed");
  EXPECT_EQ(lines.back()["hr"], "0x80004001");
  EXPECT_FALSE(ReportOn("详情", 1000).found);

  // The box, opened from the keyboard: its title and message as the reader reads them.
  Xdotool({"key", "--delay", "50", "Tab", "space"});
  ASSERT_TRUE(ReportOn("详情").found);
  const std::vector<Line> box = AccessibleReport("详情");
  std::vector<std::string> names;
  for (const Line& line : box) names.push_back(line.kind + " " + line["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"window -", "client 详情", "child -", "child 确定",
                                             "child 详情咨询\\r\\nQQ:" + kContact}));
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitGone("详情"));
  Xdotool({"key", "Escape"});
  EXPECT_EQ(ExitCode(), 0);
}

// The ways of closing the window end the process with 0, CleanUp having run once.
class VarneloExeCloseTest : public VarneloExeTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(VarneloExeCloseTest, EndsWithZeroAfterCleanUpOnce) {
  StartDisplay(1920, 1080);
  Start(kObserved);
  ASSERT_TRUE(ReportOn("Varnelo").found);
  Xdotool({"key", GetParam()});
  EXPECT_EQ(ExitCode(), 0);
  const std::string& out = tool_->result().output;
  size_t cleanups = 0;
  for (size_t at = out.find("cleanup-called"); at != std::string::npos;
       at = out.find("cleanup-called", at + 1)) {
    ++cleanups;
  }
  EXPECT_EQ(cleanups, 1u) << out;
  EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Keys, VarneloExeCloseTest, ::testing::Values("Escape", "alt+F4"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "Escape" ? "Escape" : "AltF4";
                         });

TEST_F(VarneloExeTest, ADamagedFormDescriptionGivesTheFatalBoxAndMinusOneWithoutCleanUp) {
  StartDisplay(1920, 1080);
  Start(kObserved, {"DAMAGED_FORM"});
  const Report box = ReportOn("Varnelo");
  ASSERT_TRUE(box.found) << "no error box appeared";
  EXPECT_EQ(box.window["class"], "#32770") << "the fatal error is a message box";
  std::string message;
  for (const Line& child : box.children) {
    if (child["class"] == "Static" && !child["text"].empty()) message = child["text"];
  }
  EXPECT_EQ(message.rfind("Varnelo cannot start: the form description has no window 0x52010001", 0),
            0u)
      << message;
  Xdotool({"key", "Return"});
  EXPECT_EQ(ExitCode(), 255);  // -1, as a POSIX parent sees it
  const std::string& out = tool_->result().output;
  EXPECT_NE(out.find("fatal"), std::string::npos) << out;
  EXPECT_EQ(out.find("cleanup-called"), std::string::npos) << out;
}

// The system wraps the fatal box's text so that the box stands wholly on a small screen too.
class VarneloExeSmallScreenTest : public VarneloExeTest,
                                  public ::testing::WithParamInterface<Screen> {};

TEST_P(VarneloExeSmallScreenTest, TheFatalBoxFitsTheScreen) {
  const Screen screen = GetParam();
  StartDisplay(screen.width, screen.height);
  Start(kObserved, {"DAMAGED_FORM"});
  const Report box = ReportOn("Varnelo");
  ASSERT_TRUE(box.found) << "no error box appeared";
  int left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(box.window["rect"].c_str(), "%d,%d,%d,%d", &left, &top, &right, &bottom),
            4);
  EXPECT_GE(left, 0);
  EXPECT_GE(top, 0);
  EXPECT_LE(right, screen.width);
  EXPECT_LE(bottom, screen.height);
  RecordProperty("fatal box", box.window["rect"]);
  Xdotool({"key", "Return"});
  EXPECT_EQ(ExitCode(), 255);
}

INSTANTIATE_TEST_SUITE_P(Screens, VarneloExeSmallScreenTest,
                         ::testing::Values(Screen{800, 600}, Screen{640, 480}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

TEST_F(VarneloExeTest, ADamagedPictureLeavesTheBoxInItsBackgroundAndTheToolRuns) {
  StartDisplay(1920, 1080);
  Start(kObserved, {"DAMAGED_PICTURE_FORM"});
  const Report r = ReportOn("Varnelo");
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.window["class"], "VarneloForm") << "the main window, not an error box";
  int origin_x = 0;
  int origin_y = 0;
  ASSERT_EQ(std::sscanf(r.window["origin"].c_str(), "%d,%d", &origin_x, &origin_y), 2);
  const std::uint32_t face = static_cast<std::uint32_t>(r.metrics.Hex("btnface"));
  const host::Image screen = Screenshot();
  int others = 0;
  for (int y = 168; y < 168 + 200; y += 7) {
    for (int x = 0; x < 718; x += 7) {
      others += screen.ColorRefAt(origin_x + x, origin_y + y) != face;
    }
  }
  EXPECT_EQ(others, 0) << "the picture box shows something other than its background";
  Xdotool({"key", "Escape"});
  EXPECT_EQ(ExitCode(), 0);
  EXPECT_NE(tool_->result().output.find("cleanup-called"), std::string::npos);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(VarneloExeTest, ThePictureIsTheDecodedJpegAndTheBackgroundIsButtonFace) {
  StartDisplay(1920, 1080);
  Start(kVarnelo);
  const Report r = ReportOn("Varnelo");
  ASSERT_TRUE(r.found);
  const auto decoded = varnelo::picture::Decode(ReadFile(VARNELO_SAMPLE_PICTURE));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  const varnelo::picture::Picture& picture = decoded.picture;

  int origin_x = 0;
  int origin_y = 0;
  ASSERT_EQ(std::sscanf(r.window["origin"].c_str(), "%d,%d", &origin_x, &origin_y), 2);
  int client_w = 0;
  int client_h = 0;
  ASSERT_EQ(std::sscanf(r.window["client"].c_str(), "%d,%d", &client_w, &client_h), 2);
  const host::Image screen = Screenshot();

  // The box is at client (-8, 168) with the picture at its top-left; the client area cuts it.
  int mismatches = 0;
  for (int y = 168; y < std::min(client_h, 168 + picture.height); ++y) {
    for (int x = 0; x < std::min(client_w, picture.width - 8); ++x) {
      const std::uint8_t* p = &picture.pixels[static_cast<size_t>(y - 168) * picture.stride +
                                              static_cast<size_t>(x + 8) * 3];
      const std::uint32_t want = p[2] | (p[1] << 8) | (p[0] << 16);
      const std::uint32_t got = screen.ColorRefAt(origin_x + x, origin_y + y);
      if (got != want && mismatches++ < 3) {
        ADD_FAILURE() << "client pixel (" << x << ", " << y << ") is " << std::hex << got
                      << ", the picture's is " << want;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);

  const std::uint32_t face = static_cast<std::uint32_t>(r.metrics.Hex("btnface"));
  struct Spot {
    int x, y;
    const char* where;
  };
  const Spot spots[] = {{4, 4, "above the banner's text"},
                        {300, 160, "between the row and the picture"},
                        {719, 200, "the box's strip right of the picture"}};
  for (const Spot& s : spots) {
    EXPECT_EQ(screen.ColorRefAt(origin_x + s.x, origin_y + s.y), face) << s.where;
  }
  Xdotool({"key", "Escape"});
  EXPECT_EQ(ExitCode(), 0);
}

// The systems of users outside mainland China: the tool's texts are GBK, converted for the
// system with code page 936 whatever its own, so it starts, shows and types Chinese on each.
struct CodePage {
  const char* locale;
  int acp;  // what GetACP() gives there
};
void PrintTo(const CodePage& c, std::ostream* os) { *os << c.locale; }

class VarneloExeCodePageTest : public VarneloExeTest,
                               public ::testing::WithParamInterface<CodePage> {};

TEST_P(VarneloExeCodePageTest, StartsShowsTheChineseTextsTypesChineseAndOpensTheBox) {
  const xvfb::ScopedEnv locale("VARNELO_WINE_LOCALE", GetParam().locale);
  StartDisplay(1920, 1080);
  BindKeys({"U4EAC", "U6CAA"});  // 京, 沪
  Start(kVarnelo);
  Report r = ReportOn("Varnelo");
  ASSERT_TRUE(r.found) << "no window titled Varnelo appeared";
  EXPECT_EQ(r.metrics.Int("acp"), GetParam().acp) << "Wine's code page did not follow the locale";
  ASSERT_EQ(r.window["class"], "VarneloForm") << "not the main window: a fatal box?";
  ASSERT_EQ(r.children.size(), 5u);
  EXPECT_EQ(r.children[0]["text"], "Varnelo QQ:" + kContact);
  EXPECT_EQ(r.children[1]["text"], "查询");
  EXPECT_EQ(r.children[2]["text"], "车牌号码");

  ASSERT_TRUE(WaitForKeyboard("Varnelo")) << "the window never got the keyboard";
  Xdotool({"type", "--delay", "60", "京A沪"});
  r = ReportOn("Varnelo");
  ASSERT_EQ(r.children.size(), 5u);
  EXPECT_EQ(r.children[3]["text"], "京A沪");
  Xdotool({"key", "--delay", "50", "Home", "shift+End", "ctrl+c"});
  EXPECT_EQ(Clipboard(), "京A沪") << "the copy is not the typed text";

  Xdotool({"key", "--delay", "50", "Tab", "space"});
  const Report box = ReportOn("详情");
  ASSERT_TRUE(box.found) << "no box titled 详情 appeared";
  EXPECT_EQ(NetWmName("详情"), "详情");
  std::string message;
  for (const Line& child : box.children) {
    if (child["class"] == "Static" && !child["text"].empty()) message = child["text"];
  }
  EXPECT_EQ(message, "详情咨询\\r\\nQQ:" + kContact);
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitGone("详情")) << "Return did not dismiss the box";
  EXPECT_EQ(ReportOn("Varnelo").window["enabled"], "1");

  Xdotool({"key", "Escape"});
  EXPECT_EQ(ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Locales, VarneloExeCodePageTest,
                         ::testing::Values(CodePage{"en_US.UTF-8", 1252},
                                           CodePage{"zh_TW.UTF-8", 950},
                                           CodePage{"ja_JP.UTF-8", 932},
                                           CodePage{"zh_CN.UTF-8", 936}),
                         [](const ::testing::TestParamInfo<CodePage>& info) {
                           std::string name = info.param.locale;
                           return name.substr(0, name.find('.')).erase(2, 1);
                         });

// A rectangle of the main window's client area.
struct Area {
  int left, top, right, bottom;
};

// The ink within an area of the main window's client area: how much darker than the
// background its pixels are, summed (antialiased edges count for what they cover).
long InkIn(const host::Image& screen, int origin_x, int origin_y, const Area& r,
           std::uint32_t background) {
  auto level = [](std::uint32_t c) {
    return static_cast<long>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF));
  };
  long ink = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      ink += std::max(0L, level(background) - level(screen.ColorRefAt(origin_x + x, origin_y + y)));
    }
  }
  return ink / 3;
}

TEST_F(VarneloExeTest, AnEnglishSystemDrawsTheChineseTextsAsAChineseSystemDoes) {
  // Where the caption's and the button's letters stand, inside their frames, and the banner.
  struct Place {
    const char* what;
    Area rect;
  };
  const Place places[] = {{"the caption 车牌号码", {8, 112, 112, 152}},
                          {"the button's 查询", {540, 116, 676, 140}},
                          {"the banner", {40, 8, 722, 104}}};
  std::map<std::string, long> ink[2];
  const char* locales[] = {"zh_CN.UTF-8", "en_US.UTF-8"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(locales[i]);
    const xvfb::ScopedEnv locale("VARNELO_WINE_LOCALE", locales[i]);
    if (i == 0) StartDisplay(1920, 1080);
    Start(kVarnelo);
    const Report r = ReportOn("Varnelo");
    ASSERT_TRUE(r.found);
    int origin_x = 0;
    int origin_y = 0;
    ASSERT_EQ(std::sscanf(r.window["origin"].c_str(), "%d,%d", &origin_x, &origin_y), 2);
    const std::uint32_t face = static_cast<std::uint32_t>(r.metrics.Hex("btnface"));
    // The window is shown before it is painted: read until every place has ink and two
    // screenshots agree. The field's blinking caret lies outside these places.
    auto painted = [&] {
      for (const Place& p : places) {
        if (ink[i][p.what] == 0) return false;
      }
      return true;
    };
    std::map<std::string, long> before;
    for (int tries = 0; tries < 50 && !(painted() && ink[i] == before); ++tries) {
      before = std::exchange(ink[i], {});
      const host::Image screen = Screenshot();
      for (const Place& p : places) {
        ink[i][p.what] = InkIn(screen, origin_x, origin_y, p.rect, face);
      }
      std::this_thread::sleep_for(200ms);
    }
    Xdotool({"key", "Escape"});
    ASSERT_EQ(ExitCode(), 0);
  }
  // The faces may differ (the controls' is the system's), but a missing glyph's box or a '?'
  // has far less ink than a Chinese character.
  for (const Place& p : places) {
    SCOPED_TRACE(p.what);
    EXPECT_GT(ink[0][p.what], 0) << "the Chinese system draws nothing there";
    EXPECT_GE(ink[1][p.what] * 4, ink[0][p.what] * 3)
        << "English system: ink " << ink[1][p.what] << ", Chinese: " << ink[0][p.what];
    RecordProperty(std::string("ink ") + p.what,
                   std::to_string(ink[1][p.what]) + " vs " + std::to_string(ink[0][p.what]));
  }
}

// A system at another DPI (the prefix's LogPixels, in a prefix of these tests' own): the
// per-monitor-aware varnelo.exe lays its window out at that DPI, as our platform does.
class VarneloExeScaledTest : public VarneloExeTest, public ::testing::WithParamInterface<int> {
 protected:
  VarneloExeScaledTest() { wine_dir_ = VARNELO_WINE_SCALED_DIR; }

  // A display of this size with the prefix's session at dpi: the DPI is set, then the session
  // started again, since Wine's desktop keeps the DPI it started with for its monitors.
  void StartDisplayAtDpi(int width, int height, int dpi) {
    StartDisplay(width, height);
    if (HasFatalFailure()) return;
    ASSERT_EQ(xvfb::Run({kWineRun, wine_dir_, "reg", "add", "HKCU\\Control Panel\\Desktop", "/v",
                         "LogPixels", "/t", "REG_DWORD", "/d", std::to_string(dpi), "/f"},
                        "", 60s)
                  .exit_code,
              0)
        << "cannot set the prefix's LogPixels";
    ASSERT_EQ(xvfb::Run({kWineRun, wine_dir_, "--stop-server"}, "", 60s).exit_code, 0);
    ASSERT_EQ(xvfb::Run({kWineRun, wine_dir_, "--start-server"}, "", 120s).exit_code, 0)
        << "the wineserver did not start again";
  }
};

// What our platform does with the tool at dpi on a screen of this size: the window's outer
// and client sizes and each control's rectangle (in the client area), by control id.
struct OurLayout {
  SIZE outer{};
  SIZE client{};
  std::map<long, RECT> controls;
};

OurLayout OursAt(int dpi, int width, int height) {
  host::HeadlessHost host(width, height);
  host.SetDpi(dpi);
  OurLayout layout;
  tool_test::Script()
      .Then([&](host::HeadlessHost&) {
        HWND main = tool_test::MainWindow();
        RECT r;
        GetWindowRect(main, &r);
        layout.outer = SIZE{r.right - r.left, r.bottom - r.top};
        GetClientRect(main, &r);
        layout.client = SIZE{r.right, r.bottom};
        for (HWND c = GetWindow(main, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
          layout.controls[GetDlgCtrlID(c)] = tool_test::InParent(c);
        }
      })
      .Install(host);
  varnelo::RunToolHeadless(host);
  return layout;
}

TEST_P(VarneloExeScaledTest, LaysTheWindowOutAsOurPlatformDoesAndOpensTheBoxAtTheDpi) {
  const int dpi = GetParam();
  const OurLayout ours = OursAt(dpi, 1920, 1080);
  ASSERT_EQ(ours.controls.size(), 5u);
  StartDisplayAtDpi(1920, 1080, dpi);
  Start(kVarnelo);
  const Report r = ReportOn("Varnelo");
  ASSERT_TRUE(r.found) << "no window titled Varnelo appeared";
  ASSERT_EQ(r.metrics.Int("dpi"), dpi) << "the prefix's LogPixels did not take";
  EXPECT_EQ(r.window.Int("dpi"), dpi);

  // Each control at the same rectangle as ours: the form's, scaled with MulDiv.
  ASSERT_EQ(r.children.size(), 5u);
  for (const Line& child : r.children) {
    SCOPED_TRACE(child["class"]);
    const auto it = ours.controls.find(child.Int("id"));
    ASSERT_NE(it, ours.controls.end()) << "a control our platform does not have";
    const RECT& want = it->second;
    EXPECT_EQ(child["rect"], RectOf(want.left, want.top, want.right, want.bottom));
  }
  // The window: the client area the form's outer size leaves inside the system's 96-DPI
  // frame, scaled, inside the frame of the DPI, and centred. Frames agree, captions follow
  // Wine's font (20 at 96 DPI against the classic 19), so the heights differ by that alone.
  const int frame = r.metrics.Int("cxfixedframe");
  const int caption = r.metrics.Int("cycaption");
  const int client_height = MulDiv(413 - r.metrics.Int("cycaption96") - 2 * frame, dpi, 96);
  const int outer_width = ours.outer.cx;
  const int outer_height = client_height + caption + 2 * frame;
  EXPECT_EQ(r.window["client"],
            std::to_string(ours.client.cx) + "," + std::to_string(client_height));
  const int x = (1920 - outer_width) / 2;
  const int y = (1080 - outer_height) / 2;
  EXPECT_EQ(r.window["rect"], RectOf(x, y, x + outer_width, y + outer_height));

  // The picture scaled with the system's halftone filter: close to ours (the filters are
  // each system's own) and far from the picture left at its 96-DPI size. How far it is from
  // whole pixels is recorded only: at 2x Wine's filter comes within a level of them.
  const auto decoded = varnelo::picture::Decode(ReadFile(VARNELO_SAMPLE_PICTURE));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  const varnelo::picture::Picture& pic = decoded.picture;
  std::vector<std::uint32_t> natural(static_cast<size_t>(pic.width) * pic.height);
  for (int py = 0; py < pic.height; ++py) {
    for (int px = 0; px < pic.width; ++px) {
      const std::uint8_t* p =
          &pic.pixels[static_cast<size_t>(py) * pic.stride + static_cast<size_t>(px) * 3];
      natural[static_cast<size_t>(py) * pic.width + px] =
          static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
  }
  const int width = MulDiv(pic.width, dpi, 96);
  const int height = MulDiv(pic.height, dpi, 96);
  const std::vector<std::uint32_t> smooth =
      test_support::HalftoneScaled(natural, pic.width, pic.height, width, height);
  int origin_x = 0;
  int origin_y = 0;
  ASSERT_EQ(std::sscanf(r.window["origin"].c_str(), "%d,%d", &origin_x, &origin_y), 2);
  const RECT box = ours.controls.at(0x16010038);
  // The window is shown before it is painted: the screenshot whose picture is closest.
  double to_smooth = 1e9;
  double to_whole = 0;
  double to_unscaled = 0;
  for (int tries = 0; tries < 20 && to_smooth > 8; ++tries) {
    std::this_thread::sleep_for(200ms);
    const host::Image screen = Screenshot();
    double sums[3] = {0, 0, 0};
    long count = 0;
    long unscaled_count = 0;
    const auto channel_difference = [](std::uint32_t a, COLORREF b) {
      return std::abs(static_cast<int>(a >> 16 & 0xFF) - static_cast<int>(GetRValue(b))) +
             std::abs(static_cast<int>(a >> 8 & 0xFF) - static_cast<int>(GetGValue(b))) +
             std::abs(static_cast<int>(a & 0xFF) - static_cast<int>(GetBValue(b)));
    };
    // The middle of the picture, well inside the client area.
    for (int py = height / 4; py < height / 2; ++py) {
      for (int px = width / 4; px < width * 3 / 4; ++px) {
        const COLORREF got = screen.ColorRefAt(origin_x + box.left + px, origin_y + box.top + py);
        sums[0] += channel_difference(smooth[static_cast<size_t>(py) * width + px], got);
        sums[1] += channel_difference(
            natural[static_cast<size_t>(py * 96 / dpi) * pic.width + px * 96 / dpi], got);
        if (px < pic.width && py < pic.height) {
          sums[2] += channel_difference(natural[static_cast<size_t>(py) * pic.width + px], got);
          ++unscaled_count;
        }
        ++count;
      }
    }
    to_smooth = sums[0] / (3.0 * count);
    to_whole = sums[1] / (3.0 * count);
    to_unscaled = sums[2] / (3.0 * static_cast<double>(std::max(1L, unscaled_count)));
  }
  RecordProperty("mean difference to our halftone picture", std::to_string(to_smooth));
  RecordProperty("mean difference to whole pixels", std::to_string(to_whole));
  RecordProperty("mean difference to the unscaled picture", std::to_string(to_unscaled));
  EXPECT_LT(to_smooth, 8.0);
  EXPECT_GT(to_unscaled, 4 * to_smooth);

  // The Query box opens, at the DPI, with its text and one button.
  Xdotool({"key", "--delay", "50", "Tab", "space"});
  const Report boxed = ReportOn("详情");
  ASSERT_TRUE(boxed.found) << "no box titled 详情 appeared";
  EXPECT_EQ(boxed.window.Int("dpi"), dpi);
  std::string message;
  int buttons = 0;
  for (const Line& child : boxed.children) {
    if (child["class"] == "Static" && !child["text"].empty()) message = child["text"];
    if (child["class"] == "Button") ++buttons;
  }
  EXPECT_EQ(message, "详情咨询\\r\\nQQ:" + kContact);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(ReportOn("Varnelo").window["enabled"], "0");
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitGone("详情")) << "Return did not dismiss the box";
  Xdotool({"key", "Escape"});
  EXPECT_EQ(ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dpis, VarneloExeScaledTest, ::testing::Values(144, 192),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "dpi";
                         });

}  // namespace
