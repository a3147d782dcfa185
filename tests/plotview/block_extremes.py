#!/usr/bin/python3
"""Block extremes of float32 samples, the reference for the envelope form.

usage: block_extremes.py FILE D MINY MAXY
FILE holds the samples as little-endian float32. For every whole block of D
samples prints one line: the larger of MINY and the block's maximum, and
the smaller of MAXY and the block's minimum, as float32 values.
"""
import sys

import numpy as np


def main():
    samples = np.fromfile(sys.argv[1], dtype="<f4")
    d = int(sys.argv[2])
    low = np.float32(float(sys.argv[3]))
    high = np.float32(float(sys.argv[4]))
    blocks = samples[: (len(samples) // d) * d].reshape(-1, d)
    hi = np.maximum(blocks.max(axis=1), low)
    lo = np.minimum(blocks.min(axis=1), high)
    for h, l in zip(hi, lo):
        print(f"{h.item()!r} {l.item()!r}")


if __name__ == "__main__":
    main()
