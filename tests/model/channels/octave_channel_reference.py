#!/usr/bin/python3
"""Reference figures of the octave-band channel.

Run with Debian's interpreter (python3-numpy, python3-scipy):
  octave_channel_reference.py decimator
prints the numerator, then the denominator of scipy.signal.butter(5, 5/12),
one line each.
  octave_channel_reference.py cascade FS BASE  ROW D BW F  [ROW D BW F ...]
prints, one line per quadruple, the gain in dB at F Hz of a band measured at
rate FS: log2(D) decimation low-passes (butter(5, 5/12) at FS, FS/2, ...)
followed by the band filter of that ROW and bandwidth BW (0 octave, 1 third
octave) designed for BASE Hz (44100 or 48000) and run at FS/D.
"""

import os
import sys

import numpy as np
from scipy import signal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dsp"))
import octave_band_reference  # noqa: E402


def decimator():
    return signal.butter(5, 5.0 / 12.0)


def gain(fs, base, row, d, bw, f):
    b, a = decimator()
    total = 1.0
    rate = fs
    k = 0
    while (1 << k) < d:
        _, h = signal.freqz(b, a, worN=[f], fs=rate)
        total *= abs(h[0])
        rate /= 2.0
        k += 1
    # The row runs at FS/D; its response there is its design response at
    # the same fraction of the rate.
    sos = octave_band_reference.design(base, bw, row)
    _, h = signal.sosfreqz(sos, worN=[f * base / rate], fs=base)
    total *= abs(h[0])
    return 20.0 * np.log10(total)


def main(argv):
    if len(argv) >= 2 and argv[1] == "decimator":
        b, a = decimator()
        print(" ".join(repr(float(v)) for v in b))
        print(" ".join(repr(float(v)) for v in a))
        return 0
    if len(argv) >= 3 and argv[1] == "cascade":
        fs = float(argv[2])
        base = float(argv[3])
        q = argv[4:]
        for i in range(0, len(q) - 3, 4):
            print(repr(gain(fs, base, int(q[i]), int(q[i + 1]), int(q[i + 2]), float(q[i + 3]))))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
