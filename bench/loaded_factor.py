#!/usr/bin/env python3
"""The factorisation's threads on an idle and on a busy machine.

Runs velmor_bench's BM_FactorOnALoadedMachine (N = 1000 and 3000: the
library's own thread count, one thread, and the program's choice from the
free cores) first as the machine is, then while `--load` busy-loop processes
(started here, stopped by their own ids afterwards) keep every core busy.
Prints milliseconds per factorisation, the threads used and the load average.
Kept out of the tests.

usage: loaded_factor.py [path/to/velmor_bench] [--load K]
"""
import argparse
import json
import os
import subprocess
import sys


def run_bench(bench):
    r = subprocess.run([bench, "--benchmark_filter=BM_FactorOnALoadedMachine",
                        "--benchmark_format=json"], check=True, capture_output=True, text=True)
    return json.loads(r.stdout)["benchmarks"]


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def show(title, runs):
    print(title)
    for b in runs:
        print("  %-45s %10.1f ms  threads %4.1f  %s"
              % (b["name"], b["real_time"], b.get("threads", 0), b.get("label", "")))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser()
    p.add_argument("bench", nargs="?",
                   default=os.path.join(here, "..", "build", "bench", "velmor_bench"))
    p.add_argument("--load", type=int, default=2 * (os.cpu_count() or 8))
    args = p.parse_args()
    if not os.path.exists(args.bench):
        sys.exit("no benchmark program at " + args.bench)

    show("as the machine is (load %s):" % load_average(), run_bench(args.bench))
    busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
            for _ in range(args.load)]
    try:
        runs = run_bench(args.bench)
        show("with %d busy loops (load %s):" % (args.load, load_average()), runs)
    finally:
        for proc in busy:
            proc.kill()
        for proc in busy:
            proc.wait()


if __name__ == "__main__":
    main()
