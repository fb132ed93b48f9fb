// The EDIT control's upstream tests (dlls/user32/tests/edit.c of the pinned source package),
// built unchanged against our API through the shim, and the functions its START_TEST calls, in
// its order.
// suite.h first: the upstream file's min and max macros would break the standard headers.
#include "suite.h"

#include PEER_UPSTREAM_SOURCE

namespace {

void Setup() {
  hinst = GetModuleHandleA(NULL);
  BOOL registered = RegisterWindowClasses();
  ok(registered, "RegisterWindowClasses failed\n");
}

}  // namespace

int main(int argc, char** argv) {
  peer::Suite suite = {
      "edit",
      Setup,
      {
          {"test_edit_control_1", test_edit_control_1},
          {"test_edit_control_2", test_edit_control_2},
          {"test_edit_control_3", test_edit_control_3},
          {"test_char_from_pos", test_char_from_pos},
          {"test_edit_control_5", test_edit_control_5},
          {"test_edit_control_6", test_edit_control_6},
          {"test_edit_control_limittext", test_edit_control_limittext},
          {"test_edit_control_scroll", test_edit_control_scroll},
          {"test_initialization", test_initialization},
          {"test_margins", test_margins},
          {"test_margins_font_change", test_margins_font_change},
          {"test_text_position", test_text_position},
          {"test_espassword", test_espassword},
          {"test_undo", test_undo},
          {"test_enter", test_enter},
          {"test_tab", test_tab},
          {"test_edit_dialog", test_edit_dialog},
          {"test_multi_edit_dialog", test_multi_edit_dialog},
          {"test_wantreturn_edit_dialog", test_wantreturn_edit_dialog},
          {"test_singleline_wantreturn_edit_dialog", test_singleline_wantreturn_edit_dialog},
          {"test_child_edit_wmkeydown", test_child_edit_wmkeydown},
          {"test_fontsize", test_fontsize},
          {"test_dialogmode", test_dialogmode},
          {"test_contextmenu", test_contextmenu},
          {"test_EM_GETHANDLE", test_EM_GETHANDLE},
          {"test_paste", test_paste},
          {"test_EM_GETLINE", test_EM_GETLINE},
          {"test_wordbreak_proc", test_wordbreak_proc},
      }};
  return peer::RunSuite(suite, argc, argv);
}
