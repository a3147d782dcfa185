"""Rasters of an exported tool display made by readers we did not write:
pdftoppm for the PDF, Ghostscript (-dEPSCrop) for the EPS, Pillow for the
TIFF, and Pillow for a PNG grab of the on-screen plot. For each it prints,
as JSON, the picture's size and, inside the plot rectangle, the centres of
the grid columns and of the cursor columns (runs of columns in which most
pixels have that colour), and the number of selection-coloured pixels; and
pdfinfo's page count and page size.

usage: display_rasters.py PDF EPS TIF GRAB X Y W H
(X, Y, W, H: the plot rectangle on the page, in points from the top left;
the grab is the plot alone.)
"""
import json
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

EDGE = 4  # columns next to the plot frame are left out


def load(path):
    return np.asarray(Image.open(path).convert("RGB"), dtype=np.int32)


def pdf_raster(path, folder):
    out = folder + "/pdf"
    subprocess.run(["pdftoppm", "-r", "72", "-png", "-singlefile", path, out], check=True)
    return load(out + ".png")


def eps_raster(path, folder):
    out = folder + "/eps.png"
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=png16m", "-r72",
                    "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", "-sOutputFile=" + out, path], check=True)
    return load(out)


def runs(share, threshold):
    """Index ranges [first, last] of the runs where share >= threshold."""
    found = []
    start = None
    for i, s in enumerate(list(share) + [0.0]):
        if s >= threshold and start is None:
            start = i
        elif s < threshold and start is not None:
            found.append((start, i - 1))
            start = None
    return found


def centres(strong, faint, intensity, threshold, width):
    """Centres of the runs of columns where at least `threshold` of the
    pixels pass `strong`, each to a fraction of a pixel: the colour's
    intensity over the run and a column either side, faint (antialiased)
    pixels counting in proportion. Pixel centres lie at index + 0.5."""
    column_weight = (intensity * faint).sum(axis=0)
    out = []
    for first, last in runs(strong.mean(axis=0), threshold):
        lo, hi = max(first - 1, 0), min(last + 1, width - 1)
        wts = column_weight[lo:hi + 1]
        c = float((wts * (np.arange(lo, hi + 1) + 0.5)).sum() / wts.sum())
        if EDGE < c < width - EDGE:
            out.append(c)
    return out


def measure(pixels, rect):
    x, y, w, h = rect
    plot = pixels[y:y + h, x:x + w]
    r, g, b = plot[..., 0], plot[..., 1], plot[..., 2]
    # Grid grey (64, 64, 64) over black, and partly covered pixels of it.
    grey_any = (r > 6) & (r < 110) & (abs(r - g) < 12) & (abs(r - b) < 12)
    grey = grey_any & (r > 25)
    # Cursor blue (0, 128, 255) over black.
    cursor_any = (b > 20) & (r < 80) & (b > 1.5 * g)
    cursor = cursor_any & (b > 120)
    selection = (r > 150) & (b > 150) & (g < 90)
    return {
        "size": [int(pixels.shape[1]), int(pixels.shape[0])],
        "grid": centres(grey, grey_any, r, 0.5, w),
        "cursor": centres(cursor, cursor_any, b, 0.5, w),
        "selection": int(selection.sum()),
    }


def main():
    pdf, eps, tif, grab = sys.argv[1:5]
    rect = [int(v) for v in sys.argv[5:9]]
    with tempfile.TemporaryDirectory() as folder:
        rasters = {"pdf": pdf_raster(pdf, folder), "eps": eps_raster(eps, folder), "tif": load(tif)}
        result = {name: measure(p, rect) for name, p in rasters.items()}
    shot = load(grab)
    result["grab"] = measure(shot, [0, 0, shot.shape[1], shot.shape[0]])
    info = subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout
    for line in info.splitlines():
        key, _, value = line.partition(":")
        if key in ("Pages", "Page size"):
            result[key.lower().replace(" ", "_")] = value.strip()
    print(json.dumps(result))


if __name__ == "__main__":
    main()
