#!/usr/bin/env python3
"""The man page keeps up with the program.

Usage: check_manpage.py BINARY MANPAGE

Every option of the usage text that BINARY prints for -? has an entry under
OPTIONS, every settings key the usage names has one under SETTINGS, and man
renders the page without a warning (when man is installed).
"""

import re
import shutil
import subprocess
import sys
from pathlib import Path


def sections(roff):
    """The text of each .SH section of a page, by its title."""
    parts = re.split(r"^\.SH +(.*)$", roff, flags=re.MULTILINE)
    return {title.strip('"'): body for title, body in zip(parts[1::2], parts[2::2])}


def main():
    binary, page = sys.argv[1], Path(sys.argv[2])
    usage = subprocess.run([binary, "-?"], stdin=subprocess.DEVNULL, capture_output=True,
                           text=True, timeout=60).stdout
    options = re.findall(r"^#   -(\S+?)(?:<[^>]*>)*(?: <[^>]*>)? *\|", usage, re.MULTILINE)
    keys = re.findall(r'Override INI file "(\w+)"', usage)
    if len(options) < 10 or len(keys) < 6:
        print(f"FAIL: the usage text of {binary} was not understood:\n{usage}")
        return 1
    text = sections(page.read_text())
    failures = []
    for option in options:
        entry = r"^\.BI? \\-" + re.escape(option).replace("-", r"\\-") + r'(?:[ "]|$)'
        if not re.search(entry, text.get("OPTIONS", ""), re.MULTILINE):
            failures.append(f"option -{option} has no entry under OPTIONS")
    for key in keys:
        if not re.search(r"^\.BI " + key + "=", text.get("SETTINGS", ""), re.MULTILINE):
            failures.append(f"settings key {key} has no entry under SETTINGS")
    if shutil.which("man"):
        render = subprocess.run(["man", "--warnings", "-l", str(page)], capture_output=True,
                                text=True, timeout=60, env={"MANWIDTH": "80", "PATH": "/usr/bin:/bin",
                                                            "LC_ALL": "C.UTF-8"})
        if render.returncode != 0 or render.stderr.strip():
            failures.append(f"man warns:\n{render.stderr}")
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print(f"PASS: {len(options)} options and {len(keys)} settings keys documented")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
