#!/usr/bin/env bash
# Builds both targets and runs every test: native Linux (plus the sanitizer
# build, bounded fuzzing and a memcheck soak), then 32-bit Windows under Wine,
# then the core in the host's own binary interface tested across it, and
# where the host's own program is at hand, Quarrix run in it.
# Installs missing packages first where allowed.
#
# Prints one line per stage (what ran, how many tests passed, how long);
# each stage's whole output is kept in build/test-logs/<stage>.log, and only
# a stage that fails is printed at length. A later stage still runs after a
# failed one; the exit code is non-zero when any failed. The last line is
# the count of every CTest test run: "tests: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."

# QX_JOBS caps the parallel builds and tests on a machine shared with other work.
jobs=${QX_JOBS:-$(nproc)}
logs=build/test-logs
mkdir -p "$logs"
rm -f "$logs"/*.log
export WINEDEBUG=-all

passed=0
failed=0
bad_stages=()

# What a failed stage printed, without the lines of steps that went well:
# the build's progress lines and CTest's passing tests.
show_failure() {
    local log=$1
    echo "---- $log (whole log in that file) ----"
    grep -Ev '^\[[0-9]+/[0-9]+\] |^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed ' "$log" | tail -n 400
    echo "----"
}

# stage NAME COMMAND...: runs the command with its output in the stage's log.
stage() {
    local name=$1
    shift
    local log="$logs/$name.log"
    local start=$SECONDS
    "$@" >"$log" 2>&1
    local rc=$?
    local took=$((SECONDS - start))
    # CTest's closing line, where the stage ran CTest.
    local line
    line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
    local count=""
    if [ -n "$line" ]; then
        local total nfail
        total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
        nfail=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
        passed=$((passed + total - nfail))
        failed=$((failed + nfail))
        count=": $((total - nfail)) of $total tests passed"
    fi
    if [ $rc -eq 0 ]; then
        printf '%-16s ok%s (%d s)\n' "$name" "$count" "$took"
    else
        printf '%-16s FAILED%s (exit code %d, %d s)\n' "$name" "$count" "$rc" "$took"
        show_failure "$log"
        bad_stages+=("$name")
        [ -n "$line" ] || failed=$((failed + 1))
    fi
    return $rc
}

build() {
    cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"
}

reliability() {
    QX_RELIABILITY=$1 scripts/reliability.sh
}

echo "Logs of each stage: $logs/"
# What the tests need, installed where missing (root); apt's output goes to
# the stage's log too.
if ! stage packages scripts/install-deps.sh main tests terrain; then
    echo "tests: 0 passed, 1 failed"
    exit 1
fi
stage native-build build native && stage native-tests ctest --preset native -j "$jobs"
stage asan reliability asan
stage fuzz reliability fuzz
grep -E '^fuzz_[a-z_]+: ' "$logs/fuzz.log" | sed 's/^/                 /'
stage memcheck reliability memcheck
# The Windows tests make their own Wine prefix (build/win32/wine-prefix)
# and start its server in CTest's wine_prefix set-up test.
stage win32-build build win32 && stage win32-tests ctest --preset win32 -j "$jobs"
# The core in the host's own binary interface, and the tests across it: the
# test host orbiter.exe under Wine (build/host-abi/wine-prefix).
stage hostabi-build build host-abi && stage hostabi-tests ctest --preset host-abi -j "$jobs"
# The same core for the host's 64-bit build (not shipped), with the
# collision module and providers from MinGW x86-64, tested across the
# interface under Wine's 64-bit loader (build/host-abi-x64/wine-prefix).
stage hostabi-x64-build build host-abi-x64 && stage hostabi-x64-tests ctest --preset host-abi-x64 -j "$jobs"
# Quarrix in the host's own program under Wine (scripts/realhost.sh): only
# where that program is at hand; elsewhere skipped, which is not passed.
realhost=${QX_REALHOST_DIR:-../shared/realhost}
skipped=()
if [ -x "$realhost/host/Orbiter.exe" ]; then
    stage realhost scripts/realhost.sh
    grep -E '^realhost: [0-9]+ passed, [0-9]+ failed' "$logs/realhost.log" | sed 's/^/                 /'
else
    printf '%-16s SKIPPED: no real host at %s (only in the project'"'"'s own workplace)\n' realhost "$realhost"
    skipped+=(realhost)
fi

if [ ${#bad_stages[@]} -eq 0 ] && [ ${#skipped[@]} -gt 0 ]; then
    echo "All stages that ran passed on both targets; skipped: ${skipped[*]}."
elif [ ${#bad_stages[@]} -eq 0 ]; then
    echo "All stages passed on both targets."
else
    echo "Stages that failed: ${bad_stages[*]} (logs in $logs/)"
fi
echo "tests: $passed passed, $failed failed"
[ ${#bad_stages[@]} -eq 0 ]
