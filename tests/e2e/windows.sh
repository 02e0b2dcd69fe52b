# Sourced by the end-to-end runs that play one script in windows of several sizes under Xvfb.
# They set vaults, here and work first.

# play_in_windows SCRIPT SIZE...: plays $here/SCRIPT in a window of each size (WxH), side by side,
# each looking for a free X display from a number of its own: large windows draw slowly in
# software. "SHOTS" in the script becomes the window's folder, $work/SIZE.
play_in_windows() {
  local script=$1 size display=$((200 + RANDOM % 400))
  shift
  for size in "$@"; do
    play_in_window "$script" "$size" "$display" &
    display=$((display + 25))
  done
  wait
}

play_in_window() {
  local script=$1 size=$2 display=$3 w=${2%x*} h=${2#*x} dir="$work/$2"
  mkdir -p "$dir"
  sed "s|SHOTS|$dir|g" "$here/$script" > "$dir/run.script"
  local status=0
  VAULTS_SOFTWARE_RENDER=1 SDL_AUDIODRIVER=dummy VAULTS_NOTIFY=record VAULTS_AD_GAME_ID=1234567 VAULTS_AD_TEST_MODE=1 \
    xvfb-run -a -n "$display" -s "-screen 0 ${w}x${h}x24" \
    "$vaults" --data "$dir/data" --window "$size" --clock "1/31/2027 11:00:00 AM" --script "$dir/run.script" > "$dir/run.txt" 2>&1 || status=$?
  echo "$status" > "$dir/status"
}

# script_ran SIZE: whether the script ran to its end in that window; says why not.
script_ran() {
  local dir="$work/$1" status
  status=$(cat "$dir/status")
  [ "$status" -eq 0 ] && return 0
  echo "$1: the script failed (exit $status):"; grep -E '^error|script:' "$dir/run.txt" | head -20
  return 1
}

# log_clean SIZE: whether the game's log in that window holds no error; shows them if it does.
log_clean() {
  local dir="$work/$1"
  grep -q '^error: ' "$dir/log.txt" || return 0
  echo "$1: errors in the game's log:"; grep '^error: ' "$dir/log.txt" | head
  return 1
}
