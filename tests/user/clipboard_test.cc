// The clipboard over the host's UTF-8 clipboard: GBK and UTF-16 text both ways, line ends,
// text another program put there, ownership of the handles, and the calls that need the
// clipboard open.
#include <cstring>

#include "frame_test_support.h"

namespace {

using frame_testing::Gbk;

// These tests pass text between a program's clipboard handles and the host's single UTF-8 text,
// and check both sides. A typical test opens the clipboard, empties it, sets a block, closes it
// and then reads host_ to see what another program would get. Block and its two text forms build
// the memory that is handed over, while TextOf and WideOf copy text back out. Once
// SetClipboardData accepts a block the clipboard owns it, so tests use GlobalSize, which gives 0
// for a freed handle, to follow its life.
class ClipboardTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ClipboardOwner";
    RegisterClassExA(&wc);
    owner_ = CreateWindowExA(0, "ClipboardOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
  }

  // The block is exactly as large as the data, with no terminator added;
  // UnterminatedTextEndsAtItsBlock relies on that. The caller owns it until SetClipboardData takes
  // it.
  static HGLOBAL Block(const void* data, size_t size) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(mem), data, size);
    GlobalUnlock(mem);
    return mem;
  }
  // The extra byte is the terminator c_str() provides, so "mine" makes a block of 5 bytes.
  static HGLOBAL TextBlock(const std::string& gbk) { return Block(gbk.c_str(), gbk.size() + 1); }
  static HGLOBAL WideBlock(const std::u16string& s) {
    return Block(s.c_str(), (s.size() + 1) * sizeof(char16_t));
  }
  // Copies up to the first zero byte, so the block must be terminated. A handle that cannot be
  // locked reads as an empty string, which makes a failed GetClipboardData show up as a mismatch
  // rather than a crash.
  static std::string TextOf(HANDLE mem) {
    auto* p = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(mem)));
    std::string s = p != nullptr ? p : "";
    GlobalUnlock(static_cast<HGLOBAL>(mem));
    return s;
  }
  static std::u16string WideOf(HANDLE mem) {
    auto* p = static_cast<const char16_t*>(GlobalLock(static_cast<HGLOBAL>(mem)));
    std::u16string s = p != nullptr ? p : u"";
    GlobalUnlock(static_cast<HGLOBAL>(mem));
    return s;
  }

  HWND owner_ = nullptr;
};

TEST_F(ClipboardTest, GbkTextReachesTheHostAsUtf8AndReadsBackInBothForms) {
  ASSERT_TRUE(OpenClipboard(owner_));
  ASSERT_TRUE(EmptyClipboard());
  HGLOBAL mem = TextBlock(Gbk("车牌号码 A12345"));
  EXPECT_EQ(SetClipboardData(CF_TEXT, mem), mem);
  EXPECT_EQ(GetClipboardData(CF_TEXT), mem) << "the handle set is the one read";
  // Only CF_TEXT was set; the UTF-16 form is made from it on request.
  EXPECT_EQ(WideOf(GetClipboardData(CF_UNICODETEXT)), u"车牌号码 A12345");
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(host_.GetClipboardText(), "车牌号码 A12345");
  EXPECT_EQ(GetClipboardOwner(), owner_);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
}

TEST_F(ClipboardTest, UnicodeTextIsConvertedToGbkForCfText) {
  OpenClipboard(owner_);
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, WideBlock(u"查询\u20ac"));
  // The euro sign takes the conversion beyond Chinese characters, in both directions.
  EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), Gbk("查询\u20ac"));
  CloseClipboard();
  EXPECT_EQ(host_.GetClipboardText(), "查询\u20ac");
}

TEST_F(ClipboardTest, TextFromAnotherProgramReadsWithWindowsLineEnds) {
  host_.SetClipboardText("第一行\n第二行\r\nthird");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The bare LF after the first line gains a CR, while the CR LF after the second is not doubled.
  EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), Gbk("第一行\r\n第二行\r\nthird"));
  EXPECT_EQ(WideOf(GetClipboardData(CF_UNICODETEXT)), u"第一行\r\n第二行\r\nthird");
  EXPECT_EQ(GetClipboardData(CF_TEXT), GetClipboardData(CF_TEXT)) << "made once, then kept";
  CloseClipboard();
  // Text that came from the host has no owning window here, even after this program has opened and
  // read it.
  EXPECT_EQ(GetClipboardOwner(), nullptr);

  OpenClipboard(owner_);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, TextBlock("one\r\ntwo"));
  CloseClipboard();
  // The opposite rule on the way out: CR LF becomes a single LF for the host.
  EXPECT_EQ(host_.GetClipboardText(), "one\ntwo");
}

TEST_F(ClipboardTest, ChangeOnTheHostReplacesWhatWasHeld) {
  OpenClipboard(owner_);
  EmptyClipboard();
  HGLOBAL mine = TextBlock("mine");
  SetClipboardData(CF_TEXT, mine);
  CloseClipboard();
  host_.SetClipboardText("theirs");
  // The change on the host is noticed by this query alone, before the clipboard is opened again,
  // and the old block is freed with it.
  EXPECT_EQ(GetClipboardOwner(), nullptr);
  EXPECT_EQ(GlobalSize(mine), 0u) << "the clipboard freed the handle it owned";
  OpenClipboard(owner_);
  EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), "theirs");
  CloseClipboard();
}

TEST_F(ClipboardTest, TheClipboardOwnsAndFreesItsHandles) {
  OpenClipboard(owner_);
  EmptyClipboard();
  HGLOBAL first = TextBlock("first");
  SetClipboardData(CF_TEXT, first);
  HGLOBAL second = TextBlock("second");
  SetClipboardData(CF_TEXT, second);
  EXPECT_EQ(GlobalSize(first), 0u) << "replaced: freed";
  EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), "second");
  const unsigned char bits[4] = {1, 2, 3, 4};
  HGLOBAL other = Block(bits, sizeof(bits));
  // A format other than text is held as a plain handle and comes back unchanged. EmptyClipboard
  // below frees it like the text block.
  EXPECT_EQ(SetClipboardData(CF_BITMAP, other), other) << "kept for this program alone";
  EXPECT_EQ(GetClipboardData(CF_BITMAP), other);
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GlobalSize(second), 0u);
  EXPECT_EQ(GlobalSize(other), 0u);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(host_.GetClipboardText(), "");
  CloseClipboard();
}

TEST_F(ClipboardTest, CallsNeedTheClipboardOpen) {
  struct Call {
    const char* name;
    // True means the call succeeded. The lambdas capture nothing, so they convert to this plain
    // function pointer.
    bool (*call)();
  };
  const Call calls[] = {
      {"CloseClipboard", [] { return CloseClipboard() != FALSE; }},
      {"EmptyClipboard", [] { return EmptyClipboard() != FALSE; }},
      {"GetClipboardData", [] { return GetClipboardData(CF_TEXT) != nullptr; }},
      {"SetClipboardData",
       [] {
         HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 1);
         const bool taken = SetClipboardData(CF_TEXT, mem) != nullptr;
         // Ownership moves only when the call succeeds, so a refused block still belongs to the
         // caller.
         if (!taken) GlobalFree(mem);
         return taken;
       }},
  };
  // With text present, GetClipboardData can fail only because the clipboard is closed, and the
  // last check can show that the refused EmptyClipboard and SetClipboardData changed nothing.
  host_.SetClipboardText("text");
  for (const Call& c : calls) {
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.name;
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN) << c.name;
  }
  EXPECT_EQ(host_.GetClipboardText(), "text");
}

TEST_F(ClipboardTest, OneOpenerAtATimeAndBadHandlesFail) {
  HWND second = CreateWindowExA(0, "ClipboardOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_TRUE(OpenClipboard(owner_));
  SetLastError(0);
  EXPECT_FALSE(OpenClipboard(second));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(OpenClipboard(owner_)) << "the opener may open it again";
  SetLastError(0);
  EXPECT_EQ(SetClipboardData(CF_TEXT, HandleFromValue<HANDLE>(0x1234)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
  // Opens are not counted: owner_ opened twice, yet this one close lets the second window in.
  CloseClipboard();
  EXPECT_TRUE(OpenClipboard(second));
  CloseClipboard();
  SetLastError(0);
  EXPECT_FALSE(OpenClipboard(HandleFromValue<HWND>(0x4321)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(ClipboardTest, UnterminatedTextEndsAtItsBlock) {
  OpenClipboard(owner_);
  EmptyClipboard();
  const char bytes[3] = {'a', 'b', 'c'};  // no terminator
  // The block is 3 bytes long with no zero in it, so the conversion has to stop at the block's
  // size instead of searching for a terminator.
  SetClipboardData(CF_TEXT, Block(bytes, sizeof(bytes)));
  CloseClipboard();
  EXPECT_EQ(host_.GetClipboardText(), "abc");
}

TEST_F(ClipboardTest, ABlockMadeFromTheHostsTextLastsUntilTheClipboardCloses) {
  host_.SetClipboardText("theirs");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE theirs = GetClipboardData(CF_TEXT);
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(TextOf(theirs), "theirs");
  ASSERT_TRUE(CloseClipboard());
  // A block made on request lives only as long as the clipboard stays open. A caller that needs
  // the text longer must copy it before closing.
  EXPECT_EQ(GlobalSize(static_cast<HGLOBAL>(theirs)), 0u) << "freed on close, not kept";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), "theirs") << "made again when asked again";
  CloseClipboard();

  OpenClipboard(owner_);
  EmptyClipboard();
  HGLOBAL mine = TextBlock("mine");
  SetClipboardData(CF_TEXT, mine);
  // The program set only CF_TEXT, so this second form is a made block and goes at close, while the
  // block the program set stays valid under the same handle.
  HANDLE made = GetClipboardData(CF_UNICODETEXT);
  CloseClipboard();
  EXPECT_EQ(GlobalSize(static_cast<HGLOBAL>(made)), 0u)
      << "made from the host's text: freed on close";
  EXPECT_EQ(GlobalSize(mine), 5u) << "set by the program: the clipboard keeps it";
  OpenClipboard(owner_);
  EXPECT_EQ(GetClipboardData(CF_TEXT), mine);
  CloseClipboard();
}

// Long texts are converted a piece at a time: line ends, multi-byte characters and
// surrogate pairs that fall on the edge of a piece convert as they do anywhere else.
TEST_F(ClipboardTest, LongTextsConvertTheSameWhereverAPieceEnds) {
  // Measures first, then converts. Passing explicit lengths keeps a terminator out of the count,
  // so the result has exactly the text's length.
  auto utf16 = [](const std::string& utf8) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
  };
  auto gbk = [](const std::u16string& wide) {
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
  };
  // Expected Windows form: an LF gets a CR unless one already precedes it, so "\n\r\n" becomes
  // "\r\n\r\n" and a lone CR is left alone.
  auto with_cr_lf = [](const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out += u'\r';
      out += text[i];
    }
    return out;
  };
  // Expected host form: only a CR directly before an LF is dropped, so "\r\r\n" becomes "\r\n" and
  // a CR at the very end stays.
  auto lf_only = [](const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      out += text[i];
    }
    return out;
  };
  const size_t kPiece = size_t{32} * 1024;
  // Each length shifts the mixed text against a boundary at 32768 UTF-8 bytes. With kPiece - 5 the
  // CR is byte 32767 and its LF byte 32768, so the pair is split; with kPiece - 2 the three-byte
  // character covers bytes 32767 to 32769; with kPiece the first LF opens the second piece. The
  // last length does the same at the second boundary.
  for (size_t before :
       {kPiece - 5, kPiece - 4, kPiece - 3, kPiece - 2, kPiece - 1, kPiece, 2 * kPiece - 1}) {
    SCOPED_TRACE(before);
    const std::string host_text =
        std::string(before, 'a') + "\n中\r\n😀车\r" + std::string(kPiece, 'b') + "\n";
    host_.SetClipboardText(host_text);
    ASSERT_TRUE(OpenClipboard(owner_));
    const std::u16string windows = with_cr_lf(utf16(host_text));
    // Comparing inside EXPECT_TRUE keeps a failure from printing strings of tens of thousands of
    // characters; the trace above names the length that failed.
    EXPECT_TRUE(WideOf(GetClipboardData(CF_UNICODETEXT)) == windows);
    EXPECT_TRUE(TextOf(GetClipboardData(CF_TEXT)) == gbk(windows));

    // And back: the program's text reaches the host with LF line ends.
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, WideBlock(windows));
    EXPECT_TRUE(host_.GetClipboardText() == lf_only(host_text));
    const std::string local = std::string(before, 'a') + "\r" + "\r\n" + Gbk("车牌") + "\r";
    // The clipboard is not emptied first, so the host must now show this newer text in place of
    // the UTF-16 one, and must do so before the clipboard closes.
    SetClipboardData(CF_TEXT, TextBlock(local + std::string(kPiece, 'c')));
    EXPECT_TRUE(host_.GetClipboardText() ==
                lf_only(std::string(before, 'a') + "\r\r\n车牌\r" + std::string(kPiece, 'c')));
    CloseClipboard();
  }
}

}  // namespace
