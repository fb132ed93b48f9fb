// The form description as plain typed data: the window entries, their units in list order,
// each unit's common settings, event bindings and the settings of its kind.
//
// The loader (form_loader.h) builds this from the TOML text before any window exists; the
// runtime builds windows from it and never looks at TOML. Texts are GBK bytes, as every text
// that crosses the Win32 API.
//
// A setting whose only accepted value is "none" in this runtime (a label's Picture, Border,
// TextEffect and GradientBackground; a button's Picture; a field's SpinButtons; the Cursor of
// every unit) is checked by the loader and not stored: there is nothing for the runtime to
// act on. So is a field's MultiLine, which must be false: the platform's edit control is
// one-line only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "win32/win32.h"

namespace varnelo::form {

// MainWindowId: the identifier of the tool's only window.
constexpr std::uint32_t kMainWindowId = 0x52010001;

enum class Kind { kWindow, kTransLabel, kLabel, kButton, kEditBox, kPicBox };

// The kind's name as the form spells it ("window", "TransLabel", ...).
std::string_view KindName(Kind kind);

// A colour: an explicit 0x00BBGGRR value, or a system colour (COLOR_BTNFACE, ...) that is
// looked up when the window is built, so the unit follows the scheme.
struct Color {
  enum class Source { kRgb, kSystem };
  Source source = Source::kRgb;
  COLORREF rgb = 0;
  int system_index = 0;

  static Color Rgb(COLORREF value) { return {Source::kRgb, value, 0}; }
  static Color System(int index) { return {Source::kSystem, 0, index}; }
  bool operator==(const Color&) const = default;
};

enum class HAlign { kLeft, kCenter, kRight };
enum class VAlign { kTop, kCenter, kBottom };

// A font of the unit's own (a LOGFONTA record), or none: the default GUI font.
using FontChoice = std::optional<LOGFONTA>;

// ---- Kind-specific settings ----------------------------------------------------------------

enum class WindowBorder { kNone, kFixedSingle };
enum class StartPosition { kCenterScreen, kManual };

struct WindowSettings {
  std::string text;
  WindowBorder border = WindowBorder::kFixedSingle;
  Color back_color = Color::System(COLOR_BTNFACE);
  bool control_box = true;
  bool maximize_button = false;
  bool minimize_button = false;
  StartPosition start_position = StartPosition::kCenterScreen;
  bool closable = true;
  std::string icon;  // icon resource name; empty: the program icon DEFAULT_ICON
  bool enter_moves_focus = false;
  bool escape_closes = true;
  bool show_in_taskbar = true;
  bool always_on_top = false;
};

struct LabelSettings {
  std::string text;
  FontChoice font;
  Color text_color = Color::Rgb(0);
  Color back_color = Color::System(COLOR_BTNFACE);
  HAlign alignment = HAlign::kLeft;
  bool word_wrap = false;
  VAlign vertical_alignment = VAlign::kCenter;
};

enum class EditBorder { kNone, kSunken };
enum class InputMode { kNormal, kReadOnly, kPassword };
enum class CaseConversion { kNone, kUpper, kLower };

struct EditBoxSettings {
  std::string text;
  EditBorder border = EditBorder::kSunken;
  Color text_color = Color::Rgb(0);
  Color back_color = Color::Rgb(0x00FFFFFF);
  FontChoice font;
  bool hide_selection = true;
  std::uint32_t max_length = 0;  // 0: the platform's maximum
  HAlign alignment = HAlign::kLeft;
  InputMode input_mode = InputMode::kNormal;
  CaseConversion case_conversion = CaseConversion::kNone;
  std::int32_t sel_start = 0;
  std::int32_t sel_length = 0;
};

enum class ButtonType { kOrdinary, kDefault };

struct ButtonSettings {
  ButtonType button_type = ButtonType::kOrdinary;
  std::string text;
  HAlign alignment = HAlign::kCenter;
  VAlign vertical_alignment = VAlign::kCenter;
  FontChoice font;
};

struct TransLabelSettings {
  std::string text;
  FontChoice font;
  Color text_color = Color::Rgb(0);
  HAlign alignment = HAlign::kLeft;
  bool word_wrap = false;
  VAlign vertical_alignment = VAlign::kCenter;
};

enum class PictureMode { kNatural };

struct PicBoxSettings {
  Color back_color = Color::System(COLOR_BTNFACE);
  std::string picture;  // RT_RCDATA resource holding the picture file; empty: none
  PictureMode picture_mode = PictureMode::kNatural;
  // What the picture shows, in words, for a screen reader (GBK); optional, "" when left out.
  std::string description;
};

// One alternative per kind, in the order of Kind.
using KindSettings = std::variant<WindowSettings, TransLabelSettings, LabelSettings, ButtonSettings,
                                  EditBoxSettings, PicBoxSettings>;

// ---- Units ----------------------------------------------------------------------------------

using Handler = void (*)();

// A handler routine of the tool, as the tool offers it to the runtime.
struct HandlerBinding {
  std::string_view name;
  Handler routine;
};

// One pair of a unit's event list: the kind's event number and the handler bound to it.
struct EventBinding {
  int event = 0;
  std::string handler_name;  // as the form spells it (ASCII)
  Handler handler = nullptr;
};

struct Unit {
  std::uint32_t id = 0;
  Kind kind = Kind::kWindow;
  std::string name;  // GBK; empty for the window's own unit
  // Outer rectangle: for a control relative to the window's client area, for the window on
  // the screen (used only when it is not centred).
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool visible = true;
  bool disabled = false;
  bool tab_stop = false;
  std::int32_t tab_order = 0;
  std::string tag;  // GBK
  std::vector<EventBinding> events;
  KindSettings settings;

  // The handler bound to an event, or nullptr.
  Handler HandlerFor(int event) const;
};

// A window entry: the window's own unit first, then its controls in list order, which is
// their z-order (first on top) and breaks ties in the Tab order.
struct WindowEntry {
  std::uint32_t id = 0;
  std::vector<Unit> units;

  const Unit& own_unit() const { return units.front(); }
};

struct FormDescription {
  std::vector<WindowEntry> windows;

  const WindowEntry* Find(std::uint32_t window_id) const;
};

// ---- Events of each kind ----------------------------------------------------------------------

// Event numbers; the form names them, the runtime raises them.
namespace events {
constexpr int kWindowCreated = 0;
constexpr int kWindowActivated = 1;
constexpr int kWindowClosing = 2;
constexpr int kButtonClick = 0;
constexpr int kEditChange = 0;
constexpr int kEditGotFocus = 1;
constexpr int kEditLostFocus = 2;
}  // namespace events

struct EventName {
  std::string_view name;
  int number;
};

// The events a kind raises, by name.
std::vector<EventName> EventsOf(Kind kind);

}  // namespace varnelo::form
