#!/usr/bin/env python3
"""Checks what bench/soak.sh left for each seed (day-N.out, .err, .log, .time, .save.json,
.continued.json) and prints per seed the days played, the wall time per day, the money check over
every day, the continue check and the error lines. Exit 0 only when every check held on every day.

  soak_check.py [--days N] OUT_DIR SEED...
"""
import json
import os
import re
import sys

ERROR_LINE = re.compile(r"\[error\]")


def diff(a, b, path, out):
    """Every place where b does not hold what a holds (members b adds are not losses)."""
    if isinstance(a, dict) and isinstance(b, dict):
        for k in sorted(a):
            if k not in b:
                out.append(f"{path}.{k} missing")
            else:
                diff(a[k], b[k], f"{path}.{k}", out)
    elif isinstance(a, list) and isinstance(b, list):
        if len(a) != len(b):
            out.append(f"{path}: {len(a)} entries, then {len(b)}")
        for i, (x, y) in enumerate(zip(a, b)):
            diff(x, y, f"{path}[{i}]", out)
    elif isinstance(a, float) or isinstance(b, float):
        if not (isinstance(a, (int, float)) and isinstance(b, (int, float)) and abs(a - b) <= 1e-4 * max(1, abs(a))):
            out.append(f"{path}: {a} then {b}")
    elif a != b:
        out.append(f"{path}: {json.dumps(a)[:60]} then {json.dumps(b)[:60]}")


SHELF_TYPE = {"ProvisionShelvesGoods": 0, "MedkitsShelvesGoods": 1, "FuelShelvesGoods": 2}


def stock_view(store):
    """The store with the goods counted per supply type over the shelves and the drop areas: goods
    a continued morning delivers leave their shelf for the building's area, and are no less there."""
    out = {}
    stock = [0, 0, 0]
    for key, record in store.items():
        if key in SHELF_TYPE and isinstance(record, dict):
            stock[SHELF_TYPE[key]] += record.get("Count", 0)
        elif key.endswith("Area") and isinstance(record, dict) and "SupplyItemCount" in record:
            t = record.get("SupplyItemType", 0)
            if 0 <= t < 3:
                stock[t] += record["SupplyItemCount"]
        else:
            out[key] = record
    out["stock (provision, medkits, fuel)"] = stock
    return out


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return None


def day_lines(text):
    lines = []
    for line in (text or "").splitlines():
        line = line.strip()
        if line.startswith("{") and '"day"' in line:
            try:
                lines.append(json.loads(line))
            except ValueError:
                pass
    return lines


def check_seed(out_dir, seed, days):
    d_dir = os.path.join(out_dir, f"seed-{seed}")
    problems = []
    times = []
    loads = []
    played = 0
    money_checked = money_held = 0
    continues = continues_whole = 0
    error_lines = 0
    prev = None
    prev_saved_money = None
    for d in range(1, days + 1):
        t = read(os.path.join(d_dir, f"day-{d}.time"))
        if t is None:
            break
        fields = t.split()
        rc = int(fields[0])
        times.append(float(fields[1]))
        if len(fields) > 2:
            loads.append(float(fields[2]))
        err = read(os.path.join(d_dir, f"day-{d}.err")) or ""
        log = read(os.path.join(d_dir, f"day-{d}.log")) or ""
        errors = [l for l in log.splitlines() if ERROR_LINE.search(l)]
        if not log:
            errors = [l for l in err.splitlines() if l.startswith("[error]")]
        error_lines += len(errors)
        for l in errors[:3]:
            problems.append(f"process {d}: error line: {l.strip()[:160]}")
        if rc != 0:
            why = [l for l in err.splitlines() if "autoplay stuck" in l or "ERROR" in l or "runtime error" in l]
            why = why or err.strip().splitlines()[-1:] or ["no message"]
            problems.append(f"process {d}: exit {rc}: {why[0][:200]}")
            break
        lines = day_lines(read(os.path.join(d_dir, f"day-{d}.out")))
        if len(lines) != 1:
            problems.append(f"process {d}: {len(lines)} day lines (one expected)")
            if not lines:
                break
        line = lines[-1]
        played += 1
        if prev is not None and line["day"] != prev["day"] + 1:
            problems.append(f"process {d}: played day {line['day']} after day {prev['day']}")
        # Money: within the day, and from the day before across the continue.
        money_checked += 1
        ok = True
        if line["money_end"] != line["money_start"] + line["income"] - line["cost"]:
            ok = False
            problems.append(
                f"day {line['day']}: money_end {line['money_end']} != start {line['money_start']} + income "
                f"{line['income']} - cost {line['cost']} (off by {line['money_end'] - (line['money_start'] + line['income'] - line['cost'])})")
        if prev is not None:
            want = prev["money_start"] + prev["income"] - prev["cost"]
            if line["money_start"] != want:
                ok = False
                problems.append(
                    f"day {line['day']}: money_start {line['money_start']} != day {prev['day']}'s start "
                    f"{prev['money_start']} + income {prev['income']} - cost {prev['cost']} = {want} "
                    f"(off by {line['money_start'] - want}; the save held {prev_saved_money})")
        # The save the process before left is this day's morning: the continued day holds its money.
        if prev_saved_money is not None and "money_saved" in line and line["money_saved"] != prev_saved_money:
            ok = False
            problems.append(f"day {line['day']}: continued with {line['money_saved']}, but the save held {prev_saved_money}")
        money_held += ok
        # Nothing lost across the continue.
        saved = read(os.path.join(d_dir, f"day-{d}.save.json"))
        prev_saved_money = None
        if saved:
            try:
                prev_saved_money = json.loads(saved)["GameManager"]["SaveMoney"]
            except (ValueError, KeyError, TypeError):
                pass
        continued = read(os.path.join(d_dir, f"day-{d}.continued.json"))
        if saved:
            continues += 1
            if not continued:
                problems.append(f"after process {d}: a new process did not continue the save")
            else:
                lost = []
                diff(stock_view(json.loads(saved)), stock_view(json.loads(continued)), "", lost)
                if lost:
                    problems.append(f"after process {d} (day {line['day']}): lost across the continue: " + "; ".join(lost[:4]))
                else:
                    continues_whole += 1
        prev = line
    return {
        "seed": seed, "played": played, "times": times, "loads": loads, "money": (money_held, money_checked),
        "continues": (continues_whole, continues), "errors": error_lines, "problems": problems,
    }


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def main(argv):
    days = 100
    if len(argv) > 2 and argv[1] == "--days":
        days = int(argv[2])
        argv = argv[:1] + argv[3:]
    out_dir, seeds = argv[1], argv[2:]
    good = True
    for seed in seeds:
        r = check_seed(out_dir, seed, days)
        t = r["times"]
        per_day = (f"median {median(t):.1f} s/day ({min(t):.1f} to {max(t):.1f}, mean {sum(t) / len(t):.1f})"
                   if t else "no process ran")
        if r["loads"]:
            per_day += f" at load {median(r['loads']):.0f} ({min(r['loads']):.0f} to {max(r['loads']):.0f})"
        held, checked = r["money"]
        whole, continues = r["continues"]
        print(f"seed {seed}: {r['played']}/{days} days played, wall {per_day}, money check {held}/{checked} days held, "
              f"continue {whole}/{continues} whole, {r['errors']} error lines")
        for p in r["problems"][:12]:
            print(f"  {p}")
        if len(r["problems"]) > 12:
            print(f"  ... {len(r['problems']) - 12} more")
        good = good and r["played"] == days and not r["problems"]
    print("soak: every check held" if good else "soak: FAILED")
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
