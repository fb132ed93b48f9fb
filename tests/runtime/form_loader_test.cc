// The form loader on the tool's own description and on damaged copies of it: what it
// builds, and that every damage is reported with the place it is at.
//
// This file is compiled with GBK as the execution character set, so plain literals compare
// with the loaded (GBK) texts; u8 literals stay UTF-8 for the loader's messages.
#include "form/form_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "form/gbk_text.h"
#include "win32/win32.h"

namespace varnelo::form {
namespace {

using ::testing::HasSubstr;

int query_clicks = 0;
void OnQueryClick() { ++query_clicks; }
// The loader looks up the handler names of a description in this table. The tests compare the
// resulting function address and do not call it.
constexpr HandlerBinding kHandlers[] = {{"OnQueryClick", &OnQueryClick}};

// In C++20 a u8 literal has its own character type and does not convert to const char*. The cast
// keeps the bytes, so the string is UTF-8 whatever the execution character set is. It serves both
// for searching the description and for comparing messages.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Gives a copy that a test may change, or an empty string when the resource is not linked in. A
// null module means the running executable itself.
std::string EmbeddedForm() {
  HRSRC res = FindResourceA(nullptr, "MAIN_WINDOW", RT_RCDATA);
  if (res == nullptr) return "";
  const auto* data = static_cast<const char*>(LockResource(LoadResource(nullptr, res)));
  // A resource has no terminating zero, so the length has to come from SizeofResource.
  return std::string(data, SizeofResource(nullptr, res));
}

// The reference points into window and is valid only as long as the loaded form lives. For an
// unknown name the test is marked as failed and the first unit is returned, so that the caller
// still has something to refer to; window.units must therefore not be empty.
const Unit& UnitNamed(const WindowEntry& window, const std::string& gbk_name) {
  for (const auto& unit : window.units) {
    if (unit.name == gbk_name) return unit;
  }
  // The name is GBK, while test output is read as UTF-8.
  ADD_FAILURE() << "no unit " << GbkToUtf8(gbk_name);
  return window.units.front();
}

// Checks the real description value by value. A deliberate change to the form's layout or texts
// has to be repeated here.
TEST(FormLoader, LoadsTheToolsMainWindowInListOrder) {
  const std::string text = EmbeddedForm();
  ASSERT_FALSE(text.empty()) << "MAIN_WINDOW is not embedded";
  // Loading needs kHandlers because the button's event names a function; a name that is not in the
  // table is an error, as the damage cases below show.
  LoadResult result = LoadFormDescription(text, kHandlers);
  ASSERT_TRUE(result.ok()) << result.error;

  const WindowEntry* window = result.form->Find(kMainWindowId);
  ASSERT_NE(window, nullptr);
  // The values that differ from unit to unit. What all units share, such as being visible and
  // having tab order 0, is checked directly in the loop.
  struct Expected {
    std::uint32_t id;
    Kind kind;
    const char* name;
    int left, top, width, height;
    bool tab_stop;
  };
  // The window's own unit first, then the controls in z-order.
  const Expected expected[] = {
      {0x06010000, Kind::kWindow, "", 50, 50, 728, 413, false},
      {0x1601003c, Kind::kTransLabel, "透明标签1", 40, 8, 720, 96, false},
      {0x1601003b, Kind::kButton, "按钮1", 536, 112, 144, 32, true},
      {0x1601003a, Kind::kLabel, "标签1", 8, 112, 104, 40, false},
      {0x16010039, Kind::kEditBox, "编辑框1", 120, 112, 400, 32, true},
      {0x16010038, Kind::kPicBox, "图片框1", -8, 168, 728, 240, false},
  };
  // The expected units that this form has, still in list order, so that index i means the same
  // unit here and in window->units.
  std::vector<Expected> present;
  for (const auto& e : expected) {
    // The banner and the picture box may be absent from a form without them.
    if (e.kind == Kind::kTransLabel || e.kind == Kind::kPicBox) {
      // Looked up by identifier alone. If both optional units are absent, four of the six entries
      // remain. If one is there under another identifier, its entry is dropped and the count check
      // below fails.
      bool found = false;
      for (const auto& u : window->units) found |= u.id == e.id;
      if (!found) continue;
    }
    present.push_back(e);
  }
  // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
  ASSERT_EQ(window->units.size(), present.size());
  for (size_t i = 0; i < present.size(); ++i) {
    const Unit& u = window->units[i];
    const Expected& e = present[i];
    // Adds the unit's name to each failure inside the loop, which would otherwise not tell which
    // unit it is about.
    SCOPED_TRACE(GbkToUtf8(e.name));
    EXPECT_EQ(u.id, e.id);
    EXPECT_EQ(u.kind, e.kind);
    EXPECT_EQ(u.name, e.name);
    EXPECT_EQ(u.left, e.left);
    EXPECT_EQ(u.top, e.top);
    EXPECT_EQ(u.width, e.width);
    EXPECT_EQ(u.height, e.height);
    EXPECT_EQ(u.tab_stop, e.tab_stop);
    EXPECT_TRUE(u.visible);
    EXPECT_FALSE(u.disabled);
    EXPECT_EQ(u.tab_order, 0);
    EXPECT_EQ(u.tag, "");
  }

  // std::get throws when the settings are of another kind, so a wrong kind ends the test here
  // instead of giving misleading values.
  const auto& own = std::get<WindowSettings>(window->own_unit().settings);
  EXPECT_EQ(own.text, "Varnelo");
  EXPECT_EQ(own.border, WindowBorder::kFixedSingle);
  // Compares with a system colour, not with the RGB value it has on this machine: the loaded form
  // keeps the reference.
  EXPECT_EQ(own.back_color, Color::System(COLOR_BTNFACE));
  EXPECT_TRUE(own.control_box);
  EXPECT_FALSE(own.maximize_button);
  EXPECT_FALSE(own.minimize_button);
  EXPECT_EQ(own.start_position, StartPosition::kCenterScreen);
  EXPECT_TRUE(own.escape_closes);
  EXPECT_FALSE(own.enter_moves_focus);
  EXPECT_EQ(own.icon, "");
  EXPECT_TRUE(window->own_unit().events.empty());

  const Unit& button = UnitNamed(*window, "按钮1");
  const auto& bs = std::get<ButtonSettings>(button.settings);
  EXPECT_EQ(bs.text, "查询");
  EXPECT_EQ(bs.button_type, ButtonType::kOrdinary);
  EXPECT_FALSE(bs.font.has_value());
  // Stops the test if the list is empty, because the next line reads its first element.
  ASSERT_EQ(button.events.size(), 1u);
  EXPECT_EQ(button.events[0].event, events::kButtonClick);
  // The name in the description has been resolved to the function itself, so addresses are
  // compared, not texts.
  EXPECT_EQ(button.HandlerFor(events::kButtonClick), &OnQueryClick);

  const Unit& label = UnitNamed(*window, "标签1");
  const auto& ls = std::get<LabelSettings>(label.settings);
  EXPECT_EQ(ls.text, "车牌号码");
  // An explicit black. The background on the next line is a system colour, so both ways of giving
  // a colour occur in one unit.
  EXPECT_EQ(ls.text_color, Color::Rgb(0));
  EXPECT_EQ(ls.back_color, Color::System(COLOR_BTNFACE));
  EXPECT_EQ(ls.alignment, HAlign::kLeft);
  EXPECT_EQ(ls.vertical_alignment, VAlign::kCenter);
  EXPECT_FALSE(ls.word_wrap);
  EXPECT_TRUE(label.events.empty());

  const Unit& field = UnitNamed(*window, "编辑框1");
  const auto& es = std::get<EditBoxSettings>(field.settings);
  EXPECT_EQ(es.text, "");
  EXPECT_EQ(es.border, EditBorder::kSunken);
  // White, given as a number in the order 0x00BBGGRR; the top byte must stay zero.
  EXPECT_EQ(es.back_color, Color::Rgb(0x00FFFFFF));
  EXPECT_EQ(es.max_length, 0u);
  EXPECT_TRUE(es.hide_selection);
  EXPECT_EQ(es.input_mode, InputMode::kNormal);
  EXPECT_EQ(es.sel_start, 0);
  EXPECT_EQ(es.sel_length, 0);
  EXPECT_TRUE(field.events.empty());
}

// The line (1-based) where needle first stands in text.
int LineOf(const std::string& text, const std::string& needle) {
  // Counts the line breaks before the match: in "a\nb" the needle "b" stands at offset 2 behind
  // one break, so the result is 2. A needle that is not found gives 0, which is no valid line.
  size_t at = text.find(needle);
  if (at == std::string::npos) return 0;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// One edit to the embedded description and the error it must cause. Only the first occurrence of
// find is replaced, so find has to be long enough, or come early enough, to hit the unit that is
// meant.
struct Damage {
  const char* what;
  std::string find;
  std::string replace;
  // Every piece must occur in the error, in any order. Numbers appear there in decimal even where
  // the description has hexadecimal: 0x01000000 is reported as 16777216.
  std::vector<std::string> message_holds;
  // Searched from the start of the text, so its first occurrence must be the damaged place. If
  // empty, the line number is not checked.
  std::string points_at;  // the message starts with the line of this (damaged) text
};

// These cases get numbers as test names, so this text is what tells in the output which damage
// failed.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

class FormDamage : public ::testing::TestWithParam<Damage> {};

// Applies the edit to a fresh copy of the description, so the cases do not affect each other, then
// checks the message and, where one is given, the line.
TEST_P(FormDamage, IsReportedWithItsPlace) {
  const Damage& d = GetParam();
  std::string text = EmbeddedForm();
  size_t at = text.find(d.find);
  // Without this stop, replace would throw on a position of npos, and the output would not say
  // which text has gone from the form.
  ASSERT_NE(at, std::string::npos) << "the form no longer holds " << d.find;
  text.replace(at, d.find.size(), d.replace);

  LoadResult result = LoadFormDescription(text, kHandlers);
  ASSERT_FALSE(result.ok()) << d.what;
  for (const auto& piece : d.message_holds) EXPECT_THAT(result.error, HasSubstr(piece));
  if (!d.points_at.empty()) {
    // Counted in the damaged text, because that is what the loader read. An edit can add a line:
    // `Colour = 5` goes in below `ButtonType`, and the error must name the new line.
    int line = LineOf(text, d.points_at);
    ASSERT_GT(line, 0);
    const std::string prefix = "line " + std::to_string(line);
    EXPECT_THAT(result.error, ::testing::StartsWith(prefix));
    EXPECT_TRUE(result.error.compare(0, prefix.size() + 1, prefix + ":") == 0 ||
                result.error.compare(0, prefix.size() + 1, prefix + ",") == 0)
        << result.error;
  }
}

// Damaged copies of the real description: the find text must stay in the form.
INSTANTIATE_TEST_SUITE_P(
    TheToolsForm, FormDamage,
    ::testing::Values(
        Damage{"a table header left open",
               "[[window.unit]]\nid = 0x1601003b",
               "[[window.unit]\nid = 0x1601003b",
               {"column", "not valid TOML"},
               "[[window.unit]\n"
               "id = 0x1601003b"},
        Damage{"an unknown kind",
               "kind = \"Button\"",
               "kind = \"Knopf\"",
               {"\"Knopf\" is unknown", "Button, EditBox"},
               "kind = \"Knopf\""},
        Damage{
            "a missing placement", "Width = 144\n", "", {U8(u8"按钮1"), "`Width` is missing"}, ""},
        Damage{"a mistyped setting",
               "Height = 40",
               "Height = \"40\"",
               {U8(u8"标签1"), "`Height` must be an integer"},
               "Height = \"40\""},
        Damage{"a negative size",
               "Width = 400",
               "Width = -400",
               {U8(u8"编辑框1"), "`Width` is -400", "outside the range 0 to 2147483647"},
               "Width = -400"},
        Damage{"a position past 32 bits",
               "Left = 8\n",
               "Left = 4294967296\n",
               {"`Left` is 4294967296"},
               "Left = 4294967296"},
        Damage{"a choice that does not exist",
               "Alignment = \"Left\"",
               "Alignment = \"Middle\"",
               {"`Alignment` must be one of \"Left\", \"Center\", \"Right\"", "\"Middle\""},
               "Alignment = \"Middle\""},
        Damage{"a handler the tool does not have",
               "handler = \"OnQueryClick\"",
               "handler = \"OnQueryClik\"",
               {U8(u8"按钮1"), "\"OnQueryClik\", which the program does not have"},
               ""},
        Damage{"an event the kind does not raise",
               "event = \"Click\"",
               "event = \"Hover\"",
               {"has no event `Hover`", "its events are Click"},
               ""},
        Damage{"an unknown setting",
               "ButtonType = \"Ordinary\"\n",
               "ButtonType = \"Ordinary\"\nColour = 5\n",
               {"unknown setting `Colour`"},
               "Colour = 5"},
        Damage{"a colour past 24 bits",
               "BackColor = 0x00FFFFFF",
               "BackColor = 0x01000000",
               {"`BackColor` is 16777216", "0x00BBGGRR"},
               "BackColor = 0x01000000"},
        Damage{"an unknown system colour",
               "BackColor = \"ButtonFace\"",
               "BackColor = \"ButtonFaces\"",
               {"system colour", "\"ButtonFaces\""},
               "BackColor = \"ButtonFaces\""},
        Damage{"a control before the window's own unit",
               "kind = \"window\"",
               "kind = \"Label\"",
               {"must be its own unit"},
               "kind = \"Label\""},
        Damage{"two units with one identifier",
               "id = 0x1601003a",
               "id = 0x1601003b",
               {"0x1601003B is used by another unit"},
               ""},
        Damage{"a text GBK cannot hold",
               U8(u8"Text = \"查询\""),
               U8(u8"Text = \"查询😀\""),
               {"`Text` holds a character that GBK"},
               U8(u8"Text = \"查询😀\"")},
        Damage{"an event list that is not a list",
               "events = []",
               "events = 5",
               {"`events` must be an array, not the integer 5"},
               "events = 5"},
        Damage{"an identifier past 32 bits",
               "id = 0x52010001",
               "id = 0x152010001",
               {"`id` is 5670764545"},
               "id = 0x152010001"},
        Damage{"a flag given as a number",
               "Visible = true",
               "Visible = 1",
               {"`Visible` must be true or false, not the integer 1"},
               "Visible = 1"},
        Damage{"a multi-line field",
               "MultiLine = false",
               "MultiLine = true",
               {"`MultiLine` must be false"},
               "MultiLine = true"},
        Damage{"a unit without settings",
               "[window.unit.settings]\nPicture",
               "[window.unit.other]\nPicture",
               {"`settings` is missing"},
               ""},
        Damage{"a font record without a face",
               "Font = \"None\"",
               "Font = { Height = -12, Width = 0, Escapement = 0, Orientation = 0, Weight = 400, "
               "Italic = false, Underline = false, StrikeOut = false, CharSet = 1, "
               "OutPrecision = 0, ClipPrecision = 0, Quality = 0, PitchAndFamily = 0 }",
               {"font record `Font`", "`FaceName` is missing"},
               ""},
        Damage{"a face name longer than the record holds",
               "Font = \"None\"",
               "Font = { Height = -12, Width = 0, Escapement = 0, Orientation = 0, Weight = 400, "
               "Italic = false, Underline = false, StrikeOut = false, CharSet = 1, "
               "OutPrecision = 0, ClipPrecision = 0, Quality = 0, PitchAndFamily = 0, "
               "FaceName = \"A face name of more than thirty-one bytes\" }",
               {"`FaceName` is 41 bytes", "at most 31"},
               ""}));

// The identifier alone decides which window is the main one. A description without that identifier
// is still valid, so the caller of Find has to deal with nullptr.
TEST(FormLoader, AWindowOtherThanMainWindowIdLoadsButIsNotTheMainWindow) {
  std::string text = EmbeddedForm();
  size_t at = text.find("id = 0x52010001");
  ASSERT_NE(at, std::string::npos);
  // 15 is the length of the text searched for. The new identifier is just as long, and only its
  // last digit differs.
  text.replace(at, 15, "id = 0x52010002");
  LoadResult result = LoadFormDescription(text, kHandlers);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.form->Find(kMainWindowId), nullptr);
  EXPECT_NE(result.form->Find(0x52010002), nullptr);
}

// Each input fails at a different depth: no text at all, a window that is not a table, a window
// with no units, bytes that are not text, and a unit with none of its keys.
TEST(FormLoader, EmptyAndForeignInputsAreErrorsNotCrashes) {
  // The byte string is given its length, since it starts with a zero and would otherwise be taken
  // as empty.
  const std::string inputs[] = {"", "window = 5", "[[window]]\nid = 1\nunit = []",
                                std::string("\0\xFF\xFE", 3), "[[window]]\n[[window.unit]]\n"};
  for (const auto& input : inputs) {
    LoadResult result = LoadFormDescription(input, kHandlers);
    EXPECT_FALSE(result.ok());
    // A failure must also say something; a result that is not ok with an empty message would leave
    // the user without a reason.
    EXPECT_FALSE(result.error.empty());
  }
}

// The counterpart of `Font = "None"`, which leaves the font unset: a record fills a LOGFONT. The
// two font cases among the damages cover a missing and an overlong face name.
TEST(FormLoader, AFontRecordBecomesALogFont) {
  std::string text = EmbeddedForm();
  const std::string font =
      "Font = { Height = -35, Width = 0, Escapement = 0, Orientation = 0, Weight = 400, "
      "Italic = false, Underline = true, StrikeOut = false, CharSet = 134, OutPrecision = 4, "
      "ClipPrecision = 0, Quality = 2, PitchAndFamily = 0, FaceName = \"Zhi Mang Xing\" }";
  size_t at = text.find("Font = \"None\"");  // the button's
  ASSERT_NE(at, std::string::npos);
  // 13 is the length of `Font = "None"`. The record is much longer, so the rest of the text moves
  // back.
  text.replace(at, 13, font);
  LoadResult result = LoadFormDescription(text, kHandlers);
  ASSERT_TRUE(result.ok()) << result.error;
  // bs refers into result.form, so result has to stay alive until the last check.
  const auto& bs =
      std::get<ButtonSettings>(UnitNamed(*result.form->Find(kMainWindowId), "按钮1").settings);
  // Stops the test before an empty optional would be dereferenced.
  ASSERT_TRUE(bs.font.has_value());
  // The sign must survive loading: in a LOGFONT a negative height means the character height, a
  // positive one the cell height.
  EXPECT_EQ(bs.font->lfHeight, -35);
  EXPECT_EQ(bs.font->lfWeight, 400);
  // The LOGFONT field is a byte, so the description's true arrives as 1.
  EXPECT_EQ(bs.font->lfUnderline, 1);
  EXPECT_EQ(bs.font->lfCharSet, 134);
  EXPECT_EQ(bs.font->lfOutPrecision, 4);
  EXPECT_EQ(bs.font->lfQuality, 2);
  EXPECT_STREQ(bs.font->lfFaceName, "Zhi Mang Xing");
}

}  // namespace
}  // namespace varnelo::form
