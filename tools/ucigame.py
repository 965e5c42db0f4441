"""ucigame.py: games between two UCI engines, for the project's match tools.

tools/calibrate.py (the levels against Stockfish) and tools/ucimatch.py (any
two engines with their own options) play their games with it. It is the
interface for both engines: it starts each engine's process (Engine, start),
sets its options, keeps the game and the two clocks, sends every position
whole ("position startpos moves ..."), and checks every move with
tools/chessrules.py, the project's own rules. Pondering is off.

The games start from opening lines of the shipped CC0 data (book/data/
openings/*.tsv), drawn with a fixed seed; each line is played twice, the
colours swapped. A game is played on a clock (base + increment) or at a
fixed time per move ("go movetime"). It ends by the rules (mate, stalemate,
the fifty-move rule, a threefold repetition, a dead position of bare kings
or a king and one minor piece against a king), or is adjudicated: a flag
that falls, an illegal move, or no answer within the clock (or the move
time) and a slack loses, and a game still going at the ply limit is a draw.
Games run in parallel, each on its own two processes, one of them thinking
at a time, and the caller hears of each game as it ends.

Every process started here is ended here: when its game ends, when its
start fails, or at once when a match is broken off (an error or Ctrl-C).

Standard library only (and tools/chessrules.py).
"""

import queue
import random
import subprocess
import threading
import time
from concurrent.futures import FIRST_EXCEPTION, ThreadPoolExecutor, wait
from dataclasses import dataclass
from pathlib import Path
from typing import NamedTuple

import chessrules

REPO = Path(__file__).resolve().parent.parent
PLY_LIMIT = 300
UCI_TIMEOUT = 30.0    # seconds for the reply to "uci"
READY_TIMEOUT = 60.0  # seconds for "readyok" (a large hash takes a while)
QUIT_GRACE = 5.0      # seconds an engine may take to quit before it is killed


class EngineError(Exception):
    """An engine could not be started or set up."""


# --- The engine process ---------------------------------------------------------

class Engine:
    """A UCI engine process: lines in, lines out through a reader thread.
    Every open engine is listed, so that a match broken off can end them all
    at once (end_all)."""

    _open = set()
    _open_lock = threading.Lock()
    _stopping = False

    def __init__(self, argv, cwd=None):
        with Engine._open_lock:
            if Engine._stopping:
                raise EngineError("the match is being stopped")
            try:
                self.proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                             stderr=subprocess.DEVNULL, text=True, bufsize=1,
                                             errors="replace")
            except OSError as error:
                raise EngineError(f"{argv[0]}: cannot start it ({error.strerror})") from None
            Engine._open.add(self)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, line):
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except (OSError, ValueError):  # it has ended, or it was closed
            pass

    def wait_for(self, word, timeout):
        """The lines up to the first that begins with word; None on a time-out
        or when the engine ends."""
        deadline = time.monotonic() + timeout
        lines = []
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return None
            if line is None:
                self.lines.put(None)  # it stays ended for the next wait
                return None
            lines.append(line)
            if line.split()[:1] == [word]:
                return lines

    def close(self):
        """Asks the engine to quit, and kills it when it does not in time."""
        self.send("quit")
        try:
            self.proc.wait(QUIT_GRACE)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        with Engine._open_lock:
            Engine._open.discard(self)

    @classmethod
    def end_all(cls):
        """Kills every open engine, and starts none from now on: the games in
        play end at once (their engines give no answer) and close them."""
        with cls._open_lock:
            cls._stopping = True
            for engine in cls._open:
                if engine.proc.poll() is None:
                    engine.proc.kill()


@dataclass
class Side:
    """How to start one side of a game: its name, its command (a list of
    words) and working directory, its options in the order they are set,
    those among them it must offer, the words added to every "go" (e.g.
    " depth 1"), the option that takes the game's seed (set when offered),
    and whether its faults count (a reference engine's do not)."""
    name: str
    argv: list
    cwd: str = None
    options: tuple = ()
    required: tuple = ()
    go: str = ""
    seed_option: str = None
    judged: bool = True


def offered_options(lines):
    """The names of the options in an engine's reply to "uci", lower case
    (UCI's option names are compared without case)."""
    names = set()
    for line in lines:
        if line.startswith("option name "):
            names.add(line[len("option name "):].partition(" type ")[0].strip().lower())
    return names


def start(side, seed=None):
    """The engine of a side, started and ready for a new game: its options
    set where it offers them (an error where it must and does not)."""
    engine = Engine(side.argv, side.cwd)
    try:
        engine.send("uci")
        reply = engine.wait_for("uciok", UCI_TIMEOUT)
        if reply is None:
            raise EngineError(f"{side.name} did not start (no uciok)")
        offered = offered_options(reply)
        options = list(side.options)
        if side.seed_option and seed is not None:
            options.append((side.seed_option, str(seed)))
        for name, value in options:
            if name.lower() in offered:
                engine.send(f"setoption name {name}" + (f" value {value}" if value != "" else ""))
            elif name in side.required:
                raise EngineError(f"{side.name}: the engine offers no {name}")
        engine.send("ucinewgame")
        engine.send("isready")
        if engine.wait_for("readyok", READY_TIMEOUT) is None:
            raise EngineError(f"{side.name} did not start (no readyok)")
    except BaseException:
        engine.close()
        raise
    return engine


# --- Openings and time controls -------------------------------------------------

class Opening(NamedTuple):
    name: str   # its ECO code and name
    moves: list  # in coordinates


def openings(count, seed, min_plies, max_plies):
    """count opening lines of min_plies to max_plies from the shipped data,
    drawn with the seed, with their moves in coordinates."""
    lines = []
    for path in sorted((REPO / "book" / "data" / "openings").glob("*.tsv")):
        for row in path.read_text(encoding="utf-8").splitlines()[1:]:
            fields = row.split("\t")
            if len(fields) == 3:
                sans = [t for t in fields[2].split() if not t.endswith(".")]
                if min_plies <= len(sans) <= max_plies:
                    lines.append((f"{fields[0]} {fields[1]}", sans))
    chosen = random.Random(seed).sample(lines, min(count, len(lines)))
    out = []
    for name, sans in chosen:
        position, coords = chessrules.Position(), []
        for san in sans:
            move = position.find_san(san)
            if move is None:
                raise ValueError(f"opening data: {name}: {san} is not a legal move there")
            coords.append(move.coord())
            position = position.make(move)
        out.append(Opening(name, coords))
    return out


@dataclass(frozen=True)
class TimeControl:
    """A clock of base seconds and inc seconds a move, or (movetime, in ms,
    not 0) a fixed time per move without a clock."""
    base: float = 10.0
    inc: float = 0.1
    movetime: int = 0


def parse_tc(text):
    """A clock from "BASE+INC" in seconds ("10+0.1", "60")."""
    base, _, inc = text.partition("+")
    return TimeControl(float(base), float(inc or 0))


# --- One game ---------------------------------------------------------------------

def game_end(game, keys, ply_limit=PLY_LIMIT):
    """The result and its reason when the game has ended by the rules or
    reached the ply limit (a draw), else None. keys: the keys of its
    positions, the last the position now."""
    position = game.position
    if not position.legal_moves():
        if position.in_check():
            return ("0-1" if position.side == chessrules.WHITE else "1-0"), "mate"
        return "1/2-1/2", "stalemate"
    if position.halfmoves >= 100:
        return "1/2-1/2", "fifty-move rule"
    if keys.count(keys[-1]) >= 3:
        return "1/2-1/2", "threefold repetition"
    pieces = sorted(p.upper() for p in position.sq if p is not None and p.upper() != "K")
    if pieces in ([], ["B"], ["N"]):
        return "1/2-1/2", "insufficient material"
    if len(game.moves) >= ply_limit:
        return "1/2-1/2", f"adjudicated after {ply_limit} plies"
    return None


def lost_by(colour, reason):
    return ("0-1" if colour == chessrules.WHITE else "1-0"), reason


def ask_move(engine, side, game, clock, tc, slack):
    """Asks the engine for its move; returns (move or None, seconds)."""
    engine.send("position startpos" + (" moves " + " ".join(game.moves) if game.moves else ""))
    if tc.movetime:
        go, allowed = f"go movetime {tc.movetime}", tc.movetime / 1000.0 + slack
    else:
        ms = [max(0, int(t * 1000)) for t in clock]
        inc = int(tc.inc * 1000)
        go, allowed = f"go wtime {ms[0]} btime {ms[1]} winc {inc} binc {inc}", clock[game.position.side] + slack
    engine.send(go + side.go)
    begun = time.monotonic()
    lines = engine.wait_for("bestmove", allowed)
    seconds = time.monotonic() - begun
    words = lines[-1].split() if lines else []
    return (words[1] if len(words) > 1 else None), seconds


def play_moves(engines, sides, game, tc, slack, ply_limit):
    """Plays the game on to its end; returns (result, reason, whether the
    side that lost it made a fault)."""
    keys = [p.key() for p in game.positions]
    clock = [tc.base, tc.base]
    while True:
        end = game_end(game, keys, ply_limit)
        if end:
            return end[0], end[1], False
        colour = game.position.side
        move, seconds = ask_move(engines[colour], sides[colour], game, clock, tc, slack)
        if move is None or not game.is_legal(move):
            return (*lost_by(colour, "no answer" if move is None else f"illegal move {move}"), True)
        if not tc.movetime:
            clock[colour] -= seconds
            if clock[colour] < 0:
                return (*lost_by(colour, "time forfeit"), True)
            clock[colour] += tc.inc
        game.push(move)
        keys.append(game.position.key())


def play_game(white, black, opening, tc, slack, ply_limit=PLY_LIMIT, seed=0):
    """One game of two sides from an opening line; returns its record. The
    seed goes to White's seed option, seed + 1 to Black's. A fault (the
    adjudicated loss's reason) is kept only when the side's faults count."""
    sides = (white, black)
    engines = []
    try:
        for colour, side in enumerate(sides):
            engines.append(start(side, seed + colour))
        game = chessrules.Game()
        for move in opening.moves:
            game.push(move)
        result, reason, faulty = play_moves(engines, sides, game, tc, slack, ply_limit)
    finally:
        for engine in engines:
            engine.close()
    loser = {"1-0": black, "0-1": white}.get(result)
    fault = reason if faulty and loser.judged else None
    return {"white": white.name, "black": black.name, "opening": opening.name, "result": result,
            "reason": reason, "plies": len(game.moves), "fault": fault, "moves": game.moves}


# --- Matches ------------------------------------------------------------------------

def tally(games, name):
    """Wins, draws and losses of the side of that name in the games' records."""
    wins = draws = losses = 0
    for g in games:
        if g["result"] == "1/2-1/2":
            draws += 1
        elif (g["result"] == "1-0") == (g["white"] == name):
            wins += 1
        else:
            losses += 1
    return wins, draws, losses


def schedule(games, lines):
    """The games of a match: (number from 0, opening, whether the first side
    has White); each line twice, the first side White in the first game,
    the lines used again from the first when there are too few."""
    if not lines:
        raise ValueError("no opening lines")
    return [(number, lines[(number // 2) % len(lines)], number % 2 == 0) for number in range(games)]


def run_parallel(items, play, jobs, on_end):
    """play(item) for every item, jobs at a time; on_end(record, records so
    far) under a lock as each game ends (its progress line). Returns the
    records in the order of the items. When one fails, or on an interrupt,
    the games not begun are dropped, every engine is ended, and the error
    goes on."""
    lock = threading.Lock()
    records = []
    stopped = threading.Event()

    def run(item):
        record = play(item)
        with lock:
            if not stopped.is_set():
                records.append(record)
                on_end(record, records)
        return record

    pool = ThreadPoolExecutor(max_workers=jobs)
    try:
        futures = [pool.submit(run, item) for item in items]
        done, _ = wait(futures, return_when=FIRST_EXCEPTION)
        for future in done:
            future.result()
        return [future.result() for future in futures]
    except BaseException:
        with lock:
            stopped.set()
        pool.shutdown(wait=False, cancel_futures=True)
        Engine.end_all()
        raise
    finally:
        pool.shutdown(wait=True)


def play_match(first, second, games, tc, jobs, on_end, lines, slack, ply_limit=PLY_LIMIT):
    """games games of two sides from the opening lines (each twice, the
    colours swapped), jobs at a time; on_end(record, records so far) as each
    ends. A record has its number from 1; game n's seeds are 1000 n (White)
    and 1000 n + 1 (Black). Returns the records in the order of their
    numbers."""
    def play(item):
        number, opening, first_white = item
        white, black = (first, second) if first_white else (second, first)
        record = play_game(white, black, opening, tc, slack, ply_limit, seed=1000 * (number + 1))
        record["number"] = number + 1
        return record

    return run_parallel(schedule(games, lines), play, jobs, on_end)
