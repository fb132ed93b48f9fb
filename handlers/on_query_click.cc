// OnQueryClick: style 0, which ShowMessageBox makes task-modal (0x2000): one OK button, no
// icon. The box's answer carries nothing with a single OK button, so it is dropped.
#include "query.h"
#include "runtime.h"

namespace varnelo {

void OnQueryClick() { runtime::ShowMessageBox(QueryMessage, 0, QueryCaption); }

namespace {
constexpr form::HandlerBinding kHandlers[] = {{"OnQueryClick", &OnQueryClick}};
}  // namespace

std::span<const form::HandlerBinding> ToolHandlers() { return kHandlers; }

}  // namespace varnelo
