// Menu objects: CreatePopupMenu, the item calls (append, insert, delete, enable, check,
// default item, state and text) and the handle table behind HMENU.
//
// Items are strings and separators. Cascading submenus (MF_POPUP), bitmap items and
// owner-drawn items are refused with ERROR_INVALID_FLAGS: nothing in the platform or the
// tool builds them, and a half-drawn cascade would be worse than none.
#include <cctype>
#include <cstring>
#include <map>
#include <memory>

#include "kernel/gbk.h"
#include "user/menu_internal.h"
#include "user/nonclient.h"
#include "user/system_menu.h"

namespace user::menu {
namespace {

constexpr DWORD kErrorMenuItemNotFound = 1456;
constexpr UINT kGmdiUseDisabled = 0x0001;
constexpr UINT kNotFound = 0xFFFFFFFF;

// Owns every menu. A Menu pointer taken from here stays good while other menus come and go, until
// its own handle is erased.
struct MenuTable {
  std::map<HMENU, std::unique_ptr<Menu>> menus;
  // Handles are never reused, so a stale HMENU cannot reach a newer menu.
  ULONG_PTR next = 0x1000;
};

// Built on first use, so a menu can be created even while other files' static objects are still
// being initialised.
MenuTable& Table() {
  static MenuTable table;
  return table;
}

bool UnsupportedFlags(UINT flags) { return (flags & (MF_POPUP | MF_BITMAP | MF_OWNERDRAW)) != 0; }

// Keeps just the grey, disabled and checked bits; position flags, MF_DEFAULT and MF_HILITE are
// dropped because later calls set those states. A separator loses its text but keeps its id, and
// null text leaves the item's text empty.
Item MakeItem(UINT flags, UINT_PTR id, LPCSTR text) {
  Item item;
  item.separator = (flags & MF_SEPARATOR) != 0;
  item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  item.id = id;
  if (!item.separator && text != nullptr) item.text = text;
  return item;
}

// The close box mirrors Close in the system menu, so it is repainted when that changes.
void CloseStateChanged(const Menu& menu, const Item& item) {
  if (menu.system_owner == nullptr || item.id != SC_CLOSE) return;
  if (IsWindowVisible(menu.system_owner)) {
    // A region handle of 1 follows the WM_NCPAINT convention for the entire frame.
    user::nonclient::Paint(menu.system_owner, HandleFromValue<HRGN>(1));
  }
}

// The one place where items are added. Unsupported flags are refused before the list is touched,
// so a failed call leaves the menu as it was.
BOOL InsertAt(HMENU handle, int index, UINT flags, UINT_PTR id, LPCSTR text) {
  Menu* menu = Find(handle);
  if (menu == nullptr) return FALSE;
  if (UnsupportedFlags(flags)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return FALSE;
  }
  const auto count = static_cast<int>(menu->items.size());
  // With three items, -1, 3 and 7 all become 3 and append; 0 to 2 insert before the item now
  // there.
  if (index < 0 || index > count) index = count;
  menu->items.insert(menu->items.begin() + index, MakeItem(flags, id, text));
  return TRUE;
}

// Serves both DeleteMenu and RemoveMenu: no item can hold a submenu, so there is nothing the two
// would treat differently. Items after the erased one move down a position.
BOOL Remove(HMENU handle, UINT position, UINT flags) {
  Menu* menu = Find(handle);
  if (menu == nullptr) return FALSE;
  const int index = FindItem(*menu, position, flags);
  if (index < 0) {
    SetLastError(kErrorMenuItemNotFound);
    return FALSE;
  }
  menu->items.erase(menu->items.begin() + index);
  return TRUE;
}

}  // namespace

Menu* Find(HMENU handle) {
  auto it = Table().menus.find(handle);
  if (it == Table().menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

int FindItem(const Menu& menu, UINT item, UINT flags) {
  // MF_BYCOMMAND is zero, so a lookup without MF_BYPOSITION goes by command id. A position of -1
  // arrives as the largest UINT and fails the range test.
  if (flags & MF_BYPOSITION) {
    return item < menu.items.size() ? static_cast<int>(item) : -1;
  }
  for (size_t i = 0; i < menu.items.size(); ++i) {
    // Separators often carry id 0 and must not answer a search for command 0. When ids repeat, the
    // first item wins.
    if (!menu.items[i].separator && menu.items[i].id == item) return static_cast<int>(i);
  }
  return -1;
}

// Walks the label up to the tab, so an ampersand in the accelerator text is not considered. "R&&D
// &Log" skips the pair and gives 'L'; a lone '&' at the end gives 0.
char MnemonicOf(const std::string& text) {
  const char* s = text.c_str();
  const size_t size = text.size();
  for (size_t i = 0; i < size && s[i] != '\t';) {
    if (s[i] == '&') {
      if (i + 1 >= size) return 0;
      if (s[i + 1] == '&') {  // "&&" is a plain ampersand
        i += 2;
        continue;
      }
      // toupper is undefined for negative values, which a plain char holding a GBK byte may be. A
      // mnemonic outside ASCII counts as none.
      const auto c = static_cast<unsigned char>(s[i + 1]);
      return c < 0x80 ? static_cast<char>(std::toupper(c)) : 0;
    }
    // Steps over whole characters, so the tests above look at the first byte of each one.
    i += gbk::CharLength(s, size, i);
  }
  return 0;
}

}  // namespace user::menu

using user::menu::Find;
using user::menu::FindItem;
using user::menu::Item;
using user::menu::Menu;

HMENU CreatePopupMenu() {
  auto handle = reinterpret_cast<HMENU>(user::menu::Table().next++);
  user::menu::Table().menus[handle] = std::make_unique<Menu>();
  return handle;
}

BOOL DestroyMenu(HMENU menu) {
  if (Find(menu) == nullptr) return FALSE;
  // Frees the Menu and its items, so pointers from Find to this menu dangle from here on.
  user::menu::Table().menus.erase(menu);
  return TRUE;
}

// Asks the table directly instead of through Find, which would change the last error for a mere
// question.
BOOL IsMenu(HMENU menu) { return user::menu::Table().menus.count(menu) != 0 ? TRUE : FALSE; }

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id_or_submenu, LPCSTR item) {
  return user::menu::InsertAt(menu, -1, flags, id_or_submenu, item);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_submenu, LPCSTR item) {
  Menu* m = Find(menu);
  if (m == nullptr) return FALSE;
  int index = -1;
  if (flags & MF_BYPOSITION) {
    // A position past the end (-1 among them) appends.
    index = position < m->items.size() ? static_cast<int>(position) : -1;
  } else {
    // By command, the new item goes in front of the one found; an unknown id fails, unlike a
    // position past the end.
    index = FindItem(*m, position, flags);
    if (index < 0) {
      SetLastError(user::menu::kErrorMenuItemNotFound);
      return FALSE;
    }
  }
  return user::menu::InsertAt(menu, index, flags, id_or_submenu, item);
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  return user::menu::Remove(menu, position, flags);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  return user::menu::Remove(menu, position, flags);
}

// One word carries both the new state and the lookup mode, hence enable is passed to FindItem. A
// checked, greyed item (9) given 0 becomes 8 and the call returns 1, its old grey bit; -1 means no
// such menu or item.
BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable) {
  Menu* m = Find(menu);
  if (m == nullptr) return -1;
  const int index = FindItem(*m, id, enable);
  if (index < 0) return -1;
  Item& item = m->items[static_cast<size_t>(index)];
  const UINT previous = item.state & (MF_GRAYED | MF_DISABLED);
  item.state = (item.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  if (previous != (item.state & (MF_GRAYED | MF_DISABLED))) {
    user::menu::CloseStateChanged(*m, item);
  }
  return static_cast<BOOL>(previous);
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
  Menu* m = Find(menu);
  if (m == nullptr) return user::menu::kNotFound;
  const int index = FindItem(*m, id, check);
  if (index < 0) return user::menu::kNotFound;
  Item& item = m->items[static_cast<size_t>(index)];
  const UINT previous = item.state & MF_CHECKED;
  item.state = (item.state & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT by_position) {
  Menu* m = Find(menu);
  if (m == nullptr) return FALSE;
  int index = -1;
  // The all-ones value asks for no default: index stays -1, matches nothing in the loop below, and
  // every item loses MF_DEFAULT.
  if (item != user::menu::kNotFound) {
    index = FindItem(*m, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND);
    // A lookup by position can land on a separator, which cannot be the default.
    if (index < 0 || m->items[static_cast<size_t>(index)].separator) {
      SetLastError(user::menu::kErrorMenuItemNotFound);
      return FALSE;
    }
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (static_cast<int>(i) == index) {
      m->items[i].state |= MF_DEFAULT;
    } else {
      m->items[i].state &= ~MF_DEFAULT;
    }
  }
  return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT by_position, UINT flags) {
  Menu* m = Find(menu);
  if (m == nullptr) return user::menu::kNotFound;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& item = m->items[i];
    if ((item.state & MF_DEFAULT) == 0) continue;
    // Stopping is enough, since SetMenuDefaultItem leaves at most one default item.
    if (!item.Enabled() && (flags & user::menu::kGmdiUseDisabled) == 0) break;
    return by_position ? static_cast<UINT>(i) : static_cast<UINT>(item.id);
  }
  return user::menu::kNotFound;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = Find(menu);
  return m == nullptr ? -1 : static_cast<int>(m->items.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = Find(menu);
  if (m == nullptr || position < 0 || static_cast<size_t>(position) >= m->items.size()) {
    return user::menu::kNotFound;
  }
  const Item& item = m->items[static_cast<size_t>(position)];
  return item.separator ? 0 : static_cast<UINT>(item.id);
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  Menu* m = Find(menu);
  if (m == nullptr) return user::menu::kNotFound;
  const int index = FindItem(*m, id, flags);
  if (index < 0) return user::menu::kNotFound;
  const Item& item = m->items[static_cast<size_t>(index)];
  // The separator flag lives outside state, so it is added back for the caller.
  return item.state | (item.separator ? MF_SEPARATOR : 0);
}

int GetMenuStringA(HMENU menu, UINT id, LPSTR text, int max_count, UINT flags) {
  Menu* m = Find(menu);
  if (m == nullptr) return 0;
  const int index = FindItem(*m, id, flags);
  if (index < 0) return 0;
  const std::string& s = m->items[static_cast<size_t>(index)].text;
  // Without a usable buffer the call reports the full length in bytes, terminator excluded.
  if (text == nullptr || max_count <= 0) return static_cast<int>(s.size());
  // Never split a double-byte character: the copy ends on a character boundary.
  const size_t room = static_cast<size_t>(max_count - 1);
  // For "ab" plus one double-byte character and max_count 4, room is 3 but the cut falls back to
  // 2, leaving "ab" and the terminator. A max_count of 1 stores the terminator alone.
  const size_t n = s.size() <= room ? s.size() : gbk::FloorBoundary(s.data(), s.size(), room);
  std::memcpy(text, s.data(), n);
  text[n] = '\0';
  return static_cast<int>(n);
}
