#!/usr/bin/env bash
# The ranking benchmarks' figures checked with outside tools on a Redis of its own (the shipped
# configuration in plain text on loopback, fresh keys): the service working off a filled inbox,
# timed as a whole process by /usr/bin/time from its start to its exit; and probes posted and
# awaited with redis-cli, each timed from before its redis-cli starts to the ranking's line at a
# subscribed redis-cli.
#   usage: bench/ranking_whole_process.sh [BUILD_DIR] [PROBES]
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
probes=${2:-200}
service="$build/tools/ranking-service/vaults-ranking"
deploy="$build/tools/ranking-service/deploy"
[ -x "$service" ] || { echo "build the vaults-ranking target first" >&2; exit 1; }

dir=$(mktemp -d)
chmod 700 "$dir"
redis_pid=""
cleanup() {
  [ -n "${sub_pid:-}" ] && kill "$sub_pid" 2>/dev/null || true
  [ -n "$redis_pid" ] && kill "$redis_pid" 2>/dev/null && wait "$redis_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

eval "$(bash "$deploy/new-keys.sh")"
export VAULTS_PLAINTEXT=1  # plain loopback, as allowed for development
VAULTS_ADMIN_PASSWORD=$(cat /proc/sys/kernel/random/uuid)
export VAULTS_ADMIN_PASSWORD
bash "$deploy/render-acl.sh" "$deploy/users.acl" > "$dir/users.acl"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
redis-server "$deploy/redis.conf" --port "$port" --tls-port 0 --bind 127.0.0.1 --dir "$dir" --aclfile "$dir/users.acl" \
  --supervised no --logfile "$dir/redis.log" &
redis_pid=$!

# Keys reach redis-cli through its environment, never its command line.
as() {
  local user=$1; shift
  case $user in
    vaults-publish) REDISCLI_AUTH=$VAULTS_PUBLISH_KEY ;;
    vaults-subscribe) REDISCLI_AUTH=$VAULTS_SUBSCRIBE_KEY ;;
    vaults-admin) REDISCLI_AUTH=$VAULTS_ADMIN_PASSWORD ;;
  esac
  REDISCLI_AUTH=$REDISCLI_AUTH redis-cli -p "$port" --user "$user" --no-auth-warning "$@"
}
for _ in $(seq 1 300); do [ "$(as vaults-admin ping 2>/dev/null)" = PONG ] && break; sleep 0.1; done

# 1. Throughput: 200,000 best scores of new players posted as games post them, then one service.
python3 - <<'EOF' > "$dir/fill.resp"
import random, sys
random.seed(11)
out = sys.stdout
for i in range(200000):
    body = '{"username":"b%07d","score":"%d","avatar":"%d","test":""}' % (i, random.randint(-380, 380), i % 10)
    args = ["XADD", "vaults:inbox:my_channel", "MAXLEN", "~", "100000", "*", "channel", "my_channel", "body", body]
    out.write("*%d\r\n" % len(args) + "".join("$%d\r\n%s\r\n" % (len(a), a) for a in args))
EOF
# (as the admin: --pipe ends with an ECHO, which the publish key may not send)
as vaults-admin --pipe < "$dir/fill.resp" > /dev/null
entries=$(as vaults-admin xlen vaults:inbox:my_channel)
last=$(as vaults-admin xrevrange vaults:inbox:my_channel + - COUNT 1 | head -1)
export port last service dir VAULTS_ADMIN_PASSWORD VAULTS_SERVICE_PASSWORD
# The end is watched over one connection, every millisecond.
cat > "$dir/settled.py" <<'EOF2'
import os, socket, sys, time
s = socket.create_connection(("127.0.0.1", int(os.environ["port"])))
f = s.makefile("rb")
def cmd(*args):
    s.sendall(("*%d\r\n" % len(args) + "".join("$%d\r\n%s\r\n" % (len(a.encode()), a) for a in args)).encode())
    return read()
def read():
    line = f.readline().rstrip(b"\r\n")
    t, rest = line[:1], line[1:]
    if t in (b"+", b"-", b":"): return rest.decode()
    if t == b"$":
        n = int(rest)
        return None if n < 0 else f.read(n + 2)[:-2].decode()
    if t == b"*":
        n = int(rest)
        return None if n < 0 else [read() for _ in range(n)]
cmd("AUTH", "vaults-admin", os.environ["VAULTS_ADMIN_PASSWORD"])
while True:
    groups = cmd("XINFO", "GROUPS", "vaults:inbox:my_channel")
    if isinstance(groups, list) and groups:
        g = dict(zip(groups[0][0::2], groups[0][1::2]))
        if g.get("pending") == "0" and g.get("last-delivered-id") == os.environ["last"]: break
    time.sleep(0.001)
EOF2
/usr/bin/time -f '%e' -o "$dir/elapsed" bash -c '
  "$service" --redis "redis://127.0.0.1:$port" --consumer whole 2> "$dir/service.log" &
  pid=$!
  python3 "$dir/settled.py"
  kill -TERM "$pid"; wait "$pid"'
stored=$(sed -n 's/.*high scores (\([0-9]*\) stored).*/\1/p' "$dir/service.log" | tail -1)
elapsed=$(cat "$dir/elapsed")
echo "throughput: $entries entries in the inbox, $stored stored by one service in $elapsed s (whole process): $(python3 -c "print(round($stored / $elapsed))") best scores/s"
echo "memory then (the inbox and both sets of the ranking): $(as vaults-admin info memory | sed -n 's/^used_memory_human:\(.*\)\r$/\1/p')"

# 2. Publish to ranking: the service running, ten leaders, then probes one at a time.
"$service" --redis "redis://127.0.0.1:$port" --consumer probe 2> "$dir/service2.log" &
svc_pid=$!
as vaults-admin del vaults:ranking:board vaults:ranking:avatar > /dev/null
exec {out}< <(as vaults-subscribe subscribe my_channel)
sub_pid=$!
for i in 0 1 2 3 4 5 6 7 8 9; do
  as vaults-publish xadd vaults:inbox:my_channel MAXLEN '~' 100000 '*' channel my_channel \
    body "{\"username\":\"t$i\",\"score\":\"200\",\"avatar\":\"$i\",\"test\":\"\"}" > /dev/null
done
# The leaders' ranking, whole.
while read -r -u "$out" line; do [[ $line == '{"username":["t'*'"score":["200","200","200","200","200","200","200","200","200","200"]'* ]] && break; done
sleep 0.21
spawn=()
lat=()
for k in $(seq 0 $((probes - 1))); do
  a=$((k % 10))
  t0=$EPOCHREALTIME
  as vaults-publish xadd vaults:inbox:my_channel MAXLEN '~' 100000 '*' channel my_channel \
    body "{\"username\":\"probe\",\"score\":\"300\",\"avatar\":\"$a\",\"test\":\"\"}" > /dev/null
  while read -r -u "$out" line; do [[ $line == '{"username":["probe"'*'"avatar":["'$a'"'* ]] && break; done
  t1=$EPOCHREALTIME
  lat+=("$(python3 -c "print(($t1 - $t0) * 1000)")")
  sleep 0.21
  # What a redis-cli start, connection and one command cost, for comparison.
  s0=$EPOCHREALTIME; as vaults-publish ping > /dev/null; s1=$EPOCHREALTIME
  spawn+=("$(python3 -c "print(($s1 - $s0) * 1000)")")
done
kill "$svc_pid"; wait "$svc_pid" || true
python3 - "${#lat[@]}" "${lat[@]}" "${spawn[@]}" <<'EOF'
import sys
n = int(sys.argv[1]); lat = sorted(map(float, sys.argv[2:2 + n])); sp = sorted(map(float, sys.argv[2 + n:]))
q = lambda v, p: v[min(len(v) - 1, int(p * (len(v) - 1) + 0.5))]
print("publish to ranking, no other load: %d probes, p50 %.2f ms, p99 %.2f ms (redis-cli start and one command alone: p50 %.2f ms)"
      % (n, q(lat, .5), q(lat, .99), q(sp, .5)))
EOF
