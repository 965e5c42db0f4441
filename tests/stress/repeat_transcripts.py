#!/usr/bin/env python3
"""Runs transcripts many times each: for answers that depend on how the two
threads meet, one run proves little.

Usage: repeat_transcripts.py BINARY RUNS TRANSCRIPT...

Every run of every transcript must pass (run_transcript.py judges each);
the first failure is printed whole and ends the test with status 1.
"""

import os
import subprocess
import sys

sys.dont_write_bytecode = True
HARNESS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "transcripts",
                       "run_transcript.py")


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    binary, runs, transcripts = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    for transcript in transcripts:
        for n in range(1, runs + 1):
            result = subprocess.run([sys.executable, HARNESS, binary, transcript],
                                    capture_output=True, text=True, check=False)
            if result.returncode != 0:
                print(f"{os.path.basename(transcript)}: run {n} of {runs} failed")
                print(result.stdout, result.stderr, sep="")
                return 1
        print(f"{os.path.basename(transcript)}: {runs} of {runs} runs passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
