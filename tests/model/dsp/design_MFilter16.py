#!/usr/bin/python3
"""Designs the 16-times decimation low-pass MFilter16 and prints its taps.

A linear programme (scipy HiGHS) over a dense frequency grid: 368 symmetric
taps, the smallest stop-band deviation from 1.2 times the output Nyquist
frequency (f = 0.0375 of the oversampled rate) up to half the oversampled
rate, a pass band within +-0.0013 dB (with some margin) up to 0.8 times the
output Nyquist frequency (f = 0.025), and the telling taps and the DC gain
held at the values the periodic generator's filter is known by. Takes about
half a minute:
  /usr/bin/python3 tests/model/dsp/design_MFilter16.py > taps.txt
"""

import numpy as np
from scipy import optimize

N = 368
HALF = N // 2


def cosine_matrix(f):
    # Zero-phase response of a symmetric even-length filter from its first half.
    i = np.arange(HALF)
    return 2 * np.cos(2 * np.pi * np.outer(f, i - (N - 1) / 2))


def design():
    f_pass = np.linspace(0.0, 0.025, 2400)
    f_stop = np.concatenate([np.linspace(0.0375, 0.06, 8000), np.linspace(0.06, 0.5, 24000)])
    a_pass, a_stop = cosine_matrix(f_pass), cosine_matrix(f_stop)
    ripple = (10 ** (0.0013 / 20) - 1) * 0.97
    n_var = HALF + 1  # the half taps, then the stop-band deviation
    cost = np.zeros(n_var)
    cost[-1] = 1
    ones = np.ones((len(f_stop), 1))
    zeros = np.zeros((len(f_pass), 1))
    a_ub = np.vstack([
        np.hstack([a_stop, -ones]),
        np.hstack([-a_stop, -ones]),
        np.hstack([a_pass, zeros]),
        np.hstack([-a_pass, zeros]),
    ])
    b_ub = np.concatenate([
        np.zeros(2 * len(f_stop)),
        np.full(len(f_pass), 1 + ripple),
        np.full(len(f_pass), -(1 - ripple)),
    ])
    a_eq = np.zeros((4, n_var))
    a_eq[0, 0] = 1
    a_eq[1, 1] = 1
    a_eq[2, HALF - 1] = 1
    a_eq[3, :HALF] = 2
    b_eq = np.array([-5.596e-05, -1.226e-05, 0.06225681, 1.00014282])
    # Scaled so that the solver's absolute tolerances are small against the
    # stop-band deviation (1e-4).
    result = optimize.linprog(cost, A_ub=1e3 * a_ub, b_ub=1e3 * b_ub, A_eq=1e3 * a_eq, b_eq=1e3 * b_eq,
                              bounds=[(None, None)] * n_var, method="highs",
                              options=dict(primal_feasibility_tolerance=1e-10,
                                           dual_feasibility_tolerance=1e-10))
    if result.status != 0:
        raise SystemExit(result.message)
    return result.x[:HALF]


def main():
    half = design()
    for i in range(0, HALF, 3):
        print("    " + " ".join(f"{v:.17g}," for v in half[i:i + 3]))


if __name__ == "__main__":
    main()
