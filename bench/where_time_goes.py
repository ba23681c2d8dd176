#!/usr/bin/env python3
"""Sorts a profile of the steady-state step into where the time goes.

Reads, on standard input, either `perf report --stdio --no-children
--sort symbol` (self time per function) or `callgrind_annotate` output
(instructions per function), and prints the share of each group."""

import re
import sys

GROUPS = [
    ("trigonometry (long double sin, cos, atan2 and their argument reduction)",
     re.compile(r"sinl|cosl|sincosl|atan2l|atanl|rem_pio2|__kernel_|scalbn|__ieee754_|sqrtl|__sincos|__cos|__sin|__atan")),
    ("terrain provider", re.compile(r"provider|fGetAltByVec|fGetMaxAlt|flatterrain")),
    ("host calls (the fake host's bridge functions)", re.compile(r"fake|strlen|memmove|memcpy")),
    ("names and registry lookups", re.compile(r"readname|textof|memchr|memset|memcmp|hashname|hashhandle|bodyindex|vesselindex|findinindex|registervessel|bufstr")),
    ("grid snapping (vecquant, roundtoint64 and the elevation's rounding)", re.compile(r"vecquant|roundtoint64|__rint|\brint")),
    ("the solver's other arithmetic (vectors, frames, checks)",
     re.compile(r"solve|getelevation|cart2sph|sph2cart|matvec|mattrans|vecadd|vecsub|vecscale|vecnorm|veclen|vecequal|max3|allfinite|maincall|ExtendedPrecision|applytouchdown|pushout")),
]

PERF_LINE = re.compile(r"^\s*([0-9.]+)%\s+\[[.k]\]\s+(.+?)\s{2,}")
# "12,345 (6.7%)  file:function [library]"
CALLGRIND_LINE = re.compile(r"^\s*([0-9,]+)\s+\([^)]*\)\s+[^:\s]*:(.*?)(?:\s+\[[^\]]*\])?$")


def main():
    costs = {}
    total = 0.0
    for line in sys.stdin:
        m = PERF_LINE.match(line)
        if m:
            value, symbol = float(m.group(1)), m.group(2)
        else:
            m = CALLGRIND_LINE.match(line)
            if not m or "PROGRAM TOTALS" in line:
                continue
            value, symbol = float(m.group(1).replace(",", "")), m.group(2)
        total += value
        for name, pattern in GROUPS:
            if pattern.search(symbol):
                costs[name] = costs.get(name, 0.0) + value
                break
        else:
            costs["other (benchmark loop, C library)"] = costs.get("other (benchmark loop, C library)", 0.0) + value
    if total == 0:
        print("no profile lines read")
        return 1
    for name, value in sorted(costs.items(), key=lambda kv: -kv[1]):
        print(f"  {100.0 * value / total:5.1f}%  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
