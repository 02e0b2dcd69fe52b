#!/usr/bin/env bash
# How to play in the real window under Xvfb, in the 1080 × 1920 portrait table and in a
# landscape desktop window that letterboxes it: every page is a real, distinct picture.
set -euo pipefail
vaults=$1 tool=$2 here=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
sizes="1080x1920 1280x720"
play() {
  local size=$1 display=$2 w=${1%x*} h=${1#*x} dir="$work/$1"
  mkdir -p "$dir"
  sed "s|SHOTS|$dir|g" "$here/how_to_play.script" > "$dir/run.script"
  local status=0
  VAULTS_SOFTWARE_RENDER=1 SDL_AUDIODRIVER=dummy VAULTS_NOTIFY=record VAULTS_AD_GAME_ID=1234567 VAULTS_AD_TEST_MODE=1 \
    xvfb-run -a -n "$display" -s "-screen 0 ${w}x${h}x24" \
    "$vaults" --data "$dir/data" --window "$size" --clock "1/31/2027 11:00:00 AM" --script "$dir/run.script" > "$dir/run.txt" 2>&1 || status=$?
  echo "$status" > "$dir/status"
}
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
  shots=("$dir"/page1.png "$dir"/page2.png "$dir"/page3.png "$dir"/page4.png "$dir"/page5.png "$dir"/closed.png)
  "$tool" shots "${shots[@]}" || failed=1
  for shot in "${shots[@]}"; do "$tool" bars "$shot" "$w" "$h" || failed=1; done
  if grep -q '^error: ' "$dir/log.txt"; then
    echo "$size: errors in the game's log:"; grep '^error: ' "$dir/log.txt" | head; failed=1
  fi
  # The double tap opened the window once; the close shook the menu.
  ignored=$(grep -c 'How to play is already open; the press is ignored' "$dir/log.txt" || true)
  [ "$ignored" -eq 1 ] || { echo "$size: the second tap was ignored $ignored times, not once"; failed=1; }
  grep -q 'Decreasing shake' "$dir/log.txt" || { echo "$size: closing How to play did not shake the menu"; failed=1; }
done
[ "$failed" -eq 0 ] && echo "how to play passed"
exit "$failed"
