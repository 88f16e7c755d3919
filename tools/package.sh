#!/usr/bin/env bash
# Builds the Debian packages (tollywinder, tollywinder-data, tollywinder-server) from the working
# tree, checks them (lintian, desktop-file-validate, appstreamcli, systemd-analyze), then installs
# them into a throwaway root and tries them there: --version, the game started headless as an
# ordinary user with a fresh home (its files under that home, none under /usr), the service from
# its unit's command line answering /health, and nothing of theirs left after removal.
#   tools/package.sh [--nocheck] [--no-build] [--root debootstrap|dpkg|none]
# --nocheck     skip the test suite in the package build (tools/test.sh has run it)
# --no-build    check the packages already in build/packages
# --root        debootstrap (the default): a fresh Debian 12 root, the packages installed with
#               apt and their dependencies fetched; dpkg: dpkg --root into a temporary folder,
#               run with this machine's libraries (offline); none: no install check.
# The packages land in build/packages/. Run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
nocheck="" root_kind=debootstrap build=yes
while [ $# -gt 0 ]; do
  case $1 in
    --nocheck) nocheck=nocheck; shift ;;
    --no-build) build=""; shift ;;
    --root) root_kind=$2; shift 2 ;;
    *) echo "usage: tools/package.sh [--nocheck] [--no-build] [--root debootstrap|dpkg|none]" >&2; exit 2 ;;
  esac
done
bash tools/install-deps.sh --package

out=$PWD/build/packages
work=$(mktemp -d)
chmod 755 "$work"  # the ordinary user runs the game from inside it
cleanup() {
  # A root's mounts go before its files.
  for m in proc dev/pts dev sys; do umount -l "$work/root/$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
step() { echo "== $*"; }
# Runs a long, quiet command with its output in LOG, saying every 30 s that it still runs.
quietly() {  # quietly LOG WHAT COMMAND...
  local log=$1 what=$2 pid start=$SECONDS
  shift 2
  "$@" >"$log" 2>&1 &
  pid=$!
  while ! timeout 30 tail --pid="$pid" -f /dev/null; do
    echo "  ... $what: $((SECONDS - start)) s so far"
  done
  wait "$pid"
}
fail() { echo "tools/package.sh: FAILED: $*" >&2; exit 1; }

if [ -n "$build" ]; then
  step "building the packages"
  version=$(dpkg-parsechangelog -S Version)
  src=$work/tollywinder-$version
  mkdir -p "$src"
  # What git tracks or would (not the build folders nor the browser test's modules).
  git ls-files -co --exclude-standard | grep -v '^tests/web/node_modules/' | tar -T - -c | tar -x -C "$src"
  start=$SECONDS
  echo "dpkg-buildpackage: the game, the service and their data (a few minutes)"
  quietly "$work/build.log" "building" bash -c \
    "cd '$src' && DEB_BUILD_OPTIONS='parallel=$(nproc) $nocheck' dpkg-buildpackage -us -uc -b" ||
    { tail -n 60 "$work/build.log"; fail "dpkg-buildpackage"; }
  echo "built in $((SECONDS - start)) s"
  grep -E '^[0-9]+% tests passed' "$work/build.log" | sed 's/^/  the suite in the package build: /' || true
  rm -rf "$out" && mkdir -p "$out"
  mv "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/
fi
for deb in "$out"/*.deb; do
  printf '  %-48s %6s KiB\n' "$(basename "$deb")" "$(($(stat -c %s "$deb") / 1024))"
done

step "checking the packages"
lintian --fail-on error,warning --display-info "$out"/*.changes || fail "lintian"
unpacked=$work/unpacked
for deb in "$out"/*.deb; do dpkg-deb -x "$deb" "$unpacked"; done
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli"
unit=$unpacked/lib/systemd/system/tollywinder-server.service
# The unit against the units it is started among (this machine's), with its binary unpacked.
cp -rn /lib/systemd/system/. "$unpacked/lib/systemd/system/"
systemd-analyze verify --man=no --root="$unpacked" "$unit" || fail "systemd-analyze verify"
systemd-analyze security --offline=yes --root="$unpacked" tollywinder-server.service |
  tail -n 1 | sed 's/^→ /  /'
echo "lintian, desktop-file-validate, appstreamcli and systemd-analyze: clean"

[ "$root_kind" = none ] && exit 0
root=$work/root
step "installing into a throwaway root ($root_kind)"
# The three packages; the debug symbols stay out.
debs=("$out"/tollywinder_*.deb "$out"/tollywinder-data_*.deb "$out"/tollywinder-server_*.deb)
game_user=player
[ "$root_kind" = debootstrap ] && echo "debootstrap: a minimal Debian 12 root to install into"
if [ "$root_kind" = debootstrap ] &&
   ! quietly "$work/debootstrap.log" "debootstrap" debootstrap --variant=minbase bookworm "$root" \
       "${DEBIAN_MIRROR:-http://deb.debian.org/debian}"; then
  tail -n 5 "$work/debootstrap.log"
  echo "debootstrap cannot run here: installing with dpkg --root instead"
  rm -rf "$root"
  root_kind=dpkg
fi
if [ "$root_kind" = debootstrap ]; then
  cp /etc/resolv.conf "$root/etc/"
  # A workplace whose network presents its own authority: the root trusts what this machine does.
  cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/" 2>/dev/null || true
  mount -t proc proc "$root/proc"
  mount --bind /dev "$root/dev"
  mkdir -p "$root/tmp/debs" && cp "${debs[@]}" "$root/tmp/debs/"
  in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
  echo "apt: the packages and what they depend on, into the root"
  quietly "$work/apt.log" "installing" in_root sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends /tmp/debs/*.deb' ||
    { tail -n 30 "$work/apt.log"; fail "apt install of the packages"; }
  in_root useradd --create-home "$game_user"
  uid=$(in_root id -u "$game_user")
  run_as_user() { chroot --userspec="$uid:$uid" "$root" env -i PATH=/usr/bin:/bin:/usr/games "$@"; }
  prefix_dir=/usr
  home=/home/$game_user
else
  mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
  touch "$root/var/lib/dpkg/status"
  dpkg --root="$root" --force-depends --force-script-chrootless -i "${debs[@]}" >"$work/dpkg.log" 2>&1 ||
    { tail -n 30 "$work/dpkg.log"; fail "dpkg --root"; }
  chmod -R a+rX "$root"
  in_root() { "$@"; }
  home=$work/home
  mkdir -p "$home" && chown nobody "$home"
  run_as_user() { runuser -u nobody -- env -i PATH=/usr/bin:/bin:/usr/games "$@"; }
  prefix_dir=$root/usr
fi
find "$root/usr" -printf '%p %s %T@\n' | sort >"$work/usr.before"

run_as_user "$prefix_dir/games/tollywinder" --version | grep -q '^tollywinder ' || fail "tollywinder --version"
run_as_user "$prefix_dir/bin/tollywinder-server" --version | grep -q '^tollywinder-server ' ||
  fail "tollywinder-server --version"
echo "--version: $(run_as_user "$prefix_dir/games/tollywinder" --version)"

home_on_host=$home
[ "$root_kind" = debootstrap ] && home_on_host=$root$home
home_files() { (cd "$home_on_host" && find . -type f ! -path './.cache/*' | sort); }
home_before=$(home_files)
# The game, headless, as the user with a fresh home, for three seconds.
run_as_user env HOME="$home" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
  timeout -s INT 3 "$prefix_dir/games/tollywinder" >"$work/game.log" 2>&1 || true
[ -f "$home_on_host/.config/tollywinder/app.ini" ] || fail "the game wrote no settings under the home"
find "$root/usr" -printf '%p %s %T@\n' | sort >"$work/usr.after"
cmp -s "$work/usr.before" "$work/usr.after" || fail "the game changed files under /usr"
echo "the game wrote: $(comm -13 <(echo "$home_before") <(home_files) | tr '\n' ' ')"

# The service from its unit's command line, on a temporary database, on a free port.
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
db_dir=$(in_root mktemp -d)
command=${exec_start//\/var\/lib\/tollywinder-server/$db_dir}
command=${command//\$TOLLYWINDER_SERVER_OPTS/--port 18480}
[ "$root_kind" = dpkg ] && command=${command//\/usr\/bin/$root\/usr\/bin}
[ "$root_kind" = dpkg ] && db_dir_host=$db_dir || db_dir_host=$root$db_dir
# Something already answering there would pass the check for us.
if curl -fsS --max-time 2 http://127.0.0.1:18480/health >/dev/null 2>&1; then
  fail "port 18480 is taken by another service"
fi
in_root $command >"$work/server.log" 2>&1 &
server=$!
ok=""
for _ in $(seq 100); do
  ok=$(curl -fsS --max-time 2 http://127.0.0.1:18480/health 2>/dev/null) && break
  sleep 0.1
done
# The server runs under chroot in a subshell: killing the subshell would leave it running.
pkill -f -- "--database $db_dir/" 2>/dev/null || true
kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true
[ -n "$ok" ] || { cat "$work/server.log"; fail "the service did not answer /health"; }
echo "the service answered /health: $ok"
rm -rf "$db_dir_host"

step "removing the packages"
# The service's database: removing the package keeps it, purging removes it.
state=$root/var/lib/tollywinder-server
mkdir -p "$state" && touch "$state/tollywinder.db"
if [ "$root_kind" = debootstrap ]; then
  in_root dpkg --remove tollywinder-server >"$work/purge.log" 2>&1 ||
    { cat "$work/purge.log"; fail "dpkg --remove"; }
else
  dpkg --root="$root" --force-script-chrootless --force-depends --remove tollywinder-server \
    >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "dpkg --remove"; }
fi
[ -f "$state/tollywinder.db" ] || fail "removing tollywinder-server removed its database"
if [ "$root_kind" = debootstrap ]; then
  in_root dpkg --purge tollywinder tollywinder-server tollywinder-data >"$work/purge.log" 2>&1 ||
    { cat "$work/purge.log"; fail "dpkg --purge"; }
  left=$(in_root sh -c 'for f in $(ls /tmp/debs/*.deb); do dpkg-deb -c "$f"; done' |
         awk '{print $6}' | sed 's|^\.||' | grep -v '/$' | while read -r f; do
           [ -e "$root$f" ] && echo "$f"; done || true)
else
  dpkg --root="$root" --force-script-chrootless --force-depends --purge tollywinder tollywinder-server tollywinder-data \
    >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "dpkg --purge"; }
  left=$(for f in "${debs[@]}"; do dpkg-deb -c "$f"; done | awk '{print $6}' | sed 's|^\.||' |
         grep -v '/$' | while read -r f; do [ -e "$root$f" ] && echo "$f"; done || true)
fi
[ -z "$left" ] || fail "files left after removal: $left"
[ ! -e "$state" ] || fail "purging tollywinder-server left $state"
echo "removed: no file of the packages is left; the database kept on removal, gone on purge"
