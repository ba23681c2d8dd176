// The floating-point scope every entry of the module holds; shared with the
// core module.
#pragma once

#include "quarrix/fpu_scope.h"
