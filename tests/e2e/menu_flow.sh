#!/usr/bin/env bash
# From a fresh install to a match and back, in the real window under Xvfb.
set -euo pipefail
vaults=$1 tool=$2 here=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
sed "s|SHOTS|$work|g" "$here/menu_flow.script" > "$work/menu.script"
status=0
VAULTS_SOFTWARE_RENDER=1 SDL_AUDIODRIVER=dummy VAULTS_NOTIFY=record VAULTS_AD_GAME_ID=1234567 VAULTS_AD_TEST_MODE=1 \
  xvfb-run -a -n $((200 + RANDOM % 600)) -s "-screen 0 720x1280x24" \
  "$vaults" --data "$work/data" --clock "1/31/2027 11:00:00 AM" --script "$work/menu.script" > "$work/run.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "the menu script failed (exit $status):"; grep -E '^error|script:' "$work/run.txt" | head -20; exit 1
fi
"$tool" shots "$work/splash.png" "$work/menu.png" "$work/video.png" "$work/bet.png" "$work/match.png"
if grep -q '^error: ' "$work/log.txt"; then
  echo "errors in the game's log:"; grep '^error: ' "$work/log.txt" | head; exit 1
fi
echo "menu flow passed"
