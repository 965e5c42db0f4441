#!/usr/bin/env python3
"""Checks tools/abbench on a real build: compared with itself at small depths
it reads every measure and prints its tables; and it stops with an error when
the builds disagree in the bench signature, a perft count or a thinking line.

Usage: abbench_test.py ABBENCH BUILD
"""

import os
import stat
import subprocess
import sys
import tempfile

SMALL = ["--rounds", "1", "--bench-depth", "2", "--search-depth", "3",
         "--perft-start-depth", "3", "--perft-kiwi-depth", "2", "--startup-runs", "1",
         "--no-reference"]

# A build that differs from the real one in one program: the program is a
# script that runs the real one and alters one line of its output.
FAULTS = [
    ("bench", "tools/bench", "s/^# total nodes [0-9]*/# total nodes 1/",
     "the builds differ in bench 2"),
    ("perft", "tools/perft", "s/^nodes 8902$/nodes 8903/",
     "the builds differ in perft start 3"),
    ("search", "tolvex", "s/^\\(3 -*[0-9]* [0-9]*\\) [0-9]*/\\1 7/",
     "the builds differ in search sd 3"),
]


def run(abbench, old, new, extra):
    done = subprocess.run([sys.executable, abbench] + SMALL + extra + [old, new],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=900)
    return done.returncode, done.stdout, done.stderr


def fake_build(root, build, program, sed):
    for name in ("tolvex", "tolvex.ini", "tools/bench", "tools/perft"):
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if name != program:
            os.symlink(os.path.join(build, name), path)
            continue
        with open(path, "w") as script:
            script.write("#!/bin/sh\n\"%s\" \"$@\" | sed -u '%s'\n" % (os.path.join(build, name), sed))
        os.chmod(path, stat.S_IRWXU)


def main():
    abbench, build = sys.argv[1], os.path.abspath(sys.argv[2])
    failures = []
    rc, out, err = run(abbench, build, build, [])
    for row in ("bench 2", "search sd 3", "perft start 3", "perft kiwipete 2",
                "startup (book)", "startup -b0", "perft rates"):
        if row not in out:
            failures.append("the report has no row \"%s\"" % row)
    if rc != 0:
        failures.append("a build against itself: status %d\n%s" % (rc, err))
    for measure, program, sed, message in FAULTS:
        with tempfile.TemporaryDirectory() as root:
            fake_build(root, build, program, sed)
            rc, out, err = run(abbench, build, root, ["--only", measure])
            if rc != 1 or message not in err:
                failures.append("a fault in %s: status %d, expected 1 and \"%s\"\n%s"
                                % (program, rc, message, err))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
