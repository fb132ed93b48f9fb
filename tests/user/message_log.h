// The window-manager tests' recorder: a window class whose procedure writes down every
// message it sees, with a hook for the message a test wants to answer itself, and the
// comparison of that traffic with an expected table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/headless_fixture.h"

namespace user_testing {

struct Seen {
  HWND hwnd;
  UINT msg;
  bool operator==(const Seen& o) const { return hwnd == o.hwnd && msg == o.msg; }
};

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
};

inline const char* MessageName(UINT msg) {
  struct Name {
    UINT msg;
    const char* name;
  };
  static constexpr Name kNames[] = {
      {WM_CREATE, "WM_CREATE"},
      {WM_DESTROY, "WM_DESTROY"},
      {WM_MOVE, "WM_MOVE"},
      {WM_SIZE, "WM_SIZE"},
      {WM_ACTIVATE, "WM_ACTIVATE"},
      {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_KILLFOCUS, "WM_KILLFOCUS"},
      {WM_ENABLE, "WM_ENABLE"},
      {WM_SETTEXT, "WM_SETTEXT"},
      {WM_PAINT, "WM_PAINT"},
      {WM_CLOSE, "WM_CLOSE"},
      {WM_QUIT, "WM_QUIT"},
      {WM_ERASEBKGND, "WM_ERASEBKGND"},
      {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
      {WM_CANCELMODE, "WM_CANCELMODE"},
      {WM_SETCURSOR, "WM_SETCURSOR"},
      {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
      {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
      {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
      {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
      {WM_STYLECHANGING, "WM_STYLECHANGING"},
      {WM_STYLECHANGED, "WM_STYLECHANGED"},
      {WM_NCCREATE, "WM_NCCREATE"},
      {WM_NCDESTROY, "WM_NCDESTROY"},
      {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
      {WM_NCHITTEST, "WM_NCHITTEST"},
      {WM_NCPAINT, "WM_NCPAINT"},
      {WM_NCACTIVATE, "WM_NCACTIVATE"},
      {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
      {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
      {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"},
      {WM_KEYDOWN, "WM_KEYDOWN"},
      {WM_KEYUP, "WM_KEYUP"},
      {WM_CHAR, "WM_CHAR"},
      {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
      {WM_SYSKEYUP, "WM_SYSKEYUP"},
      {WM_SYSCHAR, "WM_SYSCHAR"},
      {WM_TIMER, "WM_TIMER"},
      {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
      {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
      {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
      {WM_RBUTTONUP, "WM_RBUTTONUP"},
      {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
      {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
      {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
      {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
      {WM_USER, "WM_USER"},
      {WM_USER + 1, "WM_USER+1"},
      {WM_USER + 2, "WM_USER+2"},
      {WM_APP, "WM_APP"},
  };
  for (const Name& n : kNames) {
    if (n.msg == msg) return n.name;
  }
  return "(other)";
}

// The recording procedure's log and hook; one test at a time.
struct Recorder {
  std::vector<Logged> log;
  // Called before the default handling; return true (and set *result) to answer.
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> hook;

  static Recorder*& Current() {
    static Recorder* current = nullptr;
    return current;
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Recorder* r = Current();
    if (r != nullptr) {
      r->log.push_back(Logged{hwnd, msg, wparam, lparam});
      LRESULT result = 0;
      if (r->hook && r->hook(hwnd, msg, wparam, lparam, &result)) return result;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }

  // The messages of the log that are in `only`, in order (hwnd filter optional).
  std::vector<Seen> Only(std::initializer_list<UINT> only, HWND hwnd = nullptr) const {
    std::set<UINT> wanted(only);
    std::vector<Seen> out;
    for (const Logged& l : log) {
      if (wanted.count(l.msg) && (hwnd == nullptr || l.hwnd == hwnd))
        out.push_back({l.hwnd, l.msg});
    }
    return out;
  }
  std::vector<Logged> All(UINT msg, HWND hwnd = nullptr) const {
    std::vector<Logged> out;
    for (const Logged& l : log) {
      if (l.msg == msg && (hwnd == nullptr || l.hwnd == hwnd)) out.push_back(l);
    }
    return out;
  }
  int Count(UINT msg, HWND hwnd = nullptr) const { return static_cast<int>(All(msg, hwnd).size()); }
};

inline void PrintTo(const Seen& s, std::ostream* os) {
  *os << MessageName(s.msg) << "@" << static_cast<const void*>(s.hwnd);
}

// The fixture of the window-manager tests: a headless host, a recording window class
// ("Logged", with CS_DBLCLKS, the arrow and a button-face background) and a plain one
// ("Quiet", no background, no cursor).
class UserTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Recorder::Current() = &recorder_;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Recorder::Proc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "Logged";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    wc.style = 0;
    wc.hCursor = nullptr;
    wc.hbrBackground = nullptr;
    wc.lpszClassName = "Quiet";
    ASSERT_NE(RegisterClassExA(&wc), 0);
  }
  void TearDown() override {
    recorder_.hook = nullptr;  // it may hold references to the test's locals
    HeadlessTest::TearDown();
    Recorder::Current() = nullptr;
  }

  HWND TopLevel(DWORD style = WS_CAPTION | WS_SYSMENU | WS_VISIBLE, int x = 100, int y = 100,
                int w = 300, int h = 200, const char* cls = "Logged", DWORD ex = 0) {
    return CreateWindowExA(ex, cls, "top", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
  }
  HWND Child(HWND parent, int id, RECT r, DWORD style = WS_VISIBLE, DWORD ex = 0,
             const char* cls = "Logged") {
    return CreateWindowExA(ex, cls, "", WS_CHILD | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  // A point of a window's client area in screen coordinates.
  static POINT Screen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }

  Recorder recorder_;
};

}  // namespace user_testing
