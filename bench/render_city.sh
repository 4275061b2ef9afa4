#!/usr/bin/env bash
# Frame time of the city at 1280x720 under a virtual display, from the player's eyes and from the
# overview, at each quality preset. Each run also measures an empty frame (the screen cleared and
# swapped, nothing drawn) on the same display, so the ratio frame / empty compares across machines.
# The CPU column is the whole process's CPU time per frame (the GL driver's threads included),
# which varies far less than the wall clock on a machine shared with other work.
# Usage: bench/render_city.sh [build-dir] [frames] [views] [qualities]
#   views: space-separated, "player" (the player's own camera) or a viewpoint of the city
#   e.g.   bench/render_city.sh build 240 "player Overview" "low medium high"
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
frames="${2:-240}"
views="${3:-player Overview}"
qualities="${4:-low medium high}"
game="$build/bastion-gate"
[ -x "$game" ] || { echo "no $game: build the game first" >&2; exit 1; }

# Starts play straight in the city, without the menu and loading screen, so every counted frame is
# the city. A fixed seed and frame step make every run draw the same day: the same survivors at the
# same places on the same frame.
start=(--scene city --seed 1 --dt 0.016666)

# Each run gets a data folder of its own, so no save or stored setting of an earlier run (or of
# another player of this machine) changes the day that is drawn.
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

row() { printf '%-10s %-7s %9s %9s %7s %10s %9s %7s %8s\n' "$@"; }
row view quality "median ms" "p90 ms" draws triangles "empty ms" ratio "CPU ms"
status=0
for view in $views; do
  cam=()
  [ "$view" = player ] || cam=(--camera "$view")
  for q in $qualities; do
    rm -rf "${data:?}"/*
    line=$(XDG_DATA_HOME="$data" BG_RENDER_STATS=1 ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy \
      xvfb-run -a -s "-screen 0 1920x1080x24" "$game" "${start[@]}" "${cam[@]}" --frames "$frames" \
      --windowed 1280x720 --quality "$q" 2>&1 | grep "Renderer stats" || true)
    if [ -z "$line" ]; then
      echo "$view $q: the game printed no frame statistics" >&2
      status=1
      continue
    fi
    field() { sed -n "s/.*$1.*/\\1/p" <<<"$line"; }
    median=$(field 'median frame \([0-9.]*\) ms')
    p90=$(field 'p90 \([0-9.]*\) ms')
    draws=$(field ' \([0-9]*\) draw calls')
    tris=$(field ' \([0-9]*\) triangles')
    empty=$(field 'empty frame \([0-9.]*\) ms')
    cpu=$(field 'CPU \([0-9.]*\) ms per frame')
    ratio=$(awk -v m="$median" -v e="$empty" 'BEGIN { if (e > 0) printf "%.1f", m / e; else print "-" }')
    row "$view" "$q" "$median" "$p90" "$draws" "$tris" "$empty" "$ratio" "$cpu"
  done
done
exit $status
