#!/usr/bin/env bash
# A private PostgreSQL cluster on a loopback port for the tests of the path-sharing service.
#   tools/pg-test-cluster.sh start DIR [PORT|free]   prints the connection URI
#   tools/pg-test-cluster.sh restart DIR          keeps the data (as a server restart does)
#   tools/pg-test-cluster.sh stop DIR
# PostgreSQL refuses to run as root: as root the cluster belongs to the postgres user.
set -euo pipefail
cmd=$1 dir=$2 port=${3:-55432}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bin" ] || { echo "pg-test-cluster: PostgreSQL's server is not installed" >&2; exit 1; }
as_owner() {
  # From /, which the postgres user may enter: the caller's folder may be closed to it.
  if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}
# A port nothing listens on, below the range the system hands out to outgoing connections (a
# port one of those holds cannot be listened on either); the start tries again if one was taken
# meanwhile.
free_port() {
  local p low
  low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
  for _ in $(seq 50); do
    p=$((20000 + RANDOM % (low > 21000 ? low - 20000 : 1000)))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
  echo 55432
}
case $cmd in
  start)
    any=""
    [ "$port" = free ] && any=yes
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -A trust -U postgres --no-sync >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    for attempt in 1 2 3 4 5; do
      [ -n "$any" ] && port=$(free_port)
      as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=${PG_FSYNC:-off} -c max_connections=200" \
        start >/dev/null && break
      # Only a free port may be tried again, and only when another took it.
      if [ -z "$any" ] || [ "$attempt" = 5 ] || ! grep -q "Address already in use" "$dir/server.log"; then
        cat "$dir/server.log" >&2
        exit 1
      fi
    done
    echo "postgresql://postgres@127.0.0.1:$port/postgres"
    ;;
  restart)
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 restart >/dev/null
    ;;
  stop)
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    rm -rf "$dir"
    ;;
  *) echo "usage: $0 start|restart|stop DIR [PORT]" >&2; exit 2 ;;
esac
