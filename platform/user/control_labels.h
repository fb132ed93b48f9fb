// The Chinese texts the system controls show: the edit control's context menu, the message
// box's buttons and its default caption. They are written in UTF-8 here and handed out as GBK,
// converted once on first use, so the platform library needs no special compiler flags.
#pragma once

#include <string>

namespace user {

enum class ControlLabel {
  kUndo,
  kCut,
  kCopy,
  kPaste,
  kDelete,
  kSelectAll,
  kOk,
  kCancel,
  kAbort,
  kRetry,
  kIgnore,
  kYes,
  kNo,
  kTryAgain,
  kContinue,
  kErrorCaption,
};

// The label as GBK bytes, with '&' before the mnemonic letter where it has one.
const std::string& GbkLabel(ControlLabel label);

}  // namespace user
