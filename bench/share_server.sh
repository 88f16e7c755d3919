#!/usr/bin/env bash
# The path-sharing service on loopback, for SQLite and for PostgreSQL: each route's requests a
# second as a share of the same server's /health in the same connection mode (a new connection
# a request, and kept alive), at 1, 10 and 50 clients; then /health's latency while 1,000 idle
# connections and 200 slow heads wait. A full share is both steps, the replay included.
#   bench/share_server.sh [SECONDS]          (build first; BIN=build/release/bin by default)
# SOAK=600 bench/share_server.sh runs full shares on each database for ten minutes and then
# checks that every accepted upload is stored and no upload address was accepted twice.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${SOAK:-${1:-3}}
bin=${BIN:-build/release/bin}
work=$(mktemp -d) && chmod 755 "$work"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  bash tools/pg-test-cluster.sh stop "$work/pg" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
ulimit -n 20000 2>/dev/null || true

start() {  # start DATABASE
  "$bin/tollywinder-server" --port 8499 --database "$1" --rate-limit 1000000 \
    --connections-per-address 5000 --db-timeout 1 >"$work/server.log" &
  server_pid=$!
  for _ in $(seq 100); do curl -sf http://127.0.0.1:8499/health >/dev/null && break; sleep 0.1; done
}
stop() {
  kill "$server_pid" && wait "$server_pid" || true
  server_pid=""
}
# The requests (or shares) a second of each route in one load run's output.
rates() { sed -nE 's/^(GET \/health \(ceiling\)|GET \/api\/levels\/N\/best|GET \/|full share \(2 steps\)) +([0-9]+)\/s.*/\1|\2/p'; }

run() {  # run NAME DATABASE
  start "$2"
  if [ -n "${SOAK:-}" ]; then
    echo "== $1: full shares for $seconds s"
    "$bin/tw_share_load" http://127.0.0.1:8499/share data/solutions --clients 50 \
      --seconds "$seconds" --database "$2" --no-ceiling
    stop
    return
  fi
  echo "== $1: requests a second, and as a share of /health's in the same mode"
  printf '%-10s %-8s %12s %22s %22s %22s\n' mode clients "/health" "GET /" "GET /api/.../best" \
    "full share"
  for mode in new keep-alive; do
    for clients in 1 10 50; do
      out=$("$bin/tw_share_load" http://127.0.0.1:8499/share data/solutions --clients "$clients" \
        --seconds "$seconds" --routes health,page,best,share \
        $([ "$mode" = keep-alive ] && echo --keep-alive) | rates)
      ceiling=$(echo "$out" | awk -F'|' '/ceiling/ {print $2}')
      row=$(echo "$out" | awk -F'|' -v c="$ceiling" '!/ceiling/ {printf "%14s %7.2f", $2 "/s", $2 / c}')
      printf '%-10s %-8s %10s/s %s\n' "$mode" "$clients" "$ceiling" "$row"
    done
  done
  echo "-- /health, one client keeping its connection, with waiting connections:"
  "$bin/tw_share_load" http://127.0.0.1:8499/share data/solutions --clients 1 --keep-alive \
    --seconds "$seconds" --routes health --idle 1000 --slow 200 | grep -E 'waiting|ceiling'
  echo "-- /health, one client keeping its connection, while the database hangs and 20 clients share:"
  hang "$1" start
  "$bin/tw_share_load" http://127.0.0.1:8499/share data/solutions --clients 20 \
    --seconds "$seconds" --routes share >"$work/hung-shares.txt" 2>&1 &
  local shares=$!
  "$bin/tw_share_load" http://127.0.0.1:8499/share data/solutions --clients 1 --keep-alive \
    --seconds "$seconds" --routes health | grep -E 'ceiling'
  wait "$shares" || true
  hang "$1" end
  echo "   (the shares meanwhile: $(grep -Eo '[0-9]+ done, [0-9]+ failed' "$work/hung-shares.txt" |
    head -n 1), each failed one a 503 after --db-timeout)"
  stop
}

# hang NAME start|end: the database stops answering (SQLite: another process holds an exclusive
# transaction; PostgreSQL: its processes are stopped), and resumes.
hang_pid=""
hang() {
  if [ "$1" = SQLite ]; then
    if [ "$2" = start ]; then
      python3 -c 'import sqlite3, sys, time
c = sqlite3.connect(sys.argv[1], isolation_level=None); c.execute("BEGIN EXCLUSIVE"); time.sleep(3600)' \
        "$work/bench.db" &
      hang_pid=$!
      sleep 0.5  # the lock is taken
    else
      kill "$hang_pid"; wait "$hang_pid" 2>/dev/null || true
    fi
  else
    local pm
    pm=$(head -n 1 "$work/pg/data/postmaster.pid")
    local all="$pm $(cat /proc/[0-9]*/stat 2>/dev/null | awk -v p="$pm" '$4 == p {print $1}')"
    # shellcheck disable=SC2086
    kill "-$([ "$2" = start ] && echo STOP || echo CONT)" $all
  fi
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
run SQLite "$work/bench.db"
# Durable like a real server: every commit reaches the disk.
uri=$(PG_FSYNC=on bash tools/pg-test-cluster.sh start "$work/pg" free)
run PostgreSQL "$uri"
