#!/usr/bin/env bash
# Runs a 32-bit Windows test program under Wine, quietly (CTest's emulator
# for the win32 build).
#
#   wine-run.sh [--prefix PREFIX] PROGRAM [ARGUMENTS...]
#
# With --prefix the program runs in that Wine prefix, which is made and its
# server started first if the wine_prefix set-up test has not done so (a
# test run on its own by hand): see scripts/wine-prefix.sh.
export WINEDEBUG=${WINEDEBUG:--all}
if [ "${1:-}" = "--prefix" ]; then
    [ $# -ge 3 ] || { echo "usage: $0 [--prefix PREFIX] PROGRAM [ARGUMENTS...]" >&2; exit 2; }
    export WINEPREFIX=$2
    shift 2
    flock --close "$WINEPREFIX.lock" "$(dirname "$0")/wine-prefix.sh" start "$WINEPREFIX" || exit 1
fi
exec wine "$@"
