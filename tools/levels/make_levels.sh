#!/usr/bin/env bash
# Makes data/map/NN.map from the drawings in tools/levels/rooms (levels 01-06 are drawn whole,
# the others are rooms the generator fills), then checks every level and writes its winning
# recording to data/solutions/NN.wvr. tools/levels/README.md tells how, and lists the set.
#   tools/levels/make_levels.sh BUILD_DIR [LEVEL...]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}; shift || true
gen=$build/tools/tw_level_gen
rooms=tools/levels/rooms
# Level: the generator's options. Deterministic: every option, the seed included, is fixed here.
# Levels 07-14 have their targets placed by the generator; the rooms of 15-21 carry their own.
mid="--tries 3 --seed 3 --max-states 1000000 --candidates 10"
hard="--max-states 2000000 --layers 5 --candidates 12 --min-changes 20 --min-share 33"
declare -A args=(
  [07]="--targets 4 $mid" [08]="--targets 4 $mid" [09]="--targets 5 $mid" [10]="--targets 4 $mid"
  [11]="--targets 4 $mid" [12]="--targets 4 $mid" [13]="--targets 5 $mid" [14]="--targets 5 $mid"
  [15]="$hard --seed 1" [16]="$hard --seed 1" [17]="$hard --seed 1" [18]="$hard --seed 1"
  [19]="$hard --seed 3" [20]="$hard --seed 1" [21]="$hard --seed 1"
)
levels=("$@")
# Every level the rooms folder draws, by default.
[ ${#levels[@]} -gt 0 ] ||
  mapfile -t levels < <(ls "$rooms" | sed -nE 's/^([0-9]+)\.(map|room)$/\1/p' | sort -u)
for n in "${levels[@]}"; do
  if [ -f "$rooms/$n.map" ]; then
    cp "$rooms/$n.map" "data/map/$n.map"
  else
    # shellcheck disable=SC2086
    "$gen" "$rooms/$n.room" "data/map/$n.map" ${args[$n]}
  fi
done
# Centre each level on the 32 x 20 playfield: blank lines above, floor characters to the left.
for n in "${levels[@]}"; do
  f=data/map/$n.map
  tr -d '\r' <"$f" | awk -v W=32 -v H=20 '
    { line[NR] = $0; if (length($0) > w) w = length($0) }
    END {
      top = int((H - NR) / 2); left = int((W - w) / 2)
      pad = ""; for (i = 0; i < left; i++) pad = pad "0"
      for (i = 0; i < top; i++) printf "\r\n"
      for (i = 1; i <= NR; i++) printf "%s%s\r\n", (line[i] == "" ? "" : pad), line[i]
    }' >"$f.tmp"
  mv "$f.tmp" "$f"
done
"$build/tools/tw_level_check" data/map data/solutions --write
