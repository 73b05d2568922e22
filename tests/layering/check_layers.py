#!/usr/bin/python3
"""Every include of the program's own headers points down the stack of source folders:
text <- model <- files <- report, import <- window, cli. A folder may include its own headers
and those of the folders it stands on, never one above or beside it; in particular nothing
outside window/ includes a window header.

Inside window/ the rooms are stacked the same way: widgets <- tools <- main. The widgets know
no main window and no tool window; the tool windows see the main window only through the
interface they declare (tools/ToolHost.h), which the main window implements."""
import pathlib
import re
import sys

ALLOWED = {
    "text": {"text"},
    "model": {"text", "model"},
    "files": {"text", "model", "files"},
    "report": {"text", "model", "files", "report"},
    "import": {"text", "model", "files", "import"},
    "window": {"text", "model", "files", "report", "import", "window"},
    "cli": {"text", "model", "files", "report", "import", "cli"},
}
ROOMS = {
    "widgets": {"widgets"},
    "tools": {"widgets", "tools"},
    "main": {"widgets", "tools", "main"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/([^"]+)"', re.M)

src = pathlib.Path(sys.argv[1])
faults = []
for path in sorted(src.rglob("*")):
    if path.suffix not in {".h", ".cpp"} or path.parent == src:
        continue
    parts = path.relative_to(src).parts
    folder = parts[0]
    if folder not in ALLOWED:
        faults.append(f"{path}: folder {folder} has no place in the stack")
        continue
    room = None
    if folder == "window":
        room = parts[1] if len(parts) > 2 else None
        if room not in ROOMS:
            faults.append(f"{path}: every window file lives in one of the rooms {sorted(ROOMS)}")
            continue
    for target, rest in INCLUDE.findall(path.read_text(encoding="utf-8")):
        if target in ALLOWED and target not in ALLOWED[folder]:
            faults.append(f"{path}: {folder}/ may not include {target}/")
        elif target == "window" and room is not None:
            target_room = rest.split("/")[0]
            if target_room not in ROOMS:
                faults.append(f"{path}: includes window/{rest}, which is in no room")
            elif target_room not in ROOMS[room]:
                faults.append(f"{path}: window/{room}/ may not include window/{target_room}/")
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
