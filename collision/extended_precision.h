// The floating-point scope every entry of the module holds; shared with the
// core module.
#pragma once

#include <limits>

#include "quarrix/fpu_scope.h"

// The module's rounding rules (one rounding to double per stored result,
// exact products and sums in between) hold only for the x87 80-bit extended
// type and a scope that sets its precision: anywhere else it does not build.
static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "the collision module needs long double to be the x87 80-bit extended type");
#if !defined(QX_FPU_SCOPE_X87)
#error "the collision module needs the x87 precision scope (GCC or Clang on x86)"
#endif
