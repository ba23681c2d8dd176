// The body axes' cosine and sine in x87 extended precision, for the
// host-ABI build of the core, whose compiler has no 80-bit long double.
// Built by the MinGW compiler, freestanding, into an object linked into the
// core; its one function has a plain C interface of doubles, so the two
// compilers meet only there. The caller holds the extended-precision scope,
// as the MinGW-built core does around the same call.
#include "quarrix/exact_trig.h"

extern "C" void __cdecl qxhostabicossin(double a, double* c, double* s) {
    long double ls, lc;
    qxsincos(a, ls, lc);
    *c = static_cast<double>(lc);
    *s = static_cast<double>(ls);
}
