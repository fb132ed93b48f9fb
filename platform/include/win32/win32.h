// The platform's Win32 subset: include this one header.
#pragma once

#include "win32/base.h"
#include "win32/controls.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/user.h"
