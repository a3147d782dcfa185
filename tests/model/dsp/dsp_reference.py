#!/usr/bin/python3
"""Reference values for the DSP unit tests, computed with numpy and scipy.

Run with Debian's interpreter (python3-numpy, python3-scipy):
  /usr/bin/python3 tests/model/dsp_reference.py windows 8 1001 ...
      one line per window and length: "<selection> <N> v0 v1 ... v(N-1)",
      each window scaled to a mean of 1
  /usr/bin/python3 tests/model/dsp_reference.py weighting
      one line per table: "<A|C> <rate> b0 ... bM a0 ... aM", the bilinear
      transform (no pre-warping) of the IEC 61672-1 analogue weighting
The C++ tests run it and compare their own values with its output.
"""

import sys

import numpy as np
from scipy import signal


def window(selection, n):
    if selection == 0:
        w = signal.get_window("boxcar", n)
    elif selection == 1:
        w = np.bartlett(n)  # symmetric triangle
    elif selection == 2:
        w = signal.get_window("blackman", n)  # periodic
    elif selection == 3:
        w = signal.windows.general_cosine(n, [1.0, 1.93, 1.29, 0.388, 0.0322], sym=False)
    elif selection == 4:
        w = signal.get_window("hamming", n)
    elif selection == 5:
        w = signal.get_window("hann", n)
    elif selection == 6:
        w = signal.windows.general_cosine(n, [3 / 8, 4 / 8, 1 / 8], sym=False)
    else:
        raise ValueError(selection)
    return w * (n / np.sum(w))


def weighting(kind, fs):
    f1, f2, f3, f4 = 20.598997, 107.65265, 737.86223, 12194.217
    w = lambda f: 2 * np.pi * f
    if kind == "A":
        gain = w(f4) ** 2 * 10 ** (1.9997 / 20)
        zeros = [0.0] * 4
        poles = [-w(f1)] * 2 + [-w(f2), -w(f3)] + [-w(f4)] * 2
    else:
        gain = w(f4) ** 2 * 10 ** (0.0619 / 20)
        zeros = [0.0] * 2
        poles = [-w(f1)] * 2 + [-w(f4)] * 2
    b, a = signal.zpk2tf(zeros, poles, gain)
    return signal.bilinear(b, a, fs)


def main(argv):
    if len(argv) >= 2 and argv[1] == "windows":
        for n in (int(v) for v in argv[2:]):
            for selection in range(7):
                values = " ".join(repr(float(v)) for v in window(selection, n))
                print(f"{selection} {n} {values}")
        return 0
    if len(argv) == 2 and argv[1] == "weighting":
        for kind in ("A", "C"):
            for fs in (44100, 48000, 88200, 96000, 176400, 192000):
                b, a = weighting(kind, fs)
                values = " ".join(repr(float(v)) for v in list(b) + list(a))
                print(f"{kind} {fs} {values}")
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
