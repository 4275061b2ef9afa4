#!/usr/bin/env python3
"""kill_check.py OUT_DIR [KILLS]: checks what bench/kill_test.sh left in OUT_DIR (chain-N/runs.txt and lines.txt) and prints the
kills, the saves found whole and every inconsistency. Exit 0 when every check held (and, given
KILLS, that many kills were made).

A run that ends by itself before its kill because the bot got stuck ("autoplay stuck: ..." on its
stderr, exit 1) says nothing about the saves: the chain went on from the disk as after a kill, and
such runs are counted and listed by reason apart from the verdict. A run that ends any other way
(a crash, a sanitizer report, an exit code the game does not give) is a failure.

After each kill the save on disk must be whole (or absent while no day has been reported yet), and
its (day, money) must be one the bot reported: a day's (day, money_start), or (day + 1, money_end)
of the day before it; and it must not be older than the last day reported before the kill.
"""
import glob
import json
import os
import sys


def main(out_dir, expected=0):
    kills = whole = consistent = unconfirmed = 0
    kill_points = save_points = 0
    loading_kills = 0
    problems = []
    stuck = {}  # runs the bot gave up as stuck before their kill: reason -> runs
    stuck_runs = 0
    chains = sorted(glob.glob(os.path.join(out_dir, "chain-*")))
    days_reached = []
    for chain in chains:
        name = os.path.basename(chain)
        lines = []
        for path in sorted(glob.glob(os.path.join(chain, "run-*.out")), key=lambda p: int(p.split("-")[-1].split(".")[0])):
            run = int(path.split("-")[-1].split(".")[0])
            for text in open(path, encoding="utf-8", errors="replace"):
                text = text.strip()
                if text.startswith("{") and '"day"' in text:
                    try:
                        lines.append((run, json.loads(text)))
                    except ValueError:
                        pass
        known = {(l["day"], l["money_start"]) for _, l in lines} | {(l["day"] + 1, l["money_end"]) for _, l in lines}
        # A day's morning save holds the money after that morning's bookings (day 3's support).
        known |= {(l["day"], l["money_saved"]) for _, l in lines if "money_saved" in l}
        runs = [r.split() for r in open(os.path.join(chain, "runs.txt"))] if os.path.exists(os.path.join(chain, "runs.txt")) else []
        loading_kills_in_a_row = 0
        saved_once = False
        for r in runs:
            run, how, rc = int(r[0]), r[1], int(r[2])
            state = r[r.index("|") + 1:]
            if rc not in (0, 137):
                err = open(os.path.join(chain, f"run-{run}.err"), encoding="utf-8", errors="replace").read().splitlines()
                why = [l for l in err if l.startswith("autoplay stuck: ")]
                if rc == 1 and why:
                    stuck_runs += 1
                    stuck.setdefault(why[0][:240], []).append(f"{name} run {run}")
                else:
                    last_err = [l for l in err if "ERROR" in l or "runtime error" in l] or err[-1:] or ["(nothing on stderr)"]
                    problems.append(f"{name} run {run} ({how}): ended with code {rc} before its kill: {last_err[0][:200]}")
            if rc != 137:
                loading_kills_in_a_row = 0
                saved_once = saved_once or state[0] == "save=whole"
                continue
            kills += 1
            kill_points += how.startswith("point:")
            save_points += how.startswith("point:") and "save:" in how
            reported = [l["day"] for n, l in lines if n <= run]
            last = max(reported) if reported else 0
            save = state[0].split("=")[1]
            loading = state[-1] == "loading=1"
            loading_kills += loading
            if save == "whole":
                whole += 1
                day, money = int(state[1]), int(state[2])
                if (day, money) in known:
                    consistent += 1
                elif day >= last and not any(l["day"] == day for _, l in lines):
                    # A save newer than every report: its morning was booked before it was written, or
                    # kills came in the frames a day ended, before the bot's line for it; and no process
                    # has reported that day since. Nothing contradicts it, nothing confirms it.
                    consistent += 1
                    unconfirmed += 1
                else:
                    problems.append(f"{name} run {run} ({how}): the save holds day {day} with {money}, which no reported day had")
                if day < last and loading_kills_in_a_row < 2:
                    problems.append(f"{name} run {run} ({how}): the save holds day {day}, but day {last} was reported already")
            elif save == "none" and not saved_once and last <= 1:
                whole += 1  # no save written yet: day 1 has none
                consistent += 1
            elif save in ("none", "missing-with-backup") and loading_kills_in_a_row >= 2:
                # Two starts in a row died loading it: the game sets such a save aside by design.
                whole += 1
                consistent += 1
            else:
                problems.append(f"{name} run {run} ({how}): the save on disk is {save} (day {last} reported)")
            saved_once = saved_once or save == "whole"
            loading_kills_in_a_row = loading_kills_in_a_row + 1 if loading else 0
        saved_days = [int(r[r.index("|") + 2]) for r in runs if r[r.index("|") + 1] == "save=whole"]
        days_reached.append((max([l["day"] for _, l in lines], default=0), max(saved_days, default=0)))
    print(f"kill test: {kills} kills ({kill_points} at named points, {save_points} of them while saving; "
          f"{loading_kills} while a save was loading), saves found whole {whole}/{kills}, "
          f"day and money consistent with a reported day {consistent}/{kills}"
          + (f" ({unconfirmed} of them newer than every report, a day no process has finished since)" if unconfirmed else ""))
    print("kill test: per chain, the last day reported and the last day saved: "
          + ", ".join(f"{r}/{d}" for r, d in days_reached))
    print(f"kill test: {stuck_runs} runs ended early with the bot stuck (the chain went on from the disk)")
    for why, runs in sorted(stuck.items(), key=lambda kv: -len(kv[1])):
        print(f"  {len(runs)} x {why}  [{', '.join(runs[:4])}{', ...' if len(runs) > 4 else ''}]")
    for p in problems[:20]:
        print("  " + p)
    if len(problems) > 20:
        print(f"  ... {len(problems) - 20} more")
    # The verdict is about the saves; the bot's stucks are reported above, not judged here.
    if kills < expected:
        print(f"  only {kills} of the {expected} kills were made")
    good = kills > 0 and kills >= expected and whole == kills and consistent == kills and not problems
    print("kill test: every check held" if good else "kill test: FAILED")
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 0))
