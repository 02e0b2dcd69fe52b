#!/usr/bin/env bash
# Two whole matches played with the mouse in the real window (software renderer, under Xvfb): the
# player's taps come from simulated matches of the same seed. The first ends on the
# end screen and is replayed; the second goes home to the menu.
set -euo pipefail
vaults=$1 tool=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
seed=5
"$vaults" simulate --matches 2 --seed "$seed" --one-stream --data "$work/sim" --transcript "$work/transcript.jsonl" > "$work/sim.txt"
"$tool" script "$work/transcript.jsonl" "$work/match.script" "$work"
# A player who has launched the game before: the score history exists.
mkdir -p "$work/data" && cp "$work/sim/score.dat" "$work/data/score.dat"
status=0
VAULTS_SOFTWARE_RENDER=1 SDL_AUDIODRIVER=dummy VAULTS_NOTIFY=record VAULTS_AD_GAME_ID=1234567 VAULTS_AD_TEST_MODE=1 \
  xvfb-run -a -n $((200 + RANDOM % 600)) -s "-screen 0 720x1280x24" \
  "$vaults" --scene "02 Match" --seed "$seed" --data "$work/data" --script "$work/match.script" > "$work/run.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "the scripted match failed (exit $status):"; grep -E '^error|script:' "$work/run.txt" | head -20; exit 1
fi
"$tool" shots "$work/deal.png" "$work/mid.png" "$work/end.png" "$work/home.png"
if grep -q '^error: ' "$work/log.txt"; then
  echo "errors in the game's log:"; grep '^error: ' "$work/log.txt" | head; exit 1
fi
echo "whole match played: $(grep -c tap-card "$work/match.script") taps; $(tail -n +1 "$work/sim.txt" | head -4 | tr '\n' ' ')"
