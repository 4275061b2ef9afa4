#!/usr/bin/env bash
# Peak resident memory of the game in the city: headless, and windowed at 1280x720 under a virtual
# display at each quality preset. Peak is /usr/bin/time's "Maximum resident set size". Each run gets
# a data folder of its own, so no save or stored setting changes what is loaded.
# With BG_MEMORY_SMAPS=1 it also samples /proc/PID/smaps_rollup and the largest mappings of each
# run twice a second and prints the sample of the largest resident size (where the memory goes).
# Usage: bench/memory.sh [build-dir] [frames] [runs]
#   runs: space-separated, "headless" and/or quality presets, e.g. "headless low medium high"
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
frames="${2:-240}"
runs="${3:-headless low medium high}"
game="$build/bastion-gate"
[ -x "$game" ] || { echo "no $game: build the game first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time (Debian package time)" >&2; exit 1; }

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
start=(--scene city --seed 1 --dt 0.016666 --frames "$frames")

# The largest mappings of a running process by resident size, named by their file or kind.
top_maps() {
  awk '/^[0-9a-f]+-[0-9a-f]+ /{name = ($6 == "" ? "[anon]" : $6)} /^Rss:/{rss[name] += $2}
       END {for (n in rss) printf "%8.1f MB  %s\n", rss[n] / 1024, n}' "/proc/$1/smaps" | sort -rn | head -12
}

printf '%-9s %9s\n' run "peak MB"
for run in $runs; do
  rm -rf "${data:?}"/*
  args=("${start[@]}")
  wrap=()
  if [ "$run" = headless ]; then
    args+=(--headless)
    own="^$game .*--headless"
  else
    args+=(--windowed 1280x720 --quality "$run")
    own="^$game .*--quality $run"
    wrap=(xvfb-run -a -s "-screen 0 1920x1080x24")
  fi
  log="$data/time.log"
  XDG_DATA_HOME="$data" ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy "${wrap[@]}" \
    /usr/bin/time -v -o "$log" "$game" "${args[@]}" >/dev/null 2>&1 &
  runner=$!
  if [ "${BG_MEMORY_SMAPS:-0}" = 1 ]; then
    # Sample the game's own process while it runs and keep the sample of the largest resident size.
    snap="$data/snap.txt"
    most=0
    while kill -0 "$runner" 2>/dev/null; do
      pid=$(pgrep -n -f "$own" || true)
      if [ -n "$pid" ] && [ -r "/proc/$pid/smaps_rollup" ]; then
        rss=$(awk '/^Rss:/{print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
        if [ "${rss:-0}" -gt "$most" ] &&
          { grep -E '^(Rss|Pss_Anon|Pss_File|Anonymous)' "/proc/$pid/smaps_rollup"; top_maps "$pid"; } \
            >"$snap.new" 2>/dev/null; then
          mv "$snap.new" "$snap"
          most=$rss
        fi
      fi
      sleep 0.5
    done
  fi
  wait "$runner" || true
  kb=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$log")
  if [ -z "$kb" ]; then
    echo "$run: no figure (the game did not run)" >&2
    exit 1
  fi
  printf '%-9s %9d\n' "$run" $((kb / 1024))
  if [ -f "${snap:-/nonexistent}" ]; then
    sed 's/^/    /' "$snap"
    rm -f "$snap"
  fi
done
