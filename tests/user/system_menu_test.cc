// The system menu: its items with the labels of a Chinese system, which are greyed for a
// window's styles and state, the bold default Close, and the ways it opens (caption icon,
// Alt+Space, right click on the caption) and what its commands do.
#include "frame_test_support.h"

namespace {

using frame_testing::FrameTest;
using frame_testing::Gbk;
using frame_testing::MenuItemCentre;
using frame_testing::MenuWindows;
using frame_testing::Seen;
using frame_testing::Traffic;

// One expected row; its index in the vector is the item's position in the menu. When command is 0,
// ExpectItems checks the separator flag and moves on, so the row's label may be nullptr and its
// greyed value has no effect.
struct ItemCase {
  WPARAM command;  // 0: the separator
  const char* utf8_label;
  bool greyed;
};

// Every item's id, label and state, in order.
void ExpectItems(HMENU menu, const std::vector<ItemCase>& items) {
  // A wrong count ends this helper before the loop can ask for positions the menu lacks. It does
  // not end the calling test, which goes on with its own checks.
  ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    const ItemCase& c = items[i];
    const int pos = static_cast<int>(i);
    const UINT state = GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION);
    if (c.command == 0) {
      EXPECT_NE(state & MF_SEPARATOR, 0u) << "item " << i;
      continue;
    }
    EXPECT_EQ(GetMenuItemID(menu, pos), c.command) << "item " << i;
    char text[64] = {};
    GetMenuStringA(menu, static_cast<UINT>(pos), text, sizeof(text), MF_BYPOSITION);
    // GetMenuStringA returns the label as bytes in the ANSI code page, while the tables are
    // written in UTF-8, so the expected text is converted before comparing.
    EXPECT_EQ(std::string(text), Gbk(c.utf8_label)) << "item " << i;
    EXPECT_EQ((state & MF_GRAYED) != 0, c.greyed) << "item " << i << ": " << c.utf8_label;
  }
}

// Separator flags by position for the seven-item menu: index 5 is the separator and index 6 is
// Close. MenuItemCentre and the row lambda below need them to find an item, because a separator is
// lower than a text item. Keep them in step with the item tables.
const std::vector<bool> kFullMenuSeparators = {false, false, false, false, false, true, false};

TEST_F(FrameTest, FixedWindowGreysWhatItCannotDo) {
  HWND hwnd = MakeMainWindow();
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(IsMenu(menu));
  ExpectItems(menu, {
                        {SC_RESTORE, "还原(&R)", true},
                        {SC_MOVE, "移动(&M)", false},
                        {SC_SIZE, "大小(&S)", true},
                        {SC_MINIMIZE, "最小化(&N)", true},
                        {SC_MAXIMIZE, "最大化(&X)", true},
                        {0, nullptr, false},
                        {SC_CLOSE, "关闭(&C)\tAlt+F4", false},
                    });
  // FALSE asks for the default item's command id rather than its position, so the result compares
  // directly with SC_CLOSE.
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), SC_CLOSE);
  EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_DEFAULT, 0u);
  // Later tests fetch the handle before opening the menu and expect the same handle in the
  // messages, which works because a second request returns the first copy.
  EXPECT_EQ(GetSystemMenu(hwnd, FALSE), menu) << "the window keeps one copy";
}

TEST_F(FrameTest, SizableWindowGreysOnlyRestoreUntilItIsMaximized) {
  HWND hwnd = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 400, 300);
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  ExpectItems(menu, {
                        {SC_RESTORE, "还原(&R)", true},
                        {SC_MOVE, "移动(&M)", false},
                        {SC_SIZE, "大小(&S)", false},
                        {SC_MINIMIZE, "最小化(&N)", false},
                        {SC_MAXIMIZE, "最大化(&X)", false},
                        {0, nullptr, false},
                        {SC_CLOSE, "关闭(&C)\tAlt+F4", false},
                    });
  // Maximized, as IsZoomed reports it (this USER does not maximize windows itself).
  SetWindowLongA(hwnd, GWL_STYLE, GetWindowLongA(hwnd, GWL_STYLE) | WS_MAXIMIZE);
  // IsZoomed has to see the new style bit first, or the second table would describe a state the
  // window is not in.
  ASSERT_TRUE(IsZoomed(hwnd));
  // Compared with the first table, Restore becomes enabled while Move, Size and Maximize become
  // greyed. Nothing is pumped in between, so the states must match the style by the time
  // GetSystemMenu returns.
  ExpectItems(GetSystemMenu(hwnd, FALSE), {
                                              {SC_RESTORE, "还原(&R)", false},
                                              {SC_MOVE, "移动(&M)", true},
                                              {SC_SIZE, "大小(&S)", true},
                                              {SC_MINIMIZE, "最小化(&N)", false},
                                              {SC_MAXIMIZE, "最大化(&X)", true},
                                              {0, nullptr, false},
                                              {SC_CLOSE, "关闭(&C)\tAlt+F4", false},
                                          });
}

TEST_F(FrameTest, ModalFrameKeepsMoveAndCloseAndNoCloseDropsClose) {
  HWND dialog = MakeWindow(WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, 0, 0, 300, 200);
  ExpectItems(GetSystemMenu(dialog, FALSE), {
                                                {SC_MOVE, "移动(&M)", false},
                                                {0, nullptr, false},
                                                {SC_CLOSE, "关闭(&C)\tAlt+F4", false},
                                            });

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_NOCLOSE;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "NoClose";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND no_close = MakeWindow(WS_CAPTION | WS_SYSMENU, 0, 0, 0, 300, 200, "x", "NoClose");
  HMENU menu = GetSystemMenu(no_close, FALSE);
  // The full menu has seven entries; without Close and the separator before it, five remain.
  EXPECT_EQ(GetMenuItemCount(menu), 5);
  // All bits set is the answer for an item that does not exist, so Close has been removed here and
  // not merely greyed. The default item went with it.
  EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), 0xFFFFFFFFu);
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), 0xFFFFFFFFu);

  // This window has a caption but lacks WS_SYSMENU, so it has no menu to return. That differs from
  // the null handle below, which also sets an error.
  HWND no_menu = MakeWindow(WS_POPUP | WS_CAPTION, 0, 0, 0, 300, 200);
  EXPECT_EQ(GetSystemMenu(no_menu, FALSE), nullptr);
  SetLastError(0);
  EXPECT_EQ(GetSystemMenu(nullptr, FALSE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(FrameTest, AltSpaceThenCCloses) {
  HWND hwnd = MakeMainWindow();
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  // The menu messages carry this handle in wparam. It is taken now because the menu is destroyed
  // along with the window.
  const auto m = reinterpret_cast<WPARAM>(menu);
  // The whole key sequence is given before Pump, so C is handled while the menu opened by
  // Alt+Space is waiting for input. The key press and its character are sent separately, and the
  // label's &C makes that character choose Close.
  host_.PressKey(VK_SPACE, static_cast<unsigned>(host::Modifier::kAlt));
  host_.PressKey('C');
  host_.TypeText("c");
  Pump();
  EXPECT_FALSE(IsWindow(hwnd));
  // The menu loop has ended before SC_CLOSE arrives, so the window is not destroyed while its menu
  // is still being tracked. FALSE in the loop messages marks a menu that was not opened through
  // TrackPopupMenu.
  const std::vector<Seen> expected = {
      {WM_SYSCOMMAND, SC_KEYMENU},
      {WM_ENTERMENULOOP, FALSE},
      {WM_INITMENU, m},
      {WM_INITMENUPOPUP, m},
      {WM_UNINITMENUPOPUP, m},
      {WM_EXITMENULOOP, FALSE},
      {WM_SYSCOMMAND, SC_CLOSE},
      {WM_CLOSE, 0},
      {WM_DESTROY, 0},
  };
  EXPECT_EQ(TrafficOf({WM_SYSCOMMAND, WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP,
                       WM_UNINITMENUPOPUP, WM_EXITMENULOOP, WM_CLOSE, WM_DESTROY}),
            expected);
  EXPECT_FALSE(IsMenu(menu)) << "the system menu goes with its window";
}

TEST_F(FrameTest, AltSpaceInAChildOpensTheTopLevelsMenu) {
  HWND hwnd = MakeMainWindow();
  HWND child = CreateWindowExA(0, frame_testing::kClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, 50,
                               20, hwnd, nullptr, nullptr, nullptr);
  // With the focus in the child, Alt+Space goes to the child first and has to find its way up to
  // the window that owns a system menu.
  SetFocus(child);
  Pump();
  // Creation and focus changes have already sent messages; dropping them leaves what the two key
  // presses cause.
  Traffic().clear();
  host_.PressKey(VK_SPACE, static_cast<unsigned>(host::Modifier::kAlt));
  host_.PressKey(VK_ESCAPE);
  Pump();
  EXPECT_TRUE(IsWindow(hwnd));
  // The handle in WM_INITMENUPOPUP shows whose menu opened, since it must equal the top-level
  // window's.
  const auto m = reinterpret_cast<WPARAM>(GetSystemMenu(hwnd, FALSE));
  const std::vector<Seen> expected = {{WM_SYSCOMMAND, SC_KEYMENU}, {WM_INITMENUPOPUP, m}};
  EXPECT_EQ(TrafficOf({WM_SYSCOMMAND, WM_INITMENUPOPUP}), expected);
  EXPECT_EQ(GetFocus(), child) << "the focus stays where it was";
}

TEST_F(FrameTest, AltSpaceSelectsTheFirstItemAndUpWrapsToClose) {
  HWND hwnd = MakeMainWindow();
  std::vector<WPARAM> selected;
  host_.PressKey(VK_SPACE, static_cast<unsigned>(host::Modifier::kAlt));
  host_.PressKey(VK_UP);
  host_.PressKey(VK_RETURN);
  Pump();
  for (const Seen& s : TrafficOf({WM_MENUSELECT})) selected.push_back(LOWORD(s.wparam));
  // Alt+Space selects index 0, Restore, although it is greyed. Up from there wraps to index 6,
  // Close, which Return then carries out. The final 0 comes from the WM_MENUSELECT that reports
  // the menu closing.
  EXPECT_EQ(selected, (std::vector<WPARAM>{SC_RESTORE, SC_CLOSE, 0}));
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(FrameTest, GreyedItemsCannotBeChosenAndEscLeavesTheWindowAlone) {
  HWND hwnd = MakeMainWindow();
  const RECT before = WindowRect(hwnd);
  host_.PressKey(VK_SPACE, static_cast<unsigned>(host::Modifier::kAlt));
  host_.PressKey(VK_RETURN);  // Restore is selected and greyed
  host_.PressKey('S');
  host_.TypeText("s");  // Size: greyed
  host_.PressKey(VK_ESCAPE);
  Pump();
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(MenuWindows().empty());
  const RECT after = WindowRect(hwnd);
  EXPECT_TRUE(EqualRect(&after, &before));
  // Choosing Restore or Size would add a WM_SYSCOMMAND with that item's value; the one expected
  // here is the request that opened the menu.
  for (const Seen& s : TrafficOf({WM_SYSCOMMAND})) EXPECT_EQ(s.wparam, SC_KEYMENU);
  EXPECT_EQ(GetActiveWindow(), hwnd);
}

TEST_F(FrameTest, MoveFromTheMenuTakesTheArrowKeys) {
  HWND hwnd = MakeMainWindow();
  const RECT before = WindowRect(hwnd);
  host_.PressKey(VK_SPACE, static_cast<unsigned>(host::Modifier::kAlt));
  host_.PressKey('M');
  host_.TypeText("m");
  host_.PressKey(VK_RIGHT);
  host_.PressKey(VK_RIGHT);
  host_.PressKey(VK_DOWN);
  host_.PressKey(VK_RETURN);
  Pump();
  const RECT after = WindowRect(hwnd);
  // One arrow press moves the window 8 pixels: two to the right give 16 and one down gives 8.
  // Return then ends the move at that place.
  EXPECT_EQ(after.left, before.left + 16);
  EXPECT_EQ(after.top, before.top + 8);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
}

TEST_F(FrameTest, CaptionIconOpensTheMenuUnderItAndItsCloseItemCloses) {
  HWND hwnd = MakeMainWindow();
  RECT menu_rect{};
  // The click depends on where the menu appears, so it cannot be given in advance. The driver
  // returns false until a menu window exists, then measures it and clicks.
  host_.SetDriver([&](host::HeadlessHost& h) {
    const std::vector<HWND> menus = MenuWindows();
    if (menus.empty()) return false;
    GetWindowRect(menus[0], &menu_rect);
    const POINT close = MenuItemCentre(menus[0], kFullMenuSeparators, 6);
    h.Click(close.x, close.y);
    return true;
  });
  Click(hwnd, 12, 12);
  Pump();
  // The lambda holds menu_rect by reference, so it must be removed before this function's locals
  // go away.
  host_.SetDriver(nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
  // A 728 by 413 window centred on a 1920 by 1080 screen starts at (596, 333), the half pixel
  // being dropped. Adding the 3 pixel frame across and 22 pixels of frame and caption down gives
  // (599, 355).
  const POINT expected_corner = POINT{(1920 - 728) / 2 + 3, (1080 - 413) / 2 + 22};
  EXPECT_EQ(menu_rect.left, expected_corner.x);
  EXPECT_EQ(menu_rect.top, expected_corner.y);
  const std::vector<Seen> expected = {
      {WM_SYSCOMMAND, SC_MOUSEMENU}, {WM_SYSCOMMAND, SC_CLOSE}, {WM_CLOSE, 0}};
  EXPECT_EQ(TrafficOf({WM_SYSCOMMAND, WM_CLOSE}), expected);
}

TEST_F(FrameTest, RightClickOnTheCaptionOpensTheMenuAtThePointer) {
  HWND hwnd = MakeMainWindow();
  RECT menu_rect{};
  host_.SetDriver([&](host::HeadlessHost& h) {
    const std::vector<HWND> menus = MenuWindows();
    if (menus.empty()) return false;
    GetWindowRect(menus[0], &menu_rect);
    // Esc closes the menu without a command, so the window survives and the test measures position
    // alone.
    h.PressKey(VK_ESCAPE);
    return true;
  });
  const POINT p = OnScreen(hwnd, 300, 10);
  host_.Click(p.x, p.y, host::MouseButton::kRight);
  Pump();
  host_.SetDriver(nullptr);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(menu_rect.left, p.x);
  EXPECT_EQ(menu_rect.top, p.y);
}

TEST_F(FrameTest, GreyingCloseDisablesTheCloseBoxAndAltF4UntilReverted) {
  HWND hwnd = MakeMainWindow();
  // The crop is 16 by 14 pixels at (707, 5), the close box. It is taken while Close is enabled, to
  // compare with the greyed drawing later.
  const auto enabled_look = CaptureWindow(hwnd).Crop(host::Rect{707, 5, 16, 14}).pixels;
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  // EnableMenuItem returns the state before the change, which confirms that Close started out
  // enabled.
  EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  Pump();
  EXPECT_NE(CaptureWindow(hwnd).Crop(host::Rect{707, 5, 16, 14}).pixels, enabled_look)
      << "the close box is drawn greyed";
  host_.PressKey(VK_F4, static_cast<unsigned>(host::Modifier::kAlt));
  // This is the middle of the cropped box: 707 + 8 and 5 + 7.
  Click(hwnd, 715, 12);
  Pump();
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(TrafficOf({WM_CLOSE}).empty());

  // TRUE discards the window's own copy and returns null, so the old handle dies. Close is enabled
  // again in the menu that replaces it, and Alt+F4 works once more.
  EXPECT_EQ(GetSystemMenu(hwnd, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(menu));
  host_.PressKey(VK_F4, static_cast<unsigned>(host::Modifier::kAlt));
  Pump();
  EXPECT_FALSE(IsWindow(hwnd));
}

// How many pixels of a rectangle are exactly this colour.
int Count(const host::Image& image, const RECT& r, COLORREF color) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    // Right and bottom edges are excluded, and a pixel counts on an exact match with no tolerance.
    for (int x = r.left; x < r.right; ++x) n += image.ColorRefAt(x, y) == color ? 1 : 0;
  }
  return n;
}

TEST_F(FrameTest, GreyedItemsAreEmbossedAndEnabledOnesBlack) {
  HWND hwnd = MakeMainWindow();
  host::Image menu_image;
  RECT menu_rect{};
  host_.SetDriver([&](host::HeadlessHost& h) {
    const std::vector<HWND> menus = MenuWindows();
    if (menus.empty()) return false;
    GetWindowRect(menus[0], &menu_rect);
    // The picture has to be taken while the menu is open, because the Esc that follows removes its
    // window.
    menu_image = h.CaptureWindow(PlatformHostWindow(menus[0]));
    h.PressKey(VK_ESCAPE);
    return true;
  });
  // Opened from the mouse, nothing is selected.
  Click(hwnd, 12, 12);
  Pump();
  host_.SetDriver(nullptr);
  // The image keeps a width of 0 if the driver never met a menu, and the counts below would then
  // mean nothing.
  ASSERT_GT(menu_image.width, 0);
  auto row = [&](int index) {
    // The 3 pixel borders at top and bottom and the 9 pixel separator come off the height, and six
    // text items share the rest. A menu 135 high would give (135 - 15) / 6 = 20, putting row 2 at
    // 3 + 20 + 20 = 43.
    const int h = (menu_rect.bottom - menu_rect.top - 6 - 9) / 6;
    int top = 3;
    for (int i = 0; i < index; ++i) top += kFullMenuSeparators[static_cast<size_t>(i)] ? 9 : h;
    return RECT{3, top, menu_image.width - 3, top + h};
  };
  const RECT move = row(1);
  const RECT size = row(2);
  EXPECT_GT(Count(menu_image, move, RGB(0, 0, 0)), 10);
  // Greyed text is grey with a white highlight and has no black in it. The threshold of 10 in the
  // other counts tells drawn text from a few stray pixels.
  EXPECT_EQ(Count(menu_image, size, RGB(0, 0, 0)), 0);
  EXPECT_GT(Count(menu_image, size, RGB(128, 128, 128)), 10);
  EXPECT_GT(Count(menu_image, size, RGB(255, 255, 255)), 10);
}

}  // namespace
