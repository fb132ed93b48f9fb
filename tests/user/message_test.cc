// The message queue: the order messages come in, filters, the quit message, the blocking
// wait in the host, timers and timer procedures, sent and generated messages, and the
// host's own requests (close, going away).
#include "message_log.h"

namespace {

using user_testing::UserTest;

class MessageTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    top_ = TopLevel();
    ASSERT_NE(top_, nullptr);
    Pump();
    recorder_.log.clear();
    host_.ResetWaitLog();
  }
  HWND top_ = nullptr;
};

TEST_F(MessageTest, PostedThenInputThenPaintThenTimersThenQuit) {
  PostQuitMessage(7);
  SetTimer(top_, 1, 50, nullptr);
  host_.AdvanceClock(60);
  InvalidateRect(top_, nullptr, FALSE);
  host_.KeyDown('A');
  PostMessageA(top_, WM_USER, 0, 0);
  std::vector<UINT> order;
  MSG m;
  BOOL got;
  while ((got = GetMessageA(&m, nullptr, 0, 0)) > 0) {
    order.push_back(m.message);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(got, FALSE);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
  EXPECT_TRUE(host_.WaitTimeouts().empty());  // everything was there: no waiting
  // The quit message is taken once.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, PeekFiltersByWindowAndRangeAndCanLeaveTheMessage) {
  HWND other = TopLevel();
  Pump();
  PostMessageA(top_, WM_USER, 1, 0);
  PostMessageA(other, WM_USER + 1, 2, 0);
  PostThreadMessageA(GetCurrentThreadId(), WM_APP, 3, 0);
  PostMessageA(nullptr, WM_APP, 4, 0);  // no window: a thread message too
  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, other, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessageA(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_EQ(m.hwnd, nullptr);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 1, WM_APP, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  std::vector<WPARAM> rest;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) rest.push_back(m.wParam);
  EXPECT_EQ(rest, (std::vector<WPARAM>{1, 4}));

  HWND gone = TopLevel();
  DestroyWindow(gone);
  EXPECT_FALSE(PeekMessageA(&m, gone, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetMessageA(&m, gone, 0, 0), -1);
  EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
  EXPECT_FALSE(PostThreadMessageA(GetCurrentThreadId() + 1, WM_APP, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

// A change of the screen's size reaches every top-level window once, with the new size; the
// desktop window and the metrics follow. A size the host reports again changes nothing.
TEST_F(MessageTest, AResizedScreenIsAnnouncedToEveryTopLevelWindow) {
  HWND other = TopLevel();
  Pump();
  recorder_.log.clear();
  host_.SetScreenSize(800, 600);
  host::Event again;
  again.type = host::Event::Type::kScreenChanged;
  host_.Queue(again);
  Pump();
  std::vector<std::pair<HWND, LPARAM>> heard;
  for (const auto& m : recorder_.log) {
    if (m.msg == WM_DISPLAYCHANGE) heard.emplace_back(m.hwnd, m.lparam);
  }
  const LPARAM size = MAKELPARAM(800, 600);
  std::sort(heard.begin(), heard.end());
  std::vector<std::pair<HWND, LPARAM>> expected{{top_, size}, {other, size}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(heard, expected);
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  EXPECT_EQ(desktop.right, 800);
  EXPECT_EQ(desktop.bottom, 600);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
}

TEST_F(MessageTest, QuitWaitsForTheMessagesPostedAfterIt) {
  PostQuitMessage(3);
  PostMessageA(top_, WM_USER, 0, 0);
  MSG m;
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, WM_USER);
  // A filter that takes nothing else still lets the quit message through.
  ASSERT_EQ(GetMessageA(&m, top_, WM_USER + 5, WM_USER + 5), FALSE);
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(MessageTest, GetMessageSleepsInTheHostUntilInputOrTheNextTimer) {
  // No timer: one wait without a limit, until the input comes.
  POINT p = Screen(top_, 20, 20);
  host_.SetDriver([&, done = false](host::HeadlessHost& host) mutable {
    if (done) return false;
    host.Click(p.x, p.y);
    done = true;
    return true;
  });
  MSG m;
  do {
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    DispatchMessageA(&m);
  } while (m.message != WM_LBUTTONUP);
  host_.SetDriver(nullptr);
  EXPECT_EQ(host_.WaitTimeouts(), std::vector<int>{-1});

  // A timer: the wait lasts until it is due, not a moment longer, and only once.
  host_.ResetWaitLog();
  const DWORD start = GetTickCount();
  SetTimer(top_, 5, 250, nullptr);
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_EQ(host_.WaitTimeouts(), std::vector<int>{250});
  EXPECT_EQ(GetTickCount() - start, 250u);
  EXPECT_EQ(GetMessageTime(), GetTickCount());

  host_.ResetWaitLog();
  host_.AdvanceClock(100);
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(host_.WaitTimeouts(), std::vector<int>{150});
}

TEST_F(MessageTest, TimersFireWhenDueOnceHoweverLateAndStopWhenKilled) {
  auto timers = [&](UINT_PTR id) {
    int n = 0;
    for (const auto& l : recorder_.All(WM_TIMER, top_)) n += l.wparam == id;
    recorder_.log.clear();
    return n;
  };
  EXPECT_EQ(SetTimer(top_, 1, 100, nullptr), 1u);
  PumpFor(99);
  EXPECT_EQ(timers(1), 0);
  PumpFor(251);  // three periods late: one message
  EXPECT_EQ(timers(1), 1);
  PumpFor(100);
  EXPECT_EQ(timers(1), 1);
  // Setting it again replaces it, and its period starts anew.
  SetTimer(top_, 1, 300, nullptr);
  PumpFor(150);
  EXPECT_EQ(timers(1), 0);
  PumpFor(150);
  EXPECT_EQ(timers(1), 1);
  EXPECT_TRUE(KillTimer(top_, 1));
  PumpFor(1000);
  EXPECT_EQ(timers(1), 0);
  EXPECT_FALSE(KillTimer(top_, 1));
  // Shorter than the system allows: the minimum.
  SetTimer(top_, 2, 0, nullptr);
  PumpFor(10);
  EXPECT_EQ(timers(2), 1);
  KillTimer(top_, 2);

  // A window's timers go with it.
  HWND child = Child(top_, 1, RECT{0, 0, 10, 10});
  SetTimer(child, 3, 20, nullptr);
  DestroyWindow(child);
  PumpFor(100);
  EXPECT_EQ(recorder_.Count(WM_TIMER), 0);
}

struct ProcCall {
  HWND hwnd;
  UINT msg;
  UINT_PTR id;
};
std::vector<ProcCall> g_proc_calls;
void CALLBACK RecordTimer(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
  g_proc_calls.push_back({hwnd, msg, id});
}

TEST_F(MessageTest, ThreadTimersAndTimerProcedures) {
  g_proc_calls.clear();
  UINT_PTR a = SetTimer(nullptr, 0, 100, RecordTimer);
  UINT_PTR b = SetTimer(nullptr, 0, 100, RecordTimer);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  SetTimer(top_, 7, 100, RecordTimer);
  PumpFor(100);
  ASSERT_EQ(g_proc_calls.size(), 3u);
  EXPECT_EQ(g_proc_calls[0].hwnd, nullptr);
  EXPECT_EQ(g_proc_calls[0].msg, WM_TIMER);
  EXPECT_EQ(g_proc_calls[0].id, a);
  EXPECT_EQ(g_proc_calls[1].id, b);
  EXPECT_EQ(g_proc_calls[2].hwnd, top_);
  EXPECT_EQ(g_proc_calls[2].id, 7u);
  EXPECT_EQ(recorder_.Count(WM_TIMER), 0);  // the procedure took it, not the window
  EXPECT_TRUE(KillTimer(nullptr, a));
  EXPECT_TRUE(KillTimer(nullptr, b));
  KillTimer(top_, 7);

  // A WM_TIMER made up by the program calls no procedure.
  g_proc_calls.clear();
  MSG forged{top_, WM_TIMER, 8, reinterpret_cast<LPARAM>(RecordTimer), 0, {}};
  DispatchMessageA(&forged);
  EXPECT_TRUE(g_proc_calls.empty());
}

TEST_F(MessageTest, SentMessagesAreDirectCallsAndPaintComesUntilValidated) {
  recorder_.hook = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    if (msg == WM_USER) {
      *result = 1234;
      return true;
    }
    if (msg == WM_PAINT) return true;  // answers without validating
    return false;
  };
  EXPECT_EQ(SendMessageA(top_, WM_USER, 0, 0), 1234);
  EXPECT_EQ(recorder_.Count(WM_USER), 1);
  EXPECT_FALSE(InSendMessage());

  InvalidateRect(top_, nullptr, FALSE);
  MSG m;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    DispatchMessageA(&m);
  }
  ValidateRect(top_, nullptr);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  // A paint asked for without an update region comes once.
  RedrawWindow(top_, nullptr, nullptr, RDW_INTERNALPAINT);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
  DispatchMessageA(&m);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, WaitMessageReturnsWhenThereIsSomething) {
  PostMessageA(top_, WM_USER, 0, 0);
  EXPECT_TRUE(WaitMessage());
  EXPECT_TRUE(host_.WaitTimeouts().empty());
  Pump();
  host_.SetDriver([](host::HeadlessHost& host) {
    host.KeyDown('Q');
    return true;
  });
  EXPECT_TRUE(WaitMessage());
  host_.SetDriver(nullptr);
  EXPECT_EQ(host_.WaitTimeouts(), std::vector<int>{-1});
}

TEST_F(MessageTest, TheHostsCloseAndDepartureEndTheProgram) {
  host_.RequestClose(PlatformHostWindow(top_));
  Pump();
  EXPECT_FALSE(IsWindow(top_));
  EXPECT_EQ(recorder_.Count(WM_CLOSE), 1);

  host_.Disconnect();
  MSG m;
  // Every loop ends, however many are nested.
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
}

}  // namespace
