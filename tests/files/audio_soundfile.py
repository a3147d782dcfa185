#!/usr/bin/python3
"""Reads and writes audio files with python-soundfile, a reader we did not write.

  audio_soundfile.py info PATH...
      For each file: "FILE path", then "format subtype endian rate channels
      frames", then one line per frame with its samples as floats (soundfile's
      own conversion to float64), or "ERROR message" when it cannot be read.
  audio_soundfile.py sines PATH RATE FRAMES SUBTYPE FREQ:AMP...
      Writes one channel per FREQ:AMP pair, channel c holding
      AMP * sin(2 pi FREQ n / RATE), computed in float64 by numpy.
"""

import sys

import numpy as np
import soundfile as sf


def info(paths):
    for path in paths:
        print("FILE", path)
        try:
            i = sf.info(path)
            data, _ = sf.read(path, dtype="float64", always_2d=True)
        except Exception as e:  # noqa: BLE001 - the caller checks the text
            print("ERROR", str(e).replace("\n", " "))
            continue
        print(i.format, i.subtype, i.endian, i.samplerate, i.channels, i.frames)
        for frame in data:
            print(" ".join("%.17g" % v for v in frame))


def sines(path, rate, frames, subtype, pairs):
    n = np.arange(int(frames), dtype=np.float64)
    columns = []
    for pair in pairs:
        freq, amp = (float(v) for v in pair.split(":"))
        columns.append(amp * np.sin(2.0 * np.pi * freq * n / float(rate)))
    sf.write(path, np.stack(columns, axis=1), int(rate), subtype=subtype)


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "info":
        info(sys.argv[2:])
    elif len(sys.argv) >= 7 and sys.argv[1] == "sines":
        sines(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
