#!/usr/bin/env bash
# The desktop figures under Xvfb, for one or more builds side by side in the same run:
#   bash bench/desktop_figures.sh BUILD_DIR [BUILD_DIR...]
# For each build, with the default renderer and with the software renderer: time from exec to the
# first frame (median of 5), CPU at rest in the main menu (the ad ladder pulsing) and at the match
# table waiting for the player (10 s each), and over a scripted run of two matches, the end
# screen and the way home: peak RSS and the p99 and worst frame. Every build is measured through
# the same preloaded probe (bench/frame_probe.c); builds that know --frame-stats also write theirs.
# Run as root, the first frame is also timed as an unprivileged user (see below).
# Resident memory at rest is read from /proc/PID/status 6 s after the launch in the main menu
# (VmRSS, and of it RssAnon and RssFile). The peak is VmHWM at the end of the scripted run, which
# starts at the table rather than the menu.
# GNOME Aisleriot (Debian's aisleriot, when installed) is measured beside them as a yardstick: its
# first window, RSS 6 s after it and CPU at rest over 10 s; each build's figures are also given
# as a ratio of its.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [BUILD_DIR...]" >&2; exit 2; }
work=${VAULTS_BENCH_WORK:-/tmp/vaults-desktop-figures}
rm -rf "$work" && mkdir -p "$work"
cc -O2 -shared -fPIC "$here/frame_probe.c" -o "$work/probe.so" -ldl

# -noreset: a desktop session's other clients keep its X server up between two launches of the
# game; without them Xvfb would regenerate itself (keymaps and all) each time the game quit, and
# the next launch would wait tens of milliseconds for it before its first round trip.
Xvfb -displayfd 3 -screen 0 720x1280x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export SDL_AUDIODRIVER=dummy VAULTS_NOTIFY=record VAULTS_AD_GAME_ID=1234567 VAULTS_AD_TEST_MODE=1
unset VAULTS_RENDERER VAULTS_SOFTWARE_RENDER

# Nanoseconds of CPU used so far by every thread of a process.
cpu_ns() {
    local sum=0 run
    for f in /proc/"$1"/task/*/schedstat; do read -r run _ < "$f" 2>/dev/null && sum=$((sum + run)); done
    echo "$sum"
}

# Resident MB of a process: VmRSS/RssAnon/RssFile.
memory() {
    awk '/^VmRSS:/ { r = $2 } /^RssAnon:/ { a = $2 } /^RssFile:/ { f = $2 }
         END { printf "%.1f/%.1f/%.1f", r / 1024, a / 1024, f / 1024 }' "/proc/$1/status"
}

# The share of one core a running game uses over 10 s, after settling: exe renderer settle args...
# Its memory at the end of the settling goes to $work/rest.memory.
at_rest() {
    local exe=$1 renderer=$2 settle=$3
    shift 3
    env $renderer "$exe" "$@" > "$work/rest.log" 2>&1 &
    local pid=$! a b
    sleep "$settle"
    memory $pid > "$work/rest.memory"
    a=$(cpu_ns $pid)
    sleep 10
    b=$(cpu_ns $pid)
    kill -TERM $pid && wait $pid || true
    awk -v n=$((b - a)) 'BEGIN { printf "%.2f", n / 1e8 }'
}

# Milliseconds from exec to the first frame shown, median of 5 launches on an existing data folder.
# With a user name: launched as that user, with a home of its own under the data folder.
first_frame() {
    local exe=$1 renderer=$2 data=$3 user=${4:-} i t0 pid out samples=() as=()
    if [ -n "$user" ]; then
        mkdir -p "$data/home" "$data/probe" && chown -R "$user" "$data"
        as=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups env HOME="$data/home")
    fi
    for i in 1 2 3 4 5 6; do
        out="$work/first.$i"
        [ -n "$user" ] && out="$data/probe/first.$i"
        rm -f "$out.first"
        t0=$(date +%s.%N)
        VAULTS_PROBE_OUT="$out" LD_PRELOAD="$work/probe.so" "${as[@]}" env $renderer "$exe" --data "$data" > /dev/null 2>&1 &
        pid=$!
        for _ in $(seq 200); do [ -s "$out.first" ] && break; sleep 0.025; done
        kill -TERM $pid && wait $pid || true
        # the first launch only warms the disk cache
        [ "$i" -gt 1 ] && samples+=("$(awk -v a="$t0" -v b="$(cat "$out.first")" 'BEGIN { printf "%.1f", (b - a) * 1000 }')")
    done
    printf '%s\n' "${samples[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%s (%s-%s)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

# The scripted run, from the first build's simulator: the player's taps of two simulated matches.
first=$1
seed=5
"$first/vaults" simulate --matches 2 --seed $seed --data "$work/sim" --transcript "$work/transcript.jsonl" > /dev/null
tool=$(find "$first" -name vaults-e2e -type f | head -1)
"$tool" script "$work/transcript.jsonl" "$work/match.full" "$work/shots" > /dev/null
grep -v '^screenshot\|^log ' "$work/match.full" > "$work/match.script"

# Xlib keeps no Compose cache for root, so as root the first frame is also timed as a player's
# account would see it: an unprivileged user (nobody) whose cache the first of its launches fills.
player=""
[ "$(id -u)" = 0 ] && id nobody > /dev/null 2>&1 && player=nobody
chmod 755 "$work" && chmod 644 "$work/probe.so"
# Aisleriot, started the way a player starts it, with a home of its own so no earlier game is resumed.
sol=$(command -v sol || ls /usr/games/sol 2>/dev/null || true)
sol_ff="" sol_rss="" sol_cpu=""
if [ -n "$sol" ]; then
    samples=()
    for i in 1 2 3 4 5 6; do
        mkdir -p "$work/sol.home"
        t0=$(date +%s.%N)
        HOME="$work/sol.home" NO_AT_BRIDGE=1 "$sol" > "$work/sol.log" 2>&1 &
        pid=$!
        # a mapped window of the process is its first window
        for _ in $(seq 400); do xdotool search --onlyvisible --pid $pid > /dev/null 2>&1 && break; sleep 0.01; done
        t1=$(date +%s.%N)
        if [ "$i" -eq 6 ]; then
            sleep 6
            sol_rss=$(memory $pid)
            a=$(cpu_ns $pid)
            sleep 10
            b=$(cpu_ns $pid)
            # a thread that ended between the two reads takes its time along: never below nothing
            sol_cpu=$(awk -v n=$((b - a)) 'BEGIN { printf "%.2f", (n > 0 ? n : 0) / 1e8 }')
        fi
        kill -TERM $pid && wait $pid || true
        [ "$i" -gt 1 ] && samples+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) * 1000 }')")
    done
    sol_ff=$(printf '%s\n' "${samples[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%s (%s-%s)", v[int((NR + 1) / 2)], v[1], v[NR] }')
fi

# Our figure over Aisleriot's, both leading numbers: ours theirs
ratio() { awk -v a="${1%%[ /]*}" -v b="${2%%[ /]*}" 'BEGIN { if (b + 0 > 0) printf "%.2f", a / b; else printf "-" }'; }

line() { printf '%-28s %-9s %-18s %-18s %-10s %-10s %-16s %-8s %-8s %-8s\n' "$@"; }
line build renderer first_frame_ms "as ${player:-self}" menu_cpu% table_cpu% rest_rss/anon/file peak_MB p99_ms worst_ms
ratios=()
for build in "$@"; do
    exe="$build/vaults"
    name=$(cd "$build/.." && basename "$(pwd)")/$(basename "$build")
    for renderer in default software; do
        r=""
        [ "$renderer" = software ] && r="VAULTS_SOFTWARE_RENDER=1"
        tag="$work/$(echo "$name" | tr / _).$renderer"
        data="$tag.data"
        mkdir -p "$data"
        # A first launch makes the record; the menu is then measured as every later launch finds it.
        menu=$(at_rest "$exe" "$r" 6 --data "$data")
        cp "$work/rest.log" "$tag.menu.log"
        rest=$(cat "$work/rest.memory")
        table=$(at_rest "$exe" "$r" 15 --data "$data" --scene "02 Match" --seed $seed)
        cp "$work/rest.log" "$tag.table.log"
        ff=$(first_frame "$exe" "$r" "$data")
        ffu="-"
        [ -n "$player" ] && ffu=$(first_frame "$exe" "$r" "$tag.player" "$player")
        run="$tag.run"
        mkdir -p "$run.data" && cp "$work/sim/score.dat" "$run.data/score.dat"
        stats=()
        "$exe" --help | grep -q -- --frame-stats && stats=(--frame-stats "$tag.stats.tsv")
        VAULTS_PROBE_OUT="$run" LD_PRELOAD="$work/probe.so" env $r "$exe" --scene "02 Match" --seed $seed --data "$run.data" \
            --script "$work/match.script" "${stats[@]}" > "$run.log" 2>&1 || echo "scripted run failed: $run.log" >&2
        rss=$(awk '{ printf "%.1f", $1 / 1024 }' "$run.rss")
        p99=$(sort -n "$run.frames" | awk '{ v[NR] = $1 } END { printf "%.2f", v[int(NR * 0.99 + 0.999)] }')
        worst=$(sort -n "$run.frames" | tail -1)
        line "$name" "$renderer" "$ff" "$ffu" "$menu" "$table" "$rest" "$rss" "$p99" "$worst"
        if [ -n "$sol" ]; then
            ratios+=("$(line "$name" "$renderer" "$(ratio "$ff" "$sol_ff")" "-" "$(ratio "$menu" "$sol_cpu")" \
                "$(ratio "$table" "$sol_cpu")" "$(ratio "$rest" "$sol_rss")" "$(ratio "$rss" "$sol_rss")" - -)")
        fi
    done
done
if [ -n "$sol" ]; then
    line "aisleriot $(dpkg-query -W -f='${Version}' aisleriot 2>/dev/null)" gtk "$sol_ff" - "$sol_cpu" "$sol_cpu" "$sol_rss" - - -
    echo "ratio to aisleriot (menu and table CPU against its CPU at rest, RSS against its RSS at rest):"
    printf '%s\n' "${ratios[@]}"
else
    echo "aisleriot is not installed (apt-get install aisleriot): no yardstick"
fi
echo "logs, frame times and --frame-stats files: $work"
