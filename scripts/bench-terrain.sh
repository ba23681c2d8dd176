#!/usr/bin/env bash
# The terrain tool's benchmark: the time and the peak memory (largest
# resident set) of `quarrix-terrain build` over synthetic DEMs made once in
# build/bench/terrain-bench/: one SRTM-3-like tile (1201 x 1201 posts of 3
# arc seconds), 49 of them (7 x 7 degrees), 1,000 small tiles (121 x 121
# posts) and a global latitude/longitude grid. Several inputs go through
# GDAL's mosaic a window at a time, so the memory must not grow with their
# number: exits non-zero when 49 or 1,000 tiles need more than one tile
# plus GDAL's block cache (64 MiB) and 64 MiB to spare.
# Called by scripts/bench.sh; runs on its own too. QX_TERRAIN_TOOL names
# another quarrix-terrain to measure (an older build, for a comparison);
# QX_TERRAIN_GLOBAL="COLS ROWS" the global grid (default 10800 5400).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh main bench terrain

build=build/bench
cmake --preset bench >/dev/null
cmake --build "$build" -j "$(nproc)" --target quarrix-terrain qx_terrain_bench_tiles
tool=${QX_TERRAIN_TOOL:-$build/stage/tools/quarrix-terrain}
gen=$build/stage/qx_terrain_bench_tiles
data=$build/terrain-bench
read -r gcols grows <<<"${QX_TERRAIN_GLOBAL:-10800 5400}"

mkdir -p "$data"
make_tiles() {  # folder across down posts
    [ -f "$data/$1/done" ] && return
    rm -rf "${data:?}/$1" && mkdir -p "$data/$1"
    "$gen" tiles "$data/$1" "$2" "$3" "$4"
    touch "$data/$1/done"
}
make_tiles one 1 1 1201
make_tiles srtm49 7 7 1201
make_tiles small1000 40 25 121
global="$data/global-${gcols}x${grows}.tif"
[ -f "$global" ] || "$gen" global "$global" "$gcols" "$grows"

# Seconds and peak resident MiB of one build.
measure() {
    python3 - "$tool" build "$@" --body Earth --out "$data/bench.qxtp" --force --quiet <<'PY'
import resource, subprocess, sys, time
t = time.monotonic()
r = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL)
if r.returncode != 0:
    sys.exit("quarrix-terrain failed: exit %d" % r.returncode)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0
print("%.2f %.1f" % (time.monotonic() - t, peak))
PY
}

echo "== quarrix-terrain build: seconds, peak resident memory ($tool)"
printf '%-34s %10s %10s %12s %10s\n' inputs posts seconds "peak MiB" "pack MiB"
read -r s1 m1 < <(measure "$data/one/N40E005.tif")
printf '%-34s %10s %10s %12s %10s\n' "1 SRTM-3 tile" "1.44M" "$s1" "$m1" "$(du -m "$data/bench.qxtp" | cut -f1)"
read -r s49 m49 < <(measure "$data"/srtm49/*.tif)
printf '%-34s %10s %10s %12s %10s\n' "49 SRTM-3 tiles (7 x 7 degrees)" "70.6M" "$s49" "$m49" "$(du -m "$data/bench.qxtp" | cut -f1)"
read -r s1000 m1000 < <(measure "$data"/small1000/*.tif)
printf '%-34s %10s %10s %12s %10s\n' "1,000 tiles of 121 x 121 posts" "12.1M" "$s1000" "$m1000" "$(du -m "$data/bench.qxtp" | cut -f1)"
read -r sg mg < <(measure "$global")
printf '%-34s %10s %10s %12s %10s\n' "global grid ${gcols} x ${grows}" "$((gcols * grows / 1000000))M" "$sg" "$mg" "$(du -m "$data/bench.qxtp" | cut -f1)"
rm -f "$data/bench.qxtp"

python3 - "$m1" "$m49" "$m1000" <<'PY'
import sys
one, many, thousand = map(float, sys.argv[1:])
limit = one + 128.0
ok = True
for name, mib in (("49 tiles", many), ("1,000 tiles", thousand)):
    good = mib <= limit
    ok = ok and good
    print("%-12s %7.1f MiB against one tile's %.1f MiB + 128: %s" % (name, mib, one, "ok" if good else "TOO MUCH"))
sys.exit(0 if ok else 1)
PY
