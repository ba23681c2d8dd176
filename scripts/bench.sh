#!/usr/bin/env bash
# Builds the benchmarks (native Release) and runs them: the collision
# module over the unit tests' fake host, then the add-on through the
# host stand-in. Prints Google Benchmark's figures, then the ratio tables
# and the performance targets; exits non-zero when a target fails.
# Extra arguments go to every benchmark program (e.g. --benchmark_filter=...).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh main bench

build=build/bench
cmake --preset bench >/dev/null
cmake --build "$build" -j "$(nproc)" --target qx_bench_collision qx_bench_host qx_bench_dem qx_bench_pack

results="$build/results"
mkdir -p "$results" "$build/bench-run"
rm -f "$results"/*.json

# Medians of repeated runs, interleaved in random order, so that one
# disturbed run or a change of load in between does not decide a ratio.
args=(--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
      --benchmark_counters_tabular=false "$@")

echo "== collision module over the fake bridge table"
# Run outside the staged tree: no provider is found there, the benchmark
# binds its own fake.
(cd "$build/bench-run" && "../stage/qx_bench_collision" "${args[@]}" \
    --benchmark_out="../results/collision.json" --benchmark_out_format=json)

echo "== through the host stand-in"
(cd "$build/bench-tree" && "../stage/qx_bench_host" "${args[@]}" \
    --benchmark_out="../results/host.json" --benchmark_out_format=json)

if [ -x "$build/stage/qx_bench_dem" ]; then
    echo "== the DEM provider (writes its 256 MiB pack into $build/dem-bench/ once)"
    (cd "$build" && "stage/qx_bench_dem" "${args[@]}" \
        --benchmark_out="results/dem.json" --benchmark_out_format=json)
fi

echo "== terrain packs (writes a global pack of about 1.5 GB into $build/pack-bench/ once per run, and removes it)"
# QX_BENCH_GLOBAL_COLS=4096 makes the global grid small, for a quick run.
(cd "$build" && "stage/qx_bench_pack" "${args[@]}" \
    --benchmark_out="results/pack.json" --benchmark_out_format=json)
rm -f "$build/pack-bench/moon-global.qxtp"

python3 bench/summary.py "$results"/*.json

# The terrain tool's build of packs (its own script, which checks its
# memory target).
if cmake --build "$build" --target help | grep -q '^quarrix-terrain:'; then
    scripts/bench-terrain.sh
fi
