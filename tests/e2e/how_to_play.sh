#!/usr/bin/env bash
# How to play in the real window under Xvfb, in the 1080 × 1920 portrait table and in a
# landscape desktop window that letterboxes it: every page is a real, distinct picture.
set -euo pipefail
vaults=$1 tool=$2 here=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
source "$here/windows.sh"
sizes="1080x1920 1280x720"
play_in_windows how_to_play.script $sizes
failed=0
for size in $sizes; do
  w=${size%x*} h=${size#*x} dir="$work/$size"
  script_ran "$size" || { failed=1; continue; }
  shots=("$dir"/page1.png "$dir"/page2.png "$dir"/page3.png "$dir"/page4.png "$dir"/page5.png "$dir"/closed.png)
  "$tool" shots "${shots[@]}" || failed=1
  for shot in "${shots[@]}"; do "$tool" bars "$shot" "$w" "$h" || failed=1; done
  log_clean "$size" || failed=1
  # The double tap opened the window once; the close shook the menu.
  ignored=$(grep -c 'How to play is already open; the press is ignored' "$dir/log.txt" || true)
  [ "$ignored" -eq 1 ] || { echo "$size: the second tap was ignored $ignored times, not once"; failed=1; }
  grep -q 'Decreasing shake' "$dir/log.txt" || { echo "$size: closing How to play did not shake the menu"; failed=1; }
done
[ "$failed" -eq 0 ] && echo "how to play passed"
exit "$failed"
