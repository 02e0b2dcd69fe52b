#!/usr/bin/env bash
# A first launch as a new player makes it: no settings, a fresh data folder, no window.
# The reward video pays, the terminal shows only where the log is, the log has every line.
set -euo pipefail
vaults=$1 here=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
# One copy of the script per run, each keeping its own log.
for run in fresh verbose broken; do sed "s|LOGFILE|$work/$run-script.log|" "$here/fresh_start.script" > "$work/$run.script"; done
fail() { echo "fresh start: $*"; exit 1; }
# Nothing from the machine running the test: the game's own defaults only.
clean=(env -u VAULTS_AD_GAME_ID -u VAULTS_AD_TEST_MODE -u VAULTS_AD_FILL -u VAULTS_SETTINGS -u VAULTS_DATA
       -u VAULTS_MESSAGING_URL -u VAULTS_SUBSCRIBE_KEY -u VAULTS_PUBLISH_KEY -u VAULTS_NOTIFY -u VAULTS_ASSETS)

status=0
(cd "$work" && "${clean[@]}" "$vaults" --headless --data "$work/data" --script "$work/fresh.script") > "$work/terminal.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/terminal.txt"; fail "the script failed (exit $status)"; }
expected="Vaults log: $work/data/vaults.log (--verbose prints it here too)"
[ "$(cat "$work/terminal.txt")" = "$expected" ] || { cat "$work/terminal.txt"; fail "the terminal shows more than where the log is"; }
log="$work/data/vaults.log"
grep -qx 'Ads: initialised for game 1000001 in test mode' "$log" || fail "the built-in test identifier was not used"
grep -qx 'Ads: "rewardedVideo" finished' "$log" || fail "no reward video was watched to the end"
grep -qx 'warning: True' "$log" || fail "the game's own console lines are missing from the log"
# The script's log FILE has every line the game wrote up to that step, as the log file has.
lines=$(wc -l < "$work/fresh-script.log")
[ "$lines" -gt 10 ] || fail "the script's log holds only $lines lines"
missing=$(grep -Fxv -f "$log" "$work/fresh-script.log" || true)
[ -z "$missing" ] || { echo "$missing"; fail "lines of the script's log are missing from the log file"; }
[ "$(wc -l < "$log")" -ge "$lines" ] || fail "the log file holds fewer lines than the script's log"

# --verbose mirrors everything.
"${clean[@]}" "$vaults" --headless --verbose --data "$work/verbose" --script "$work/verbose.script" > "$work/verbose.txt" 2>&1 \
  || fail "the verbose run failed"
grep -qx 'warning: True' "$work/verbose.txt" || fail "--verbose does not show every line"
[ "$(wc -l < "$work/verbose.txt")" -gt "$lines" ] || fail "--verbose shows fewer lines than the log"

# A broken setting is put before the person, each line once, and nothing else is.
mkdir -p "$work/broken" && echo '{ not json' > "$work/broken/settings.json"
"${clean[@]}" "$vaults" --headless --data "$work/broken" --script "$work/broken.script" > "$work/broken.txt" 2>&1 || true
grep -q 'is not a JSON object' "$work/broken.txt" || fail "a broken settings file is not shown"
others=$(grep -v -e '^Vaults log: ' -e 'is not a JSON object' "$work/broken.txt" || true)
[ -z "$others" ] || { echo "$others"; fail "more than the broken setting reached the terminal"; }
[ "$(sort "$work/broken.txt" | uniq -d)" = "" ] || fail "a line reached the terminal twice"

# A data folder that cannot be made is told, and the game stops.
touch "$work/plain-file"
if "${clean[@]}" "$vaults" --headless --data "$work/plain-file/data" > "$work/nofolder.txt" 2>&1; then fail "started without a data folder"; fi
grep -q "cannot be used" "$work/nofolder.txt" || fail "an unusable data folder is not told"
echo "fresh start passed"
