#!/usr/bin/python3
"""Prints the peak of the spectrum in an analyzer's MAT export:
line index, frequency, magnitude and units, one per line."""
import sys

import numpy as np
import scipy.io


def main(path):
    mat = scipy.io.loadmat(path, squeeze_me=True, struct_as_record=False)
    # One structure, named after the file, holding both parts.
    names = [k for k in mat if not k.startswith("__")]
    if len(names) != 1:
        print("variables:", names, file=sys.stderr)
        return 1
    top = mat[names[0]]
    if not hasattr(top, "Data") or not hasattr(top, "Parameters"):
        print("fields:", getattr(top, "_fieldnames", None), file=sys.stderr)
        return 1
    data = top.Data
    params = top.Parameters
    magnitude = np.asarray(data.Magnitude, dtype=float)
    frequency = np.asarray(data.Frequency, dtype=float)
    if magnitude.shape != frequency.shape or magnitude.size != int(params.SpectralLines):
        print("shape mismatch", magnitude.shape, frequency.shape, params.SpectralLines, file=sys.stderr)
        return 1
    peak = int(np.argmax(magnitude))
    print(peak)
    print(repr(float(frequency[peak])))
    print(repr(float(magnitude[peak])))
    print(params.Units)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
