#!/usr/bin/python3
"""Welch auto and cross spectra of a signal pair, the reference of the
dual-channel FFT tests.

  /usr/bin/python3 tests/model/channels/dualfft_reference.py csd FILE N
      FILE holds two float32 arrays of equal length, x (reference) then y
      (measurement). Prints "pxx", "pyy", "pxyr" and "pxyi" lines of bins
      0 ... N/2: scipy.signal.welch / csd with the periodic Hann window,
      segments of N, no overlap, no detrending, scaling "spectrum".
"""

import sys

import numpy as np
from scipy import signal


def csd(path, n):
    data = np.fromfile(path, dtype=np.float32).astype(np.float64)
    half = data.size // 2
    x, y = data[:half], data[half:]
    options = dict(fs=1.0, window="hann", nperseg=n, noverlap=0, detrend=False, scaling="spectrum")
    _, pxx = signal.welch(x, **options)
    _, pyy = signal.welch(y, **options)
    _, pxy = signal.csd(x, y, **options)
    for key, values in (("pxx", pxx), ("pyy", pyy), ("pxyr", pxy.real), ("pxyi", pxy.imag)):
        print(key, " ".join("%.17g" % v for v in values))


if __name__ == "__main__":
    if sys.argv[1] == "csd":
        csd(sys.argv[2], int(sys.argv[3]))
    else:
        raise SystemExit("unknown request " + sys.argv[1])
