#!/usr/bin/env bash
# screenshot.sh: photographs Tolvex playing fairymax under xboard.
#
# Usage: tools/screenshot.sh [TOLVEX [OUTPUT.png]]
#        (defaults: build/tolvex and docs/screenshot.png)
#
# Starts a private Xvfb display, runs xboard in a real window with Tolvex
# (White) against fairymax from the Queen's Gambit Declined at five seconds a
# move, waits until twenty-odd moves have been played, grabs the screen with
# ImageMagick's import and trims it to the xboard window. Needs the Debian
# packages xvfb, xboard, fairymax and imagemagick. Every process it starts is
# ended by its id when it is done.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
tolvex="$(realpath "${1:-$root/build/tolvex}")"
output="$(realpath -m "${2:-$root/docs/screenshot.png}")"
plies=44          # moves of both sides to wait for before the picture
limit=600         # seconds to wait for them at most

find_program() {
    command -v "$1" 2>/dev/null && return
    for dir in /usr/games /usr/local/games; do
        [[ -x "$dir/$1" ]] && { echo "$dir/$1"; return; }
    done
    echo "screenshot.sh: $1 not found (install the Debian package $2)" >&2
    exit 2
}
xvfb=$(find_program Xvfb xvfb)
xboard=$(find_program xboard xboard)
fairymax=$(find_program fairymax fairymax)
import=$(find_program import imagemagick)
convert=$(find_program convert imagemagick)
[[ -x "$tolvex" ]] || { echo "screenshot.sh: no Tolvex binary at $tolvex" >&2; exit 2; }

work="$(mktemp -d)"
xvfb_pid=""
xboard_pid=""
finish() {
    # End what this script started, by process id: xboard, the engines it
    # started (their wrappers below record their ids), then the display.
    local engines
    engines=$(cat "$work"/*.pid 2>/dev/null || true)
    for pid in $xboard_pid $engines $xvfb_pid; do
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -9 "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap finish EXIT

"$xvfb" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -br \
    3>"$work/display" >"$work/xvfb.log" 2>&1 </dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
[[ -s "$work/display" ]] || { echo "screenshot.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

cat >"$work/opening.pgn" <<'EOF'
[Event "Queen's Gambit Declined"]
[White "?"]
[Black "?"]
[Result "*"]

1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 *
EOF
# Each engine runs through a wrapper that records its process id.
for engine in tolvex fairymax; do
    program=$tolvex
    [[ $engine == fairymax ]] && program=$fairymax
    printf '#!/bin/sh\necho $$ > %q\nexec %q "$@"\n' "$work/$engine.pid" "$program" \
        >"$work/$engine.sh"
    chmod +x "$work/$engine.sh"
done

mkdir -p "$work/home"
HOME="$work/home" "$xboard" \
    -matchMode true -matchGames 1 -loadGameFile "$work/opening.pgn" -loadGameIndex 1 \
    -fcp "$work/tolvex.sh" -fd "$(dirname "$tolvex")" -scp "$work/fairymax.sh" -sd "$work" \
    -secondComputerString "" -st 0:05 -autoCallFlag true \
    -boardSize Medium -showCoords true -highlightLastMove true -animateMoving false \
    -debugMode true -nameOfDebugFile "$work/debug.log" \
    -popupExitMessage false -saveSettingsOnExit false -settingsFile "$work/home/xboardrc" \
    -soundMove "" -soundBell "" -soundIcsWin "" -soundIcsLoss "" -soundIcsDraw "" \
    -soundIcsUnfinished "" -soundIcsAlarm "" \
    >"$work/xboard.log" 2>&1 </dev/null &
xboard_pid=$!

# Count the moves both engines have sent since the game began.
start=$SECONDS
while :; do
    played=$(grep -cE '^[0-9]+ <(first|second)\s*: move ' "$work/debug.log" 2>/dev/null || true)
    ((${played:-0} >= plies)) && break
    if ! kill -0 "$xboard_pid" 2>/dev/null || ((SECONDS - start > limit)); then
        echo "screenshot.sh: the game ended or stalled after ${played:-0} moves" >&2
        break
    fi
    sleep 0.5
done
sleep 1    # let xboard draw the last move

mkdir -p "$(dirname "$output")"
"$import" -window root "$work/screen.png"
"$convert" "$work/screen.png" -trim +repage "$output"
echo "screenshot.sh: wrote $output"
