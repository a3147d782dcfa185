#!/usr/bin/python3
"""Prints MAT-files as scipy.io.loadmat reads them, for the channel export tests.

Usage: channel_export_scipy.py FILE...
For each file: "FILE <path>", "HEADER <text>", then one line per array in file
and field order: name TAB class TAB rows "x" cols TAB payload, where the
payload is the field names of a structure (comma-separated), the text of a
character array, or the values of a numeric array in column order ("%.17g").
Text is escaped: backslash, tab, line end and other control bytes as \\xNN.
"""

import os
import sys

import numpy as np
import scipy.io

CLASSES = {np.dtype(np.float64): "double", np.dtype(np.float32): "single", np.dtype(np.uint32): "uint32"}


def escape(data):
    """UTF-8 bytes with the control bytes and backslashes escaped, as bytes."""
    return b"".join(b"\\x%02x" % b if b < 0x20 or b == 0x5C else bytes([b]) for b in data)


def dims(a):
    return "x".join(str(d) for d in a.shape)


def walk(name, a, out):
    if a.dtype.names is not None:
        out.append(("%s\tstruct\t%s\t%s" % (name, dims(a), ",".join(a.dtype.names))).encode())
        if a.size == 1:
            for f in a.dtype.names:
                walk(name + "." + f, a.flat[0][f], out)
    elif a.dtype.kind == "U":
        text = "".join(a.flatten(order="F"))
        out.append(("%s\tchar\t%s\t" % (name, dims(a))).encode() + escape(text.encode("utf-8")))
    elif a.dtype.kind == "O":
        out.append(("%s\tobject\t%s\t" % (name, dims(a))).encode())
    else:
        cls = CLASSES.get(a.dtype, str(a.dtype))
        if a.dtype.kind == "c":
            values = " ".join("%.17g%+.17gj" % (x.real, x.imag) for x in a.flatten(order="F"))
        else:
            values = " ".join("%.17g" % float(x) for x in a.flatten(order="F"))
        out.append(("%s\t%s\t%s\t%s" % (name, cls, dims(a), values)).encode())


def main():
    stdout = sys.stdout.buffer
    for path in sys.argv[1:]:
        stdout.write(b"FILE " + os.fsencode(path) + b"\n")
        try:
            m = scipy.io.loadmat(path, chars_as_strings=False, squeeze_me=False, struct_as_record=True)
            out = [b"HEADER " + escape(m["__header__"].rstrip(b" \t\r\n\0"))]
            for name, _, _ in scipy.io.whosmat(path):
                walk(name, m[name], out)
            stdout.write(b"\n".join(out) + b"\n")
        except Exception as e:  # reported to the test, which fails on it
            stdout.write(("ERROR %s: %s\n" % (type(e).__name__, e)).encode())


if __name__ == "__main__":
    main()
