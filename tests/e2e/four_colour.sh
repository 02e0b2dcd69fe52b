#!/usr/bin/env bash
# The four-colour deck chosen in the settings of the real window (under Xvfb) and seen at the table:
# the same seeded run with each deck, shot at the same moments.
set -euo pipefail
vaults=$1 tool=$2 here=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
play() {  # DECK TOGGLE STATE
  local dir="$work/$1" status=0
  mkdir -p "$dir"
  sed -e "s|SHOTS|$dir|g" -e "s|^TOGGLE$|$2|" -e "s|STATE$|$3|" "$here/four_colour.script" > "$dir/run.script"
  VAULTS_SOFTWARE_RENDER=1 SDL_AUDIODRIVER=dummy VAULTS_NOTIFY=record VAULTS_AD_GAME_ID=1234567 VAULTS_AD_TEST_MODE=1 \
    xvfb-run -a -n $((200 + RANDOM % 600)) -s "-screen 0 720x1280x24" \
    "$vaults" --data "$dir/data" --seed 2 --clock "1/31/2027 11:00:00 AM" --script "$dir/run.script" > "$dir/run.txt" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$1: the script failed (exit $status):"; grep -E '^error|script:' "$dir/run.txt" | head -20; exit 1
  fi
  if grep -q '^error: ' "$dir/log.txt"; then
    echo "$1: errors in the game's log:"; grep '^error: ' "$dir/log.txt" | head; exit 1
  fi
}
play classic "frames 1" OFF
play four "tap FourColourToggle" ON
"$tool" shots "$work/four/settings.png" "$work/four/table.png" "$work/four/played.png"

"$tool" inks "$work/classic/table.png" "$work/four/table.png"
"$tool" inks "$work/classic/played.png" "$work/four/played.png"
echo "four-colour deck passed"
