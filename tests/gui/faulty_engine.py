#!/usr/bin/env python3
"""A tiny xboard engine with one fault, for checking that the gui checks see it.

Usage: faulty_engine.py FAULT

It plays e2e4 as White or e7e5 as Black (legal whatever the opponent did) and
then, at its second move of a game:

  illegal  plays e2e5 / e7e4 as its first move instead
  crash    ends its process
  hang     never answers, so its clock runs out
  error    resigns; it has written an "Error" line for the computer command
"""

import os
import sys


def send(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def main():
    fault = sys.argv[1]
    ours = theirs = 0  # moves made in this game by either side
    force = False
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        command = words[0]
        is_move = len(command) in (4, 5) and command[1].isdigit() and command[3].isdigit()
        if command == "protover":
            send('feature ping=1 setboard=1 sigint=0 sigterm=0 reuse=1 myname="Faulty" done=1')
        elif command == "ping":
            send("pong " + words[1])
        elif command == "computer" and fault == "error":
            send("Error (unknown command): computer")
        elif command == "new":
            ours = theirs = 0
            force = False
        elif command == "force":
            force = True
        elif command == "quit":
            return
        elif is_move and force:
            theirs += 1
        elif command == "go" or is_move:
            theirs += is_move
            force = False
            white = ours == theirs
            if ours == 0:
                if fault == "illegal":
                    send("move e2e5" if white else "move e7e4")
                else:
                    send("move e2e4" if white else "move e7e5")
            elif fault == "crash":
                os._exit(3)
            elif fault == "hang":
                continue
            else:
                send("resign")
            ours += 1

if __name__ == "__main__":
    main()
