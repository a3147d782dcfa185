#!/usr/bin/python3
"""Damages a keyed archive as an older or edited project might be: every
object holding KEY takes VALUE (JSON). A key whose value is an object
reference has the object it names replaced. Usage: damage_project.py IN OUT KEY VALUE"""

import json
import plistlib
import sys


def main():
    source, target, key, value = sys.argv[1], sys.argv[2], sys.argv[3], json.loads(sys.argv[4])
    with open(source, "rb") as f:
        top = plistlib.load(f)
    objects = top["$objects"]
    changed = 0
    for obj in objects:
        if isinstance(obj, dict) and key in obj:
            if isinstance(obj[key], plistlib.UID):
                objects[obj[key].data] = value
            else:
                obj[key] = value
            changed += 1
    if changed == 0:
        sys.exit("no object holds " + key)
    with open(target, "wb") as f:
        plistlib.dump(top, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
