// On Windows the loader calls are Win32 itself; nothing to add.
#include "quarrix/win32_calls.h"
