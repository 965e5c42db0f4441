#!/usr/bin/env python3
"""Plays Tolvex against another xboard engine through xboard and scores it.

Usage: match.py [options]            (match.py --help lists them)

xboard runs in match mode on a private Xvfb display (in a real window unless
--nogui is given), with Tolvex as the first engine and the opponent as the
second. The games start from a set of short opening lines, each played once
with either colour (xboard's -loadGameIndex -2), or from the positions of a
file given with --openings. Every game is saved as PGN and xboard keeps its
protocol debug log. As each game ends (the tool follows the PGN file as it
grows) it prints a line: game n of N, the opening, the result and why, and the
running score with its Elo interval. At the end it reports, for Tolvex:

  wins, draws and losses, the Elo difference with its 95% error margin,
  illegal moves (a move xboard refused), time forfeits, crashes (its process
  ended before xboard told it to quit), "Error" lines it wrote, moves of
  xboard it rejected ("Illegal move: ..."), failed assertions, and games that
  did not finish.

It exits with status 0 when none of those faults occurred, 1 when one did,
and 2 when the match could not be run at all. It is a benchmark: the result
depends on the machine's speed, so nothing asserts on it. tests/gui uses the
same code for its two-game check under the real interface.

Every process the tool starts (Xvfb, xboard, and through xboard the two
engines, whose process ids small wrapper scripts record) is ended by its id
when the match is over or its deadline has passed.
"""

import argparse
import math
import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent

# Short, well-known opening lines; each is played twice, with colours swapped.
OPENINGS = [
    ("Ruy Lopez", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6"),
    ("Italian Game", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. c3 Nf6"),
    ("Sicilian, Najdorf", "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6"),
    ("French, Classical", "1. e4 e6 2. d4 d5 3. Nc3 Nf6"),
    ("Caro-Kann, Classical", "1. e4 c6 2. d4 d5 3. Nc3 dxe4 4. Nxe4 Bf5"),
    ("Queen's Gambit Declined", "1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7"),
    ("Slav", "1. d4 d5 2. c4 c6 3. Nf3 Nf6 4. Nc3 dxc4"),
    ("King's Indian", "1. d4 Nf6 2. c4 g6 3. Nc3 Bg7 4. e4 d6"),
    ("Nimzo-Indian", "1. d4 Nf6 2. c4 e6 3. Nc3 Bb4 4. e3 O-O"),
    ("English, Four Knights", "1. c4 e5 2. Nc3 Nf6 3. Nf3 Nc6 4. g3 d5"),
]

# How a game may end without anybody being at fault: by the rules of chess
# (as xboard or an engine states them) or by resignation or agreement.
RE_FAIR_END = re.compile(
    r"mates|checkmate|stalemate|repetition|50-move|fifty|insufficient|mating material"
    r"|resign|draw agreed|agreed|accepts.*draw",
    re.IGNORECASE,
)
RE_ON_TIME = re.compile(r"wins on time|flag fell", re.IGNORECASE)
RE_ILLEGAL_END = re.compile(r"forfeit due to (invalid|illegal) move|illegal move", re.IGNORECASE)

# xboard's result codes in its "GameEnds(code, reason, whosays)" debug lines.
GAMEENDS_RESULT = {26: "1-0", 27: "0-1", 28: "1/2-1/2"}

SOUND_OPTIONS = ["-soundMove", "-soundBell", "-soundIcsWin", "-soundIcsLoss",
                 "-soundIcsDraw", "-soundIcsUnfinished", "-soundIcsAlarm"]


def say(text):
    """Prints a line at once, also into a pipe."""
    print(text, flush=True)


class MatchError(Exception):
    """The match could not be set up (a missing program, no display)."""


def find_program(name):
    """The path of a program from PATH or Debian's /usr/games, or None."""
    found = shutil.which(name)
    if found:
        return found
    for directory in ("/usr/games", "/usr/local/games"):
        path = Path(directory) / name
        if path.is_file() and os.access(path, os.X_OK):
            return str(path)
    return None


# The exit status by which a GUI test tells CTest that it was skipped.
SKIP = 77

XBOARD_PROGRAMS = ("xboard", "Xvfb", "fairymax")


def gui_test_blocked(doing, programs=XBOARD_PROGRAMS):
    """None when a GUI test may run here; else the status it ends with: SKIP
    unless TOLVEX_GUI_TESTS=1 (saying what it would do and the packages it
    needs), 1 when one of its programs is not installed."""
    if os.environ.get("TOLVEX_GUI_TESTS") != "1":
        packages = [name.lower() for name in programs]
        needs = ", ".join(packages[:-1]) + " and " + packages[-1]
        print(f"skipped: set TOLVEX_GUI_TESTS=1 to {doing} (needs the packages {needs})")
        return SKIP
    missing = [name for name in programs if not find_program(name)]
    if missing:
        print("FAIL: TOLVEX_GUI_TESTS=1 but not installed: " + ", ".join(missing))
        return 1
    return None


def gui_test_start(doing, binary, programs=XBOARD_PROGRAMS):
    """The Tolvex of a GUI test (tolvex_command of binary) and None, or None
    and the status the test ends with (gui_test_blocked's, or 1 when there
    is no Tolvex at binary)."""
    blocked = gui_test_blocked(doing, programs)
    if blocked is not None:
        return None, blocked
    tolvex = tolvex_command(binary)
    if not tolvex:
        print(f"FAIL: no Tolvex at {binary}")
        return None, 1
    return tolvex, None


# --- Processes ---------------------------------------------------------------


def proc_start_time(pid):
    """The start time of process pid (clock ticks since boot), or None."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    fields = stat[stat.rindex(")") + 2:].split()
    return int(fields[19])


def proc_alive(pid, start_time=None):
    """Whether process pid exists, is no zombie and (if given) began at start_time."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return False
    fields = stat[stat.rindex(")") + 2:].split()
    if fields[0] in ("Z", "X"):
        return False
    return start_time is None or int(fields[19]) == start_time


def end_process(pid, start_time=None, grace=5.0):
    """Ends one process by its id: SIGTERM, then SIGKILL after the grace time."""
    if not proc_alive(pid, start_time):
        return
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline:
        if not proc_alive(pid, start_time):
            return
        time.sleep(0.05)
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def end_popen(proc, grace=5.0):
    """Ends a process this tool started and reaps it."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class TrackedPid:
    """A process id read from a wrapper's pid file, with its start time."""

    def __init__(self, pidfile):
        self.pidfile = Path(pidfile)
        self.seen = []  # [pid, start_time, alive]

    def poll(self):
        """Picks up a newly started process; returns the ids that have died."""
        try:
            text = self.pidfile.read_text().strip()
        except OSError:
            text = ""
        if text.isdigit():
            pid = int(text)
            if not any(entry[0] == pid for entry in self.seen):
                start_time = proc_start_time(pid)
                if start_time is not None:
                    self.seen.append([pid, start_time, True])
        died = []
        for entry in self.seen:
            if entry[2] and not proc_alive(entry[0], entry[1]):
                entry[2] = False
                died.append(entry[0])
        return died

    def end_all(self):
        for pid, start_time, alive in self.seen:
            if alive:
                end_process(pid, start_time)


def start_xvfb(workdir, geometry="1280x1024x24"):
    """Starts Xvfb on a free display; returns (Popen, display name)."""
    xvfb = find_program("Xvfb")
    if not xvfb:
        raise MatchError("Xvfb not found (Debian package xvfb)")
    read_fd, write_fd = os.pipe()
    log = open(Path(workdir) / "xvfb.log", "wb")
    try:
        proc = subprocess.Popen(
            [xvfb, "-displayfd", str(write_fd), "-screen", "0", geometry,
             "-nolisten", "tcp", "-noreset", "-br"],
            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
            pass_fds=(write_fd,), start_new_session=True)
    finally:
        os.close(write_fd)
        log.close()
    text = b""
    deadline = time.monotonic() + 30
    try:
        while not text.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or proc.poll() is not None:
                break
            ready, _, _ = select.select([read_fd], [], [], remaining)
            if not ready:
                break
            chunk = os.read(read_fd, 64)
            if not chunk:
                break
            text += chunk
    finally:
        os.close(read_fd)
    if not text.strip().isdigit():
        end_popen(proc)
        raise MatchError("Xvfb did not start; see " + str(Path(workdir) / "xvfb.log"))
    return proc, ":" + text.decode().strip()


def tolvex_command(name):
    """The Tolvex to start and its working directory, or None. A path runs in
    its own directory, where a build keeps its tolvex.ini; a bare command name
    is looked up on PATH and started by that name, as "xboard -fcp tolvex"
    starts it, in the current directory."""
    if "/" not in name:
        return (name, Path.cwd()) if shutil.which(name) else None
    path = Path(name).resolve()
    return (str(path), path.parent) if path.is_file() else None


def write_wrapper(path, command, pidfile):
    """An engine command as a script that records its process id, then execs it."""
    Path(path).write_text(
        "#!/bin/sh\n"
        f"echo $$ > {shlex.quote(str(pidfile))}\n"
        f"exec {command}\n")
    os.chmod(path, 0o755)


# --- Time controls and openings ---------------------------------------------

def xboard_time_options(tc=None, st=None):
    """xboard options for "--st S" or "--tc" as MIN[+INC] or MOVES/MIN."""
    if st is not None:
        seconds = int(st)
        if seconds < 1:
            raise MatchError("--st needs at least 1 second")
        return ["-st", f"{seconds // 60}:{seconds % 60:02d}"]
    m = re.fullmatch(r"(?:(\d+)/)?(\d+(?::\d\d)?)(?:\+(\d+(?:\.\d+)?))?", tc or "")
    if not m or (m.group(1) and m.group(3)):
        raise MatchError(f"bad time control {tc!r}: use MIN+INC (1+1) or MOVES/MIN (40/1)")
    options = ["-tc", m.group(2)]
    if m.group(1):
        options += ["-mps", m.group(1)]
    else:
        options += ["-inc", m.group(3) or "0"]
    return options


def write_opening_pgn(path, openings):
    """A PGN file holding one game per opening line."""
    with open(path, "w", encoding="utf-8") as f:
        for name, moves in openings:
            f.write(f'[Event "{name}"]\n[Site "?"]\n[Date "????.??.??"]\n[Round "-"]\n'
                    f'[White "?"]\n[Black "?"]\n[Result "*"]\n\n{moves} *\n\n')


def read_opening_file(path):
    """Openings from a file: a PGN of games, or one FEN a line (# comments)."""
    text = Path(path).read_text(encoding="utf-8")
    if re.search(r"^\s*\[", text, re.MULTILINE):
        names = re.findall(r'^\[Event "([^"]*)"\]', text, re.MULTILINE)
        count = len(re.findall(r"^\s*\[Event ", text, re.MULTILINE))
        return "pgn", [(n or f"game {i + 1}") for i, n in enumerate(names[:count])]
    fens = [line.strip() for line in text.splitlines()
            if line.strip() and not line.lstrip().startswith("#")]
    return "fen", fens


# --- Parsing xboard's records ------------------------------------------------

def parse_pgn(path):
    """Games of a PGN file: dicts of the tags, result, reason and plies."""
    try:
        text = Path(path).read_text(encoding="utf-8", errors="replace")
    except OSError:
        return []
    games = []
    for chunk in re.split(r"\n(?=\[Event )", text):
        tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]', chunk, re.MULTILINE))
        if not tags:
            continue
        body = re.sub(r"^\[.*\]$", "", chunk, flags=re.MULTILINE)
        comments = re.findall(r"\{([^}]*)\}", body)
        moves = re.sub(r"\{[^}]*\}", " ", body)
        tokens = moves.split()
        result = tokens[-1] if tokens and tokens[-1] in ("1-0", "0-1", "1/2-1/2", "*") else "*"
        plies = sum(1 for t in tokens if not re.fullmatch(r"\d+\.+|1-0|0-1|1/2-1/2|\*", t))
        games.append({"tags": tags, "result": result,
                      "reason": comments[-1].strip() if comments else "",
                      "plies": plies})
    return games


class PgnFollower:
    """Follows xboard's PGN file as it grows: each poll returns the games that
    have ended since the last one, as (game number, parse_pgn's record).

    xboard appends a game to the file when it ends; a file whose size has not
    changed since the previous poll is read, so that a game still being
    written is not taken for a finished one."""

    def __init__(self, path):
        self.path = Path(path)
        self.size_seen = 0
        self.size_read = 0
        self.reported = set()

    def poll(self, final=False):
        try:
            size = self.path.stat().st_size
        except OSError:
            size = 0
        still_growing = size != self.size_seen
        self.size_seen = size
        if size == self.size_read or (still_growing and not final):
            return []
        self.size_read = size
        ended = []
        for index, game in enumerate(parse_pgn(self.path)):
            round_tag = game["tags"].get("Round", "")
            number = int(round_tag) if round_tag.isdigit() else index + 1
            if game["result"] != "*" and number not in self.reported:
                self.reported.add(number)
                ended.append((number, game))
        return ended


RE_NEW_GAME = re.compile(r"^New game \((\d+)\): .* \(([wb])\)\s*$")
RE_GAME_ENDS = re.compile(r"^GameEnds\((\d+), (.*), (-?\d+)\)\s*$")
RE_FROM_FIRST = re.compile(r"^\d+ <first\s*: ?(.*)$")


def parse_debug_log(path):
    """Reads xboard's debug log: per game, the first engine's colour and the end;
    every line the first engine wrote that reports a fault; and how many times
    the first engine was told to quit."""
    games = {}
    faults = {"error": [], "rejected": [], "assert": []}
    quits = 0
    current = None
    offset = 0
    try:
        data = Path(path).read_bytes()
    except OSError:
        data = b""
    for raw in data.split(b"\n"):
        line = raw.decode("utf-8", errors="replace")
        line_offset = offset
        offset += len(raw) + 1
        m = RE_NEW_GAME.match(line)
        if m:
            current = int(m.group(1))
            games[current] = {"first": "white" if m.group(2) == "w" else "black",
                              "result": None, "reason": None, "offset": line_offset}
            continue
        m = RE_GAME_ENDS.match(line)
        if m and current is not None and games[current]["result"] is None:
            code = int(m.group(1))
            if code in GAMEENDS_RESULT:
                games[current]["result"] = GAMEENDS_RESULT[code]
                games[current]["reason"] = m.group(2)
            continue
        if re.match(r"^\d+ >first\s*: quit\s*$", line):
            quits += 1
        m = RE_FROM_FIRST.match(line)
        if m:
            text = m.group(1)
            if text.startswith("Error") or text.startswith("tellusererror"):
                faults["error"].append(line)
            elif text.startswith("Illegal move"):
                faults["rejected"].append(line)
            elif text.startswith("Assert Failed"):
                faults["assert"].append(line)
    return games, faults, quits


def game_of_offset(debug_games, offset):
    """The number of the game that was running at a debug-log offset."""
    number = None
    for n, game in sorted(debug_games.items()):
        if game["offset"] <= offset:
            number = n
    return number


# --- Running one xboard ------------------------------------------------------

def xboard_command(home, tolvex_wrapper, tolvex_dir, opponent_wrapper, opponent_dir, games,
                   time_options, openings_kind, openings_path, opening_count, gui, ponder,
                   debug_log, pgn, protocol, xboard_options):
    """The command line of an xboard match between the two wrappers' engines,
    with its debug log and PGN file, and the openings from a PGN or FEN file
    (openings_kind "pgn" or "fen"), each played in turn."""
    xboard = find_program("xboard")
    if not xboard:
        raise MatchError("xboard not found (Debian package xboard)")
    command = [
        xboard,
        "-matchMode", "true", "-matchGames", str(games), "-matchPause", "2000",
        "-fcp", str(tolvex_wrapper), "-fd", str(tolvex_dir),
        "-scp", str(opponent_wrapper), "-sd", str(opponent_dir),
        # Debian's fairymax can crash on "computer": tell only Tolvex.
        "-secondComputerString", "",
        "-debugMode", "true", "-nameOfDebugFile", str(debug_log),
        "-saveGameFile", str(pgn),
        "-autoCallFlag", "true", "-testClaims", "true",
        "-popupExitMessage", "false", "-popupMoveErrors", "false",
        "-saveSettingsOnExit", "false", "-settingsFile", str(home / "xboardrc"),
        "-ponderNextMove", "true" if ponder else "false",
        # Animation keeps xboard's event loop busy while the clocks run.
        "-animateMoving", "false",
        "-firstProtocolVersion", str(protocol),
    ] + time_options + list(xboard_options)
    for option in SOUND_OPTIONS:
        command += [option, ""]
    if not gui:
        command.append("-noGUI")
    if openings_kind == "pgn":
        command += ["-loadGameFile", str(openings_path), "-loadGameIndex", "-2",
                    "-rewindIndex", str(opening_count)]
    elif openings_kind == "fen":
        command += ["-loadPositionFile", str(openings_path), "-loadPositionIndex", "-2",
                    "-rewindIndex", str(opening_count)]
    return command


def run_xboard(workdir, display, tolvex, tolvex_args, opponent, opponent_dir, games,
               time_options, openings_kind, openings_path, opening_count, gui,
               ponder, deadline, protocol=2, log=None, on_game=None, tolvex_dir=None,
               xboard_options=()):
    """Runs one xboard match in workdir; returns the raw records of it. Each
    game that ends is handed at once to on_game(number, PGN record, debug-log
    record or None)."""
    log = log or say
    workdir = Path(workdir)
    home = workdir / "home"
    home.mkdir(parents=True, exist_ok=True)
    tolvex_pidfile = workdir / "tolvex.pid"
    opponent_pidfile = workdir / "opponent.pid"
    tolvex_wrapper = workdir / "tolvex.sh"
    opponent_wrapper = workdir / "opponent.sh"
    write_wrapper(tolvex_wrapper,
                  " ".join(shlex.quote(a) for a in [tolvex] + list(tolvex_args)) + ' "$@"',
                  tolvex_pidfile)
    write_wrapper(opponent_wrapper, opponent, opponent_pidfile)
    debug_log = workdir / "xboard-debug.log"
    pgn = workdir / "games.pgn"
    for stale in (debug_log, pgn, tolvex_pidfile, opponent_pidfile):
        if stale.exists():
            stale.unlink()

    command = xboard_command(
        home, tolvex_wrapper, tolvex_dir or Path(tolvex).resolve().parent, opponent_wrapper,
        opponent_dir, games, time_options, openings_kind, openings_path, opening_count, gui,
        ponder, debug_log, pgn, protocol, xboard_options)
    (workdir / "xboard-command.txt").write_text(" ".join(shlex.quote(a) for a in command) + "\n")

    env = dict(os.environ, HOME=str(home), DISPLAY=display)
    env.pop("XAUTHORITY", None)
    out = open(workdir / "xboard-output.txt", "wb")
    proc = subprocess.Popen(command, cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                            stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
    out.close()
    tolvex_pids = TrackedPid(tolvex_pidfile)
    opponent_pids = TrackedPid(opponent_pidfile)
    deaths = []  # (pid, debug-log offset when noticed, whether it had been told to quit)
    timed_out = False
    games_ended = PgnFollower(pgn)

    def report_games(ended):
        """Hands on the games that ended, with the debug log's account of them
        (which tells Tolvex's colour when the PGN does not name it)."""
        if ended and on_game:
            debug_games, _, _ = parse_debug_log(debug_log)
            for number, game in ended:
                on_game(number, game, debug_games.get(number))
    try:
        while True:
            report_games(games_ended.poll())
            exited = proc.poll() is not None
            for pid in tolvex_pids.poll():
                # The log is read after the death was seen, so a "quit" written
                # before the process ended is always in it; each process of the
                # engine ends after one quit.
                _, _, quits = parse_debug_log(debug_log)
                size = debug_log.stat().st_size if debug_log.exists() else 0
                deaths.append((pid, size, quits > len(deaths)))
            opponent_pids.poll()
            if exited:
                break
            if time.monotonic() > deadline:
                timed_out = True
                log(f"match in {workdir} passed its deadline; ending xboard")
                break
            time.sleep(0.2)
    finally:
        end_popen(proc)
        tolvex_pids.end_all()
        opponent_pids.end_all()
    report_games(games_ended.poll(final=True))
    return {
        "workdir": workdir, "debug_log": debug_log, "pgn": pgn,
        "xboard_status": proc.returncode, "timed_out": timed_out,
        "xboard_output": (workdir / "xboard-output.txt").read_text(errors="replace"),
        "deaths": deaths, "tolvex_pids": [e[0] for e in tolvex_pids.seen],
    }


# --- Scoring -----------------------------------------------------------------

def pgn_of_game(pgn_games, number):
    """The game of xboard's PGN that is game number of its match, or None."""
    pgn = next((g for g in pgn_games if g["tags"].get("Round") == str(number)), None)
    if pgn is None and len(pgn_games) >= number and "Round" not in pgn_games[number - 1]["tags"]:
        pgn = pgn_games[number - 1]
    return pgn


def opening_of_game(opening_names, number):
    """Each opening is played twice in a row, once with either colour."""
    if not opening_names:
        return "start position"
    return opening_names[(number - 1) // 2 % len(opening_names)]


def game_record(number, pgn, debug, opening, crashed=False):
    """One game's result, Tolvex's colour and score, and its fault, from its
    PGN and (if at hand) the debug log's account of it."""
    colour = None
    if pgn and "Tolvex" in pgn["tags"].get("White", ""):
        colour = "white"
    elif pgn and "Tolvex" in pgn["tags"].get("Black", ""):
        colour = "black"
    elif debug:
        colour = debug["first"]
    result, reason, plies = "*", "not played", 0
    if pgn and pgn["result"] != "*":
        result, reason, plies = pgn["result"], pgn["reason"], pgn["plies"]
    elif debug and debug["result"]:
        result, reason = debug["result"], debug["reason"]
    elif pgn or debug:
        reason = "unfinished"
    score = None
    if result == "1/2-1/2":
        score = 0.5
    elif result in ("1-0", "0-1") and colour:
        score = 1.0 if (result == "1-0") == (colour == "white") else 0.0
    game = {"number": number, "colour": colour, "result": result, "reason": reason,
            "plies": plies, "score": score, "opening": opening, "fault": None}
    lost = score == 0.0
    if crashed:
        game["fault"] = "crash"
    elif lost and RE_ILLEGAL_END.search(reason):
        game["fault"] = "illegal move"
    elif lost and RE_ON_TIME.search(reason):
        game["fault"] = "time forfeit"
    elif result == "*":
        game["fault"] = "unfinished"
    elif not RE_FAIR_END.search(reason) and not (score == 1.0 and (
            RE_ON_TIME.search(reason) or RE_ILLEGAL_END.search(reason))):
        game["fault"] = "unusual end"
    return game


def game_failure(game):
    """What fails a test game, or None.

    A game fails on a fault of Tolvex's, or when it ended neither by the rules
    nor by resignation or agreement. A game the opponent lost on time passes:
    a slow moment of a shared machine can make any engine overrun a few
    seconds a move, and the opponent's clock says nothing about Tolvex. A game
    the opponent lost by an illegal move still fails, since the interface and
    Tolvex may then disagree about the position."""
    if game["fault"]:
        return game["fault"]
    if RE_FAIR_END.search(game["reason"]):
        return None
    if game["score"] == 1.0 and RE_ON_TIME.search(game["reason"]):
        return None
    return "unfair end"


def match_failures(summary, span, deadline):
    """What fails a test match by its summary before the test's own counts:
    the match (span, "match" or "game") past its deadline of that many
    seconds, and each game that game_failure fails."""
    failures = []
    if summary["timed_out"]:
        failures.append(f"the {span} did not end within {deadline:g} s")
    for g in summary["games"]:
        fault = game_failure(g)
        if fault:
            failures.append(f"game {g['number']} (Tolvex {g['colour'] or '?'}): {fault}: "
                            f"{g['result']} {{{g['reason']}}}")
    return failures


def analyse(raw, games_expected, opening_names=None):
    """Turns the records of one xboard run into per-game results and fault counts."""
    debug_games, faults, _ = parse_debug_log(raw["debug_log"])
    pgn_games = parse_pgn(raw["pgn"])
    crashed_games = set()
    crash_count = 0
    for _pid, offset, quit_sent in raw["deaths"]:
        if not quit_sent:
            crash_count += 1
            crashed_games.add(game_of_offset(debug_games, offset))
    output = raw["xboard_output"]
    crash_messages = re.findall(r"^.*(?:first chess program.*exited unexpectedly"
                                r"|Error writing to first chess program).*$",
                                output, re.MULTILINE)
    if crash_messages and crash_count == 0:
        crash_count = 1
    illegal_lines = re.findall(r'^.*Illegal move ".*" from first.*$', output, re.MULTILINE)

    results = []
    for number in range(1, games_expected + 1):
        results.append(game_record(number, pgn_of_game(pgn_games, number),
                                   debug_games.get(number), opening_of_game(opening_names, number),
                                   number in crashed_games))

    illegal_games = sum(1 for g in results if g["fault"] == "illegal move")
    return {
        "games": results,
        "illegal": max(len(illegal_lines), illegal_games),
        "forfeits": sum(1 for g in results if g["fault"] == "time forfeit"),
        "crashes": crash_count,
        "errors": faults["error"],
        "rejected": faults["rejected"],
        "asserts": faults["assert"],
        "unfinished": sum(1 for g in results if g["result"] == "*"),
        # Games the opponent lost other than by the rules: its faults, not Tolvex's.
        "opponent_forfeits": sum(1 for g in results
                                 if g["score"] == 1.0 and RE_ON_TIME.search(g["reason"])),
        "opponent_illegal": sum(1 for g in results
                                if g["score"] == 1.0 and RE_ILLEGAL_END.search(g["reason"])),
        "timed_out": raw["timed_out"],
        "notes": crash_messages + illegal_lines,
        "tolvex_pids": raw["tolvex_pids"],
    }


def elo_from_score(score):
    if score <= 0.0:
        return -math.inf
    if score >= 1.0:
        return math.inf
    return -400.0 * math.log10(1.0 / score - 1.0)


def elo_estimate(wins, draws, losses):
    """The Elo difference and the ends of its 95% interval (normal approximation
    of the mean score per game), or Nones without games."""
    n = wins + draws + losses
    if n == 0:
        return None, None, None
    score = (wins + 0.5 * draws) / n
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2
                + losses * score ** 2) / n
    margin = 1.96 * math.sqrt(variance / n)
    return (elo_from_score(score) + 0.0, elo_from_score(max(score - margin, 0.0)),
            elo_from_score(min(score + margin, 1.0)))


def format_elo(value):
    return ("+" if value > 0 else "-") + "infinity" if math.isinf(value) else f"{value:+.0f}"


def score_text(wins, draws, losses):
    return f"+{wins} ={draws} -{losses} ({wins + 0.5 * draws:g}/{wins + draws + losses})"


def elo_text(wins, draws, losses):
    """The Elo difference of a score with its 95% interval, as words."""
    elo, low, high = elo_estimate(wins, draws, losses)
    if elo is None:
        return "no games"
    if wins + draws + losses in (wins, losses):
        return f"{format_elo(elo)} (all games {'won' if wins else 'lost'})"
    if not any(math.isinf(v) for v in (elo, low, high)):
        return f"{format_elo(elo)} +/- {(high - low) / 2:.0f} (95%)"
    return f"{format_elo(elo)} (95% interval {format_elo(low)} to {format_elo(high)})"


class Progress:
    """Says a line as each game of the match ends: game n of N, the opening,
    the result and why, and the running score with its Elo interval."""

    def __init__(self, total, out):
        self.total = total
        self.out = out
        self.lock = threading.Lock()
        self.scores = []

    def game_ended(self, game):
        with self.lock:
            self.scores.append(game["score"])
            wins, draws, losses = (self.scores.count(v) for v in (1.0, 0.5, 0.0))
            fault = f" [{game['fault']}]" if game["fault"] else ""
            self.out(f"game {game['number']} of {self.total}: {game['opening']}, "
                     f"Tolvex {game['colour'] or '?'}, {game['result']} {{{game['reason']}}}"
                     f"{fault}, {(game['plies'] + 1) // 2} moves; "
                     f"score {score_text(wins, draws, losses)}, "
                     f"Elo {elo_text(wins, draws, losses)}")


def merge(analyses):
    total = {"games": [], "illegal": 0, "forfeits": 0, "crashes": 0, "errors": [],
             "rejected": [], "asserts": [], "unfinished": 0, "opponent_forfeits": 0,
             "opponent_illegal": 0, "timed_out": False, "notes": [],
             "tolvex_pids": []}
    for a in analyses:
        for key, value in a.items():
            if isinstance(value, list):
                total[key] += value
            elif isinstance(value, bool):
                total[key] = total[key] or value
            else:
                total[key] += value
    total["games"].sort(key=lambda g: g["number"])
    return total


def fault_count(summary):
    return (summary["illegal"] + summary["forfeits"] + summary["crashes"]
            + len(summary["errors"]) + len(summary["rejected"]) + len(summary["asserts"])
            + summary["unfinished"] + int(summary["timed_out"]))


def report(summary, opponent_name, out=print):
    wins = sum(1 for g in summary["games"] if g["score"] == 1.0)
    draws = sum(1 for g in summary["games"] if g["score"] == 0.5)
    losses = sum(1 for g in summary["games"] if g["score"] == 0.0)
    for g in summary["games"]:
        fault = f"  [{g['fault']}]" if g["fault"] else ""
        out(f"game {g['number']:3d}  Tolvex {g['colour'] or '?':5s}  {g['opening'][:24]:24s} "
            f"{g['result']:7s} {(g['plies'] + 1) // 2:3d} moves  {g['reason']}{fault}")
    out("")
    out(f"Tolvex vs {opponent_name}: {score_text(wins, draws, losses)}")
    out(f"Elo difference: {elo_text(wins, draws, losses)}")
    out(f"illegal moves {summary['illegal']}, time forfeits {summary['forfeits']}, "
        f"crashes {summary['crashes']}, Error lines {len(summary['errors'])}, "
        f"rejected moves {len(summary['rejected'])}, assertions {len(summary['asserts'])}, "
        f"unfinished games {summary['unfinished']}"
        + (", match passed its deadline" if summary["timed_out"] else ""))
    out(f"opponent: time forfeits {summary['opponent_forfeits']}, "
        f"illegal moves {summary['opponent_illegal']}")
    for line in summary["errors"] + summary["rejected"] + summary["asserts"] + summary["notes"]:
        out("  " + line)
    return wins, draws, losses


def write_job_openings(jobdir, kind, chosen, names, openings, openings_file):
    """Writes the openings of one job's games (the entries chosen, in turn)
    into its directory, from the openings given (kind "pgn", no file) or
    from the openings file (its PGN games or FEN lines); returns the file
    and the openings' names, or (None, None) without openings."""
    if kind == "pgn" and openings_file is None:
        path = jobdir / "openings.pgn"
        write_opening_pgn(path, [openings[i] for i in chosen])
        return path, [openings[i][0] for i in chosen]
    if kind == "pgn":
        text = Path(openings_file).read_text(encoding="utf-8")
        chunks = [c for c in re.split(r"\n(?=\s*\[Event )", text) if c.strip()]
        path = jobdir / "openings.pgn"
        path.write_text("\n\n".join(chunks[i].strip() for i in chosen) + "\n\n")
        return path, [names[i] for i in chosen]
    if kind == "fen":
        path = jobdir / "openings.fen"
        path.write_text("\n".join(names[i] for i in chosen) + "\n")
        return path, [names[i] for i in chosen]
    return None, None


def play(tolvex, opponent, games, time_options, workdir, opponent_dir=None, tolvex_args=(),
         openings=None, openings_file=None, gui=True, ponder=True, jobs=1, timeout=None,
         protocol=2, log=None, tolvex_dir=None, xboard_options=()):
    """Plays the whole match (in jobs parallel xboards) and returns the summary.
    log(text) is told of each game as it ends (default: printed at once);
    xboard_options are further arguments for xboard."""
    log = log or say
    workdir = Path(workdir)
    workdir.mkdir(parents=True, exist_ok=True)
    if opponent_dir is None:
        opponent_dir = workdir
    # Each xboard gets whole pairs of games, so each opening keeps both colours.
    if openings_file:
        kind, names = read_opening_file(openings_file)
        entries = list(range(len(names)))
        if not names:
            raise MatchError(f"no openings in {openings_file}")
    elif openings is not None:
        kind, names = "pgn", [name for name, _ in openings]
        entries = list(range(len(openings)))
    else:
        kind, names, entries = None, None, []
    pairs = (games + 1) // 2
    jobs = max(1, min(jobs, pairs))
    plan = [[] for _ in range(jobs)]  # per job: indices of game pairs
    for pair in range(pairs):
        plan[pair % jobs].append(pair)
    if timeout is None:
        timeout = 3600 * 24
    deadline = time.monotonic() + timeout

    progress = Progress(games, log)
    xvfb, display = start_xvfb(workdir)
    try:
        results = [None] * jobs
        errors = []

        def run_job(j):
            jobdir = workdir / f"job{j + 1}" if jobs > 1 else workdir
            jobdir.mkdir(parents=True, exist_ok=True)
            job_pairs = plan[j]
            job_games = sum(min(2, games - 2 * p) for p in job_pairs)
            chosen = [entries[p % len(entries)] for p in job_pairs] if entries else []
            path, job_names = write_job_openings(jobdir, kind, chosen, names, openings,
                                                 openings_file)

            def match_number(local):
                """The number in the whole match of this job's game local."""
                return 2 * job_pairs[(local - 1) // 2] + (local - 1) % 2 + 1

            def on_game(local, pgn, debug):
                if 1 <= local <= job_games:
                    game = game_record(local, pgn, debug, opening_of_game(job_names, local))
                    game["number"] = match_number(local)
                    progress.game_ended(game)

            try:
                raw = run_xboard(jobdir, display, tolvex, tolvex_args, opponent, opponent_dir,
                                 job_games, time_options, kind, path,
                                 len(job_names) if job_names else 0, gui, ponder, deadline,
                                 protocol, log, on_game, tolvex_dir, xboard_options)
                a = analyse(raw, job_games, job_names)
                for g in a["games"]:
                    g["number"] = match_number(g["number"])
                results[j] = a
            except Exception as exc:  # noqa: BLE001 - reported after the others end
                errors.append(exc)

        threads = [threading.Thread(target=run_job, args=(j,)) for j in range(jobs)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        if errors:
            raise errors[0]
        return merge(results)
    finally:
        end_popen(xvfb)


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Plays Tolvex against an xboard engine through xboard and reports "
                    "the score, Elo difference and faults.")
    parser.add_argument("--tolvex", default=str(REPO / "build" / "tolvex"),
                        help="the Tolvex binary (default: build/tolvex), or a command name "
                             "looked up on PATH, such as the package's tolvex")
    parser.add_argument("--tolvex-args", default="",
                        help="extra Tolvex options, e.g. \"-ht20000000\"")
    parser.add_argument("--opponent", default=None,
                        help="the opponent's command, a shell command line (default: fairymax)")
    parser.add_argument("--opponent-dir", default=None,
                        help="the opponent's working directory (default: the match directory)")
    parser.add_argument("--games", type=int, default=20, help="number of games (default 20)")
    parser.add_argument("--tc", default="1+1",
                        help="time control: MIN+INC seconds (1+1, 0:30+0.5) or MOVES/MIN "
                             "(40/1); default 1+1")
    parser.add_argument("--st", type=int, default=None,
                        help="fixed time per move in seconds (instead of --tc)")
    parser.add_argument("--openings", default=None,
                        help="opening file: a PGN of games or one FEN a line "
                             "(default: ten built-in opening lines)")
    parser.add_argument("--start-position", action="store_true",
                        help="play every game from the start position")
    parser.add_argument("--out", default=None,
                        help="directory for the PGN, debug logs and xboard output "
                             "(default: a new temporary directory, kept)")
    parser.add_argument("--jobs", type=int, default=1,
                        help="xboards playing at once (default 1; each game uses two engines)")
    parser.add_argument("--nogui", action="store_true", help="run xboard with -noGUI")
    parser.add_argument("--no-ponder", action="store_true", help="switch pondering off")
    parser.add_argument("--protocol", type=int, choices=(1, 2), default=2,
                        help="protocol version xboard speaks to Tolvex (default 2)")
    parser.add_argument("--timeout", type=float, default=None,
                        help="seconds after which the match is ended (default: none)")
    args = parser.parse_args(argv)

    opponent = args.opponent
    if opponent is None:
        fairymax = find_program("fairymax")
        if not fairymax:
            print("match.py: fairymax not found (Debian package fairymax); give --opponent",
                  file=sys.stderr)
            return 2
        opponent = shlex.quote(fairymax)
    tolvex = tolvex_command(args.tolvex)
    if not tolvex:
        print(f"match.py: no Tolvex binary at {args.tolvex} (build it, or give --tolvex)",
              file=sys.stderr)
        return 2
    out = Path(args.out) if args.out else Path(tempfile.mkdtemp(prefix="tolvex-match-"))
    try:
        time_options = xboard_time_options(args.tc, args.st)
        say(f"{args.games} games, xboard {' '.join(time_options)}, records in {out}")
        summary = play(
            tolvex[0], opponent, args.games, time_options, out,
            opponent_dir=args.opponent_dir, tolvex_args=shlex.split(args.tolvex_args),
            openings=None if (args.start_position or args.openings) else OPENINGS,
            openings_file=args.openings, gui=not args.nogui, ponder=not args.no_ponder,
            jobs=args.jobs, timeout=args.timeout, protocol=args.protocol, tolvex_dir=tolvex[1])
    except MatchError as exc:
        print(f"match.py: {exc}", file=sys.stderr)
        return 2
    print()
    report(summary, shlex.split(opponent)[0].rsplit("/", 1)[-1])
    return 1 if fault_count(summary) else 0


if __name__ == "__main__":
    sys.exit(main())
