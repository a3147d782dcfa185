#!/usr/bin/python3
"""Fails when a room includes a header of a room above it.

Headers are included by their bare names, so each quoted include is
resolved to the one file of that name in the tree. The rooms, lowest first:

  platform/foundation
  platform/<other rooms>               (foundation only; dnssd, the DNS-SD
                                        layer, needs nothing of ours)
  dataview/model/core, dataview/model/dsp
  dataview/model/devices, dataview/model/export
  dataview/model/channels, dataview/model/generators
  dataview/files
  dataview/views/gl, app/room     (the GL view base, its scene and
                                  renderers; the room analyzer's engine:
                                  model and data files only)
  dataview/views/axes, dataview/views/cells
  dataview/views/trace, dataview/views/meters
  dataview/views/surface           (the 3-D view, built on the trace view)
  dataview/window/plugin, dataview/window/alerts
  dataview/window/outlines, dataview/window/prefs, dataview/window/lv2,
  dataview/window/info, dataview/window/imaging
  dataview/window/base, plotview
  plugins/shared/common
  plugins/shared/level, plugins/shared/spectrum
  app/shell/remotecontrol  (the remote-control interface the shell
                      declares: a header that includes nothing of ours)
  app/room/window    (the room analyzer's window: the engine, the plot
                      library and the tool-window rooms)
  app/remote         (remote control: the link, the proxies and the part
                      of the application that serves the shell's
                      interface; it needs nothing of the tools)
  plugins/<tool>, app (shell, devices and dosimeter: one room, since
                      main.cpp hands the delegate the devices window the
                      shell declares, and the shell lists the dosimeter
                      among its built-in kinds)

A file directly in dataview/views, dataview/window or plugins/shared has
the rank of the highest room there.

A room may include its own headers and those of any lower rank, never a
room of its own rank or above. Tests and benchmarks may include anything.

usage: check_layering.py [ROOT]     (the source tree; default: two levels up)
"""
import os
import re
import sys

RANKS = [
    ("platform/foundation", 0),
    ("platform/dnssd", 1),
    ("platform/*", 1),
    ("dataview/model/core", 2),
    ("dataview/model/dsp", 2),
    ("dataview/model/devices", 3),
    ("dataview/model/export", 3),
    ("dataview/model/channels", 4),
    ("dataview/model/generators", 4),
    ("dataview/model", 4),
    ("dataview/files", 5),
    ("dataview/views/gl", 6),
    ("app/room/window", 16),
    ("app/room", 6),
    ("dataview/views/axes", 7),
    ("dataview/views/cells", 7),
    ("dataview/views/trace", 8),
    ("dataview/views/meters", 8),
    ("dataview/views/surface", 9),
    ("dataview/views", 9),
    ("dataview/window/plugin", 10),
    ("dataview/window/alerts", 10),
    ("dataview/window/outlines", 11),
    ("dataview/window/prefs", 11),
    ("dataview/window/lv2", 11),
    ("dataview/window/info", 11),
    ("dataview/window/imaging", 11),
    ("dataview/window/base", 12),
    ("dataview/window", 12),
    ("plotview", 12),
    ("dataview", 12),
    ("plugins/shared/common", 13),
    ("plugins/shared/level", 14),
    ("plugins/shared/spectrum", 14),
    ("plugins/shared", 14),
    ("app/shell/remotecontrol", 15),
    ("app/remote", 16),
    ("plugins/*", 17),
    ("app", 17),
]
CHECKED = ("platform", "dataview", "plotview", "plugins", "app")
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def room_of(path):
    """The room of a path relative to the root and its rank, or None."""
    parts = path.split("/")
    for pattern, rank in RANKS:
        pat = pattern.split("/")
        if len(parts) <= len(pat):
            continue
        if all(p == "*" or p == q for p, q in zip(pat, parts)):
            return "/".join(parts[: len(pat)]), rank
    return None


def sources(root):
    for top in CHECKED:
        for folder, dirs, names in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def check(root):
    files = list(sources(root))
    by_name = {}
    for f in files:
        by_name.setdefault(os.path.basename(f), []).append(f)
    faults = []
    for name, paths in by_name.items():
        if len(paths) > 1 and not name.endswith((".cpp", ".cc")):
            faults.append(f"header name used twice, includes are ambiguous: {', '.join(paths)}")
    for f in files:
        own = room_of(f)
        if own is None:
            continue
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = by_name.get(os.path.basename(m.group(1)))
                if not target:
                    continue
                other = room_of(target[0])
                if other is None or other[0] == own[0]:
                    continue
                if other[1] >= own[1]:
                    faults.append(f"{f}:{number}: {own[0]} includes {m.group(1)} of {other[0]}, "
                                  f"which is not below it")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layering fault(s)")
        return 1
    print("layering: every include points to its own room or below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
