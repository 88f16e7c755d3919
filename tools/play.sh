#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# The folder of the test script's Release build: after a test run only what changed is built.
# A folder of its own is configured for playing alone: no tests, no benchmarks, nothing they need.
if [ -f build/release/CMakeCache.txt ]; then
  cmake -S . -B build/release >/dev/null
else
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF \
    -DTW_BUILD_BENCH=OFF >/dev/null
fi
# The game and its path-sharing service (see the README to start the service).
cmake --build build/release --target tollywinder tollywinder-server
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Built build/release/bin/tollywinder, but there is no display to show it on (DISPLAY is not set)." >&2
  exit 1
fi
# The sound library's complaints of a machine without a sound card ("ALSA lib ... cannot find
# card") are not the player's business: the game says once that it runs silent.
exec build/release/bin/tollywinder 2> >(grep --line-buffered -v '^ALSA lib ' >&2)
