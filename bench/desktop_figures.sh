#!/usr/bin/env bash
# The desktop figures under Xvfb, for builds side by side with GNOME Aisleriot as a yardstick:
#   bash bench/desktop_figures.sh [--ref COMMIT]... [--rounds N] [--software] [BUILD_DIR...]
# BUILD_DIR defaults to this tree's build/. Each --ref COMMIT is checked out in a temporary
# worktree and built there (Release, ccache) first, so the main of a given day is measured in the
# same run. Every figure is taken in rounds (3 by default) that visit the builds and Aisleriot in
# turn, each round starting with the next one, so a machine loaded by others weighs on all alike;
# a figure is the median of its rounds, with their range.
#
# Per build (default renderer; --software adds each build with the software renderer):
# - the .deb CPack makes of the build (bytes) and its Installed-Size (KiB, as dpkg counts);
# - first window: exec to the X server mapping the window (bench/map_watch.c, the same for
#   Aisleriot); first frame: exec to the first frame shown (bench/frame_probe.c, preloaded);
#   run as root, the first frame is also timed as an unprivileged user (see below);
# - at rest in the main menu, offline, SDL_AUDIODRIVER=dummy, the default window: VmRSS (and of it
#   RssAnon and RssFile) from /proc/PID/status 6 s after the window maps, then the share of a core
#   used over the next 10 s; the same share at the match table waiting for the player;
# - over a scripted run of two matches from the table, the end screen, a replay and the way home:
#   the peak RSS (VmHWM at exit) and the p99 and worst frame, through the preloaded probe so older
#   builds are measured alike (builds that know --frame-stats also write theirs).
# Aisleriot (Debian's aisleriot, when installed) is started as a player starts it, with a home of
# its own: its package, first window, RSS 6 s after the window, CPU at rest over 10 s (its table is
# its only screen, so it stands for both), and as its peak the VmHWM at the end of that rest.
# Each build's figures are also given as a ratio of Aisleriot's.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
usage() { echo "usage: $0 [--ref COMMIT]... [--rounds N] [--software] [BUILD_DIR...]"; }
refs=() builds=() rounds=3 renderers=(default)
while [ $# -gt 0 ]; do
    case $1 in
        --ref) [ $# -ge 2 ] || { usage >&2; exit 2; }; refs+=("$2"); shift 2 ;;
        --rounds) [ $# -ge 2 ] && [ "$2" -ge 1 ] 2> /dev/null || { usage >&2; exit 2; }; rounds=$2; shift 2 ;;
        --software) renderers+=(software); shift ;;
        -h | --help) usage; exit 0 ;;
        -*) usage >&2; exit 2 ;;
        *) builds+=("$(cd "$1" && pwd)"); shift ;;
    esac
done
[ ${#builds[@]} -gt 0 ] || builds=("$root/build")
for b in "${builds[@]}"; do [ -x "$b/vaults" ] || { echo "no vaults in $b" >&2; exit 2; }; done
# a folder of its own unless told: other runs may share the machine
if [ -n "${VAULTS_BENCH_WORK:-}" ]; then work=$VAULTS_BENCH_WORK && rm -rf "$work"; else work=$(mktemp -d /tmp/vaults-desktop-figures.XXXXXX); fi
mkdir -p "$work/res"
git -C "$root" worktree prune 2> /dev/null || true
cc -O2 -shared -fPIC "$here/frame_probe.c" -o "$work/probe.so" -ldl
cc -O2 "$here/map_watch.c" -o "$work/map_watch" -lX11

xvfb="" trees=()
cleanup() {
    [ -z "$xvfb" ] || kill "$xvfb" 2> /dev/null || true
    for t in "${trees[@]}"; do git -C "$root" worktree remove --force "$t" 2> /dev/null || true; done
}
trap cleanup EXIT

# A reference commit, built in a worktree of its own. With ccache's base folder at the worktree,
# its units hit the cache the builds of other worktrees filled.
ref_names=()
for ref in "${refs[@]}"; do
    sha=$(git -C "$root" rev-parse --short "$ref^{commit}")
    tree="$work/ref.$sha"
    echo "building $ref ($sha) in $tree" >&2
    git -C "$root" worktree add --detach --quiet "$tree" "$sha"
    trees+=("$tree")
    { CCACHE_BASEDIR="$tree" cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=Release -DVAULTS_TESTS=OFF \
          -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache &&
      CCACHE_BASEDIR="$tree" cmake --build "$tree/build" --parallel 8; } > "$work/ref.$sha.build.log" 2>&1 ||
        { tail -20 "$work/ref.$sha.build.log" >&2; echo "building $ref failed: $work/ref.$sha.build.log" >&2; exit 1; }
    builds=("$tree/build" "${builds[@]}")
    ref_names=("ref $sha" "${ref_names[@]}")
done

# -noreset: a desktop session's other clients keep its X server up between two launches of the
# game; without them Xvfb would regenerate itself (keymaps and all) each time the game quit, and
# the next launch would wait tens of milliseconds for it before its first round trip.
Xvfb -displayfd 3 -screen 0 720x1280x24 -nolisten tcp -noreset 3> "$work/display" 2> /dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export SDL_AUDIODRIVER=dummy VAULTS_NOTIFY=record VAULTS_AD_GAME_ID=1234567 VAULTS_AD_TEST_MODE=1
unset VAULTS_RENDERER VAULTS_SOFTWARE_RENDER

# The subjects: every build with every renderer asked for, then Aisleriot.
names=() exes=() envs=() kinds=() dirs=()
for i in "${!builds[@]}"; do
    b=${builds[$i]}
    if [ "$i" -lt ${#ref_names[@]} ]; then n=${ref_names[$i]}; else n=$(basename "$(dirname "$b")")/$(basename "$b"); fi
    for renderer in "${renderers[@]}"; do
        names+=("$n${renderer/#default/}")
        [ "$renderer" = software ] && names[-1]="$n, software"
        exes+=("$b/vaults") kinds+=(vaults) dirs+=("$b")
        [ "$renderer" = software ] && envs+=("VAULTS_SOFTWARE_RENDER=1") || envs+=("")
    done
done
sol=$(command -v sol || ls /usr/games/sol 2> /dev/null || true)
sol_index=-1
if [ -n "$sol" ]; then
    sol_index=${#names[@]}
    names+=("aisleriot $(dpkg-query -W -f='${Version}' aisleriot 2> /dev/null)") exes+=("$sol") envs+=("") kinds+=(sol) dirs+=("")
fi
count=${#names[@]}

# put SUBJECT FIGURE VALUE: one sample of a figure.
put() { echo "$3" >> "$work/res/$1.$2"; }

# Resident MB of a process: VmRSS/RssAnon/RssFile, and VmHWM.
memory() {
    awk '/^VmRSS:/ { r = $2 } /^RssAnon:/ { a = $2 } /^RssFile:/ { f = $2 }
         END { printf "%.1f/%.1f/%.1f", r / 1024, a / 1024, f / 1024 }' "/proc/$1/status"
}
hwm() { awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

# CPU used so far: one "TID NS" line per live thread (schedstat, to the nanosecond), then
# "total TICKS" for the whole process (utime + stime, which keeps the time of ended threads).
cpu_snapshot() {
    local f tid run
    for f in /proc/"$1"/task/*/schedstat; do
        tid=${f%/schedstat} && tid=${tid##*/}
        read -r run _ < "$f" 2> /dev/null && echo "$tid $run"
    done
    sed 's/.*) //' "/proc/$1/stat" | awk '{ print "total", $12 + $13 }'
}
# The share of one core between two snapshots taken SECONDS apart, in %. A thread that ended in
# between takes its nanoseconds along, so then the whole process's ticks count instead.
cpu_share() {
    awk -v seconds="$3" -v hz="$(getconf CLK_TCK)" '
        FNR == 1 { file++ }
        $1 == "total" { total[file] = $2; next }
        file == 1 { before[$1] = $2 }
        file == 2 { after[$1] = $2 }
        END {
            for (t in before) if (!(t in after)) ended = 1
            for (t in after) ns += after[t] - before[t]
            if (ended) ns = (total[2] - total[1]) / hz * 1e9
            printf "%.2f", ns / seconds / 1e7
        }' "$1" "$2"
}

# launch SUBJECT OUT ARGS...: starts a subject in the background (pid in $pid), preloading the
# probe into ours (its files start with OUT), and times its first window into OUT.map.
launch() {
    local s=$1 out=$2 line=""
    shift 2
    rm -f "$out.map" "$out.first" "$out.frames" "$out.rss" "$out.log"
    "$work/map_watch" > "$out.map" 2> /dev/null &
    watch=$!
    for _ in $(seq 500); do read -r line 2> /dev/null < "$out.map" || true; [ "$line" = ready ] && break; sleep 0.01; done
    t0=$EPOCHREALTIME
    if [ "${kinds[$s]}" = sol ]; then
        HOME="$work/sol.home" NO_AT_BRIDGE=1 "$sol" > "$out.log" 2>&1 &
    else
        VAULTS_PROBE_OUT="$out" LD_PRELOAD="$work/probe.so" "${as[@]}" env ${envs[$s]} "${exes[$s]}" "$@" > "$out.log" 2>&1 &
    fi
    pid=$!
}
# window_ms OUT: waits for the first window of the last launch; milliseconds from its exec, or
# "-", into $ms (not in a subshell, which could not wait for the watcher).
window_ms() {
    local first="" t=""
    wait "$watch" 2> /dev/null || true
    { read -r first; read -r t; } 2> /dev/null < "$1.map" || true
    ms=-
    [ -z "$t" ] || ms=$(awk -v a="$t0" -v b="$t" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
}
stop() { kill -TERM "$pid" 2> /dev/null && wait "$pid" 2> /dev/null || true; }

# A later launch's data folder: the record a first launch made.
printf 'wait 5\nquit\n' > "$work/first.script"
prepare() { "$1" --headless --data "$2" --script "$work/first.script" > /dev/null 2>&1 || { echo "first launch of $1 failed" >&2; exit 1; }; }

# Xlib keeps no Compose cache for root, so as root the first frame is also timed as a player's
# account would see it: an unprivileged user (nobody) whose cache the first of its launches fills.
player=""
[ "$(id -u)" = 0 ] && id nobody > /dev/null 2>&1 && player=nobody
chmod 755 "$work" && chmod 644 "$work/probe.so"

# The scripted run, from the first build's simulator: the player's taps of two simulated matches,
# drawn from the one stream the game launched with the same seed plays its matches from.
seed=5
first=${builds[-1]}
"$first/vaults" simulate --matches 2 --seed $seed --one-stream --data "$work/sim" --transcript "$work/transcript.jsonl" > /dev/null
tool=$(find "$first" -name vaults-e2e -type f | head -1)
[ -n "$tool" ] || { echo "no vaults-e2e in $first (configure it with -DVAULTS_TESTS=ON)" >&2; exit 2; }
"$tool" script "$work/transcript.jsonl" "$work/match.full" "$work/shots" > /dev/null
# Home, the run stays 6 s in the menu in real time, so the peak holds the menu as it rests (what
# it reads off the main loop included) and not only its first fast-forwarded frames.
grep -v '^screenshot\|^log ' "$work/match.full" | sed 's/^quit$/wait-real 6\nquit/' > "$work/match.script"
grep -q '^wait-real 6$' "$work/match.script" || { echo "the scripted run does not end with quit" >&2; exit 1; }

# The packages, and each build's data folders.
for s in $(seq 0 $((count - 1))); do
    if [ "${kinds[$s]}" = sol ]; then
        deb=$(ls /var/cache/apt/archives/aisleriot_*.deb 2> /dev/null | head -1 || true)
        if [ -n "$deb" ]; then put $s deb "$(stat -c %s "$deb")"
        else put $s deb "$(apt-cache show "aisleriot=$(dpkg-query -W -f='${Version}' aisleriot)" 2> /dev/null | awk '/^Size:/ { print $2; exit }')"; fi
        put $s installed "$(dpkg-query -W -f='${Installed-Size}' aisleriot)"
        mkdir -p "$work/sol.home"
        continue
    fi
    d=$work/s$s
    mkdir -p "$d"
    prepare "${exes[$s]}" "$d/menu.data"
    prepare "${exes[$s]}" "$d/table.data"
    if [ -f "${dirs[$s]}/CPackConfig.cmake" ] && [ ! -e "$work/deb.${dirs[$s]//\//_}" ]; then
        (cd "$work" && cpack --config "${dirs[$s]}/CPackConfig.cmake" -B "$work/deb.${dirs[$s]//\//_}") > "$d/cpack.log" 2>&1 || true
    fi
    deb=$(ls "$work/deb.${dirs[$s]//\//_}"/*.deb 2> /dev/null | head -1 || true)
    if [ -n "$deb" ]; then put $s deb "$(stat -c %s "$deb")"; put $s installed "$(dpkg-deb -f "$deb" Installed-Size)"; fi
    "${exes[$s]}" --help | grep -q -- --frame-stats && echo yes > "$d/has-stats"
done

# One launch of each to its window before anything counts: it warms the disk cache, and the first
# GTK program on a display probes OpenGL for its visuals (mapping Mesa's 44 MB LLVM) and leaves the
# answer on the root window, as a desktop session has long done before a player starts a game.
as=()
for s in $(seq 0 $((count - 1))); do
    if [ "${kinds[$s]}" = sol ]; then launch "$s" "$work/s$s.warm"; else launch "$s" "$work/s$s.warm" --data "$work/s$s/menu.data"; fi
    window_ms "$work/s$s.warm"
    sleep 1
    stop
done

failures=0
for round in $(seq "$rounds"); do
    order=()
    for k in $(seq 0 $((count - 1))); do order+=($(((k + round - 1) % count))); done
    echo "round $round of $rounds" >&2
    as=()
    # At rest: the menu (Aisleriot's table), 6 s after its window maps, then 10 s of CPU.
    for s in "${order[@]}"; do
        out=$work/s$s.rest
        if [ "${kinds[$s]}" = sol ]; then launch "$s" "$out"; else launch "$s" "$out" --data "$work/s$s/menu.data"; fi
        window_ms "$out"
        put "$s" window "$ms"
        sleep 6
        put "$s" rest "$(memory $pid)"
        cpu_snapshot $pid > "$out.cpu0"
        a=$EPOCHREALTIME
        sleep 10
        cpu_snapshot $pid > "$out.cpu1"
        b=$EPOCHREALTIME
        put "$s" menu "$(cpu_share "$out.cpu0" "$out.cpu1" "$(awk -v a="$a" -v b="$b" 'BEGIN { print b - a }')")"
        [ "${kinds[$s]}" = sol ] && put "$s" peak "$(hwm $pid)" && cp "$work/res/$s.menu" "$work/res/$s.table"
        stop
    done
    # The match table waiting for the player, after the deal.
    for s in "${order[@]}"; do
        [ "${kinds[$s]}" = vaults ] || continue
        out=$work/s$s.table
        launch "$s" "$out" --data "$work/s$s/table.data" --scene "02 Match" --seed $seed
        window_ms "$out"
        sleep 15
        cpu_snapshot $pid > "$out.cpu0"
        a=$EPOCHREALTIME
        sleep 10
        cpu_snapshot $pid > "$out.cpu1"
        b=$EPOCHREALTIME
        put "$s" table "$(cpu_share "$out.cpu0" "$out.cpu1" "$(awk -v a="$a" -v b="$b" 'BEGIN { print b - a }')")"
        stop
    done
    # The scripted run: two matches from the table and the way home.
    for s in "${order[@]}"; do
        [ "${kinds[$s]}" = vaults ] || continue
        out=$work/s$s.run.$round
        rm -rf "$out.data" && mkdir -p "$out.data" && cp "$work/sim/score.dat" "$out.data/score.dat"
        stats=()
        [ -e "$work/s$s/has-stats" ] && stats=(--frame-stats "$out.stats.tsv")
        launch "$s" "$out" --scene "02 Match" --seed $seed --data "$out.data" --script "$work/match.script" "${stats[@]}"
        status=0
        wait $pid || status=$?
        kill "$watch" 2> /dev/null || true
        if [ "$status" -ne 0 ] || [ ! -s "$out.rss" ]; then
            echo "the scripted run of ${names[$s]} failed (exit $status): $out.log" >&2
            grep '^error' "$out.log" | head -5 >&2 || true
            failures=$((failures + 1))
            continue
        fi
        put "$s" peak "$(awk '{ printf "%.1f", $1 / 1024 }' "$out.rss")"
        # the frames of those last 6 s are paced at 60 Hz, sleep and all: they are left out
        awk '{ v[NR] = $1 } END { n = NR; for (s = 0; n > 0 && s + v[n] <= 6020; n--) s += v[n]; for (i = 1; i <= n; i++) print v[i] }' \
            "$out.frames" | sort -n > "$out.frames.played"
        put "$s" p99 "$(awk '{ v[NR] = $1 } END { printf "%.2f", v[int(NR * 0.99 + 0.999)] }' "$out.frames.played")"
        put "$s" worst "$(awk 'END { printf "%.2f", $1 }' "$out.frames.played")"
    done
    # Launches to the first window and the first frame: two a round (the first round's first
    # launch only warms the disk cache), as root and as the unprivileged user.
    for who in self $player; do
        for s in "${order[@]}"; do
            [ "$who" = self ] || [ "${kinds[$s]}" = vaults ] || continue
            data=$work/s$s/menu.data out=$work/s$s.first as=()
            if [ "$who" != self ]; then
                data=$work/s$s/player out=$data/probe/first
                as=(setpriv --reuid="$who" --regid="$(id -g "$who")" --clear-groups env HOME="$data/home")
                if [ ! -d "$data" ]; then mkdir -p "$data/home" "$data/probe" && chown -R "$who" "$data"; fi
            fi
            for i in 0 1 2; do
                [ "$i" -gt 0 ] || [ "$round" -eq 1 ] || continue
                if [ "${kinds[$s]}" = sol ]; then launch "$s" "$out"; else launch "$s" "$out" --data "$data"; fi
                window_ms "$out"
                if [ "${kinds[$s]}" = vaults ]; then
                    for _ in $(seq 400); do [ -s "$out.first" ] && break; sleep 0.01; done
                fi
                stop
                [ "$i" -gt 0 ] || continue
                if [ "$who" = self ]; then put "$s" window "$ms"; fi
                if [ -s "$out.first" ]; then
                    f=$(awk -v a="$t0" '{ printf "%.1f", ($1 - a) * 1000 }' "$out.first")
                    [ "$who" = self ] && put "$s" frame "$f" || put "$s" frame_user "$f"
                fi
            done
        done
    done
    as=()
done

# The median of a figure's samples and their range: SUBJECT FIGURE (the part before the first /
# of a sample is what counts; "a/b/c" samples keep the parts of the median sample).
figure() {
    local f="$work/res/$1.$2"
    [ -s "$f" ] || { echo -; return; }
    awk '$0 != "-"' "$f" | sort -t/ -k1,1n | awk -F/ '{ v[NR] = $0; k[NR] = $1 }
        END { if (NR == 0) { printf "-"; exit }
              m = v[int((NR + 1) / 2)]
              if (NR > 1 && k[1] != k[NR]) printf "%s (%s-%s)", m, k[1], k[NR]; else printf "%s", m }'
}
lead() { local v="${1%% *}"; echo "${v%%/*}"; }
ratio() { awk -v a="$(lead "$1")" -v b="$(lead "$2")" 'BEGIN { if (a != "-" && b + 0 > 0) printf "%.2f", a / b; else printf "-" }'; }

rows=(deb "package (.deb bytes)" installed "installed size (KiB)" rest "RSS at rest in the menu, 6 s (MB: VmRSS/anon/file)"
      peak "peak RSS, scripted match and home (MB, VmHWM)" window "first window after exec (ms)"
      frame "first frame after exec (ms)" frame_user "first frame as ${player:-self} (ms)"
      menu "menu at rest, 10 s (% of a core)" table "table at rest, 10 s (% of a core)"
      p99 "p99 frame, scripted run (ms)" worst "worst frame, scripted run (ms)")
[ -n "$player" ] || rows=("${rows[@]:0:12}" "${rows[@]:14}")
header="| figure |"
rule="|---|"
for s in $(seq 0 $((count - 1))); do header+=" ${names[$s]} |"; rule+="---|"; done
if [ "$sol_index" -ge 0 ]; then
    for s in $(seq 0 $((count - 1))); do [ "$s" -eq "$sol_index" ] || { header+=" ${names[$s]} / aisleriot |"; rule+="---|"; }; done
fi
echo "$header"
echo "$rule"
for ((r = 0; r < ${#rows[@]}; r += 2)); do
    key=${rows[$r]} row="| ${rows[$r + 1]} |"
    for s in $(seq 0 $((count - 1))); do row+=" $(figure "$s" "$key") |"; done
    if [ "$sol_index" -ge 0 ]; then
        theirs=$(figure "$sol_index" "$key")
        # the first frame has no counterpart there; its first window stands for it
        case $key in frame | frame_user) theirs=$(figure "$sol_index" window) ;; esac
        for s in $(seq 0 $((count - 1))); do
            [ "$s" -eq "$sol_index" ] || row+=" $(ratio "$(figure "$s" "$key")" "$theirs") |"
        done
    fi
    echo "$row"
done
[ "$sol_index" -ge 0 ] || echo "aisleriot is not installed (apt-get install aisleriot): no yardstick"
echo "medians of $rounds rounds (their range). Aisleriot's table is its CPU at rest (0.00: no ratio), its peak its VmHWM"
echo "after 16 s at rest, and its first window stands beside our first frame"
echo "logs, frame times and --frame-stats files: $work"
[ "$failures" -eq 0 ] || { echo "$failures scripted runs failed: their peak and frames are missing" >&2; exit 1; }
