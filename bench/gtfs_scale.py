#!/usr/bin/env python3
"""How hy3conv from-gtfs scales with the size of a feed, and what hostile feeds cost.

    bench/gtfs_scale.py HY3CONV [--scales 1,10,50] [--all-routes] [--runs N] [--hostile] [--dir DIR]

Generates a feed of 200,000 stop_times rows and 100,000 fare_rules rows times each scale
(one 40-stop trip T0 is imported; the rest of the feed is other routes' trips and
rules), runs `hy3conv from-gtfs` on it under /usr/bin/time -v, and reads the same two
files with Python's csv module for comparison. With --hostile it also builds the
hostile feeds of the limits documented in docs/limits.md and reports each one's peak
memory and message. With --all-routes each scale imports the whole feed instead
(`from-gtfs --all-routes --timetable`: every route, all its trips, routes.csv). With
--runs N each import runs N times and the median time and peak memory (resident set)
are reported. Nothing is kept: the feeds live in a temporary folder.
"""
import argparse
import csv
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

STOPS_PER_TRIP = 40
ROUTES = 1000
PAIRS_PER_ROUTE = STOPS_PER_TRIP * (STOPS_PER_TRIP + 1) // 2


def write_lines(path, header, rows):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(header + "\n")
        batch = []
        for r in rows:
            batch.append(r)
            if len(batch) >= 50000:
                f.write("\n".join(batch) + "\n")
                batch.clear()
        if batch:
            f.write("\n".join(batch) + "\n")


def make_feed(folder, scale):
    os.makedirs(folder, exist_ok=True)
    trips = 200000 * scale // STOPS_PER_TRIP
    rules = 100000 * scale
    write_lines(os.path.join(folder, "stops.txt"), "stop_id,stop_name,zone_id",
                (f"{r}-{s},第{r}系統 停留所{s},Z{r}-{s}" for r in range(ROUTES) for s in range(1, STOPS_PER_TRIP + 1)))
    write_lines(os.path.join(folder, "routes.txt"), "route_id,route_short_name,route_long_name,route_type",
                (f"R{r},{r},第{r}系統,3" for r in range(ROUTES)))
    write_lines(os.path.join(folder, "trips.txt"), "route_id,service_id,trip_id,trip_headsign",
                (f"R{t % ROUTES},平日,T{t},停留所{STOPS_PER_TRIP}" for t in range(trips)))
    write_lines(os.path.join(folder, "stop_times.txt"), "trip_id,arrival_time,departure_time,stop_id,stop_sequence",
                (f"T{t},{7 + s // 60:02d}:{s % 60:02d}:00,{7 + s // 60:02d}:{s % 60:02d}:00,{t % ROUTES}-{s},{s}"
                 for t in range(trips) for s in range(1, STOPS_PER_TRIP + 1)))
    write_lines(os.path.join(folder, "fare_attributes.txt"), "fare_id,price,currency_type",
                (f"F{d},{170 + 10 * d},JPY" for d in range(STOPS_PER_TRIP)))

    def rule_rows():
        n = 0
        r = 0
        while True:
            for a in range(1, STOPS_PER_TRIP + 1):
                for b in range(a, STOPS_PER_TRIP + 1):
                    if n == rules:
                        return
                    # Routes past the feed's own keep the file growing; only R0 is asked for.
                    yield f"F{b - a},R{r},Z{r % ROUTES}-{a},Z{r % ROUTES}-{b}" if r < ROUTES else \
                        f"F{b - a},X{r},Z{r % ROUTES}-{a},Z{r % ROUTES}-{b}"
                    n += 1
            r += 1
    write_lines(os.path.join(folder, "fare_rules.txt"), "fare_id,route_id,origin_id,destination_id", rule_rows())


def timed(cmd):
    """Runs cmd under /usr/bin/time -v: (exit code, seconds, peak RSS in MB, stdout+stderr)."""
    p = subprocess.run(["/usr/bin/time", "-v"] + cmd, capture_output=True, text=True)
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr).group(1)) / 1024
    m = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (?:(\d+):)?(\d+):([\d.]+)", p.stderr)
    secs = int(m.group(1) or 0) * 3600 + int(m.group(2)) * 60 + float(m.group(3))
    text = p.stdout + p.stderr.split("\tCommand being timed")[0]
    text = "\n".join(l for l in text.splitlines() if not l.startswith("Command exited with")).strip()
    return p.returncode, secs, rss, text


def python_csv(folder):
    start = time.perf_counter()
    rows = 0
    for name in ("stop_times.txt", "fare_rules.txt"):
        with open(os.path.join(folder, name), encoding="utf-8", newline="") as f:
            for _ in csv.reader(f):
                rows += 1
    return time.perf_counter() - start, rows


def scales(hy3conv, work, which, all_routes=False, runs=1):
    print("scale  stop_times  fare_rules  feed MB  hy3conv s  peak MB  python csv s")
    for s in which:
        folder = os.path.join(work, f"feed{s}")
        make_feed(folder, s)
        size = sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder)) / 1e6
        out = os.path.join(work, "out")
        what = ["--all-routes", "--route-number-from", "1", "--timetable"] if all_routes else \
            ["--trip", "T0", "--route-number", "1"]
        times, peaks = [], []
        for _ in range(runs):
            shutil.rmtree(out, ignore_errors=True)
            code, secs, rss, text = timed([hy3conv, "from-gtfs", folder] + what + ["--out", out])
            if code != 0:
                sys.exit(f"hy3conv failed at scale {s}: {text}")
            times.append(secs)
            peaks.append(rss)
        secs, rss = statistics.median(times), statistics.median(peaks)
        py, _ = python_csv(folder)
        print(f"{s:5}  {200000 * s:10}  {100000 * s:10}  {size:7.0f}  {secs:9.2f}  {rss:7.1f}  {py:12.2f}", flush=True)
        shutil.rmtree(folder)
        shutil.rmtree(out, ignore_errors=True)


def zip_feed(path, base, big_name, chunks):
    """A zip of the base feed's small tables and one big table written from chunks."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name in os.listdir(base):
            if name != big_name:
                z.write(os.path.join(base, name), name)
        with z.open(big_name, "w", force_zip64=True) as f:
            for c in chunks:
                f.write(c)


def hostile(hy3conv, work):
    base = os.path.join(work, "base")
    make_feed(base, 1)
    mb = 1 << 20
    head = b"trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
    row = b"T0,07:00:00,07:00:00,0-1,1\n"
    cases = [
        ("the trip's rows, 500 MB", "stop_times.txt", [head] + [row * (mb // len(row))] * 500),
        ("500 million commas", "stop_times.txt", [head] + [b"," * (10 * mb)] * 50),
        ("a line of 50 MB of commas", "stop_times.txt", [head] + [b"," * (10 * mb)] * 5),
        ("a million rows of the trip", "stop_times.txt", [head] + [row * 100000] * 10),
    ]
    print("hostile feed                     zip MB  peak MB  exit  message")
    for label, name, chunks in cases:
        path = os.path.join(work, "hostile.zip")
        zip_feed(path, base, name, chunks)
        code, secs, rss, text = timed([hy3conv, "from-gtfs", path, "--trip", "T0", "--route-number", "1",
                                       "--out", os.path.join(work, "out")])
        print(f"{label:32} {os.path.getsize(path) / 1e6:6.1f}  {rss:7.1f}  {code:4}  {text.splitlines()[-1] if text else ''}",
              flush=True)
        os.remove(path)
    # A line of commas in a folder feed (not compressed).
    folder = os.path.join(work, "folder")
    shutil.copytree(base, folder)
    with open(os.path.join(folder, "stop_times.txt"), "wb") as f:
        f.write(head)
        for _ in range(5):
            f.write(b"," * (10 * mb))
    code, secs, rss, text = timed([hy3conv, "from-gtfs", folder, "--trip", "T0", "--route-number", "1",
                                   "--out", os.path.join(work, "out")])
    print(f"{'folder: a line of 50 MB commas':32} {'-':>6}  {rss:7.1f}  {code:4}  {text.splitlines()[-1]}", flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("hy3conv")
    ap.add_argument("--scales", default="1,10,50")
    ap.add_argument("--hostile", action="store_true")
    ap.add_argument("--all-routes", action="store_true", help="import every route of each feed")
    ap.add_argument("--runs", type=int, default=1, help="runs of each import; the medians are reported")
    ap.add_argument("--dir", help="where the feeds are made (a temporary folder)")
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="gtfs_scale_", dir=a.dir)
    try:
        if a.scales:
            scales(os.path.abspath(a.hy3conv), work, [int(s) for s in a.scales.split(",")], a.all_routes, a.runs)
        if a.hostile:
            hostile(os.path.abspath(a.hy3conv), work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
