#!/usr/bin/python3
"""Reads an oscilloscope channel's MAT-file export with scipy and prints the
number of samples of its signal, their RMS and the channel's full-scale
sensitivity (the number of its "Sensitivity" text, with its SI prefix)."""

import re
import sys

import numpy as np
from scipy.io import loadmat


def main():
    mat = loadmat(sys.argv[1], squeeze_me=True, struct_as_record=False)
    top = [v for k, v in mat.items() if not k.startswith("__")][0]
    signal = np.atleast_1d(np.asarray(top.Data.Signal, dtype=float))
    m = re.match(r"\s*([-+0-9.eE]+)\s*([pnuµmkMG]?)", str(top.Parameters.Sensitivity))
    prefixes = {"p": 1e-12, "n": 1e-9, "u": 1e-6, "µ": 1e-6, "m": 1e-3, "": 1.0, "k": 1e3, "M": 1e6, "G": 1e9}
    sensitivity = float(m.group(1)) * prefixes[m.group(2)] if m else float("nan")
    print(len(signal), "%.6g" % np.sqrt(np.mean(signal**2)), "%.6g" % sensitivity)


if __name__ == "__main__":
    main()
