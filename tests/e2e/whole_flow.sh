#!/usr/bin/env bash
# The whole flow (menu, bet, a match to its end, the end screen, home) in a landscape window of
# two sizes and a portrait one, side by side under Xvfb: each laid out for its shape, nothing
# beside the table but felt, and a log without errors.
set -euo pipefail
vaults=$1 tool=$2 here=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
source "$here/windows.sh"
sizes="1280x720 1920x1080 720x1280"
play_in_windows whole_flow.script $sizes
failed=0
for size in $sizes; do
  w=${size%x*} h=${size#*x} dir="$work/$size"
  script_ran "$size" || { failed=1; continue; }
  for shot in menu bet match pause mid end home; do "$tool" bars "$dir/$shot.png" "$w" "$h" || failed=1; done
  grep -q "Table arrangement: landscape" "$dir/log.txt" && wide=1 || wide=0
  if [ "$wide" -ne $((w > h)) ]; then echo "$size: laid out in the wrong arrangement"; failed=1; fi
  log_clean "$size" || failed=1
done
[ "$failed" -eq 0 ] && echo "the whole flow played in every window"
exit "$failed"
