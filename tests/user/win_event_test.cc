// Accessibility events and their in-process hooks: which events USER raises for a window's
// life, focus, activation, enabling and an edit's text and selection, in their order, and
// the hooks' ranges and removal (also from inside a hook). The PlatformCallWhenIdle and
// descriptor calls that the accessibility bridge needs beside them are checked here too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_fixture.h"
#include "win32/win32.h"

namespace {

using ::testing::AllOf;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Ge;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The child, thread and time that a hook also receives are left out. The defaulted equality lets
// ElementsAre compare whole records, so a wrong object id fails a test as well as a wrong event or
// window.
struct Heard {
  DWORD event;
  HWND hwnd;
  LONG object;
  bool operator==(const Heard&) const = default;
};
std::vector<Heard> g_heard;
// The hook that Listen removes as soon as it is called for it; null removes none, since a hook
// that was set has a non-null handle.
HWINEVENTHOOK g_remove_on_hearing = nullptr;

// A hook callback gets no user pointer, so results go to globals. The event is recorded before the
// hook is removed, so the one that triggers the removal still counts.
void CALLBACK Listen(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child,
                     DWORD thread, DWORD time) {
  g_heard.push_back({event, hwnd, object});
  if (g_remove_on_hearing == hook) UnhookWinEvent(hook);
}

class WinEventTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The globals outlive each test, so what an earlier one heard must go.
    g_heard.clear();
    g_remove_on_hearing = nullptr;
  }
  // The events heard of kind `event` only.
  static std::vector<HWND> Of(DWORD event) {
    std::vector<HWND> out;
    for (const Heard& h : g_heard) {
      if (h.event == event) out.push_back(h.hwnd);
    }
    return out;
  }
  // Created without WS_VISIBLE, so the show event comes only from a later ShowWindow.
  HWND Frame() {
    return CreateWindowExA(0, "BUTTON", "frame", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
  }
};

TEST_F(WinEventTest, AWindowsLifeFocusAndEnablingAreAnnounced) {
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &Listen, 0, 0, 0);
  ASSERT_NE(hook, nullptr);
  HWND top = Frame();
  // WS_VISIBLE makes the edit announce its show at creation, before the frame is shown; hence edit
  // before top in the expected order of shows.
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, top, nullptr,
                              nullptr, nullptr);
  ShowWindow(top, SW_SHOW);
  SetFocus(edit);
  EnableWindow(top, FALSE);
  EnableWindow(top, TRUE);
  Pump();
  DestroyWindow(top);
  EXPECT_THAT(Of(EVENT_OBJECT_CREATE), ElementsAre(top, edit));
  EXPECT_THAT(Of(EVENT_OBJECT_SHOW), ElementsAre(edit, top));
  EXPECT_THAT(Of(EVENT_SYSTEM_FOREGROUND), ElementsAre(top));
  // Activation puts the focus on the window itself first.
  EXPECT_THAT(Of(EVENT_OBJECT_FOCUS), ElementsAre(top, edit));
  // Each alone would also pass on an empty list; the size check demands at least the two changes
  // made by disabling and enabling.
  EXPECT_THAT(Of(EVENT_OBJECT_STATECHANGE), AllOf(Each(top), SizeIs(Ge(2u))));
  // The child goes down with its parent and announces no hide of its own.
  EXPECT_THAT(Of(EVENT_OBJECT_HIDE), ElementsAre(top));
  EXPECT_THAT(Of(EVENT_OBJECT_DESTROY), ElementsAre(top, edit)) << "parent first, as WM_DESTROY";
  UnhookWinEvent(hook);
}

TEST_F(WinEventTest, AnEditAnnouncesItsValueThenItsCaretAndSelection) {
  HWND top = Frame();
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, top, nullptr,
                              nullptr, nullptr);
  ShowWindow(top, SW_SHOW);
  SetFocus(edit);
  Pump();
  // Set only after the pump, so creation, show and focus are not in the log. The value change lies
  // between the two ends of the range.
  HWINEVENTHOOK hook = SetWinEventHook(
      EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_TEXTSELECTIONCHANGED, nullptr, &Listen, 0, 0, 0);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("ab"));
  const auto typed = g_heard;
  g_heard.clear();
  // The caret stands at 2 after "ab". Start 2 and end 0 select both characters and move the caret
  // to 0, so both a caret and a selection event are due.
  SendMessageA(edit, EM_SETSEL, 2, 0);
  EXPECT_EQ(SendMessageA(edit, EM_GETCARETINDEX, 0, 0), 0) << "the caret is the second end";
  EXPECT_THAT(typed, ElementsAre(Heard{EVENT_OBJECT_VALUECHANGE, edit, OBJID_CLIENT},
                                 Heard{EVENT_OBJECT_LOCATIONCHANGE, edit, OBJID_CARET}));
  EXPECT_THAT(g_heard, ElementsAre(Heard{EVENT_OBJECT_LOCATIONCHANGE, edit, OBJID_CARET},
                                   Heard{EVENT_OBJECT_TEXTSELECTIONCHANGED, edit, OBJID_CLIENT}));
  UnhookWinEvent(hook);
  DestroyWindow(top);
}

TEST_F(WinEventTest, HooksHearOnlyTheirRangeAndNoneAfterTheyAreRemoved) {
  HWINEVENTHOOK focus_only =
      SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, &Listen, 0, 0, 0);
  HWINEVENTHOOK once =
      SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, &Listen, 0, 0, 0);
  g_remove_on_hearing = once;
  // The first call is heard and removes the hook from inside itself; the second finds no listener,
  // which leaves exactly one entry.
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, nullptr, OBJID_WINDOW, CHILDID_SELF);
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, nullptr, OBJID_WINDOW, CHILDID_SELF);
  NotifyWinEvent(EVENT_OBJECT_FOCUS, nullptr, OBJID_CLIENT, CHILDID_SELF);
  NotifyWinEvent(EVENT_OBJECT_SHOW, nullptr, OBJID_WINDOW, CHILDID_SELF);
  EXPECT_THAT(Of(EVENT_OBJECT_NAMECHANGE), ElementsAre(nullptr)) << "removed inside itself";
  EXPECT_THAT(Of(EVENT_OBJECT_FOCUS), ElementsAre(nullptr));
  EXPECT_THAT(Of(EVENT_OBJECT_SHOW), IsEmpty());
  EXPECT_FALSE(UnhookWinEvent(once));
  EXPECT_TRUE(UnhookWinEvent(focus_only));
  // A range whose minimum is above its maximum is refused.
  EXPECT_EQ(SetWinEventHook(EVENT_MAX, EVENT_MIN, nullptr, &Listen, 0, 0, 0), nullptr);
}

TEST_F(WinEventTest, IdleCallsRunOnceWhenTheLoopHasNothingLeft) {
  int calls = 0;
  PostMessageA(nullptr, WM_USER, 0, 0);
  PlatformCallWhenIdle([](void* count) { ++*static_cast<int*>(count); }, &calls);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(calls, 0) << "not while a message waits";
  // GetMessageA would sleep now: the call runs first, once, and then the host is waited on.
  int calls_when_waiting = -1;
  host_.SetDriver([&](host::HeadlessHost&) {
    calls_when_waiting = calls;
    // False means no more input will come, so GetMessageA returns FALSE instead of waiting on.
    return false;
  });
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(calls_when_waiting, 1);
}

TEST_F(WinEventTest, ADescriptorIsRefusedWhereTheHostCannotWatchIt) {
  EXPECT_FALSE(PlatformWatchDescriptor(
      0, [](void*) {}, nullptr));
}

}  // namespace
