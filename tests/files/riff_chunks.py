#!/usr/bin/python3
"""Walks the chunks of a RIFF WAVE file with nothing but the file format.

  riff_chunks.py PATH
      Prints "RIFF size-ok" or "RIFF size-wrong", then one line per chunk of
      the WAVE form: its identifier, its length and its bytes in hex. Exits 1
      when the file is not a RIFF WAVE file or a chunk runs past its end.
"""

import struct
import sys


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        print("not a RIFF WAVE file")
        return 1
    (form_length,) = struct.unpack("<I", data[4:8])
    print("RIFF", "size-ok" if form_length + 8 == len(data) else "size-wrong")
    at = 12
    while at + 8 <= len(data):
        ident = data[at:at + 4].decode("latin-1")
        (length,) = struct.unpack("<I", data[at + 4:at + 8])
        body = data[at + 8:at + 8 + length]
        if len(body) != length:
            print("chunk", ident, "runs past the end")
            return 1
        print(ident, length, body.hex())
        # Chunks start on even offsets: an odd length is followed by a pad byte.
        at += 8 + length + (length & 1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
