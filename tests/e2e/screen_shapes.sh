#!/usr/bin/env bash
# The game in windows of four shapes (a 9:16 phone, a 20:9 phone, a tablet, a landscape
# desktop) under Xvfb: the whole table shows, the bars are felt and every press lands.
set -euo pipefail
vaults=$1 tool=$2 here=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
sizes="720x1280 1080x2400 1600x2560 1280x720"
play() {
  local size=$1 display=$2 w=${1%x*} h=${1#*x} dir="$work/$1"
  mkdir -p "$dir"
  sed "s|SHOTS|$dir|g" "$here/screen_shapes.script" > "$dir/run.script"
  local status=0
  VAULTS_SOFTWARE_RENDER=1 SDL_AUDIODRIVER=dummy VAULTS_NOTIFY=record VAULTS_AD_GAME_ID=1234567 VAULTS_AD_TEST_MODE=1 \
    xvfb-run -a -n "$display" -s "-screen 0 ${w}x${h}x24" \
    "$vaults" --data "$dir/data" --window "$size" --clock "1/31/2027 11:00:00 AM" --script "$dir/run.script" > "$dir/run.txt" 2>&1 || status=$?
  echo "$status" > "$dir/status"
}
# The large windows draw slowly in software: the four shapes run side by side, each looking for
# a free X display from a number of its own.
display=$((200 + RANDOM % 400))
for size in $sizes; do
  play "$size" "$display" &
  display=$((display + 25))
done
wait
failed=0
for size in $sizes; do
  w=${size%x*} h=${size#*x} dir="$work/$size"
  status=$(cat "$dir/status")
  if [ "$status" -ne 0 ]; then
    echo "$size: the script failed (exit $status):"; grep -E '^error|script:' "$dir/run.txt" | head -20; failed=1; continue
  fi
  for shot in menu match pause; do "$tool" bars "$dir/$shot.png" "$w" "$h" || failed=1; done
  "$tool" shots "$dir/menu.png" "$dir/match.png" "$dir/pause.png" || failed=1
  if grep -q '^error: ' "$dir/log.txt"; then
    echo "$size: errors in the game's log:"; grep '^error: ' "$dir/log.txt" | head; failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "every window shape passed"
exit "$failed"
