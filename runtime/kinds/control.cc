// Event delivery: the runtime looks the event up in the unit's event list and calls the
// handler with no arguments; what it might return is not looked at.
#include "kinds/control.h"

namespace varnelo::runtime {

void Control::Raise(int event) const {
  form::Handler handler = unit_.HandlerFor(event);
  if (handler != nullptr) handler();
}

}  // namespace varnelo::runtime
