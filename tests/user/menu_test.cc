// Popup menus: the item calls and their failure values, and TrackPopupMenu's loop driven by
// keys and the mouse, its notifications, where it is placed, and how it looks.
#include "frame_test_support.h"

namespace {

using frame_testing::FrameTest;
using frame_testing::MenuItemCentre;
using frame_testing::MenuWindows;
using frame_testing::Seen;
using frame_testing::Traffic;

// The ids differ from the item positions 0 to 3, so a lookup by the wrong one of the two shows in
// the results.
constexpr UINT kOpen = 101;
constexpr UINT kGreyed = 102;
constexpr UINT kCopy = 103;
// Open, a separator, a greyed item, Copy with its accelerator.
const std::vector<bool> kSeparators = {false, true, false, false};

// Builds positions 0 to 3 in the order kSeparators describes; the two must change together, as the
// mouse tests find items through that list. The caller destroys the menu.
HMENU MakeMenu() {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, kOpen, "&Open");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING | MF_GRAYED, kGreyed, "&Greyed");
  AppendMenuA(menu, MF_STRING, kCopy, "&Copy\tCtrl+C");
  return menu;
}

// ---- The item calls ---------------------------------------------------------------------

TEST_F(FrameTest, ItemsAreAppendedInsertedAndRemovedByCommandOrPosition) {
  HMENU menu = MakeMenu();
  ASSERT_TRUE(IsMenu(menu));
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_TRUE(InsertMenuA(menu, 0, MF_BYPOSITION | MF_STRING, 200, "First"));
  // Insertion goes before the named item, so 201 lands just ahead of Copy. In the next call
  // position 0xFFFFFFFF means the end.
  EXPECT_TRUE(InsertMenuA(menu, kCopy, MF_BYCOMMAND | MF_STRING, 201, "Before copy"));
  EXPECT_TRUE(InsertMenuA(menu, 0xFFFFFFFF, MF_BYPOSITION | MF_STRING, 202, "Last"));
  // The separator was appended with id 0 and reports it.
  const UINT ids[] = {200, kOpen, 0, kGreyed, 201, kCopy, 202};
  ASSERT_EQ(GetMenuItemCount(menu), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(GetMenuItemID(menu, i), ids[i]) << "position " << i;

  // Removes one item by id and one by position, taking seven down to five and bringing Open back
  // to position 0.
  EXPECT_TRUE(DeleteMenu(menu, 201, MF_BYCOMMAND));
  EXPECT_TRUE(RemoveMenu(menu, 0, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(menu), 5);
  EXPECT_EQ(GetMenuItemID(menu, 0), kOpen);
  EXPECT_FALSE(DeleteMenu(menu, 999, MF_BYCOMMAND));
  EXPECT_FALSE(InsertMenuA(menu, 999, MF_BYCOMMAND, 1, "x"));
  // With five items the valid positions are 0 to 4, so this asks one past the end and the next
  // line one before the start.
  EXPECT_EQ(GetMenuItemID(menu, 5), 0xFFFFFFFFu);
  EXPECT_EQ(GetMenuItemID(menu, -1), 0xFFFFFFFFu);
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
}

TEST_F(FrameTest, StateCallsReturnThePreviousState) {
  HMENU menu = MakeMenu();
  // Each call returns the state from before it, so this one reports enabled and the next reports
  // the grey set here.
  EXPECT_EQ(EnableMenuItem(menu, kOpen, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(menu, kOpen, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(menu, 2, MF_BYPOSITION | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  // MF_BYCOMMAND is zero, so flags without MF_BYPOSITION look the item up by id. A missing item
  // gives -1, which differs from both real states.
  EXPECT_EQ(EnableMenuItem(menu, 999, MF_ENABLED), -1);
  EXPECT_EQ(CheckMenuItem(menu, kCopy, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(menu, kCopy, MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 999, MF_CHECKED), 0xFFFFFFFFu);
  CheckMenuItem(menu, kCopy, MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu, kCopy, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(menu, 999, MF_BYCOMMAND), 0xFFFFFFFFu);

  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), 0xFFFFFFFFu);
  EXPECT_TRUE(SetMenuDefaultItem(menu, kCopy, FALSE));
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), kCopy);
  // TRUE asks for the position instead of the id, and Copy stands at position 3.
  EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), 3u);
  // Here TRUE makes the 0 a position, so Open becomes the default and Copy must lose its
  // MF_DEFAULT bit.
  EXPECT_TRUE(SetMenuDefaultItem(menu, 0, TRUE));  // one default at a time
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), kOpen);
  EXPECT_EQ(GetMenuState(menu, kCopy, MF_BYCOMMAND) & MF_DEFAULT, 0u);
  // A greyed default is skipped unless asked for (GMDI_USEDISABLED).
  EnableMenuItem(menu, kOpen, MF_GRAYED);
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), 0xFFFFFFFFu);
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0x0001), kOpen);
  // 0xFFFFFFFF removes the default. The check that follows includes greyed items, so it cannot
  // pass merely because Open is greyed.
  EXPECT_TRUE(SetMenuDefaultItem(menu, 0xFFFFFFFF, FALSE));
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0x0001), 0xFFFFFFFFu);
  EXPECT_FALSE(SetMenuDefaultItem(menu, 999, FALSE));
  EXPECT_FALSE(SetMenuDefaultItem(menu, 1, TRUE)) << "a separator cannot be the default";
  DestroyMenu(menu);
}

TEST_F(FrameTest, MenuStringsAreCutOnACharacterBoundary) {
  HMENU menu = CreatePopupMenu();
  const std::string close = frame_testing::Gbk("关闭(&C)");  // 2 + 2 + 4 bytes
  AppendMenuA(menu, MF_STRING, 1, close.c_str());
  // With no buffer the call returns the length it would need, without the terminating zero.
  EXPECT_EQ(GetMenuStringA(menu, 1, nullptr, 0, MF_BYCOMMAND), 8);
  char buffer[16];
  EXPECT_EQ(GetMenuStringA(menu, 1, buffer, sizeof(buffer), MF_BYCOMMAND), 8);
  EXPECT_EQ(std::string(buffer), close);
  // Room for 3 bytes: the second character would be split, so only the first comes.
  EXPECT_EQ(GetMenuStringA(menu, 1, buffer, 4, MF_BYCOMMAND), 2);
  // A size of 4 includes the terminator. Two bytes make up the first character; the third would be
  // half of the next one, so it is dropped.
  EXPECT_EQ(std::string(buffer), close.substr(0, 2));
  EXPECT_EQ(GetMenuStringA(menu, 9, buffer, sizeof(buffer), MF_BYCOMMAND), 0);
  DestroyMenu(menu);
}

TEST_F(FrameTest, InvalidMenusAndRefusedItemKindsFail) {
  // A value that no menu call returned, to stand for a bad handle.
  const HMENU bogus = HandleFromValue<HMENU>(0x7777);
  SetLastError(0);
  EXPECT_FALSE(AppendMenuA(bogus, MF_STRING, 1, "x"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
  EXPECT_FALSE(DestroyMenu(bogus));
  EXPECT_FALSE(IsMenu(nullptr));
  // The failure value depends on the call: -1 for a count, 0xFFFFFFFF for a state, and 0 for a
  // string length.
  EXPECT_EQ(GetMenuItemCount(bogus), -1);
  EXPECT_EQ(GetMenuState(bogus, 0, MF_BYPOSITION), 0xFFFFFFFFu);
  EXPECT_EQ(GetMenuStringA(bogus, 0, nullptr, 0, MF_BYPOSITION), 0);
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  SetLastError(0);
  // Submenus and owner-drawn items are refused here, and a refused append must leave the menu
  // empty.
  EXPECT_FALSE(AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  EXPECT_FALSE(AppendMenuA(menu, MF_OWNERDRAW, 1, nullptr));
  EXPECT_EQ(GetMenuItemCount(menu), 0);

  // A real owner, so that the bad menu is the only fault in the first call. The second call turns
  // this round, with a good menu and no owner.
  HWND owner = MakeMainWindow();
  SetLastError(0);
  EXPECT_FALSE(TrackPopupMenu(bogus, 0, 0, 0, 0, owner, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
  SetLastError(0);
  EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  DestroyMenu(menu);
  // The append failed, so sub never became part of menu and has to be destroyed separately.
  DestroyMenu(sub);
}

// ---- Tracking ---------------------------------------------------------------------------

struct KeyCase {
  // The name is used both as the test's name and in failure messages. An expected value of 0 means
  // that nothing was chosen.
  const char* name;
  std::vector<int> keys;  // virtual keys; a lower-case letter is typed as text
  UINT expected;
};
// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class MenuKeysTest : public FrameTest, public ::testing::WithParamInterface<KeyCase> {};

// TrackPopupMenu does not return until the menu closes, so the keys are queued first and its loop
// then takes them in order.
TEST_P(MenuKeysTest, KeysChooseOrCancel) {
  HWND owner = MakeMainWindow();
  HMENU menu = MakeMenu();
  for (int key : GetParam().keys) {
    // A letter is sent as a key press and as text: 'c' becomes the virtual key 'C' followed by the
    // character. Codes from 0x61 to 0x7A count as letters here, so number-pad digits 1 to 9 and F1
    // to F11 cannot be listed as keys in a case.
    if (key >= 'a' && key <= 'z') {
      host_.PressKey(key - 'a' + 'A');
      host_.TypeText(std::string(1, static_cast<char>(key)));
    } else {
      host_.PressKey(key);
    }
  }
  // Esc last, so that a case that chooses nothing still ends the menu.
  host_.PressKey(VK_ESCAPE);
  // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu was cancelled.
  const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, owner, nullptr);
  EXPECT_EQ(static_cast<UINT>(chosen), GetParam().expected);
  // However the menu ended, its window must be gone and the mouse capture released.
  EXPECT_TRUE(MenuWindows().empty());
  EXPECT_FALSE(host_.MouseCaptured());
  // Works off input the menu did not use, such as the final Esc after a case that chose an item.
  Pump();
  DestroyMenu(menu);
}

// Down visits Open, Greyed and Copy, passing over the separator, and a fourth Down wraps to Open.
// A greyed item can be selected but not chosen. Where a case closes the menu early, the Down and
// Enter after it would choose Open if the menu had stayed up.
const KeyCase kKeyCases[] = {
    {"DownEnter", {VK_DOWN, VK_RETURN}, kOpen},
    {"DownSkipsTheSeparator", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, kCopy},
    {"GreyedItemCannotBeChosen", {VK_DOWN, VK_DOWN, VK_RETURN}, 0},
    {"UpWrapsToTheLast", {VK_UP, VK_RETURN}, kCopy},
    {"DownWrapsToTheFirst", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, kOpen},
    {"HomeAndEnd", {VK_END, VK_HOME, VK_RETURN}, kOpen},
    {"EnterWithNothingSelectedCloses", {VK_RETURN, VK_DOWN, VK_RETURN}, 0},
    {"Escape", {}, 0},
    {"AltCloses", {VK_MENU, VK_DOWN, VK_RETURN}, 0},
    {"MnemonicChooses", {'c'}, kCopy},
    {"MnemonicOfAGreyedItemDoesNot", {'g'}, 0},
    {"UnknownLetterDoesNothing", {'z', VK_DOWN, VK_RETURN}, kOpen},
};

// The lambda turns each case's name into the test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Keys, MenuKeysTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, ChoiceIsPostedAsACommandAndTheOwnerHearsTheLoop) {
  HWND owner = MakeMainWindow();
  HMENU menu = MakeMenu();
  const auto m = reinterpret_cast<WPARAM>(menu);
  // Down selects Open; Up from there wraps to Copy, which Enter chooses. That accounts for the two
  // highlighted WM_MENUSELECT entries below.
  host_.PressKey(VK_DOWN);
  host_.PressKey(VK_UP);
  host_.PressKey(VK_RETURN);
  EXPECT_TRUE(TrackPopupMenu(menu, 0, 100, 100, 0, owner, nullptr));
  // Without TPM_RETURNCMD the choice is posted, so WM_COMMAND is delivered only when the queue is
  // pumped.
  Pump();
  // Each entry is a message and its wParam, and the order counts. The selection message with
  // 0xFFFF in the high word says the menu has closed, and the command follows once the loop has
  // ended.
  const std::vector<Seen> expected = {
      {WM_ENTERMENULOOP, TRUE},
      {WM_INITMENU, m},
      {WM_INITMENUPOPUP, m},
      {WM_MENUSELECT, MAKEWPARAM(kOpen, MF_HILITE)},
      {WM_MENUSELECT, MAKEWPARAM(kCopy, MF_HILITE)},
      {WM_UNINITMENUPOPUP, m},
      {WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF)},
      {WM_EXITMENULOOP, TRUE},
      {WM_COMMAND, MAKEWPARAM(kCopy, 0)},
  };
  EXPECT_EQ(Traffic(), expected);

  // Forgets the first run, so that the second is judged by its own messages.
  Traffic().clear();
  host_.PressKey(VK_DOWN);
  host_.PressKey(VK_RETURN);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, 0, owner, nullptr),
            static_cast<BOOL>(kOpen));
  // Pumped before the check, so that a command posted by mistake would be seen.
  Pump();
  EXPECT_TRUE(Traffic().empty()) << "no notifications, and the command was returned, not posted";
  DestroyMenu(menu);
}

TEST_F(FrameTest, MouseHoverSelectsAndAReleaseOverAnItemChoosesIt) {
  HWND owner = MakeMainWindow();
  HMENU menu = MakeMenu();
  // The driver runs while TrackPopupMenu waits for input. It returns false as long as no menu
  // window is up, because there is nothing to aim at yet.
  host_.SetDriver([&](host::HeadlessHost& h) {
    const std::vector<HWND> menus = MenuWindows();
    if (menus.empty()) return false;
    const POINT greyed = MenuItemCentre(menus[0], kSeparators, 2);
    const POINT copy = MenuItemCentre(menus[0], kSeparators, 3);
    // If this click closed the menu, the later click on Copy could not choose it, so the final
    // result also proves that the menu stayed.
    h.Click(greyed.x, greyed.y);  // nothing: the menu stays
    h.MouseMove(copy.x, copy.y);
    h.Click(copy.x, copy.y);
    return true;
  });
  const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 300, 300, 0, owner, nullptr);
  // The driver refers to local variables, so it is removed before they go out of scope.
  host_.SetDriver(nullptr);
  EXPECT_EQ(static_cast<UINT>(chosen), kCopy);
  DestroyMenu(menu);
}

TEST_F(FrameTest, PressOutsideCancelsAndIsEaten) {
  HWND owner = MakeMainWindow();
  HMENU menu = MakeMenu();
  host_.SetDriver([&](host::HeadlessHost& h) {
    if (MenuWindows().empty()) return false;
    // The point lies on the owner's own close box, so a press that got through to the window would
    // close it.
    const POINT close_box = OnScreen(owner, 715, 12);
    h.Click(close_box.x, close_box.y);
    return true;
  });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 300, 300, 0, owner, nullptr), 0);
  host_.SetDriver(nullptr);
  // Gives a press that was passed on the chance to act before the owner is checked.
  Pump();
  EXPECT_TRUE(IsWindow(owner)) << "the press that closed the menu did not press the close box";
  DestroyMenu(menu);
}

TEST_F(FrameTest, RightButtonChoosesOnlyWithTpmRightButton) {
  HWND owner = MakeMainWindow();
  HMENU menu = MakeMenu();
  auto right_click_open = [&](host::HeadlessHost& h) {
    const std::vector<HWND> menus = MenuWindows();
    if (menus.empty()) return false;
    const POINT open = MenuItemCentre(menus[0], kSeparators, 0);
    h.Click(open.x, open.y, host::MouseButton::kRight);
    // Ends the first run, where the right click chooses nothing. In the second run the click has
    // already chosen Open by the time this key is read.
    h.PressKey(VK_ESCAPE);
    return true;
  };
  host_.SetDriver(right_click_open);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 300, 300, 0, owner, nullptr), 0);
  host_.SetDriver(right_click_open);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 300, 300, 0, owner, nullptr),
            static_cast<BOOL>(kOpen));
  host_.SetDriver(nullptr);
  // Clears the Esc left over from the second run.
  Pump();
  DestroyMenu(menu);
}

TEST_F(FrameTest, MenuStaysOnTheScreen) {
  HWND owner = MakeMainWindow();
  HMENU menu = MakeMenu();
  struct PlaceCase {
    int x, y;
    UINT flags;
  };
  // Each point would push an ordinary placement towards or over an edge, except the last, which
  // checks centring in the middle of the screen.
  const PlaceCase cases[] = {
      {1915, 1075, 0},                           // flipped to the left of and above the point
      {5, 5, TPM_RIGHTALIGN | TPM_BOTTOMALIGN},  // would start off the top-left corner
      {960, 540, TPM_CENTERALIGN | TPM_VCENTERALIGN},
  };
  for (const PlaceCase& c : cases) {
    RECT r{};
    host_.SetDriver([&](host::HeadlessHost& h) {
      const std::vector<HWND> menus = MenuWindows();
      if (menus.empty()) return false;
      // Read from inside the loop, because the window no longer exists once TrackPopupMenu
      // returns.
      GetWindowRect(menus[0], &r);
      h.PressKey(VK_ESCAPE);
      return true;
    });
    TrackPopupMenu(menu, TPM_RETURNCMD | c.flags, c.x, c.y, 0, owner, nullptr);
    // These four limits are the edges of the 1920 by 1080 test screen.
    EXPECT_GE(r.left, 0) << c.x << ", " << c.y;
    EXPECT_GE(r.top, 0) << c.x << ", " << c.y;
    EXPECT_LE(r.right, 1920) << c.x << ", " << c.y;
    EXPECT_LE(r.bottom, 1080) << c.x << ", " << c.y;
    // Moving the menu just far enough to fit would also pass the limits above. Flipped, its right
    // and bottom edges must meet the point exactly.
    if (c.x == 1915) {
      EXPECT_EQ(r.right, 1915);
      EXPECT_EQ(r.bottom, 1075);
    }
    if (c.x == 960) {
      // Whole-number division leaves room for an odd width: edges at 900 and 1021 add up to 1921
      // and still give 960.
      EXPECT_EQ((r.left + r.right) / 2, 960);
    }
  }
  host_.SetDriver(nullptr);
  DestroyMenu(menu);
}

TEST_F(FrameTest, EndMenuFromATimerEndsTheLoop) {
  HWND owner = MakeMainWindow();
  HMENU menu = MakeMenu();
  // A timer without a window: its callback runs only when a message loop dispatches it, here the
  // menu's own loop.
  const UINT_PTR timer =
      SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) CALLBACK { EndMenu(); });
  int waits = 0;
  // Each wait moves the test clock on by 50 ms, so the 100 ms timer falls due after two. The limit
  // of 100 waits keeps a menu that never closes from going round for ever, and the check on waits
  // below reports it.
  host_.SetDriver([&](host::HeadlessHost& h) {
    h.AdvanceClock(50);
    return ++waits < 100;
  });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 300, 300, 0, owner, nullptr), 0);
  host_.SetDriver(nullptr);
  // The timer repeats, so it has to be stopped. Having no window, it is known only by the id that
  // SetTimer returned.
  KillTimer(nullptr, timer);
  EXPECT_LT(waits, 100);
  EXPECT_TRUE(MenuWindows().empty());
  DestroyMenu(menu);
}

TEST_F(FrameTest, SecondMenuCannotOpenWhileOneIsUp) {
  HWND owner = MakeMainWindow();
  HMENU menu = MakeMenu();
  // Starts as TRUE, so the test also fails if the driver never made the inner call.
  BOOL nested = TRUE;
  host_.SetDriver([&](host::HeadlessHost& h) {
    // Called from inside the outer menu's loop, it must fail and return at once. The Esc that
    // follows is for the outer menu.
    nested = TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr);
    h.PressKey(VK_ESCAPE);
    return true;
  });
  TrackPopupMenu(menu, TPM_RETURNCMD, 300, 300, 0, owner, nullptr);
  host_.SetDriver(nullptr);
  EXPECT_FALSE(nested);
  DestroyMenu(menu);
}

// ---- The look ---------------------------------------------------------------------------

int Ink(const host::Image& image, const RECT& r, COLORREF color) {
  // Counts exact matches of the colour, so blended pixels at the edges of letters are left out.
  // The right and bottom edges of the rectangle are exclusive.
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) n += image.ColorRefAt(x, y) == color ? 1 : 0;
  }
  return n;
}

TEST_F(FrameTest, SelectionBorderDefaultAndAcceleratorLook) {
  HWND owner = MakeMainWindow();
  HMENU menu = CreatePopupMenu();
  // The items use the same word, so a difference in ink comes from the style and not from the
  // letters.
  AppendMenuA(menu, MF_STRING, 1, "Copy\tCtrl+C");
  AppendMenuA(menu, MF_STRING, 2, "Copy");
  AppendMenuA(menu, MF_STRING, 3, "Copy");
  SetMenuDefaultItem(menu, 3, FALSE);
  host::Image image;
  host::WindowInfo info;
  HWND active_meanwhile = nullptr;
  host_.SetDriver([&](host::HeadlessHost& h) {
    const std::vector<HWND> menus = MenuWindows();
    if (menus.empty()) return false;
    // Picture, window state and active window are all taken while the menu is up, since none of
    // them can be had after the call returns.
    image = h.CaptureWindow(PlatformHostWindow(menus[0]));
    info = h.Info(PlatformHostWindow(menus[0]));
    active_meanwhile = GetActiveWindow();
    h.PressKey(VK_ESCAPE);
    return true;
  });
  host_.PressKey(VK_DOWN);  // the first item selected
  TrackPopupMenu(menu, TPM_RETURNCMD, 300, 300, 0, owner, nullptr);
  host_.SetDriver(nullptr);
  // Without a picture the positions computed below would be meaningless, so the test stops here.
  ASSERT_GT(image.width, 0);
  EXPECT_EQ(info.role, host::WindowRole::kPopup);
  EXPECT_FALSE(info.focused);
  EXPECT_EQ(active_meanwhile, owner) << "the menu does not take the activation";
  const int w = image.width;
  const int h = image.height;
  // The raised border.
  EXPECT_EQ(image.ColorRefAt(w / 2, 0), RGB(212, 208, 200));
  EXPECT_EQ(image.ColorRefAt(w / 2, 1), RGB(255, 255, 255));
  EXPECT_EQ(image.ColorRefAt(w / 2, h - 1), RGB(64, 64, 64));
  EXPECT_EQ(image.ColorRefAt(w / 2, h - 2), RGB(128, 128, 128));
  // The border takes 3 pixels at top and bottom and the three rows share the rest. A height of 60
  // gives rows of 18, starting at 3, 21 and 39.
  const int item_h = (h - 6) / 3;
  const RECT first{3, 3, w - 3, 3 + item_h};
  const RECT second{3, 3 + item_h, w - 3, 3 + 2 * item_h};
  const RECT third{3, 3 + 2 * item_h, w - 3, 3 + 3 * item_h};
  // Selected: the selection colour behind white text; the others on the menu colour.
  EXPECT_EQ(image.ColorRefAt(4, 3 + item_h / 2), RGB(10, 36, 106));
  EXPECT_GT(Ink(image, first, RGB(255, 255, 255)), 10);
  // Column 4 is just inside the border at the left, where the row shows its background and no
  // text.
  EXPECT_EQ(image.ColorRefAt(4, 3 + item_h + item_h / 2), RGB(212, 208, 200));
  // The accelerator stands right-aligned: white ink in the right third of the first row.
  const RECT right_third{w * 2 / 3, first.top, w - 3, first.bottom};
  EXPECT_GT(Ink(image, right_third, RGB(255, 255, 255)), 5);
  // The default item is bold: the same word takes more ink.
  EXPECT_GT(Ink(image, third, RGB(0, 0, 0)), Ink(image, second, RGB(0, 0, 0)));
  DestroyMenu(menu);
}

TEST_F(FrameTest, MnemonicIsUnderlinedAndCheckedItemsHaveAMark) {
  HWND owner = MakeMainWindow();
  HMENU menu = CreatePopupMenu();
  // Row 1 is the plain one: row 0 adds only the mnemonic and row 2 only the check mark, so each is
  // measured against it.
  AppendMenuA(menu, MF_STRING, 1, "&Open");
  AppendMenuA(menu, MF_STRING, 2, "Open");
  AppendMenuA(menu, MF_STRING | MF_CHECKED, 3, "Open");
  host::Image image;
  host_.SetDriver([&](host::HeadlessHost& h) {
    const std::vector<HWND> menus = MenuWindows();
    if (menus.empty()) return false;
    image = h.CaptureWindow(PlatformHostWindow(menus[0]));
    h.PressKey(VK_ESCAPE);
    return true;
  });
  // No key is queued, so no row is selected and the text is drawn in black, the colour counted
  // below.
  TrackPopupMenu(menu, TPM_RETURNCMD, 300, 300, 0, owner, nullptr);
  host_.SetDriver(nullptr);
  ASSERT_GT(image.width, 0);
  const int item_h = (image.height - 6) / 3;
  // Gives the band of row i between two columns, starting below the 3-pixel border. The check mark
  // is looked for in columns 3 to 17 and the text from column 20.
  auto row = [&](int i, int left, int right) {
    return RECT{left, 3 + i * item_h, right, 3 + (i + 1) * item_h};
  };
  const int w = image.width;
  EXPECT_GT(Ink(image, row(0, 20, w - 3), RGB(0, 0, 0)),
            Ink(image, row(1, 20, w - 3), RGB(0, 0, 0)))
      << "the underline adds ink";
  // The unchecked row must have no black in the mark column, so the ink found in the next check
  // can only be the mark.
  EXPECT_EQ(Ink(image, row(1, 3, 18), RGB(0, 0, 0)), 0);
  EXPECT_GT(Ink(image, row(2, 3, 18), RGB(0, 0, 0)), 8) << "the check mark";
  DestroyMenu(menu);
}

}  // namespace
