#!/usr/bin/env bash
# The Wine prefix of the 32-bit Windows tests: one of their own under the
# build folder (build/win32/wine-prefix), never the user's ~/.wine, which
# another program may be making or using at the same time.
#
#   wine-prefix.sh start PREFIX   make the prefix once and check it, then start
#                                 its Wine server apart from any test's output
#   wine-prefix.sh stop PREFIX    stop that server and what runs under it
#
# The Wine server and the programs it keeps running (services, explorer)
# hold on to the output of whoever started them: started by a test, they
# keep that test's output open and CTest waits for its time-out. So the
# server is started here, with its output in PREFIX.log, before any test.
# CTest runs "start" as the set-up of every Windows test and "stop" after
# the last; wine-run.sh also runs "start" when the server is not there.
set -uo pipefail

usage() {
    echo "usage: $0 start|stop PREFIX" >&2
    exit 2
}
[ $# -eq 2 ] || usage
action=$1
prefix=$2
# An empty name would stand for the current folder.
[ -n "$prefix" ] || usage
case "$prefix" in /*) ;; *) prefix="$(pwd)/$prefix" ;; esac
log="$prefix.log"
ready="$prefix/.quarrix-ready"
# Set before Wine writes anything there: a prefix this script began.
mark="$prefix/.quarrix-prefix"

export WINEPREFIX="$prefix"
# The 32-bit tests in a 32-bit prefix; the 64-bit build's (host-abi-x64) in a 64-bit one.
export WINEARCH=${QX_WINEARCH:-win32}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer: the tests need neither, and there is no network.
export WINEDLLOVERRIDES="mscoree,mshtml="

fail() {
    echo "wine-prefix: $1" >&2
    if [ -s "$log" ]; then
        echo "wine-prefix: the last lines of $log:" >&2
        tail -n 15 "$log" >&2
    fi
    exit 1
}

# 0: this call started the server; 2: one was running already. It stays
# 30 s after its last program ends: through a whole CTest run, whose
# clean-up test stops it, and not for long after a test run by hand.
start_server() {
    wineserver -p30 </dev/null >>"$log" 2>&1
}

# A program run under the prefix answers: the prefix is whole. Its output goes
# to a file, not a pipe: programs it starts may outlive it.
probe() {
    local answer="$prefix.probe"
    rm -f "$answer"
    timeout 120 wine cmd /c echo quarrix-wine-ok </dev/null >"$answer" 2>>"$log"
    local rc=$?
    if ! grep -q quarrix-wine-ok "$answer" 2>/dev/null; then
        fail "a program under the Wine prefix $prefix does not run (wine cmd exited $rc)"
    fi
}

make_prefix() {
    for tool in wine wineboot wineserver; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it as root)"
    done
    # Only a folder this script began, or an empty one, is made afresh: any
    # other given as PREFIX (a home folder, the user's ~/.wine, the source
    # tree) is left as it is.
    if [ -e "$prefix" ] && [ ! -f "$mark" ]; then
        if [ ! -d "$prefix" ] || [ -n "$(ls -A "$prefix")" ]; then
            fail "$prefix is there and is not a prefix of these tests; it is left as it is"
        fi
    fi
    echo "wine-prefix: making $prefix (once; log in $log)" >&2
    # A prefix of ours left half made by a run that was stopped.
    wineserver -k >/dev/null 2>&1
    rm -rf "$prefix"
    mkdir -p "$prefix" || fail "cannot make the folder $prefix"
    : >"$mark" || fail "cannot write $mark"
    : >"$log"
    timeout 600 wineboot --init </dev/null >>"$log" 2>&1
    local rc=$?
    [ $rc -eq 0 ] || fail "wineboot --init for $prefix exited $rc"
    # The registry is on disk once the server that wineboot started is gone.
    timeout 120 wineserver -w </dev/null >>"$log" 2>&1 || fail "the Wine server of wineboot --init did not stop"
    local need
    for need in system.reg user.reg drive_c/windows/system32/kernel32.dll drive_c/windows/system32/cmd.exe; do
        [ -e "$prefix/$need" ] || fail "wineboot --init left $prefix without $need"
    done
    start_server
    probe
    wine --version >"$ready" 2>/dev/null || fail "cannot write $ready"
}

case "$action" in
start)
    if [ -f "$ready" ]; then
        start_server
        if [ $? -eq 0 ]; then
            # A new server: the first program starts Wine's own services,
            # which stay with the server; their output goes to the log.
            probe
        fi
    else
        make_prefix
    fi
    ;;
stop)
    [ -d "$prefix" ] && wineserver -k >/dev/null 2>&1
    exit 0
    ;;
*)
    usage
    ;;
esac
