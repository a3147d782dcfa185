#!/usr/bin/python3
"""Damaged copies of a real project file, one fault each.

usage: make_damaged_projects.py GOOD.teslproj FOLDER

Writes FOLDER/<case>.teslproj for every case and FOLDER/cases.txt, one line
"<case>\t<expected>" per file: "refused" when opening must give an error and
leave the current project, "loads" when it must open (with damaged values
clamped) and then save and reopen. Uses only the standard library's plistlib,
a binary property list reader and writer we did not write.
"""

import copy
import math
import plistlib
import struct
import sys
from pathlib import Path

# The archive's limit on the nesting of one plain value (an array or a
# dictionary is one level, and so is the value innermost).
MAX_VALUE_DEPTH = 61


def records_with(archive, key):
    return [o for o in archive["$objects"] if isinstance(o, dict) and key in o]


def nested(levels):
    value = 1
    for _ in range(levels):
        value = [value]
    return value


def frame(*numbers):
    return struct.pack("<4f", *numbers)


def set_top(key, value):
    def change(archive):
        archive["$top"][key] = value
    return change


def set_project_entry(key, value):
    def change(archive):
        archive["$top"]["ZEVOProjectDictionaryKey"][key] = value
    return change


def set_in_records(key, value, only_with=None):
    def change(archive):
        found = [r for r in records_with(archive, key) if only_with is None or only_with in r]
        assert found, "the project holds no object with " + key
        for record in found:
            record[key] = value
    return change


def main():
    good, folder = Path(sys.argv[1]), Path(sys.argv[2])
    data = good.read_bytes()
    archive = plistlib.loads(data)
    folder.mkdir(parents=True, exist_ok=True)
    nan, inf = math.nan, math.inf

    # (name, expected, change of the decoded archive or raw bytes)
    cases = [
        ("key_with_zero_character", "refused", set_top("ZEVO\x00Key", 1)),
        ("project_entry_key_with_zero_character", "refused", set_project_entry("A\x00", True)),
        ("value_nested_beyond_the_writer", "refused",
         set_project_entry("deep", nested(MAX_VALUE_DEPTH - 1))),
        ("value_nested_to_the_writer_limit", "loads", set_project_entry("deep", nested(MAX_VALUE_DEPTH - 2))),
        ("main_frame_nan", "loads", set_project_entry("ZEVOMainWindowSizeKey", frame(nan, nan, nan, nan))),
        ("main_frame_infinite", "loads", set_project_entry("ZEVOMainWindowSizeKey", frame(inf, -inf, inf, inf))),
        ("main_frame_huge", "loads", set_project_entry("ZEVOMainWindowSizeKey", frame(1e30, -1e30, 1e30, 1e30))),
        ("main_frame_short", "loads", set_project_entry("ZEVOMainWindowSizeKey", b"\x00" * 5)),
        ("content_size_nan", "loads", set_top("ZEVOWindowContentWidthKey", nan)),
        ("content_size_infinite", "loads", set_top("ZEVOWindowContentHeightKey", inf)),
        ("content_size_huge", "loads", set_top("ZEVOWindowContentWidthKey", 1e30)),
        ("content_size_negative", "loads", set_top("ZEVOWindowContentHeightKey", -1e30)),
        ("byte_order_swapped", "loads", set_top("ZEVOHostByteOrderKey", 2)),
        ("tool_frame_nan", "loads", set_in_records("ZEVOWindowFrameKey", frame(nan, nan, nan, nan))),
        ("tool_frame_huge", "loads", set_in_records("ZEVOWindowFrameKey", frame(1e30, 1e30, 1e30, 1e30))),
        ("tool_content_size_nan", "loads", set_in_records("ZEVOWindowContentWidthKey", nan)),
        ("tool_content_size_huge", "loads", set_in_records("ZEVOWindowContentHeightKey", 1e30)),
        ("channel_offsets_extreme", "loads", lambda a: [
            set_in_records("ZEVOVerticalOffsetKey", 1e300)(a),
            set_in_records("ZEVOHorizontalOffsetKey", -inf)(a),
            set_in_records("ZEVOVerticalScaleFactorKey", nan)(a),
            set_in_records("ZEVOHorizontalScaleFactorKey", 1e-300)(a),
            set_in_records("ZEVOVerticalScaleSelectionKey", 2**31, "ZEVOVerticalOffsetKey")(a),
            set_in_records("ZEVOHorizontalScaleSelectionKey", 2**31, "ZEVOVerticalOffsetKey")(a)]),
        ("window_selection_beyond_32_bits", "refused",
         set_in_records("ZEVOVerticalScaleSelectionKey", 2**31, "ZEVOWindowFrameKey")),
        ("version_and_build_absent", "loads",
         lambda a: [a["$top"].pop("ZEVOTeSlVersionKey", None), a["$top"].pop("ZEVOTeSlRevisionKey", None)]),
        ("tool_list_missing", "refused", lambda a: a["$top"].pop("ZEVOBundleInstanceArraysKey")),
        ("device_list_of_text", "refused", set_top("ZEVODeviceListKey", ["not a device"])),
        ("not_a_keyed_archive", "refused", lambda a: a.clear() or a.update({"CFBundleName": "Other"})),
    ]
    raw_cases = [
        ("empty", "refused", b""),
        ("cut_in_half", "refused", data[: len(data) // 2]),
        ("last_byte_missing", "refused", data[:-1]),
        ("text_file", "refused", b"project = { tools = 3 }\n"),
    ]

    lines = []
    for name, expected, change in cases:
        damaged = copy.deepcopy(archive)
        change(damaged)
        (folder / (name + ".teslproj")).write_bytes(plistlib.dumps(damaged, fmt=plistlib.FMT_BINARY, sort_keys=False))
        lines.append(name + "\t" + expected)
    for name, expected, raw in raw_cases:
        (folder / (name + ".teslproj")).write_bytes(raw)
        lines.append(name + "\t" + expected)
    (folder / "cases.txt").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
