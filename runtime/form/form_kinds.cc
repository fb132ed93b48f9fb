// The kinds' names, events and settings. A setting is read with the type and range it has;
// a choice lists its accepted names, so a message can say what would have been right.
#include "form/form_kinds.h"

#include <array>

namespace varnelo::form {
namespace {

// One table pairs each kind with its spelling in the form, and the lookups in both directions walk
// it. ReadKindSettings picks a reader by kind; the reader fills a plain settings struct from the
// TableReader, and a final check then looks for keys nobody asked for. A reader therefore has to
// ask for every key its kind accepts, even one whose value is fixed and not kept.
struct KindInfo {
  Kind kind;
  std::string_view name;
};

// A new kind needs a row here and a larger size. Raising the size alone leaves a zeroed row,
// kWindow with an empty name, and KindFromName("") would then find it. The order shows only in
// KindNameList.
constexpr std::array<KindInfo, 6> kKinds = {{
    {Kind::kWindow, "window"},
    {Kind::kTransLabel, "TransLabel"},
    {Kind::kLabel, "Label"},
    {Kind::kButton, "Button"},
    {Kind::kEditBox, "EditBox"},
    {Kind::kPicBox, "PicBox"},
}};

// 2147483646, one below the int32_t maximum, so a value within this bound survives the casts in
// ReadEditBox to both uint32_t and int32_t.
constexpr std::int64_t kMaxEditLength = 0x7FFFFFFE;

// Shared by the four kinds with an Alignment key, so they all accept the same three names.
HAlign ReadHAlign(TableReader& r) {
  return r.OneOf<HAlign>(
      "Alignment",
      {{"Left", HAlign::kLeft}, {"Center", HAlign::kCenter}, {"Right", HAlign::kRight}});
}

VAlign ReadVAlign(TableReader& r) {
  return r.OneOf<VAlign>(
      "VerticalAlignment",
      {{"Top", VAlign::kTop}, {"Center", VAlign::kCenter}, {"Bottom", VAlign::kBottom}});
}

WindowSettings ReadWindow(TableReader& r) {
  WindowSettings s;
  s.text = r.Text("Text");
  s.border = r.OneOf<WindowBorder>(
      "Border", {{"None", WindowBorder::kNone}, {"FixedSingle", WindowBorder::kFixedSingle}});
  s.back_color = r.ColorValue("BackColor");
  s.control_box = r.Bool("ControlBox");
  s.maximize_button = r.Bool("MaximizeButton");
  s.minimize_button = r.Bool("MinimizeButton");
  s.start_position = r.OneOf<StartPosition>(
      "StartPosition",
      {{"CenterScreen", StartPosition::kCenterScreen}, {"Manual", StartPosition::kManual}});
  s.closable = r.Bool("Closable");
  s.icon = r.Name("Icon");
  s.enter_moves_focus = r.Bool("EnterMovesFocus");
  s.escape_closes = r.Bool("EscapeCloses");
  s.show_in_taskbar = r.Bool("ShowInTaskbar");
  s.always_on_top = r.Bool("AlwaysOnTop");
  return s;
}

LabelSettings ReadLabel(TableReader& r) {
  LabelSettings s;
  s.text = r.Text("Text");
  // Nothing is stored, but the key still has to be asked for, or CheckAllKeysRead would meet it as
  // unknown.
  r.Exactly("TextEffect", "None");
  r.Exactly("Border", "None");
  s.font = r.Font("Font");
  s.text_color = r.ColorValue("TextColor");
  s.back_color = r.ColorValue("BackColor");
  r.Exactly("Picture", "");
  r.Exactly("GradientBackground", "None");
  s.alignment = ReadHAlign(r);
  s.word_wrap = r.Bool("WordWrap");
  s.vertical_alignment = ReadVAlign(r);
  return s;
}

EditBoxSettings ReadEditBox(TableReader& r) {
  EditBoxSettings s;
  s.text = r.Text("Text");
  s.border =
      r.OneOf<EditBorder>("Border", {{"None", EditBorder::kNone}, {"Sunken", EditBorder::kSunken}});
  s.text_color = r.ColorValue("TextColor");
  s.back_color = r.ColorValue("BackColor");
  s.font = r.Font("Font");
  s.hide_selection = r.Bool("HideSelection");
  s.max_length = static_cast<std::uint32_t>(r.Integer("MaxLength", 0, kMaxEditLength));
  r.ExactlyFlag("MultiLine", false);
  s.alignment = ReadHAlign(r);
  s.input_mode = r.OneOf<InputMode>("InputMode", {{"Normal", InputMode::kNormal},
                                                  {"ReadOnly", InputMode::kReadOnly},
                                                  {"Password", InputMode::kPassword}});
  s.case_conversion =
      r.OneOf<CaseConversion>("CaseConversion", {{"None", CaseConversion::kNone},
                                                 {"Upper", CaseConversion::kUpper},
                                                 {"Lower", CaseConversion::kLower}});
  r.Exactly("SpinButtons", "None");
  // Start and length are bounded separately; neither is compared here with Text or MaxLength.
  s.sel_start = static_cast<std::int32_t>(r.Integer("SelStart", 0, kMaxEditLength));
  s.sel_length = static_cast<std::int32_t>(r.Integer("SelLength", 0, kMaxEditLength));
  return s;
}

ButtonSettings ReadButton(TableReader& r) {
  ButtonSettings s;
  r.Exactly("Picture", "");
  s.button_type = r.OneOf<ButtonType>(
      "ButtonType", {{"Ordinary", ButtonType::kOrdinary}, {"Default", ButtonType::kDefault}});
  s.text = r.Text("Text");
  s.alignment = ReadHAlign(r);
  s.vertical_alignment = ReadVAlign(r);
  s.font = r.Font("Font");
  return s;
}

// Unlike ReadLabel, this asks for no BackColor, Border, Picture or GradientBackground, so a
// TransLabel table holding one of them keeps an unread key for CheckAllKeysRead.
TransLabelSettings ReadTransLabel(TableReader& r) {
  TransLabelSettings s;
  s.text = r.Text("Text");
  r.Exactly("TextEffect", "None");
  s.font = r.Font("Font");
  s.text_color = r.ColorValue("TextColor");
  s.alignment = ReadHAlign(r);
  s.word_wrap = r.Bool("WordWrap");
  s.vertical_alignment = ReadVAlign(r);
  return s;
}

PicBoxSettings ReadPicBox(TableReader& r) {
  PicBoxSettings s;
  r.Exactly("Border", "None");
  s.back_color = r.ColorValue("BackColor");
  s.picture = r.Name("Picture");
  // Only one name is accepted, yet it goes through OneOf rather than Exactly because the mode is
  // stored.
  s.picture_mode = r.OneOf<PictureMode>("PictureMode", {{"Natural", PictureMode::kNatural}});
  s.description = r.TextOrEmpty("Description");
  return s;
}

}  // namespace

// A value outside the table gives "?", so a message can still be built. The view points at a
// string literal and stays valid.
std::string_view KindName(Kind kind) {
  for (const auto& k : kKinds) {
    if (k.kind == kind) return k.name;
  }
  return "?";
}

// The match is exact, including case: "Label" is found, "label" gives nullopt.
std::optional<Kind> KindFromName(std::string_view name) {
  for (const auto& k : kKinds) {
    if (k.name == name) return k.kind;
  }
  return std::nullopt;
}

std::string KindNameList() {
  std::string list;
  for (const auto& k : kKinds) {
    // An empty list means the first name, which gets no separator before it.
    if (!list.empty()) list += ", ";
    list += k.name;
  }
  return list;
}

// Numbers are unique only within a kind: Created, Click and Change are all 0, so an event number
// means nothing without its kind.
std::vector<EventName> EventsOf(Kind kind) {
  switch (kind) {
    case Kind::kWindow:
      return {{"Created", events::kWindowCreated},
              {"Activated", events::kWindowActivated},
              {"Closing", events::kWindowClosing}};
    case Kind::kButton:
      return {{"Click", events::kButtonClick}};
    case Kind::kEditBox:
      return {{"Change", events::kEditChange},
              {"GotFocus", events::kEditGotFocus},
              {"LostFocus", events::kEditLostFocus}};
    case Kind::kTransLabel:
    case Kind::kLabel:
    case Kind::kPicBox:
      return {};
  }
  // Reached only by a value that is no enumerator, since the switch names all six kinds.
  return {};
}

// The result starts as WindowSettings, the variant's first alternative, and the assignment
// switches it to the kind's own. Alternatives follow the order of Kind: kButton is 3 and
// ButtonSettings has index 3.
KindSettings ReadKindSettings(Kind kind, TableReader& settings) {
  KindSettings result;
  switch (kind) {
    case Kind::kWindow:
      result = ReadWindow(settings);
      break;
    case Kind::kTransLabel:
      result = ReadTransLabel(settings);
      break;
    case Kind::kLabel:
      result = ReadLabel(settings);
      break;
    case Kind::kButton:
      result = ReadButton(settings);
      break;
    case Kind::kEditBox:
      result = ReadEditBox(settings);
      break;
    case Kind::kPicBox:
      result = ReadPicBox(settings);
      break;
  }
  // Has to follow the reader: before it no setting has been asked for, and a valid table would
  // look full of unknown keys.
  settings.CheckAllKeysRead();
  return result;
}

}  // namespace varnelo::form
