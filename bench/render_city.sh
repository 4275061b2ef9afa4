#!/usr/bin/env bash
# Frame time of the city at 1280x720 under a virtual display, from the player's eyes and from the
# overview, at each quality preset. Each run also measures an empty frame (the screen cleared and
# swapped, nothing drawn) on the same display, so the ratio frame / empty compares across machines.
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

# Starts play in the city the way a player's New Game does.
start=(--scene city)
if "$game" --help 2>/dev/null | grep -q -- "--new-game"; then start=(--new-game --scene city); fi

printf '%-10s %-7s %9s %9s %7s %10s %9s %7s\n' view quality "median ms" "p90 ms" draws triangles "empty ms" ratio
status=0
for view in $views; do
  cam=()
  [ "$view" = player ] || cam=(--camera "$view")
  for q in $qualities; do
    line=$(BG_RENDER_STATS=1 ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy \
      xvfb-run -a -s "-screen 0 1920x1080x24" "$game" "${start[@]}" "${cam[@]}" --frames "$frames" \
      --windowed 1280x720 --quality "$q" 2>&1 | grep "Renderer stats" || true)
    if [ -z "$line" ]; then
      echo "$view $q: the game printed no frame statistics" >&2
      status=1
      continue
    fi
    median=$(sed -n 's/.*median frame \([0-9.]*\) ms.*/\1/p' <<<"$line")
    p90=$(sed -n 's/.*p90 \([0-9.]*\) ms.*/\1/p' <<<"$line")
    draws=$(sed -n 's/.* \([0-9]*\) draw calls.*/\1/p' <<<"$line")
    tris=$(sed -n 's/.* \([0-9]*\) triangles.*/\1/p' <<<"$line")
    empty=$(sed -n 's/.*empty frame \([0-9.]*\) ms.*/\1/p' <<<"$line")
    ratio=$(awk -v m="$median" -v e="$empty" 'BEGIN { if (e > 0) printf "%.1f", m / e; else print "-" }')
    printf '%-10s %-7s %9s %9s %7s %10s %9s %7s\n' "$view" "$q" "$median" "$p90" "$draws" "$tris" "$empty" "$ratio"
  done
done
exit $status
