#!/usr/bin/python3
"""Prints what an independent decoder (Pillow) reads from an animated GIF, as one JSON line."""
import json
import sys

from PIL import Image

with Image.open(sys.argv[1]) as image:
    durations = []
    for index in range(image.n_frames):
        image.seek(index)
        durations.append(image.info.get("duration"))
    print(json.dumps({
        "width": image.width,
        "height": image.height,
        "frames": image.n_frames,
        "loop": image.info.get("loop"),
        "durations": durations,
    }))
