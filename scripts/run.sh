#!/usr/bin/env bash
# The main job: builds what the scenario runner needs (native), then runs the
# built-in default scenario with the sample terrain and again without any
# terrain provider, and says where the pictures and tables went.
#
#   scripts/run.sh                      the default scenario, both ways
#   scripts/run.sh SCENARIO.qxs [...]   one run of quarrix-run with these arguments
#
# Output goes to out/ in the repository. The build is build/run, the native
# preset without the tests (whose packages scripts/test.sh installs);
# QUARRIX_BUILD_DIR names another build folder.
set -euo pipefail
# Paths given on the command line are the caller's: the runner runs there.
caller=$(pwd)
cd "$(dirname "$0")/.."
repo=$(pwd)

scripts/install-deps.sh main

build=${QUARRIX_BUILD_DIR:-build/run}
echo "== building the runner and the modules it loads (native, $build)"
cmake --preset native -B "$build" -DQUARRIX_TESTS=OFF >/dev/null
cmake --build "$build" --target quarrix-run -j "$(nproc)" >/dev/null

runner="$build/stage/tools/quarrix-run"
case "$runner" in /*) ;; *) runner="$repo/$runner" ;; esac
out="$repo/out"

if [ $# -gt 0 ]; then
    cd "$caller"
    exec "$runner" --out "$out" "$@"
fi

echo "== the default scenario on the sample terrain"
"$runner" --out "$out"
echo
echo "== the same scenario without a terrain provider: the smooth sphere"
"$runner" --out "$out" --no-terrain --quiet

cat <<TEXT

Look at the pictures first (any web browser opens them):
  $out/default.svg              vessels on the sample terrain
  $out/default-no-terrain.svg   the same vessels on the smooth sphere
Tables: $out/default.csv, $out/default-no-terrain.csv (and *-track.csv per sample).
What the columns and the picture mean: docs/running.md
TEXT
