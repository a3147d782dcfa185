#!/usr/bin/python3
"""Reference responses of the octave and third-octave band filters.

Run with Debian's interpreter (python3-numpy, python3-scipy):
  /usr/bin/python3 tests/model/dsp/octave_band_reference.py FS BANDWIDTH ROW...
prints one line per row: "<row> f0 dB0 f1 dB1 ...", the magnitude in dB of
the band filter of that row (BANDWIDTH 0 octave, 1 third octave) at sample
rate FS, on a grid of frequencies around its centre (steps of 1/8 octave, or
1/24 octave for third octaves, up to four octaves either side, below FS/2).

The filters are designed here with scipy.signal.butter: a fifth-order
Butterworth band-pass with pre-warped edges fc/alpha and fc*alpha, where
alpha makes the noise bandwidth equal the nominal bandwidth, or a fifth-order
high-pass at fc/alpha when fc*alpha lies at or above FS/2.
"""

import sys

import numpy as np
from scipy import signal

ORDER = 5


def centre(bandwidth, row):
    if bandwidth == 0:
        return 1000.0 * 2.0 ** (row - 5)
    return 1000.0 * 2.0 ** ((row - 17) / 3.0)


def design(fs, bandwidth, row):
    fc = centre(bandwidth, row)
    ratio = 2.0 ** (0.5 if bandwidth == 0 else 1.0 / 6.0)
    qr = 1.0 / (ratio - 1.0 / ratio)
    qd = (np.pi / 2 / ORDER) / np.sin(np.pi / 2 / ORDER) * qr
    alpha = (1.0 + np.sqrt(1.0 + 4.0 * qd * qd)) / (2.0 * qd)
    if fc * alpha >= fs / 2:
        return signal.butter(ORDER, fc / alpha, btype="highpass", fs=fs, output="sos")
    return signal.butter(ORDER, [fc / alpha, fc * alpha], btype="bandpass", fs=fs, output="sos")


def grid(fs, bandwidth, row):
    fc = centre(bandwidth, row)
    steps = 8 if bandwidth == 0 else 24
    f = fc * 2.0 ** (np.arange(-4 * steps, 4 * steps + 1) / steps)
    return f[f < 0.995 * fs / 2]


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    fs = float(argv[1])
    bandwidth = int(argv[2])
    for row in (int(v) for v in argv[3:]):
        f = grid(fs, bandwidth, row)
        _, h = signal.sosfreqz(design(fs, bandwidth, row), worN=f, fs=fs)
        db = 20.0 * np.log10(np.abs(h))
        values = " ".join(f"{fv!r} {dv!r}" for fv, dv in zip(f.tolist(), db.tolist()))
        print(f"{row} {values}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
