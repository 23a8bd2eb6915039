#!/usr/bin/python3
"""Draws the animal and platform pictures (with their collider parts) into assets/.

Run with Debian's python3 (it needs python3-gi and librsvg's typelib):
    /usr/bin/python3 assets/source/draw_art.py            # writes every file
    /usr/bin/python3 assets/source/draw_art.py 35 0       # only these animals
    /usr/bin/python3 assets/source/draw_art.py --sheet /tmp/sheet.svg   # preview with colliders
"""

import os
import sys

from artkit import Art, mix
import animals_a  # noqa: F401  (registers drawings)
import animals_b  # noqa: F401
import animals_c  # noqa: F401
import platforms  # noqa: F401
from registry import DRAWINGS

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(key):
    folder, stem, title, fn = DRAWINGS[key]
    art = Art(stem)
    fn(art)
    return folder, stem, title, art


def write(keys):
    for key in keys:
        folder, stem, title, art = build(key)
        path = os.path.join(ROOT, folder, stem + ".svg")
        with open(path, "w") as f:
            f.write(art.svg(title))
        print("wrote", os.path.relpath(path, ROOT))


def sheet(path, keys, columns=7, cell=300, overlay=True):
    """One picture of many drawings, each with its collider parts shown in red."""
    cells = []
    for i, key in enumerate(keys):
        folder, stem, title, art = build(key)
        inner = art.svg(title, show_collider=overlay)
        w = int(inner.split('width="')[1].split('"')[0])
        h = int(inner.split('height="')[1].split('"')[0])
        size = max(cell, w + 20, h + 20) if folder == "platforms" else cell
        col, row = i % columns, i // columns
        x, y = col * cell, row * cell
        s = min(1.0, (size - 30) / max(w, h))
        body = inner.split(">", 1)[1].rsplit("</svg>", 1)[0]
        cells.append('<g transform="translate(%d %d)"><rect width="%d" height="%d" fill="%s"/>'
                     '<text x="6" y="16" font-size="14" font-family="sans-serif">%s</text>'
                     '<g transform="translate(%s %s) scale(%s)">%s</g></g>' % (
                         x, y, cell, cell, mix("#ffffff", "#9ad0f5", 0.25 if (col + row) % 2 else 0.4), stem,
                         (cell - w * s) / 2, (cell - h * s) / 2 + 8, s, body))
    rows = (len(keys) + columns - 1) // columns
    with open(path, "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">%s</svg>' % (
            columns * cell, rows * cell, "".join(cells)))
    print("wrote", path)


def main(argv):
    args = argv[1:]
    if args and args[0] == "--sheet":
        keys = args[2:] or list(DRAWINGS)
        keys = [k if k in DRAWINGS else "animal" + k for k in keys]
        sheet(args[1], keys)
        sheet(args[1].replace(".svg", "-plain.svg"), keys, overlay=False)
        return
    keys = [k if k in DRAWINGS else "animal" + k for k in args] or list(DRAWINGS)
    write(keys)


if __name__ == "__main__":
    main(sys.argv)
