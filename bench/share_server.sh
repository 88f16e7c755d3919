#!/usr/bin/env bash
# Throughput and latency of a full share (both steps, the replay included) on loopback, for
# SQLite and for PostgreSQL, against a static GET of the same server in the same run.
#   bench/share_server.sh [SECONDS] [CLIENTS]      (build first: cmake --build build/rel)
# SOAK=600 bench/share_server.sh runs each database for ten minutes and then checks that every
# accepted upload is stored and no upload address was accepted twice.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${SOAK:-${1:-10}} clients=${2:-50}
bin=${BIN:-build/rel/bin}
work=$(mktemp -d) && chmod 755 "$work"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  bash tools/pg-test-cluster.sh stop "$work/pg" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

run() {  # run NAME DATABASE
  echo "== $1 ($clients clients, $seconds s)"
  "$bin/tollywinder-server" --port 8499 --database "$2" --rate-limit 1000000 >"$work/server.log" &
  server_pid=$!
  for _ in $(seq 100); do curl -sf http://127.0.0.1:8499/health >/dev/null && break; sleep 0.1; done
  "$bin/tw_share_load" http://127.0.0.1:8499/share data/solutions --clients "$clients" \
    --seconds "$seconds" --database "$2" ${SOAK:+--no-ceiling}
  kill "$server_pid" && wait "$server_pid" || true
  server_pid=""
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
run SQLite "$work/bench.db"
# Durable like a real server: every commit reaches the disk.
uri=$(PG_FSYNC=on bash tools/pg-test-cluster.sh start "$work/pg" 55433)
run PostgreSQL "$uri"
