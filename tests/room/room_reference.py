#!/usr/bin/python3
"""Independent references for the room analyzer's engine.

decay T60 RATE
    Room parameters of x[i] = exp(-6.9078 i T / T60), 2.2 T60 long: the Schroeder backward sum of x^2, its levels against the
    onset, scipy.stats.linregress over -5 ... -25 / -35 / -65 dB and
    0 ... -10 dB (times -60 / slope, nonlinearity 1000 (1 - r^2)), and the
    energy sums of definition, clarity and centre time from the peak, in
    double precision and (keys ending in "f") as single-precision running
    sums. Prints "key value" lines.

write FILE CHANNELS FRAMES RATE
    A 32-bit float file (by its extension) whose channel c holds
    (c + 1) * ((k % 100) / 100 - 0.5) at frame k, written by
    python-soundfile.

noisydecay FILE T60 SECONDS RATE
    A stereo 32-bit float file written by python-soundfile: seeded Gaussian
    noise under exp(-6.9078 t / T60) in each channel (its own seed), over a
    floor 90 dB below the start.

loadmat FILE
    Every variable of a MAT-file as scipy.io.loadmat reads it, nested
    structures walked: "path class shape first-values" lines, the fields
    separated by tabs (field names may hold blanks).

roomtaps FILE T60 SECONDS RATE
    A room's impulse response as 32-bit floats (raw, native order): seeded
    Gaussian noise under exp(-6.9078 t / T60) over a floor 90 dB below the
    start. Prints its T30 over the full band and in the 1 kHz octave (a
    sixth-order Butterworth band-pass from 1000/sqrt(2) to 1000 sqrt(2) Hz,
    scipy.signal.sosfilt): the Schroeder backward sum and scipy.stats.linregress
    over -5 ... -35 dB, as "T30 value" and "T30_1k value".

readaudio FILE
    "rate channels subtype frames peak" of an audio file, then its samples,
    as python-soundfile reads them.

decimate FILE
    The float32 samples in FILE through the fifth-order decimation low-pass
    (scipy.signal.lfilter), every second sample from the first; one value a
    line.
"""

import sys

import numpy as np
from scipy import signal, stats

DECIMATION_B = [0.025777486390161714, 0.12888743195080857, 0.25777486390161714,
                0.25777486390161714, 0.12888743195080857, 0.025777486390161714]
DECIMATION_A = [1.0, -0.8208706035429126, 0.8695068631944588, -0.308415349507552,
                0.09338440922166974, -0.008725754880488434]


def decay(t60, rate):
    period = 1.0 / rate
    n = int(np.ceil(2.2 * t60 * rate))
    i = np.arange(n)
    x = np.exp(-6.9078 * i * period / t60).astype(np.float32).astype(np.float64)
    e = x * x
    schroeder = np.cumsum(e[::-1])[::-1] * period
    drop = 10 * np.log10(schroeder[0] / schroeder)
    times = i * period

    def first(db):
        return int(np.argmax(drop >= db))

    d5, d10 = first(5), first(10)
    out = {}
    for key, lo, hi in (("T20", d5, first(25)), ("T30", d5, first(35)),
                        ("T60", d5, first(65)), ("EDT", 0, d10)):
        fit = stats.linregress(times[lo:hi + 1], -drop[lo:hi + 1])
        out[key] = -60.0 / fit.slope
        out[key + "xi"] = 1000.0 * (1.0 - fit.rvalue ** 2)
    # The energy sums in double, and as a running sum in single precision
    # (each term rounded to float32 first): the engine accumulates in
    # single precision, and the difference between the two is how far that
    # alone may move its values for a long response.
    energy = e * period
    weighted = times * e * period
    sums = {"": (np.cumsum(energy), np.cumsum(weighted)),
            "f": (np.cumsum(energy.astype(np.float32), dtype=np.float32).astype(np.float64),
                  np.cumsum(weighted.astype(np.float32), dtype=np.float32).astype(np.float64))}
    for suffix, (running, running_weighted) in sums.items():
        total = running[-1]
        for key, seconds in (("50", 0.05), ("80", 0.08)):
            d = running[int(seconds / period)] / total
            out["D" + key + suffix] = d
            out["C" + key + suffix] = 10 * np.log10(d / (1 - d))
        out["Ts" + suffix] = running_weighted[-1] / total
    for key, value in out.items():
        print(key, repr(float(value)))


def decimate(path):
    x = np.fromfile(path, dtype=np.float32).astype(np.float64)
    y = signal.lfilter(DECIMATION_B, DECIMATION_A, x)[::2]
    for v in y:
        print(repr(float(v)))


def write(path, channels, frames, rate):
    import soundfile
    k = np.arange(frames)
    data = np.stack([(c + 1) * ((k % 100) / 100.0 - 0.5) for c in range(channels)], axis=1)
    soundfile.write(path, data.astype(np.float32), rate, subtype="FLOAT")


def noisydecay(path, t60, seconds, rate):
    import soundfile
    n = int(seconds * rate)
    t = np.arange(n) / rate
    channels = []
    for seed in (1, 2):
        g = np.random.default_rng(seed)
        x = 0.5 * g.standard_normal(n) * np.exp(-6.9078 * t / t60) + 0.5 * 10 ** (-90 / 20) * g.standard_normal(n)
        channels.append(x)
    soundfile.write(path, np.stack(channels, axis=1).astype(np.float32), rate, subtype="FLOAT")


def loadmat(path):
    from scipy import io

    def walk(name, value):
        if value.dtype.names:
            print(name, "struct", "x".join(map(str, value.shape)), ",".join(value.dtype.names), sep="\t")
            for field in value.dtype.names:
                walk(name + "." + field, value[field][0, 0])
        elif value.dtype.kind == "U":
            text = "".join(value.ravel())
            print(name, "char", len(text), text, sep="\t")
        else:
            flat = value.ravel()
            print(name, value.dtype, "x".join(map(str, value.shape)),
                  ",".join(repr(float(v)) for v in flat[:40]), sep="\t")

    content = io.loadmat(path, squeeze_me=False, chars_as_strings=True)
    for name in sorted(k for k in content if not k.startswith("__")):
        walk(name, content[name])


def t30(x, rate):
    period = 1.0 / rate
    schroeder = np.cumsum((x * x)[::-1])[::-1]
    drop = 10 * np.log10(schroeder[0] / schroeder)
    lo, hi = int(np.argmax(drop >= 5)), int(np.argmax(drop >= 35))
    fit = stats.linregress(np.arange(lo, hi + 1) * period, -drop[lo:hi + 1])
    return -60.0 / fit.slope


def roomtaps(path, t60, seconds, rate):
    n = int(seconds * rate)
    t = np.arange(n) / rate
    g = np.random.default_rng(3)
    h = 0.5 * g.standard_normal(n) * np.exp(-6.9078 * t / t60) + 0.5 * 10 ** (-90 / 20) * g.standard_normal(n)
    h = h.astype(np.float32)
    h.tofile(path)
    x = h.astype(np.float64)
    octave = signal.butter(3, [1000 / np.sqrt(2), 1000 * np.sqrt(2)], btype="bandpass", fs=rate, output="sos")
    print("T30", repr(t30(x, rate)))
    print("T30_1k", repr(t30(signal.sosfilt(octave, x), rate)))


def readaudio(path):
    import soundfile
    info = soundfile.info(path)
    data, rate = soundfile.read(path, dtype="float64", always_2d=True)
    print(rate, info.channels, info.subtype, data.shape[0], repr(float(np.abs(data).max())))
    for v in data[:, 0]:
        print(repr(float(v)))


def main():
    if sys.argv[1] == "decay":
        decay(float(sys.argv[2]), float(sys.argv[3]))
    elif sys.argv[1] == "write":
        write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
    elif sys.argv[1] == "noisydecay":
        noisydecay(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]))
    elif sys.argv[1] == "loadmat":
        loadmat(sys.argv[2])
    elif sys.argv[1] == "roomtaps":
        roomtaps(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]))
    elif sys.argv[1] == "readaudio":
        readaudio(sys.argv[2])
    elif sys.argv[1] == "decimate":
        decimate(sys.argv[2])
    else:
        sys.exit("unknown command " + sys.argv[1])


if __name__ == "__main__":
    main()
