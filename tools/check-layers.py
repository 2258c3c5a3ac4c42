#!/usr/bin/env python3
"""Fails on any include between src/ folders that the layering does not permit.

The folders stand in layers, highest first (the README's Layout says what each holds):

    app > content > course > flow runner combat finish minigame meta ambient > level sound > platform

A file may include its own folder and any folder of a lower layer. Everything else -- an include
upward, or one between two game folders of the same layer -- must be listed in the README's
"permitted-includes" block, one target header per line with the folders that may include it; a
listed edge that no longer exists is a fault too, so the list only shrinks with the code. The
check also keeps the backends' system headers (GL, GLFW, SQLite, emscripten) inside src/platform.

Usage: tools/check-layers.py [REPO]    (exit 1 and one line per bad edge)
"""
import os
import re
import sys

LAYERS = [
    ["platform"],
    ["level", "sound"],
    ["flow", "runner", "combat", "finish", "minigame", "meta", "ambient"],
    ["course"],
    ["content"],
    ["app"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
BACKEND_HEADERS = re.compile(r"^(GLES\d?|EGL|GLFW|KHR|sqlite3|emscripten)\b|^emscripten[./]|^sqlite3\.h$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
BLOCK_START = "<!-- permitted-includes -->"
BLOCK_END = "<!-- /permitted-includes -->"


def read_permitted(readme):
    """{(from_folder_or_file, target): line} from the README's block."""
    text = open(readme, encoding="utf-8").read()
    if BLOCK_START not in text or BLOCK_END not in text:
        sys.exit(f"{readme}: no {BLOCK_START} ... {BLOCK_END} block of permitted include edges")
    block = text.split(BLOCK_START, 1)[1].split(BLOCK_END, 1)[0]
    permitted = {}
    for number, line in enumerate(block.splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("```") or line.startswith("#"):
            continue
        # TARGET <- FROM FROM ...  why
        match = re.match(r"^(\S+)\s+<-\s+(.+?)(?:\s{2,}(.*))?$", line)
        if not match:
            sys.exit(f"{readme}: permitted-includes line {number}: not 'TARGET <- FROM ...  why': {line}")
        target, sources = match.group(1), match.group(2).split()
        for source in sources:
            permitted[(source, target)] = line
    return permitted


def edges(src):
    """(file, line number, kind, included) for every include in src/."""
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if match:
                        yield path, number, match.group(1), match.group(2)


def main():
    repo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    src = os.path.join(repo, "src")
    permitted = read_permitted(os.path.join(repo, "README.md"))
    used = set()
    faults = []
    for path, number, kind, included in edges(src):
        relative = os.path.relpath(path, src)
        folder = relative.split(os.sep)[0]
        where = f"src/{relative}:{number}"
        if kind == "<":
            if folder != "platform" and BACKEND_HEADERS.search(included):
                key = (f"src/{relative}", f"<{included}>")
                if key in permitted:
                    used.add(key)
                else:
                    faults.append(f"{where}: <{included}> is a backend's header: only src/platform includes it")
            continue
        target = included.split("/")[0]
        if target not in RANK:
            continue  # a library's header in quotes, or a test's
        if folder not in RANK:
            faults.append(f"{where}: src/{folder} is in no layer (tools/check-layers.py lists them)")
            continue
        if target == folder or RANK[target] < RANK[folder]:
            continue
        for key in ((folder, included), (f"src/{relative}", included)):
            if key in permitted:
                used.add(key)
                break
        else:
            direction = "upward" if RANK[target] > RANK[folder] else "between game folders"
            faults.append(f"{where}: {folder} -> {included} ({direction}) is not a permitted include edge")
    for key in sorted(set(permitted) - used):
        faults.append(f"README.md: permitted edge {key[0]} -> {key[1]} no longer exists: take it out of the list")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} include edge(s) break the layering (the README lists the permitted ones)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
