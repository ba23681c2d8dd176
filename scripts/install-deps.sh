#!/usr/bin/env bash
# Installs the Debian packages of the named groups, where this user may
# (root). Says clearly what is missing and fails when it cannot install it.
#
#   scripts/install-deps.sh [GROUP...]     (default: every group)
#
# Groups: each script asks only for what it needs. A new package goes into
# the group of the job that needs it.
set -euo pipefail

# main: the main job, scripts/run.sh: the native build of the scenario
# runner and the modules it loads; zlib for the terrain packs' deflated
# tiles and checksums.
group_main=(cmake ninja-build g++ zlib1g-dev)
# tests: scripts/test.sh on top of main: GoogleTest; the 32-bit Windows cross
# build and Wine to run it, with the 32-bit Windows zlib linked statically
# into the DEM provider; clang and its runtime for the fuzz targets,
# valgrind for the memcheck runs, zip for the install package's check;
# lld and llvm (lld-link, llvm-dlltool, llvm-rc, llvm-readobj, llvm-undname)
# with clang for the core module in the host's own binary interface;
# librsvg2-bin (rsvg-convert) and imagemagick to render the runner's
# pictures to PNG and look at them; the MinGW x86-64 compiler and wine64
# for the core of the host's 64-bit build (preset host-abi-x64) and its
# tests.
group_tests=(libgtest-dev libgmock-dev googletest g++-mingw-w64-i686 libz-mingw-w64-dev wine wine32
             clang libclang-rt-14-dev valgrind zip unzip lld llvm librsvg2-bin imagemagick
             g++-mingw-w64-x86-64 wine64)
# terrain: GDAL for quarrix-terrain (native only; everything else builds
# without it), and real DEMs that no one here made, shipped as example data:
# Luxembourg in latitude/longitude (r-cran-terra: ex/elev.tif) and Olinda,
# Brazil, in UTM (r-cran-stars: tif/olinda_dem_utm25s.tif), for the tool's
# and the DEM provider's tests and the real-terrain scenario.
group_terrain=(libgdal-dev r-cran-terra r-cran-stars)
# bench: scripts/bench.sh on top of main: Google Benchmark, python3 for the
# summary.
group_bench=(libbenchmark-dev python3)

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(main tests terrain bench)

wanted=()
need_i386=0
for g in "${groups[@]}"; do
    case "$g" in
    main) wanted+=("${group_main[@]}") ;;
    tests) wanted+=("${group_tests[@]}"); need_i386=1 ;;
    terrain) wanted+=("${group_terrain[@]}") ;;
    bench) wanted+=("${group_bench[@]}") ;;
    *) echo "install-deps: unknown group '$g' (main, tests, terrain, bench)" >&2; exit 2 ;;
    esac
done

have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "${wanted[@]}"; do
    have "$p" || missing+=("$p")
done
no_i386=0
if [ $need_i386 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    no_i386=1
fi

if [ ${#missing[@]} -eq 0 ] && [ $no_i386 -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}$([ $no_i386 -eq 1 ] && echo " (and the i386 architecture for wine32)")" >&2
    echo "Run as root, or install them: $([ $no_i386 -eq 1 ] && echo "dpkg --add-architecture i386 && apt-get update && ")apt-get install ${wanted[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
[ $no_i386 -eq 0 ] || dpkg --add-architecture i386
apt-get update -q
apt-get install -y -q --no-install-recommends "${wanted[@]}"
