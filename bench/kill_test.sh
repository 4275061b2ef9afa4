#!/usr/bin/env bash
# Kills the autoplay bot dead (SIGKILL) at random moments and continues from what is on disk each
# time, as a phone that loses power does. Some kills land on the game's named kill points
# (BG_KILL_AT: the day's end, the morning, each step of writing the save), the others after a random
# wall time. After every kill the save on disk must be whole, and its day and money must be ones the
# bot reported: the day after a reported day with that day's money_end, or a reported day with its
# money_start; never a day lost (it holds the last reported day or the one after).
#
#   bench/kill_test.sh [--kills N] [--chains C] [--seed S] [--build DIR] [--out DIR]
#     --kills N   kills in all (default 200), shared by the chains
#     --chains C  independent games killed side by side (default 4)
#   BG_JOBS=N     build jobs (default 4)
# A run the bot gives up as stuck before its kill ("autoplay stuck: ...", exit 1) is taken as a kill
# would be: the chain goes on from the disk, so every chain still makes its kills. Stucks are counted
# and listed by reason apart; the verdict is about the saves. A chain whose game will not even run
# (ten runs in a row ending by neither a kill, a day played nor a stuck) gives up, and falls short.
# Prints the kills, how many saves were found whole, the stucks and every inconsistency; exit 0 when
# every kill was made and every save held.
set -uo pipefail
cd "$(dirname "$0")/.."
kills=200
chains=4
seed=7
build=build
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --kills) kills="$2"; shift 2 ;;
    --chains) chains="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "usage: bench/kill_test.sh [--kills N] [--chains C] [--seed S] [--build DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done
[ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build "$build" --parallel "${BG_JOBS:-4}" --target bastion-gate bg_savedump >/dev/null || {
  echo "kill test: the build failed" >&2; exit 1; }
game="$(cd "$build" && pwd)/bastion-gate"
dump="$(cd "$build" && pwd)/tools/bg_savedump"
[ -z "$out" ] && out="$build/kill"
rm -rf "$out"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy

# One game killed again and again in $out/chain-C. Each run is one line of runs.txt:
#   <run> <how> <rc> <seconds> <killed-at> | the disk after it: save=<whole|none|broken> day money loading
chain() {
  local c="$1" target="$2" dir="$out/chain-$1"
  mkdir -p "$dir/data" "$dir/config"
  RANDOM=$((seed * 100 + c))
  local done_kills=0 run=0 day_secs=40 points="" failing=0
  local data="$dir/data/bastion-gate"
  while [ "$done_kills" -lt "$target" ]; do
    run=$((run + 1))
    : >"$dir/points.log"
    local how at="" t0 t1 rc
    if [ -n "$points" ] && [ $((RANDOM % 5)) -lt 2 ]; then
      # A named point: half the time one of the save's own steps.
      local n
      n=$(wc -l <"$points")
      local saves=()
      mapfile -t saves < <(grep -n " save: " "$points" | cut -d: -f1)
      if [ $((RANDOM % 2)) -eq 0 ] && [ ${#saves[@]} -gt 0 ]; then
        at=${saves[$((RANDOM % ${#saves[@]}))]}
      else
        at=$(( (RANDOM % n) + 1 ))
      fi
      how="point:$at:$(sed -n "${at}p" "$points" | cut -d' ' -f2- | tr ' ' '_')"
      t0=$(date +%s.%N)
      { BG_KILL_AT="$at" BG_KILL_LOG="$dir/points.log" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" \
          timeout -s KILL 900 "$game" --headless --autoplay --policy careful --seed "$((seed + run))" --days 1 \
          >"$dir/run-$run.out" 2>"$dir/run-$run.err"; } 2>/dev/null
      rc=$?
    else
      # A random wall time within about a day's play.
      local ms=$(( (RANDOM * 32768 + RANDOM) % (day_secs * 1200) + 200 ))
      at=$(awk -v ms="$ms" 'BEGIN { printf "%.1f", ms / 1000 }')
      how="time:${at}s"
      t0=$(date +%s.%N)
      { BG_KILL_LOG="$dir/points.log" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" \
          timeout -s KILL "$at" "$game" --headless --autoplay --policy careful --seed "$((seed + run))" --days 1 \
          >"$dir/run-$run.out" 2>"$dir/run-$run.err"; } 2>/dev/null
      rc=$?
    fi
    t1=$(date +%s.%N)
    local secs
    secs=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }')
    cat "$dir/run-$run.out" >>"$dir/lines.txt"
    if [ "$rc" -eq 0 ]; then
      # A whole day played: its kill points are the menu of the next point kills.
      cp "$dir/points.log" "$dir/points.day"
      points="$dir/points.day"
      day_secs=$(awk -v s="$secs" 'BEGIN { v = int(s + 0.5); print (v < 5 ? 5 : v) }')
    elif [ "$rc" -eq 137 ]; then
      done_kills=$((done_kills + 1))
    fi
    # A stuck bot ends its run early; the next run continues the same disk, as after a kill.
    if [ "$rc" -eq 0 ] || [ "$rc" -eq 137 ] || { [ "$rc" -eq 1 ] && grep -q '^autoplay stuck: ' "$dir/run-$run.err"; }; then
      failing=0
    else
      failing=$((failing + 1))
    fi
    local state="save=none"
    if [ -f "$data/Save.txt" ]; then
      if "$dump" "$data/Save.txt" >"$dir/run-$run.save.json" 2>/dev/null; then
        state="save=whole $(python3 -c 'import json,sys; s=json.load(open(sys.argv[1])); print(s["DayManager"]["Day"], s["GameManager"]["SaveMoney"])' "$dir/run-$run.save.json")"
      else
        state="save=broken"
      fi
    elif [ -f "$data/Save.backup.txt" ]; then
      state="save=missing-with-backup"
    fi
    local loading=0
    [ -f "$data/Save.loading" ] && loading=1
    echo "$run $how $rc $secs | $state loading=$loading" >>"$dir/runs.txt"
    if [ "$failing" -ge 10 ]; then
      echo "kill test: chain $c gives up after $failing runs in a row that the game did not play (see $dir)" >&2
      break
    fi
  done
}

echo "kill test: $kills kills over $chains chains, build $build"
per=$(( (kills + chains - 1) / chains ))
left=$kills
for c in $(seq 1 "$chains"); do
  n=$(( left < per ? left : per ))
  left=$((left - n))
  [ "$n" -gt 0 ] && chain "$c" "$n" &
done
wait
python3 "$(pwd)/bench/kill_check.py" "$out" "$kills"
