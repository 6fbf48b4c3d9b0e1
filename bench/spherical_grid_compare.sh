#!/usr/bin/env bash
# "Generate Grid" of two builds side by side: for each setting, the
# spherical_grid_bench of BEFORE and then of AFTER, back to back, ROUNDS
# times; prints every step's time, the whole generation and peak memory.
# Usage: bench/spherical_grid_compare.sh BEFORE_BUILD AFTER_BUILD [ROUNDS]
# (build directories holding bench/spherical_grid_bench, Release).
set -euo pipefail
before=$1/bench/spherical_grid_bench
after=$2/bench/spherical_grid_bench
rounds=${3:-2}
settings=("1500 1.2" "8000 1.2" "1500 3.0")
# DEFAULT_ONLY=1: the default settings alone.
if [ "${DEFAULT_ONLY:-0}" = 1 ]; then settings=("1500 1.2"); fi
for setting in "${settings[@]}"; do
  for ((r = 1; r <= rounds; ++r)); do
    # shellcheck disable=SC2086
    b=$("$before" $setting)
    # shellcheck disable=SC2086
    a=$("$after" $setting)
    echo "== NumberOfElementsInCube, SurfaceAdjustment = $setting, round $r ($(uptime | sed 's/.*load/load/'))"
    paste -d '\t' <(echo "$b") <(echo "$a") | awk -F '\t' '
      /^step / {
        name = $1; sub(/^step +/, "", name); sub(/ +[0-9.]+ s$/, "", name)
        split($1, bf, " "); b = bf[length(bf) - 1]
        split($2, af, " "); a = af[length(af) - 1]
        printf "  %-36s %9.3f s  %9.3f s\n", name, b, a
        next
      }
      /^generation/ {
        split($1, bf, " "); split($2, af, " ")
        printf "  %-36s %9.3f s  %9.3f s   x%.1f\n", "generation", bf[5], af[5], bf[5] / af[5]
        printf "  %-36s %9.1f MB %9.1f MB\n", "peak resident", bf[9], af[9]
        next
      }
      /^cell builder/ {
        split($1, bf, " "); split($2, af, " ")
        printf "  %-36s %9.1f us %9.1f us   x%.1f\n", "cell builder alone, per cell, 1 core", bf[8], af[8], bf[8] / af[8]
        next
      }
      NR <= 4 { if ($1 != $2) printf "  DIFFERENT: %s | %s\n", $1, $2; else printf "  %s\n", $1 }
    '
  done
done
