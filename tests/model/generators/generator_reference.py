#!/usr/bin/python3
"""Reference values for the generator tests, computed with scipy.

Run with Debian's interpreter (python3-scipy):
  /usr/bin/python3 tests/model/generator_reference.py mls ORDER:TAP,TAP... ...
      per order one line "<order> w0 w1 ...": one period of the maximum-length
      sequence s[k] = XOR of s[k - t] over the taps t, starting with
      order - 1 ones and a zero, made by scipy.signal.max_len_seq and packed
      into 32-bit words, bit k at bit k mod 32 of word k div 32
"""

import sys

import numpy as np
from scipy import signal


def mls_words(order, taps):
    state = np.array([1] * (order - 1) + [0], dtype=np.int8)
    # scipy counts its taps forward from the oldest bit of its state.
    scipy_taps = [order - t for t in taps if t != order]
    seq, _ = signal.max_len_seq(order, state=state, taps=scipy_taps)
    words = np.zeros(2 ** (order - 5), dtype=np.uint64)
    for k in np.nonzero(seq)[0]:
        words[k // 32] |= np.uint64(1) << np.uint64(k % 32)
    return words


def main(argv):
    if len(argv) >= 3 and argv[1] == "mls":
        for spec in argv[2:]:
            order, taps = spec.split(":")
            words = mls_words(int(order), [int(t) for t in taps.split(",")])
            print(order, " ".join(str(int(w)) for w in words))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
