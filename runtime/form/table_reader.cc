// Checked reads of the form's settings, and the wording of their failures.
#include "form/table_reader.h"

#include <cstring>

#include "form/gbk_text.h"

namespace varnelo::form {
namespace {

// System colours a form may name instead of a value, so a unit follows the scheme.
constexpr Choice<int> kSystemColors[] = {
    {"ButtonFace", COLOR_BTNFACE},     {"ButtonText", COLOR_BTNTEXT},
    {"ButtonShadow", COLOR_BTNSHADOW}, {"ButtonHighlight", COLOR_BTNHIGHLIGHT},
    {"Window", COLOR_WINDOW},          {"WindowText", COLOR_WINDOWTEXT},
    {"Highlight", COLOR_HIGHLIGHT},    {"HighlightText", COLOR_HIGHLIGHTTEXT},
    {"GrayText", COLOR_GRAYTEXT},      {"InfoBackground", COLOR_INFOBK},
    {"InfoText", COLOR_INFOTEXT},      {"Desktop", COLOR_DESKTOP},
};

// Three bytes of colour; a larger value would set the top byte, which is zero in the 0x00BBGGRR
// form.
constexpr std::int64_t kMaxColor = 0x00FFFFFF;

std::string Quote(std::string_view key) { return std::string("`").append(key).append("`"); }

}  // namespace

std::string LinePrefix(const toml::node* node) {
  if (node == nullptr || node->source().begin.line == 0) return "";
  return "line " + std::to_string(node->source().begin.line) + ": ";
}

TableReader::TableReader(const toml::table& table, std::string context)
    : table_(table), context_(std::move(context)) {}

// Completes the "not ..." part of messages, quoting the value where it is a text, integer or
// boolean. Date, time and date-time are the only node types left at the end.
std::string TableReader::Describe(const toml::node& node) {
  if (const auto* s = node.as_string()) return "the text \"" + s->get() + "\"";
  if (const auto* i = node.as_integer()) return "the integer " + std::to_string(i->get());
  if (const auto* b = node.as_boolean()) return b->get() ? "true" : "false";
  if (node.is_floating_point()) return "a floating-point number";
  if (node.is_table()) return "a table";
  if (node.is_array()) return "an array";
  return "a date or time";
}

void TableReader::FailAt(const toml::node* node, const std::string& what) const {
  throw LoadFailure(LinePrefix(node) + context_ + ": " + what);
}

// Every read in this file starts here, which makes each setting compulsory: there are no silent
// defaults. The key is recorded before the look-up, and CheckAllKeysRead later compares the table
// with that record.
const toml::node& TableReader::Require(std::string_view key) {
  read_.emplace(key);
  const toml::node* node = table_.get(key);
  if (node == nullptr) Fail("setting " + Quote(key) + " is missing");
  return *node;
}

std::string TableReader::TextOrEmpty(std::string_view key) {
  if (table_.get(key) == nullptr) {
    read_.emplace(key);
    return {};
  }
  return Text(key);
}

bool TableReader::Bool(std::string_view key) {
  const toml::node& node = Require(key);
  const auto* b = node.as_boolean();
  if (b == nullptr) {
    FailAt(&node, "setting " + Quote(key) + " must be true or false, not " + Describe(node));
  }
  return b->get();
}

// Both bounds are inclusive, and the comparison is done in 64 bits. Callers cast the result to
// narrower types, so the range they pass must fit the target type.
std::int64_t TableReader::Integer(std::string_view key, std::int64_t min, std::int64_t max) {
  const toml::node& node = Require(key);
  const auto* i = node.as_integer();
  if (i == nullptr) {
    FailAt(&node, "setting " + Quote(key) + " must be an integer, not " + Describe(node));
  }
  if (i->get() < min || i->get() > max) {
    FailAt(&node, "setting " + Quote(key) + " is " + std::to_string(i->get()) +
                      ", outside the range " + std::to_string(min) + " to " + std::to_string(max));
  }
  return i->get();
}

// Returns GBK, not the UTF-8 of the document, so its size counts GBK bytes. An empty text is
// accepted.
std::string TableReader::Text(std::string_view key) {
  const toml::node& node = Require(key);
  const auto* s = node.as_string();
  if (s == nullptr) {
    FailAt(&node, "setting " + Quote(key) + " must be a text, not " + Describe(node));
  }
  auto gbk = Utf8ToGbk(s->get());
  if (!gbk) {
    FailAt(&node, "setting " + Quote(key) +
                      " holds a character that GBK (code page 936) cannot represent");
  }
  // TOML can spell a NUL as an escape, and the string calls of Win32 would end the text there,
  // losing the rest.
  if (gbk->find('\0') != std::string::npos) {
    FailAt(&node, "setting " + Quote(key) + " holds a NUL character");
  }
  return *gbk;
}

// The value is returned unconverted, because printable ASCII has the same bytes in UTF-8 and GBK.
// An empty string passes, as the loop has nothing to reject; callers that need a real name find
// out in their own look-up.
std::string TableReader::Name(std::string_view key) {
  const toml::node& node = Require(key);
  const auto* s = node.as_string();
  if (s == nullptr) {
    FailAt(&node, "setting " + Quote(key) + " must be a text, not " + Describe(node));
  }
  for (char c : s->get()) {
    // Works whether char is signed or not: the byte 0xE6 is either -26, caught by the first test,
    // or 230, caught by the second.
    if (c <= ' ' || c > '~') {
      FailAt(&node, "setting " + Quote(key) +
                        " must be a name of printable ASCII characters without spaces");
    }
  }
  return s->get();
}

// An integer is a literal colour with red in the low byte, so 255 is pure red and 0xFF0000 is
// blue. A text must match a system colour name exactly, and its index is kept so the actual colour
// is looked up later.
Color TableReader::ColorValue(std::string_view key) {
  const toml::node& node = Require(key);
  if (const auto* i = node.as_integer()) {
    if (i->get() < 0 || i->get() > kMaxColor) {
      FailAt(&node, "setting " + Quote(key) + " is " + std::to_string(i->get()) +
                        ", not a colour 0x00BBGGRR (0 to 0xFFFFFF)");
    }
    return Color::Rgb(static_cast<COLORREF>(i->get()));
  }
  if (const auto* s = node.as_string()) {
    for (const auto& c : kSystemColors) {
      if (c.name == s->get()) return Color::System(c.value);
    }
  }
  // Reached by unknown names and by values of any other type, so the message lists every accepted
  // name.
  std::string names;
  for (const auto& c : kSystemColors)
    names += (names.empty() ? "\"" : ", \"") + std::string(c.name) + "\"";
  FailAt(&node, "setting " + Quote(key) + " must be a colour 0x00BBGGRR or a system colour (" +
                    names + "), not " + Describe(node));
}

FontChoice TableReader::Font(std::string_view key) {
  const toml::node& node = Require(key);
  // Only the exact text "None" selects the default font; another text is not a table and fails
  // just below.
  if (const auto* s = node.as_string(); s != nullptr && s->get() == "None") return std::nullopt;
  const auto* t = node.as_table();
  if (t == nullptr) {
    FailAt(&node, "setting " + Quote(key) + " must be \"None\" or a font record table, not " +
                      Describe(node));
  }
  // The nested record tracks its own keys, and the longer context shows which font setting a
  // message is about.
  TableReader record(*t, context_ + ", font record " + Quote(key));
  // Zero-filled, so the face name copied in below without a terminator still ends in a NUL.
  LOGFONTA lf{};
  lf.lfHeight = record.Int32("Height");
  lf.lfWidth = record.Int32("Width");
  lf.lfEscapement = record.Int32("Escapement");
  lf.lfOrientation = record.Int32("Orientation");
  lf.lfWeight = static_cast<LONG>(record.Integer("Weight", 0, 1000));
  lf.lfItalic = record.Bool("Italic") ? 1 : 0;
  lf.lfUnderline = record.Bool("Underline") ? 1 : 0;
  lf.lfStrikeOut = record.Bool("StrikeOut") ? 1 : 0;
  // The range 0 to 255 here and on the following fields is what a BYTE holds, so the casts cannot
  // wrap a value such as 256 to 0.
  lf.lfCharSet = static_cast<BYTE>(record.Integer("CharSet", 0, 255));
  lf.lfOutPrecision = static_cast<BYTE>(record.Integer("OutPrecision", 0, 255));
  lf.lfClipPrecision = static_cast<BYTE>(record.Integer("ClipPrecision", 0, 255));
  lf.lfQuality = static_cast<BYTE>(record.Integer("Quality", 0, 255));
  lf.lfPitchAndFamily = static_cast<BYTE>(record.Integer("PitchAndFamily", 0, 255));
  std::string face = record.Text("FaceName");
  // LF_FACESIZE is 32 and includes the terminator, so 31 bytes fit. Fifteen two-byte characters
  // (30 bytes) pass, while sixteen (32 bytes) are refused.
  if (face.size() >= static_cast<size_t>(LF_FACESIZE)) {
    record.FailAt(t->get("FaceName"), "setting `FaceName` is " + std::to_string(face.size()) +
                                          " bytes in GBK; a face name holds at most " +
                                          std::to_string(LF_FACESIZE - 1));
  }
  std::memcpy(lf.lfFaceName, face.data(), face.size());
  record.CheckAllKeysRead();
  return lf;
}

// Marks only this key as read. The keys inside the returned table need a TableReader of their own
// to be checked.
const toml::table& TableReader::Table(std::string_view key) {
  const toml::node& node = Require(key);
  const auto* t = node.as_table();
  if (t == nullptr) {
    FailAt(&node, "setting " + Quote(key) + " must be a table, not " + Describe(node));
  }
  return *t;
}

const toml::array& TableReader::Array(std::string_view key) {
  const toml::node& node = Require(key);
  const auto* a = node.as_array();
  if (a == nullptr) {
    FailAt(&node, "setting " + Quote(key) + " must be an array, not " + Describe(node));
  }
  return *a;
}

// Makes the form state the setting even though nothing is stored; a missing key fails just as a
// different value does.
void TableReader::Exactly(std::string_view key, std::string_view only_value) {
  const toml::node& node = Require(key);
  const auto* s = node.as_string();
  if (s == nullptr || s->get() != only_value) {
    FailAt(&node, "setting " + Quote(key) + " must be \"" + std::string(only_value) +
                      "\" (the only value this runtime supports), not " + Describe(node));
  }
}

void TableReader::ExactlyFlag(std::string_view key, bool only_value) {
  const toml::node& node = Require(key);
  const auto* b = node.as_boolean();
  if (b == nullptr || b->get() != only_value) {
    FailAt(&node, "setting " + Quote(key) + " must be " + (only_value ? "true" : "false") +
                      " (the only value this runtime supports), not " + Describe(node));
  }
}

// Call it last, after every expected read: it reports the first key that no read has asked for,
// which catches misspelt and surplus settings. It looks at this table's own keys and does not
// enter nested ones.
void TableReader::CheckAllKeysRead() const {
  for (const auto& [key, node] : table_) {
    if (!read_.contains(key.str())) {
      FailAt(&node, "unknown setting " + Quote(key.str()));
    }
  }
}

}  // namespace varnelo::form
