"""Reference for the dual FFT loopback measurement, from scipy.

  transfer_reference.py fir
      prints the band-pass FIR the loopback plays, one tap a line
  transfer_reference.py check MAT DELAY GAIN
      reads the measurement's MAT export and prints, one per line as
      name=value: the largest |H1| error in dB and phase error in degrees
      against GAIN times freqz of the FIR with the delay (where |H| > -40
      dB), the smallest coherence there, and the largest impulse-response
      error against GAIN times the FIR placed at DELAY, relative to its
      peak, the sample at which the impulse response peaks, and the 90th
      percentiles of the magnitude and phase errors. GAIN is
      the ratio of the two channels' units per full scale, or "mat" for
      the ratio of the sensitivities the file names.
  transfer_reference.py emphasis BEFORE AFTER FMIN FMAX
      for two MAT exports of one measurement, without and with
      pre-emphasis, on the bins from FMIN up to (not including) FMAX:
      the largest deviation in dB of the response's autospectrum Gyy from
      its mean in each file (Gyy = |H2| |Gxy|, so its level is known from
      the file alone), and the largest |H1| change in dB between them
  transfer_reference.py bin MAT K
      |H1| in dB at line K of the MAT export
  transfer_reference.py flat MAT FMIN FMAX
      the largest deviation in dB of |H1| from the unit ratio (the ratio of
      the sensitivities the file names) on the lines from FMIN to FMAX: a
      wire's measurement
  transfer_reference.py at FREQUENCY MAT DELAY GAIN
      the comparison of check for H1 at the line nearest FREQUENCY only (a
      measurement excited by a tone there): magnitude_dB and phase_deg.
"""
import sys

import numpy as np
import scipy.io
import scipy.signal

TAPS = 63
BAND = [0.05, 0.45]  # of Nyquist


def fir():
    return scipy.signal.firwin(TAPS, BAND, pass_zero=False)


def structure(mat):
    for name, value in mat.items():
        if not name.startswith("__") and hasattr(value, "_fieldnames"):
            return value
    raise SystemExit("no structure in the MAT file")


def sensitivity(text):
    return float(str(text).split()[0])


def file_gain(s, gain):
    if gain != "mat":
        return gain
    p = s.Parameters
    return sensitivity(p.DUTOutChannelSensitivity) / sensitivity(p.ReferenceChannelSensitivity)


def check(path, delay, gain):
    s = structure(scipy.io.loadmat(path, squeeze_me=True, struct_as_record=False))
    gain = file_gain(s, gain)
    rate = float(s.Parameters.SampleRate)
    tf = s.TransferFunctionData
    f = np.asarray(tf.Frequency, dtype=float)
    h = gain * fir()
    _, response = scipy.signal.freqz(h, worN=2 * np.pi * f / rate)
    expected = response * np.exp(-1j * 2 * np.pi * f / rate * delay)
    magnitude = 20 * np.log10(np.maximum(np.abs(expected), 1e-30))
    band = magnitude > -40
    mag_error = np.max(np.abs(np.asarray(tf.TF1_Mag_dB, dtype=float)[band] - magnitude[band]))
    phase = np.asarray(tf.TF1_Phase_deg, dtype=float)[band]
    difference = (phase - np.degrees(np.angle(expected[band])) + 180.0) % 360.0 - 180.0
    coherence = np.min(np.asarray(tf.Coherence, dtype=float)[band])
    ir = np.asarray(s.ImpulseResponseData.ImpulseResponse1, dtype=float)
    # A periodic excitation measures a delay modulo the record.
    placed = np.zeros_like(ir)
    placed[(delay + np.arange(len(h))) % len(ir)] = h
    ir_error = np.max(np.abs(ir - placed)) / np.max(np.abs(h))
    mag_errors = np.abs(np.asarray(tf.TF1_Mag_dB, dtype=float)[band] - magnitude[band])
    print("bins=%d" % int(np.count_nonzero(band)))
    print("magnitude_dB=%.6g" % mag_error)
    print("phase_deg=%.6g" % np.max(np.abs(difference)))
    print("magnitude_dB_p90=%.6g" % np.percentile(mag_errors, 90))
    print("phase_deg_p90=%.6g" % np.percentile(np.abs(difference), 90))
    print("coherence=%.9g" % coherence)
    print("impulse=%.6g" % ir_error)
    print("peak=%d" % int(np.argmax(np.abs(ir))))
    print("length=%d" % len(ir))


def response_dB(s):
    """10 log10 of Gyy up to a constant: |H2| = Gyy / |Gxy|."""
    tf = s.TransferFunctionData
    return (np.asarray(tf.TF2_Mag_dB, dtype=float) / 2.0
            + np.asarray(s.CrossSpectralData.CrossSpectrum_Mag_dB, dtype=float))


def emphasis(before, after, fmin, fmax):
    files = [structure(scipy.io.loadmat(p, squeeze_me=True, struct_as_record=False)) for p in (before, after)]
    f = np.asarray(files[0].TransferFunctionData.Frequency, dtype=float)
    band = (f >= fmin) & (f < fmax)
    for name, s in zip(("before", "after"), files):
        level = response_dB(s)[band]
        print("flatness_%s_dB=%.6g" % (name, np.max(np.abs(level - np.mean(level)))))
    h1 = [np.asarray(s.TransferFunctionData.TF1_Mag_dB, dtype=float)[band] for s in files]
    print("bins=%d" % int(np.count_nonzero(band)))
    print("h1_change_dB=%.6g" % np.max(np.abs(h1[1] - h1[0])))


def flat(path, fmin, fmax):
    s = structure(scipy.io.loadmat(path, squeeze_me=True, struct_as_record=False))
    tf = s.TransferFunctionData
    f = np.asarray(tf.Frequency, dtype=float)
    band = (f >= fmin) & (f <= fmax)
    unit = 20.0 * np.log10(file_gain(s, "mat"))
    print("bins=%d" % int(np.count_nonzero(band)))
    print("deviation_dB=%.6g" % np.max(np.abs(np.asarray(tf.TF1_Mag_dB, dtype=float)[band] - unit)))
    print("coherence=%.9g" % np.min(np.asarray(tf.Coherence, dtype=float)[band]))


def line(path, k):
    s = structure(scipy.io.loadmat(path, squeeze_me=True, struct_as_record=False))
    print("tf1_dB=%.9g" % float(np.asarray(s.TransferFunctionData.TF1_Mag_dB, dtype=float)[k]))
    print("frequency=%.9g" % float(np.asarray(s.TransferFunctionData.Frequency, dtype=float)[k]))


def at(frequency, path, delay, gain):
    s = structure(scipy.io.loadmat(path, squeeze_me=True, struct_as_record=False))
    gain = file_gain(s, gain)
    rate = float(s.Parameters.SampleRate)
    tf = s.TransferFunctionData
    f = np.asarray(tf.Frequency, dtype=float)
    k = int(np.argmin(np.abs(f - frequency)))
    # A steady tone: every line near it holds the response at the tone.
    _, response = scipy.signal.freqz(gain * fir(), worN=[2 * np.pi * frequency / rate])
    expected = response[0] * np.exp(-1j * 2 * np.pi * frequency / rate * delay)
    magnitude = 20 * np.log10(np.abs(expected))
    phase = float(np.asarray(tf.TF1_Phase_deg, dtype=float)[k])
    print("line_Hz=%.6g" % f[k])
    print("magnitude_dB=%.6g" % abs(float(np.asarray(tf.TF1_Mag_dB, dtype=float)[k]) - magnitude))
    print("phase_deg=%.6g" % abs((phase - np.degrees(np.angle(expected)) + 180.0) % 360.0 - 180.0))


if __name__ == "__main__":
    if sys.argv[1] == "emphasis":
        emphasis(sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5]))
    elif sys.argv[1] == "bin":
        line(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "flat":
        flat(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]))
    elif sys.argv[1] == "fir":
        for tap in fir():
            print(repr(float(tap)))
    elif sys.argv[1] == "at":
        gain = sys.argv[5] if sys.argv[5] == "mat" else float(sys.argv[5])
        at(float(sys.argv[2]), sys.argv[3], int(sys.argv[4]), gain)
    else:
        check(sys.argv[2], int(sys.argv[3]), sys.argv[4] if sys.argv[4] == "mat" else float(sys.argv[4]))
