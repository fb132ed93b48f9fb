// The tool's process behaviour, in child processes (tool_child): the exit code and the
// clean-up routine after each way of closing the window, the fatal start-up error for a table
// of damaged form descriptions, and the message loop without a window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win32/win32.h"

// Declared outside the unnamed namespace, since inside it the name would get internal linkage and
// not refer to the C library's variable. RunChild passes it on so that the child inherits the
// environment.
extern char** environ;

namespace {

using ::testing::HasSubstr;

// The initial exit code lies outside 0 to 255, so a failed pipe, a failed spawn or a child ended
// by a signal cannot pass for a real exit code.
struct ChildResult {
  int exit_code = -1000;  // as a POSIX parent sees it: 0..255
  std::vector<std::string> lines;

  // Compares whole lines, whereas Has and Line accept any line that begins with the given text.
  int Count(const std::string& line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  bool Has(const std::string& prefix) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
  // Returns the first match, or an empty string if there is none.
  std::string Line(const std::string& prefix) const {
    for (const auto& l : lines) {
      if (l.rfind(prefix, 0) == 0) return l;
    }
    return "";
  }
  std::string All() const {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
  }
};

// Runs the child with its standard output on a pipe, reads until the output ends, then collects
// the exit status.
ChildResult RunChild(const std::vector<std::string>& args) {
  ChildResult result;
  int out[2];
  if (pipe(out) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> argv_strings = {TOOL_CHILD_PATH};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  // These pointers refer into argv_strings, which must not change until the spawn is done. The
  // list has to end with a null pointer.
  std::vector<char*> argv;
  argv.reserve(argv_strings.size() + 1);
  for (auto& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, TOOL_CHILD_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading; while it is open, read never reports the
  // end of the output.
  close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  // Checked only after both pipe ends are closed, so this return leaks no descriptor.
  if (spawned != 0) return result;
  int status = 0;
  // Waiting comes after reading: a child that filled the pipe would block, and waiting for it
  // first would never finish.
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
  return result;
}

class Closing : public ::testing::TestWithParam<const char*> {};

// The parameter names the way of closing and is passed to the child as its only argument.
TEST_P(Closing, EndsWithExitCodeZeroAfterCleanUpRanOnce) {
  ChildResult r = RunChild({GetParam()});
  EXPECT_EQ(r.exit_code, 0) << r.All();
  EXPECT_TRUE(r.Has("quit-posted")) << "the window did not close:\n" << r.All();
  EXPECT_FALSE(r.Has("still-open")) << r.All();
  EXPECT_EQ(r.Count("cleanup-called"), 1) << r.All();
  EXPECT_EQ(r.Count("exit 0"), 1) << r.All();
  // Start-up and shutdown in their order.
  const std::vector<std::string> order = {
      "prepared",       "cleanup-registered", "window-loaded 0x52010001",
      "loop-started",   "quit-posted",        "loop-ended",
      "cleanup-called", "shut-down",          "exit 0"};
  // Keeps just the milestone lines, in the order they were printed. Other output is ignored, but a
  // missing, repeated or misplaced milestone makes the lists differ.
  std::vector<std::string> seen;
  for (const auto& l : r.lines) {
    if (std::find(order.begin(), order.end(), l) != order.end()) seen.push_back(l);
  }
  EXPECT_EQ(seen, order);
}

INSTANTIATE_TEST_SUITE_P(FourWays, Closing,
                         ::testing::Values("close-box", "system-menu", "alt-f4", "escape"));

TEST(MessageLoop, ReturnsAtOnceWithoutAWindow) {
  ChildResult r = RunChild({"no-window"});
  EXPECT_EQ(r.exit_code, 0) << r.All();
  EXPECT_TRUE(r.Has("loop-ended")) << r.All();
  EXPECT_FALSE(r.Has("quit-posted")) << r.All();
  EXPECT_EQ(r.Count("cleanup-called"), 1) << r.All();
}

TEST(MessageLoop, AWindowDestroyedBeforeTheLoopPostsNoQuit) {
  ChildResult r = RunChild({"destroyed-before-loop"});
  EXPECT_EQ(r.exit_code, 0) << r.All();
  EXPECT_FALSE(r.Has("quit-posted")) << r.All();
  EXPECT_TRUE(r.Has("loop-ended")) << r.All();
  EXPECT_EQ(r.Count("cleanup-called"), 1) << r.All();
}

// Resource data has no terminating zero, so the string is built with the resource's size. If the
// resource is missing, the result is empty and the search for the text to damage fails the test.
std::string EmbeddedForm() {
  HRSRC res = FindResourceA(nullptr, "MAIN_WINDOW", RT_RCDATA);
  if (res == nullptr) return "";
  return std::string(static_cast<const char*>(LockResource(LoadResource(nullptr, res))),
                     SizeofResource(nullptr, res));
}

// One edit of the form: the first occurrence of `find` becomes `replace`, and an empty `replace`
// deletes it.
struct Damage {
  const char* what;
  std::string find;
  std::string replace;
  std::string box_holds;  // a piece of the box's text that points at the damage
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

class DamagedForm : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedForm, GivesTheFatalBoxAndExitCodeMinusOneWithoutCleanUp) {
  const Damage& d = GetParam();
  std::string form = EmbeddedForm();
  size_t at = form.find(d.find);
  ASSERT_NE(at, std::string::npos) << d.find;
  form.replace(at, d.find.size(), d.replace);
  const std::string path = ::testing::TempDir() + "damaged_form_" +
                           std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                           std::to_string(getpid()) + ".toml";
  std::ofstream(path, std::ios::binary) << form;

  ChildResult r = RunChild({"fatal", path});
  std::remove(path.c_str());
  EXPECT_EQ(r.exit_code, 255) << "exit code -1 as a POSIX parent sees it\n" << r.All();
  EXPECT_TRUE(r.Has("box-open")) << r.All();
  EXPECT_EQ(r.Line("box-icon"), "box-icon error") << r.All();
  std::string box = r.Line("box ");
  EXPECT_THAT(box, HasSubstr("Varnelo cannot start")) << r.All();
  EXPECT_THAT(box, HasSubstr(d.box_holds));
  EXPECT_THAT(box, HasSubstr("\xE7\xA1\xAE\xE5\xAE\x9A"));  // the OK button, 确定
  EXPECT_FALSE(r.Has("cleanup-called")) << r.All();
  EXPECT_FALSE(r.Has("loop-started")) << r.All();
  EXPECT_FALSE(r.Has("exit ")) << "the start routine got control back\n" << r.All();
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedForm,
    ::testing::Values(Damage{"unreadable TOML", "[[window]]", "[[window]", "line 12, column"},
                      Damage{"no window MainWindowId", "id = 0x52010001", "id = 0x52010002",
                             "has no window 0x52010001 (MainWindowId)"},
                      Damage{"an unknown kind", "kind = \"EditBox\"", "kind = \"TextBox\"",
                             "\"TextBox\" is unknown"},
                      Damage{"a missing setting", "Height = 413\n", "", "`Height` is missing"},
                      Damage{"a handler the tool does not have", "\"OnQueryClick\"", "\"OnClick\"",
                             "\"OnClick\", which the program does not have"},
                      Damage{"a picture the program does not hold", "Picture = \"SAMPLE_RECORD\"",
                             "Picture = \"NO_SUCH_PICTURE\"",
                             "\"NO_SUCH_PICTURE\" named by `Picture` does not exist"}));

}  // namespace
