#!/usr/bin/env bash
# Seconds of wall time per day of play: the autoplay bot plays N days headless, a new process a day
# continuing the save the one before left (as bench/soak.sh plays them), and each process is timed
# from its start to its exit (start-up, the menu, the city's load, the day, the save).
#
#   bench/autoplay_day.sh [--days N] [--seed S] [--policy careful|sloppy] [--build DIR] [--out DIR]
#     --days N    days to play (default 10)
#   BG_JOBS=N     build jobs (default 4)
#
# Prints, over the days: the wall seconds per day (median, min, max), the game seconds per day
# (frames at the fixed headless step of 1/60 s; read from the process as its run finishes, under gdb, when
# gdb is there), and the machine's load average before and after. One line a day first:
#   day <n> wall <s> game <s> money <start> -> <end>
set -uo pipefail
cd "$(dirname "$0")/.."
days=10
seed=1
policy=careful
build=build
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --days) days="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --policy) policy="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "usage: bench/autoplay_day.sh [--days N] [--seed S] [--policy careful|sloppy] [--build DIR] [--out DIR]" >&2
       exit 2 ;;
  esac
done
case "$days" in ''|*[!0-9]*|0) echo "autoplay_day: --days wants a number above 0" >&2; exit 2 ;; esac
[ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build "$build" --parallel "${BG_JOBS:-4}" --target bastion-gate >/dev/null || {
  echo "autoplay_day: the build failed" >&2; exit 1; }
game="$(cd "$build" && pwd)/bastion-gate"
[ -z "$out" ] && out="$build/autoplay-day"
rm -rf "$out"
mkdir -p "$out/data" "$out/config"
out="$(cd "$out" && pwd)"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy

# The frame count as the process ends, from the debugger: the game prints nothing of it.
gdb_ok=0
if command -v gdb >/dev/null 2>&1; then gdb_ok=1; fi
play() {
  if [ "$gdb_ok" = 1 ]; then
    gdb -q -batch -nx -ex 'set pagination off' -ex 'set startup-with-shell off' -ex 'break bg::App::Finish' -ex run \
        -ex 'printf "autoplay-day frames %lld\n", (long long) bg::Time::frameCount' -ex continue \
        --args "$game" "$@"
  else
    "$game" "$@"
  fi
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "autoplay_day: $days days, policy $policy, seed $seed, build $build, load $load_before"
for d in $(seq 1 "$days"); do
  t0=$(date +%s.%N)
  XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config" \
    play --headless --autoplay --policy "$policy" --seed "$seed" --days 1 >"$out/day-$d.out" 2>"$out/day-$d.err"
  t1=$(date +%s.%N)
  line=$(grep -m1 '^{"day"' "$out/day-$d.out")
  if [ -z "$line" ]; then
    echo "autoplay_day: day $d gave no line (see $out/day-$d.err):" >&2
    grep -m3 -E 'autoplay stuck|ERROR|error' "$out/day-$d.err" >&2
    break
  fi
  frames=$(sed -n 's/^autoplay-day frames \([0-9]*\)$/\1/p' "$out/day-$d.out" | tail -1)
  awk -v a="$t0" -v b="$t1" -v f="${frames:-}" -v l="$line" 'BEGIN {
    match(l, /"day":[0-9-]+/); day = substr(l, RSTART + 6, RLENGTH - 6)
    match(l, /"money_start":[0-9-]+/); ms = substr(l, RSTART + 14, RLENGTH - 14)
    match(l, /"money_end":[0-9-]+/); me = substr(l, RSTART + 12, RLENGTH - 12)
    printf "day %s wall %.1f game %s money %s -> %s\n", day, b - a, (f == "" ? "?" : sprintf("%.0f", f / 60)), ms, me }' |
    tee -a "$out/days.txt"
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
[ -s "$out/days.txt" ] || { echo "autoplay_day: no day was played"; exit 1; }
python3 - "$out/days.txt" "$load_before" "$load_after" <<'EOF'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
wall = [float(r[3]) for r in rows]
game = [float(r[5]) for r in rows if r[5] != "?"]
def spread(v):
    return f"median {statistics.median(v):.1f}, min {min(v):.1f}, max {max(v):.1f}"
print(f"autoplay_day: {len(rows)} days; wall seconds per day {spread(wall)}")
if game:
    ratio = statistics.median([float(r[5]) / float(r[3]) for r in rows if r[5] != "?"])
    print(f"autoplay_day: game seconds per day {spread(game)}; game time runs {ratio:.1f}x the wall clock (median)")
else:
    print("autoplay_day: game seconds per day unknown (no gdb to read the frame count)")
print(f"autoplay_day: load average (1, 5, 15 min) {sys.argv[2]} before, {sys.argv[3]} after, on {__import__('os').cpu_count()} cores")
EOF
