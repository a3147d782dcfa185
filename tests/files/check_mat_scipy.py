#!/usr/bin/python3
"""Reads the MAT fixtures back with scipy.io.loadmat, a reader we did not write.

Usage: check_mat_scipy.py MAT_FIXTURE_WRITER
Runs the writer into a fresh temporary folder and checks every file it wrote.
"""

import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np
import scipy.io

WRITER = None
FOLDER = None

LABEL = "Kanal \u00c4 \u2013 \u00b5Pa \U0001F3A4"
UNITS = "m/s\u00b2"
NOTE = "h\u00e9llo"
LONG_HEADER = ("Created by Tessaline, version 1.0.0 (rev. 1), on Monday, January 05, 2026 at 09:41:07 AM. Extra tail "
               + "\u00e9" * 9)


def path(name):
    return os.path.join(FOLDER, name)


def field(struct, name):
    """The value of one field of a 1 x 1 structure as loadmat gives it."""
    assert struct.shape == (1, 1), struct.shape
    return struct[0, 0][name]


class ChannelExport(unittest.TestCase):
    def setUp(self):
        self.mat = scipy.io.loadmat(path("channel.mat"))
        self.top = self.mat["Channel_1"]

    def test_header_and_variables(self):
        # loadmat strips the trailing newline and zero fill.
        self.assertEqual(self.mat["__header__"],
                         b"Created by Tessaline, version 1.0.0 (rev. 1), on Monday, January 05, 2026 at 09:41:07 AM.")
        self.assertEqual(self.mat["__version__"], "1.0")
        self.assertEqual([w[0] for w in scipy.io.whosmat(path("channel.mat"))], ["Channel_1"])

    def test_field_order(self):
        self.assertEqual(self.top.dtype.names, ("Parameters", "Data"))
        self.assertEqual(field(self.top, "Parameters").dtype.names,
                         ("DeviceName", "ChannelLabel", "Units", "Sensitivity", "SampleRate", "BlockLength"))
        self.assertEqual(field(self.top, "Data").dtype.names,
                         ("Samples", "Spectrum", "Matrix", "Empty", "Nothing", "NoText", "Rows", "Nested", "NoFields"))

    def test_parameters(self):
        p = field(self.top, "Parameters")
        # Character data decodes as UTF-8; a character beyond the BMP counts once.
        for name, text in (("DeviceName", "Tessaline Loopback"), ("ChannelLabel", LABEL), ("Units", UNITS)):
            v = field(p, name)
            self.assertEqual(v.dtype.kind, "U", name)
            self.assertEqual(list(v), [text], name)
        raw = scipy.io.loadmat(path("channel.mat"), chars_as_strings=False)["Channel_1"]
        self.assertEqual(field(field(raw, "Parameters"), "ChannelLabel").shape, (1, len(LABEL)))
        for name, value, dtype in (("Sensitivity", 0.0125, np.float64), ("SampleRate", 48000.0, np.float64),
                                   ("BlockLength", 4096, np.uint32)):
            v = field(p, name)
            self.assertEqual(v.dtype, dtype, name)
            self.assertEqual(v.shape, (1, 1), name)
            self.assertEqual(v[0, 0], value, name)

    def test_data(self):
        d = field(self.top, "Data")
        s = field(d, "Samples")
        self.assertEqual(s.dtype, np.float32)
        np.testing.assert_array_equal(
            s, np.array([[0.0, 0.5, -1.0, 1.25, 3.5e-8, -0.0, 1e30, 7.0]], dtype=np.float32))
        self.assertTrue(np.signbit(s[0, 5]))

        c = field(d, "Spectrum")
        self.assertEqual(c.dtype, np.complex128)
        np.testing.assert_array_equal(c, np.array([[1 - 1j, 2 + 0.5j, 3 + 0j]]))

        # Column order: the six values fill the first column first.
        np.testing.assert_array_equal(field(d, "Matrix"), np.array([[1.0, 3.0, 5.0], [2.0, 4.0, 6.0]]))

        e = field(d, "Empty")
        self.assertEqual((e.shape, e.dtype), ((1, 0), np.float32))
        n = field(d, "Nothing")
        self.assertEqual((n.shape, n.dtype), ((0, 0), np.float64))
        self.assertEqual(field(d, "NoText").size, 0)
        self.assertEqual(field(d, "NoText").dtype.kind, "U")
        self.assertEqual(list(field(d, "Rows")), ["abc", "ABC"])

    def test_nested_structures(self):
        d = field(self.top, "Data")
        nested = field(d, "Nested")
        self.assertEqual(nested.dtype.names, ("Inner", "Label"))
        inner = field(nested, "Inner")
        self.assertEqual(inner.dtype.names, ("Value",))
        v = field(inner, "Value")
        self.assertEqual(v.dtype, np.int16)
        np.testing.assert_array_equal(v, np.array([[-3, 300]], dtype=np.int16))
        self.assertEqual(list(field(nested, "Label")), ["x"])
        no_fields = field(d, "NoFields")
        self.assertEqual(no_fields.shape, (1, 1))
        self.assertFalse(no_fields.dtype.names)

    def test_struct_objects_agree(self):
        # The other struct form of loadmat walks the same fields.
        m = scipy.io.loadmat(path("channel.mat"), struct_as_record=False, squeeze_me=True)
        top = m["Channel_1"]
        self.assertEqual(top._fieldnames, ["Parameters", "Data"])
        self.assertEqual(top.Parameters.ChannelLabel, LABEL)
        self.assertEqual(top.Data.Nested.Inner.Value.tolist(), [-3, 300])


class NumericTypes(unittest.TestCase):
    def test_variables_in_order_with_their_classes(self):
        self.assertEqual(scipy.io.whosmat(path("types.mat")), [
            ("a_int8", (1, 2), "int8"), ("b_uint8", (1, 2), "uint8"), ("c_int16", (1, 2), "int16"),
            ("d_uint16", (1, 2), "uint16"), ("e_int32", (1, 2), "int32"), ("f_uint32", (1, 2), "uint32"),
            ("g_single", (1, 2), "single"), ("h_double", (2, 1), "double"), ("i_complex_single", (1, 1), "single"),
            ("j_note", (1,), "char")])  # whosmat gives a character row as one string

    def test_values(self):
        m = scipy.io.loadmat(path("types.mat"))
        for name, dtype in (("a_int8", np.int8), ("b_uint8", np.uint8), ("c_int16", np.int16),
                            ("d_uint16", np.uint16), ("e_int32", np.int32), ("f_uint32", np.uint32)):
            info = np.iinfo(dtype)
            self.assertEqual(m[name].dtype, dtype, name)
            np.testing.assert_array_equal(m[name], np.array([[info.min, info.max]], dtype=dtype), name)
        np.testing.assert_array_equal(m["g_single"], np.array([[1.5, -2.25]], dtype=np.float32))
        np.testing.assert_array_equal(m["h_double"], np.array([[3.141592653589793], [-1e300]]))
        self.assertEqual(m["i_complex_single"].dtype, np.complex64)
        self.assertEqual(m["i_complex_single"][0, 0], 2 - 4j)
        self.assertEqual(list(m["j_note"]), [NOTE])
        chars = scipy.io.loadmat(path("types.mat"), chars_as_strings=False)["j_note"]
        self.assertEqual(chars.tolist(), [list(NOTE)])


class Headers(unittest.TestCase):
    def test_smallest_structure(self):
        m = scipy.io.loadmat(path("golden.mat"))
        self.assertEqual(m["__header__"], b"MATLAB 5.0 MAT-file")
        self.assertEqual(m["ab"].dtype.names, ("x",))
        self.assertEqual(field(m["ab"], "x")[0, 0], 1.5)

    def test_long_header_is_cut_after_116_bytes(self):
        with open(path("long_header.mat"), "rb") as f:
            head = f.read(128)
        self.assertEqual(head[:116], LONG_HEADER.encode("utf-8")[:116])
        self.assertEqual(head[116:], bytes(8) + b"\x00\x01IM")
        m = scipy.io.loadmat(path("long_header.mat"))
        self.assertEqual(m["v"][0, 0], 2.0)

    def test_file_without_text_still_reads_as_level_5(self):
        m = scipy.io.loadmat(path("no_header_text.mat"))
        self.assertEqual(m["__version__"], "1.0")
        self.assertEqual(list(field(m["s"], "t")), ["ok"])


def main():
    global WRITER, FOLDER
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    WRITER = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="tessaline-mat-") as folder:
        FOLDER = folder
        subprocess.run([WRITER, folder], check=True)
        result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
