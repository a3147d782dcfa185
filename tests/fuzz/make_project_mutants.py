#!/usr/bin/python3
"""Mutants of real project files: one change each, in its structure or its values.

usage: make_project_mutants.py FOLDER COUNT SEED PROJECT.teslproj [PROJECT...]

Writes FOLDER/<n>-<kind>.teslproj for COUNT mutants spread evenly over the
kinds of change below and over the given projects, and FOLDER/cases.txt with
one line "<file>\t<what changed>" each. The same SEED makes the same mutants.
Every mutant must open or be refused with an error; one that opens must save
and reopen. Uses only the standard library's plistlib, a reader and writer
of binary property lists we did not write.

Structural changes: a key removed from one object, a value of another type,
a reference past the object table or to an object of another kind, an
object's class swapped for another's, an array emptied, cut short or with
one element repeated, a data block cut to an odd length or doubled.
Out-of-range changes: a number replaced by a boundary of its type, a huge,
tiny, negative, not-a-number or infinite value. Raw changes: the file cut
short, or one byte of it changed.
"""

import copy
import math
import plistlib
import random
import sys
from pathlib import Path

EXTREMES = [-1, 0, 1, 2**31 - 1, 2**31, -(2**31) - 1, 2**63 - 1, -(2**63), 1e300, -1e300, 1e-300,
            math.nan, math.inf, -math.inf, 0.5, 65536, 2**24 + 1]
OTHER_TYPES = ["text", 7, 7.5, True, b"\x01\x02\x03", [1, 2], {"k": 1}]


def sites(archive, accepts):
    """(object index or None for $top, key) of every value `accepts` takes."""
    found = []
    for index, record in enumerate(archive["$objects"]):
        if isinstance(record, dict):
            for key, value in record.items():
                if accepts(key, value):
                    found.append((index, key))
    for key, value in archive["$top"].items():
        if accepts(key, value):
            found.append((None, key))
    return found


def holder(archive, index):
    return archive["$top"] if index is None else archive["$objects"][index]


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def class_records(archive):
    return [i for i, r in enumerate(archive["$objects"]) if isinstance(r, dict) and "$classname" in r]


def drop_key(archive, rng):
    index, key = rng.choice(sites(archive, lambda k, v: True))
    del holder(archive, index)[key]
    return "removed %s of object %s" % (key, index)


def wrong_type(archive, rng):
    index, key = rng.choice(sites(archive, lambda k, v: k != "$classname"))
    old = holder(archive, index)[key]
    choices = [t for t in OTHER_TYPES if type(t) is not type(old)]
    holder(archive, index)[key] = copy.deepcopy(rng.choice(choices))
    return "%s of object %s: a %s for a %s" % (key, index, type(holder(archive, index)[key]).__name__,
                                                type(old).__name__)


def reference_out_of_table(archive, rng):
    index, key = rng.choice(sites(archive, lambda k, v: isinstance(v, plistlib.UID)))
    past = len(archive["$objects"]) + rng.choice([0, 1, 1000])
    holder(archive, index)[key] = plistlib.UID(past)
    return "%s of object %s refers to %d of %d" % (key, index, past, len(archive["$objects"]))


def reference_to_other_object(archive, rng):
    index, key = rng.choice(sites(archive, lambda k, v: isinstance(v, plistlib.UID) and k != "$class"))
    target = rng.randrange(len(archive["$objects"]))
    holder(archive, index)[key] = plistlib.UID(target)
    return "%s of object %s refers to object %d" % (key, index, target)


def class_swapped(archive, rng):
    classes = class_records(archive)
    index, key = rng.choice(sites(archive, lambda k, v: k == "$class"))
    target = rng.choice(classes)
    holder(archive, index)[key] = plistlib.UID(target)
    return "object %s given the class of record %d (%s)" % (index, target,
                                                          archive["$objects"][target]["$classname"])


def array_changed(archive, rng):
    index, key = rng.choice(sites(archive, lambda k, v: isinstance(v, list) and v))
    values = holder(archive, index)[key]
    how = rng.choice(["emptied", "cut short", "one element repeated"])
    if how == "emptied":
        values.clear()
    elif how == "cut short":
        del values[rng.randrange(len(values)):]
    else:
        values.insert(rng.randrange(len(values) + 1), copy.deepcopy(rng.choice(values)))
    return "array %s of object %s %s" % (key, index, how)


def data_changed(archive, rng):
    index, key = rng.choice(sites(archive, lambda k, v: isinstance(v, bytes) and len(v) > 1))
    data = holder(archive, index)[key]
    if rng.random() < 0.5:
        holder(archive, index)[key] = data[: min(rng.randrange(len(data)) | 1, len(data) - 1)]
        return "data %s of object %s cut to %d bytes" % (key, index, len(holder(archive, index)[key]))
    holder(archive, index)[key] = data + data
    return "data %s of object %s doubled" % (key, index)


def number_out_of_range(archive, rng):
    index, key = rng.choice(sites(archive, lambda k, v: is_number(v)))
    value = rng.choice(EXTREMES)
    holder(archive, index)[key] = value
    return "%s of object %s set to %r" % (key, index, value)


STRUCTURAL = [drop_key, wrong_type, reference_out_of_table, reference_to_other_object, class_swapped,
              array_changed, data_changed]
KINDS = STRUCTURAL + [number_out_of_range, number_out_of_range, number_out_of_range]


def raw_mutant(data, rng):
    if rng.random() < 0.5:
        cut = rng.randrange(len(data))
        return data[:cut], "cut to %d of %d bytes" % (cut, len(data))
    at = rng.randrange(len(data))
    changed = bytearray(data)
    changed[at] ^= 1 << rng.randrange(8)
    return bytes(changed), "one bit of byte %d changed" % at


def main():
    folder, count, seed = Path(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    projects = [Path(p) for p in sys.argv[4:]]
    folder.mkdir(parents=True, exist_ok=True)
    rng = random.Random(seed)
    seeds = [(p.stem, p.read_bytes()) for p in projects]
    archives = [plistlib.loads(data) for _, data in seeds]
    lines = []
    for n in range(count):
        which = n % len(seeds)
        name, data = seeds[which]
        kind = (n // len(seeds)) % (len(KINDS) + 1)
        if kind == len(KINDS):
            mutant, what = raw_mutant(data, rng)
            label = "raw"
        else:
            archive = copy.deepcopy(archives[which])
            try:
                what = KINDS[kind](archive, rng)
            except IndexError:
                # The project holds nothing this kind of change applies to.
                continue
            mutant = plistlib.dumps(archive, fmt=plistlib.FMT_BINARY, sort_keys=False)
            label = KINDS[kind].__name__
        file = "%04d-%s-%s.teslproj" % (n, name, label)
        (folder / file).write_bytes(mutant)
        lines.append(file + "\t" + what)
    (folder / "cases.txt").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
