#!/usr/bin/python3
"""THD, THD+N and SNR of one block, with numpy, for the read-out tests.

  /usr/bin/python3 tests/fft/window/readout_reference.py SAMPLES N F HARMONICS LINES LINEAR

SAMPLES is a file of N 32-bit floats (one block, uniform window). From the
one-sided amplitude spectrum R (numpy.fft.rfft) with L shown lines (LINES)
and the highest summed line M = L - 1 on a linear frequency axis (LINEAR 1),
else L:
  THD   = 100 * sqrt(sum R[k f]^2, k = 2 ... HARMONICS + 1, k f < L) / R[f]
  THD+N = 100 * (sum R[i]^2, i = 1 ... M  -  R[f]^2) / sum R[i]^2
  SNR   = 10 log10(R[f]^2 / (sum R[i]^2 - sum R[k f]^2, k = 1 ... HARMONICS + 1))
Prints the three numbers on one line.
"""

import sys

import numpy as np


def main():
    path, n, f, harmonics, lines, linear = sys.argv[1:7]
    n, f, harmonics, lines, linear = int(n), int(f), int(harmonics), int(lines), int(linear) == 1
    x = np.fromfile(path, dtype=np.float32).astype(np.float64)
    assert x.size == n
    r = np.abs(np.fft.rfft(x)) * 2.0 / n
    top = min(lines - 1 if linear else lines, n // 2)
    total = float(np.sum(r[1:top + 1] ** 2))
    ks = [k for k in range(2, harmonics + 2) if k * f < lines]
    thd = 100.0 * np.sqrt(sum(r[k * f] ** 2 for k in ks)) / r[f]
    thdn = 100.0 * (total - r[f] ** 2) / total
    remainder = total - sum(r[k * f] ** 2 for k in [1] + ks)
    snr = 10.0 * np.log10(r[f] ** 2 / remainder)
    print(f"{thd:.9g} {thdn:.9g} {snr:.9g}")


if __name__ == "__main__":
    main()
