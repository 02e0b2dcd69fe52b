#!/usr/bin/env bash
# The game in windows of four shapes (a 9:16 phone, a 20:9 phone, a tablet, a landscape
# desktop) under Xvfb: the whole table shows, the bars are felt and every press lands.
set -euo pipefail
vaults=$1 tool=$2 here=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
source "$here/windows.sh"
sizes="720x1280 1080x2400 1600x2560 1280x720"
play_in_windows screen_shapes.script $sizes
failed=0
for size in $sizes; do
  w=${size%x*} h=${size#*x} dir="$work/$size"
  script_ran "$size" || { failed=1; continue; }
  for shot in menu match pause; do "$tool" bars "$dir/$shot.png" "$w" "$h" || failed=1; done
  "$tool" shots "$dir/menu.png" "$dir/match.png" "$dir/pause.png" || failed=1
  log_clean "$size" || failed=1
done
[ "$failed" -eq 0 ] && echo "every window shape passed"
exit "$failed"
