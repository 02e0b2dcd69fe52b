#!/usr/bin/env bash
# The keyboard alone under Xvfb, in a portrait and a landscape window: from a fresh install
# through every menu window, two whole matches and home (keyboard.script).
set -euo pipefail
vaults=$1 tool=$2 here=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
source "$here/windows.sh"
# A press of 1 every 0.4 s for 150 s of game time outlasts any match.
plays=$(for _ in $(seq 375); do printf 'key 1\\nwait 0.4\\n'; done)
sed "s|^PLAY WITH 1\$|$plays|" "$here/keyboard.script" > "$work/keyboard.script"
here=$work
sizes="720x1280 1280x720"
play_in_windows keyboard.script $sizes
failed=0
for size in $sizes; do
  dir="$work/$size"
  script_ran "$size" || { failed=1; continue; }
  # end2 and home are the end screen and the menu again: only their focus differs, which the script checks
  "$tool" shots "$dir"/{menu,settings,profile,name,avatars,ranking,chest,howto,reward,bet,match,pause,end,match2}.png || failed=1
  log_clean "$size" || failed=1
done
[ "$failed" -eq 0 ] && echo "the keyboard alone played it all"
exit "$failed"
