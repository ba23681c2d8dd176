#!/usr/bin/env bash
# The main job: builds what the scenario runner needs (native), then runs the
# built-in default scenario with the sample terrain and again without any
# terrain provider, then the taxi scenario (vessels that move), then, where GDAL and the real DEM are installed, the
# real-terrain scenario on a pack it makes from that DEM, and says where the
# pictures and tables went.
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
targets=(quarrix-run)
# The terrain tool is built only where GDAL is.
if cmake --build "$build" --target help | grep -q '^quarrix-terrain:'; then
    targets+=(quarrix-terrain)
fi
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)" >/dev/null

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
echo
echo "== vessels that move: one landing with drift on a slope, one taxiing over hills"
"$runner" --out "$out" --quiet scenarios/taxi.qxs

# Real terrain: Luxembourg from a DEM of Debian's example data, made into a
# pack by quarrix-terrain and served by the DEM provider.
tool="$build/stage/tools/quarrix-terrain"
case "$tool" in /*) ;; *) tool="$repo/$tool" ;; esac
dem=/usr/lib/R/site-library/terra/ex/elev.tif
real=""
echo
if [ ! -x "$tool" ]; then
    echo "== real terrain: skipped, quarrix-terrain is not built (GDAL not found; scripts/install-deps.sh terrain installs it)"
elif [ ! -f "$dem" ]; then
    echo "== real terrain: skipped, the DEM $dem is not installed (scripts/install-deps.sh terrain installs it)"
else
    echo "== real terrain: Luxembourg from a DEM, through the DEM provider"
    mkdir -p "$out/real-terrain"
    "$tool" build "$dem" --body Earth --out "$out/real-terrain/luxembourg.qxtp" --force --quiet
    "$runner" --out "$out" scenarios/real-terrain.qxs
    real="  $out/real-terrain.svg         vessels on real terrain (Luxembourg)
"
fi

cat <<TEXT

Look at the pictures first (any web browser opens them):
  $out/default.svg              vessels on the sample terrain
  $out/default-no-terrain.svg   the same vessels on the smooth sphere
  $out/taxi.svg                 a vessel landing with drift on a slope, one taxiing over hills
${real}Tables: $out/default.csv, $out/default-no-terrain.csv (and *-track.csv per sample).
What the columns and the picture mean: docs/running.md
TEXT
