#!/usr/bin/env python3
"""Fails, naming each, when a code folder includes one the layer table of the architecture
document does not let it include. The table is read from the document, so the two cannot part."""
import os
import re
import sys

root = sys.argv[1]
doc = open(os.path.join(root, "docs", "ARCHITECTURE.md"), encoding="utf-8").read()
section = doc.split("## Layers", 1)[1].split("\n## ", 1)[0]

rows = []  # (folder, what it may include)
for line in section.splitlines():
    cells = [c.strip() for c in line.strip().strip("|").split("|")]
    if len(cells) == 3 and cells[0].startswith("`"):
        rows.append((cells[0].strip("`"), cells[2]))
folders = [f for f, _ in rows]
runtime = [f for f in folders if f.startswith("runtime/")]


def folder_of(path):
    best = None
    for f in folders:
        if (path == f or path.startswith(f + "/")) and (best is None or len(f) > len(best)):
            best = f
    return best


allowed = {}
for i, (folder, cell) in enumerate(rows):
    ok = {folder}
    if "the above" in cell:
        ok.update(folders[:i])
    for name in re.findall(r"`([^`]+)`", cell):
        if name == "runtime":
            ok.update(runtime)
        elif name in folders:
            ok.add(name)
        elif "runtime/" + name in folders:
            ok.add("runtime/" + name)
        else:  # one file, as `data/Layout.h`
            ok.add(name if folder_of(name) else "runtime/" + name)
    allowed[folder] = ok

include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
faults = []
for folder in folders:
    for base, _, files in os.walk(os.path.join(root, folder)):
        for name in files:
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(base, name)
            source = os.path.relpath(path, root)
            if folder_of(source) != folder:
                continue
            for target in include.findall(open(path, encoding="utf-8", errors="replace").read()):
                to = folder_of(target)
                if to and to not in allowed[folder] and target not in allowed[folder]:
                    faults.append(f"{source} includes {target} ({to} is not below {folder})")

if len(folders) < 10:
    faults.append(f"the layer table has {len(folders)} folders; it was not read")
for f in faults:
    print(f)
sys.exit(1 if faults else 0)
