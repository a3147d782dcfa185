#!/usr/bin/python3
"""THD+N and SNR of one windowed block, with scipy, for the FFT channel tests.

  /usr/bin/python3 tests/model/channels/thdn_reference.py SAMPLES N WINDOW F LINES HARMONICS...

SAMPLES is a file of N 32-bit floats, WINDOW the channel's selection (0
uniform, 1 Bartlett, 2 Blackman, 3 flat top, 4 Hamming, 5 Hann, 6
Rife-Vincent 2), scaled to a mean of 1. From the one-sided amplitude spectrum
R of the windowed block, with L shown lines (LINES) and M = L - 1 on a linear
axis, a tone is the power of the lines within r of its line, where r is the
distance in bins to the first zero of the window's own transform (its first
minimum below 1 % of the top on a 64-times zero-padded transform), rounded;
the uniform window counts one line.
  THD+N = 100 * (sum R[i]^2, i = 1 ... M  -  tone(F)) / sum R[i]^2
  SNR   = 10 log10(tone(F) / (sum R[i]^2 - tones(k F), k = 1 ... HARMONICS + 1))
Prints THD+N and the SNR for each HARMONICS given, on one line.
"""

import sys

import numpy as np
from scipy.signal import windows


def window(selection, n):
    if selection == 0:
        return np.ones(n)
    if selection == 1:
        return windows.bartlett(n, sym=True)
    if selection == 2:
        return windows.blackman(n, sym=False)
    if selection == 3:
        return windows.general_cosine(n, [1.0, 1.93, 1.29, 0.388, 0.0322], sym=False)
    if selection == 4:
        return windows.hamming(n, sym=False)
    if selection == 5:
        return windows.hann(n, sym=False)
    return windows.general_cosine(n, [3 / 8, 4 / 8, 1 / 8], sym=False)


def lobe_reach(selection, w):
    if selection == 0:
        return 0
    pad = 64
    magnitude = np.abs(np.fft.rfft(w, pad * w.size))
    # The first minimum once the lobe has fallen below 1 % of its top (the flat
    # top's lobe ripples before it falls).
    low = next(i for i in range(magnitude.size) if magnitude[i] < 0.01 * magnitude[0])
    first = next(i for i in range(low, magnitude.size - 1) if magnitude[i] <= magnitude[i + 1])
    return int(round(first / pad))


def main():
    path, n, selection, f, lines = sys.argv[1:6]
    n, selection, f, lines = int(n), int(selection), int(f), int(lines)
    x = np.fromfile(path, dtype=np.float32).astype(np.float64)
    assert x.size == n
    w = window(selection, n)
    w = w / w.mean()
    power = (np.abs(np.fft.rfft(x * w)) * 2.0 / n) ** 2
    top = lines - 1
    r = lobe_reach(selection, w)

    def lobe(k):
        return slice(max(k * f - r, 1), min(k * f + r, top) + 1)

    total = float(np.sum(power[1:top + 1]))
    tone = float(np.sum(power[lobe(1)]))
    results = [100.0 * (total - tone) / total]
    for harmonics in map(int, sys.argv[6:]):
        counted = np.zeros(power.size, dtype=bool)
        for k in range(1, harmonics + 2):
            if k * f < lines:
                counted[lobe(k)] = True
        results.append(10.0 * np.log10(tone / (total - float(np.sum(power[counted])))))
    print(" ".join(f"{v:.12g}" for v in results))


if __name__ == "__main__":
    main()
