#!/usr/bin/env bash
# scripts/online as a new player runs it, twice, headless: both players' names reach every game's
# scoreboard file, a newcomer of the second run sees them (the ranking was kept), the keys stay
# the same and nothing started is left running.
set -euo pipefail
root=$1 build=$2
# A folder of this run's own: a second run from the same build tree must not wipe this one.
mkdir -p "$3" && work=$(mktemp -d "$3/run.XXXXXX")
trap '[ "$?" -ne 0 ] || rm -rf "$work"' EXIT  # kept for a look when the run fails
online="$work/online"
fail() { echo "online: $*"; exit 1; }
run() {
  VAULTS_BUILD="$build" bash "$root/scripts/online" --dir "$online" --headless --script "$root/tests/e2e/online.script" "$@" \
    > "$work/terminal.txt" 2>&1 || { cat "$work/terminal.txt"; fail "scripts/online $* failed"; }
}
name_of() { grep -m 1 -o '"username":"[^"]\+"' "$online/player$1/vaults.log" | head -n 1 | cut -d'"' -f4 || true; }  # none is told by the check after
ranked() { grep -q -- "-$2-" "$online/player$1/global.dat"; }
left_running() {
  local port
  # No address is a failure of its own, told below, not a silent end under pipefail.
  port=$(grep -m 1 -o 'rediss://127.0.0.1:[0-9]*' "$work/terminal.txt" | head -n 1 | cut -d: -f3) || true
  [ -n "$port" ] || { cat "$work/terminal.txt"; fail "no TLS server address was shown"; }
  # Only our keys tell our server apart: the online run of another build tree may take the port at once.
  if [ "$(. "$online/keys.env" && REDISCLI_AUTH="$VAULTS_PUBLISH_KEY" timeout 10 redis-cli -h 127.0.0.1 -p "$port" \
          --tls --cacert "$online/tls/ca.crt" --user vaults-publish --no-auth-warning ping 2> /dev/null)" = PONG ]; then
    fail "Redis still answers on $port"
  fi
  # Every program it starts names the folder on its command line.
  if ps -eo args= | grep -F -- "$online" | grep -v -e grep -e online.sh; then fail "a program it started still runs"; fi
}

run --players 2
left_running
a=$(name_of 1) b=$(name_of 2)
[ -n "$a" ] && [ -n "$b" ] && [ "$a" != "$b" ] || fail "the players did not post their names ('$a', '$b')"
for k in 1 2; do
  for n in "$a" "$b"; do ranked "$k" "$n" || { cat "$online/player$k/global.dat"; fail "$n is not on player $k's scoreboard"; }; done
done
grep -q "VAULTS_PUBLISH_KEY" "$online/keys.env" || fail "no keys were kept"
[ "$(stat -c %a "$online/tls")" = 700 ] && [ "$(stat -c %a "$online/tls/ca.key")" = 600 ] || fail "the certificates' folder is open to others"
grep -q 'over TLS' "$online/service.log" || fail "the service did not read over TLS"
keys=$(sha256sum < "$online/keys.env")
# Keys never reach the terminal or a log.
. "$online/keys.env"
for secret in "$VAULTS_SUBSCRIBE_KEY" "$VAULTS_PUBLISH_KEY" "$VAULTS_SERVICE_PASSWORD"; do
  if grep -rqF -- "$secret" "$work/terminal.txt" "$online/redis.log" "$online/service.log" "$online"/player*/vaults.log; then
    fail "a key was shown"
  fi
done

# The second run: the same folder and keys; the two have posted already, so only the kept
# ranking can show them to the newcomer.
run --players 3
left_running
[ "$(sha256sum < "$online/keys.env")" = "$keys" ] || fail "the keys changed"
c=$(name_of 3)
for n in "$a" "$b" "$c"; do ranked 3 "$n" || { cat "$online/player3/global.dat"; fail "the newcomer does not see $n"; }; done
# Stopped from outside while the game plays: what it started goes with it. The terminal is emptied
# here, not by the background's redirection: that may come after the first look, which would then
# find the last run's "Vaults log: " and stop this one before it started anything.
: > "$work/terminal.txt"
VAULTS_BUILD="$build" bash "$root/scripts/online" --dir "$online" --headless >> "$work/terminal.txt" 2>&1 &
pid=$!
# The games are up once they name their logs; a busy machine may take a while to get there.
started=$SECONDS
until grep -q '^Vaults log: ' "$work/terminal.txt"; do
  [ $((SECONDS - started)) -lt 120 ] || { cat "$work/terminal.txt"; fail "the game did not start"; }
  sleep 0.1
done
sleep 1
kill -TERM "$pid"
wait "$pid" || true
left_running
echo "online passed"
