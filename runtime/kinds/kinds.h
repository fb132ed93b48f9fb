// The kinds' table: for each kind of unit its name, its create operation and its answers to
// the window's two keyboard questions (does the focused control take this key itself; is
// this control a default push button at present). The form loader has its own table of the
// kinds' settings (form/form_kinds.h); this one is all the runtime asks of a kind.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "form/form_description.h"
#include "kinds/control.h"
#include "win32/win32.h"

namespace varnelo::runtime {

struct CreateArgs {
  const form::Unit& unit;
  HWND parent;          // the main window; nullptr for the window kind
  DWORD common_style;   // WS_DISABLED and WS_TABSTOP from the unit's common settings
  WNDPROC window_proc;  // the window kind: the procedure of the form's windows
  LPVOID create_param;  // the window kind: handed to WM_NCCREATE
  UINT dpi;             // controls: their window's DPI, which their rectangles and fonts take
};

struct CreateResult {
  std::unique_ptr<Control> control;
  std::string error;  // UTF-8; what failed, when control is empty
};

enum class Focus { kTakes, kNever };

struct KindOps {
  form::Kind kind;
  std::string_view name;
  CreateResult (*create)(const CreateArgs& args);
  bool (*takes_key)(const Control& control, int virtual_key);
  bool (*is_default_button)(const Control& control);
  Focus focus;  // kNever: a kind that never takes the keyboard focus, whatever its TabStop
};

const KindOps& OpsFor(form::Kind kind);

// Each kind's operations, defined in the kind's own file.
CreateResult CreateWindowUnit(const CreateArgs& args);
CreateResult CreateTransLabel(const CreateArgs& args);
CreateResult CreateLabel(const CreateArgs& args);
CreateResult CreateButton(const CreateArgs& args);
bool ButtonIsDefault(const Control& control);
CreateResult CreateEditBox(const CreateArgs& args);
bool EditBoxTakesKey(const Control& control, int virtual_key);
CreateResult CreatePicBox(const CreateArgs& args);

// The answers of a kind that takes no key and is never a default button.
bool TakesNoKey(const Control& control, int virtual_key);
bool NeverDefault(const Control& control);

}  // namespace varnelo::runtime
