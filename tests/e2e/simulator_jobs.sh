#!/usr/bin/env bash
# The simulator's record and transcript are the same for every number of jobs, and its folder,
# whose events land as one at the end, ends as the same matches saved one by one leave it.
set -euo pipefail
vaults=$1 work=$2
rm -rf "$work" && mkdir -p "$work/tmp"
export TMPDIR="$work/tmp"  # where the jobs keep their scratch folders
fail() { echo "FAIL: $*" >&2; exit 1; }

# The record as rows and the data files as bytes, in one text to compare.
folder_state() {
  sqlite3 "$1/prefs.db" "SELECT key, type, ival, fval, sval FROM prefs ORDER BY key"
  for f in score.dat global.dat avt.dat game.dat match.dat; do
    if [ -e "$1/$f" ]; then echo "== $f"; cat "$1/$f"; else echo "== no $f"; fi
  done
}

run() {  # NAME ARGS...: one run in its own folder; one that ran out of cash for its stake says so
  local name=$1 status=0
  shift
  "$vaults" simulate --seed 20261226 --data "$work/$name" --transcript "$work/$name.jsonl" "$@" > "$work/$name.txt" 2> "$work/$name.err" ||
    status=$?
  [ "$status" -eq 0 ] || grep -q 'cannot be staked' "$work/$name.err" || fail "$name: exit $status ($(cat "$work/$name.err"))"
  echo "exit $status" >> "$work/$name.txt"
  folder_state "$work/$name" > "$work/$name.state"
}

same() {  # A B: the transcripts, records and summaries of two runs are the same
  cmp -s "$work/$1.jsonl" "$work/$2.jsonl" || fail "the transcripts of $1 and $2 differ"
  diff "$work/$1.state" "$work/$2.state" || fail "the records of $1 and $2 differ"
  diff <(grep -v '^wall' "$work/$1.txt") <(grep -v '^wall' "$work/$2.txt") || fail "the summaries of $1 and $2 differ"
}

for player in dealer random; do
  run "one-$player" --matches 120 --player "$player"
  run "four-$player" --matches 120 --player "$player" --jobs 4
  same "one-$player" "four-$player"
done
[ "$(grep -c '"event":"end"' "$work/one-dealer.jsonl")" -eq 120 ] || fail "not every match ended"
# Staked until the cash runs out: both stop at the same match with the same cash.
run one-staked --matches 60 --stake 2000
run four-staked --matches 60 --stake 2000 --jobs 4
same one-staked four-staked
grep -q 'cannot be staked' "$work/one-staked.err" || fail "the cash of a first run lasted 60 stakes of 2000"

# Saved event by event, synced, as the game saves: the same end.
VAULTS_SYNC_WRITES=1 run slow --matches 40 --player random
run fast --matches 40 --player random --jobs 3
same slow fast

[ -z "$(ls -A "$TMPDIR")" ] || fail "jobs left their scratch folders: $(ls "$TMPDIR" | head -3)"

# A stake off the ladder is refused before anything is played.
if "$vaults" simulate --matches 1 --stake 3000 --data "$work/refused" 2> "$work/refused.err"; then fail "--stake 3000 was taken"; fi
grep -q 'stake needs one of the bet ladder' "$work/refused.err" || fail "no clear error for --stake 3000: $(cat "$work/refused.err")"
[ ! -e "$work/refused" ] || fail "a refused run touched its folder"
echo ok
