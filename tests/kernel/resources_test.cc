// Module resources registered by the executable, found by name and type; and movable global
// memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win32/platform.h"
#include "win32/win32.h"

namespace {

// Registers a few named and numbered resources with the running module, then finds, loads, sizes
// and enumerates them through the Win32 resource calls; a separate test covers movable global
// memory. Registration happens once for the suite, and the tests share that registry, so an entry
// added by one test stays for whatever runs after it. A lookup goes from name and type to an
// HRSRC, then to an HGLOBAL, then to the bytes. These arrays have static storage because the tests
// expect the registry to hand back their very addresses.
const char kIcon[] = "icon bytes";
const char kForm[] = "form = 1";
const char kSeven[] = "seven";
const LPCSTR kFormType = "FORM";

class ResourcesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Registered once: the registry lives as long as the process, like an executable's.
    ASSERT_TRUE(RegisterModuleResource("DEFAULT_ICON", RT_GROUP_ICON, kIcon, sizeof kIcon));
    ASSERT_TRUE(RegisterModuleResource("main_window", kFormType, kForm, sizeof kForm));
    // The integer 7 travels in the pointer value itself, so this name must not be read as a
    // string.
    ASSERT_TRUE(RegisterModuleResource(MAKEINTRESOURCEA(7), RT_RCDATA, kSeven, sizeof kSeven));
    ASSERT_FALSE(RegisterModuleResource(nullptr, RT_RCDATA, kSeven, 1));
  }
};

TEST_F(ResourcesTest, FoundByNameAndType) {
  struct Case {
    LPCSTR name;
    LPCSTR type;
    const char* data;
    DWORD size;
  };
  const Case cases[] = {
      {"DEFAULT_ICON", RT_GROUP_ICON, kIcon, sizeof kIcon},
      {"default_icon", RT_GROUP_ICON, kIcon, sizeof kIcon},  // names ignore case
      {"MAIN_WINDOW", "form", kForm, sizeof kForm},          // and so do types
      {MAKEINTRESOURCEA(7), RT_RCDATA, kSeven, sizeof kSeven},
      {"#7", RT_RCDATA, kSeven, sizeof kSeven},  // "#7" names the integer 7
  };
  for (const Case& c : cases) {
    HRSRC found = FindResourceA(nullptr, c.name, c.type);
    ASSERT_NE(found, nullptr);
    HGLOBAL loaded = LoadResource(nullptr, found);
    ASSERT_NE(loaded, nullptr);
    // Both sides are pointers, so this compares addresses, not contents: a copy with equal bytes
    // would fail.
    EXPECT_EQ(LockResource(loaded), c.data) << "the data is not copied";
    EXPECT_EQ(SizeofResource(nullptr, found), c.size);
  }
  EXPECT_NE(FindResourceA(GetModuleHandleA(nullptr), "DEFAULT_ICON", RT_GROUP_ICON), nullptr);
}

TEST_F(ResourcesTest, MissingResourcesSayWhy) {
  SetLastError(0);
  EXPECT_EQ(FindResourceA(nullptr, "NO_SUCH", RT_GROUP_ICON), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  // The name exists, but only under RT_GROUP_ICON. No bitmap is registered, so the type is what
  // gets reported missing.
  EXPECT_EQ(FindResourceA(nullptr, "DEFAULT_ICON", RT_BITMAP), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(8), RT_RCDATA), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, nullptr, RT_RCDATA), nullptr);
  EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
  // A made-up value that is neither null nor this module's handle, the two forms under which the
  // icon can be found.
  HMODULE other = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x1000));
  EXPECT_EQ(FindResourceA(other, "DEFAULT_ICON", RT_GROUP_ICON), nullptr);
  HRSRC bogus = reinterpret_cast<HRSRC>(static_cast<std::uintptr_t>(0xFFFFFF));
  EXPECT_EQ(LoadResource(nullptr, bogus), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, bogus), 0u);
  EXPECT_EQ(LockResource(nullptr), nullptr);
}

// Appends each name to the vector whose address arrives in param. An integer name is written as
// "#" and its number, so 7 becomes "#7"; building a string straight from it would read memory at
// address 7.
BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  auto* names = reinterpret_cast<std::vector<std::string>*>(param);
  // GCC 12 reports an overlapping copy inside std::string's operator+(const char*, string&&),
  // a false positive of that release series' -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  names->push_back(IS_INTRESOURCE(name)
                       ? "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name))
                       : std::string(name));
#pragma GCC diagnostic pop
  return TRUE;
}

// Counts its calls through param and asks for the walk to end at once.
BOOL CALLBACK StopAtFirst(HMODULE, LPCSTR, LPSTR, LONG_PTR param) {
  ++*reinterpret_cast<int*>(param);
  return FALSE;
}

TEST_F(ResourcesTest, EnumeratesNamesOfAType) {
  std::vector<std::string> names;
  EXPECT_TRUE(
      EnumResourceNamesA(nullptr, RT_RCDATA, CollectName, reinterpret_cast<LONG_PTR>(&names)));
  EXPECT_EQ(names, std::vector<std::string>{"#7"});
  names.clear();
  EXPECT_TRUE(EnumResourceNamesA(nullptr, "Form", CollectName, reinterpret_cast<LONG_PTR>(&names)));
  EXPECT_EQ(names, std::vector<std::string>{"main_window"});
  int calls = 0;
  // With a single FORM entry, one call would prove nothing about stopping. This second entry must
  // come after the check above, which expects main_window alone.
  ASSERT_TRUE(RegisterModuleResource("second", kFormType, kForm, 1));
  EnumResourceNamesA(nullptr, kFormType, StopAtFirst, reinterpret_cast<LONG_PTR>(&calls));
  EXPECT_EQ(calls, 1) << "FALSE from the callback stops the walk";
  SetLastError(0);
  EXPECT_FALSE(
      EnumResourceNamesA(nullptr, RT_FONT, CollectName, reinterpret_cast<LONG_PTR>(&names)));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  EXPECT_FALSE(EnumResourceNamesA(nullptr, RT_RCDATA, nullptr, 0));
}

TEST(GlobalMemoryTest, MovableBlocks) {
  HGLOBAL mem = GlobalAlloc(GHND, 16);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(GlobalSize(mem), 16u);
  auto* p = static_cast<char*>(GlobalLock(mem));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, std::string(16, '\0').data(), 16), 0) << "GMEM_ZEROINIT";
  std::strcpy(p, "clip");
  // The lock count is now 2, so the first unlock leaves 1 and returns TRUE, and the second reaches
  // 0 and returns FALSE.
  EXPECT_EQ(GlobalLock(mem), p);
  EXPECT_TRUE(GlobalUnlock(mem)) << "still locked once";
  // A nonzero marker shows that the final unlock itself sets ERROR_SUCCESS, which is how callers
  // tell it from a failure.
  SetLastError(99);
  EXPECT_FALSE(GlobalUnlock(mem));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "unlocked for good: FALSE with no error";
  EXPECT_EQ(GlobalFree(mem), nullptr);
  SetLastError(0);
  EXPECT_EQ(GlobalLock(mem), nullptr) << "a freed handle is refused";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalFree(mem), mem) << "freeing twice fails and gives the handle back";
  EXPECT_EQ(GlobalSize(mem), 0u);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);

  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(empty, nullptr);
  // Allocated while the first is still held, so a reused handle cannot explain a match.
  HGLOBAL another = GlobalAlloc(GMEM_MOVEABLE, 0);
  EXPECT_NE(empty, another) << "empty blocks still have handles of their own";
  EXPECT_EQ(GlobalSize(empty), 0u);
  GlobalFree(empty);
  GlobalFree(another);
}

}  // namespace
