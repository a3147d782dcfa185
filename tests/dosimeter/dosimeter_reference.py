"""Independent readings of what the noise dosimeter wrote.

recording PATH: reads the audio file with libsndfile (python3-soundfile) and
prints its frame count, rate and subtype.

history PATH: parses the measurement history and prints its header's line
count, the number of rows, the median spacing of their clock times in
seconds, the last row's dose and elapsed seconds, and whether every row has
its four columns, an elapsed time of the form " 0h  0m 1.23s" and a dose
that never falls.

export FOLDER: reads the one MAT-file of a dosimeter export in FOLDER with
scipy and prints its dose, TWA, elapsed seconds, criterion level, exchange
rate, the value of its Sensitivity text and that text's unit ("V/Pa"), and
the value of its dBReference text (SI prefixes read).
"""
import re
import sys

import numpy as np

COLUMNS = "Time\t'Elapsed Time'\t'Noise Dose'\t'Time Weighted Average'"
ELAPSED = re.compile(r"^\s*(\d+)h\s+(\d+)m\s+([0-9.]+)s$")


def recording(path):
    import soundfile

    info = soundfile.info(path)
    print(info.frames, info.samplerate, info.subtype)


def history(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    head = lines.index(COLUMNS) + 1
    rows = [line.split("\t") for line in lines[head:] if line]
    times = []
    elapsed = []
    doses = []
    formed = True
    for r in rows:
        if len(r) != 4:
            formed = False
            continue
        h, m, s = r[0].split(":")
        times.append(int(h) % 12 * 3600 + int(m) * 60 + float(s))
        e = ELAPSED.match(r[1])
        if not e:
            formed = False
            continue
        elapsed.append(int(e.group(1)) * 3600 + int(e.group(2)) * 60 + float(e.group(3)))
        doses.append(float(r[2]))
        float(r[3])
    spacing = np.median(np.diff(times)) if len(times) > 1 else 0.0
    rising = all(b >= a for a, b in zip(doses, doses[1:]))
    last_dose = doses[-1] if doses else 0.0
    last_elapsed = elapsed[-1] if elapsed else 0.0
    print(head, len(rows), "%.4f" % spacing, "%.6g" % last_dose, "%.3f" % last_elapsed, formed and rising)


PREFIXES = {"p": 1e-12, "n": 1e-9, "u": 1e-6, "µ": 1e-6, "m": 1e-3, "": 1.0, "k": 1e3, "M": 1e6, "G": 1e9}


def prefixed(text):
    m = re.match(r"\s*([-+0-9.eE]+)\s*([pnuµmkMG]?)", str(text))
    return float(m.group(1)) * PREFIXES[m.group(2)] if m else float("nan")


def export(folder):
    import pathlib

    from scipy.io import loadmat

    files = sorted(pathlib.Path(folder).rglob("*.mat"))
    if len(files) != 1:
        sys.exit("%d MAT-files in %s" % (len(files), folder))
    mat = loadmat(str(files[0]), squeeze_me=True, struct_as_record=False)
    top = [v for k, v in mat.items() if not k.startswith("__")][0]
    p = top.Parameters
    e = ELAPSED.match(str(p.ElapsedTime))
    elapsed = int(e.group(1)) * 3600 + int(e.group(2)) * 60 + float(e.group(3)) if e else float("nan")
    print(
        "%.12g %.12g %.3f %.9g %.9g %.9g %s %.9g"
        % (
            float(top.Data.NoiseDose),
            float(top.Data.TimeWeightedAverage),
            elapsed,
            float(p.CriterionLevel),
            float(p.ExchangeRate),
            prefixed(p.Sensitivity),
            re.sub(r"^\s*[-+0-9.eE]+\s*[pnuµmkMG]?", "", str(p.Sensitivity)).strip() or "-",
            prefixed(p.dBReference),
        )
    )


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "recording":
        recording(sys.argv[2])
    elif command == "history":
        history(sys.argv[2])
    elif command == "export":
        export(sys.argv[2])
    else:
        sys.exit("unknown command " + command)
