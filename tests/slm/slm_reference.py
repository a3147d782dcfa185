"""Independent readings of what the sound level meter wrote.

recording PATH RATE FREQ BITS: reads the audio file with libsndfile
(python3-soundfile) and prints its frame count, rate, subtype and the
largest distance, in steps of the file's resolution, of its samples from the
least-squares sine of that frequency.

history PATH: parses the measurement history and prints its header's line
count, the number of rows, the median spacing of their clock times in
seconds and the mean of the Lp column.

levels PATH: reads a channel's MAT-file export with scipy and prints its
SoundLevel and PeakSoundLevel, and the full-scale value of its Sensitivity
text ("2.500 V/FS", SI prefixes read).

sensitivity PATH: the input's sensitivity written in a channel's MAT-file
export (any level tool's).
"""
import sys

import numpy as np


def recording(path, rate, freq, bits):
    import soundfile

    data, fs = soundfile.read(path, dtype="float64", always_2d=True)
    x = data[:, 0]
    n = np.arange(len(x))
    w = 2 * np.pi * float(freq) / float(rate)
    basis = np.column_stack([np.sin(w * n), np.cos(w * n), np.ones_like(x)])
    coef, *_ = np.linalg.lstsq(basis, x, rcond=None)
    lsb = 2.0 ** (1 - int(bits))
    residual = np.max(np.abs(x - basis @ coef)) / lsb
    info = soundfile.info(path)
    print(len(x), fs, info.subtype, "%.3f" % residual, "%.5f" % np.hypot(coef[0], coef[1]))


def history(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    head = lines.index("Time\tLeq\tLp\tLpMax\tLpPeak") + 1
    rows = [line.split("\t") for line in lines[head:] if line]
    times = []
    for r in rows:
        h, m, s = r[0].split(":")
        times.append(int(h) % 12 * 3600 + int(m) * 60 + float(s))
    spacing = np.median(np.diff(times)) if len(times) > 1 else 0.0
    lp = np.mean([float(r[2]) for r in rows]) if rows else 0.0
    print(head, len(rows), "%.4f" % spacing, "%.4f" % lp, all(len(r) == 5 for r in rows))


def sensitivity_of(top):
    import re

    text = str(top.Parameters.Sensitivity)
    m = re.match(r"\s*([-+0-9.eE]+)\s*([pnuµmkMG]?)", text)
    prefixes = {"p": 1e-12, "n": 1e-9, "u": 1e-6, "µ": 1e-6, "m": 1e-3, "": 1.0, "k": 1e3, "M": 1e6, "G": 1e9}
    return float(m.group(1)) * prefixes[m.group(2)] if m else float("nan")


def exported(path):
    from scipy.io import loadmat

    mat = loadmat(path, squeeze_me=True, struct_as_record=False)
    return [v for k, v in mat.items() if not k.startswith("__")][0]


def levels(path):
    top = exported(path)
    print("%.6f %.6f %.9g" % (float(top.Data.SoundLevel), float(top.Data.PeakSoundLevel), sensitivity_of(top)))


def sensitivity(path):
    print("%.9g" % sensitivity_of(exported(path)))


if __name__ == "__main__":
    {"recording": recording, "history": history, "levels": levels, "sensitivity": sensitivity}[sys.argv[1]](*sys.argv[2:])
