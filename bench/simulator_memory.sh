#!/usr/bin/env bash
# Peak RSS and wall time of the simulator over 1,000 and 10,000 matches, for one or more builds
# side by side in the same run, each in a fresh data folder on the disk under WORK:
#   bash bench/simulator_memory.sh BUILD_DIR [BUILD_DIR...]
# The wall time runs until the process exits, so it holds the saves still queued after the summary.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [BUILD_DIR...]" >&2; exit 2; }
work=${VAULTS_BENCH_WORK:-/tmp/vaults-simulator-memory}
rm -rf "$work" && mkdir -p "$work"
printf '%-40s %8s %14s %10s\n' build matches "peak RSS (MB)" "wall (s)"
for matches in ${VAULTS_BENCH_MATCHES:-1000 10000}; do
    for build in "$@"; do
        data="$work/data"
        rm -rf "$data"
        /usr/bin/time -f '%M %e' -o "$work/time" "$build/vaults" simulate --matches "$matches" --seed 1 --data "$data" > /dev/null
        read -r kb wall < "$work/time"
        awk -v b="$build" -v m="$matches" -v kb="$kb" -v w="$wall" 'BEGIN { printf "%-40s %8d %14.1f %10s\n", b, m, kb / 1024, w }'
    done
done
