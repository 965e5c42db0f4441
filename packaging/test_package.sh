#!/usr/bin/env bash
# test_package.sh DEB: installs the Debian package DEB on this machine, uses
# it as a user would, and removes it again. Run as root (CI does, after
# "make deb"); the package must not be installed already. Steps:
#
#   1. lintian finds no error in DEB (its other tags are shown);
#   2. a plain user (TOLVEX_TEST_USER, default "player", made with useradd if
#      missing and removed again) starts xboard once, so that it has saved
#      settings from before the install;
#   3. apt-get installs DEB;
#   4. as that user, from an empty directory: "tolvex" is on the PATH of a
#      login shell, finds its settings and book ("bk" lists book moves at the
#      start), "man -l" renders the page without a warning, xboard's engine
#      list now holds the plugin's command, and one game of "xboard -fcp
#      tolvex" against fairymax at two seconds a move ends by the rules
#      (tests/gui/gui_games.py);
#   5. "apt-get remove" leaves nothing of the package but its conffile,
#      changed here as an administrator would; purging removes that too.
#
# Needs lintian, xboard, xvfb, fairymax, man-db and python3.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"

# xboard_engines DIR: the engine list that xboard saves in DIR/xboardrc when
# it has started on a private display (run as the user). xboard reads the
# plugin files once it is up; ended by SIGTERM it saves its settings, so it
# is ended after a few seconds and tried again with longer if it had no time
# to save them.
xboard_engines() {
    local dir="$1" rc="$1/xboardrc" wait xvfb xboard
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$dir/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [[ -s "$dir/display" ]] && break; sleep 0.1; done
    for wait in 3 6 12; do
        rm -f "$rc.saved"
        DISPLAY=":$(cat "$dir/display")" xboard -noChessProgram true -saveSettingsOnExit true \
            -settingsFile "$rc" -saveSettingsFile "$rc.saved" >/dev/null 2>&1 &
        xboard=$!
        sleep "$wait"
        kill "$xboard" 2>/dev/null || true
        wait "$xboard" 2>/dev/null || true
        [[ -s "$rc.saved" ]] && break
    done
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    [[ -s "$rc.saved" ]] || { echo "xboard saved no settings" >&2; return 1; }
    mv "$rc.saved" "$rc"
    sed -n '/^-firstChessProgramNames {/,/^}/p' "$rc"
}

if [[ "${1:-}" == "--xboard-engines" ]]; then
    xboard_engines "$2"
    exit
fi

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ $# -eq 1 && -f "$1" ]] || { echo "usage: $0 DEB" >&2; exit 2; }
deb="$(realpath "$1")"
user="${TOLVEX_TEST_USER:-player}"
[[ "$(id -u)" -eq 0 ]] || fail "run as root: the package is installed and removed"
if dpkg-query -W -f='${db:Status-Status}' tolvex 2>/dev/null | grep -qv '^not-installed$'; then
    fail "a tolvex package is on this machine already; remove it first (dpkg --purge tolvex)"
fi

installed=""
made_user=""
scratch=""
cleanup() {
    [[ -n "$installed" ]] && dpkg --purge tolvex >/dev/null 2>&1
    [[ -n "$made_user" ]] && userdel --remove "$user" 2>/dev/null
    [[ -n "$scratch" ]] && rm -rf "$scratch"
    return 0
}
trap cleanup EXIT

if ! id "$user" >/dev/null 2>&1; then
    useradd --create-home --shell /bin/bash "$user"
    made_user=1
fi
[[ "$(id -u "$user")" -ne 0 ]] || fail "$user is root"
# The user's copies of what it runs: the checkout may not be readable to it.
scratch="$(mktemp -d /tmp/tolvex-package.XXXXXX)"
mkdir -p "$scratch/empty" "$scratch/tools" "$scratch/tests/gui" "$scratch/tests/transcripts" \
         "$scratch/tests/support" "$scratch/xboard"
cp "$root/tools/match.py" "$scratch/tools/"
cp "$root/tests/gui/gui_games.py" "$scratch/tests/gui/"
cp "$root/tests/transcripts/run_transcript.py" "$scratch/tests/transcripts/"
cp "$root/tests/support/engine_process.py" "$scratch/tests/support/"
cp "$root/packaging/installed_book.txt" "$0" "$deb" "$scratch/"
chown -R "$user:" "$scratch"
chmod 755 "$scratch"
# as_user COMMAND...: runs in a login shell of the user, in the empty directory.
as_user() {
    runuser -l "$user" -c "cd $scratch/empty && $(printf '%q ' "$@")"
}

echo "--- lintian"
as_user lintian --info --fail-on error "$scratch/$(basename "$deb")" || fail "lintian found errors"
echo "lintian: no errors"

echo "--- xboard's engine list before the install"
as_user bash "$scratch/$(basename "$0")" --xboard-engines "$scratch/xboard" ||
    fail "xboard did not save its settings"

echo "--- apt-get install"
installed=1
apt-get install -y -q --no-install-recommends "$deb" </dev/null

echo "--- as $user, in an empty directory: the program, its settings and book"
as_user sh -c 'command -v tolvex && readlink -f "$(command -v tolvex)"' || fail "tolvex is not on PATH"
as_user sh -c 'echo quit | tolvex | grep -E "UseBook|book positions"' || fail "tolvex compiled no book"
as_user sh -c 'python3 ../tests/transcripts/run_transcript.py "$(command -v tolvex)" ../installed_book.txt' ||
    fail "bk lists no book moves"

echo "--- man -l"
page=/usr/share/man/man6/tolvex.6.gz
as_user sh -c "MANWIDTH=80 man --warnings -l $page 2>../man.warnings | sed -n '1,12p'"
[[ ! -s "$scratch/man.warnings" ]] || { cat "$scratch/man.warnings"; fail "man warns"; }
as_user sh -c "MANWIDTH=80 man -l $page | grep -q '^EXIT STATUS'" || fail "man renders no page"

echo "--- xboard's engine list after the install"
command="$(sed -n 2p /usr/share/games/plugins/xboard/tolvex.eng)"
engines="$(as_user bash "$scratch/$(basename "$0")" --xboard-engines "$scratch/xboard")" ||
    fail "xboard did not save its settings"
echo "$engines"
grep -qxF -- "$command" <<<"$engines" || fail "xboard's engine list lacks \"$command\""

echo "--- one game: xboard -fcp tolvex against fairymax"
as_user env TOLVEX_GUI_TESTS=1 python3 ../tests/gui/gui_games.py tolvex ../game \
    --games 1 --st 2 --deadline 900 || fail "the game under xboard"

echo "--- apt-get remove, then purge"
shipped="$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\.||' -e 's|/$||' | grep -v '^$')"
conffiles="$(dpkg-query -W -f='${Conffiles}\n' tolvex | awk 'NF {print $1}')"
for conffile in $conffiles; do
    echo "; changed by the administrator" >> "$conffile"
done
apt-get remove -y -q tolvex </dev/null
left_behind() {  # what the package shipped and is still there, but directories others own
    local path
    while read -r path; do
        [[ -e "$path" || -L "$path" ]] || continue
        [[ -d "$path" && ! -L "$path" ]] && dpkg-query -S "$path" >/dev/null 2>&1 && continue
        echo "$path"
    done <<<"$shipped"
}
[[ "$(dpkg-query -W -f='${db:Status-Status}' tolvex)" == "config-files" ]] ||
    fail "removed, tolvex is not in the config-files state"
left="$(left_behind)"
[[ "$left" == "$conffiles" ]] || fail "left after remove: $left (expected: $conffiles)"
echo "left after remove, as dpkg keeps conffiles: $left"
grep -q "changed by the administrator" $conffiles || fail "the changed conffile was not kept"
dpkg --purge tolvex
installed=""
left="$(left_behind)"
[[ -z "$left" ]] || fail "left after purge: $left"
status="$(dpkg-query -W -f='${db:Status-Status}' tolvex 2>/dev/null || true)"
[[ -z "$status" || "$status" == "not-installed" ]] || fail "after the purge, tolvex is $status"
echo "nothing left after purge"
echo "PASS: the package installs, works for $user and removes cleanly"
