// MessageBoxA on the headless host: its size and place, its icon beside the text at each DPI,
// its buttons and their results, its keys, task-modal disabling and what comes back afterwards,
// and the quit message taken in its loop. The box runs its own loop, so each test scripts the
// user with the host's driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/headless_fixture.h"
#include "support/icon_pixels.h"
#include "support/top_level_window.h"
#include "win32/accessibility.h"
#include "win32/platform.h"

namespace {

// MessageBoxA does not return until its box is answered, so the tests here hand the host a driver
// first and let it play a script of steps from inside the box's own loop. The steps press keys,
// click, or copy the box's state into locals, and the expectations are checked once the call has
// returned. Run ties the two together and records how many steps were used, while FindBox lets a
// step reach the open box, whose handle the test never receives. MainProc counts paints and input
// through current_, which has to be set before the main window is created and is cleared before
// the base fixture is torn down.
constexpr char kDetails[] = "\xCF\xEA\xC7\xE9";    // 详情
constexpr char kOk[] = "\xC8\xB7\xB6\xA8";         // 确定
constexpr char kCancel[] = "\xC8\xA1\xCF\xFB";     // 取消
constexpr char kYes[] = "\xCA\xC7(&Y)";            // 是(&Y)
constexpr char kNo[] = "\xB7\xF1(&N)";             // 否(&N)
constexpr char kRetry[] = "\xD6\xD8\xCA\xD4(&R)";  // 重试(&R)
constexpr char kError[] = "\xB4\xED\xCE\xF3";      // 错误
constexpr unsigned kCtrl = static_cast<unsigned>(host::Modifier::kCtrl);
constexpr unsigned kAlt = static_cast<unsigned>(host::Modifier::kAlt);

using Step = std::function<void(host::HeadlessHost&)>;

// Returns null when no box is open, which the tests also use to prove that a box has gone. It
// searches the calling thread's windows, so it has to run on the thread that shows the box. The
// callback captures nothing, because it must convert to a plain function pointer; the result
// travels through the LPARAM.
HWND FindBox() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM param) CALLBACK -> BOOL {
        // Longer class names are cut to 15 characters, which is harmless here:
        // "MessageBoxTestMain" is shortened but still cannot equal the six characters of the
        // dialog class.
        char name[16] = {};
        GetClassNameA(hwnd, name, sizeof name);
        if (std::strcmp(name, "#32770") != 0 || !IsWindowVisible(hwnd)) return TRUE;
        *reinterpret_cast<HWND*>(param) = hwnd;
        // FALSE stops the enumeration at the first match.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Text beyond 255 bytes is cut off; a window without text gives an empty string.
std::string WindowText(HWND hwnd) {
  char text[256] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

// The values are captured by copy because the step runs long after Key has returned.
Step Key(int vk, unsigned modifiers = 0) {
  return [=](host::HeadlessHost& host) { host.PressKey(vk, modifiers); };
}

// What the box looked like while it was open.
struct Seen {
  // Stays null if the step found no box, and the other fields then keep their defaults.
  HWND box = nullptr;
  RECT window{};
  // A client rectangle starts at 0,0, so right and bottom are the width and the height.
  RECT client{};
  std::string caption;
  // Runs parallel to buttons: the same index is the same button, from left to right.
  std::vector<std::string> labels;
  std::vector<RECT> buttons;  // client coordinates of the box
  int focus_id = 0;
};

class MessageBoxTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // Set before the window exists, since creating it already sends messages to MainProc. main_ is
    // still null then, so those paints are not counted.
    current_ = this;
    main_ = testing_support::CreateTopLevelWindow("MessageBoxTestMain", MainProc, "main",
                                                  RECT{200, 150, 700, 450});
    ASSERT_NE(main_, nullptr);
    // The box has to hand activation back when it closes; several tests expect main_ to be active
    // again.
    SetActiveWindow(main_);
    Pump();
  }
  void TearDown() override {
    // What a test put on the clipboard is not left for the next one.
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    // Messages sent while the base fixture shuts down must no longer reach this object.
    current_ = nullptr;
    HeadlessTest::TearDown();
  }

  // Only observes: each message still goes to DefWindowProcA, which among other things validates
  // the area of a WM_PAINT. Other windows of the same class come through here too, so paints are
  // counted for main_ alone, but input for whichever window of the class receives it.
  static LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (MessageBoxTest* test = current_) {
      if (msg == WM_PAINT && hwnd == test->main_) ++test->main_paints_;
      if (msg == WM_LBUTTONDOWN || msg == WM_KEYDOWN) ++test->main_input_;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }

  // Shows a box and answers it with the steps, one each time its loop waits.
  int Run(const std::function<int()>& show, std::vector<Step> steps) {
    // Shared with the driver by reference, so after the call it holds the number of steps played.
    std::size_t next = 0;
    host_.SetDriver([&](host::HeadlessHost& host) {
      if (next >= steps.size()) return false;
      // The index moves on before the step runs, so a driver call made from within a step would
      // get the next step and not repeat this one.
      steps[next++](host);
      return true;
    });
    int result = show();
    // The driver refers to next and steps on this stack frame, so it must be removed before they
    // go away.
    host_.SetDriver(nullptr);
    // Lets a test tell that its whole script was needed, or that no step ran at all.
    steps_run_ = next;
    return result;
  }
  // The short form for a box without an owner. A null caption is passed on as it is, to test the
  // default one.
  int Run(LPCSTR text, UINT type, std::vector<Step> steps, LPCSTR caption = kDetails) {
    return Run([&] { return MessageBoxA(nullptr, text, caption, type); }, std::move(steps));
  }

  // A step that writes down what the box shows.
  Step Look(Seen* seen) {
    // The pointer is kept in the step, so the Seen must outlive the Run call. The lists are added
    // to and never cleared, so use a fresh Seen for each box.
    return [seen](host::HeadlessHost&) {
      seen->box = FindBox();
      if (!seen->box) return;
      GetWindowRect(seen->box, &seen->window);
      GetClientRect(seen->box, &seen->client);
      seen->caption = WindowText(seen->box);
      seen->focus_id = GetDlgCtrlID(GetFocus());
      // A button's control id is also the result it gives, so trying the possible results finds
      // whichever buttons this box has.
      for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
        HWND b = GetDlgItem(seen->box, id);
        if (!b) continue;
        RECT r{};
        GetWindowRect(b, &r);
        // A RECT is laid out as two POINTs, hence the count of 2; the null source window means
        // screen coordinates.
        MapWindowPoints(nullptr, seen->box, reinterpret_cast<POINT*>(&r), 2);
        // Left to right.
        std::size_t at = 0;
        while (at < seen->buttons.size() && seen->buttons[at].left < r.left) ++at;
        // An insertion sort on the left edge, needed because the ids are not in screen order. For
        // Yes/No/Cancel the loop meets Cancel first, then puts Yes before it at 0 and No between
        // them at 1.
        seen->buttons.insert(seen->buttons.begin() + static_cast<std::ptrdiff_t>(at), r);
        seen->labels.insert(seen->labels.begin() + static_cast<std::ptrdiff_t>(at), WindowText(b));
      }
    };
  }
  Step ClickButton(int id) {
    // The button is looked up when the step runs, since the box does not exist yet when the step
    // is made. The click goes to the centre in screen coordinates: edges 100 and 175 give 137.
    return [id](host::HeadlessHost& host) {
      RECT r{};
      GetWindowRect(GetDlgItem(FindBox(), id), &r);
      host.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
  }

  // A window procedure is a plain function without an object, so it finds the running test through
  // this pointer.
  static inline MessageBoxTest* current_ = nullptr;
  HWND main_ = nullptr;
  int main_paints_ = 0;
  int main_input_ = 0;
  std::size_t steps_run_ = 0;
};

TEST_F(MessageBoxTest, KeysAndButtonsGiveTheirResults) {
  struct Case {
    const char* name;
    UINT type;
    std::vector<std::pair<int, unsigned>> keys;
    int result;
  };
  // The less obvious rows: Esc and the close command answer an OK-only box with IDOK; a default
  // beyond the last button falls back to the first; Yes/No has no Cancel, so Esc is ignored and
  // the Enter after it picks Yes; two Right keys move from Yes over No to Cancel, which Space then
  // presses.
  const Case cases[] = {
      {"OK by Enter", MB_OK, {{VK_RETURN, 0}}, IDOK},
      {"OK by Space", MB_OK, {{VK_SPACE, 0}}, IDOK},
      {"OK by Esc", MB_OK, {{VK_ESCAPE, 0}}, IDOK},
      {"Cancel by Esc", MB_OKCANCEL, {{VK_ESCAPE, 0}}, IDCANCEL},
      {"Tab to Cancel", MB_OKCANCEL, {{VK_TAB, 0}, {VK_RETURN, 0}}, IDCANCEL},
      {"second default", MB_OKCANCEL | MB_DEFBUTTON2, {{VK_RETURN, 0}}, IDCANCEL},
      {"default past the last", MB_OKCANCEL | MB_DEFBUTTON3, {{VK_RETURN, 0}}, IDOK},
      {"No by its letter", MB_YESNO, {{'N', 0}}, IDNO},
      {"Esc cannot end Yes/No", MB_YESNO, {{VK_ESCAPE, 0}, {VK_RETURN, 0}}, IDYES},
      {"third default", MB_YESNOCANCEL | MB_DEFBUTTON3, {{VK_RETURN, 0}}, IDCANCEL},
      {"arrows", MB_YESNOCANCEL, {{VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_SPACE, 0}}, IDCANCEL},
      {"Retry by Alt and its letter", MB_RETRYCANCEL, {{'R', kAlt}}, IDRETRY},
      {"Alt+F4", MB_OKCANCEL, {{VK_F4, kAlt}}, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Step> steps;
    for (auto [vk, modifiers] : c.keys) steps.push_back(Key(vk, modifiers));
    EXPECT_EQ(Run("question", c.type, steps), c.result);
    // Shows that no key ended the box too early. In the Yes/No row both steps must be used; had
    // Esc closed the box, the count would be 1.
    EXPECT_EQ(steps_run_, steps.size());
    EXPECT_EQ(FindBox(), nullptr);
  }
}

TEST_F(MessageBoxTest, ClicksAndTheCloseBox) {
  EXPECT_EQ(Run("q", MB_YESNOCANCEL, {ClickButton(IDNO)}), IDNO);
  // The close request goes to the host's window for the box, not to a button, and gives the same
  // result as Esc: Cancel where there is one, otherwise OK.
  auto close = [](host::HeadlessHost& host) { host.RequestClose(PlatformHostWindow(FindBox())); };
  EXPECT_EQ(Run("q", MB_OKCANCEL, {close}), IDCANCEL);
  EXPECT_EQ(Run("q", MB_OK, {close}), IDOK);
}

TEST_F(MessageBoxTest, ChineseLabelsAndTheDialogLook) {
  Seen ok, yes_no_cancel, retry;
  Run("q", MB_OK, {Look(&ok), Key(VK_RETURN)});
  Run("q", MB_YESNOCANCEL | MB_DEFBUTTON2, {Look(&yes_no_cancel), Key(VK_ESCAPE)});
  // Passes a null caption, so the box has to supply its own.
  Run("q", MB_RETRYCANCEL, {Look(&retry), Key(VK_ESCAPE)}, nullptr);
  EXPECT_EQ(ok.labels, std::vector<std::string>({kOk}));
  EXPECT_EQ(yes_no_cancel.labels, std::vector<std::string>({kYes, kNo, kCancel}));
  EXPECT_EQ(retry.labels, std::vector<std::string>({kRetry, kCancel}));
  EXPECT_EQ(ok.caption, kDetails);
  EXPECT_EQ(retry.caption, kError);         // no caption: "错误"
  EXPECT_EQ(yes_no_cancel.focus_id, IDNO);  // MB_DEFBUTTON2
  EXPECT_EQ(ok.focus_id, IDOK);
}

TEST_F(MessageBoxTest, BoxWindowHasTheDialogFrame) {
  LONG style = 0;
  LONG ex_style = 0;
  HWND focus = nullptr;
  HWND second = nullptr;
  // The styles and handles are read while the box is open, because its windows no longer exist
  // once Run returns.
  Run("q", MB_OKCANCEL | MB_DEFBUTTON2,
      {[&](host::HeadlessHost&) {
         HWND box = FindBox();
         style = GetWindowLongA(box, GWL_STYLE);
         ex_style = GetWindowLongA(box, GWL_EXSTYLE);
         focus = GetFocus();
         second = GetDlgItem(box, IDCANCEL);
       },
       Key(VK_ESCAPE)});
  // Compared with the whole mask, not just tested for non-zero: WS_CAPTION is itself two bits, and
  // one of them alone would not be a caption.
  EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU),
            static_cast<LONG>(WS_POPUP | WS_CAPTION | WS_SYSMENU));
  EXPECT_TRUE(ex_style & WS_EX_DLGMODALFRAME);
  EXPECT_EQ(focus, second);  // the default button has the focus
}

// The buttons are restyled and painted at once while the box opens; the box's own background
// must not be erased over them afterwards, so the first frame the host shows has them.
TEST_F(MessageBoxTest, FirstPresentedFrameShowsEveryButton) {
  struct Case {
    const char* name;
    UINT type;
  };
  const Case cases[] = {{"OK", MB_OK}, {"Yes/No/Cancel", MB_YESNOCANCEL | MB_DEFBUTTON2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct Frame {
      int id;
      COLORREF top, outer_bottom, inner_bottom;  // the rows of the frame at its middle
    };
    std::vector<Frame> frames;
    Run("q", c.type,
        {[&](host::HeadlessHost& host) {
           HWND box = FindBox();
           // Captured in the first step, that is, the first time the loop waits, before any input
           // could cause a repaint.
           const host::Image image = host.CaptureWindow(PlatformHostWindow(box));
           RECT outer{};
           GetWindowRect(box, &outer);
           for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
             HWND b = GetDlgItem(box, id);
             if (!b) continue;
             RECT r{};
             GetWindowRect(b, &r);
             // The image starts at the box's top left corner, so the button's screen rectangle is
             // shifted by the window's origin. A button at 450 in a box at 400 is read at 50.
             OffsetRect(&r, -outer.left, -outer.top);
             const int mid = (r.left + r.right) / 2;
             // A rectangle's bottom lies just outside it, so bottom - 1 is the last row of the
             // button and bottom - 2 the row above.
             frames.push_back(Frame{id, image.ColorRefAt(mid, r.top),
                                    image.ColorRefAt(mid, r.bottom - 1),
                                    image.ColorRefAt(mid, r.bottom - 2)});
           }
         },
         Key(VK_ESCAPE)});
    // Without a button the loop below would check nothing and pass.
    ASSERT_FALSE(frames.empty());
    // MB_DEFBUTTON2 makes the second button of Yes/No/Cancel the default, which is No.
    const int focused = c.type == MB_OK ? IDOK : IDNO;
    for (const Frame& f : frames) {
      SCOPED_TRACE(f.id);
      if (f.id == focused) {
        // The default button's black outline, then the raised edge inside it.
        EXPECT_EQ(f.top, RGB(0, 0, 0));
        EXPECT_EQ(f.outer_bottom, RGB(0, 0, 0));
        EXPECT_EQ(f.inner_bottom, RGB(64, 64, 64));
      } else {
        // Without the black outline the raised edge sits one pixel further out, so the dark grey
        // 64 is on the last row here, where the default button has it one row higher.
        EXPECT_EQ(f.top, RGB(255, 255, 255));
        EXPECT_EQ(f.outer_bottom, RGB(64, 64, 64));
        EXPECT_EQ(f.inner_bottom, RGB(128, 128, 128));
      }
    }
  }
}

TEST_F(MessageBoxTest, SizedToItsTextAndCentredOnTheScreen) {
  // The added first line is shorter than the second, so the longest line is the same in both
  // boxes. Their widths must therefore match and only the height may differ.
  const std::string two_lines = std::string(kDetails) + "\r\nQQ:000000000";
  Seen one, two, long_line;
  Run("QQ:000000000", MB_OK, {Look(&one), Key(VK_RETURN)});
  Run(two_lines.c_str(), MB_OK, {Look(&two), Key(VK_RETURN)});
  std::string words;
  // 1500 characters without a line break, far too wide for one line.
  for (int i = 0; i < 300; ++i) words += "word ";
  Run(words.c_str(), MB_OK, {Look(&long_line), Key(VK_RETURN)});
  ASSERT_NE(two.box, nullptr);

  HDC dc = CreateCompatibleDC(nullptr);
  // The expected sizes are measured in the font the box is expected to use, so they are not tied
  // to fixed pixel values.
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SIZE line{};
  GetTextExtentPoint32A(dc, "QQ:000000000", 12, &line);
  DeleteDC(dc);

  // A second line adds one line's height; the width holds the longest line.
  EXPECT_EQ(two.client.bottom - one.client.bottom, metrics.tmHeight);
  EXPECT_GE(two.client.right, line.cx);
  EXPECT_EQ(two.client.right, one.client.right);

  // Centred on the screen.
  int screen_width = GetSystemMetrics(SM_CXSCREEN);
  int screen_height = GetSystemMetrics(SM_CYSCREEN);
  // left + right is twice the centre, which avoids halving. An odd remainder costs at most 1: a
  // box 201 wide on a screen of 800 starts at 299 and ends at 500, and 799 differs from 800 by 1.
  EXPECT_LE(std::abs(two.window.left + two.window.right - screen_width), 1);
  EXPECT_LE(std::abs(two.window.top + two.window.bottom - screen_height), 1);

  // One button of the classic size, centred under the text at the bottom.
  ASSERT_EQ(two.buttons.size(), 1u);
  const RECT& b = two.buttons[0];
  EXPECT_EQ(b.right - b.left, 75);
  EXPECT_EQ(b.bottom - b.top, 23);
  // Compares the left margin with the right one. With a client width of 200, a button of 75 starts
  // at 62 and leaves 63, so one pixel of difference is allowed.
  EXPECT_LE(std::abs(b.left - (two.client.right - b.right)), 1);
  EXPECT_GT(b.top, 2 * metrics.tmHeight);

  // A long line wraps: the box stays narrower than the screen and grows downwards.
  EXPECT_LE(long_line.window.right - long_line.window.left, screen_width * 5 / 8 + 16);
  EXPECT_GT(long_line.client.bottom - one.client.bottom, 3 * metrics.tmHeight);
}

TEST_F(MessageBoxTest, ALongMessageWrapsSoTheBoxFitsASmallScreen) {
  // Lines wrap so that the box is no wider than five eighths of the screen, or three quarters,
  // or seven eighths, the first at which it is not taller than the screen; it always stands
  // wholly on the screen.
  const std::string fatal =
      "Varnelo cannot start: the form description has no window 0x52010001 (MainWindowId)."
      "\r\n\r\nBuild the program again from an intact forms/main_window.toml and the files "
      "beside it.";
  auto repeated = [](const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  const std::string chinese = repeated(kDetails, 150);
  const std::string word = std::string(300, 'x');
  const std::string many_words = repeated("word ", 360);
  struct Case {
    const char* what;
    int screen_width, screen_height;
    const std::string* text;
    int min_eighths, max_eighths;  // of the screen's width, for the box
  };
  const Case cases[] = {
      {"the fatal box at 800x600", 800, 600, &fatal, 0, 5},
      {"the fatal box at 640x480", 640, 480, &fatal, 0, 5},
      {"Chinese without spaces at 800x600", 800, 600, &chinese, 4, 5},
      {"one word longer than the line at 640x480", 640, 480, &word, 4, 5},
      {"too tall at five eighths of 640x480", 640, 480, &many_words, 6, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.SetScreenSize(c.screen_width, c.screen_height);
    Pump();
    Seen seen;
    Run(c.text->c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL, {Look(&seen), Key(VK_RETURN)},
        "Varnelo");
    ASSERT_NE(seen.box, nullptr);
    const RECT& w = seen.window;
    EXPECT_GE(w.left, 0);
    EXPECT_GE(w.top, 0);
    EXPECT_LE(w.right, c.screen_width);
    EXPECT_LE(w.bottom, c.screen_height);
    EXPECT_LE(w.right - w.left, c.screen_width * c.max_eighths / 8);
    EXPECT_GT(w.right - w.left, c.screen_width * c.min_eighths / 8);
  }
  // The fatal box keeps its longest line where the screen has room for it, and wraps it on
  // the small one, growing downwards.
  Seen wide, narrow;
  host_.SetScreenSize(800, 600);
  Pump();
  Run(fatal.c_str(), MB_OK, {Look(&wide), Key(VK_RETURN)}, "Varnelo");
  host_.SetScreenSize(640, 480);
  Pump();
  Run(fatal.c_str(), MB_OK, {Look(&narrow), Key(VK_RETURN)}, "Varnelo");
  EXPECT_LT(narrow.client.right, wide.client.right);
  EXPECT_GT(narrow.client.bottom, wide.client.bottom);
}

TEST_F(MessageBoxTest, ButtonsShareTheRowEvenly) {
  Seen three;
  Run("q", MB_YESNOCANCEL, {Look(&three), Key(VK_ESCAPE)});
  ASSERT_EQ(three.buttons.size(), 3u);
  int gap1 = three.buttons[1].left - three.buttons[0].right;
  int gap2 = three.buttons[2].left - three.buttons[1].right;
  // The gaps must match exactly; only the outer margins below may differ by the one pixel that
  // centring can leave over.
  EXPECT_EQ(gap1, gap2);
  EXPECT_GT(gap1, 0);
  EXPECT_EQ(three.buttons[0].top, three.buttons[2].top);
  EXPECT_LE(std::abs(three.buttons[0].left - (three.client.right - three.buttons[2].right)), 1);
}

TEST_F(MessageBoxTest, TaskModalDisablesTheThreadsWindowsAndGivesThemBack) {
  HWND second = CreateWindowExA(0, "MessageBoxTestMain", "second", WS_CAPTION | WS_VISIBLE, 20, 20,
                                150, 100, nullptr, nullptr, nullptr, nullptr);
  // Disabled before the box opens, so it must still be disabled afterwards: the box may give back
  // only the windows it disabled itself.
  HWND already_disabled =
      CreateWindowExA(0, "MessageBoxTestMain", "disabled", WS_CAPTION | WS_VISIBLE | WS_DISABLED,
                      20, 500, 150, 100, nullptr, nullptr, nullptr, nullptr);
  // Creating visible windows can move the activation, and main_ has to be the active one when the
  // box opens.
  SetActiveWindow(main_);
  Pump();
  // These start at the opposite of what is expected, so a step that never ran makes the test fail.
  bool main_enabled = true;
  bool second_enabled = true;
  int paints_before = 0;
  int paints_after = 0;
  bool box_active = false;
  bool box_on_top = false;
  RECT main_rect{};
  GetWindowRect(main_, &main_rect);
  POINT in_main{(main_rect.left + main_rect.right) / 2, (main_rect.top + main_rect.bottom) / 2};
  // Input from here on is what counts; the final check for exactly 1 depends on this reset.
  main_input_ = 0;

  int result =
      Run([&] { return MessageBoxA(nullptr, "modal", kDetails, MB_TASKMODAL); },
          {[&](host::HeadlessHost& host) {
             main_enabled = IsWindowEnabled(main_);
             second_enabled = IsWindowEnabled(second);
             paints_before = main_paints_;
             InvalidateRect(main_, nullptr, TRUE);
             host.MouseMove(0, 0);  // something to wake the loop, which then paints
           },
           [&](host::HeadlessHost& host) {
             paints_after = main_paints_;  // the box's loop painted the main window
             // Raised without being activated, so that the click lands on the disabled main window
             // even where the centred box would have covered it.
             SetWindowPos(main_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
             host.Click(in_main.x, in_main.y);
             host.PressKey('A');
           },
           [&](host::HeadlessHost& host) {
             // Read one step later, when the loop has had its chance to handle the click and the
             // key.
             box_active = GetActiveWindow() == FindBox();
             box_on_top = host.Stacking().front() == PlatformHostWindow(FindBox());
             host.PressKey(VK_RETURN);
           }});
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(main_enabled);
  EXPECT_FALSE(second_enabled);
  EXPECT_GT(paints_after, paints_before);
  EXPECT_EQ(main_input_, 0);  // the disabled window took neither the click nor the key
  EXPECT_TRUE(box_active);
  EXPECT_TRUE(box_on_top);  // the click on the disabled window brought the box forward

  Pump();
  EXPECT_TRUE(IsWindowEnabled(main_));
  EXPECT_TRUE(IsWindowEnabled(second));
  // The box left alone what was already disabled.
  EXPECT_FALSE(IsWindowEnabled(already_disabled));
  EXPECT_EQ(GetActiveWindow(), main_);
  host_.Click(in_main.x, in_main.y);
  Pump();
  EXPECT_EQ(main_input_, 1);  // and takes input again
}

TEST_F(MessageBoxTest, OwnedBoxCentresOnItsOwnerAndDisablesOnlyIt) {
  // On the same thread but not the owner, so it must stay enabled, unlike in the task-modal case.
  HWND second = CreateWindowExA(0, "MessageBoxTestMain", "second", WS_CAPTION | WS_VISIBLE, 20, 20,
                                150, 100, nullptr, nullptr, nullptr, nullptr);
  SetActiveWindow(main_);
  Pump();
  Seen seen;
  bool owner_enabled = true;
  bool second_enabled = false;
  Run([&] { return MessageBoxA(main_, "owned", kDetails, MB_OK); },
      {Look(&seen), [&](host::HeadlessHost& host) {
         owner_enabled = IsWindowEnabled(main_);
         second_enabled = IsWindowEnabled(second);
         host.PressKey(VK_RETURN);
       }});
  RECT owner{};
  GetWindowRect(main_, &owner);
  // Sums of opposite edges again, so twice the centres are compared and may differ by one for
  // rounding.
  EXPECT_LE(std::abs((seen.window.left + seen.window.right) - (owner.left + owner.right)), 1);
  EXPECT_LE(std::abs((seen.window.top + seen.window.bottom) - (owner.top + owner.bottom)), 1);
  EXPECT_FALSE(owner_enabled);
  EXPECT_TRUE(second_enabled);
  EXPECT_TRUE(IsWindowEnabled(main_));
  EXPECT_EQ(GetActiveWindow(), main_);
}

// The mode decides what an unowned box disables: MB_TASKMODAL the thread's top-level windows,
// MB_APPLMODAL (0) nothing, having no window to be modal to.
TEST_F(MessageBoxTest, UnownedBoxDisablesTheThreadOnlyWhenTaskModal) {
  struct Case {
    UINT mode;
    bool disabled;
  };
  for (const Case c : {Case{MB_TASKMODAL, true}, Case{MB_APPLMODAL, false}}) {
    SCOPED_TRACE(c.mode);
    SetActiveWindow(main_);
    Pump();
    bool main_enabled = !c.disabled;
    HWND box_owner = main_;
    Run([&] { return MessageBoxA(nullptr, "unowned", kDetails, MB_OK | c.mode); },
        {[&](host::HeadlessHost& host) {
          main_enabled = IsWindowEnabled(main_);
          box_owner = GetWindow(FindBox(), GW_OWNER);
          host.PressKey(VK_RETURN);
        }});
    EXPECT_EQ(main_enabled, !c.disabled);
    // A task-modal box is owned by the window that was active, so a click there finds it.
    EXPECT_EQ(box_owner, c.disabled ? main_ : nullptr);
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_EQ(GetActiveWindow(), main_);
  }
}

TEST_F(MessageBoxTest, CtrlCCopiesTheWholeBox) {
  // An icon is a picture only: the copy is the same with one.
  for (UINT icon : {0u, MB_ICONERROR, MB_ICONQUESTION}) {
    SCOPED_TRACE(icon);
    Run("line one\r\nline two", MB_OKCANCEL | icon, {Key('C', kCtrl), Key(VK_ESCAPE)});
    std::string copied;
    ASSERT_TRUE(OpenClipboard(nullptr));
    if (HANDLE mem = GetClipboardData(CF_TEXT)) {
      copied = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(mem)));
      GlobalUnlock(static_cast<HGLOBAL>(mem));
    }
    EmptyClipboard();
    CloseClipboard();
    const std::string rule = "---------------------------\r\n";
    EXPECT_EQ(copied, rule + kDetails + "\r\n" + rule + "line one\r\nline two\r\n" + rule + kOk +
                          "   " + kCancel + "   \r\n" + rule);
  }
}

TEST_F(MessageBoxTest, AnIconIsAPictureOnlyForAssistiveTechnology) {
  // The box is an alert whose content is its text, its children its buttons: an icon adds no
  // window and changes neither.
  struct Told {
    BOOL noted = FALSE;
    AccessibleNote note;
    int children = 0;
  };
  std::vector<Told> told;
  for (UINT icon : {0u, MB_ICONERROR, MB_ICONINFORMATION}) {
    SCOPED_TRACE(icon);
    Told t;
    Run("line one\r\nline two", MB_OKCANCEL | icon,
        {[&](host::HeadlessHost&) {
           HWND box = FindBox();
           t.noted = GetWindowAccessible(box, &t.note);
           EnumChildWindows(
               box,
               [](HWND, LPARAM count) CALLBACK -> BOOL {
                 ++*reinterpret_cast<int*>(count);
                 return TRUE;
               },
               reinterpret_cast<LPARAM>(&t.children));
         },
         Key(VK_ESCAPE)});
    ASSERT_TRUE(t.noted);
    EXPECT_EQ(t.note.role, ROLE_SYSTEM_ALERT);
    EXPECT_EQ(t.note.content, std::optional<std::string>("line one\r\nline two"));
    EXPECT_EQ(t.children, 2);  // OK and Cancel
  }
}

// What a box shows in its client area: the background, the ink of its text above the buttons,
// and whether an icon's pixels stand at a place.
struct BoxPicture {
  host::Image image;      // the whole window
  POINT client_origin{};  // in image
  SIZE client{};
  int buttons_top = 0;  // client coordinates

  COLORREF At(int x, int y) const {
    return image.ColorRefAt(x + client_origin.x, y + client_origin.y);
  }
  // The bounding box of what differs from the button face above the buttons, from column
  // from_x on.
  RECT Ink(int from_x) const {
    RECT ink{client.cx, client.cy, -1, -1};
    for (int y = 0; y < buttons_top; ++y) {
      for (int x = from_x; x < client.cx; ++x) {
        if (At(x, y) == GetSysColor(COLOR_BTNFACE)) continue;
        ink.left = std::min<LONG>(ink.left, x);
        ink.top = std::min<LONG>(ink.top, y);
        ink.right = std::max<LONG>(ink.right, x + 1);
        ink.bottom = std::max<LONG>(ink.bottom, y + 1);
      }
    }
    return ink;
  }
};

// The system's large icon, SM_CXICON, at a DPI.
struct IconScale {
  UINT dpi;
  int icon;
};

void PrintTo(const IconScale& scale, std::ostream* os) { *os << scale.dpi << " DPI"; }

// The system DPI is taken once, when the program declares its awareness: a box at each DPI
// is a test of its own.
class MessageBoxAtDpiTest : public MessageBoxTest, public testing::WithParamInterface<IconScale> {
 protected:
  void SetUp() override {
    MessageBoxTest::SetUp();
    host_.SetDpi(static_cast<int>(GetParam().dpi));
    ASSERT_TRUE(SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
    Pump();
  }
};

TEST_P(MessageBoxAtDpiTest, AnIconStandsLeftOfTheTextAtTheSystemsIconSize) {
  const IconScale scale = GetParam();
  ASSERT_EQ(GetDpiForSystem(), scale.dpi);
  struct Kind {
    UINT type;
    LPCSTR icon;
  };
  const Kind kinds[] = {{MB_ICONHAND, IDI_HAND},
                        {MB_ICONQUESTION, IDI_QUESTION},
                        {MB_ICONEXCLAMATION, IDI_EXCLAMATION},
                        {MB_ICONASTERISK, IDI_ASTERISK}};
  const std::string line = std::string("QQ:000000000 ") + kDetails + kDetails;
  const std::string one_line = line;
  std::string six_lines = line;
  for (int i = 0; i < 5; ++i) six_lines += "\r\n" + line;

  {
    const int margin = MulDiv(12, static_cast<int>(scale.dpi), 96);
    const int button_height = MulDiv(23, static_cast<int>(scale.dpi), 96);
    for (const std::string* text : {&one_line, static_cast<const std::string*>(&six_lines)}) {
      auto show = [&](UINT type) {
        BoxPicture picture;
        Run(text->c_str(), MB_OK | type,
            {[&](host::HeadlessHost& host) {
               HWND box = FindBox();
               picture.image = host.CaptureWindow(PlatformHostWindow(box));
               RECT outer{}, client{}, button{};
               GetWindowRect(box, &outer);
               GetClientRect(box, &client);
               POINT origin{0, 0};
               ClientToScreen(box, &origin);
               picture.client_origin = POINT{origin.x - outer.left, origin.y - outer.top};
               picture.client = SIZE{client.right, client.bottom};
               GetWindowRect(GetDlgItem(box, IDOK), &button);
               picture.buttons_top = button.top - origin.y;
             },
             Key(VK_RETURN)});
        return picture;
      };
      const BoxPicture plain = show(0);
      ASSERT_GT(plain.client.cx, 0);
      // Without an icon the text starts at the margin; its height follows from the box's.
      const int text_height = plain.client.cy - 3 * margin - button_height;
      const RECT plain_ink = plain.Ink(0);
      EXPECT_GE(plain_ink.left, margin);
      EXPECT_LT(plain_ink.left, margin + margin / 2);

      for (const Kind& kind : kinds) {
        SCOPED_TRACE(testing::Message() << scale.dpi << " DPI, type " << kind.type << ", "
                                        << (text == &one_line ? "one line" : "six lines"));
        const BoxPicture boxed = show(kind.type);
        // The icon of the system's size at the top left margin, its own image at that size.
        HICON icon = static_cast<HICON>(
            LoadImageA(nullptr, kind.icon, IMAGE_ICON, scale.icon, scale.icon, LR_SHARED));
        EXPECT_EQ(testing_support::IconMismatches(boxed.image, boxed.client_origin.x + margin,
                                                  boxed.client_origin.y + margin, icon,
                                                  GetSysColor(COLOR_BTNFACE)),
                  0);
        // The box is wider by the icon and a margin, and at least as tall as the icon.
        EXPECT_EQ(boxed.client.cx, plain.client.cx + scale.icon + margin);
        EXPECT_EQ(boxed.client.cy, plain.client.cy + std::max(0, scale.icon - text_height));
        EXPECT_EQ(boxed.client.cy - boxed.buttons_top, plain.client.cy - plain.buttons_top);
        // The text is the same, a margin right of the icon: centred on the icon when it is
        // shorter, from its top when it is taller.
        const int dy = std::max(0, (scale.icon - text_height) / 2);
        const RECT ink = boxed.Ink(margin + scale.icon);
        EXPECT_EQ(ink.left, plain_ink.left + scale.icon + margin);
        EXPECT_EQ(ink.right, plain_ink.right + scale.icon + margin);
        EXPECT_EQ(ink.top, plain_ink.top + dy);
        EXPECT_EQ(ink.bottom, plain_ink.bottom + dy);
        EXPECT_EQ(text_height > scale.icon, text == &six_lines);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, MessageBoxAtDpiTest,
                         testing::Values(IconScale{96, 32}, IconScale{144, 48},
                                         IconScale{192, 64}));

// A box opens at the DPI of its owner's screen, whatever the system's, and is laid out again
// when it moves to a screen of another scale: its buttons and its font at that DPI, never the
// system DPI's layout in a frame of another.
TEST_F(MessageBoxTest, ABoxIsLaidOutAtTheDpiOfItsScreenAndAgainWhenThatChanges) {
  ASSERT_TRUE(SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
  ASSERT_EQ(GetDpiForSystem(), 96u);
  struct Laid {
    UINT dpi = 0;
    SIZE client{};
    SIZE button{};
    LONG font_height = 0;
  };
  auto look = [](Laid* laid) {
    return [laid](host::HeadlessHost&) {
      HWND box = FindBox();
      ASSERT_NE(box, nullptr);
      laid->dpi = GetDpiForWindow(box);
      RECT client{}, button{};
      GetClientRect(box, &client);
      GetWindowRect(GetDlgItem(box, IDOK), &button);
      laid->client = SIZE{client.right, client.bottom};
      laid->button = SIZE{button.right - button.left, button.bottom - button.top};
      LOGFONTA font{};
      auto handle = reinterpret_cast<HFONT>(SendMessageA(GetDlgItem(box, IDOK), WM_GETFONT, 0, 0));
      ASSERT_NE(GetObjectA(handle, sizeof font, &font), 0);
      laid->font_height = font.lfHeight;
    };
  };
  auto show = [&](std::vector<Step> steps) {
    Run([&] { return MessageBoxA(main_, "QQ:000000000", kDetails, MB_OK | MB_ICONERROR); },
        std::move(steps));
  };
  Laid at96;
  show({look(&at96), Key(VK_RETURN)});
  ASSERT_EQ(at96.dpi, 96u);

  host_.SetWindowDpi(PlatformHostWindow(main_), 192);
  Pump();
  Laid at192;
  Laid at144;
  show({look(&at192),
        [](host::HeadlessHost& h) { h.SetWindowDpi(PlatformHostWindow(FindBox()), 144); },
        look(&at144), Key(VK_RETURN)});
  struct Case {
    const char* what;
    const Laid& laid;
    UINT dpi;
  };
  for (const Case& c :
       {Case{"opened on a 2x screen", at192, 192}, Case{"moved to a 1.5x screen", at144, 144}}) {
    SCOPED_TRACE(c.what);
    const int dpi = static_cast<int>(c.dpi);
    EXPECT_EQ(c.laid.dpi, c.dpi);
    EXPECT_EQ(c.laid.button.cx, MulDiv(at96.button.cx, dpi, 96));
    EXPECT_EQ(c.laid.button.cy, MulDiv(at96.button.cy, dpi, 96));
    EXPECT_EQ(c.laid.font_height, MulDiv(at96.font_height, dpi, 96));
    // The icon and the text grow with the scale, so the box does.
    EXPECT_GT(c.laid.client.cx, at96.client.cx);
    EXPECT_GT(c.laid.client.cy, at96.client.cy);
  }
  EXPECT_GT(at192.client.cx, at144.client.cx);
}

TEST_F(MessageBoxTest, QuitTakenByTheBoxIsPostedAgain) {
  // No key follows the quit message: taking it must be enough to end the loop, with the result of
  // a cancelled box.
  int result = Run("q", MB_OKCANCEL, {[](host::HeadlessHost&) { PostQuitMessage(7); }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(FindBox(), nullptr);
  MSG msg{};
  // Filtered to WM_QUIT, so other waiting messages do not matter, and removed so that it does not
  // linger in the queue. Its wParam is the exit code given to PostQuitMessage.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(MessageBoxTest, FailsAtOnceWhenItCannotBeShown) {
  // Taken before the window below is made. That one is created and destroyed again, so the count
  // must come back to this value unless a failed call leaves a window behind.
  std::size_t windows = UserLiveWindowCount();
  HWND gone = CreateWindowExA(0, "MessageBoxTestMain", "gone", WS_CAPTION, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
  // Leaves a handle that was once valid but no longer names a window, to be used as the owner.
  DestroyWindow(gone);
  EXPECT_EQ(Run([&] { return MessageBoxA(gone, "q", "c", MB_OK); }, {Key(VK_RETURN)}), 0);
  // 0x0F fills the button-type bits with a value that none of the MB_ button sets has.
  EXPECT_EQ(Run("q", 0x0F, {Key(VK_RETURN)}), 0);
  EXPECT_EQ(steps_run_, 0u);  // no loop ran
  EXPECT_EQ(UserLiveWindowCount(), windows);
  // A call that fails must not leave windows disabled, since no box is there to enable them again.
  EXPECT_TRUE(IsWindowEnabled(main_));
}

}  // namespace
