#!/usr/bin/env bash
# Builds and runs the whole test suite twice: a normal build, then one with
# the address and undefined-behaviour sanitizers; then a short, fixed run of
# every file reader's fuzz target (tools/run_fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install_deps.sh
jobs=$(nproc)

cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/tests -j "$jobs"
ctest --test-dir build/tests --output-on-failure -j "$jobs"

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=ON \
      -DQUORVEL_BENCH=OFF
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs"

tools/run_fuzz.sh 500
