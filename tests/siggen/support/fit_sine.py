"""Least-squares sine fit of recorded samples, independent of the program.

fit_sine.py PATH RATE: reads native-order 32-bit floats from PATH, fits
a·sin(2πft + φ) + c with scipy.optimize.curve_fit (started from the FFT's
peak) and prints f and |a|.
"""
import sys

import numpy as np
from scipy.optimize import curve_fit


def main():
    samples = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
    rate = float(sys.argv[2])
    t = np.arange(samples.size) / rate
    spectrum = np.abs(np.fft.rfft(samples * np.hanning(samples.size)))
    peak = int(np.argmax(spectrum[1:]) + 1)
    guess_f = peak * rate / samples.size
    guess_a = np.sqrt(2.0) * np.std(samples)

    def sine(t, a, f, phi, c):
        return a * np.sin(2 * np.pi * f * t + phi) + c

    best = None
    for phi in np.linspace(0, 2 * np.pi, 8, endpoint=False):
        try:
            p, _ = curve_fit(sine, t, samples, p0=[guess_a, guess_f, phi, 0.0], maxfev=20000)
        except RuntimeError:
            continue
        residual = np.sum((sine(t, *p) - samples) ** 2)
        if best is None or residual < best[1]:
            best = (p, residual)
    a, f, _, _ = best[0]
    print(f"{f:.9f} {abs(a):.9f}")


if __name__ == "__main__":
    main()
