#!/usr/bin/env bash
# Sets each benchmark's printed figure beside a timing of its whole process:
#   bash bench/whole_process.sh BUILD_DIR [PROGRAM...]     (default: every bench_* but bench_ranking)
# Every benchmark runs alone in two processes, for 0.5 s and for 2 s of timed work (0.05 s and
# 0.2 s for one that times only part of each iteration by hand). The growth of
# the process's wall time and of its CPU time (all threads, from perf stat) over the growth in
# iterations run (Google Benchmark's trial runs included, from its --v=2 log) is what one
# iteration costs the whole process: setup cancels out, work on other threads and untimed work
# inside the loop do not. A benchmark of fixed iterations runs once; its process time over its
# iterations then also holds the setup. Prints one Markdown table row per benchmark.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [PROGRAM...]" >&2; exit 2; }
build=$1
shift
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
    for p in "$build"/bench_*; do
        [ -x "$p" ] && [ "$(basename "$p")" != bench_ranking ] && programs+=("$(basename "$p")")
    done
fi
command -v perf > /dev/null || { echo "needs perf (linux-perf)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One process: prints "wall_s cpu_s iterations_run trials printed_time_ns printed_cpu_ns".
run_one() {
    local exe=$1 name=$2 min=$3
    local t0 t1
    t0=$(date +%s%N)
    perf stat -x, -e task-clock -o "$work/perf" "$exe" --benchmark_filter="^${name}\$" --benchmark_min_time="$min" \
        --benchmark_format=json --v=2 > "$work/out.json" 2> "$work/log" || true
    t1=$(date +%s%N)
    local cpu_ms
    cpu_ms=$(awk -F, '$3 == "task-clock" { print $1 }' "$work/perf")
    # The trials of this benchmark: "Running NAME for N".
    read -r iters trials < <(awk -v n="$name" '$3 == "Running" && $4 == n { s += $6; c++ } END { print s + 0, c + 0 }' "$work/log")
    # The printed figures, in nanoseconds.
    read -r time_ns cpu_ns < <(awk '
        function ns(v, u) { return u == "s" ? v * 1e9 : u == "ms" ? v * 1e6 : u == "us" ? v * 1e3 : v }
        /"real_time"/ { gsub(/[,"]/, "", $2); rt = $2 } /"cpu_time"/ { gsub(/[,"]/, "", $2); ct = $2 }
        /"time_unit"/ { gsub(/[,"]/, "", $2); u = $2 }
        END { printf "%.1f %.1f\n", ns(rt, u), ns(ct, u) }' "$work/out.json")
    echo "$(( (t1 - t0) / 1000000 )) $cpu_ms $iters $trials $time_ns $cpu_ns"
}

human() { awk -v v="$1" 'BEGIN { if (v >= 1e9) printf "%.3g s", v / 1e9; else if (v >= 1e6) printf "%.3g ms", v / 1e6;
                                 else if (v >= 1e3) printf "%.3g µs", v / 1e3; else printf "%.3g ns", v }'; }

echo "| Program | Benchmark | Printed time | Printed CPU | Whole process, wall / iteration | Whole process, CPU / iteration | Iterations (trials) |"
echo "|---|---|---|---|---|---|---|"
for prog in "${programs[@]}"; do
    exe="$build/$prog"
    while read -r name; do
        [ -n "$name" ] || continue
        short=0.5 long=2
        [[ "$name" == */manual_time ]] && short=0.05 long=0.2
        read -r w1 c1 i1 n1 pt pc < <(run_one "$exe" "$name" "$short")
        if [ "$i1" -eq 0 ]; then
            echo "| $prog | $name | skipped | | | | |"
            continue
        fi
        if [[ "$name" == */iterations:* ]]; then
            wall=$(awk -v w="$w1" -v i="$i1" 'BEGIN { print w * 1e6 / i }')
            cpu=$(awk -v c="$c1" -v i="$i1" 'BEGIN { print c * 1e6 / i }')
            note="$i1 fixed, setup included"
        else
            read -r w2 c2 i2 n2 pt pc < <(run_one "$exe" "$name" "$long")
            wall=$(awk -v a="$w1" -v b="$w2" -v i="$i1" -v j="$i2" 'BEGIN { print (b - a) * 1e6 / (j - i) }')
            cpu=$(awk -v a="$c1" -v b="$c2" -v i="$i1" -v j="$i2" 'BEGIN { print (b - a) * 1e6 / (j - i) }')
            note="$i1 ($n1) → $i2 ($n2)"
        fi
        echo "| $prog | $name | $(human "$pt") | $(human "$pc") | $(human "$wall") | $(human "$cpu") | $note |"
    done < <("$exe" --benchmark_list_tests 2> /dev/null)
done
