#!/usr/bin/env python3
"""Checks that every include in src/ goes down the layers, never up.

    scripts/check_layers.py [SRC_DIR]

The layers, top to bottom (a layer may include itself and what it lists):

    flow     -> core, throw, net, screens, media, common, platform
    core     -> throw, screens, media, common, platform
    throw    -> screens, media, common, platform
    net      -> screens, media, common, platform
    screens  -> media, common, platform
    media    -> common, platform
    common   -> platform
    platform -> (the seam only; a back end also its own folder)

The back ends (platform/qt, platform/headless, platform/web) include only the seam and
their own folder, and nothing outside a back end includes one, except the program's
main.cpp (main_web.cpp in the browser), which puts the game on its back end. Prints
each offending line as file:line and exits 1 when there is one.
"""
import pathlib
import re
import sys

BELOW = {
    "flow": {"core", "throw", "net", "screens", "media", "common", "platform"},
    "core": {"throw", "screens", "media", "common", "platform"},
    "throw": {"screens", "media", "common", "platform"},
    "net": {"screens", "media", "common", "platform"},
    "screens": {"media", "common", "platform"},
    "media": {"common", "platform"},
    "common": {"platform"},
    "platform": set(),
}
BACK_ENDS = {"qt", "headless", "web"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def part_of(rel):
    """The layer of a path below src/, and its back end if it is one ('' otherwise)."""
    parts = rel.split("/")
    if len(parts) < 2:
        return None, ""
    layer = parts[0]
    back_end = parts[1] if layer == "platform" and len(parts) > 2 and parts[1] in BACK_ENDS else ""
    return layer, back_end


def check(src):
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(src).as_posix()
        if rel in ("main.cpp", "main_web.cpp"):
            continue
        layer, back_end = part_of(rel)
        if layer not in BELOW:
            problems.append(f"{path}:1: '{layer}' is not a layer")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            if "/" not in target:
                continue  # a header beside the file
            to_layer, to_back_end = part_of(target)
            if to_layer not in BELOW:
                continue  # not one of ours (a tool's or a test's own header)
            if to_back_end and to_back_end != back_end:
                why = "the back end " + to_back_end + " is private to itself"
            elif to_layer == layer or to_layer in BELOW[layer]:
                continue
            else:
                why = f"{layer} is below {to_layer}"
            problems.append(f"{path}:{number}: {line.strip()}  ({why})")
    return problems


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    problems = check(src)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) go up the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
