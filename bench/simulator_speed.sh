#!/usr/bin/env bash
# Matches a second of `vaults simulate` on one core (taskset) for one or more builds side by side,
# then the scaling of --jobs N for the last build, each run in a fresh folder on the disk under WORK:
#   bash bench/simulator_speed.sh BUILD_DIR [BUILD_DIR...]
# Times are whole-process (from fork to exit, the folder's final commit included), best of REPEAT.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [BUILD_DIR...]" >&2; exit 2; }
work=${VAULTS_BENCH_WORK:-/tmp/vaults-simulator-speed}
matches=${VAULTS_BENCH_MATCHES:-2000}
repeat=${VAULTS_BENCH_REPEAT:-3}
rm -rf "$work" && mkdir -p "$work"
# best of $repeat whole-process wall times of: COMMAND... --matches M --seed 1 --data DIR
best() {
  local best="" t
  for _ in $(seq "$repeat"); do
    rm -rf "$work/data"
    /usr/bin/time -f '%e' -o "$work/time" "$@" --matches "$matches" --seed 1 --data "$work/data" > /dev/null
    t=$(cat "$work/time")
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
  done
  echo "$best"
}
cpu=${VAULTS_BENCH_CPU:-2}
printf '%-40s %8s %10s %12s\n' build matches "wall (s)" "matches/s"
for build in "$@"; do
  t=$(best taskset -c "$cpu" "$build/vaults" simulate)
  awk -v b="$build" -v m="$matches" -v t="$t" 'BEGIN { printf "%-40s %8d %10.2f %12.0f\n", b, m, t, m / t }'
done
last=${!#}
echo
printf '%6s %10s %12s %10s\n' jobs "wall (s)" "matches/s" speedup
base=""
for n in 1 2 4 8; do
  t=$(best "$last/vaults" simulate --jobs "$n")
  [ -n "$base" ] || base=$t
  awk -v n="$n" -v m="$matches" -v t="$t" -v b="$base" 'BEGIN { printf "%6d %10.2f %12.0f %10.2f\n", n, t, m / t, b / t }'
done
