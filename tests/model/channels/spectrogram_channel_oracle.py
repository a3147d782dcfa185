#!/usr/bin/python3
"""The spectrogram channel's history against scipy.fft.rfft.

Run by ctest with Debian's interpreter (python3-numpy, python3-scipy):
  /usr/bin/python3 tests/model/channels/spectrogram_channel_oracle.py PATH/spectrogram_channel_oracle

Each case is a bin-centred sine, alone or in seeded noise (32-bit floats),
fed to a ZEVOSpectrogramDataChannel in random block lengths; the program
prints the held spectra oldest first. The script computes, for the blocks
of N samples every N - floor(N * overlap / 100) samples, each multiplied by
the window scaled to a mean of 1 (rounded to 32-bit floats as the channel
rounds its windowed block), the one-sided amplitudes
sensitivity * 2 |X[k]| / N (without the 2 at DC and Nyquist) with
scipy.fft.rfft, keeps the last COLUMNS of them and requires:
  - every line within 1e-6 (relative) of the reference (1e-18 absolute for
    lines below 1e-12);
  - without noise, the sine's line at amplitude * sensitivity within 1e-6
    (relative).
"""

import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import fft, signal

WINDOWS = {
    0: lambda n: signal.get_window("boxcar", n),
    3: lambda n: signal.windows.general_cosine(n, [1.0, 1.93, 1.29, 0.388, 0.0322], sym=False),
    5: lambda n: signal.get_window("hann", n),
}

CASES = [
    dict(name="uniform", rate=48000, N=1024, overlap=0.0, window=0, columns=8, blocks=13, bin=37, amplitude=0.8,
         sensitivity=0.5, noise=0.0, seed=1),
    dict(name="hann-50", rate=44100, N=2048, overlap=50.0, window=5, columns=5, blocks=9, bin=100, amplitude=0.3,
         sensitivity=2.0, noise=0.0, seed=2),
    dict(name="flattop-75-unwrapped", rate=48000, N=512, overlap=75.0, window=3, columns=40, blocks=17, bin=20,
         amplitude=1.0, sensitivity=1.0, noise=0.01, seed=3),
]


def reference(x, case):
    N = case["N"]
    raw = WINDOWS[case["window"]](N)
    w = (raw * (N / np.sum(raw))).astype(np.float32)
    hop = N - int(np.floor(N * (float(np.float32(case["overlap"])) * 0.01)))
    t = np.float32(case["sensitivity"] / N)
    scale = np.full(N // 2 + 1, 2.0 * np.float64(t))
    scale[0] = scale[-1] = np.float64(t)
    spectra = []
    for start in range(0, len(x) - N + 1, hop):
        X = fft.rfft((x[start:start + N] * w).astype(np.float64))
        spectra.append((np.abs(X) * scale).astype(np.float32))
    return spectra


def run(oracle, case):
    N = case["N"]
    hop = N - int(np.floor(N * (float(np.float32(case["overlap"])) * 0.01)))
    count = N + (case["blocks"] - 1) * hop
    rng = np.random.default_rng(case["seed"])
    n = np.arange(count)
    x = (case["amplitude"] * np.sin(2 * np.pi * case["bin"] * n / N + 0.3)
         + case["noise"] * rng.standard_normal(count)).astype(np.float32)
    with tempfile.NamedTemporaryFile(suffix=".f32", delete=False) as f:
        f.write(x.tobytes())
        path = f.name
    try:
        out = subprocess.run([oracle, path, str(case["rate"]), str(N), repr(case["overlap"]), str(case["window"]),
                              str(case["columns"]), repr(case["sensitivity"])],
                             check=True, capture_output=True, text=True).stdout.split("\n")
    finally:
        os.unlink(path)
    head = out[0].split()
    rows = N // 2 + 1
    values = np.array([float(v) for v in out[1:] if v], dtype=np.float32)
    expected = reference(x, case)[-case["columns"]:]
    failures = []
    held = min(case["blocks"], case["columns"])
    if head != ["spectra", str(held), "rows", str(rows)] or len(expected) != held:
        return ["%s: printed %s, expected %d spectra of %d rows" % (case["name"], head, held, rows)]
    channel = values.reshape(held, rows)
    worst = 0.0
    for got, want in zip(channel, expected):
        # Lines a pure sine leaves empty are compared absolutely, below 1e-12.
        scale = np.maximum(np.abs(want.astype(np.float64)), 1e-12)
        worst = max(worst, float(np.max(np.abs(got.astype(np.float64) - want) / scale)))
    peak = case["amplitude"] * case["sensitivity"]
    line = float(np.max(np.abs(channel[:, case["bin"]] - peak)) / peak)
    print("%-22s %2d spectra: max relative difference %.3g, sine line off by %.3g" % (case["name"], held, worst, line))
    if worst >= 1e-6:
        failures.append("differs from scipy.fft.rfft by %.3g" % worst)
    if case["noise"] == 0.0 and line >= 1e-6:
        failures.append("the sine's line is off by %.3g" % line)
    return ["%s: %s" % (case["name"], f) for f in failures]


def main():
    if len(sys.argv) != 2:
        print("usage: spectrogram_channel_oracle.py PATH_TO_ORACLE_PROGRAM", file=sys.stderr)
        return 2
    failures = []
    for case in CASES:
        failures += run(sys.argv[1], case)
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
