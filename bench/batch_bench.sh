#!/usr/bin/env bash
# The whole batch run on a generated 1024 x 1024 stack: wall time, peak
# resident memory and the time of each step (from the program's own output
# lines), optionally side by side with another build of the program (say the
# commit before a change) on the same stack, with a check that both wrote
# the same files and lines.
#
# Usage: bench/batch_bench.sh [BUILD_DIR [WORK_DIR [BEFORE_BUILD_DIR]]]
#   BUILD_DIR         defaults to build-batch-bench (configured here in Release when missing)
#   WORK_DIR          defaults to a temporary directory that is removed afterwards; a
#                     generated stack left there is used again
#   BEFORE_BUILD_DIR  a build of the program to run first in every round
# Environment:
#   SLICES      slices of the stack (default 100); a multiple of 100 above 100 repeats the
#               100 generated slices, renumbered
#   ROUNDS      rounds of before-and-after runs (default 1)
#   THRESHOLDS  the command line after the slice count and stem (default "-1 0 1.0 1.0 20":
#               dynamic thresholds)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-batch-bench}
before=${3:-}
slices=${SLICES:-100}
rounds=${ROUNDS:-1}
read -r -a thresholds <<< "${THRESHOLDS:--1 0 1.0 1.0 20}"
if [ ! -x "$build/quorvel" ] || [ ! -x "$build/tools/quorvel-stackgen" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF \
        -DQUORVEL_BENCH=OFF >/dev/null
  cmake --build "$build" -j 6 --target quorvel quorvel-stackgen >/dev/null
fi
if [ -n "$before" ] && [ ! -x "$before/quorvel" ]; then
  echo "No program $before/quorvel to compare with." >&2
  exit 2
fi
build=$(cd "$build" && pwd)
[ -z "$before" ] || before=$(cd "$before" && pwd)
if [ $# -ge 2 ]; then
  work=$(cd "$2" 2>/dev/null && pwd || (mkdir -p "$2" && cd "$2" && pwd))
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
if [ "$slices" -gt 100 ] && [ $((slices % 100)) -ne 0 ]; then
  echo "SLICES above 100 must be a multiple of 100." >&2
  exit 2
fi

# The generated slices, kept for later runs.
gen="$work/generated"
gen_slices=$((slices < 100 ? slices : 100))
if [ "$(ls "$gen" 2>/dev/null | grep -c '^slice[0-9]*\.png$')" != "$gen_slices" ]; then
  rm -rf "$gen"
  echo "Generating the 1024 x 1024 x $gen_slices stack in $gen ..."
  # About one cell per 175 pixels of a slice area: a dense tissue.
  "$build/tools/quorvel-stackgen" "$gen" slice 1024 1024 "$gen_slices" $((5991 * gen_slices / 100)) 2024
fi

# One run of a program on a fresh copy (hard links) of the stack, always at
# the same path so that both programs write the same paths into their files.
run() {  # run PROGRAM NAME
  local program=$1 name=$2 data="$work/run/stack"
  rm -rf "$work/run" "$work/$name"
  mkdir -p "$data"
  for ((z = 0; z < slices; ++z)); do
    ln "$gen/slice$((100 + z % 100)).png" "$data/slice$((100 + z)).png"
  done
  (cd "$work" && QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o "$name.time" \
     "$program" run/stack "$slices" slice "${thresholds[@]}" 2>/dev/null |
     while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done \
       > "$name.stamped") || true
  mv "$work/run" "$work/$name"
  # Output lines without their time stamps, for the comparison.
  cut -d' ' -f2- "$work/$name.stamped" > "$work/$name.lines"
}

# Seconds per step from the time-stamped lines, then wall time and peak memory.
split() {  # split NAME
  awk '
    function mark(name) { if (!(name in at)) { at[name] = $1; order[++n] = name } }
    NR == 1 { mark("start-up") }
    /^[0-9.]+ #+$/ { mark("loading") }
    / Applying Threshold/ { mark("thresholds") }
    / Computing connected components/ { mark("labels+filters") }
    / Number of components \(green channel\)/ { mark("measures") }
    / Saving data \.\.\. $/ { mark("writing") }
    / Dealloc before label/ { mark("release") }
    { last = $1 }
    END {
      for (i = 1; i <= n; ++i) {
        end = i < n ? at[order[i + 1]] : last
        printf "%s %.2f\n", order[i], end - at[order[i]]
      }
    }' "$work/$1.stamped"
  local wall rss
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/$1.time")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/$1.time")
  echo "whole-run $(echo "$wall" | awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; printf "%.2f", s }')"
  echo "peak-MB $((rss / 1024))"
}

same_outputs() {  # same_outputs NAME_A NAME_B: every file and every line alike
  local a="$work/$1" b="$work/$2" differ=0
  if ! diff -q <(cd "$a" && find . -type f | sort) <(cd "$b" && find . -type f | sort) >/dev/null
  then
    differ=1
  else
    while IFS= read -r f; do cmp -s "$a/$f" "$b/$f" || { echo "  differs: $f"; differ=1; }; done \
      < <(cd "$a" && find . -type f | sort)
  fi
  cmp -s "$a.lines" "$b.lines" || { echo "  output lines differ"; differ=1; }
  return $differ
}

echo "Batch run on 1024 x 1024 x $slices slices, command line: $slices slice ${thresholds[*]}"
for ((r = 1; r <= rounds; ++r)); do
  if [ -n "$before" ]; then
    run "$before/quorvel" before
    split before > "$work/before.split"
  fi
  run "$build/quorvel" after
  split after > "$work/after.split"
  echo "Round $r (seconds; peak resident memory in MB):"
  if [ -n "$before" ]; then
    printf '  %-15s %9s %9s %7s\n' step before after ratio
    paste -d' ' "$work/before.split" "$work/after.split" |
      awk '{ printf "  %-15s %9s %9s %7s\n", $1, $2, $4, ($4 > 0 ? sprintf("%.2f", $2 / $4) : "-") }'
    if same_outputs before after; then
      echo "  files and output lines: identical"
    else
      echo "  files and output lines: DIFFERENT"
    fi
    rm -rf "$work/before"
  else
    awk '{ printf "  %-15s %9s\n", $1, $2 }' "$work/after.split"
  fi
  rm -rf "$work/after"
done
