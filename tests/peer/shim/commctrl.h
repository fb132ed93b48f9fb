// The <commctrl.h> the upstream test files include: nothing of the common controls is used by
// the parts our layer covers; the name has to resolve.
#pragma once

#include "windows.h"
