#!/usr/bin/env bash
# scripts/online with three players in windows on a bare X server: the windows stand side by side
# on the screen, none over another. Stopped from outside once all three are up.
set -euo pipefail
root=$1 build=$2
if [ "${3:-}" != --inside ]; then
  mkdir -p "$3" && work=$(mktemp -d "$3/run.XXXXXX")
  # A display from a number of our own: xvfb-run -a alone hands two runs that start together the same one.
  xvfb-run -a -n $((200 + RANDOM % 600)) -s "-screen 0 1600x1000x24" bash "$0" "$root" "$build" --inside "$work"
  status=$?
  [ "$status" -ne 0 ] || rm -rf "$work"  # kept for a look when the run fails
  exit "$status"
fi
work=$4
fail() { echo "online windows: $*"; exit 1; }
SDL_AUDIODRIVER=dummy VAULTS_SOFTWARE_RENDER=1 VAULTS_BUILD="$build" bash "$root/scripts/online" --dir "$work/online" --players 3 \
  > "$work/terminal.txt" 2>&1 &
online=$!
trap 'kill -TERM "$online" 2> /dev/null || true; wait "$online" 2> /dev/null || true' EXIT
started=$SECONDS
until [ "$(xdotool search --classname org.vaults.vaults 2> /dev/null | wc -l)" -ge 3 ]; do
  kill -0 "$online" 2> /dev/null || { cat "$work/terminal.txt"; fail "scripts/online ended before its windows opened"; }
  [ $((SECONDS - started)) -lt 240 ] || { cat "$work/terminal.txt"; fail "three windows did not open"; }
  sleep 0.2
done
# Each window as x0 y0 x1 y1; every pair apart, each on the screen.
boxes=$(for wid in $(xdotool search --classname org.vaults.vaults); do
  xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
                              END {print x, y, x + w, y + h}'
done)
echo "$boxes" > "$work/boxes.txt"
awk '{ x0[NR]=$1; y0[NR]=$2; x1[NR]=$3; y1[NR]=$4 }
     END { bad = 0
           for (i = 1; i <= NR; ++i) {
             if (x0[i] < 0 || y0[i] < 0 || x1[i] > 1600 || y1[i] > 1000) { print "window " i " leaves the screen"; bad = 1 }
             for (j = i + 1; j <= NR; ++j)
               if (x0[i] < x1[j] && x0[j] < x1[i] && y0[i] < y1[j] && y0[j] < y1[i]) { print "windows " i " and " j " overlap"; bad = 1 } }
           exit bad }' "$work/boxes.txt" || { cat "$work/boxes.txt"; fail "the windows do not stand side by side"; }
echo "online windows passed: $(tr '\n' ';' < "$work/boxes.txt")"
