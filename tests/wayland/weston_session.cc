// weston on a private socket, its seat module's commands, and its screenshooter.

#include "weston_session.h"

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace wayland_test {
namespace {

using namespace std::chrono_literals;

// The socket name is the same in each session; what keeps two sessions apart is the runtime folder
// it is made in, since StartOnce makes a new one each time.
constexpr const char* kSocket = "varnelo-test";

// The evdev code of an unshifted key of the US layout weston gives the seat; 0 for others.
int KeyOf(char c) {
  // Each string lists neighbouring keys in the order of their codes, so a key's code is the row's
  // first code plus its index. '0' stands at index 9 of the digit row: KEY_1 is 2, and 2 + 9 gives
  // 11, which is KEY_0.
  static const struct {
    const char* keys;
    int first;
  } kRows[] = {
      {"1234567890", KEY_1}, {"qwertyuiop", KEY_Q}, {"asdfghjkl", KEY_A}, {"zxcvbnm", KEY_Z}};
  for (const auto& row : kRows) {
    if (const char* at = std::strchr(row.keys, c))
      return row.first + static_cast<int>(at - row.keys);
  }
  return c == ' ' ? KEY_SPACE : 0;
}

}  // namespace

WestonSession::~WestonSession() {
  Thaw();           // a stopped compositor cannot take its SIGTERM
  weston_.reset();  // SIGTERM, then SIGKILL if it lingers
  if (commands_ >= 0) close(commands_);
  // Newest first, because a repeated start saves the same variables again, the later entries
  // holding values an earlier attempt had set. Undoing them backwards ends on the values from
  // before the session.
  for (auto it = saved_env_.rbegin(); it != saved_env_.rend(); ++it) {
    // A null entry means the variable did not exist, which differs from one that was set to an
    // empty string.
    if (it->second) {
      setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      unsetenv(it->first.c_str());
    }
  }
  if (!folder_.empty()) {
    // The overload with an error code does not throw on a file system error, which a destructor
    // must not let out.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

// Gives the reason a session cannot run here, or an empty string when the module and both programs
// are there.
std::string WestonSession::Unavailable() {
  if (std::string(VARNELO_TEST_SEAT_MODULE).empty()) {
    return "the tests' seat module for weston was not built: libweston-10-dev is not installed "
           "(make test installs it)";
  }
  if (!xvfb::OnPath("weston")) return "weston is not installed (make test installs it)";
  if (!xvfb::OnPath("weston-screenshooter")) {
    return "weston-screenshooter is not installed (make test installs weston)";
  }
  return "";
}

void WestonSession::SetEnv(const char* name, const char* value) {
  // The old value is copied before the variable changes, since the pointer getenv returns may not
  // outlive a setenv or unsetenv.
  const char* old = std::getenv(name);
  saved_env_.emplace_back(name, old != nullptr ? std::make_unique<std::string>(old) : nullptr);
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

// Makes up to three attempts and clears away what each failed one left. A start that succeeds
// after a failed one leaves that attempt's message in error, so callers must go by the return
// value.
bool WestonSession::Start(int width, int height, std::string* error, Options options) {
  // weston's desktop-shell client has been seen to crash as it starts, on a loaded machine,
  // and weston quits with it: such a start is made again.
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    if (StartOnce(width, height, error, options)) return true;
    // Asked before the reset below, which drops the process and with it the answer.
    const bool quit = weston_ != nullptr && weston_->Finished();
    weston_.reset();
    if (commands_ >= 0) close(commands_);
    commands_ = -1;
    // The offset counts into the output of the process just dropped; the next one starts from an
    // empty output.
    read_to_ = 0;
    if (!folder_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
      folder_.clear();
    }
    // Only a weston that quit by itself is worth another go. A folder that cannot be made, or a
    // weston still running after its time is up, ends the start at once.
    if (!quit || attempt == kAttempts) return false;
  }
}

bool WestonSession::StartOnce(int width, int height, std::string* error, const Options& options) {
  // A writable array rather than a pointer to a literal, because mkdtemp writes the name it chose
  // over the X's.
  char folder[] = "/tmp/varnelo-weston-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    *error = std::string("cannot make a folder for the session: ") + std::strerror(errno);
    return false;
  }
  // Recorded before anything else can fail, so that Start or the destructor removes the folder
  // even when it is half prepared.
  folder_ = folder;
  const std::string runtime = folder_ + "/runtime";
  fifo_ = folder_ + "/seat-commands";
  // The XDG rules want the runtime folder open to its owner alone, hence 0700. The FIFO has to
  // exist before weston starts, as its path is handed over on the command line.
  if (mkdir(runtime.c_str(), 0700) != 0 || mkfifo(fifo_.c_str(), 0600) != 0 ||
      mkdir((folder_ + "/shots").c_str(), 0700) != 0) {
    *error = std::string("cannot prepare the session's folder: ") + std::strerror(errno);
    return false;
  }
  // Set in the test's own environment, so weston and the clients started later inherit it. Without
  // DISPLAY they cannot find an X server through it; the other two variables lead them to this
  // session's socket.
  SetEnv("DISPLAY", nullptr);
  SetEnv("XDG_RUNTIME_DIR", runtime.c_str());
  SetEnv("WAYLAND_DISPLAY", kSocket);
  std::vector<std::string> argv = {
      "weston", "--backend=headless-backend.so", "--use-pixman", "--width=" + std::to_string(width),
      "--height=" + std::to_string(height), "--scale=" + std::to_string(options.scale),
      std::string("--socket=") + kSocket, "--idle-time=0", "--no-config",
      // The screenshooter's protocol is offered to every client only with --debug.
      "--debug", "--log=" + folder_ + "/weston.log"};
  if (options.seat) {
    argv.push_back(std::string("--modules=") + VARNELO_TEST_SEAT_MODULE);
    argv.push_back("--varnelo-commands=" + fifo_);
    if (options.fractional_scale > 0) {
      argv.push_back("--varnelo-fractional-scale=" + std::to_string(options.fractional_scale));
    }
    if (options.text_input) argv.push_back("--varnelo-text-input");
    if (options.activation) argv.push_back("--varnelo-activation");
  }
  weston_ = std::make_unique<xvfb::Background>(argv);
  if (weston_->pid() <= 0) {
    *error = "cannot start weston";
    return false;
  }
  // Without the seat module no command FIFO is opened, so Ask returns an empty string at once and
  // the methods built on it report failure. Such a session serves only to have clients connect and
  // be captured.
  if (!options.seat) {
    // Ready once its socket is there.
    const std::string socket = runtime + "/" + kSocket;
    // 400 rounds of 50 ms make about 20 seconds, the same limit the seat module gets below. A
    // weston that has quit ends the wait early.
    for (int i = 0; i < 400 && access(socket.c_str(), F_OK) != 0; ++i) {
      if (weston_->Finished()) break;
      std::this_thread::sleep_for(50ms);
    }
    if (access(socket.c_str(), F_OK) != 0) {
      *error = "weston did not come up: " + Log();
      return false;
    }
    return true;
  }
  if (!weston_->WaitForOutput("seat ready\n", 20s)) {
    *error = "weston did not come up with the test seat: " + Log();
    return false;
  }
  // Answers are looked for only after this line. If it stood at the very start of the output,
  // reading would go on from offset 11, the length of the text with its newline.
  read_to_ = weston_->Output().find("seat ready\n") + std::strlen("seat ready\n");
  // The module holds the FIFO open for reading, so this does not wait.
  commands_ = open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
  if (commands_ < 0) {
    *error = std::string("cannot open the seat's commands: ") + std::strerror(errno);
    return false;
  }
  // Ready once the desktop shell has drawn: before, weston may still quit with its client.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Ask returns any line that starts with "shell ", so an answer other than "shell ready", or
  // none, leads to another question until the deadline or weston's end.
  while (Ask("shell", {"shell "}) != "shell ready") {
    if (weston_->Finished() || std::chrono::steady_clock::now() > deadline) {
      *error = "weston's desktop shell did not come up: " + Log();
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Sends one command and returns the first new output line that starts with one of the given
// answers. Other lines met on the way are passed over for good as far as Ask is concerned; Said
// and Lines still see them, as they search the whole output. An empty string means the command
// could not be written, weston quit, or 10 seconds went by.
std::string WestonSession::Ask(const std::string& command,
                               const std::vector<std::string>& answers) {
  const std::string line = command + "\n";
  if (commands_ < 0) return "";
  // A weston that has quit leaves the FIFO without a reader: the write fails with EPIPE, and
  // the SIGPIPE it raises is taken here rather than ending the test.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t old_mask;
  // Blocked for this thread only, and a SIGPIPE from write goes to the thread that wrote. It
  // therefore stays pending until it is collected below.
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
  const ssize_t written = write(commands_, line.data(), line.size());
  if (written < 0 && errno == EPIPE) {
    // A zero timeout: the signal is already pending, so it is picked up without waiting. It has to
    // be gone before the old mask returns, or it would be delivered then.
    const timespec now{};
    sigtimedwait(&pipe_signal, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  if (written != static_cast<ssize_t>(line.size())) return "";
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string& output = weston_->Output();
    size_t end;
    // Only whole lines are taken. One still without its newline stays in place, and read_to_ does
    // not move past it until the rest has come.
    while ((end = output.find('\n', read_to_)) != std::string::npos) {
      std::string answer = output.substr(read_to_, end - read_to_);
      read_to_ = end + 1;
      for (const std::string& expected : answers) {
        if (answer.rfind(expected, 0) == 0) return answer;
      }
    }
    // Checked after the output has been searched, so an answer already there is returned even if
    // weston has quit since.
    if (weston_->Finished()) return "";
    std::this_thread::sleep_for(10ms);
  }
  return "";
}

bool WestonSession::Shown(const std::string& title, View* view) {
  // The space after the title keeps a window whose title merely begins with this one from
  // matching. For the title "main", the answer "view main 10 20 300 200" leaves "10 20 300 200" to
  // be parsed.
  const std::string prefix = "view " + title + " ";
  // "none" is among the answers so that an unknown title comes back at once instead of using up
  // Ask's 10 seconds.
  const std::string answer = Ask("where " + title, {prefix, "none " + title});
  if (answer.rfind(prefix, 0) != 0) return false;
  View shown;
  std::istringstream numbers(answer.substr(prefix.size()));
  numbers >> shown.x >> shown.y >> shown.width >> shown.height;
  if (numbers.fail()) return false;
  if (view != nullptr) *view = shown;
  return true;
}

// Asks at least once, even with a limit of zero. The limit is checked between questions, so a
// question that gets no answer can stretch the wait by Ask's own 10 seconds.
bool WestonSession::WaitForView(const std::string& title, View* view,
                                std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!Shown(title, view)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

bool WestonSession::Press(int key) {
  return !Ask("key " + std::to_string(key) + " press", {"key done"}).empty();
}

bool WestonSession::Release(int key) {
  return !Ask("key " + std::to_string(key) + " release", {"key done"}).empty();
}

// Presses in the order given and releases in reverse, so a modifier listed first is down for the
// whole time the later keys are.
bool WestonSession::Chord(const std::vector<int>& keys) {
  for (int key : keys) {
    if (!Press(key)) return false;
  }
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
    if (!Release(*it)) return false;
  }
  return true;
}

bool WestonSession::MovePointer(int x, int y) {
  return !Ask("pointer " + std::to_string(x) + " " + std::to_string(y), {"pointer done"}).empty();
}

bool WestonSession::Button(int button, bool press) {
  return !Ask("button " + std::to_string(button) + (press ? " press" : " release"), {"button done"})
              .empty();
}

bool WestonSession::Click(int x, int y, int button) {
  return MovePointer(x, y) && Button(button, true) && Button(button, false);
}

bool WestonSession::Wheel(int notches) {
  return !Ask("wheel " + std::to_string(notches), {"wheel done"}).empty();
}

bool WestonSession::Drag(int x0, int y0, int x1, int y1) {
  const std::string left = std::to_string(BTN_LEFT);
  if (!MovePointer(x0, y0) || Ask("button " + left + " press", {"button done"}).empty())
    return false;
  // The button is held until the client has asked the compositor to move the window (which
  // a compositor grants only while the button that began it is down), as a hand holds it.
  auto deadline = std::chrono::steady_clock::now() + 5s;
  // After 5 seconds without a grab the drag goes on all the same, so a true result says that the
  // pointer and button commands were answered, not that a window moved.
  while (Ask("grab", {"grab "}) != "grab yes" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  // The pointer goes by way of the middle, so the client sees motion before the end point: from x
  // 100 to 300 it stops at 200 first.
  return MovePointer((x0 + x1) / 2, (y0 + y1) / 2) && MovePointer(x1, y1) &&
         !Ask("button " + left + " release", {"button done"}).empty();
}

// Types one character at a time, each as its own chord: 'A' becomes left shift with KEY_A. A
// character KeyOf does not know, such as '!', ends it with false, and what came before it stays
// typed.
bool WestonSession::Type(const std::string& text) {
  for (char c : text) {
    const bool capital = std::isupper(static_cast<unsigned char>(c)) != 0;
    const int key = KeyOf(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (key == 0) return false;
    if (!Chord(capital ? std::vector<int>{KEY_LEFTSHIFT, key} : std::vector<int>{key})) {
      return false;
    }
  }
  return true;
}

// True only for the "closed" answer; a title weston does not know is answered with "none" and
// gives false.
bool WestonSession::Close(const std::string& title) {
  return Ask("close " + title, {"closed " + title, "none " + title}).rfind("closed ", 0) == 0;
}

bool WestonSession::Offer(const std::string& mode, long count, const std::string& text) {
  // Ask matches by prefix, so the comparison here makes sure the whole line is "offered".
  return Ask("offer " + mode + " " + std::to_string(count) + " " + text, {"offered", "error"}) ==
         "offered";
}

// Counts the lines that begin with the words, over all output since weston started. In "grab
// yes\nno grab yes\n" the words "grab yes" count once, since the second match follows a space.
int WestonSession::Said(const std::string& words) {
  if (weston_ == nullptr) return 0;
  const std::string& output = weston_->Output();
  int n = 0;
  for (size_t at = output.find(words); at != std::string::npos; at = output.find(words, at + 1)) {
    if (at == 0 || output[at - 1] == '\n') ++n;
  }
  return n;
}

bool WestonSession::PreferScale(int scale120) {
  return !Ask("scale " + std::to_string(scale120), {"scale done"}).empty();
}

// Puts two questions, one for the sizes and one that has the pixels written to a file, and fills
// buffer only when both succeed and agree.
bool WestonSession::LastBuffer(const std::string& title, Buffer* buffer) {
  const std::string prefix = "surface " + title + " ";
  const std::string answer = Ask("surface " + title, {prefix, "none " + title});
  if (answer.rfind(prefix, 0) != 0) return false;
  Buffer got;
  std::istringstream numbers(answer.substr(prefix.size()));
  numbers >> got.width >> got.height >> got.destination_width >> got.destination_height >>
      got.buffer_scale;
  if (numbers.fail() || got.width <= 0 || got.height <= 0) return false;
  // The pixels of that same commit unless another came between the two questions: the sizes
  // they are written with say which.
  const std::string path = folder_ + "/buffer.raw";
  const std::string written = "pixels " + title + " ";
  const std::string sizes = Ask("pixels " + title + " " + path, {written, "none " + title});
  if (sizes != written + std::to_string(got.width) + " " + std::to_string(got.height)) {
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  got.pixels.width = got.width;
  got.pixels.height = got.height;
  // Four bytes a pixel: 300 by 200 gives 60000 pixels and a read of 240000 bytes. The cast comes
  // before the multiplication so that it is not done in int.
  got.pixels.pixels.resize(static_cast<size_t>(got.width) * got.height);
  in.read(reinterpret_cast<char*>(got.pixels.pixels.data()),
          static_cast<std::streamsize>(got.pixels.pixels.size() * 4));
  // A file shorter than the sizes promise makes read fail, so a partly filled picture is not
  // returned.
  if (!in) return false;
  // XRGB: the fourth byte is whatever the client left there.
  for (std::uint32_t& pixel : got.pixels.pixels) pixel |= 0xFF000000u;
  *buffer = std::move(got);
  return true;
}

bool WestonSession::LastTextInput(TextInput* state) {
  const std::string answer = Ask("textinput", {"textinput "});
  TextInput got;
  int enabled = 0;
  // An empty answer is shorter than the prefix, and substr throws when it starts beyond the end.
  // The min makes it start at 0 instead, and the parsing then fails as it should.
  std::istringstream numbers(answer.substr(std::min(answer.size(), std::strlen("textinput "))));
  numbers >> enabled >> got.x >> got.y >> got.width >> got.height;
  if (numbers.fail()) return false;
  got.enabled = enabled != 0;
  *state = got;
  return true;
}

// Splits each line that starts with the given word and a tab into its fields, leaving that word
// out. Empty fields are kept: "token\ta\t\tb" gives "a", "" and "b". It starts from the beginning
// of the output and leaves read_to_ alone, so it can be called between questions without losing
// answers.
std::vector<std::vector<std::string>> WestonSession::Lines(const std::string& first) const {
  std::vector<std::vector<std::string>> lines;
  if (weston_ == nullptr) return lines;
  std::istringstream output(weston_->Output());
  std::string line;
  while (std::getline(output, line)) {
    if (line.rfind(first + "\t", 0) != 0) continue;
    std::vector<std::string> fields;
    size_t at = first.size() + 1;
    for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) {
      fields.push_back(line.substr(at, tab - at));
    }
    // What follows the last tab is a field too, so a matching line yields at least one.
    fields.push_back(line.substr(at));
    lines.push_back(std::move(fields));
  }
  return lines;
}

std::vector<WestonSession::Token> WestonSession::Tokens() {
  std::vector<Token> tokens;
  for (const auto& fields : Lines("token")) {
    // Lines with another number of fields are skipped, which also keeps the indexing within
    // bounds.
    if (fields.size() == 3) tokens.push_back({fields[0], fields[1], fields[2]});
  }
  return tokens;
}

std::vector<WestonSession::Activation> WestonSession::Activations() {
  std::vector<Activation> activations;
  for (const auto& fields : Lines("activation")) {
    if (fields.size() != 5) continue;
    // Any first field other than "granted" counts as a refusal.
    activations.push_back({fields[0] == "granted", fields[1], fields[2], fields[3], fields[4]});
  }
  return activations;
}

// The count is the total since weston started, not the number of new ones; to wait for one more,
// pass the present number plus one.
bool WestonSession::WaitForActivations(size_t count, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (Activations().size() < count) {
    if (std::chrono::steady_clock::now() >= deadline || weston_->Finished()) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

bool WestonSession::RefuseActivations(bool refuse) {
  return !Ask(refuse ? "activation refuse" : "activation grant", {"activation done"}).empty();
}

std::string WestonSession::LaunchToken() {
  const std::string prefix = "activation launch ";
  const std::string answer = Ask("activation launch", {prefix, "error"});
  return answer.rfind(prefix, 0) == 0 ? answer.substr(prefix.size()) : "";
}

std::string WestonSession::KeyboardFocus() {
  // The answer is asked for without a trailing space because the bare word "focus" is accepted
  // too. "focus Notes" gives "Notes" from offset 6; the bare word, like no answer at all, gives an
  // empty string.
  const std::string answer = Ask("focus", {"focus"});
  return answer.size() > 6 ? answer.substr(6) : "";
}

bool WestonSession::WaitForKeyboard(const std::string& title, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (KeyboardFocus() != title) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

host::Image WestonSession::Screenshot(std::string* error) {
  host::Image image;
  const std::string shots = folder_ + "/shots";
  // The screenshooter writes a dated PNG into its working folder.
  xvfb::CommandResult shot = xvfb::Run({"env", "-C", shots, "weston-screenshooter"});
  if (shot.exit_code != 0) {
    *error = "weston-screenshooter failed (" + std::to_string(shot.exit_code) + ")";
    return image;
  }
  std::string png;
  // The file's name is not known beforehand, so the folder is searched. This relies on it holding
  // one picture at most, which the removal below sees to.
  for (const auto& entry : std::filesystem::directory_iterator(shots)) png = entry.path();
  if (png.empty()) {
    *error = "weston-screenshooter wrote no picture";
    return image;
  }
  if (!host::Image::ReadPng(png, &image, error)) image = host::Image();
  std::filesystem::remove(png);
  // The output's pixels are opaque: the fourth byte of its XRGB buffer, which the
  // screenshooter writes as alpha, is whatever the clients' XRGB buffers held there.
  for (std::uint32_t& pixel : image.pixels) pixel |= 0xFF000000u;
  return image;
}

// While stopped, weston answers nothing, so a call to Ask waits out its 10 seconds and returns an
// empty string.
void WestonSession::Freeze() {
  if (weston_ != nullptr && !weston_->Finished()) kill(weston_->pid(), SIGSTOP);
}

void WestonSession::Thaw() {
  if (weston_ != nullptr && !weston_->Finished()) kill(weston_->pid(), SIGCONT);
}

// Works on a frozen weston as well, since SIGKILL also ends a stopped process. The process object
// is kept, so Said and Lines can still read what was printed before.
void WestonSession::Kill() {
  if (weston_ == nullptr || weston_->Finished()) return;
  kill(weston_->pid(), SIGKILL);
  weston_->WaitFinished(10s);
}

// Reads the file that StartOnce names with --log. If it cannot be opened the result is empty, so
// error messages can be built from it at any stage.
std::string WestonSession::Log() const {
  std::ifstream in(folder_ + "/weston.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace wayland_test
