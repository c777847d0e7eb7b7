#!/usr/bin/env bash
# Configures build/ once and builds the given target incrementally.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-all}
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8  # a shared machine: at most eight at a time
cmake --build build --target "$target" -j "$jobs"
