#!/usr/bin/python3
"""The FFT channel's averaged spectrum against numpy and scipy.signal.

Run by ctest with Debian's interpreter (python3-numpy, python3-scipy):
  /usr/bin/python3 tests/model/channels/fft_channel_oracle.py PATH/fft_channel_oracle

For each case the script makes seeded Gaussian noise (32-bit floats), hands
it to the oracle program, which feeds it to a ZEVOFFTDataChannel in random
block lengths and prints the linear average of the one-sided amplitude
spectra, and computes the same itself:
  - A or C weighting: the bilinear transform (no pre-warping) of the
    IEC 61672-1 analogue filter, run with scipy.signal.lfilter;
  - decimation by D: the order-10 anti-alias filter with scipy.signal.lfilter
    (or none), then every D-th sample from the first;
  - blocks of N samples every N - floor(N * overlap / 100) samples, each
    multiplied by the window scaled to a mean of 1 (scipy.signal windows);
  - amplitudes 2 |X[k]| / N (|X[k]| / N at DC and Nyquist), and their mean
    over the blocks.
The channel works in 32-bit floats where samples are stored (filter outputs,
windowed blocks, amplitudes, the running mean); the reference rounds at the
same places, so the two agree far below the 1e-6 that is required. The plain
case is also compared with scipy.signal.stft, which knows nothing of those
roundings.
"""

import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import signal

DEC_TAPS = {
    2: ([0.0010683871555117912, 0.006426214846173556, 0.020171394120252064, 0.042088948173304365,
         0.0638386957234703, 0.0730841598105016, 0.06383869572347031, 0.04208894817330438,
         0.02017139412025207, 0.006426214846173557, 0.0010683871555117917],
        [1.0, -3.0557808866722964, 6.259400556930435, -8.673050919957953, 9.170001102597745,
         -7.394117309126591, 4.610145618459237, -2.167893994624359, 0.7369886409394598,
         -0.163501303407941, 0.01811911216263034]),
    4: ([0.00012591359439551177, -0.0001727220654959288, 0.0004027558942494946, -0.00024301720391552416,
         0.0004101019925172053, -0.00014548011777880298, 0.0004101019925172059, -0.00024301720391552435,
         0.0004027558942494948, -0.00017272206549592885, 0.00012591359439551183],
        [1.0, -7.084937617959663, 23.520676021212065, -47.924466061954746, 66.14338354117297,
         -64.45643934834729, 44.8368113121178, -21.955546744611485, 7.236436366199085,
         -1.448755473679959, 0.13373869384653317]),
    8: ([2.629745120988093e-05, -0.00014899287974629868, 0.0004145160730588094, -0.000748322162855774,
         0.0010058196509774447, -0.0010972537387537939, 0.0010058196509774447, -0.000748322162855774,
         0.00041451607305880946, -0.00014899287974629873, 2.629745120988094e-05],
        [1.0, -8.747769271970974, 34.71460732009377, -82.26869667290246, 128.89858531584164,
         -139.4816318580478, 105.54604663358904, -55.13771209707499, 19.028090067165458,
         -3.916609181125926, 0.3650911271179213]),
}

WINDOWS = {
    0: lambda n: signal.get_window("boxcar", n),
    1: lambda n: np.bartlett(n),
    2: lambda n: signal.get_window("blackman", n),
    3: lambda n: signal.windows.general_cosine(n, [1.0, 1.93, 1.29, 0.388, 0.0322], sym=False),
    4: lambda n: signal.get_window("hamming", n),
    5: lambda n: signal.get_window("hann", n),
    6: lambda n: signal.windows.general_cosine(n, [3 / 8, 4 / 8, 1 / 8], sym=False),
}


def weighting(kind, fs):
    f1, f2, f3, f4 = 20.598997, 107.65265, 737.86223, 12194.217
    w = lambda f: 2 * np.pi * f
    if kind == 1:
        zeros, gain = [0.0] * 4, w(f4) ** 2 * 10 ** (1.9997 / 20)
        poles = [-w(f1)] * 2 + [-w(f2), -w(f3)] + [-w(f4)] * 2
    else:
        zeros, gain = [0.0] * 2, w(f4) ** 2 * 10 ** (0.0619 / 20)
        poles = [-w(f1)] * 2 + [-w(f4)] * 2
    z, p, k = signal.bilinear_zpk(zeros, poles, gain, fs)
    return signal.zpk2tf(z, p, k)


def reference(x, case):
    """The averaged spectrum, rounding to 32-bit floats where the channel does."""
    N = case["N"]
    y = x
    if case["weighting"]:
        b, a = weighting(case["weighting"], case["rate"])
        y = signal.lfilter(b, a, y.astype(np.float64)).astype(np.float32)
    D = 2 ** case["span"]
    if D > 1:
        if case["antialias"]:
            b, a = DEC_TAPS[D]
            y = signal.lfilter(b, a, y.astype(np.float64)).astype(np.float32)
        y = y[::D]
    raw = WINDOWS[case["window"]](N)
    w = (raw * (N / np.sum(raw))).astype(np.float32)
    hop = N - int(np.floor(N * (float(np.float32(case["overlap"])) * 0.01)))
    t = np.float32(1.0 / N)
    scale = np.full(N // 2 + 1, 2.0 * np.float64(t))
    scale[0] = scale[-1] = np.float64(t)
    average = None
    blocks = 0
    for start in range(0, len(y) - N + 1, hop):
        X = np.fft.rfft((y[start:start + N] * w).astype(np.float64))
        R = (np.abs(X) * scale).astype(np.float32)
        blocks += 1
        if average is None:
            average = R
        else:
            average = ((np.float32(blocks - 1) * average + R) * (np.float32(1) / np.float32(blocks))).astype(np.float32)
    return average, blocks


def stft_reference(x, case):
    """The plain case with scipy.signal.stft: amplitudes of mean-1 windows."""
    N = case["N"]
    overlap = int(np.floor(N * (float(np.float32(case["overlap"])) * 0.01)))
    _, _, Z = signal.stft(x.astype(np.float64), window=WINDOWS[case["window"]](N), nperseg=N, noverlap=overlap,
                          detrend=False, return_onesided=True, boundary=None, padded=False, scaling="spectrum")
    A = np.abs(Z)
    A[1:-1] *= 2.0
    return A.mean(axis=1)


CASES = [
    # White noise, Hann, 75 % overlap, full span.
    dict(name="hann-75", rate=48000, N=1024, overlap=75.0, window=5, blocks=20, span=0, antialias=1, weighting=0,
         guardband=0, seed=1, stft=True),
    # C-weighted, decimated by 4 with the anti-alias filter, flat top, 50 %,
    # guard-banded lines only.
    dict(name="c-dec4-flattop", rate=48000, N=2048, overlap=50.0, window=3, blocks=12, span=2, antialias=1,
         weighting=2, guardband=1, seed=2, stft=False),
    # A rate-friendly length, Blackman, no overlap, decimated by 2 by picking.
    dict(name="882-blackman-pick2", rate=44100, N=882, overlap=0.0, window=2, blocks=6, span=1, antialias=0,
         weighting=0, guardband=0, seed=3, stft=False),
    # Rife-Vincent at 90 % overlap, decimated by 8 with the filter.
    dict(name="rv-90-dec8", rate=96000, N=1000, overlap=90.0, window=6, blocks=30, span=3, antialias=1,
         weighting=0, guardband=0, seed=4, stft=False),
    # Bartlett, 62.5 %, A weighting at 44.1 kHz, full span.
    dict(name="a-bartlett", rate=44100, N=512, overlap=62.5, window=1, blocks=16, span=0, antialias=1,
         weighting=1, guardband=1, seed=5, stft=False),
]


def max_relative_difference(a, b):
    return float(np.max(np.abs(a.astype(np.float64) - b.astype(np.float64)) / np.abs(b.astype(np.float64))))


def run(oracle, case):
    N = case["N"]
    hop = N - int(np.floor(N * (float(np.float32(case["overlap"])) * 0.01)))
    D = 2 ** case["span"]
    count = (N + (case["blocks"] - 1) * hop) * D
    rng = np.random.default_rng(case["seed"])
    x = (0.25 * rng.standard_normal(count)).astype(np.float32)
    with tempfile.NamedTemporaryFile(suffix=".f32", delete=False) as f:
        f.write(x.tobytes())
        path = f.name
    try:
        out = subprocess.run([oracle, path, str(case["rate"]), str(N), repr(case["overlap"]), str(case["window"]),
                              str(case["blocks"]), str(case["span"]), str(case["antialias"]), str(case["weighting"]),
                              str(case["guardband"]), str(case["seed"])],
                             check=True, capture_output=True, text=True).stdout.split("\n")
    finally:
        os.unlink(path)
    head = out[0].split()
    channel = np.array([float(v) for v in out[1:] if v], dtype=np.float32)
    expected, blocks = reference(x, case)
    failures = []
    if head != ["blocks", str(blocks), str(blocks)] or blocks != case["blocks"]:
        failures.append("analysed %s, expected %d blocks in a complete average" % (head[1:], blocks))
    # A weighting removes DC: bin 0 then holds rounding noise only.
    first = 1 if case["weighting"] else 0
    shown = expected[: len(channel)]
    difference = max_relative_difference(channel[first:], shown[first:])
    print("%-20s %3d blocks, %4d lines: max relative difference %.3g" % (case["name"], blocks, len(channel), difference))
    if difference >= 1e-6:
        failures.append("differs by %.3g" % difference)
    if case["stft"]:
        other = stft_reference(x, case)
        difference = max_relative_difference(channel, other)
        print("%-20s against scipy.signal.stft: max relative difference %.3g" % ("", difference))
        if difference >= 1e-6:
            failures.append("differs from scipy.signal.stft by %.3g" % difference)
    return ["%s: %s" % (case["name"], f) for f in failures]


def main():
    if len(sys.argv) != 2:
        print("usage: fft_channel_oracle.py PATH_TO_ORACLE_PROGRAM", file=sys.stderr)
        return 2
    failures = []
    for case in CASES:
        failures += run(sys.argv[1], case)
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
