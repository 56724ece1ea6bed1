#!/usr/bin/env python3
"""The fill of a fresh matrix block, with and without huge pages, against a
NEC-2 engine's fill, one thread each, each run in a process of its own.

Runs velmor_bench's BM_MatrixBlockAndFill (bench/bench_matrix_block.cpp) on
one fill thread for each block mode: 1 a fresh block with huge pages asked
for, 3 a fresh block on small pages, 2 the block kept from a run before (no
page to fault), 0 a zeroed vector (faulted and cleared before the fill);
`fill_cpu_ns_per_element` is the fill thread's CPU time, user and system,
so the first touch of the pages is in it. The model: `wires` parallel
straight wires of 51 segments, 0.25 m apart, 2.6 m long, 1 mm radius, 300 MHz
(1,020, 3,009 and 6,018 unknowns). nec2c runs the same deck where its whole
run (fill and factorisation) stays within reason (--nec2c-max unknowns); its
"FILL" time is CPU milliseconds. Prints the medians of --repeat runs, the
ratio of huge pages to small ones and of ours to nec2c's, and the load.
Never run by the tests.

usage: nec2c_block_fill.py [path/to/velmor_bench] [--repeat K] [--cpu N]
                           [--wires 20,59,118] [--nec2c-max N]
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

MODES = [(1, "huge"), (3, "small"), (2, "kept"), (0, "zeroed")]


def deck(wires):
    lines = ["CM %d parallel wires of 51 segments" % wires, "CE"]
    for i in range(wires):
        x = 0.25 * i
        lines.append("GW %d 51 %.4f 0 0 %.4f 0 2.6 0.001" % (i + 1, x, x))
    lines += ["GE 0", "EX 0 1 26 0 1 0", "FR 0 1 0 0 300 0", "XQ", "EN"]
    return "\n".join(lines) + "\n"


def pinned(cpu, cmd):
    if cpu is not None and shutil.which("taskset"):
        return ["taskset", "-c", str(cpu)] + cmd
    return cmd


def nec2c_fill_ns_per_element(wires, cpu, folder):
    deck_path = os.path.join(folder, "block%d.nec" % wires)
    out_path = os.path.join(folder, "block%d.out" % wires)
    with open(deck_path, "w") as f:
        f.write(deck(wires))
    subprocess.run(pinned(cpu, ["nec2c", "-i", deck_path, "-o", out_path]), check=True,
                   stdout=subprocess.DEVNULL)
    with open(out_path) as f:
        m = re.search(r"FILL:\s*([0-9.]+)\s*msec", f.read())
    if not m:
        sys.exit("no fill time in the output of nec2c")
    n = 51 * wires
    return float(m.group(1)) * 1e6 / (n * n)


def ours_ns_per_element(bench, cpu, wires, mode):
    flt = "BM_MatrixBlockAndFill/%d/%d/1/" % (wires, mode)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", OPENBLAS_NUM_THREADS="1")
    r = subprocess.run(pinned(cpu, [bench, "--benchmark_filter=" + flt,
                                    "--benchmark_format=json"]),
                       check=True, capture_output=True, text=True, env=env)
    return json.loads(r.stdout)["benchmarks"][0]["fill_cpu_ns_per_element"]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser()
    p.add_argument("bench", nargs="?",
                   default=os.path.join(here, "..", "build", "bench", "velmor_bench"))
    p.add_argument("--repeat", type=int, default=3)
    p.add_argument("--cpu", type=int, default=None, help="core to pin both programs to")
    p.add_argument("--wires", default="20,59,118")
    p.add_argument("--nec2c-max", type=int, default=1100,
                   help="largest model (unknowns) nec2c runs; its factorisation is slow")
    a = p.parse_args()
    have_nec2c = shutil.which("nec2c") is not None
    print("load average at start: %.2f %.2f %.2f" % os.getloadavg())
    print("%6s %8s %8s %8s %8s %8s %10s %11s" % ("N", "huge", "small", "kept", "zeroed",
                                                  "nec2c", "huge/small", "huge/nec2c"))
    med = statistics.median
    with tempfile.TemporaryDirectory() as folder:
        for wires in (int(w) for w in a.wires.split(",")):
            n = 51 * wires
            times = {mode: [] for mode, _ in MODES}
            nec = []
            for _ in range(a.repeat):  # interleaved
                for mode, _ in MODES:
                    times[mode].append(ours_ns_per_element(a.bench, a.cpu, wires, mode))
                if have_nec2c and n <= a.nec2c_max:
                    nec.append(nec2c_fill_ns_per_element(wires, a.cpu, folder))
            m = {mode: med(times[mode]) for mode, _ in MODES}
            theirs = med(nec) if nec else None
            print("%6d %8.1f %8.1f %8.1f %8.1f %8s %10.2f %11s"
                  % (n, m[1], m[3], m[2], m[0],
                     "%.1f" % theirs if theirs else "-", m[1] / m[3],
                     "%.2f" % (m[1] / theirs) if theirs else "-"))
    print("load average at end: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
