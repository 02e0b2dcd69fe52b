#!/usr/bin/env bash
# One running game per data folder. A second launch, by any path to the folder, says so in one
# line on the terminal and in the log, exits with status 3 and leaves the folder as it was; a
# kill -9 of the running game frees the folder for the next launch at once.
#   folder_lock.sh VAULTS WORK_DIR
set -euo pipefail
vaults=$1
mkdir -p "$2" && work=$(mktemp -d "$2/run.XXXXXX")
holder=""
trap 'rc=$?; [ -z "$holder" ] || kill -9 "$holder" 2>/dev/null || true; [ "$rc" -ne 0 ] || rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export SDL_AUDIODRIVER=dummy VAULTS_NOTIFY=record VAULTS_AD_GAME_ID=1234567 VAULTS_AD_TEST_MODE=1
data="$work/data"
ln -s data "$work/link"
mkdir "$work/other"
printf 'wait 1\nquit\n' > "$work/quit.script"
"$vaults" --headless --data "$data" --script "$work/quit.script" > "$work/first.txt" 2>&1 || fail "the first launch failed"
real=$(realpath "$data")

# Waits on the lock itself, never on the clock: until it is held, failing if HOLDER ends first.
# The kernel's list of locks is read, not the lock tried: a try takes it for a moment, and a game
# starting in that moment would find its folder taken.
held() {
  local inode
  inode=$(stat -c %i "$data/vaults.lock" 2>/dev/null) || return 1
  awk -v i="$inode" '$2 == "FLOCK" && $6 ~ (":" i "$") { found = 1 } END { exit !found }' /proc/locks
}
wait_held() {
  for _ in $(seq 1 1200); do
    held && return 0
    kill -0 "$1" 2>/dev/null || fail "the holder ended before it took the folder"
    sleep 0.05
  done
  fail "the folder was never taken"
}
# The folder's names, kinds, sizes, inodes and times (the folder's own included), the log aside.
snapshot() { (cd "$data" && find . -path ./vaults.log -prune -o -printf '%p %y %s %i %T@\n' | sort); }

# Refused, with the one line on the terminal and in the log. With a QUIET holder, nothing in the
# folder may change but that line; a running game may write while the second launch is refused.
expect_refused() {  # LABEL HOLDER_TEXT QUIET COMMAND...
  local label=$1 who=$2 quiet=$3 status=0; shift 3
  local before log_before
  before=$(snapshot); log_before=$(wc -l < "$data/vaults.log")
  "$@" > "$work/second.txt" 2>&1 || status=$?
  [ "$status" -eq 3 ] || { cat "$work/second.txt"; fail "$label: exit status $status, not 3"; }
  local line="error: Vaults is already running on the data folder '$real'$who; this copy leaves the folder alone and exits"
  [ "$(cat "$work/second.txt")" = "$line" ] || { cat "$work/second.txt"; fail "$label: not the one line expected on the terminal"; }
  [ "$(grep -cxF "$line" "$data/vaults.log")" -ge 1 ] || fail "$label: the line is not in the log"
  [ "$quiet" = quiet ] || return 0
  [ "$(wc -l < "$data/vaults.log")" -eq $((log_before + 1)) ] || fail "$label: not one line added to the log"
  [ "$(tail -n 1 "$data/vaults.log")" = "$line" ] || fail "$label: the log's new line is not the terminal's"
  [ "$(snapshot)" = "$before" ] || { diff <(echo "$before") <(snapshot) || true; fail "$label: the folder was touched"; }
}

# Held by a process that writes nothing, so any change to the folder is the second launch's.
# The subshell opens the file, flock(1) locks it, and the sleep the subshell becomes keeps it.
(exec 9<> "$data/vaults.lock"; flock 9; exec sleep 600) < /dev/null > /dev/null 2>&1 &
holder=$!
wait_held "$holder"
expect_refused "the same path" "" quiet "$vaults" --headless --data "$data" --script "$work/quit.script"
expect_refused "a symbolic link" "" quiet "$vaults" --headless --data "$work/link/" --script "$work/quit.script"
expect_refused "another spelling" "" quiet "$vaults" --headless --data "$work/other/../data"
expect_refused "the simulator" "" quiet "$vaults" simulate --matches 1 --data "$work/link"
expect_refused "the folder from the environment" "" quiet env VAULTS_DATA="$work/link" "$vaults" --headless
kill -9 "$holder"; wait "$holder" 2>/dev/null || true; holder=""

# Two games: the second is refused while the first runs, and starts once the first is killed.
"$vaults" --headless --data "$data" > "$work/running.txt" 2>&1 &
holder=$!
wait_held "$holder"
for _ in $(seq 1 200); do [ "$(cat "$data/vaults.lock")" = "$holder" ] && break; sleep 0.05; done  # it names itself just after
expect_refused "a running game" " (process $holder)" running "$vaults" --headless --data "$work/link" --script "$work/quit.script"
kill -9 "$holder"; wait "$holder" 2>/dev/null || true; holder=""
"$vaults" --headless --data "$work/link" --script "$work/quit.script" > "$work/after.txt" 2>&1 || { cat "$work/after.txt"; fail "the launch after the kill failed"; }
if grep -q "already running" "$work/after.txt"; then fail "the kill did not free the folder"; fi
echo "folder lock passed"
