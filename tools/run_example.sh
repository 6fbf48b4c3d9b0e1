#!/usr/bin/env bash
# Builds the program in Release and segments the bundled example data set in
# batch mode, without a display.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install_deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF \
      -DQUORVEL_BENCH=OFF
cmake --build build/release -j "$(nproc)"

data="$PWD/examples/dataset"
export QT_QPA_PLATFORM=offscreen
# data-set directory, slices, file stem, green and blue threshold (-1: dynamic),
# green and blue dynamic-threshold parameter, minimum component size
build/release/quorvel "$data" 10 slice -1 0 1.0 1.0 20
echo "Results written to $data: Results.txt, labelinfo_green.dat, CClabels_*.dat," \
     "result100.png .. result109.png, CCgreen100.png .. CCgreen109.png;" \
     "one line appended to $PWD/examples/AllResults.txt"
