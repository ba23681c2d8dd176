#!/usr/bin/env bash
# Installs the Debian packages the builds need, where this user may (root).
# Says clearly what is missing and fails when it cannot install it.
set -euo pipefail

need_native=(cmake ninja-build g++ libgtest-dev libgmock-dev googletest libbenchmark-dev)
need_win32=(g++-mingw-w64-i686 wine wine32)
# clang and its runtime for the fuzz targets, valgrind for the memcheck runs,
# python3 for scripts/bench.sh's summary.
need_tools=(clang libclang-rt-14-dev valgrind zip unzip python3)
# GDAL for quarrix-terrain (native only; everything else builds without it),
# and real DEMs that no one here made, shipped as example data: Luxembourg in
# latitude/longitude (r-cran-terra: ex/elev.tif) and Olinda, Brazil, in UTM
# (r-cran-stars: tif/olinda_dem_utm25s.tif), for the tool's and the DEM
# provider's tests and the real-terrain scenario.
need_terrain=(libgdal-dev r-cran-terra r-cran-stars)

have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "${need_native[@]}" "${need_win32[@]}" "${need_tools[@]}" "${need_terrain[@]}"; do
    have "$p" || missing+=("$p")
done
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    missing+=("(i386 architecture for wine32)")
fi

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run as root, or install them: dpkg --add-architecture i386 && apt-get install ${need_native[*]} ${need_win32[*]} ${need_tools[*]} ${need_terrain[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
apt-get update -q
apt-get install -y -q --no-install-recommends "${need_native[@]}" "${need_win32[@]}" "${need_tools[@]}" "${need_terrain[@]}"
