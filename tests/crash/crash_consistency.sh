#!/usr/bin/env bash
# Kills the game at every durable write (each fsync, fdatasync and rename, one at a time) of one
# event after another, starts it again and checks that the data folder shows the event wholly or
# not at all: the record (everything but the ad ladder's step, which each start resets), the
# data files with the match in progress, and no temporary file left.
#   crash_consistency.sh VAULTS SCRIPTS_DIR WORK_DIR
set -euo pipefail
vaults=$1 scripts=$2
# A folder of this run's own: a second run from the same build tree wiping it mid-run left
# folders missing and a store deleted under its reader ("attempt to write a readonly database").
mkdir -p "$3" && work=$(mktemp -d "$3/run.XXXXXX")
trap 'rc=$?; [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ] || rm -rf "$work"' EXIT  # kept for a look when the run fails
cd "$work"
if ! strace -f -qq -o /dev/null true 2> strace-probe.txt; then
    echo "strace cannot trace here ($(head -1 strace-probe.txt)); skipped"
    exit 77
fi
# One thread writes, in order, so the n-th call of a kind is the same write in every run; the
# threaded writer is run too, for the events that write files.
export VAULTS_SYNC_WRITES=1 VAULTS_AD_GAME_ID=1234567 VAULTS_AD_TEST_MODE=1 VAULTS_NOTIFY=record SDL_AUDIODRIVER=dummy
clock="3/7/2021 11:00:00 AM"
kinds=(fsync fdatasync rename)
failures=0

game() {  # DIR SCENE SCRIPT [SEED]
    "$vaults" --headless --data "$1" --scene "$2" --script "$scripts/$3" --seed "${4:-3}" --clock "$clock"
}

# The folder as the next start sees it, once that start has finished what a kill cut short.
state() {
    game "$1" "03 End" restart.script > "$1.restart.log" 2>&1 || true
    sqlite3 "file:$1/prefs.db?mode=ro" "SELECT key, type, ival, fval, sval FROM prefs WHERE key <> 'ad_flag' ORDER BY key"
    for f in score.dat global.dat avt.dat game.dat; do
        if [ -e "$1/$f" ]; then echo "$f: $(od -An -c "$1/$f" | tr -s ' \n' ' ')"; else echo "$f: absent"; fi
    done
    # The saves of one match between its moves are that match in progress: shown as kept, with its stake.
    if [ ! -e "$1/match.dat" ]; then
        echo "match.dat: absent"
    elif tail -n 1 "$1/match.dat" | grep -q '^sum '; then
        echo "match.dat: a match in progress, $(grep -m 1 '^stake ' "$1/match.dat")"
    else
        echo "match.dat: $(od -An -c "$1/match.dat" | tr -s ' \n' ' ')"
    fi
}

temporaries() { find "$1" -maxdepth 1 \( -name '*.tmp-*' -o -name '.write-probe-*' \) -printf '%f '; }

# event NAME BASE_DIR AFTER_DIR COMMAND...: COMMAND is run with the folder as its last argument.
event() {
    local name=$1 base=$2 after=$3; shift 3
    rm -rf "$after" && cp -a "$base" "$after"
    strace -f -qq -o "$after.trace" -e trace=fsync,fdatasync,rename,renameat,renameat2 "$@" "$after" > "$after.log" 2>&1
    local before_state after_state
    before_state=$(cp -a "$base" "$base.probe" && state "$base.probe"; rm -rf "$base.probe")
    after_state=$(state "$after")
    if [ "$before_state" = "$after_state" ]; then
        echo "FAIL $name: the event changed nothing; the run is not what it should be (see $after.log)"; failures=$((failures + 1)); return
    fi
    local kills=0 sawBefore=0 sawAfter=0 detail=""
    for kind in "${kinds[@]}"; do
        local n
        # strace counts each thread's calls on their own: the busiest thread sets how many kills.
        n=$(grep -E "^[0-9]+ +$kind\(" "$after.trace" | awk '{print $1}' | sort | uniq -c | sort -nr | awk 'NR == 1 {print $1}' || true)
        n=${n:-0}
        detail+=" $kind $n"
        for ((k = 1; k <= n; k++)); do
            local dir="$name.$kind.$k"
            rm -rf "$dir" && cp -a "$base" "$dir"
            # In the background, so the shell does not announce every kill.
            strace -f -qq -o /dev/null -e trace="$kind" -e inject="$kind":signal=SIGKILL:when="$k" "$@" "$dir" > "$dir.log" 2>&1 &
            wait $! 2>/dev/null || true
            kills=$((kills + 1))
            local s left
            s=$(state "$dir")
            left=$(temporaries "$dir")
            if [ -n "$left" ]; then
                echo "FAIL $name, killed at $kind #$k: temporaries left after the next start: $left"; failures=$((failures + 1))
            fi
            if [ "$s" = "$before_state" ]; then
                sawBefore=$((sawBefore + 1))
            elif [ "$s" = "$after_state" ]; then
                sawAfter=$((sawAfter + 1))
            else
                echo "FAIL $name, killed at $kind #$k: the folder is neither before nor after the event:"
                diff <(echo "$before_state") <(echo "$s") | sed 's/^/    before→killed /' | head -20 || true
                diff <(echo "$after_state") <(echo "$s") | sed 's/^/    after→killed  /' | head -20 || true
                failures=$((failures + 1))
            fi
            rm -rf "$dir" "$dir.log" "$dir.restart.log"
        done
    done
    echo "$name: $kills kills ($detail ): $sawBefore before, $sawAfter after"
}

mkdir -p empty
event "first run" empty first "$vaults" --headless --scene "00 Splash" --script "$scripts/first_run.script" --seed 3 --clock "$clock" --data
event "stake" first staked "$vaults" --headless --scene "01 Start" --script "$scripts/stake.script" --seed 3 --clock "$clock" --data
# With the best already published, a new best must take "posted" back to 0 with the rest.
cp -a staked posted
sqlite3 posted/prefs.db "UPDATE prefs SET ival = 1 WHERE key = 'posted'"
# Most of the match already played, its save at a late move: killed at its 45th file replace, so
# the match end's run has only its last moves, each saved, before the end.
cp -a posted late
strace -f -qq -o /dev/null -e trace=rename -e inject=rename:signal=SIGKILL:when=45 "$vaults" simulate --matches 1 --seed 5 --data late > late.log 2>&1 &
wait $! 2>/dev/null || true
grep -q '^phase play' late/match.dat || { echo "FAIL: no match in progress to end"; exit 1; }
event "match end" late ended "$vaults" simulate --matches 1 --seed 5 --data
event "replay" ended replayed "$vaults" --headless --scene "03 End" --script "$scripts/replay.script" --seed 3 --clock "$clock" --data
event "restart" staked restarted "$vaults" --headless --scene "02 Match" --script "$scripts/restart_match.script" --seed 3 --clock "$clock" --data
event "exit" staked exited "$vaults" --headless --scene "02 Match" --script "$scripts/exit_match.script" --seed 3 --clock "$clock" --data
event "undo" staked undone "$vaults" --headless --scene "02 Match" --script "$scripts/undo.script" --seed 2 --clock "$clock" --data
# A launch finds a save it cannot read: set aside, and the stake back in the same event.
cp -a staked damaged && printf 'VAULTS MATCH 1\nphase pl' > damaged/match.dat
event "damaged save" damaged returned "$vaults" --headless --scene "00 Splash" --script "$scripts/first_run.script" --seed 3 --clock "$clock" --data
event "chest" first collected "$vaults" --headless --scene "01 Start" --script "$scripts/chest.script" --seed 3 --clock "$clock" --data
event "options" first optioned "$vaults" --headless --scene "01 Start" --script "$scripts/options.script" --seed 3 --clock "$clock" --data
event "reward" first rewarded "$vaults" --headless --scene "01 Start" --script "$scripts/reward.script" --seed 3 --clock "$clock" --data
cp -a first shop && game shop "01 Start" visit_shop.script > shop.log 2>&1
event "purchase" shop bought "$vaults" --headless --scene "01 Start" --script "$scripts/purchase.script" --seed 3 --clock "$clock" --data
threaded=(env -u VAULTS_SYNC_WRITES "$vaults")
event "first run, threaded writer" empty first.threaded "${threaded[@]}" --headless --scene "00 Splash" --script "$scripts/first_run.script" --seed 3 --clock "$clock" --data
event "match end, threaded writer" late ended.threaded "${threaded[@]}" simulate --matches 1 --seed 5 --data
event "purchase, threaded writer" shop bought.threaded "${threaded[@]}" --headless --scene "01 Start" --script "$scripts/purchase.script" --seed 3 --clock "$clock" --data
if [ "$failures" -ne 0 ]; then
    echo "$failures kill(s) left the data folder half-way"
    exit 1
fi
echo "every kill left each event whole or absent"
