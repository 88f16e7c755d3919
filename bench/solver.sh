#!/bin/sh
# The solver over the committed level sets, 10 seconds a level:
#   bench/solver.sh BUILD_DIR [SECONDS]
set -eu
build=${1:-build/release}
limit=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
exec "$build/bin/tw_bench_solver" --time-limit "$limit" "$here"/../data/map/*.map \
  "$here/solver/joined.txt" "$here/solver/pulled.txt"
