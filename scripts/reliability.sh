#!/usr/bin/env bash
# The reliability runs of the README's test command (native Linux only):
#   1. the sanitizer build (AddressSanitizer with LeakSanitizer, and
#      UndefinedBehaviorSanitizer) and the whole test suite on it;
#   2. bounded libFuzzer runs of every fuzz target from its seed corpus;
#   3. a shorter soak run, and the end-to-end fault paths, under Valgrind's
#      memcheck: no errors, no leaks.
# Long runs: docs/reliability.md.
#
# Environment:
#   QX_FUZZ_SECONDS   seconds per fuzz target (default 25; the pack reader,
#                     whose inputs are whole files, twice that)
#   QX_MEMCHECK_STEPS soak steps under memcheck (default 30000)
#   QX_NATIVE_BUILD   the plain native build to take the soak from
#                     (default build/native, the native preset's)
#   QX_RELIABILITY    which runs: any of "asan fuzz memcheck" (default all)
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${QX_FUZZ_SECONDS:-25}
memcheck_steps=${QX_MEMCHECK_STEPS:-30000}
native_build=${QX_NATIVE_BUILD:-build/native}
runs=" ${QX_RELIABILITY:-asan fuzz memcheck} "
want() { [[ "$runs" == *" $1 "* ]]; }
jobs=$(nproc)
root=$(pwd)
start=$(date +%s)

for tool in clang++ valgrind; do
    if ! command -v "$tool" >/dev/null; then
        echo "reliability: $tool is missing (scripts/install-deps.sh installs it as root)" >&2
        exit 1
    fi
done

if want asan; then
echo "== reliability 1/3: AddressSanitizer + UndefinedBehaviorSanitizer build, whole test suite"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
fi

if want fuzz; then
echo "== reliability 2/3: bounded fuzz runs (${fuzz_seconds} s per target, $((2 * fuzz_seconds)) s for pack_reader)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for corpus in fuzz/corpus/*/; do
    target=$(basename "$corpus")
    # The seeds are copied: what the run finds stays out of the tree.
    mkdir -p "$work/$target"
    cp "$corpus"* "$work/$target/"
    log="$work/$target.log"
    seconds=$fuzz_seconds
    [ "$target" != pack_reader ] || seconds=$((2 * fuzz_seconds))
    # Run from the temporary folder: the collision module looks for
    # modules\relivex.dll relative to the working directory.
    if ! (cd "$work" && "$root/build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
            -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$root/$artifacts/$target-" \
            "$work/$target") >"$log" 2>&1; then
        tail -n 60 "$log" >&2
        echo "reliability: fuzz_$target found a fault; reproducer in $artifacts/" >&2
        exit 1
    fi
    inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
    echo "fuzz_$target: ${inputs:-?} inputs in ${seconds} s, no fault (${cov:-cov: ?}, corpus $(ls "$work/$target" | wc -l) inputs)"
done
fi

if want memcheck; then
echo "== reliability 3/3: under Valgrind memcheck: the soak (${memcheck_steps} steps) and the fault paths"
if [ ! -f "$native_build/build.ninja" ]; then
    cmake --preset native -B "$native_build" >/dev/null
fi
cmake --build "$native_build" --target qx_soak faults_e2e_test -j "$jobs"
memcheck=(valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect)
(cd "$native_build/stage" && "${memcheck[@]}" ./qx_soak "$memcheck_steps")
# The modules loaded and unloaded as the host does it, under memcheck.
(cd "$native_build/stage" && "${memcheck[@]}" ./faults_e2e_test --gtest_brief=1)
fi

echo "== reliability runs passed in $(( $(date +%s) - start )) s"
