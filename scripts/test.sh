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
# A fresh Wine prefix is made once, before tests run in parallel.
wineboot --init >/dev/null 2>&1 || true
wineserver -p 300 >/dev/null 2>&1 || true
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
ctest --preset win32 -j "$jobs"

echo "== all tests passed on both targets"
