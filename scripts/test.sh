#!/usr/bin/env bash
# Builds both targets and runs every test: native Linux (plus the sanitizer
# build, bounded fuzzing and a memcheck soak), then 32-bit Windows under Wine.
# Installs missing packages first where allowed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)

echo "== native: build and test"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== native: reliability runs (sanitizers, fuzzing, memcheck)"
scripts/reliability.sh

echo "== win32: build and test under Wine"
export WINEDEBUG=-all
# The tests' own Wine prefix (build/win32/wine-prefix) is made and its
# server started by CTest's wine_prefix set-up test.
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
ctest --preset win32 -j "$jobs"

echo "== all tests passed on both targets"
