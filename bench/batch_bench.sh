#!/usr/bin/env bash
# The whole batch run on a generated 1024 x 1024 x 100 stack: wall time, peak
# resident memory and the time of each step (from the program's own output
# lines). Usage: bench/batch_bench.sh [BUILD_DIR [WORK_DIR]]
# BUILD_DIR defaults to build/bench (configured here in Release when missing),
# WORK_DIR to a temporary directory that is removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
if [ ! -x "$build/quorvel" ] || [ ! -x "$build/tools/quorvel-stackgen" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF \
        -DQUORVEL_BENCH=OFF >/dev/null
  cmake --build "$build" -j 6 --target quorvel quorvel-stackgen >/dev/null
fi
if [ $# -ge 2 ]; then
  work=$2
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
data="$work/bench/stack"
rm -rf "$work/bench"

echo "Generating the 1024 x 1024 x 100 stack in $data ..."
# About one cell per 175 pixels of a slice area: a dense tissue.
"$build/tools/quorvel-stackgen" "$data" slice 1024 1024 100 5991 2024

echo "Running the batch ..."
export QT_QPA_PLATFORM=offscreen
# Every output line with the time it arrived, for the split by step.
/usr/bin/time -v -o "$work/time.txt" \
  "$build/quorvel" "$data" 100 slice -1 0 1.0 1.0 20 \
  | while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done \
  > "$work/stamped.txt"
status=${PIPESTATUS[0]}

awk '
  function mark(name) { if (!(name in at)) { at[name] = $1; order[++n] = name } }
  NR == 1 { first = $1 }
  /^[0-9.]+ #+$/ { mark("load") }
  / Applying Threshold/ { mark("threshold") }
  / Computing connected components/ { ++cc; mark(cc == 1 ? "label blue" : "label green") }
  / REMOVING small blue channel/ { mark("filter blue") }
  / REMOVING small green channel/ { mark("filter green") }
  / Number of components \(green channel\)/ { mark("measure") }
  / Saving data \.\.\. $/ { mark("result images") }
  / Saving data to file / { mark("tables") }
  / Saving green channel connected component data/ { mark("label images") }
  / out = .*CCgreen.*\.png$/ { lastimage = $1 }
  / Saving info file at / { volumes = lastimage; mark("label info") }
  / NumberOfInterfacingComponentsGREEN=/ { if ("label info" in at) mark("release volumes") }
  / Dealloc before label/ { mark("release arrays") }
  / All done\. Exit application\./ { mark("end") }
  END {
    printf "Split by step (seconds, from the output lines):\n"
    printf "  %-14s %7.2f\n", "start-up", at[order[1]] - first
    for (i = 1; i < n; ++i) {
      d = at[order[i + 1]] - at[order[i]]
      if (order[i] == "label images") {
        printf "  %-14s %7.2f\n", "label images", volumes - at[order[i]]
        printf "  %-14s %7.2f\n", "label volumes", at[order[i + 1]] - volumes
      } else {
        printf "  %-14s %7.2f\n", order[i], d
      }
    }
  }' "$work/stamped.txt"

wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
echo "Exit status: $status"
echo "Wall time: $wall"
echo "Peak resident memory: $rss kB ($((rss / 1024)) MB)"
