#!/usr/bin/env bash
# The long end-to-end run: the autoplay bot plays day after day, one new headless process a day,
# each continuing the save the one before left, for several seeds at once. Checked on every day:
#   - the process exits 0 with one JSON line for the day after the last one;
#   - money: the day's money_start = the day before's money_start + income - cost, and within the
#     day money_end = money_start + income - cost;
#   - nothing lost across the continue: the save the process left, and the store a fresh process
#     holds once it has continued that save (bg_savedump --continued), hold the same Block and
#     Quarantine survivors, stock, buildings, upgrades and held pieces, record for record;
#   - no line at error level in the game's log.
#
#   bench/soak.sh [--days N] [--seeds "1 2 3"] [--from D] [--asan] [--policy careful|sloppy]
#     --days N    days to play per seed (default 100; 20 with --asan)
#     --from D    go on from process D of each seed's earlier run (after a fix): the game's folder
#                 is put back as it was before process D ran, and days D to N are played again
#     --asan      the ASan+UBSan build (build-asan/) instead of the normal one (build/)
#     --build DIR a build folder that is already configured
#     --out DIR   where each seed's data, logs and lines go (default <build>/soak)
#   BG_JOBS=N     seeds played at once and build jobs (default 3)
# Prints per seed the days played, the wall time per day and the money check over every day; the
# exit code is 0 only when every check held on every day.
set -uo pipefail
cd "$(dirname "$0")/.."
days=""
seeds="1 2 3"
asan=0
build=""
out=""
policy=careful
from=1
while [ $# -gt 0 ]; do
  case "$1" in
    --days) days="$2"; shift 2 ;;
    --seeds) seeds="$2"; shift 2 ;;
    --from) from="$2"; shift 2 ;;
    --asan) asan=1; shift ;;
    --build) build="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --policy) policy="$2"; shift 2 ;;
    *) echo "usage: bench/soak.sh [--days N] [--seeds \"S ...\"] [--from D] [--asan] [--build DIR] [--out DIR] [--policy P]" >&2
       exit 2 ;;
  esac
done
jobs="${BG_JOBS:-3}"
if [ -z "$build" ]; then
  if [ "$asan" = 1 ]; then
    build=build-asan
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DBG_SANITIZE=ON >/dev/null || exit 1
  else
    build=build
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
  fi
fi
[ -z "$days" ] && { [ "$asan" = 1 ] && days=20 || days=100; }
cmake --build "$build" --parallel "${BG_JOBS:-4}" --target bastion-gate bg_savedump >/dev/null || {
  echo "soak: the build failed" >&2; exit 1; }
game="$(cd "$build" && pwd)/bastion-gate"
dump="$(cd "$build" && pwd)/tools/bg_savedump"
[ -z "$out" ] && out="$build/soak"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
check="$(pwd)/bench/soak_check.py"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Plays the days of one seed in $out/seed-S: day-N.{out,err,log,save.json,continued.json,time},
# and before-N/, the game's folder (without its log) as process N found it, kept for --from.
play_seed() {
  local seed="$1" dir="$out/seed-$1"
  if [ "$from" -le 1 ]; then
    rm -rf "$dir"
    mkdir -p "$dir/data" "$dir/config"
  else
    [ -d "$dir/before-$from" ] || { echo "soak: seed $seed has no folder from before process $from" >&2; return; }
    local game_dir="$dir/data/bastion-gate"
    find "$game_dir" -mindepth 1 -maxdepth 1 ! -name bastion-gate.log -exec rm -rf {} +
    cp -a "$dir/before-$from/." "$game_dir/"
    local n
    for n in $(seq "$from" "$days"); do
      rm -f "$dir"/day-"$n".* 2>/dev/null
      [ "$n" -gt "$from" ] && rm -rf "$dir/before-$n"
    done
  fi
  local d
  for d in $(seq "$from" "$days"); do
    local logfile="$dir/data/bastion-gate/bastion-gate.log" offset=0
    # The folder as this process finds it; only the last few are kept (disk).
    rm -rf "$dir/before-$d"
    mkdir -p "$dir/before-$d" "$dir/data/bastion-gate"
    find "$dir/data/bastion-gate" -mindepth 1 -maxdepth 1 ! -name bastion-gate.log -exec cp -a {} "$dir/before-$d/" \;
    [ "$d" -gt 3 ] && rm -rf "$dir/before-$((d - 3))"
    [ -f "$logfile" ] && offset=$(stat -c %s "$logfile")
    local t0 t1
    t0=$(date +%s.%N)
    XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" \
      "$game" --headless --autoplay --policy "$policy" --seed "$seed" --days 1 \
      >"$dir/day-$d.out" 2>"$dir/day-$d.err"
    local rc=$?
    t1=$(date +%s.%N)
    # Exit code, wall seconds, and the machine's load (1-minute average) as the process ended.
    awk -v a="$t0" -v b="$t1" -v rc="$rc" -v load="$(cut -d' ' -f1 /proc/loadavg)" \
      'BEGIN { printf "%d %.2f %s\n", rc, b - a, load }' >"$dir/day-$d.time"
    # This process's part of the game's log (the whole file when it started over meanwhile).
    if [ -f "$logfile" ]; then
      if [ "$(stat -c %s "$logfile")" -ge "$offset" ]; then tail -c +$((offset + 1)) "$logfile" >"$dir/day-$d.log"
      else cp "$logfile" "$dir/day-$d.log"; fi
    fi
    local save="$dir/data/bastion-gate/Save.txt"
    if [ -f "$save" ]; then
      "$dump" "$save" >"$dir/day-$d.save.json" 2>>"$dir/day-$d.err"
      # What the next day's process will hold once it has continued this save.
      "$dump" --continued "$dir/data/bastion-gate" >"$dir/day-$d.continued.json" 2>>"$dir/day-$d.err"
    fi
    [ "$rc" -eq 0 ] || break
  done
}

echo "soak: $days days, policy $policy, seeds $seeds, build $build, $jobs at once"
running=0
for s in $seeds; do
  play_seed "$s" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait
python3 "$check" --days "$days" "$out" $seeds
