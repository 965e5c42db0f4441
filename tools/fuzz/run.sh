#!/usr/bin/env bash
# run.sh N [TARGET...]: builds the fuzz targets with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz-clang/ and runs
# each for N seconds (default 60). Targets: fen book frontend advance (all by
# default).
#
# Each target first replays the inputs kept in tests/data/fuzz/<target>/
# (the faults found so far), then fuzzes from those, its corpus of earlier
# runs (build-fuzz-clang/corpus/<target>/) and seeds made from the test data:
# the FEN texts of tests/data/perft.epd and the transcripts, the opening book
# and its trees, and the input lines of the transcripts. A crash, a sanitizer
# report, a failed check or a hang (30 s for one input) ends the run with
# status 1; the input is kept as build-fuzz-clang/artifacts/<target>-*.
# Put it in tests/data/fuzz/<target>/ once the fault is fixed.
#
# While a target runs, a line every 10 s tells its executions so far.
#
# Environment: FUZZ_CXX (the clang++ to use), FUZZ_BUILD (the build
# directory), FUZZ_JOBS (parallel build jobs), FUZZ_PROGRESS (seconds between
# the progress lines).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(fen book frontend advance)
build="${FUZZ_BUILD:-$root/build-fuzz-clang}"
jobs="${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

cxx="${FUZZ_CXX:-}"
if [[ -z "$cxx" ]]; then
    for candidate in clang++ clang++-14; do
        if command -v "$candidate" >/dev/null; then
            cxx="$candidate"
            break
        fi
    done
fi
[[ -n "$cxx" ]] || { echo "run.sh: no clang++ found (set FUZZ_CXX)" >&2; exit 1; }

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DTOLVEX_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

# Seeds, made afresh each run.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
python3 - "$root" "$seeds" <<'EOF'
import glob, os, re, sys
root, seeds = sys.argv[1], sys.argv[2]
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
for target in ("fen", "book", "frontend", "advance"):
    os.makedirs(os.path.join(seeds, target), exist_ok=True)
def put(target, name, text):
    with open(os.path.join(seeds, target, name), "w", encoding="utf-8") as f:
        f.write(text)

fens = [START]
with open(os.path.join(root, "tests/data/perft.epd"), encoding="utf-8") as f:
    fens += [line.split(" ;")[0].strip() for line in f if line.strip()]
transcripts = sorted(glob.glob(os.path.join(root, "tests/transcripts/*.txt")))
moves = []
for path in transcripts:
    sent = []
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("> "):
                sent.append(line[2:])
            elif line == ">":
                sent.append("")
    for line in sent:
        m = re.match(r"setboard (\S+ \S+ \S+ \S+ \S+ \S+)$", line)
        if m:
            fens.append(m.group(1))
        if re.match(r"^.[0-9].[0-9]", line):
            moves.append(line.split(" ")[0])
    put("frontend", os.path.basename(path), "\n".join(sent) + "\n")
for i, fen in enumerate(dict.fromkeys(fens)):
    put("fen", "fen%03d" % i, fen)
    put("advance", "fen%03d" % i, fen + "\n")
put("advance", "moves", START + "\n" + "\n".join(moves) + "\nundo\nundo 3\n")
put("advance", "shuffle", START + "\n" + "g1f3\ng8f6\nf3g1\nf6g8\n" * 8 + "undo 5\n")

with open(os.path.join(root, "book/tolvex.opn"), encoding="utf-8") as f:
    book = f.read().split("\n")
trees, tree = [], []
for line in book:
    if line.startswith("1. ") and tree:
        trees.append(tree)
        tree = []
    tree.append(line)
trees.append(tree)
for i, tree in enumerate(trees):
    put("book", "tree%03d" % i, "\n".join(tree[:60]) + "\n")
put("book", "header", "\n".join(book[:40]) + "\n")
EOF

# report_progress TARGET PID LOG: while the fuzzer runs, every FUZZ_PROGRESS
# seconds (default 10) a line with the executions it has reported so far.
# libFuzzer writes its count when it finds something new and at every power
# of two, so the count is a lower bound between those lines.
report_progress() {
    local target="$1" pid="$2" log="$3" start=$SECONDS every="${FUZZ_PROGRESS:-10}"
    local next="$every" line execs rate corpus
    while kill -0 "$pid" 2>/dev/null; do
        sleep 1
        ((SECONDS - start >= next)) || continue
        next=$((next + every))
        line="$(tail -n 200 "$log" 2>/dev/null | grep -a '^#[0-9]' | tail -n 1 || true)"
        execs="$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$line")"
        rate="$(sed -n 's/.*exec\/s: \([0-9]*\).*/\1/p' <<<"$line")"
        corpus="$(sed -n 's/.*corp: \([0-9]*\)\/.*/\1/p' <<<"$line")"
        echo "   fuzz_$target: $((SECONDS - start)) of $seconds s, at least ${execs:-0} executions" \
             "(${rate:-?}/s), ${corpus:-?} corpus inputs"
    done
}
fuzzer=""
trap '[[ -n "$fuzzer" ]] && kill "$fuzzer" 2>/dev/null' EXIT

status=0
summary=()
for target in "${targets[@]}"; do
    exe="$build/tools/fuzz/fuzz_$target"
    corpus="$build/corpus/$target"
    kept="$root/tests/data/fuzz/$target"
    mkdir -p "$corpus" "$build/artifacts" "$kept"
    options=(-timeout=30 -rss_limit_mb=4096 -max_len=16384 -print_final_stats=1
             "-artifact_prefix=$build/artifacts/$target-")
    [[ -f "$root/tools/fuzz/$target.dict" ]] && options+=("-dict=$root/tools/fuzz/$target.dict")
    echo "== fuzz_$target: replaying the kept inputs"
    if ! "$exe" "${options[@]}" -runs=0 "$kept" 2>"$build/$target-replay.log"; then
        tail -n 60 "$build/$target-replay.log"
        echo "== fuzz_$target: a kept input fails again"
        status=1
        summary+=("$target: a kept input fails again")
        continue
    fi
    echo "== fuzz_$target: fuzzing for $seconds s"
    "$exe" "${options[@]}" -max_total_time="$seconds" "$corpus" "$seeds/$target" "$kept" \
        2>"$build/$target.log" &
    fuzzer=$!
    report_progress "$target" "$fuzzer" "$build/$target.log"
    fuzz_status=0
    wait "$fuzzer" || fuzz_status=$?
    fuzzer=""
    if ((fuzz_status == 0)); then
        result="no fault"
    else
        tail -n 60 "$build/$target.log"
        result="FAULT (input in $build/artifacts/)"
        status=1
    fi
    execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log" | tail -n 1)"
    summary+=("$target: ${execs:-?} executions, $(ls "$corpus" | wc -l) corpus inputs, $result")
done
echo
echo "== fuzzing summary ($seconds s a target)"
printf '   %s\n' "${summary[@]}"
exit "$status"
