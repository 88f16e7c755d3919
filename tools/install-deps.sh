#!/usr/bin/env bash
# Installs the Debian packages the build and the game need, and only those missing; with
# --package also what building and checking our packages needs; with --test that and what the
# tests need (a PostgreSQL server, a browser, Node.js, a private X display). Nothing is fetched when
# everything is present. Run as root.
set -euo pipefail

# What building and playing the game (and its service) needs.
PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev libpng-dev fonts-dejavu-core
  libsdl2-dev libsdl2-mixer-dev libfluidsynth-dev timgm6mb-soundfont libcurl4-openssl-dev
  libboost-dev zlib1g-dev libsqlite3-dev libpq-dev
  emscripten
)
# Building and checking the Debian packages (tools/package.sh, which tools/test.sh runs).
PACKAGING=(build-essential dpkg-dev debhelper fakeroot lintian desktop-file-utils appstream systemd
           debootstrap curl
           libgtest-dev libgmock-dev libcpp-httplib-dev)
if [ "${1:-}" = "--package" ]; then
  PACKAGES+=("${PACKAGING[@]}")
fi
if [ "${1:-}" = "--test" ]; then
  PACKAGES+=("${PACKAGING[@]}")
  # The tests and benchmarks, the fuzzers (clang and its runtime), the service's database and
  # page tests.
  PACKAGES+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev postgresql chromium)
  # The service's tests and load client speak HTTP through cpp-httplib.
  PACKAGES+=(libcpp-httplib-dev)
  # The installed game is played under a private X display.
  PACKAGES+=(xvfb xdotool x11-utils)
  # Node.js from elsewhere (with its own npm) is used as it is.
  command -v npm >/dev/null 2>&1 || PACKAGES+=(nodejs npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# apt's own output goes to a log, shown in part only when it fails.
log=$(mktemp "${TMPDIR:-/tmp}/tollywinder-apt.XXXXXX")
echo "Installing ${#missing[@]} Debian packages (apt's output: $log): ${missing[*]}"
apt_logged() {
  "$@" >>"$log" 2>&1 || { tail -n 30 "$log" >&2; return 1; }
}
export DEBIAN_FRONTEND=noninteractive
# The tests start a private PostgreSQL cluster of their own: installing the server must not
# create the system's cluster, which a booted machine would then start at every boot.
if [[ " ${missing[*]} " == *" postgresql "* ]] && [ ! -d /etc/postgresql ]; then
  mkdir -p /etc/postgresql-common/createcluster.d
  echo "create_main_cluster = false  # tollywinder's tests run a private cluster" \
    >/etc/postgresql-common/createcluster.d/tollywinder-tests.conf
fi
# Without package lists (a fresh machine) apt knows none of them: fetch the lists first, quietly
# finding out whether that is needed.
if ! apt-cache show --no-all-versions "${missing[@]}" >/dev/null 2>&1; then
  apt_logged apt-get update
fi
# Lists that are there but stale name versions the mirror no longer has: refresh once then.
apt_logged apt-get install -y --no-install-recommends "${missing[@]}" ||
  { echo "apt failed; fetching the package lists again and trying once more"
    apt_logged apt-get update && apt_logged apt-get install -y --no-install-recommends "${missing[@]}"; }
echo "Installed."
