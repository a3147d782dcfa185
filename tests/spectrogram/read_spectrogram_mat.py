#!/usr/bin/python3
"""Reads a spectrogram's MAT export with scipy.

Prints, on the first line, the frequency resolution, the time resolution,
the number of spectra and the input's sensitivity (full-scale value); on
the second, the largest step of "Time" away from the time resolution; then
one line per spectrum (time offset): the row of its largest magnitude and
that magnitude."""
import re
import sys

import numpy as np
import scipy.io


def sensitivity_of(params):
    text = str(np.asarray(params.Sensitivity).ravel()[0])
    m = re.match(r"\s*([-+0-9.eE]+)\s*([pnuµmkMG]?)", text)
    prefixes = {"p": 1e-12, "n": 1e-9, "u": 1e-6, "µ": 1e-6, "m": 1e-3, "": 1.0, "k": 1e3, "M": 1e6, "G": 1e9}
    return float(m.group(1)) * prefixes[m.group(2)] if m else float("nan")


def main(path):
    mat = scipy.io.loadmat(path, squeeze_me=False, struct_as_record=False)
    names = [k for k in mat if not k.startswith("__")]
    if len(names) != 1:
        print("variables:", names, file=sys.stderr)
        return 1
    top = mat[names[0]][0, 0]
    data = top.Data[0, 0]
    params = top.Parameters[0, 0]
    magnitude = np.asarray(data.Magnitude, dtype=float)
    frequency = np.asarray(data.Frequency, dtype=float).ravel()
    time = np.asarray(data.Time, dtype=float).ravel()
    rows, spectra = magnitude.shape
    if rows != frequency.size or spectra != time.size:
        print("shape mismatch", magnitude.shape, frequency.size, time.size, file=sys.stderr)
        return 1
    resolution = float(np.asarray(params.FrequencyResolution).ravel()[0])
    step = float(np.asarray(params.TimeResolution).ravel()[0])
    print(repr(resolution), repr(step), spectra, repr(sensitivity_of(params)))
    expected = np.arange(spectra) * step
    print(repr(float(np.max(np.abs(time - expected))) if spectra else 0.0))
    for j in range(spectra):
        peak = int(np.argmax(magnitude[:, j]))
        print(peak, repr(float(magnitude[peak, j])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
