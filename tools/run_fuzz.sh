#!/usr/bin/env bash
# Builds the fuzz targets of the file readers (clang's libFuzzer with the
# address and undefined-behaviour sanitizers, in build/fuzz) and runs each
# over its seed corpus in fuzz/corpus/<reader>. A failing target stops the
# script; its input is kept in build/fuzz/found/<reader>/.
#
#   tools/run_fuzz.sh [RUNS]     RUNS inputs per target from a fixed seed (default 500);
#                                tools/run_tests.sh replays this on every run
#   QUORVEL_FUZZ_SECONDS=600 tools/run_fuzz.sh
#                                a long run: ten minutes per target, the inputs that
#                                reach new code kept in build/fuzz/work/<reader>/
#
# The seeds are written by build/fuzz/fuzz/quorvel_fuzz_seeds (see fuzz/make_seeds.cpp);
# the qhull ones are "rbox 12 D3 | qvoronoi o" and "rbox c D3 | qvoronoi o Qz".
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-500}
jobs=$(nproc)
compiler=$(command -v clang++-14 || command -v clang++)

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$compiler" \
      -DQUORVEL_FUZZ=ON -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF
cmake --build build/fuzz -j "$jobs" --target fuzzers

export QT_QPA_PLATFORM=offscreen
for reader in label_info tesselation cell_tracks png_slices grid tetra surface_grid simulation qhull; do
  work=build/fuzz/work/$reader
  found=build/fuzz/found/$reader
  mkdir -p "$work" "$found"
  if [ -n "${QUORVEL_FUZZ_SECONDS:-}" ]; then
    limit=(-max_total_time="$QUORVEL_FUZZ_SECONDS")
  else
    # A short run starts from the seeds alone, so every run replays the same inputs.
    rm -rf "${work:?}"/*
    limit=(-runs="$runs" -seed=1)
  fi
  echo "fuzz_$reader: ${limit[*]}"
  log=build/fuzz/$reader.log
  status=0
  build/fuzz/fuzz/fuzz_"$reader" "${limit[@]}" -artifact_prefix="$found/" -print_final_stats=1 \
      "$work" "fuzz/corpus/$reader" >"$log" 2>&1 || status=$?
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzz_$reader failed (log $log, input in $found)"
    exit 1
  fi
done
