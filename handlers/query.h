// The Query response: the tool's one event handler and its two texts.
//
// OnQueryClick runs for each Click of the Query button 按钮1. It reads nothing from the
// plate-number field and keeps no state: it shows the task-modal box QueryMessage with
// caption QueryCaption and returns once the user has dismissed it.
#pragma once

#include <span>

#include "form/form_description.h"

namespace varnelo {

// GBK, zero-terminated. QueryMessage is two lines: "详情咨询", CR LF, then "QQ:" and the
// digits of ContactNumber, the number the banner shows.
extern const char QueryCaption[];
extern const char QueryMessage[];

void OnQueryClick();

// The tool's handler routines by the names the form description binds them with.
std::span<const form::HandlerBinding> ToolHandlers();

}  // namespace varnelo
