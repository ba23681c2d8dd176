#!/usr/bin/env bash
# Where the time of a steady-state step goes: profiles maincall with 10,000
# vessels over the fake host's bridge table and prints the share of each group.
# perf samples time; without it callgrind counts instructions, which
# understates the x87 work (and valgrind computes long double in double).
# Run scripts/bench.sh first (it builds build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/bench
bench="$PWD/$build/stage/qx_bench_collision"
filter="${1:-BM_maincall/10000\$}"
mkdir -p "$build/bench-run"
cd "$build/bench-run"

if perf record -e cpu-clock -F 4999 -o perf.data -- "$bench" --benchmark_filter="$filter" \
        --benchmark_min_time=3 >/dev/null 2>perf.log; then
    echo "== perf, share of sampled time: $filter"
    perf report -i perf.data --no-children --stdio --sort symbol 2>/dev/null \
        | python3 ../../../bench/where_time_goes.py
else
    echo "== callgrind, share of instructions: $filter"
    valgrind --tool=callgrind --toggle-collect=maincall --callgrind-out-file=callgrind.out "$bench" \
        --benchmark_filter="$filter" --benchmark_min_time=0.5 >/dev/null 2>callgrind.log
    callgrind_annotate --threshold=100 callgrind.out | python3 ../../../bench/where_time_goes.py
fi
