// Windows and classes: the message order of creation and destruction, creation failures,
// stale and invalid handles, classes and their values, styles, subclassing, text, the tree,
// z-order, positions and showing.
#include <algorithm>
#include <cstring>

#include "message_log.h"

namespace {

using user_testing::Seen;
using user_testing::UserTest;

// Takes edges, not a width and height: Rect(10, 10, 50, 40) describes an area of 40 by 30.
constexpr RECT Rect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

// Adds nothing to UserTest; it gives these tests their own suite name, while recorder_, host_ and
// the window helpers come from the base.
class WindowTest : public UserTest {};

TEST_F(WindowTest, CreatingAVisibleTopLevelWindowSendsWindowsOrder) {
  HWND top = TopLevel();
  ASSERT_NE(top, nullptr);
  // Size and position are reported straight after WM_CREATE, before the window is shown. The
  // activation and focus messages fall between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED,
  // because activation is part of the positioning call that shows the window.
  const std::vector<Seen> expected = {
      {top, WM_GETMINMAXINFO},
      {top, WM_NCCREATE},
      {top, WM_NCCALCSIZE},
      {top, WM_CREATE},
      {top, WM_SIZE},
      {top, WM_MOVE},
      {top, WM_SHOWWINDOW},
      {top, WM_WINDOWPOSCHANGING},
      {top, WM_ACTIVATEAPP},
      {top, WM_NCACTIVATE},
      {top, WM_ACTIVATE},
      {top, WM_SETFOCUS},
      {top, WM_WINDOWPOSCHANGED},
  };
  // Only filters the log and keeps the order in which messages arrived. The order of this list has
  // no meaning: WM_WINDOWPOSCHANGED stands before WM_ACTIVATEAPP here but is expected last.
  EXPECT_EQ(recorder_.Only({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE,
                            WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
                            WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}),
            expected);
  // The text is the window's from WM_NCCREATE on, and the host shows it as the title.
  char text[8] = {};
  EXPECT_EQ(GetWindowTextA(top, text, sizeof text), 3);
  EXPECT_STREQ(text, "top");
  EXPECT_EQ(host_.Info(PlatformHostWindow(top)).title, "top");
  EXPECT_TRUE(host_.Info(PlatformHostWindow(top)).visible);
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(GetFocus(), top);
}

TEST_F(WindowTest, CreatingAChildNotifiesItsParentsUnlessAskedNotTo) {
  HWND top = TopLevel();
  HWND mid = Child(top, 1, Rect(0, 0, 100, 100));
  recorder_.log.clear();
  HWND child = Child(mid, 7, Rect(10, 10, 50, 40));
  // The notification climbs from the direct parent to the top-level window, after WM_CREATE has
  // succeeded and before the child is shown.
  const std::vector<Seen> expected = {
      {child, WM_NCCREATE},
      {child, WM_NCCALCSIZE},
      {child, WM_CREATE},
      {child, WM_SIZE},
      {child, WM_MOVE},
      {mid, WM_PARENTNOTIFY},
      {top, WM_PARENTNOTIFY},
      {child, WM_SHOWWINDOW},
      {child, WM_WINDOWPOSCHANGING},
      {child, WM_WINDOWPOSCHANGED},
  };
  // WM_GETMINMAXINFO and WM_ACTIVATE are let through the filter but are absent from the expected
  // list, which proves that a child receives neither.
  EXPECT_EQ(recorder_.Only({WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                            WM_PARENTNOTIFY, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                            WM_WINDOWPOSCHANGED, WM_GETMINMAXINFO, WM_ACTIVATE}),
            expected);
  auto notify = recorder_.All(WM_PARENTNOTIFY, mid);
  ASSERT_EQ(notify.size(), 1u);
  // The low word of wparam names the event and the high word holds the child's id, here 7.
  EXPECT_EQ(LOWORD(notify[0].wparam), WM_CREATE);
  EXPECT_EQ(HIWORD(notify[0].wparam), 7);
  EXPECT_EQ(notify[0].lparam, reinterpret_cast<LPARAM>(child));
  auto size = recorder_.All(WM_SIZE, child);
  // The client size is 50 - 10 by 40 - 10, as this child has no border. WM_MOVE gives its place in
  // the parent's client coordinates.
  EXPECT_EQ(size[0].lparam, MAKELPARAM(40, 30));
  EXPECT_EQ(recorder_.All(WM_MOVE, child)[0].lparam, MAKELPARAM(10, 10));

  recorder_.log.clear();
  Child(mid, 8, Rect(0, 0, 5, 5), WS_VISIBLE, WS_EX_NOPARENTNOTIFY);
  // The style silences the whole chain, so neither mid nor top may be told.
  EXPECT_EQ(recorder_.Count(WM_PARENTNOTIFY), 0);
}

TEST_F(WindowTest, CreationThatTheWindowRefusesFailsAndLeavesNothing) {
  // The hook answers the message in refusing with answer, and expected is the complete list of
  // messages the failed window then receives.
  struct Case {
    const char* what;
    UINT refusing;
    LRESULT answer;
    std::vector<UINT> expected;
  };
  // A window refused at WM_NCCREATE gets WM_NCDESTROY alone, since it never saw WM_CREATE. One
  // refused at WM_CREATE has got further, so WM_DESTROY comes before WM_NCDESTROY.
  const Case cases[] = {
      {"WM_NCCREATE FALSE", WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
      {"WM_CREATE -1",
       WM_CREATE,
       -1,
       {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
  };
  HWND top = TopLevel();
  for (const Case& c : cases) {
    // Counted after the parent exists, so an unchanged number afterwards means the refused child
    // was fully removed.
    const std::size_t before = UserLiveWindowCount();
    recorder_.log.clear();
    // Returning true makes *result the answer to the message; returning false lets it be handled
    // in the normal way.
    recorder_.hook = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) {
      if (msg != c.refusing) return false;
      *result = c.answer;
      return true;
    };
    HWND child = Child(top, 1, Rect(0, 0, 10, 10));
    EXPECT_EQ(child, nullptr) << c.what;
    std::vector<UINT> seen;
    for (const auto& l : recorder_.log) {
      // The failed child's handle is never returned, so its messages are picked out as those that
      // do not belong to the parent.
      if (l.hwnd != top) seen.push_back(l.msg);
    }
    EXPECT_EQ(seen, c.expected) << c.what;
    EXPECT_EQ(UserLiveWindowCount(), before) << c.what;
    // Parents are told after WM_CREATE has succeeded, so a refused window must not be announced.
    EXPECT_EQ(recorder_.Count(WM_PARENTNOTIFY, top), 0) << c.what;
  }
}

TEST_F(WindowTest, CreationErrors) {
  HWND top = TopLevel();
  // A handle that was once valid, so the cases test a destroyed parent and not just an arbitrary
  // value.
  HWND gone = TopLevel();
  DestroyWindow(gone);
  struct Case {
    const char* what;
    const char* cls;
    HWND parent;
    DWORD style;
    DWORD error;
  };
  // A missing parent and a dead one give different errors for WS_CHILD. A dead owner for a popup
  // is reported in the same way as a dead parent.
  const Case cases[] = {
      {"unknown class", "NoSuchClass", top, WS_CHILD, ERROR_CANNOT_FIND_WND_CLASS},
      {"child without parent", "Logged", nullptr, WS_CHILD, ERROR_TLW_WITH_WSCHILD},
      {"child of a destroyed window", "Logged", gone, WS_CHILD, ERROR_INVALID_WINDOW_HANDLE},
      {"owned by a destroyed window", "Logged", gone, WS_POPUP, ERROR_INVALID_WINDOW_HANDLE},
  };
  for (const Case& c : cases) {
    // Cleared on each round so that an error left by the previous case cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(
        CreateWindowExA(0, c.cls, "", c.style, 0, 0, 10, 10, c.parent, nullptr, nullptr, nullptr),
        nullptr)
        << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST_F(WindowTest, DestroyingSendsDestroyParentFirstAndNcDestroyChildrenFirst) {
  HWND top = TopLevel();
  HWND a = Child(top, 1, Rect(0, 0, 50, 50));
  HWND a1 = Child(a, 11, Rect(0, 0, 10, 10));
  HWND b = Child(top, 2, Rect(60, 0, 100, 50));
  // A popup given top as its parent argument is owned by top and is not among its children, so it
  // is destroyed by a separate step.
  HWND owned = CreateWindowExA(0, "Logged", "owned", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, top,
                               nullptr, nullptr, nullptr);
  ASSERT_EQ(GetWindow(owned, GW_OWNER), top);
  recorder_.log.clear();
  const std::size_t before = UserLiveWindowCount();
  ASSERT_TRUE(DestroyWindow(top));
  // The owned window is finished completely before top gets its first message. WM_DESTROY then
  // runs down the tree as top, a, a1, b, while the children still exist. WM_NCDESTROY comes back
  // up as a1, a, b, top, so a parent outlives its children.
  const std::vector<Seen> expected = {
      {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {top, WM_DESTROY},  {a, WM_DESTROY},
      {a1, WM_DESTROY},    {b, WM_DESTROY},       {a1, WM_NCDESTROY}, {a, WM_NCDESTROY},
      {b, WM_NCDESTROY},   {top, WM_NCDESTROY},
  };
  EXPECT_EQ(recorder_.Only({WM_DESTROY, WM_NCDESTROY}), expected);
  // The five are top, a, a1, b and owned: one call removes both the children and the owned popup.
  EXPECT_EQ(UserLiveWindowCount(), before - 5);
  for (HWND h : {top, a, a1, b, owned}) EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(host_.HasWindow(PlatformHostWindow(top)));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTest, DestroyingAChildTellsItsParentFirstAndHidesIt) {
  HWND top = TopLevel();
  HWND child = Child(top, 5, Rect(0, 0, 50, 50));
  recorder_.log.clear();
  DestroyWindow(child);
  // The parent hears of it while the child is still intact. The child is then hidden, which causes
  // the two position messages, and is destroyed after that.
  const std::vector<Seen> expected = {
      {top, WM_PARENTNOTIFY}, {child, WM_WINDOWPOSCHANGING}, {child, WM_WINDOWPOSCHANGED},
      {child, WM_DESTROY},    {child, WM_NCDESTROY},
  };
  // WM_SHOWWINDOW passes the filter but is not expected: hiding a child as part of its destruction
  // does not send it.
  EXPECT_EQ(recorder_.Only({WM_PARENTNOTIFY, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_DESTROY,
                            WM_NCDESTROY, WM_SHOWWINDOW}),
            expected);
  EXPECT_EQ(LOWORD(recorder_.All(WM_PARENTNOTIFY)[0].wparam), WM_DESTROY);
  EXPECT_EQ(GetWindow(top, GW_CHILD), nullptr);
}

TEST_F(WindowTest, AWindowDestroyingItselfInsideItsOwnMessagesIsSafe) {
  HWND top = TopLevel();
  HWND child = Child(top, 1, Rect(0, 0, 10, 10));
  // The hook starts a second destruction from inside the first. It returns false, so the message
  // still goes on to the normal procedure after its window may already be gone.
  recorder_.hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_DESTROY && hwnd == child) DestroyWindow(top);  // the parent, mid-way
    if (msg == WM_USER) DestroyWindow(hwnd);
    return false;
  };
  HWND other = TopLevel();
  // The window is destroyed while this send is in progress, and the call must still come back with
  // an answer.
  EXPECT_EQ(SendMessageA(other, WM_USER, 0, 0), 0);
  EXPECT_FALSE(IsWindow(other));
  // The child's WM_DESTROY destroys its parent, whose destruction covers the same child again.
  // Both handles must be dead once the outer call returns.
  DestroyWindow(child);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(top));
}

TEST_F(WindowTest, StaleAndForgedHandlesFailEverywhere) {
  HWND stale = TopLevel();
  DestroyWindow(stale);
  // This value was not returned by any creation call, whereas stale belonged to a real window.
  // Lookup has to reject both.
  HWND forged = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x12345678));
  // The calls return BOOLs, handles, counts and ids. Converting them all to LONG_PTR lets one loop
  // compare each result with 0.
  struct Call {
    const char* name;
    std::function<LONG_PTR(HWND)> call;
  };
  RECT r{};
  POINT p{};
  PAINTSTRUCT ps{};
  char text[8] = {};
  const Call calls[] = {
      {"GetWindowRect", [&](HWND h) { return GetWindowRect(h, &r); }},
      {"GetClientRect", [&](HWND h) { return GetClientRect(h, &r); }},
      {"SetWindowPos", [](HWND h) { return SetWindowPos(h, nullptr, 0, 0, 1, 1, 0); }},
      {"MoveWindow", [](HWND h) { return MoveWindow(h, 0, 0, 1, 1, TRUE); }},
      {"ShowWindow", [](HWND h) { return ShowWindow(h, SW_SHOW); }},
      {"DestroyWindow", [](HWND h) { return DestroyWindow(h); }},
      {"PostMessageA", [](HWND h) { return PostMessageA(h, WM_USER, 0, 0); }},
      {"SetWindowTextA", [](HWND h) { return SetWindowTextA(h, "x"); }},
      {"GetWindowTextA", [&](HWND h) { return GetWindowTextA(h, text, sizeof text); }},
      {"GetWindowLongPtrA", [](HWND h) { return GetWindowLongPtrA(h, GWL_STYLE); }},
      {"SetWindowLongPtrA", [](HWND h) { return SetWindowLongPtrA(h, GWLP_USERDATA, 1); }},
      {"GetParent", [](HWND h) { return reinterpret_cast<LONG_PTR>(GetParent(h)); }},
      {"GetWindow", [](HWND h) { return reinterpret_cast<LONG_PTR>(GetWindow(h, GW_CHILD)); }},
      {"GetAncestor", [](HWND h) { return reinterpret_cast<LONG_PTR>(GetAncestor(h, GA_ROOT)); }},
      {"SetFocus", [](HWND h) { return reinterpret_cast<LONG_PTR>(SetFocus(h)); }},
      {"SetActiveWindow", [](HWND h) { return reinterpret_cast<LONG_PTR>(SetActiveWindow(h)); }},
      {"SetCapture", [](HWND h) { return reinterpret_cast<LONG_PTR>(SetCapture(h)); }},
      {"EnableWindow", [](HWND h) { return EnableWindow(h, FALSE); }},
      {"InvalidateRect", [](HWND h) { return InvalidateRect(h, nullptr, TRUE); }},
      {"RedrawWindow", [](HWND h) { return RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE); }},
      {"UpdateWindow", [](HWND h) { return UpdateWindow(h); }},
      {"GetUpdateRect", [&](HWND h) { return GetUpdateRect(h, &r, FALSE); }},
      {"BeginPaint", [&](HWND h) { return reinterpret_cast<LONG_PTR>(BeginPaint(h, &ps)); }},
      {"GetDC", [](HWND h) { return reinterpret_cast<LONG_PTR>(GetDC(h)); }},
      {"GetDCEx", [](HWND h) { return reinterpret_cast<LONG_PTR>(GetDCEx(h, nullptr, 0)); }},
      {"SetTimer", [](HWND h) { return static_cast<LONG_PTR>(SetTimer(h, 1, 100, nullptr)); }},
      {"ClientToScreen", [&](HWND h) { return ClientToScreen(h, &p); }},
      {"MapWindowPoints", [&](HWND h) { return MapWindowPoints(h, nullptr, &p, 1); }},
      {"GetClassNameA", [&](HWND h) { return GetClassNameA(h, text, sizeof text); }},
      {"GetClassLongPtrA",
       [](HWND h) { return static_cast<LONG_PTR>(GetClassLongPtrA(h, GCL_STYLE)); }},
      {"GetDlgItem", [](HWND h) { return reinterpret_cast<LONG_PTR>(GetDlgItem(h, 1)); }},
      {"GetDlgCtrlID", [](HWND h) { return static_cast<LONG_PTR>(GetDlgCtrlID(h)); }},
      {"EnumChildWindows",
       [](HWND h) {
         return EnumChildWindows(
             h, [](HWND, LPARAM) CALLBACK { return TRUE; }, 0);
       }},
      {"GetWindowThreadProcessId",
       [](HWND h) { return static_cast<LONG_PTR>(GetWindowThreadProcessId(h, nullptr)); }},
  };
  for (HWND h : {stale, forged}) {
    // These queries and SendMessageA answer with a plain false or 0, so they stay outside the
    // table, whose loop also demands an error code.
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_FALSE(IsWindowEnabled(h));
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
    for (const Call& c : calls) {
      // Several of these calls can return 0 on success too, such as MapWindowPoints for a zero
      // shift, so the error code is what proves the failure. It is reset to keep one row from
      // passing on the error of another.
      SetLastError(0);
      EXPECT_EQ(c.call(h), 0) << c.name;
      EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE) << c.name;
    }
  }
  // A handle is not reused for the next window while the old one could still be around.
  HWND next = TopLevel();
  // If the value were handed out again at once, code still holding the old handle would act on the
  // new window.
  EXPECT_NE(next, stale);
  EXPECT_FALSE(IsWindow(stale));
}

TEST_F(WindowTest, ClassesRegisterOnceAndKeepTheirValues) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = DefWindowProcA;
  // Room for two pointer-sized values per window, at offsets 0 and sizeof(LONG_PTR). The range
  // checks further down depend on this size.
  wc.cbWndExtra = 2 * sizeof(LONG_PTR);
  // A system colour is given as its index plus one, so that colour index 0 does not look like a
  // null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = "Values";
  ATOM atom = RegisterClassExA(&wc);
  ASSERT_NE(atom, 0);
  SetLastError(0);
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  wc.lpszClassName = "VALUES";  // class names ignore case
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  // The copy has a new name and differs otherwise in cbSize alone, so the failure must come from
  // the size check and not from a duplicate name.
  WNDCLASSEXA bad = wc;
  bad.cbSize = 0;
  bad.lpszClassName = "Bad";
  EXPECT_EQ(RegisterClassExA(&bad), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  WNDCLASSEXA info{};
  // A third spelling of the name finds the class, and the values are those of the first
  // registration.
  EXPECT_TRUE(GetClassInfoExA(nullptr, "values", &info));
  EXPECT_EQ(info.style, CS_HREDRAW | CS_VREDRAW);
  EXPECT_EQ(info.cbWndExtra, static_cast<int>(2 * sizeof(LONG_PTR)));
  EXPECT_EQ(info.hbrBackground, wc.hbrBackground);
  EXPECT_FALSE(GetClassInfoExA(nullptr, "Nothing", &info));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);

  // The atom returned by registration can stand in for the class name.
  HWND w = CreateWindowExA(0, MAKEINTRESOURCEA(atom), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  char name[4] = {};
  // Four bytes hold three characters and the terminator, so "Values" becomes "Val", and the
  // terminator is not counted in the result.
  EXPECT_EQ(GetClassNameA(w, name, sizeof name), 3);  // truncated to fit
  EXPECT_STREQ(name, "Val");
  EXPECT_EQ(GetClassLongPtrA(w, GCL_CBWNDEXTRA), 2 * sizeof(LONG_PTR));
  // The setter returns the previous value, and the new one is readable at once through the same
  // window.
  EXPECT_EQ(SetClassLongPtrA(w, GCL_STYLE, CS_DBLCLKS),
            static_cast<ULONG_PTR>(CS_HREDRAW | CS_VREDRAW));
  EXPECT_EQ(GetClassLongPtrA(w, GCL_STYLE), static_cast<ULONG_PTR>(CS_DBLCLKS));

  // Extra window bytes: zeroed, in range only.
  EXPECT_EQ(GetWindowLongPtrA(w, sizeof(LONG_PTR)), 0);
  EXPECT_EQ(SetWindowLongPtrA(w, sizeof(LONG_PTR), 42), 0);
  EXPECT_EQ(GetWindowLongPtrA(w, sizeof(LONG_PTR)), 42);
  SetLastError(0);
  // The two slots end at this offset, so it is the first one out of range. Zero is also a valid
  // stored value, as the fresh slot showed, so the error code has to tell the two apart.
  EXPECT_EQ(GetWindowLongPtrA(w, 2 * sizeof(LONG_PTR)), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

  // A class cannot go while one of its windows exists. After DestroyWindow the same call succeeds
  // once, and a repeat finds no class.
  EXPECT_FALSE(UnregisterClassA("Values", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClassA("Values", nullptr));
  EXPECT_FALSE(UnregisterClassA("Values", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
  EXPECT_EQ(
      CreateWindowExA(0, "Values", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
      nullptr);
}

TEST_F(WindowTest, StyleChangesAreAnnouncedAndMayBeAdjusted) {
  HWND top = TopLevel(WS_CAPTION);
  // An overlapped window always has a caption and clips its siblings.
  EXPECT_EQ(GetWindowLongPtrA(top, GWL_STYLE) & (WS_CAPTION | WS_CLIPSIBLINGS),
            static_cast<LONG_PTR>(WS_CAPTION | WS_CLIPSIBLINGS));
  recorder_.log.clear();
  // lparam points to the structure the setter is working with, so changing styleNew changes what
  // gets stored. The hook returns false because the edit is enough and the message can continue as
  // usual.
  recorder_.hook = [](HWND, UINT msg, WPARAM which, LPARAM lp, LRESULT*) {
    if (msg == WM_STYLECHANGING && which == static_cast<WPARAM>(GWL_EXSTYLE)) {
      reinterpret_cast<STYLESTRUCT*>(lp)->styleNew |= WS_EX_CLIENTEDGE;
    }
    return false;
  };
  LONG_PTR old = GetWindowLongPtrA(top, GWL_EXSTYLE);
  // The return value is the style before the call. The stored style then holds the requested bit
  // and also the one the hook added.
  EXPECT_EQ(SetWindowLongPtrA(top, GWL_EXSTYLE, old | WS_EX_TRANSPARENT), old);
  EXPECT_EQ(GetWindowLongPtrA(top, GWL_EXSTYLE),
            static_cast<LONG_PTR>(old | WS_EX_TRANSPARENT | WS_EX_CLIENTEDGE));
  auto changing = recorder_.All(WM_STYLECHANGING);
  auto changed = recorder_.All(WM_STYLECHANGED);
  ASSERT_EQ(changing.size(), 1u);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].wparam, static_cast<WPARAM>(GWL_EXSTYLE));
  EXPECT_EQ(recorder_.Only({WM_STYLECHANGING, WM_STYLECHANGED}),
            (std::vector<Seen>{{top, WM_STYLECHANGING}, {top, WM_STYLECHANGED}}));
}

LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// A window procedure has no parameter for its own data, so the previous procedure is kept in a
// global. It must be set before SubclassProc receives anything other than WM_USER, which is the
// one message it answers without passing on.
WNDPROC g_original = nullptr;
LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // 99 is an answer the recording procedure would not be expected to give, so it shows which
  // procedure handled the message.
  if (msg == WM_USER) return 99;
  return CallWindowProcA(g_original, hwnd, msg, wparam, lparam);
}

TEST_F(WindowTest, SubclassingUserDataAndIdentifiers) {
  HWND top = TopLevel();
  HWND child = Child(top, 12, Rect(0, 0, 5, 5));
  g_original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
  // Replacing the procedure returns the one it displaced, which is what CallWindowProcA needs to
  // carry on the chain.
  EXPECT_EQ(g_original, user_testing::Recorder::Proc);
  recorder_.log.clear();
  EXPECT_EQ(SendMessageA(child, WM_USER, 0, 0), 99);
  SendMessageA(child, WM_USER + 1, 0, 0);  // passed on to the original procedure
  // Both messages pass the filter, but WM_USER was answered by the subclass and never reached the
  // recorder.
  EXPECT_EQ(recorder_.Only({WM_USER, WM_USER + 1}), (std::vector<Seen>{{child, WM_USER + 1}}));

  EXPECT_EQ(SetWindowLongPtrA(child, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrA(child, GWLP_USERDATA), 1234);
  EXPECT_EQ(GetDlgCtrlID(child), 12);
  EXPECT_EQ(GetDlgItem(top, 12), child);
  // The setter returns the old id, 12. Lookups in the parent follow the change immediately: 12 is
  // no longer found and 13 finds the child.
  EXPECT_EQ(SetWindowLongPtrA(child, GWLP_ID, 13), 12);
  EXPECT_EQ(GetDlgItem(top, 12), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);
  EXPECT_EQ(GetDlgItem(top, 13), child);
  // For a child window this index gives its parent.
  EXPECT_EQ(GetWindowLongPtrA(child, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(top));
}

TEST_F(WindowTest, TextIsKeptInGbkAndTruncatedOnCharacterBoundaries) {
  HWND top = TopLevel();
  // Two double-byte characters and one single byte make five bytes, and lengths in this test count
  // bytes, not characters.
  const char kTitle[] = "\xB3\xB5\xC5\xC6x";  // 车牌x
  ASSERT_TRUE(SetWindowTextA(top, kTitle));
  EXPECT_EQ(GetWindowTextLengthA(top), 5);
  EXPECT_EQ(host_.Info(PlatformHostWindow(top)).title, "车牌x");
  struct Case {
    int buffer;
    const char* expected;
  };
  // One byte of the buffer goes to the terminator. Size 5 leaves four bytes, enough for both wide
  // characters. Size 4 leaves three, and since half a character may not be returned, one character
  // remains. Size 2 leaves a single byte, too little for the first character, so the text is
  // empty.
  const Case cases[] = {{6, kTitle}, {5, "\xB3\xB5\xC5\xC6"}, {4, "\xB3\xB5"}, {2, ""}, {1, ""}};
  for (const Case& c : cases) {
    char out[8];
    // Filling the buffer with z means the terminator that ends the string must have been written
    // by the call.
    std::memset(out, 'z', sizeof out);
    int n = GetWindowTextA(top, out, c.buffer);
    EXPECT_STREQ(out, c.expected) << c.buffer;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected))) << c.buffer;
  }
  char none[1] = {'z'};
  // With a count of 0 there is no room even for the terminator, so the buffer must stay untouched.
  EXPECT_EQ(GetWindowTextA(top, none, 0), 0);
  EXPECT_EQ(none[0], 'z');
}

TEST_F(WindowTest, TheTreeAnswersItsQueries) {
  HWND top = TopLevel();
  HWND a = Child(top, 1, Rect(0, 0, 50, 50));
  // Disabled so that the point queries at the end can skip it.
  HWND b = Child(top, 2, Rect(60, 0, 100, 50), WS_VISIBLE | WS_DISABLED);
  HWND b1 = Child(b, 21, Rect(0, 0, 10, 10));
  HWND popup = CreateWindowExA(0, "Logged", "", WS_POPUP, 0, 0, 5, 5, a, nullptr, nullptr, nullptr);
  // Children are created below their older siblings.
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetParent(b1), b);
  EXPECT_EQ(GetParent(top), nullptr);
  // A popup's owner is the top-level window of the window it was given.
  EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
  EXPECT_EQ(GetParent(popup), top);
  EXPECT_EQ(GetAncestor(b1, GA_ROOT), top);
  // The parent of a top-level window is the desktop here, although GetParent answers null for the
  // same window.
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), top);
  EXPECT_TRUE(IsChild(top, b1));
  EXPECT_FALSE(IsChild(b1, top));
  // Ownership does not make a window a child, even though GetParent(popup) returned top.
  EXPECT_FALSE(IsChild(top, popup));

  std::vector<HWND> seen;
  // A callback without captures is needed to serve as a plain function pointer, so the vector
  // travels through the LPARAM.
  EnumChildWindows(
      top,
      [](HWND h, LPARAM p) CALLBACK {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  // The walk goes down into a window's children before its next sibling, so b1 is reported right
  // after b.
  EXPECT_EQ(seen, (std::vector<HWND>{a, b, b1}));
  seen.clear();
  EnumWindows(
      [](HWND h, LPARAM p) CALLBACK {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return FALSE;  // stops after the first
      },
      reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen.size(), 1u);

  // Point queries, in the parent's client coordinates.
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{70, 10}), b);
  // Skipping b leaves no child at this point, but the point is still inside the parent, so the
  // parent itself is the answer.
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{70, 10}, CWP_SKIPDISABLED), top);
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{10, 10}, CWP_SKIPINVISIBLE), top);
  // Without a skip flag even a hidden child is found. A point outside the parent's client area
  // gives null.
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{10, 10}), a);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{-5, 10}), nullptr);
}

TEST_F(WindowTest, ZOrderOfChildrenAndTopLevelWindows) {
  HWND top = TopLevel();
  HWND a = Child(top, 1, Rect(0, 0, 10, 10));
  HWND b = Child(top, 2, Rect(0, 0, 10, 10));
  HWND c = Child(top, 3, Rect(0, 0, 10, 10));
  // Reads the children's ids from front to back, so the expected lists show the z-order directly.
  auto order = [&] {
    std::vector<int> ids;
    for (HWND h = GetWindow(top, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
      ids.push_back(GetDlgCtrlID(h));
    }
    return ids;
  };
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<int>{3, 1, 2}));
  // The second argument is the window to be placed behind, so c goes directly below b: 3, 1, 2
  // becomes 1, 2, 3.
  SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<int>{2, 3, 1}));
  // SWP_NOZORDER makes the second argument ignored. Without it, b would go below c and the order
  // would be 3, 2, 1.
  SetWindowPos(b, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(order(), (std::vector<int>{2, 3, 1}));

  HWND other = TopLevel();
  HWND topmost = TopLevel(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, "Logged", WS_EX_TOPMOST);
  HWND owned = CreateWindowExA(0, "Logged", "", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 10, 10,
                               top, nullptr, nullptr, nullptr);
  // Puts other above top first, so that raising top has something to change.
  SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // A topmost window stays above; bringing an owner up brings what it owns above it.
  SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  std::vector<HWND> tops;
  for (HWND h = GetWindow(top, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT)) tops.push_back(h);
  // The topmost window remains in front although top was raised with HWND_TOP. The owned popup
  // sits directly above its owner, and other has dropped to the back.
  EXPECT_EQ(tops, (std::vector<HWND>{topmost, owned, top, other}));
  std::vector<host::WindowId> ids(tops.size());
  std::transform(tops.begin(), tops.end(), ids.begin(), PlatformHostWindow);
  // The host must stack its own windows in the same order as the handles report, or the screen
  // would disagree with the queries.
  EXPECT_EQ(host_.Stacking(), ids);
}

TEST_F(WindowTest, AdjustWindowRectExUsesTheClassicMetrics) {
  struct Case {
    DWORD style;
    DWORD ex;
    BOOL menu;
    RECT expected;  // around a client of (0, 0, 100, 50)
  };
  // A fixed caption window has a 3 pixel frame, and its caption adds 19 above that, giving -22. A
  // sizable frame takes 4, giving -23. A menu bar adds another 19 at the top: 22 + 19 = 41. The
  // remaining rows are plain borders of 1, 2, 3 or 0 pixels.
  const Case cases[] = {
      {WS_CAPTION | WS_SYSMENU, 0, FALSE, Rect(-3, -22, 103, 53)},
      {WS_OVERLAPPEDWINDOW, 0, FALSE, Rect(-4, -23, 104, 54)},
      {WS_POPUP | WS_BORDER, 0, FALSE, Rect(-1, -1, 101, 51)},
      {WS_POPUP, WS_EX_CLIENTEDGE, FALSE, Rect(-2, -2, 102, 52)},
      {WS_POPUP | WS_DLGFRAME, WS_EX_DLGMODALFRAME, FALSE, Rect(-3, -3, 103, 53)},
      {WS_CHILD, 0, FALSE, Rect(0, 0, 100, 50)},
      {WS_CAPTION, 0, TRUE, Rect(-3, -41, 103, 53)},
  };
  for (const Case& c : cases) {
    RECT r{0, 0, 100, 50};
    // The call takes the menu flag before the extended style, the reverse of the order of the
    // fields in Case.
    ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.ex));
    EXPECT_EQ(r.left, c.expected.left) << std::hex << c.style;
    EXPECT_EQ(r.top, c.expected.top) << std::hex << c.style;
    EXPECT_EQ(r.right, c.expected.right) << std::hex << c.style;
    EXPECT_EQ(r.bottom, c.expected.bottom) << std::hex << c.style;
  }
  EXPECT_FALSE(AdjustWindowRectEx(nullptr, WS_CAPTION, FALSE, 0));
}

TEST_F(WindowTest, MovingAndSizingReportTheClientArea) {
  HWND top = TopLevel(WS_POPUP | WS_VISIBLE, 10, 20, 200, 100);
  HWND child = Child(top, 1, Rect(5, 6, 55, 36), WS_VISIBLE | WS_BORDER);
  RECT r{};
  GetWindowRect(child, &r);
  // The parent is a borderless popup at (10, 20), so a child at (5, 6) in its client area lies at
  // (15, 26) on the screen.
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.top, 26);
  GetClientRect(child, &r);
  // The window is 50 by 30; one pixel of border on each side leaves a client area of 48 by 28.
  EXPECT_EQ(r.right, 48);  // the border takes a pixel each side
  EXPECT_EQ(r.bottom, 28);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 16);
  EXPECT_EQ(p.y, 27);
  POINT q{1, 2};
  // The result packs the shift that was applied: the child's position plus its border, 5 + 1 and 6
  // + 1. The point (1, 2) therefore becomes (7, 9).
  EXPECT_EQ(MapWindowPoints(child, top, &q, 1), MAKELONG(6, 7));
  EXPECT_EQ(q.x, 7);
  EXPECT_EQ(q.y, 9);
  ScreenToClient(child, &p);
  EXPECT_EQ(p.x, 0);

  struct Case {
    const char* what;
    std::function<void()> act;
    int moves;
    int sizes;
  };
  // The cases build on one another and must keep their order. "same place" repeats the position
  // set by "move only" and the size set by "size only", so it changes nothing.
  const Case cases[] = {
      {"move and size", [&] { MoveWindow(child, 1, 1, 30, 20, TRUE); }, 1, 1},
      {"move only", [&] { SetWindowPos(child, nullptr, 2, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, 1,
       0},
      {"size only", [&] { SetWindowPos(child, nullptr, 0, 0, 40, 20, SWP_NOMOVE | SWP_NOZORDER); },
       0, 1},
      {"same place", [&] { MoveWindow(child, 2, 2, 40, 20, TRUE); }, 0, 0},
      {"z-order only",
       [&] { SetWindowPos(child, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, 0, 0},
  };
  for (const Case& c : cases) {
    recorder_.log.clear();
    c.act();
    // One WM_WINDOWPOSCHANGED is expected in each case, even where nothing moves. WM_MOVE and
    // WM_SIZE follow from real changes.
    EXPECT_EQ(recorder_.Count(WM_WINDOWPOSCHANGED, child), 1) << c.what;
    EXPECT_EQ(recorder_.Count(WM_MOVE, child), c.moves) << c.what;
    EXPECT_EQ(recorder_.Count(WM_SIZE, child), c.sizes) << c.what;
  }
  GetClientRect(child, &r);
  // The last size was 40 wide, less two border pixels.
  EXPECT_EQ(r.right, 38);

  // A frame change asks WM_NCCALCSIZE again and reports the client area it gives.
  recorder_.log.clear();
  recorder_.hook = [](HWND, UINT msg, WPARAM calc, LPARAM lp, LRESULT* result) {
    // A nonzero wparam means lparam points to NCCALCSIZE_PARAMS; with zero it would point to a
    // plain RECT, so that form is left to the normal handling.
    if (msg != WM_NCCALCSIZE || !calc) return false;
    auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
    // On entry the first rectangle is the window and on return it is the client area. Taking 5
    // from each side of 40 by 20 leaves 30 by 10.
    InflateRect(&p->rgrc[0], -5, -5);
    *result = 0;
    return true;
  };
  // The flags keep position, size and order, so SWP_FRAMECHANGED alone is the reason the frame is
  // calculated again.
  SetWindowPos(child, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  EXPECT_EQ(recorder_.Count(WM_NCCALCSIZE, child), 1);
  auto sizes = recorder_.All(WM_SIZE, child);
  // WM_SIZE follows the client area and not the window: the window stays 40 by 20 while its client
  // goes from 38 by 18 to 30 by 10.
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].lparam, MAKELPARAM(30, 10));
}

TEST_F(WindowTest, ShowWindowReportsThePreviousStateAndVisibilityNeedsTheAncestors) {
  HWND top = TopLevel(WS_CAPTION);
  HWND child = Child(top, 1, Rect(0, 0, 10, 10));
  EXPECT_FALSE(IsWindowVisible(top));
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  // The child's own style bit is set throughout. IsWindowVisible also looks at the ancestors,
  // which is why it said no above and says yes once top is shown.
  EXPECT_TRUE(GetWindowLongPtrA(child, GWL_STYLE) & WS_VISIBLE);
  recorder_.log.clear();
  // The return value tells whether the window was visible before, not whether the call worked, so
  // the first showing returns FALSE.
  EXPECT_FALSE(ShowWindow(top, SW_SHOWNA));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_EQ(GetActiveWindow(), nullptr);  // SW_SHOWNA leaves the activation alone
  EXPECT_EQ(recorder_.Count(WM_SHOWWINDOW, top), 1);
  // The window was already visible, hence TRUE, but this command still activates it, which
  // SW_SHOWNA had not done.
  EXPECT_TRUE(ShowWindow(top, SW_SHOW));
  EXPECT_EQ(recorder_.Count(WM_SHOWWINDOW, top), 1);  // no change, no message
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_TRUE(ShowWindow(top, SW_HIDE));
  EXPECT_FALSE(host_.Info(PlatformHostWindow(top)).visible);
  EXPECT_FALSE(ShowWindow(top, SW_HIDE));
  // One message for the showing and one for the first hide; hiding a hidden window adds none.
  EXPECT_EQ(recorder_.Count(WM_SHOWWINDOW, top), 2);
  // 42 is not one of the SW_ commands.
  EXPECT_FALSE(ShowWindow(top, 42));
}

}  // namespace
