// The "EDIT" control on the headless host, driven as a user drives it: keys, typed text,
// clicks and drags, the clipboard, undo, the limit, scrolling, colours and notifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/headless_fixture.h"
#include "support/top_level_window.h"

namespace {

constexpr char kZhong[] = "\xD6\xD0";  // 中
constexpr char kWen[] = "\xCE\xC4";    // 文
constexpr int kEditId = 101;
constexpr int kOtherId = 102;
constexpr unsigned kShift = static_cast<unsigned>(host::Modifier::kShift);
constexpr unsigned kCtrl = static_cast<unsigned>(host::Modifier::kCtrl);
constexpr unsigned kAlt = static_cast<unsigned>(host::Modifier::kAlt);
constexpr COLORREF kHighlight = RGB(10, 36, 106);

std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (auto p : parts) s += p;
  return s;
}

std::pair<DWORD, DWORD> Range(DWORD start, DWORD end) { return {start, end}; }

struct Notification {
  int id;
  WORD code;
  bool operator==(const Notification&) const = default;
};

class EditTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    current_ = this;
    parent_ = testing_support::CreateTopLevelWindow("EditTestParent", ParentProc, "edit",
                                                    RECT{100, 100, 520, 260});
    ASSERT_NE(parent_, nullptr);
    edit_ = MakeEdit(ES_AUTOHSCROLL, kEditId, 10);
    other_ = MakeEdit(ES_AUTOHSCROLL, kOtherId, 50);
    ASSERT_NE(edit_, nullptr);
    SetFocus(edit_);
    Pump();
    notifications_.clear();
  }
  void TearDown() override {
    // What a test put on the clipboard is not left for the next one.
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    if (brush_) DeleteObject(brush_);
    current_ = nullptr;
    HeadlessTest::TearDown();
  }

  HWND MakeEdit(DWORD style, int id, int y, int width = 200) {
    HWND edit = CreateWindowExA(
        WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, y, width, 24,
        parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (edit) {
      SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                   TRUE);
    }
    return edit;
  }

  static LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    EditTest* test = current_;
    if (test && msg == WM_COMMAND && lparam != 0) {
      test->notifications_.push_back({LOWORD(wparam), HIWORD(wparam)});
      return 0;
    }
    if (test && (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORSTATIC)) {
      test->colour_messages_.push_back(msg);
      if (test->brush_) return reinterpret_cast<LRESULT>(test->brush_);
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }

  std::string Text(HWND edit = nullptr) {
    edit = edit ? edit : edit_;
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(edit)) + 1, '\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextA(edit, text.data(), static_cast<int>(text.size()))));
    return text;
  }
  void SetText(const std::string& text) { SetWindowTextA(edit_, text.c_str()); }
  std::pair<DWORD, DWORD> Sel(HWND edit = nullptr) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(edit ? edit : edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  void Select(int anchor, int caret) { SendMessageA(edit_, EM_SETSEL, anchor, caret); }
  void Press(int vk, unsigned modifiers = 0) {
    host_.PressKey(vk, modifiers);
    Pump();
  }
  void Type(const std::string& utf8) {
    host_.TypeText(utf8);
    Pump();
  }
  // Client x of the character at index (its left edge), as the control reports it.
  int CharX(std::size_t index) {
    return GET_X_LPARAM(SendMessageA(edit_, EM_POSFROMCHAR, index, 0));
  }
  POINT ScreenPoint(int client_x, HWND edit = nullptr) {
    POINT p{client_x, 6};
    ClientToScreen(edit ? edit : edit_, &p);
    return p;
  }
  // Where the control lays out its line (EM_GETRECT).
  RECT FormatRect(HWND edit = nullptr) {
    RECT r{};
    SendMessageA(edit ? edit : edit_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  int CaretX() {
    POINT p{};
    GetCaretPos(&p);
    return p.x;
  }
  std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE mem = GetClipboardData(CF_TEXT)) {
      if (auto* bytes = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(mem)))) {
        text = bytes;
        GlobalUnlock(static_cast<HGLOBAL>(mem));
      }
    }
    CloseClipboard();
    return text;
  }
  void PutOnClipboard(const std::string& bytes) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    std::memcpy(GlobalLock(mem), bytes.c_str(), bytes.size() + 1);
    GlobalUnlock(mem);
    SetClipboardData(CF_TEXT, mem);
    CloseClipboard();
  }
  host::Image Capture() {
    Pump();
    return CaptureWindow(parent_);
  }
  // A pixel of the edit's client area in the captured parent window.
  COLORREF ClientPixel(const host::Image& image, int client_x, int client_y, HWND edit = nullptr) {
    POINT p{client_x, client_y};
    ClientToScreen(edit ? edit : edit_, &p);
    RECT outer{};
    GetWindowRect(parent_, &outer);
    return image.ColorRefAt(p.x - outer.left, p.y - outer.top);
  }

  static inline EditTest* current_ = nullptr;
  HWND parent_ = nullptr;
  HWND edit_ = nullptr;
  HWND other_ = nullptr;
  HBRUSH brush_ = nullptr;
  std::vector<Notification> notifications_;
  std::vector<UINT> colour_messages_;
};

TEST_F(EditTest, AnswersTheDialogManagerAndKeepsItsSettings) {
  EXPECT_EQ(CreateWindowExA(0, "EDIT", "", WS_CHILD | ES_MULTILINE, 0, 0, 50, 20, parent_, nullptr,
                            nullptr, nullptr),
            nullptr);
  EXPECT_EQ(SendMessageA(edit_, WM_GETDLGCODE, 0, 0),
            DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
  EXPECT_EQ(SendMessageA(edit_, EM_GETLIMITTEXT, 0, 0), 30000);
  SendMessageA(edit_, EM_SETLIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessageA(edit_, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(edit_, WM_GETFONT, 0, 0)),
            GetStockObject(DEFAULT_GUI_FONT));
  SendMessageA(edit_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(4, 6));
  EXPECT_EQ(SendMessageA(edit_, EM_GETMARGINS, 0, 0), MAKELRESULT(4, 6));
}

TEST_F(EditTest, TypedTextArrivesAsGbk) {
  Type("ab中文");
  EXPECT_EQ(Text(), Cat({"ab", kZhong, kWen}));
  EXPECT_EQ(SendMessageA(edit_, WM_GETTEXTLENGTH, 0, 0), 6);
  EXPECT_EQ(Sel(), Range(6, 6));
}

TEST_F(EditTest, LeadAndTrailBytesInTurnMakeOneCharacter) {
  SendMessageA(edit_, WM_CHAR, 0xD6, 0);
  EXPECT_EQ(Text(), "");  // half a character is not shown
  SendMessageA(edit_, WM_CHAR, 0xD0, 0);
  SendMessageA(edit_, WM_IME_CHAR, 0xCEC4, 0);
  EXPECT_EQ(Text(), Cat({kZhong, kWen}));
  // A lead byte whose next byte cannot be its trail is dropped; the byte is kept.
  SendMessageA(edit_, WM_CHAR, 0xD6, 0);
  SendMessageA(edit_, WM_CHAR, '1', 0);
  EXPECT_EQ(Text(), Cat({kZhong, kWen, "1"}));
}

TEST_F(EditTest, CaretKeysMoveOverWholeCharactersAndWords) {
  // a b ' ' 中 文 ' ' c d: bytes 0 1 2 3-4 5-6 7 8 9.
  SetText(Cat({"ab ", kZhong, kWen, " cd"}));
  struct Case {
    int anchor, caret;
    int key;
    unsigned modifiers;
    DWORD start, end;
    int caret_after;
  };
  const Case cases[] = {
      {0, 0, VK_RIGHT, 0, 1, 1, 1},
      {3, 3, VK_RIGHT, 0, 5, 5, 5},
      {5, 5, VK_LEFT, 0, 3, 3, 3},
      {3, 3, VK_RIGHT, kShift, 3, 5, 5},
      {7, 7, VK_LEFT, kShift, 5, 7, 5},
      {0, 0, VK_RIGHT, kCtrl, 3, 3, 3},
      {3, 3, VK_RIGHT, kCtrl, 5, 5, 5},  // each ideograph is a word of its own
      {5, 5, VK_RIGHT, kCtrl, 8, 8, 8},
      {10, 10, VK_LEFT, kCtrl, 8, 8, 8},
      {8, 8, VK_LEFT, kCtrl, 5, 5, 5},
      {5, 5, VK_LEFT, kCtrl, 3, 3, 3},
      {0, 0, VK_RIGHT, kCtrl | kShift, 0, 3, 3},
      {5, 5, VK_HOME, 0, 0, 0, 0},
      {5, 5, VK_END, 0, 10, 10, 10},
      {5, 5, VK_HOME, kShift, 0, 5, 0},
      {5, 5, VK_END, kShift, 5, 10, 10},
      // Without Shift the caret moves one character from its own end and the selection
      // collapses there.
      {2, 7, VK_LEFT, 0, 5, 5, 5},
      {2, 7, VK_RIGHT, 0, 8, 8, 8},
      {7, 2, VK_LEFT, 0, 1, 1, 1},
      {7, 2, VK_RIGHT, 0, 3, 3, 3},
      // In one line Up and Down move as Left and Right do, with Shift and Ctrl too.
      {3, 3, VK_UP, 0, 2, 2, 2},
      {3, 3, VK_DOWN, 0, 5, 5, 5},
      {5, 5, VK_UP, kShift, 3, 5, 3},
      {3, 3, VK_DOWN, kShift, 3, 5, 5},
      {2, 7, VK_UP, 0, 5, 5, 5},
      {0, 0, VK_DOWN, kCtrl, 3, 3, 3},
      {8, 8, VK_UP, kCtrl | kShift, 5, 8, 5},
      // Ctrl+A is no command of the classic control: nothing moves, nothing is typed.
      {4, 4, 'A', kCtrl, 3, 3, 3},
      {1, 5, 'A', kCtrl, 1, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.anchor << "," << c.caret << " key " << c.key
                                    << " modifiers " << c.modifiers);
    Select(c.anchor, c.caret);
    Press(c.key, c.modifiers);
    EXPECT_EQ(Sel(), Range(c.start, c.end));
    if (c.caret_after < 10) {
      EXPECT_EQ(CaretX(), CharX(c.caret_after));
    }
  }
  EXPECT_EQ(Text(), Cat({"ab ", kZhong, kWen, " cd"}));
}

TEST_F(EditTest, EachIdeographIsAWordForCtrlArrowsAndDoubleClicks) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<DWORD> stops;  // Ctrl+Right from the start, in turn; Ctrl+Left goes back
    DWORD click_at;            // the character a double-click lands on
    std::pair<DWORD, DWORD> word;
  };
  const std::string plate_query = "\xB3\xB5\xC5\xC6\xBA\xC5\xC2\xEB\xB2\xE9\xD1\xAF";
  const std::string plate =
      "\xBE\xA9"
      "A\xA1\xA4"
      "12345-\xBB\xA6"
      "B";  // 京A·12345-沪B
  const Case cases[] = {
      {"车牌号码查询", plate_query, {0, 2, 4, 6, 8, 10, 12}, 4, {4, 6}},  // 号
      {"京A·12345-沪B", plate, {0, 2, 3, 5, 11, 13, 14}, 7, {5, 11}},
      {"mixed", Cat({"ab ", kZhong, kWen, " cd"}), {0, 3, 5, 8, 10}, 5, {5, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(c.text);
    Press(VK_HOME);
    for (std::size_t i = 1; i < c.stops.size(); ++i) {
      Press(VK_RIGHT, kCtrl);
      EXPECT_EQ(Sel(), Range(c.stops[i], c.stops[i])) << "Ctrl+Right " << i;
    }
    for (std::size_t i = c.stops.size() - 1; i-- > 0;) {
      Press(VK_LEFT, kCtrl);
      EXPECT_EQ(Sel(), Range(c.stops[i], c.stops[i])) << "Ctrl+Left to stop " << i;
    }
    POINT p = ScreenPoint(CharX(c.click_at) + 2);  // inside the character's left half
    host_.DoubleClick(p.x, p.y);
    Pump();
    EXPECT_EQ(Sel(), c.word);
  }
}

TEST_F(EditTest, BackspaceAndDeleteRemoveWholeCharacters) {
  SetText(Cat({"a", kZhong, kWen, "b"}));
  Select(3, 3);
  Press(VK_BACK);
  EXPECT_EQ(Text(), Cat({"a", kWen, "b"}));
  Press(VK_DELETE);
  EXPECT_EQ(Text(), "ab");
  Select(0, -1);
  Press(VK_DELETE);
  EXPECT_EQ(Text(), "");
}

TEST_F(EditTest, DeleteWithModifiersCutsClearsOrTakesTheRestOfTheLine) {
  struct Case {
    const char* name;
    std::string text;
    int anchor, caret;
    unsigned modifiers;
    std::string after;
    DWORD caret_after;
    std::string clipboard;  // what the clipboard holds afterwards
  };
  const std::string text = Cat({"ab", kZhong, kWen, "cd"});  // a b 中 文 c d
  const Case cases[] = {
      {"Ctrl: to the end", text, 2, 2, kCtrl, "ab", 2, "before"},
      {"Ctrl: the selection", text, 2, 4, kCtrl, Cat({"ab", kWen, "cd"}), 2, "before"},
      {"Ctrl at the end", text, 8, 8, kCtrl, text, 8, "before"},
      {"Shift: the character before", text, 6, 6, kShift, Cat({"ab", kZhong, "cd"}), 4, "before"},
      {"Shift at the start", text, 0, 0, kShift, text, 0, "before"},
      {"Shift: cut the selection", text, 2, 6, kShift, "abcd", 2, Cat({kZhong, kWen})},
      {"Shift+Ctrl: nothing", text, 4, 4, kShift | kCtrl, text, 4, "before"},
      {"Ctrl after a lone lead byte", "x\xD6 y", 2, 2, kCtrl, "x\xD6", 2, "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutOnClipboard("before");
    SetText(c.text);
    Select(c.anchor, c.caret);
    Press(VK_DELETE, c.modifiers);
    EXPECT_EQ(Text(), c.after);
    EXPECT_EQ(Sel(), Range(c.caret_after, c.caret_after));
    EXPECT_EQ(ClipboardText(), c.clipboard);
    if (c.after != c.text) {
      // One undo step puts back what went, selected.
      Press('Z', kCtrl);
      EXPECT_EQ(Text(), c.text);
      DWORD removed = static_cast<DWORD>(c.text.size() - c.after.size());
      EXPECT_EQ(Sel(), Range(c.caret_after, c.caret_after + removed));
    }
  }
  SendMessageA(edit_, EM_SETREADONLY, TRUE, 0);
  SetText("fixed");
  Press(VK_DELETE, kCtrl);
  Press(VK_END);
  Press(VK_DELETE, kShift);
  EXPECT_EQ(Text(), "fixed");
}

TEST_F(EditTest, AnInsertionRightAfterTheLastIsOneUndoStep) {
  // Typed "ab", pasted "PQ": Ctrl+Z takes both back, a second Ctrl+Z brings both back
  // selected.
  SetText("x");
  Press(VK_END);
  Type("ab");
  PutOnClipboard("PQ");
  Press('V', kCtrl);
  EXPECT_EQ(Text(), "xabPQ");
  Press('Z', kCtrl);
  EXPECT_EQ(Text(), "x");
  Press('Z', kCtrl);
  EXPECT_EQ(Text(), "xabPQ");
  EXPECT_EQ(Sel(), Range(1, 5));

  // Chinese text typed after a paste, and EM_REPLACESEL after typing, join in the same way.
  SetText("");
  PutOnClipboard(kZhong);
  Press('V', kCtrl);
  Type("文");
  SendMessageA(edit_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("12"));
  EXPECT_EQ(Text(), Cat({kZhong, kWen, "12"}));
  Press('Z', kCtrl);
  EXPECT_EQ(Text(), "");
  Press('Z', kCtrl);
  EXPECT_EQ(Sel(), Range(0, 6));

  // A paste somewhere else is a step of its own.
  SetText("base");
  Press(VK_END);
  Type("x");
  Press(VK_HOME);
  Press('V', kCtrl);
  Press('Z', kCtrl);
  EXPECT_EQ(Text(), "basex");
}

// The first column and row of ink in the edit's client area (-1, -1 without any).
POINT FirstInk(const host::Image& image, HWND edit, HWND parent) {
  RECT client{};
  GetClientRect(edit, &client);
  RECT outer{};
  GetWindowRect(parent, &outer);
  POINT first{-1, -1};
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      POINT p{x, y};
      ClientToScreen(edit, &p);
      if (image.ColorRefAt(p.x - outer.left, p.y - outer.top) != RGB(255, 255, 255)) {
        if (first.x < 0 || x < first.x) first.x = x;
        if (first.y < 0) first.y = y;
      }
    }
  }
  return first;
}

TEST_F(EditTest, TheFontInfoMarginIsOnePixelBeforeTheText) {
  // The first ink of the text stands as far from the line's start as the margin says: one
  // pixel for the default (East Asian) face and a Western one alike, which inside the sunken
  // edge's one pixel of inset puts the tool's text where the system's control puts it.
  auto first_ink = [this] { return FirstInk(Capture(), edit_, parent_).x; };
  SetFocus(other_);  // no caret in the field: every dark pixel is ink
  SetText(Cat({kZhong, "W"}));
  EXPECT_EQ(SendMessageA(edit_, EM_GETMARGINS, 0, 0), MAKELRESULT(1, 1));
  int ink = first_ink();
  EXPECT_GE(ink, FormatRect().left);

  // Four pixels of margin move the same ink right by the difference, so the margin is what
  // places it.
  SendMessageA(edit_, EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(4, 0));
  EXPECT_EQ(first_ink(), ink + 3);
  // EC_USEFONTINFO in lParam restores it, as WM_SETFONT does.
  SendMessageA(edit_, EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(EC_USEFONTINFO, 0));
  EXPECT_EQ(LOWORD(SendMessageA(edit_, EM_GETMARGINS, 0, 0)), 1);
  EXPECT_EQ(first_ink(), ink);

  HFONT latin = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0,
                            "DejaVu Sans");
  SendMessageA(edit_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(4, 4));
  SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(latin), TRUE);
  EXPECT_EQ(SendMessageA(edit_, EM_GETMARGINS, 0, 0), MAKELRESULT(1, 1));
  SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  DeleteObject(latin);
}

TEST_F(EditTest, TheFormattingRectangleIsOneLineInsideTheBorder) {
  // EM_GETRECT of a single-line control: the client area less the border's inset and the
  // margins, one line of the font high, below the inset only when the client area has room for
  // the inset above and below the line; and the text is drawn there, so its ink stands at the
  // same place in the rectangle whatever the border.
  HDC dc = GetDC(edit_);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(edit_, dc);
  const int tm = metrics.tmHeight;
  struct Case {
    const char* what;
    DWORD style;
    DWORD ex_style;
    int extra;  // the client area's height, less the font's
    int top;
    int height;  // less the font's
    int inset;
  };
  const Case cases[] = {
      {"flat, shorter than a line", 0, 0, -1, 0, -1, 0},
      {"flat, taller than a line", 0, 0, 10, 0, 0, 0},
      {"sunken, one pixel more than a line", 0, WS_EX_CLIENTEDGE, 1, 0, 0, 1},
      {"sunken, room for the inset", 0, WS_EX_CLIENTEDGE, 2, 1, 0, 1},
      {"sunken, shorter than a line", 0, WS_EX_CLIENTEDGE, -1, 0, -1, 1},
      {"border, three pixels more than a line", WS_BORDER, 0, 3, 0, 0, 2},
      {"border, room for the inset", WS_BORDER, 0, 4, 2, 0, 2},
      {"sunken and border", WS_BORDER, WS_EX_CLIENTEDGE, 10, 1, 0, 1},
  };
  SetFocus(other_);  // no caret in the fields: every dark pixel is ink
  std::vector<POINT> ink_in_rect;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND edit = CreateWindowExA(c.ex_style, "EDIT", "W", WS_CHILD | WS_VISIBLE | c.style, 10, 90,
                                150, 40, parent_, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 TRUE);
    RECT window{};
    RECT client{};
    GetWindowRect(edit, &window);
    GetClientRect(edit, &client);
    const int frame = (window.bottom - window.top) - client.bottom;
    SetWindowPos(edit, nullptr, 0, 0, window.right - window.left, tm + c.extra + frame,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(edit, &client);
    ASSERT_EQ(client.bottom, tm + c.extra);
    const RECT r = FormatRect(edit);
    const LRESULT margins = SendMessageA(edit, EM_GETMARGINS, 0, 0);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.bottom - r.top, tm + c.height);
    EXPECT_EQ(r.left, c.inset + LOWORD(static_cast<DWORD_PTR>(margins)));
    EXPECT_EQ(client.right - r.right, c.inset + HIWORD(static_cast<DWORD_PTR>(margins)));
    const LRESULT first = SendMessageA(edit, EM_POSFROMCHAR, 0, 0);
    EXPECT_EQ(GET_X_LPARAM(first), r.left);
    EXPECT_EQ(GET_Y_LPARAM(first), r.top);
    if (c.extra >= 0 && !(c.style & WS_BORDER)) {
      UpdateWindow(edit);
      const POINT ink = FirstInk(Capture(), edit, parent_);
      ink_in_rect.push_back({ink.x - r.left, ink.y - r.top});
    }
    DestroyWindow(edit);
    Pump();  // the parent repaints where it stood before the next one comes
  }
  ASSERT_FALSE(ink_in_rect.empty());
  for (const POINT& p : ink_in_rect) {
    EXPECT_EQ(p.x, ink_in_rect.front().x);
    EXPECT_EQ(p.y, ink_in_rect.front().y);
  }
}

TEST_F(EditTest, ABorderIsDrawnInsideTheClientArea) {
  // WS_BORDER without a sunken edge: the control keeps the whole window as its client area
  // and draws the border there, one pixel of the window frame's colour, even at 1 x 1.
  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{120, 24}, Case{1, 1}}) {
    SCOPED_TRACE(c.width);
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 90, c.width,
                                c.height, parent_, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    RECT client{};
    GetClientRect(edit, &client);
    EXPECT_EQ(client.right, c.width);
    EXPECT_EQ(client.bottom, c.height);
    POINT origin{0, 0};
    ClientToScreen(edit, &origin);
    RECT window{};
    GetWindowRect(edit, &window);
    EXPECT_EQ(origin.x, window.left);
    EXPECT_EQ(origin.y, window.top);
    UpdateWindow(edit);
    host::Image image = Capture();
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    EXPECT_EQ(ClientPixel(image, 0, 0, edit), frame);
    EXPECT_EQ(ClientPixel(image, c.width - 1, c.height - 1, edit), frame);
    if (c.width > 2) {
      EXPECT_EQ(ClientPixel(image, c.width / 2, 0, edit), frame);
      EXPECT_EQ(ClientPixel(image, 1, c.height / 2, edit), RGB(255, 255, 255));
    }
    DestroyWindow(edit);
    Pump();  // the parent repaints where it stood before the next one comes
  }
}

TEST_F(EditTest, WordMovesInALongPastedTextAnswerAtOnce) {
  // 40,000 ideographs pasted, End, Ctrl+Left, a double-click: each answer must come from the
  // part of the text moved over, not from all of it before the caret.
  SendMessageA(edit_, EM_SETLIMITTEXT, 0, 0);
  std::string run;
  for (int i = 0; i < 40000; ++i) run += (i % 2 ? kZhong : kWen);
  PutOnClipboard(run);
  Press('V', kCtrl);
  ASSERT_EQ(Text().size(), run.size());
  DWORD end = static_cast<DWORD>(run.size());
  Press(VK_END);
  Press(VK_LEFT, kCtrl);
  EXPECT_EQ(Sel(), Range(end - 2, end - 2));
  Press(VK_LEFT, kCtrl | kShift);
  EXPECT_EQ(Sel(), Range(end - 4, end - 2));
  Press(VK_END);
  POINT last = ScreenPoint(CharX(end - 2) + 2);
  host_.DoubleClick(last.x, last.y);
  Pump();
  EXPECT_EQ(Sel(), Range(end - 2, end));
  Press(VK_DELETE, kCtrl);
  EXPECT_EQ(Text().size(), run.size() - 2);
}

TEST_F(EditTest, LoneLeadByteAtTheEndIsOneCharacter) {
  SetText("ab\xD6");
  Press(VK_END);
  Press(VK_LEFT);
  EXPECT_EQ(Sel(), Range(2, 2));
  Press(VK_END);
  Press(VK_BACK);
  EXPECT_EQ(Text(), "ab");
}

// ---- Long texts ------------------------------------------------------------------------------
// The field keeps its positions per run of a couple of hundred bytes and measures inside a run
// again when asked; these check that what it reports far into a long text, across the edges
// of its runs and after edits that cut, join and split them, is what GDI measures.

// x of every boundary of text in DEFAULT_GUI_FONT, from the start of the text. The texts here
// hold ASCII and whole GBK characters only, so a byte from 0x80 up starts two.
std::vector<std::pair<std::size_t, int>> MeasuredBoundaries(HWND edit, const std::string& text) {
  std::vector<INT> extents(text.size() + 1, 0);
  HDC dc = GetDC(edit);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  INT fit = 0;
  SIZE size{};
  GetTextExtentExPointA(dc, text.data(), static_cast<int>(text.size()), INT_MAX, &fit,
                        extents.data(), &size);
  SelectObject(dc, old);
  ReleaseDC(edit, dc);
  std::vector<std::pair<std::size_t, int>> boundaries{{0, 0}};
  for (std::size_t i = 0; i < text.size();) {
    i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
    boundaries.emplace_back(i, extents[i - 1]);
  }
  return boundaries;
}

TEST_F(EditTest, PositionsFarIntoALongTextFollowEveryEdit) {
  SendMessageA(edit_, EM_SETLIMITTEXT, 0, 0);
  std::string text;
  for (int i = 0; i < 700; ++i) text += Cat({kZhong, i % 5 ? "a" : "W"});  // 2,100 bytes
  SetText(text);
  std::string pasted;
  for (int i = 0; i < 300; ++i) pasted += Cat({"ab", kWen});
  struct Edit {
    const char* what;
    DWORD from, to;
    std::string insert;
    int times;
  };
  // Applied in turn; byte 255 is where the text's first run ends when it is set.
  const Edit edits[] = {
      {"nothing yet", 0, 0, "", 0},
      {"one character inside a run", 300, 300, "W", 1},
      {"a replacement across a run's edge", 249, 264, kWen, 1},
      {"typing at a run's edge", 255, 255, kZhong, 1},
      {"typing until a run splits", 600, 600, "a", 400},
      {"deleting until runs merge", 1000, 1001, "", 300},
      {"a paste over many runs", 10, 1400, pasted, 1},
      {"a deletion of many runs", 5, 1700, "", 1},
      {"typing at the end", 0xFFFF, 0xFFFF, kZhong, 200},
      {"the whole text replaced", 0, 0xFFFF, Cat({"W", kZhong}), 1},
  };
  auto hit = [&](int client_x) {
    return LOWORD(SendMessageA(edit_, EM_CHARFROMPOS, 0, MAKELPARAM(client_x, 5)));
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    for (int i = 0; i < e.times; ++i) {
      Select(static_cast<int>(e.from), static_cast<int>(e.to));
      SendMessageA(edit_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(e.insert.c_str()));
    }
    Pump();
    std::string now = Text();
    auto boundaries = MeasuredBoundaries(edit_, now);
    ASSERT_LT(boundaries.back().second, 30000) << "the text must stay in EM_POSFROMCHAR's range";
    int origin = CharX(0);
    DWORD caret = Sel().second;
    for (std::size_t k = 0; k + 1 < boundaries.size(); ++k) {
      auto [pos, x] = boundaries[k];
      int next_x = boundaries[k + 1].second;
      ASSERT_EQ(CharX(pos), origin + x) << "at byte " << pos;
      // A point just inside either edge of a character hits that edge.
      if (origin + x + 1 >= 0 && origin + next_x < 0x7FFF) {
        ASSERT_EQ(hit(origin + x + 1), pos) << "at byte " << pos;
        ASSERT_EQ(hit(origin + next_x - 1), boundaries[k + 1].first) << "at byte " << pos;
      }
      if (pos == caret) {
        EXPECT_EQ(CaretX(), origin + x);
      }
    }
    if (caret == now.size()) {
      EXPECT_EQ(CaretX(), origin + boundaries.back().second);
    }
  }
}

TEST_F(EditTest, CaretAndClicksFarIntoAVeryLongText) {
  // 120,000 bytes: far wider than EM_POSFROMCHAR's 16 bits, so only what is in view is asked.
  SendMessageA(edit_, EM_SETLIMITTEXT, 0, 0);
  const std::string group = Cat({"Wa", kZhong, kWen});
  std::string text;
  for (int i = 0; i < 20000; ++i) text += group;
  PutOnClipboard(text);
  Press('V', kCtrl);
  ASSERT_EQ(Text().size(), text.size());
  RECT client{};
  GetClientRect(edit_, &client);
  const auto end = static_cast<DWORD>(text.size());
  auto width = [&](const std::string& piece) {
    return MeasuredBoundaries(edit_, piece).back().second;
  };
  // EM_CHARFROMPOS stops at 0xFFFF: a click is the hit test here.
  auto click = [&](int client_x) {
    POINT p = ScreenPoint(client_x);
    host_.MouseDown(host::MouseButton::kLeft, p.x, p.y);
    host_.MouseUp(host::MouseButton::kLeft, p.x, p.y);
    Pump();
    return Sel();
  };
  // Each caret stands after a whole group "Wa中文".
  const std::pair<const char*, DWORD> cases[] = {
      {"at the end", end},
      {"in the middle", end / 2 + 6},
      {"a run's length before the end", end - 258},
  };
  for (const auto& [what, caret] : cases) {
    SCOPED_TRACE(what);
    ASSERT_EQ(caret % group.size(), 0u);
    Select(static_cast<int>(caret), static_cast<int>(caret));
    SendMessageA(edit_, EM_SCROLLCARET, 0, 0);
    Pump();
    int caret_x = CaretX();
    ASSERT_GE(caret_x, client.left);
    ASSERT_LT(caret_x, client.right);
    EXPECT_EQ(caret_x - CharX(caret - 6), width(group));
    EXPECT_EQ(caret_x - CharX(caret - 2), width(kWen));
    int before = CharX(caret - 2);
    EXPECT_EQ(click(caret_x - 1), Range(caret, caret));
    EXPECT_EQ(click(before + 1), Range(caret - 2, caret - 2));
  }
  Press(VK_END);
  Type("x");
  EXPECT_EQ(Sel(), Range(end + 1, end + 1));
  EXPECT_EQ(CaretX() - CharX(end), width("x"));
  EXPECT_LT(CaretX(), client.right);
  Press(VK_HOME);
  EXPECT_EQ(CharX(0), FormatRect().left);
  EXPECT_EQ(CaretX(), FormatRect().left);
}

TEST_F(EditTest, ATextWiderThanAnIntKeepsItsPositionsAtTheEnd) {
  // Big letters in a long line: past two thousand million pixels, where an int stops.
  HFONT huge = CreateFontA(-1000, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0,
                           "DejaVu Sans");
  ASSERT_NE(huge, nullptr);
  HDC dc = GetDC(edit_);
  HGDIOBJ old = SelectObject(dc, huge);
  SIZE w{};
  GetTextExtentPoint32A(dc, "W", 1, &w);
  SelectObject(dc, old);
  ReleaseDC(edit_, dc);
  ASSERT_GT(w.cx, 100);
  const auto n = static_cast<std::size_t>(INT_MAX / w.cx) + 1000;
  SendMessageA(edit_, EM_SETLIMITTEXT, 0, 0);
  SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(huge), FALSE);
  SetText(std::string(n, 'W'));
  Press(VK_END);
  RECT client{};
  GetClientRect(edit_, &client);
  const auto end = static_cast<DWORD>(n);
  ASSERT_EQ(Sel(), Range(end, end));
  int caret_x = CaretX();
  EXPECT_GE(caret_x, client.left);
  EXPECT_LT(caret_x, client.right);
  EXPECT_EQ(caret_x - CharX(n - 1), w.cx);
  // Points just inside the last letter's edges hit them.
  auto click = [&](int client_x) {
    POINT p = ScreenPoint(client_x);
    host_.MouseDown(host::MouseButton::kLeft, p.x, p.y);
    host_.MouseUp(host::MouseButton::kLeft, p.x, p.y);
    Pump();
    return Sel();
  };
  EXPECT_EQ(click(caret_x - 2), Range(end, end));
  Press(VK_LEFT);
  EXPECT_EQ(click(CaretX() + 2), Range(end - 1, end - 1));
  Press(VK_END);
  Type("W");
  EXPECT_EQ(CaretX() - CharX(n), w.cx);
  SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
               FALSE);
  DeleteObject(huge);
}

TEST_F(EditTest, SelectionBandEndsWhereItsCharactersDoAcrossRunEdges) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += Cat({kZhong, "a"});  // byte 256 is a trail byte
  SetText(text);
  struct Case {
    const char* what;
    int start, end;
  };
  const Case cases[] = {
      {"inside the first run", 99, 117},
      {"across the edge of the first run", 246, 264},
      {"from the edge of the first run", 255, 270},
      {"up to the edge of the first run", 243, 255},
      {"inside a later run", 402, 414},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Select(c.start, c.end);
    SendMessageA(edit_, EM_SCROLLCARET, 0, 0);
    host::Image image = Capture();
    int left = CharX(static_cast<std::size_t>(c.start));
    int right = CharX(static_cast<std::size_t>(c.end));
    ASSERT_GT(left, 1);
    ASSERT_GT(right, left);
    // The top row of the line holds no ink: only the band colours it.
    const int top = FormatRect().top;
    EXPECT_NE(ClientPixel(image, left - 1, top), kHighlight);
    EXPECT_EQ(ClientPixel(image, left, top), kHighlight);
    EXPECT_EQ(ClientPixel(image, right - 1, top), kHighlight);
    EXPECT_NE(ClientPixel(image, right, top), kHighlight);
  }
}

TEST_F(EditTest, ClipboardKeysRoundTrip) {
  struct Keys {
    int copy_key;
    unsigned copy_mods;
    int cut_key;
    unsigned cut_mods;
    int paste_key;
    unsigned paste_mods;
  };
  const Keys keys[] = {
      {'C', kCtrl, 'X', kCtrl, 'V', kCtrl},
      {VK_INSERT, kCtrl, VK_DELETE, kShift, VK_INSERT, kShift},
  };
  for (const Keys& k : keys) {
    SCOPED_TRACE(k.copy_key);
    SetText(Cat({"ab", kZhong, kWen, "cd"}));
    Select(2, 6);
    Press(k.copy_key, k.copy_mods);
    EXPECT_EQ(ClipboardText(), Cat({kZhong, kWen}));
    EXPECT_EQ(host_.GetClipboardText(), "中文");  // the host holds UTF-8
    Select(0, 2);
    Press(k.cut_key, k.cut_mods);
    EXPECT_EQ(Text(), Cat({kZhong, kWen, "cd"}));
    EXPECT_EQ(ClipboardText(), "ab");
    Press(VK_END);
    Press(k.paste_key, k.paste_mods);
    EXPECT_EQ(Text(), Cat({kZhong, kWen, "cdab"}));
    EXPECT_EQ(Sel(), Range(8, 8));
  }
}

TEST_F(EditTest, PasteKeepsTheFirstLineAndEveryGbkByte) {
  struct Case {
    std::string clipboard;
    std::string pasted;
  };
  const Case cases[] = {
      {"one\r\ntwo", "one"},
      {Cat({"x\x80", kZhong, "\xFFy"}), Cat({"x", kZhong, "y"})},
      {"\xD6", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clipboard);
    SetText("");
    PutOnClipboard(c.clipboard);
    Press('V', kCtrl);
    EXPECT_EQ(Text(), c.pasted);
  }
}

TEST_F(EditTest, ClipboardMessagesEditAsTheKeysDo) {
  SetText("abcdef");
  Select(1, 3);
  SendMessageA(edit_, WM_COPY, 0, 0);
  EXPECT_EQ(ClipboardText(), "bc");
  SendMessageA(edit_, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(), "adef");
  SendMessageA(edit_, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(), "abcdef");
  Select(0, 1);
  SendMessageA(edit_, WM_CUT, 0, 0);
  EXPECT_EQ(Text(), "bcdef");
  EXPECT_EQ(ClipboardText(), "a");
  SendMessageA(edit_, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(), "abcdef");
}

TEST_F(EditTest, CaretBlinksWhileFocused) {
  // An empty field: the caret stands at the start of the line on white.
  const int margin = FormatRect().left;
  bool seen_on = false;
  bool seen_off = false;
  for (int i = 0; i < 6; ++i) {
    COLORREF c = ClientPixel(Capture(), margin, 4);
    seen_on = seen_on || c == RGB(0, 0, 0);
    seen_off = seen_off || c == RGB(255, 255, 255);
    PumpFor(GetCaretBlinkTime());
  }
  EXPECT_TRUE(seen_on);
  EXPECT_TRUE(seen_off);
  SetFocus(other_);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ClientPixel(Capture(), margin, 4), RGB(255, 255, 255));
    PumpFor(GetCaretBlinkTime());
  }
}

TEST_F(EditTest, UndoTogglesWithCtrlZAndAltBackspace) {
  SetText("base");
  Press(VK_END);
  Type("xy");
  EXPECT_TRUE(SendMessageA(edit_, EM_CANUNDO, 0, 0));
  Press('Z', kCtrl);
  EXPECT_EQ(Text(), "base");
  Press(VK_BACK, kAlt);
  EXPECT_EQ(Text(), "basexy");
  Press('Z', kCtrl);
  EXPECT_EQ(Text(), "base");
  SendMessageA(edit_, WM_UNDO, 0, 0);
  EXPECT_EQ(Text(), "basexy");
  SetText("fresh");
  EXPECT_FALSE(SendMessageA(edit_, EM_CANUNDO, 0, 0));
}

TEST_F(EditTest, LimitCutsInputAtACharacterBoundary) {
  SendMessageA(edit_, EM_SETLIMITTEXT, 4, 0);
  Type("a中文");
  EXPECT_EQ(Text(), Cat({"a", kZhong}));
  EXPECT_NE(
      std::find(notifications_.begin(), notifications_.end(), Notification{kEditId, EN_MAXTEXT}),
      notifications_.end());
  PutOnClipboard(Cat({kWen, kWen}));
  Press('V', kCtrl);
  EXPECT_EQ(Text(), Cat({"a", kZhong}));  // one byte of room: no half character
  SendMessageA(edit_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("bcdef"));
  EXPECT_EQ(Text(), Cat({"a", kZhong, "b"}));
  // WM_SETTEXT is not limited, and the user can still edit all of it.
  SetText("longer than four");
  EXPECT_EQ(Text(), "longer than four");
}

TEST_F(EditTest, SetSelFollowsTheDocumentedRules) {
  SetText("abcdef");
  struct Case {
    int start, end;
    DWORD sel_start, sel_end;
    int caret;
  };
  const Case cases[] =
      {
          {0, -1, 0, 6, 6},    {2, 4, 2, 4, 4},  {4, 2, 2, 4, 2},  {3, 100, 3, 6, 6},
          {100, 200, 6, 6, 6}, {-5, 2, 2, 6, 2}, {0, -7, 0, 6, 6}, {1, 3, 1, 3, 3},
          {-1, 0, 3, 3, 3},  // -1 drops the selection and leaves the caret where it was
      };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "," << c.end);
    Select(c.start, c.end);
    EXPECT_EQ(Sel(), Range(c.sel_start, c.sel_end));
    if (c.caret < 6) {
      EXPECT_EQ(CaretX(), CharX(c.caret));
    }
  }
  SetText(Cat({"a", kZhong, "b"}));
  Select(2, 2);  // inside 中: its start
  EXPECT_EQ(Sel(), Range(1, 1));
}

TEST_F(EditTest, GetTextNeverSplitsACharacter) {
  SetText(Cat({"a", kZhong, "b"}));
  char buffer[3] = {'x', 'x', 'x'};
  EXPECT_EQ(SendMessageA(edit_, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 1);
  EXPECT_STREQ(buffer, "a");
}

TEST_F(EditTest, NotifiesItsParentInOrder) {
  Type("x");
  SetText("new");
  SetFocus(other_);
  Pump();
  const std::vector<Notification> expected = {
      {kEditId, EN_UPDATE},    {kEditId, EN_CHANGE},  // typing
      {kEditId, EN_UPDATE},    {kEditId, EN_CHANGE},  // WM_SETTEXT
      {kEditId, EN_KILLFOCUS}, {kOtherId, EN_SETFOCUS},
  };
  EXPECT_EQ(notifications_, expected);
}

TEST_F(EditTest, ClickPlacesTheCaretAndTakesTheFocus) {
  SetText(Cat({"ab", kZhong, "cd"}));
  SetFocus(other_);
  Pump();
  // The left part of 中 puts the caret before it, the right part after it.
  int left = CharX(2);
  int right = CharX(4);
  POINT p = ScreenPoint(left + (right - left) / 4);
  host_.Click(p.x, p.y);
  Pump();
  EXPECT_EQ(GetFocus(), edit_);
  EXPECT_EQ(Sel(), Range(2, 2));
  p = ScreenPoint(right - (right - left) / 4);
  host_.Click(p.x, p.y);
  Pump();
  EXPECT_EQ(Sel(), Range(4, 4));
}

TEST_F(EditTest, DragSelectsShiftClickExtendsDoubleClickTakesAWord) {
  SetText("one two three");
  POINT from = ScreenPoint(CharX(1));
  POINT to = ScreenPoint(CharX(6));
  host_.MouseMove(from.x, from.y);
  host_.MouseDown(host::MouseButton::kLeft, from.x, from.y);
  Pump();
  EXPECT_TRUE(host_.MouseCaptured());
  host_.MouseMove(to.x, to.y);
  host_.MouseUp(host::MouseButton::kLeft, to.x, to.y);
  Pump();
  EXPECT_FALSE(host_.MouseCaptured());
  EXPECT_EQ(Sel(), Range(1, 6));

  POINT further = ScreenPoint(CharX(10));
  host_.KeyDown(VK_SHIFT);
  host_.Click(further.x, further.y);
  host_.KeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(Sel(), Range(1, 10));

  POINT word = ScreenPoint(CharX(5));
  host_.DoubleClick(word.x, word.y);
  Pump();
  EXPECT_EQ(Sel(), Range(4, 8));  // "two " with its space
}

TEST_F(EditTest, DraggingPastTheRightEdgeScrollsTheText) {
  SetText(std::string(100, 'W'));
  Press(VK_HOME);
  RECT client{};
  GetClientRect(edit_, &client);
  POINT inside = ScreenPoint(5);
  POINT outside = ScreenPoint(client.right + 20);
  host_.MouseMove(inside.x, inside.y);
  host_.MouseDown(host::MouseButton::kLeft, inside.x, inside.y);
  host_.MouseMove(outside.x, outside.y);
  Pump();
  DWORD reached = Sel().second;
  for (int i = 0; i < 20; ++i) PumpFor(100);  // the pointer rests outside: the selection grows
  EXPECT_GT(Sel().second, reached + 5);
  EXPECT_LT(CharX(0), 0);  // the start has scrolled out to the left
  host_.MouseUp(host::MouseButton::kLeft, outside.x, outside.y);
  Pump();
  DWORD settled = Sel().second;
  for (int i = 0; i < 10; ++i) PumpFor(100);
  EXPECT_EQ(Sel().second, settled);
}

TEST_F(EditTest, TypingKeepsTheCaretInView) {
  RECT client{};
  GetClientRect(edit_, &client);
  for (int i = 0; i < 60; ++i) {
    Type("W");
    ASSERT_GE(CaretX(), client.left);
    ASSERT_LT(CaretX(), client.right);
  }
  EXPECT_LT(CharX(0), 0);
  Press(VK_HOME);
  EXPECT_EQ(CharX(0), FormatRect().left);
  EXPECT_EQ(CaretX(), CharX(0));
}

TEST_F(EditTest, TypingRepaintsOnlyWhatChanged) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += Cat({"ab", kZhong});
  SetText(text);
  SendMessageA(edit_, EM_SETLIMITTEXT, 0, 0);
  Press(VK_END);
  RECT field{};
  GetWindowRect(edit_, &field);
  host::WindowId window = PlatformHostWindow(parent_);
  auto presented_width = [&] {
    int width = 0;
    for (const host::Rect& r : host_.PresentedRects(window)) width += r.width;
    return width;
  };
  host_.ResetPresentLog();
  Type("x");
  // The new character and the caret, not the line.
  EXPECT_GT(presented_width(), 0);
  EXPECT_LT(presented_width(), (field.right - field.left) / 8);

  // In front of the text everything after the caret moves: the rest of the line is drawn.
  Press(VK_HOME);
  host_.ResetPresentLog();
  Type("x");
  EXPECT_GT(presented_width(), (field.right - field.left) / 2);
}

TEST_F(EditTest, WithoutAutoHScrollInputStopsAtTheFieldsWidth) {
  HWND narrow = MakeEdit(0, 103, 90, 60);
  SetFocus(narrow);
  Pump();
  notifications_.clear();
  for (int i = 0; i < 40; ++i) Type("W");
  std::string text = Text(narrow);
  EXPECT_GT(text.size(), 0u);
  EXPECT_LT(text.size(), 40u);
  ASSERT_FALSE(notifications_.empty());
  EXPECT_EQ(notifications_.back(), (Notification{103, EN_MAXTEXT}));
}

TEST_F(EditTest, SelectionIsHighlightedOnlyWhileFocused) {
  HWND keeps = MakeEdit(ES_AUTOHSCROLL | ES_NOHIDESEL, 104, 90);
  for (HWND e : {edit_, keeps}) {
    SetWindowTextA(e, "    ");  // spaces: the band has no glyph pixels
    SendMessageA(e, EM_SETSEL, 0, -1);
  }
  SetFocus(edit_);
  host::Image focused = Capture();
  int x = CharX(1) + 2;
  EXPECT_EQ(ClientPixel(focused, x, 1), kHighlight);
  EXPECT_EQ(ClientPixel(focused, x, 1, keeps), kHighlight);  // ES_NOHIDESEL

  SetFocus(other_);
  host::Image unfocused = Capture();
  EXPECT_EQ(ClientPixel(unfocused, x, 1), RGB(255, 255, 255));
  EXPECT_EQ(ClientPixel(unfocused, x, 1, keeps), kHighlight);
}

TEST_F(EditTest, ParentChoosesTheColours) {
  brush_ = CreateSolidBrush(RGB(255, 255, 0));
  InvalidateRect(edit_, nullptr, TRUE);
  host::Image image = Capture();
  RECT client{};
  GetClientRect(edit_, &client);
  EXPECT_EQ(ClientPixel(image, client.right - 3, client.bottom - 2), RGB(255, 255, 0));
  EXPECT_NE(std::find(colour_messages_.begin(), colour_messages_.end(), WM_CTLCOLOREDIT),
            colour_messages_.end());

  colour_messages_.clear();
  SendMessageA(edit_, EM_SETREADONLY, TRUE, 0);
  Capture();
  EXPECT_NE(std::find(colour_messages_.begin(), colour_messages_.end(), WM_CTLCOLORSTATIC),
            colour_messages_.end());
  Type("x");
  EXPECT_EQ(Text(), "");  // a read-only field takes no typing
}

// An owner that narrows the client area in WM_NCCALCSIZE, as the form runtime does for its
// one-line fields, and paints the bands it leaves in a colour of its own.
WNDPROC g_edit_proc = nullptr;
constexpr COLORREF kBandColour = RGB(0, 200, 0);
LRESULT CALLBACK NarrowingProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCALCSIZE) {
    LRESULT result = CallWindowProcA(g_edit_proc, hwnd, msg, wparam, lparam);
    RECT* r = reinterpret_cast<RECT*>(lparam);
    r->top += 5;
    r->bottom -= 5;
    return result;
  }
  if (msg == WM_NCPAINT) {
    HDC dc = GetWindowDC(hwnd);
    RECT outer{};
    GetWindowRect(hwnd, &outer);
    RECT all{0, 0, outer.right - outer.left, outer.bottom - outer.top};
    HBRUSH band = CreateSolidBrush(kBandColour);
    FillRect(dc, &all, band);
    DeleteObject(band);
    ReleaseDC(hwnd, dc);
    return 0;
  }
  return CallWindowProcA(g_edit_proc, hwnd, msg, wparam, lparam);
}

TEST_F(EditTest, PaintsOnlyTheClientAreaItsFrameLeaves) {
  g_edit_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NarrowingProc)));
  SetWindowPos(edit_, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  SetText(std::string(40, ' '));
  Select(0, -1);
  host::Image image = Capture();
  RECT client{};
  GetClientRect(edit_, &client);
  EXPECT_EQ(client.bottom, 24 - 4 - 10);
  EXPECT_EQ(ClientPixel(image, 20, 0), kHighlight);
  EXPECT_EQ(ClientPixel(image, 20, -1), kBandColour);
  EXPECT_EQ(ClientPixel(image, 20, client.bottom), kBandColour);
  POINT p{20, 0};
  ClientToScreen(edit_, &p);
  host_.Click(p.x, p.y - 2);  // in the band: not the text
  Pump();
  EXPECT_EQ(Sel(), Range(0, 40));
}

TEST_F(EditTest, IBeamOverTheTextAndTextInputWhileFocused) {
  POINT p = ScreenPoint(10);
  host_.MouseMove(p.x, p.y);
  Pump();
  EXPECT_EQ(host_.Cursor(), host::CursorShape::kIBeam);
  EXPECT_TRUE(host_.TextInputActive());
  POINT caret = ScreenPoint(CaretX());
  EXPECT_EQ(host_.TextInputRect().x, caret.x);
  SetFocus(parent_);
  Pump();
  EXPECT_FALSE(host_.TextInputActive());
}

TEST_F(EditTest, PasswordFieldShowsStarsAndKeepsItsTextOffTheClipboard) {
  HWND secret = MakeEdit(ES_AUTOHSCROLL | ES_PASSWORD, 105, 90);
  SetFocus(secret);
  Pump();
  PutOnClipboard("before");
  Type("p中");
  EXPECT_EQ(Text(secret), Cat({"p", kZhong}));
  // Each character is one star, whatever its size in bytes.
  int star = GET_X_LPARAM(SendMessageA(secret, EM_POSFROMCHAR, 1, 0)) -
             GET_X_LPARAM(SendMessageA(secret, EM_POSFROMCHAR, 0, 0));
  SendMessageA(secret, EM_SETSEL, 0, -1);
  Press('C', kCtrl);
  Press('X', kCtrl);
  EXPECT_EQ(ClipboardText(), "before");
  EXPECT_EQ(Text(secret), Cat({"p", kZhong}));
  SetWindowTextA(secret, Cat({kZhong, "p"}).c_str());
  EXPECT_EQ(GET_X_LPARAM(SendMessageA(secret, EM_POSFROMCHAR, 2, 0)) -
                GET_X_LPARAM(SendMessageA(secret, EM_POSFROMCHAR, 0, 0)),
            star);
}

TEST_F(EditTest, ContextMenuRunsItsCommands) {
  SetText("some text");
  Select(0, 4);
  // Each step answers the menu's loop: the first chooses "复制(C)", the second "全选(A)".
  std::vector<int> keys = {'C', 'A'};
  std::size_t next = 0;
  host_.SetDriver([&](host::HeadlessHost& host) {
    if (next >= keys.size()) return false;
    host.PressKey(keys[next++]);
    return true;
  });
  POINT p = ScreenPoint(CharX(2));
  host_.Click(p.x, p.y, host::MouseButton::kRight);
  Pump();
  EXPECT_EQ(ClipboardText(), "some");
  Select(2, 2);
  host_.Click(p.x, p.y, host::MouseButton::kRight);
  Pump();
  EXPECT_EQ(Sel(), Range(0, 9));
  host_.SetDriver(nullptr);
}

// While the context menu waits for input its loop tells the field's procedure it is idle
// (WM_ENTERIDLE, MSGF_MENU, the menu's window), and a program can end the menu from there.
struct IdleSeen {
  WNDPROC edit_proc = nullptr;
  int count = 0;
  WPARAM wparam = 0;
  HWND menu_window = nullptr;
  bool menu_window_visible = false;
};
IdleSeen idle_seen;

LRESULT CALLBACK EndsTheMenuWhenIdle(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_ENTERIDLE) {
    ++idle_seen.count;
    idle_seen.wparam = wparam;
    idle_seen.menu_window = reinterpret_cast<HWND>(lparam);
    idle_seen.menu_window_visible = IsWindowVisible(idle_seen.menu_window) != FALSE;
    EndMenu();
  }
  return CallWindowProcA(idle_seen.edit_proc, hwnd, msg, wparam, lparam);
}

TEST_F(EditTest, ContextMenuTellsTheFieldWhenItIsIdle) {
  SetText("text");
  idle_seen = {};
  idle_seen.edit_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EndsTheMenuWhenIdle)));
  // No driver: only the idle message can end this menu.
  SendMessageA(edit_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit_), MAKELPARAM(10, 10));
  SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(idle_seen.edit_proc));
  EXPECT_EQ(idle_seen.count, 1);
  EXPECT_EQ(idle_seen.wparam, MSGF_MENU);
  EXPECT_TRUE(idle_seen.menu_window_visible);
  EXPECT_FALSE(IsWindow(idle_seen.menu_window));
  EXPECT_EQ(Text(), "text");
}

TEST_F(EditTest, GreyedContextMenuCommandsDoNothing) {
  SetText("text");
  Select(1, 1);
  PutOnClipboard("clip");
  SendMessageA(edit_, EM_SETREADONLY, TRUE, 0);
  // Nothing selected and read-only: cut, copy, paste, delete and undo are greyed.
  std::vector<int> keys = {'T', 'C', 'P', 'D', 'U', VK_ESCAPE};
  std::size_t next = 0;
  host_.SetDriver([&](host::HeadlessHost& host) {
    if (next >= keys.size()) return false;
    host.PressKey(keys[next++]);
    return true;
  });
  POINT p = ScreenPoint(CharX(1));
  host_.Click(p.x, p.y, host::MouseButton::kRight);
  Pump();
  EXPECT_EQ(next, keys.size());
  EXPECT_EQ(Text(), "text");
  EXPECT_EQ(ClipboardText(), "clip");
  host_.SetDriver(nullptr);
}

}  // namespace
