#!/usr/bin/env bash
# The deployment example of deploy/ on loopback: HAProxy in front of three service instances on
# one PostgreSQL (a private cluster). Players share from many clients for SECONDS while one
# instance is killed (-9) and brought back, and PostgreSQL is restarted; then every
# acknowledged share must be stored, once, and no upload address accepted twice. Before that, a
# player's forged X-Forwarded-For line must choose neither their address nor their log line.
#   tools/cluster-test.sh [BUILD_DIR] [SECONDS] [CLIENTS]     (as root; installs haproxy)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release} seconds=${2:-30} clients=${3:-40}
command -v haproxy >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
  --no-install-recommends haproxy >/dev/null
work=$(mktemp -d) && chmod 755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  bash tools/pg-test-cluster.sh stop "$work/pg" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

pg_port=$(free_port)
uri=$(PG_FSYNC=on bash tools/pg-test-cluster.sh start "$work/pg" "$pg_port")
front=$(free_port) ports=("$(free_port)" "$(free_port)" "$(free_port)")
server_pids=()
start_server() {  # start_server INDEX
  "$build/bin/tollywinder-server" --port "${ports[$1]}" --database "$uri" --threads 4 \
    --trusted-proxy 127.0.0.1 --public-url "http://127.0.0.1:$front" --rate-limit 1000000 \
    --db-timeout 2 >>"$work/server$1.log" 2>&1 &
  server_pids[$1]=$!
  pids+=($!)
}
for i in 0 1 2; do start_server "$i"; done
sed -e "s/@FRONT@/$front/" -e "s/@S1@/${ports[0]}/" -e "s/@S2@/${ports[1]}/" \
  -e "s/@S3@/${ports[2]}/" -e "s/@RATE@/100000000/" deploy/haproxy.cfg >"$work/haproxy.cfg"
haproxy -db -f "$work/haproxy.cfg" >"$work/haproxy.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  curl -sf "http://127.0.0.1:$front/health/ready" >/dev/null && break
  sleep 0.1
done
curl -sf "http://127.0.0.1:$front/health/ready" >/dev/null || { cat "$work"/*.log; exit 1; }
echo "HAProxy on :$front, servers on :${ports[*]}, PostgreSQL on :$pg_port"

# A player (from 127.0.0.2: HAProxy itself is the trusted 127.0.0.1) who writes a forged
# X-Forwarded-For line of their own: HAProxy appends the real one after it, and the instances
# must count and log the real address.
for _ in 1 2 3; do
  curl -sf --interface 127.0.0.2 -H 'X-Forwarded-For: 203.0.113.5' \
    "http://127.0.0.1:$front/style.css" >/dev/null
done
logged() { cat "$work"/server*.log | grep -c ' 127\.0\.0\.2 GET /style.css 200 ' || true; }
for _ in $(seq 50); do  # a line is written once its answer has gone out
  [ "$(logged)" -ge 3 ] && break
  sleep 0.1
done
if grep -q '203\.0\.113\.5' "$work"/server*.log || [ "$(logged)" -ne 3 ]; then
  echo "cluster-test: a forged X-Forwarded-For line was believed"; cat "$work"/server*.log; exit 1
fi
echo "a forged X-Forwarded-For line: ignored, the player logged as 127.0.0.2"

"$build/bin/tw_share_load" "http://127.0.0.1:$front/share" data/solutions --clients "$clients" \
  --seconds "$seconds" --database "$uri" --no-ceiling >"$work/load.log" 2>&1 &
load=$!
pids+=($load)
third=$((seconds / 3))
sleep "$third"  # the load's own pace: the chaos comes a third and two thirds of the way in
echo "killing server 2 (-9)"
kill -9 "${server_pids[1]}"
sleep 2
start_server 1
echo "server 2 back; restarting PostgreSQL"
sleep "$third"
bash tools/pg-test-cluster.sh restart "$work/pg"
echo "PostgreSQL back"
status=0
wait "$load" || status=$?
cat "$work/load.log"
echo "HAProxy saw: $(grep -c 'is DOWN' "$work/haproxy.log" || true) server downs," \
  "$(grep -c 'is UP' "$work/haproxy.log" || true) ups"
for i in 0 1 2; do
  echo "server $((i + 1)): $(grep -c ' 5[0-9][0-9] ' "$work/server$i.log" || true) answers 5xx"
done
exit "$status"
