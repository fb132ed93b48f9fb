// Programs of the runtime with forms written in a test: a builder for the TOML of one window
// with its units, and a runner that embeds the text as a module resource and runs the usual
// start routine (prepare, register a clean-up routine, load MainWindowId, run the loop) on a
// headless host under a script.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "form/form_description.h"
#include "host/headless/headless_host.h"
#include "runtime.h"
#include "runtime/form_driver.h"
#include "win32/platform.h"

namespace form_test {

using Settings = std::vector<std::pair<std::string, std::string>>;  // key, TOML value

// One control as FormText writes it. A test gives kind, id and placement; everything else has a
// default that makes a visible, enabled control without events. The id also becomes part of the
// unit's name.
struct TestUnit {
  std::string kind;
  std::uint32_t id;
  int left, top, width, height;
  bool tab_stop = false;
  int tab_order = 0;
  bool disabled = false;
  bool visible = true;
  // TOML source that is pasted in as it stands, so it must be a complete array.
  std::string events = "[]";
  Settings settings = {};  // replaces the kind's defaults key by key
};

// The settings each kind needs, with plain values.
inline Settings DefaultsOf(const std::string& kind) {
  // The values are TOML source, so a text carries its own quotes inside the C++ string while
  // numbers and flags do not. An override has to be written in the same way.
  if (kind == "Button") {
    return {{"Picture", "\"\""},         {"ButtonType", "\"Ordinary\""},      {"Text", "\"OK\""},
            {"Alignment", "\"Center\""}, {"VerticalAlignment", "\"Center\""}, {"Font", "\"None\""}};
  }
  if (kind == "EditBox") {
    return {{"Text", "\"\""},
            {"Border", "\"Sunken\""},
            {"TextColor", "0"},
            {"BackColor", "0xFFFFFF"},
            {"Font", "\"None\""},
            {"HideSelection", "true"},
            {"MaxLength", "0"},
            {"MultiLine", "false"},
            {"Alignment", "\"Left\""},
            {"InputMode", "\"Normal\""},
            {"CaseConversion", "\"None\""},
            {"SpinButtons", "\"None\""},
            {"SelStart", "0"},
            {"SelLength", "0"}};
  }
  if (kind == "Label") {
    return {{"Text", "\"Label\""},
            {"TextEffect", "\"None\""},
            {"Border", "\"None\""},
            {"Font", "\"None\""},
            {"TextColor", "0"},
            {"BackColor", "\"ButtonFace\""},
            {"Picture", "\"\""},
            {"GradientBackground", "\"None\""},
            {"Alignment", "\"Left\""},
            {"WordWrap", "false"},
            {"VerticalAlignment", "\"Center\""}};
  }
  if (kind == "TransLabel") {
    return {{"Text", "\"Banner\""},
            {"TextEffect", "\"None\""},
            {"Font", "\"None\""},
            {"TextColor", "0"},
            {"Alignment", "\"Left\""},
            {"WordWrap", "false"},
            {"VerticalAlignment", "\"Center\""}};
  }
  if (kind == "PicBox") {
    return {{"Border", "\"None\""},
            {"BackColor", "\"ButtonFace\""},
            {"Picture", "\"\""},
            {"PictureMode", "\"Natural\""}};
  }
  // An unknown kind gets no defaults, so its settings table holds just what the test gives.
  return {};
}

inline Settings WindowDefaults() {
  return {{"Text", "\"Test\""},
          {"Border", "\"FixedSingle\""},
          {"BackColor", "\"ButtonFace\""},
          {"ControlBox", "true"},
          {"MaximizeButton", "false"},
          {"MinimizeButton", "false"},
          {"StartPosition", "\"CenterScreen\""},
          {"Closable", "true"},
          {"Icon", "\"\""},
          {"EnterMovesFocus", "false"},
          {"EscapeCloses", "true"},
          {"ShowInTaskbar", "true"},
          {"AlwaysOnTop", "false"}};
}

// Merges by key: an override {"Text", "\"Go\""} turns the button's `Text = "OK"` into `Text =
// "Go"`. It must replace and not append, because TOML does not allow a key twice in one table.
// Keys without a default are added at the end, which also lets a test put in an unknown setting.
inline std::string SettingsText(Settings settings, const Settings& overrides) {
  for (const auto& [key, value] : overrides) {
    bool replaced = false;
    for (auto& entry : settings) {
      if (entry.first == key) {
        entry.second = value;
        replaced = true;
      }
    }
    if (!replaced) settings.emplace_back(key, value);
  }
  // In TOML this header belongs to the latest [[window.unit]], so the text has to follow directly
  // after the keys of its unit.
  std::string text = "[window.unit.settings]\n";
  for (const auto& [key, value] : settings) text.append(key).append(" = ").append(value) += "\n";
  return text;
}

// One window MainWindowId of 400 x 300 with the units given.
inline std::string FormText(const std::vector<TestUnit>& units, const Settings& window = {}) {
  // The window's own unit must be the first in the list. It takes identifier 1, so the units of a
  // test need other ones, as the loader rejects duplicates.
  std::string text =
      "[[window]]\nid = 0x52010001\n\n[[window.unit]]\nid = 1\nkind = \"window\"\n"
      "name = \"\"\nLeft = 0\nTop = 0\nWidth = 400\nHeight = 300\nVisible = true\n"
      "Disabled = false\nTabStop = false\nTabOrder = 0\nCursor = \"Default\"\n"
      "Tag = \"\"\nevents = []\n" +
      SettingsText(WindowDefaults(), window);
  for (const auto& u : units) {
    // The name is kind and id together: a Button with id 7 is called "Button7".
    text += "\n[[window.unit]]\nid = " + std::to_string(u.id) + "\nkind = \"" + u.kind +
            "\"\nname = \"" + u.kind + std::to_string(u.id) +
            "\"\nLeft = " + std::to_string(u.left) + "\nTop = " + std::to_string(u.top) +
            "\nWidth = " + std::to_string(u.width) + "\nHeight = " + std::to_string(u.height) +
            "\nVisible = " + (u.visible ? "true" : "false") +
            "\nDisabled = " + (u.disabled ? "true" : "false") +
            "\nTabStop = " + (u.tab_stop ? "true" : "false") +
            "\nTabOrder = " + std::to_string(u.tab_order) +
            "\nCursor = \"Default\"\nTag = \"\"\nevents = " + u.events + "\n" +
            SettingsText(DefaultsOf(u.kind), u.settings);
  }
  return text;
}

class FormProgramTest : public ::testing::Test {
 protected:
  // Runs the form under the script; returns the exit code.
  int Run(const std::string& form_text, const Script& script,
          std::span<const varnelo::form::HandlerBinding> handlers = {}) {
    // Resources must outlive the process's use of them: keep every text.
    static std::deque<std::string> texts;
    static int serial = 0;
    texts.push_back(form_text);
    names_.push_back("TEST_FORM_" + std::to_string(++serial));
    RegisterModuleResource(names_.back().c_str(), RT_RCDATA, texts.back().data(),
                           static_cast<DWORD>(texts.back().size()));
    varnelo::runtime::Program program{&Start, handlers, names_.back().c_str()};
    // A fatal start-up error ends the process: say why before it does.
    varnelo::runtime::SetObserver([](varnelo::runtime::Milestone m, std::string_view detail) {
      if (m == varnelo::runtime::Milestone::kFatalError) {
        std::fprintf(stderr, "fatal start-up error: %.*s\n", static_cast<int>(detail.size()),
                     detail.data());
      }
    });
    script.Install(host_);
    PlatformStartup(&host_);
    if (per_monitor_aware_)
      SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    int code = varnelo::runtime::RunProgram(program);
    PlatformShutdown();
    return code;
  }

  // Static, because the Program record takes a plain function. The message loop returns once the
  // script is used up and the host reports the display as gone.
  static int Start() {
    varnelo::runtime::PrepareProgram();
    varnelo::runtime::RegisterCleanUp([] {});
    // FormText gives its window this identifier; under another one the window would not be found.
    varnelo::runtime::LoadStartupWindow(varnelo::form::kMainWindowId);
    varnelo::runtime::RunMessageLoop();
    return 0;
  }

  host::HeadlessHost host_;
  // Declares the program per-monitor DPI aware, as the tool's entry does; left unaware, it
  // sees 96 DPI whatever the host's scale.
  bool per_monitor_aware_ = false;
  std::deque<std::string> names_;
};

}  // namespace form_test
