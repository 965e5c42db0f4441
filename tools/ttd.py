#!/usr/bin/env python3
"""Time to depth on several threads: tools/bench DEPTH THREADS MB, run in turns.

Usage: ttd.py [options] BUILD

Every round runs the bench once at each thread count given (1 2 4 by
default), one after the other (1 2 4 1 2 4 ...), so that all see the same
state of a shared, noisy machine. For each bench position the tool takes the
median of its times over the rounds at each thread count; the speed-up of n
threads on a position is its median time at 1 thread over its median time at
n; the tool prints these per position and their median over the positions.
Positions whose median time at 1 thread is below --min-seconds (a mate found
at once, say) are left out of the median, as a ratio of two times of a few
milliseconds says nothing. It also prints the nodes per second of each count
(the medians of the whole bench's), and the CPU time over the wall time of
each run (how many cores the run had in fact).

It only measures: nothing in it asserts on a speed. Times are the bench's
own (from the start of each position's search to its end).
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import time

POSITION = re.compile(r"# position (\d+): (.*)")
NODES = re.compile(r"# nodes (\d+), ([0-9.]+) s")


def run_bench(bench, depth, threads, mb, taskset):
    cmd = [bench, str(depth), str(threads), str(mb)]
    if taskset:
        cmd = ["taskset", "-c", taskset] + cmd
    start = time.monotonic()
    usage_before = os.times()
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    wall = time.monotonic() - start
    usage_after = os.times()
    cpu = (usage_after.children_user - usage_before.children_user
           + usage_after.children_system - usage_before.children_system)
    times, nodes = [], []
    for line in out.splitlines():
        m = NODES.fullmatch(line)
        if m:
            nodes.append(int(m.group(1)))
            times.append(float(m.group(2)))
    return times, nodes, cpu / wall if wall > 0 else 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__.split("\n", 2)[2])
    parser.add_argument("build", help="a build directory holding tools/bench")
    parser.add_argument("-n", "--rounds", type=int, default=5)
    parser.add_argument("--depth", type=int, default=10)
    parser.add_argument("--threads", default="1,2,4", help="thread counts (default 1,2,4)")
    parser.add_argument("--mb", type=int, default=64, help="table size in MB (default 64)")
    parser.add_argument("--min-seconds", type=float, default=0.05)
    parser.add_argument("--taskset", default="", help="CPU list for taskset -c (default: none)")
    args = parser.parse_args()

    bench = os.path.join(args.build, "tools", "bench")
    counts = [int(t) for t in args.threads.split(",")]
    if counts[0] != 1:
        counts = [1] + counts
    runs = {n: [] for n in counts}
    for r in range(args.rounds):
        print(f"round {r + 1} of {args.rounds}", flush=True)
        for n in counts:
            times, nodes, load = run_bench(bench, args.depth, n, args.mb, args.taskset)
            runs[n].append((times, nodes, load))
            print(f"  {n:2d} threads  {sum(times):8.3f} s  {sum(nodes) / sum(times) / 1e6:6.2f} Mnps"
                  f"  cpu/wall {load:5.2f}", flush=True)

    cpos = len(runs[1][0][0])
    med = {n: [statistics.median(run[0][i] for run in runs[n]) for i in range(cpos)] for n in counts}
    kept = [i for i in range(cpos) if med[1][i] >= args.min_seconds]
    print(f"\ndepth {args.depth}, table {args.mb} MB, {args.rounds} rounds, "
          f"medians per position (s); speed-up = time at 1 / time at n")
    header = "pos " + "".join(f"{f'{n} thr':>10}" for n in counts) + \
        "".join(f"{f'x{n}':>8}" for n in counts[1:])
    print(header)
    for i in range(cpos):
        line = f"{i + 1:3d} " + "".join(f"{med[n][i]:10.3f}" for n in counts)
        line += "".join(f"{med[1][i] / med[n][i]:8.2f}" if med[n][i] > 0 else "       -"
                        for n in counts[1:])
        print(line + ("" if i in kept else "   (left out)"))
    for n in counts[1:]:
        ratios = [med[1][i] / med[n][i] for i in kept]
        total = sum(med[1][i] for i in kept) / sum(med[n][i] for i in kept)
        nps = statistics.median(sum(run[1]) / sum(run[0]) for run in runs[n]) / \
            statistics.median(sum(run[1]) / sum(run[0]) for run in runs[1])
        load = statistics.median(run[2] for run in runs[n])
        print(f"{n} threads: median speed-up {statistics.median(ratios):.2f} over {len(kept)} positions"
              f" (of the summed times {total:.2f}); nodes/s x{nps:.2f}; cpu/wall {load:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
