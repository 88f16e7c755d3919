#!/usr/bin/env bash
# Installs the build with cmake --install into a temporary prefix, plays level 1 of the installed
# game as an ordinary user with a fresh home under a private X display, and checks that every
# file the game wrote is in that home's XDG folders and that the prefix is as installed. Then
# the same for a portable copy, which keeps everything beside its program.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Root writes anywhere, so root plays as nobody.
as_user=()
user=$(id -un)
if [ "$(id -u)" = 0 ]; then as_user=(runuser -u nobody --); user=nobody; fi

# Xvfb picks a free display and writes its number once it accepts connections: no clash with
# another display, and no start raced on a busy machine. Without -noreset it would start over
# when the first game closes, and the next game could come while it does (seen on a busy run).
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.05; done
disp=:$(head -n 1 "$work/display")
[ "$disp" != ":" ] || { echo "FAIL: the private X display did not start"; exit 1; }
for _ in $(seq 200); do DISPLAY=$disp xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
chmod -R a+rX "$prefix"
listing() { (cd "$1" && find . -printf '%p %s %T@ %m\n' | sort); }

# Polls CONDITION (a command) every 50 ms for up to 10 s.
await() {
  for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
  return 1
}
windows() { DISPLAY=$disp xdotool search --onlyvisible --classname '^tollywinder$' 2>/dev/null | wc -l; }
window_shown() { [ "$(windows)" -ge 1 ]; }
dialog_shown() { [ "$(windows)" -ge 2 ]; }
dialog_gone() { [ "$(windows)" -le 1 ]; }

# Starts PROGRAM as the user with HOME, wins level 1 (one step, three pushes), waits for BESTS
# to be written, dismisses the victory dialog and closes the window with the ribbon's close
# button, as a player would.
play() {
  local program=$1 home=$2 bests=$3
  local runtime
  runtime=$(mktemp -d -p "$work" run.XXXXXX) && chown "$user" "$runtime"
  "${as_user[@]}" env -i HOME="$home" DISPLAY="$disp" SDL_AUDIODRIVER=dummy \
    XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin "$program" >"$work/game.log" 2>&1 &
  local game=$!
  await dialog_gone  # nothing left of an earlier run
  await window_shown || fail "no game window appeared: $(cat "$work/game.log")"
  local window
  window=$(DISPLAY=$disp xdotool search --onlyvisible --classname '^tollywinder$' | head -n 1)
  DISPLAY=$disp xdotool windowfocus --sync "$window"
  DISPLAY=$disp xdotool key --delay 100 F5 Right Right Right Right
  await test -s "$bests" || fail "no best was written to $bests"
  await dialog_shown || fail "no victory dialog"
  DISPLAY=$disp xdotool key Escape
  await dialog_gone || fail "the victory dialog stayed"
  eval "$(DISPLAY=$disp xdotool getwindowgeometry --shell "$window")"
  DISPLAY=$disp xdotool mousemove $((X + WIDTH - 15)) $((Y + 10)) click 1
  await eval '! kill -0 '"$game"' 2>/dev/null' || { kill "$game"; fail "the game did not close"; }
  wait "$game" || fail "the game ended with status $?: $(cat "$work/game.log")"
}

# Every regular file under HOME, relative to it; library caches (fonts) are not the game's.
written() { (cd "$1" && find . -type f ! -path './.cache/*' | sort); }

# Installed.
home=$work/home
mkdir "$home" && chown "$user" "$home"
before=$(listing "$prefix")
"${as_user[@]}" "$prefix/bin/tollywinder" --version | grep -q '^tollywinder ' || fail "--version"
play "$prefix/bin/tollywinder" "$home" "$home/.local/share/tollywinder/bests.txt"
expected="./.config/tollywinder/app.ini
./.config/tollywinder/mixer.ini
./.local/share/tollywinder/bests.txt
./.local/share/tollywinder/wins.txt"
[ "$(written "$home")" = "$expected" ] || fail "installed, the game wrote: $(written "$home")"
grep -q '^1 4 ' "$home/.local/share/tollywinder/bests.txt" ||
  fail "no best of 4 moves: $(cat "$home/.local/share/tollywinder/bests.txt")"
[ "$(stat -c %a "$home/.config/tollywinder")" = 700 ] || fail "the settings folder is not 0700"
[ "$(listing "$prefix")" = "$before" ] || fail "the prefix changed"
echo "installed: wrote $(written "$home" | tr '\n' ' ')"

# Portable: the program with its data in one folder the user can write.
portable=$work/portable
mkdir "$portable"
cp "$prefix/bin/tollywinder" "$portable/"
cp -r "$prefix/share/tollywinder/." "$portable/"
chown -R "$user" "$portable"
home2=$work/home2
mkdir "$home2" && chown "$user" "$home2"
play "$portable/tollywinder" "$home2" "$portable/bests.txt"
[ -z "$(written "$home2")" ] || fail "portable, the game wrote to the home: $(written "$home2")"
for f in app.ini mixer.ini bests.txt wins.txt; do
  [ -f "$portable/$f" ] || fail "portable, no $f beside the program"
done
echo "portable: wrote app.ini mixer.ini bests.txt wins.txt beside the program"
