"""Rewrites a keyed archive as an earlier release wrote it.

rewrite_archive.py IN OUT [string OLD NEW]... [key OLD NEW]...
Every string equal to OLD, as an object or as a value in an object's record,
becomes NEW; every key OLD of an object's record becomes NEW (so that the key reads as absent). The archive's
UIDs and key order are kept; the result is a binary property list.
"""
import plistlib
import sys


def main(args):
    source, target, edits = args[0], args[1], args[2:]
    with open(source, "rb") as f:
        archive = plistlib.load(f, dict_type=dict)
    objects = archive["$objects"]
    for i in range(0, len(edits), 3):
        kind, old, new = edits[i : i + 3]
        for n, obj in enumerate(objects):
            if kind == "string" and obj == old:
                objects[n] = new
            elif kind == "string" and isinstance(obj, dict):
                objects[n] = {k: (new if v == old else v) for k, v in obj.items()}
            elif kind == "key" and isinstance(obj, dict) and old in obj:
                objects[n] = {(new if k == old else k): v for k, v in obj.items()}
    with open(target, "wb") as f:
        plistlib.dump(archive, f, fmt=plistlib.FMT_BINARY, sort_keys=False)


if __name__ == "__main__":
    main(sys.argv[1:])
