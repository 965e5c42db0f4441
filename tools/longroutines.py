#!/usr/bin/env python3
"""Lists the routines of the sources that git tracks, longest first: C++
functions (from the first line of the head to the closing brace; a test's
body counts as a routine, a lambda as part of the routine around it) and
Python functions (decorators included).

Usage: tools/longroutines.py [LIMIT]   only the routines over LIMIT lines
                                        (default 80)
"""
import ast
import re
import subprocess
import sys
from pathlib import Path

CXX_SUFFIXES = (".cpp", ".h", ".cc", ".hpp")
CONTROL = re.compile(r"(if|for|while|switch|catch|do|else|return)\b")
SCOPE = re.compile(r"(namespace|struct|class|enum|union|extern)\b")


def blank(text):
    """The text with every character but the line ends turned into a blank."""
    return re.sub(r"[^\n]", " ", text)


def strip_cxx(text):
    """C++ text without comments, literals' contents and preprocessor lines,
    its lines where they were."""
    out, i, n = [], 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(blank(text[i:j]))
            i = j
        elif text.startswith('R"', i) and re.match(r'R"([^(\s]*)\(', text[i:]):
            delim = re.match(r'R"([^(\s]*)\(', text[i:]).group(1)
            j = text.find(")" + delim + '"', i)
            j = n if j < 0 else j + len(delim) + 2
            out.append(blank(text[i:j]))
            i = j
        elif text[i] in "\"'" and not (text[i] == "'" and i > 0 and text[i - 1].isalnum()):
            quote, j = text[i], i + 1
            while j < n and text[j] != quote and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(quote + blank(text[i + 1:j]) + quote)
            i = j + 1
        else:
            out.append(text[i])
            i += 1
    return re.sub(r"(?m)^[ \t]*#.*$", lambda m: blank(m.group(0)), "".join(out))


def cxx_routines(path):
    """(lines, first line, name) of each function defined in a C++ file."""
    text = strip_cxx(path.read_text(errors="replace"))
    stack, head_start, line = [], 0, 1  # stack: (is a routine, first line, name)
    for i, ch in enumerate(text):
        if ch == "\n":
            line += 1
        elif ch == ";":
            head_start = i + 1
        elif ch == "{":
            head = text[head_start:i]
            words = head.strip()
            name = re.search(r"([A-Za-z_][\w:<>~]*)\s*\(", words)
            is_routine = (name is not None and ")" in words
                          and not any(routine for routine, _, _ in stack)
                          and "=" not in words.split("(")[0]
                          and not CONTROL.match(words) and not SCOPE.match(words))
            first = line - head.lstrip().count("\n")
            stack.append((is_routine, first, name.group(1) if is_routine else None))
            head_start = i + 1
        elif ch == "}":
            if stack:
                is_routine, first, name = stack.pop()
                if is_routine:
                    yield line - first + 1, first, name
            head_start = i + 1


def python_routines(path):
    """(lines, first line, name) of each function of a Python file."""
    try:
        tree = ast.parse(path.read_text(errors="replace"))
    except SyntaxError:
        return
    for node in ast.walk(tree):
        if isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef)):
            first = min([node.lineno] + [d.lineno for d in node.decorator_list])
            yield node.end_lineno - first + 1, first, node.name


def is_python(path):
    """A .py file, or a script whose first line starts it with python."""
    if path.suffix == ".py":
        return True
    with open(path, "rb") as f:
        first = f.readline(200)
    return first.startswith(b"#!") and b"python" in first


def main():
    limit = int(sys.argv[1]) if len(sys.argv) > 1 else 80
    root = Path(__file__).resolve().parents[1]
    files = subprocess.run(["git", "-C", str(root), "ls-files"], capture_output=True, text=True,
                           check=True).stdout.split()
    rows = []
    for name in files:
        path = root / name
        if not path.is_file():
            continue
        if path.suffix in CXX_SUFFIXES:
            found = cxx_routines(path)
        elif is_python(path):
            found = python_routines(path)
        else:
            continue
        rows += [(n, f"{name}:{first}", routine) for n, first, routine in found]
    rows.sort(key=lambda row: (-row[0], row[1]))
    long_rows = [row for row in rows if row[0] > limit]
    for n, where, routine in long_rows:
        print(f"{n:5d} {where} {routine}")
    print(f"{len(long_rows)} of {len(rows)} routines over {limit} lines")


if __name__ == "__main__":
    main()
