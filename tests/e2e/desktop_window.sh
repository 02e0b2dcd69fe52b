#!/usr/bin/env bash
# The game's window on a bare X server (no window manager), then under twm and openbox where they are: its
# class is the desktop entry's and it carries the icon; F11 goes full screen and back with the
# whole table drawn each way and clicks landing; its size, place and full screen come back at the
# next launch, unless --window asks for a size; a place off the screen or a damaged file is not used.
# Checks poll with long limits: the machine may be busy, and nothing here races a sleep.
set -euo pipefail
vaults=$1 tool=$2 root=$3 work=$4
if [ "${1:-}" != --inside ]; then
  rm -rf "$work" && mkdir -p "$work"
  status=0
  # One run on an X server of its own. A server that another run's took over before ours could
  # answer (the manager cannot open it: exit 75) is no verdict on the game, so that run is made again.
  on_x() {
    local tries=0 rc
    while :; do
      rc=0
      # Displays from a number of our own: xvfb-run -a alone hands two runs that start together the same one.
      xvfb-run -a -n $((200 + RANDOM % 600)) -s "-screen 0 900x1400x24" bash "$0" --inside "$vaults" "$tool" "$root" "$@" || rc=$?
      [ "$rc" -eq 75 ] && [ $((tries += 1)) -lt 3 ] || return "$rc"
      echo "${2:-bare X}: the X server could not be reached; trying again on another display"
    done
  }
  on_x "$work/bare" || status=1
  # A manager that ignores full-screen requests (twm) and one that takes them (openbox), where installed.
  for wm in twm openbox; do
    command -v "$wm" > /dev/null || continue
    on_x "$work/$wm" "$wm" || status=1
  done
  [ "$status" -eq 0 ] && echo "the desktop window passed"
  exit "$status"
fi
vaults=$2 tool=$3 root=$4 work=$5 wm=${6:-}
mkdir -p "$work"
fail() { echo "${wm:-bare X}: $*"; exit 1; }
if [ -n "$wm" ]; then
  "$wm" > "$work/wm.txt" 2>&1 &
  manager=$!
  # The manager is up once it has made its own windows: the game's must come after.
  started=$SECONDS
  until [ "$(xwininfo -root -children | grep -c '^ *0x')" -gt 0 ]; do
    if ! kill -0 "$manager" 2> /dev/null && grep -q "unable to open display" "$work/wm.txt"; then
      cat "$work/wm.txt"
      exit 75
    fi
    kill -0 "$manager" 2> /dev/null && [ $((SECONDS - started)) -lt 60 ] || { grep -v lacking "$work/wm.txt"; fail "$wm did not start"; }
    sleep 0.1
  done
fi
screen_w=900 screen_h=1400
class=$(sed -n 's/^StartupWMClass=//p' "$root/packaging/org.vaults.vaults.desktop")
[ -n "$class" ] || fail "the desktop entry names no StartupWMClass"
game="" wid=""
shot=0

# until LIMIT COMMAND...: true once the command succeeds, polling every tenth of a second.
until_ok() {
  local limit=$1 started=$SECONDS
  shift
  until "$@" > /dev/null 2>&1; do
    [ $((SECONDS - started)) -lt "$limit" ] || return 1
    sleep 0.1
  done
}
launch() {  # data folder, flags...
  local data=$1 lines=0
  shift
  [ ! -f "$data/vaults.log" ] || lines=$(wc -l < "$data/vaults.log")
  VAULTS_SOFTWARE_RENDER=1 SDL_AUDIODRIVER=dummy VAULTS_NOTIFY=record "$vaults" --data "$data" "$@" > "$work/game.txt" 2>&1 &
  game=$!
  # This launch's first frame, after the lines of the last.
  until_ok 120 awk -v n="$lines" 'NR > n && /First frame presented/ { found = 1; exit } END { exit !found }' "$data/vaults.log" ||
    { cat "$work/game.txt"; fail "the game showed no frame"; }
  until_ok 60 xdotool search --classname "$class" || fail "no window of class $class"
  wid=$(xdotool search --classname "$class" | head -n 1)
  # Keys go where the pointer is, with or without a manager.
  xdotool mousemove --window "$wid" 20 200
}
quit_game() {
  kill -TERM "$game"
  wait "$game" || fail "the game ended with status $?"
}
geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
                              END {print w "x" h "+" x "+" y}'
}
size_is() { [ "$(geometry | cut -d+ -f1)" = "$1" ]; }
at() { [ "$(geometry)" = "$1" ]; }
grab() {  # name: the window's pixels as X shows them
  xwd -id "$wid" -silent > "$work/$1.xwd" && "$tool" xwd "$work/$1.xwd" "$work/$1.png"
}
# Polls until the window's table looks like the reference shot's.
table_like() {  # reference, name; a manager's title bar may push the window's foot off the screen
  grab "$2" && "$tool" table "$work/$1.png" "$work/$2.png" 4 $(geometry | cut -d+ -f1 | tr x ' ')
}
table_unlike() { grab "$2" && ! "$tool" table "$work/$1.png" "$work/$2.png" 15; }
# Two grabs alike three seconds apart: the scene is read and drawn (only the chest's clock ticks).
# Grabs in a row can both catch a frame the window holds up while the next scene is drawn ahead,
# mid-fade, for longer than a grab takes on a busy machine.
settled() { grab settle-a && sleep 3 && grab settle-b && "$tool" same "$work/settle-a.png" "$work/settle-b.png" 1; }

data="$work/data"
launch "$data"
xprop -id "$wid" WM_CLASS > "$work/wm_class.txt"
grep -qF "= \"$class\", \"$class\"" "$work/wm_class.txt" || { cat "$work/wm_class.txt"; fail "WM_CLASS is not the entry's $class"; }
xprop -len 64 -id "$wid" -f _NET_WM_ICON 32c _NET_WM_ICON > "$work/icon.txt"
grep -qE "= [1-9][0-9]*, [1-9][0-9]*," "$work/icon.txt" || { cat "$work/icon.txt"; fail "the window has no icon"; }
[ -n "$wm" ] || until_ok 60 at "540x960+180+220" || fail "a first launch opened at $(geometry), not 540x960 in the middle"
windowed=$(geometry)
until_ok 120 settled || fail "the menu did not settle"
grab menu

xdotool key F11
until_ok 60 size_is "${screen_w}x${screen_h}" || fail "F11 left the window at $(geometry), not the screen's ${screen_w}x${screen_h}"
until_ok 60 table_like menu full || fail "in full screen the window does not show the whole table"
# A manager that keeps no record of its frames' size (twm) gets the window back a title bar lower.
back_at() { if [ -n "$wm" ]; then size_is "${windowed%%+*}"; else at "$windowed"; fi; }
xdotool key F11
until_ok 60 back_at || fail "the second F11 left the window at $(geometry), not back at $windowed"
until_ok 60 table_like menu back || fail "back from full screen the window does not show the whole table"

# A click in full screen lands on PLAY where it is drawn: the bet window opens.
xdotool key F11
until_ok 60 size_is "${screen_w}x${screen_h}" || fail "a third F11 did not go full screen"
until_ok 60 table_like menu full-again || fail "full screen again does not show the whole table"
read -r px py < <(awk -v w="$screen_w" -v h="$screen_h" 'BEGIN { k = w / 1080; if (h / 1920 < k) k = h / 1920;
                                                                  printf "%d %d\n", (w - 1080 * k) / 2 + 540 * k, (h - 1920 * k) / 2 + 1380 * k }')
xdotool mousemove --window "$wid" "$px" "$py" click 1
until_ok 60 table_unlike menu bet || fail "a click on PLAY in full screen did not open the bet window"
quit_game
[ -z "$wm" ] || { echo "${wm} passed"; exit 0; }

# The place and size come back; full screen too, and out of it the size before it.
launch "$data"
until_ok 60 size_is "${screen_w}x${screen_h}" || fail "a window closed in full screen came back at $(geometry)"
xdotool key F11
until_ok 60 at "$windowed" || fail "out of the remembered full screen the window is at $(geometry), not $windowed"
xdotool windowsize "$wid" 450 800 windowmove "$wid" 100 60
until_ok 60 at "450x800+100+60" || fail "xdotool could not move the window (it is at $(geometry))"
quit_game
launch "$data"
until_ok 60 at "450x800+100+60" || fail "the window came back at $(geometry), not 450x800+100+60"
quit_game

# --window wins over what is remembered, full screen included.
launch "$data" --window 600x1000
until_ok 60 size_is 600x1000 || fail "--window 600x1000 opened at $(geometry)"
quit_game

# A place off every display is not used; a damaged file is passed over with a line in the log.
printf '{"width": 450, "height": 800, "x": 5000, "y": 60, "fullscreen": false}\n' > "$data/window.json"
launch "$data"
until_ok 60 at "450x800+225+300" || fail "a place off the screen gave $(geometry), not the size centred"
grep -q "off every display" "$data/vaults.log" || fail "no line says the place was off the displays"
quit_game
printf '{"width": "wide", "height": 800,' > "$data/window.json"
launch "$data"
until_ok 60 at "540x960+180+220" || fail "a damaged window.json gave $(geometry), not the first launch's window"
grep -q "window.json" "$data/vaults.log" || fail "no line tells of the damaged window.json"
quit_game
echo "bare X passed"
