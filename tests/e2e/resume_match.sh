#!/usr/bin/env bash
# The game is killed (SIGKILL, as a phone kills an app) mid-match in the real window and
# launched again: the splash leads straight back to the same table, and the rest of the
# match, tapped as before, ends with the same result.
set -euo pipefail
vaults=$1 tool=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
fail() { echo "resume: $*"; exit 1; }
seed=5 kill_after=6
"$vaults" simulate --matches 1 --seed "$seed" --one-stream --data "$work/sim" --transcript "$work/transcript.jsonl" > "$work/sim.txt"
"$tool" script "$work/transcript.jsonl" "$work/full.script" "$work"
# Up to the player's seventh turn, shown and waiting for the tap: the kill comes there.
turn=$(grep -n '^wait-label TurnLabel 60 YOUR TURN$' "$work/full.script" | sed -n "$((kill_after + 1))p" | cut -d: -f1)
[ -n "$turn" ] || fail "the simulated match has fewer than $((kill_after + 1)) player turns"
{ head -n "$((turn - 1))" "$work/full.script"
  echo "wait-label TurnLabel 60 YOUR TURN"
  echo "wait 2"  # past the undo window (1.515 s at least): both shots show it closed
  echo "screenshot $work/before.png"
  # Held at the table on the wall clock: a fast-forwarded wait could end, and the game quit, before the kill.
  echo "wait-real 600"; } > "$work/killed.script"
# The relaunch: no scene, no seed; the splash must find the match by itself.
{ echo "wait 0.5"
  echo "screenshot $work/splash.png"
  echo "wait-label TurnLabel 20 YOUR TURN"
  echo "wait 2"  # past the undo window (1.515 s at least): both shots show it closed
  echo "screenshot $work/after.png"
  tail -n "+$turn" "$work/full.script" | sed '/^tap ReplayButton$/,$d; /^tap HomeButton$/,$d'
  echo "log $work/log.txt"
  echo "quit"; } > "$work/resumed.script"
mkdir -p "$work/data" && cp "$work/sim/score.dat" "$work/data/score.dat"
env=(env VAULTS_SOFTWARE_RENDER=1 SDL_AUDIODRIVER=dummy VAULTS_NOTIFY=record VAULTS_AD_GAME_ID=1234567 VAULTS_AD_TEST_MODE=1)

# First launch, straight into the match; its own shell writes its id, so only it is killed. Each save
# is on disk before the next frame, so the table shot is the table saved, however slow the disk.
"${env[@]}" VAULTS_SYNC_WRITES=1 xvfb-run -a -n $((200 + RANDOM % 600)) -s "-screen 0 720x1280x24" bash -c 'echo $$ > "$0/game.pid"; exec "$@"' "$work" \
  "$vaults" --scene "02 Match" --seed "$seed" --data "$work/data" --script "$work/killed.script" > "$work/killed.txt" 2>&1 &
runner=$!
# The shot is whole once its last chunk is written.
shot_done() { tail -c 12 "$work/before.png" 2>/dev/null | grep -qa IEND; }
for _ in $(seq 1 600); do shot_done && break; kill -0 "$runner" 2>/dev/null || break; sleep 0.2; done
shot_done || { tail -20 "$work/killed.txt"; fail "the match never reached the player's turn $((kill_after + 1))"; }
kill -9 "$(cat "$work/game.pid")"
wait "$runner" || true
[ -s "$work/data/match.dat" ] || fail "no saved match after the kill"
head -3 "$work/data/match.dat"

status=0
"${env[@]}" xvfb-run -a -n $((200 + RANDOM % 600)) -s "-screen 0 720x1280x24" \
  "$vaults" --data "$work/data" --script "$work/resumed.script" > "$work/resumed.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "the resumed match failed (exit $status):"; grep -E '^error|script:' "$work/resumed.txt" | head -20; exit 1
fi
grep -q 'the splash leads back to it' "$work/log.txt" || fail "the splash did not lead back to the match"
"$tool" same "$work/before.png" "$work/after.png" 2
[ ! -e "$work/data/match.dat" ] || fail "the finished match left its save"
if grep -q '^error: ' "$work/log.txt"; then
  echo "errors in the game's log:"; grep '^error: ' "$work/log.txt" | head; exit 1
fi
echo "resumed after $kill_after player moves and played to the end: $(grep -m1 '^expect-label Result' "$work/resumed.script")"
