#!/usr/bin/python3
"""The loopback's convolver against a direct convolution with numpy.

Run by ctest with Debian's interpreter (python3-numpy):
  /usr/bin/python3 loopback_convolver_oracle.py PATH/loopback_convolver_oracle

For each case the script makes a seeded response (white taps, or noise
decaying by 60 dB in 1.2 s at 48 kHz as a room's response does) and seeded
Gaussian input, both 32-bit floats, has the program convolve them in random
block lengths, and convolves them itself in 64-bit arithmetic: every output
sample with numpy.convolve for the shorter cases, and for the longest ones
the direct sum at the samples around the block edges, the first samples and
seeded others. A time jump starts the response again from silence, so its
reference is the convolution of the input after the jump alone. The largest
error must stay below 1e-5 of the largest reference sample.
"""

import os
import subprocess
import sys
import tempfile

import numpy as np

RATE = 48000
BLOCK = 512


def decay(n, rng):
    t = np.arange(n) / RATE
    return rng.standard_normal(n) * 10.0 ** (-3.0 * t / 1.2)


# name, taps, kind, input samples, jump (0: none), reference on every sample
CASES = [
    ("wire", 1, "white", 3000, 0, True),
    ("short head", 37, "white", 5000, 0, True),
    ("one block", BLOCK, "white", 5000, 0, True),
    ("one tap past the head", BLOCK + 1, "white", 5000, 0, True),
    ("a few partitions", 1500, "decay", 8000, 0, True),
    ("partitions and a part", 4097, "decay", 12000, 0, True),
    ("a time jump", 5000, "decay", 16000, 7001, True),
    ("2.5 s room", 120000, "decay", 150000, 0, False),
    ("longest response", 1 << 18, "decay", 1 << 18 | 3000, 0, False),
]


def sampled_indices(n, rng):
    edges = np.arange(BLOCK, n, BLOCK)
    around = np.concatenate([edges - 1, edges, edges + 1])
    picked = np.concatenate([np.arange(600), around[:: max(1, len(around) // 1500)],
                             rng.integers(0, n, 800), np.arange(n - 50, n)])
    return np.unique(picked[(picked >= 0) & (picked < n)])


def direct_at(h, x, indices):
    out = np.empty(len(indices))
    for k, i in enumerate(indices):
        m = min(len(h), i + 1)
        out[k] = np.dot(h[:m], x[i::-1][:m])
    return out


def main():
    program = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for seed, (name, taps, kind, n, jump, full) in enumerate(CASES, start=1):
            rng = np.random.default_rng(seed)
            h = (decay(taps, rng) if kind == "decay" else rng.standard_normal(taps)).astype(np.float32)
            x = (0.1 * rng.standard_normal(n)).astype(np.float32)
            paths = [os.path.join(tmp, f) for f in ("taps", "input", "output")]
            h.tofile(paths[0])
            x.tofile(paths[1])
            subprocess.run([program, *paths, str(seed), str(jump)], check=True)
            y = np.fromfile(paths[2], dtype=np.float32).astype(np.float64)
            hd, xd = h.astype(np.float64), x.astype(np.float64)
            if full:
                if jump:
                    ref = np.concatenate([np.convolve(xd[:jump], hd)[:jump], np.convolve(xd[jump:], hd)[: n - jump]])
                else:
                    ref = np.convolve(xd, hd)[:n]
                got = y
            else:
                indices = sampled_indices(n, rng)
                ref = direct_at(hd, xd, indices)
                got = y[indices]
            error = np.max(np.abs(got - ref)) / np.max(np.abs(ref))
            ok = len(y) == n and error < 1e-5
            failures += not ok
            print(f"{'ok  ' if ok else 'FAIL'} {name}: {taps} taps, {n} samples, relative error {error:.2e}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
