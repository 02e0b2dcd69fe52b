#!/usr/bin/env bash
# With no sound card the window opens as quietly as ever: the terminal holds the one line that says
# where the log is, and the log tells once that the sound goes to the dummy driver.
set -euo pipefail
vaults=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "no sound: $*"; exit 1; }
log="$work/data/vaults.log"
# ALSA is asked for a card no machine has, so the search fails here too where a card is present.
(cd "$work" && exec env -u VAULTS_DATA -u VAULTS_SETTINGS SDL_AUDIODRIVER=alsa AUDIODEV=hw:CARD=VaultsNoSuchCard \
   VAULTS_SOFTWARE_RENDER=1 VAULTS_NOTIFY=record xvfb-run -a -n $((200 + RANDOM % 600)) -s "-screen 0 1280x1024x24" \
   sh -c 'echo $$ > "$0/game.pid"; exec "$1" --data "$0/data"' "$work" "$vaults") > "$work/terminal.txt" 2>&1 &
runner=$!
# The search for a device is over once the log tells its outcome; the game is closed then.
told=0
for ((w = 0; w < 1200; w++)); do
  told=$(grep -c -e 'No sound device' -e 'Sound could not be opened' "$log" 2> /dev/null || true)
  told=${told:-0}
  [ "$told" -gt 0 ] && break
  kill -0 "$runner" 2> /dev/null || break
  sleep 0.1
done
[ -s "$work/game.pid" ] && kill -TERM "$(cat "$work/game.pid")" 2> /dev/null || true
wait "$runner" || true
[ "$told" -gt 0 ] || { cat "$work/terminal.txt"; fail "the log never told how the sound was opened"; }
expected="Vaults log: $log (--verbose prints it here too)"
[ "$(cat "$work/terminal.txt")" = "$expected" ] || { cat "$work/terminal.txt"; fail "the terminal shows more than where the log is"; }
fallback=$(grep -c 'No sound device (.*): playing to the dummy audio driver' "$log" || true)
[ "$fallback" -eq 1 ] || { grep -i -e sound -e alsa "$log" || true; fail "the log tells the fallback $fallback times, not once"; }
